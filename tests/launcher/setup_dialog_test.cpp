/*
 * Drives the launcher's setup dialog Tform_setup the way a user would, across its three tab pages.
 * It checks both what the dialog shows and what it writes into the hive settings file. Each test
 * builds the dialog into the global form_setup and may show it. It then presses, ticks or types
 * through helpers that first bring the control's page forward. Results are read back by parsing
 * the hive file into ordered name/value pairs and comparing them with the fixture's skin values.
 * Message boxes collect in boxes, and a callback stands in for the person answering the open-file
 * dialog.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../core/hive_test_files.h"
#include "launcher_fixture.h"
#include "platform/core/autostart_entry.h"
#include "platform/core/hive_format.h"
#include "platform/ui/open_dialog.h"
#include "test_environment.h"
#include "user_input.h"

namespace kvtu::launcher::test {
namespace {

using kvtu::test::config_home;
using kvtu::test::file_bytes;
using kvtu::test::hive_path;
using kvtu::test::install_dir;
using kvtu::test::put_file;
using kvtu::test::put_hive;
using kvtu::test::sandbox;
using Values = std::vector<std::pair<std::string, std::string>>;

// Every test starts with the fixture's skin: the store knows the install folder and the skin
// "design", whose folder is in the install folder's skins folder.
class SetupDialogTest : public LauncherTest {
  protected:
    // A test that runs the open-file dialog without answering it fails instead of waiting for
    // a user who is not there.
    void SetUp() override {
        // The base set-up runs first, so the fixture's store and skin exist before any dialog is
        // built.
        LauncherTest::SetUp();
        // Returning nullopt behaves like a cancel, so the test records the failure and carries on
        // instead of blocking.
        ui::OpenDialog::set_answerer([](const ui::OpenDialog&) -> std::optional<std::string> {
            ADD_FAILURE() << "the open-file dialog ran without an answer";
            return std::nullopt;
        });
    }

    void TearDown() override {
        // answer_open_dialog's callbacks capture this fixture, so the answerer is cleared before
        // the fixture goes away.
        ui::OpenDialog::set_answerer(nullptr);
        LauncherTest::TearDown();
    }

    // The dialog alone, as the launcher's start creates it.
    static Tform_setup& create_dialog() {
        // Every helper below looks widgets up through the global form_setup, so a test calls this
        // or open_dialog before using them.
        form_setup = new Tform_setup;
        return *form_setup;
    }
    // Created, then shown as the main window's setup picture shows it, for the user's input.
    static Tform_setup& open_dialog() {
        create_dialog();
        show_window(*form_setup);
        return *form_setup;
    }

    template <class Widget>
    static Widget& child(const char* name) {
        // findChild searches all descendants by object name. A wrong name records a failure that
        // carries the name.
        auto* widget = form_setup->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    static QLabel& label(const char* name) { return child<QLabel>(name); }
    static QLineEdit& field(const char* name) { return child<QLineEdit>(name); }
    static QCheckBox& box(const char* name) { return child<QCheckBox>(name); }
    static QComboBox& combo() { return child<QComboBox>("combo_styles"); }
    // What a person does: bring the control's page to the front, then click or type.
    static void bring_forward(const QWidget& control) {
        auto& pages = child<QTabWidget>("tab_1");
        // Only the page that contains the control is made current. A control on no page leaves the
        // tabs as they are.
        for (int index = 0; index < pages.count(); ++index) {
            if (pages.widget(index)->isAncestorOf(&control)) kvtu::test::show_page(pages, index);
        }
    }
    static void press(const char* name) {
        QPushButton& button = child<QPushButton>(name);
        bring_forward(button);
        click(button);
    }
    static void set_box(const char* name, bool ticked) {
        QCheckBox& check_box = box(name);
        bring_forward(check_box);
        // Clicks only when the state differs, so asking for the current state sends no click at
        // all.
        if (check_box.isChecked() != ticked) click(check_box);
    }
    // Replaces what the field holds by typing.
    static void fill(const QWidget& field, const QString& text) {
        bring_forward(field);
        kvtu::test::type_into(field, text);
    }

    // Removes a value that the fixture's skin recorded, for tests that need it missing.
    static void forget(std::string_view name) {
        // Both the opening and the deletion are asserted, so forgetting a value the store lacks
        // fails the test.
        Registry settings_store;
        ASSERT_TRUE(settings_store.open_key(settings::launcher_key, false));
        ASSERT_TRUE(settings_store.delete_value(name));
    }

    static void store_ftp(std::string_view name, const std::string& value) {
        Registry ftp_store;
        ASSERT_TRUE(ftp_store.open_key(settings::ftp_key, true));
        ftp_store.write_string(name, value);
    }

    // The values of a key as the hive file holds them, in the order they were first stored.
    static Values values_of(std::string_view key_path) {
        // Reads the file on disk each time, so the result is what was written, not what the dialog
        // holds. An unparsable file or an absent key gives an empty list.
        const auto tree = hive::parse(file_bytes(hive_path()));
        if (!tree) return {};
        const hive::Key* key = hive::find_key(*tree, *hive::split_path(key_path));
        if (key == nullptr) return {};
        Values values;
        for (const hive::Value& value : key->values) {
            // Data is cut at its first NUL. Data without one is kept whole, because find gives
            // npos and substr(0, npos) takes everything.
            values.emplace_back(value.name, value.data.substr(0, value.data.find('\0')));
        }
        return values;
    }

    // What the fixture recorded for its skin, before anything the dialog writes.
    static Values skin_values() {
        // values_of keeps file order, so comparing against this list also checks that installdir
        // comes before style.
        return {{"installdir", install_dir().string()}, {"style", "design"}};
    }
    static Values skin_values_and(const Values& more) {
        Values values = skin_values();
        // The extra values go after the fixture's two, matching a key where newly stored values
        // follow those already there.
        values.insert(values.end(), more.begin(), more.end());
        return values;
    }

    // The names in the skin list, sorted, since the file system returns them in its own order.
    static QStringList listed_styles() {
        QStringList listed;
        // Only list items are gathered; the edit field's current text is not part of them.
        for (int index = 0; index < combo().count(); ++index) listed << combo().itemText(index);
        listed.sort();
        return listed;
    }

    static void put_skin(const std::string& name, const std::string& styleconfig) {
        // A skin here is a folder under the install folder's styles folder, with a styleconfig.ini
        // inside it.
        put_file(install_dir() / "styles" / name / "styleconfig.ini", styleconfig);
    }

    // Counts the openings of the files in a skin's folder from its making on.
    class SkinFileOpenings {
      public:
        explicit SkinFileOpenings(const std::string& name)
            : watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
            const std::string folder = (install_dir() / "styles" / name).string();
            // The watch starts here, so only openings after construction are counted.
            EXPECT_GE(inotify_add_watch(watch_, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0)
                << folder;
        }
        ~SkinFileOpenings() { ::close(watch_); }
        // The events are queued by the opening itself, so all of them are there already. The
        // closings are watched too: the system folds an event into the one before it when
        // both are the same.
        int count() const {
            int openings = 0;
            std::array<char, 4096> events;
            ssize_t got;
            // The loop ends when read gives 0 or -1; on an empty non-blocking queue it gives -1.
            while ((got = ::read(watch_, events.data(), events.size())) > 0) {
                for (ssize_t at = 0; at < got;) {
                    // Events differ in length: each is the fixed header plus len bytes of name.
                    // For example, a 16-byte header with len 16 advances the offset by 32.
                    const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
                    // Only openings are counted. Closings are watched just to keep two openings in
                    // a row from being folded into one event.
                    if (event->mask & IN_OPEN) ++openings;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            return openings;
        }

      private:
        int watch_;
    };

    // The labels are read in the same order night_sky_description lists its values: name, version,
    // made with, from, contact, date.
    static std::vector<std::string> description() {
        std::vector<std::string> texts;
        for (const char* name : {"label_style_name", "label_style_version", "label_style_madewith",
                                 "label_style_from", "label_style_contact", "label_style_date"}) {
            texts.push_back(label(name).text().toStdString());
        }
        return texts;
    }

    // What description() gives when no style file was read: six empty labels.
    static const inline std::vector<std::string> no_description{"", "", "", "", "", ""};

    // Answers the open-file dialog with `chosen` (nothing for a cancel) and keeps what was asked.
    void answer_open_dialog(std::optional<std::string> chosen) {
        // chosen is captured by value, so the same answer is given each time the dialog runs until
        // another answerer replaces it.
        ui::OpenDialog::set_answerer([this, chosen](const ui::OpenDialog& dialog) {
            asked_filter = {dialog.filter_description(), dialog.filter_pattern()};
            return chosen;
        });
    }

    // Description first, then pattern. It stays empty until an answerer from answer_open_dialog
    // has run.
    std::optional<std::pair<std::string, std::string>> asked_filter;
};

// Another section comes first, line endings mix \n and \r\n, the name is padded and the version
// quoted. The expected description shows the name trimmed and the version without quotes.
const std::string night_sky =
    "[Font_Settings]\nfamily=Tahoma\n"
    "[MadeBy]\r\n"
    "StyleName = Night Sky \r\n"
    "version=\"1.2\"\r\n"
    "madewith=Paint\r\n"
    "from=Ola\r\n"
    "contact=ola@example.org\r\n"
    "date=2004-05-06\r\n";
const std::vector<std::string> night_sky_description{"Night Sky",       "1.2",       "Paint", "Ola",
                                                     "ola@example.org", "2004-05-06"};

TEST_F(SetupDialogTest, DialogHasItsDesignedShapeAndComponents) {
    create_dialog();
    EXPECT_EQ(form_setup->windowTitle(), "KVT:U Vavaver Setup");
    // Minimum equal to maximum fixes the size, so the window cannot be resized.
    EXPECT_EQ(form_setup->size(), QSize(304, 208));
    EXPECT_EQ(form_setup->minimumSize(), form_setup->maximumSize());
    EXPECT_FALSE(form_setup->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form_setup->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form_setup->font().family(), "MS Sans Serif");
    EXPECT_EQ(form_setup->font().pointSize(), 8);
    // Creation alone does not show the dialog.
    EXPECT_FALSE(form_setup->isVisible());

    auto& pages = child<QTabWidget>("tab_1");
    EXPECT_EQ(pages.geometry(), QRect(0, 0, 304, 208));
    ASSERT_EQ(pages.count(), 3);
    const std::pair<const char*, const char*> designed_pages[] = {
        {"tab_options", "Options"}, {"tab_style", "Styles"}, {"tab_serveroptions", "Serversetup"}};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(pages.widget(index)->objectName(), designed_pages[index].first);
        EXPECT_EQ(pages.tabText(index), designed_pages[index].second);
    }
    // The Options page is the one in front after creation.
    EXPECT_EQ(pages.currentIndex(), 0);

    struct Button {
        const char* page;
        const char* name;
        const char* caption;
        QRect bounds;
    };
    // Each button must sit directly on its page, since its parent widget's name is compared with
    // the page's name.
    for (const Button& expected : {
             Button{"tab_options", "button_select_korvexe", "&Select", {240, 30, 56, 17}},
             Button{"tab_options", "button_options_ok", "&OK", {194, 163, 39, 17}},
             Button{"tab_options", "button_options_apply", "&Apply", {240, 163, 56, 17}},
             Button{"tab_style", "button_style_ok", "&OK", {194, 163, 39, 17}},
             Button{"tab_style", "button_style_apply", "&Apply", {240, 163, 56, 17}},
             Button{"tab_serveroptions", "button_serversetup_ok", "&OK", {194, 163, 39, 17}},
             Button{"tab_serveroptions", "button_serversetup_apply", "&Apply", {240, 163, 56, 17}},
             Button{"tab_serveroptions", "Button2", "Proxyserver", {220, 139, 75, 17}},
         }) {
        auto& button = child<QPushButton>(expected.name);
        EXPECT_EQ(button.parentWidget()->objectName(), expected.page) << expected.name;
        EXPECT_EQ(button.text(), expected.caption) << expected.name;
        EXPECT_EQ(button.geometry(), expected.bounds) << expected.name;
    }

    struct Caption {
        const char* name;
        const char* text;
        QPoint position;
        bool bold;
    };
    for (const Caption& expected : {
             Caption{"label_korvanth", "Korvanth EXE:", {8, 16}, false},
             Caption{"label_style", "Select Style:", {8, 20}, false},
             Caption{"label_stylename", "Stylename:", {8, 49}, true},
             Caption{"label_styleversion", "Version:", {8, 65}, true},
             Caption{"label_stylemadewith", "Made with:", {8, 81}, true},
             Caption{"label_stylefrom", "From:", {8, 97}, true},
             Caption{"label_stylecontact", "Contact:", {8, 113}, true},
             Caption{"label_styledate", "Date:", {8, 129}, true},
             Caption{"label_ftp_host", "FTP - Host", {16, 12}, false},
             Caption{"label_ftp_port", "FTP - Port:", {16, 36}, false},
             Caption{"label_ftp_base", "FTP - Directory:", {16, 60}, false},
             Caption{"label_ftp_user", "FTP - Username:", {16, 84}, false},
             Caption{"label_ftp_pass", "FTP - Password:", {16, 108}, false},
         }) {
        QLabel& caption = label(expected.name);
        EXPECT_EQ(caption.text(), expected.text) << expected.name;
        EXPECT_EQ(caption.pos(), expected.position) << expected.name;
        EXPECT_EQ(caption.font().bold(), expected.bold) << expected.name;
    }
    EXPECT_EQ(label("label_korvexe").pos(), QPoint(11, 32));
    // The six description labels form one column 16 pixels apart, from 49 through 129, on the same
    // rows as the bold captions.
    int top = 49;
    for (const char* name : {"label_style_name", "label_style_version", "label_style_madewith",
                             "label_style_from", "label_style_contact", "label_style_date"}) {
        EXPECT_EQ(label(name).pos(), QPoint(136, top)) << name;
        top += 16;
    }
    EXPECT_EQ(combo().geometry().topLeft(), QPoint(144, 16));
    EXPECT_EQ(combo().width(), 145);
    EXPECT_TRUE(combo().isEditable());
    // The FTP fields stand 24 pixels apart from the top at 8: 8, 32, 56, 80 and 104.
    top = 8;
    for (const char* name : {"server_ftp_host", "server_ftp_port", "server_ftp_base",
                             "server_ftp_user", "server_ftp_pass"}) {
        EXPECT_EQ(field(name).geometry(), QRect(144, top, 150, 21)) << name;
        top += 24;
    }
    EXPECT_EQ(field("server_ftp_pass").echoMode(), QLineEdit::Password);
    EXPECT_EQ(
        field("server_ftp_pass")
            .style()
            ->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field("server_ftp_pass")),
        '*');
    EXPECT_EQ(box("checkbox_autostart").text(), "Run on Windows Startup");
    EXPECT_EQ(box("checkbox_minimized").text(), "Start minimized");
    EXPECT_EQ(box("server_ftp_psvc").text(), "Passive Connection");
    // This filter is what the Select button later asks with; the select test checks the same two
    // strings through asked_filter.
    EXPECT_EQ(form_setup->exe_dir.filter_description(), "KorvanthUprising.exe");
    EXPECT_EQ(form_setup->exe_dir.filter_pattern(), "KORVANTHUPRISING.EXE");

    // The proxy-server button neither writes to the hive nor shows a message.
    const std::string hive_before = file_bytes(hive_path());
    show_window(*form_setup);
    press("Button2");
    EXPECT_EQ(file_bytes(hive_path()), hive_before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialogTest, FirstStartWithEmptyStoreListsTheSkinFoldersAndLeavesEverythingEmpty) {
    // Only the install folder is known; the fixture's skin folder stays, but no skin is chosen.
    forget(settings::style);
    // A skin folder, a hidden folder, a plain file and a symlink to a folder sit side by side. The
    // list shows the folders, hidden and linked ones too, but not the file.
    put_skin("classic", night_sky);
    std::filesystem::create_directories(install_dir() / "styles" / ".hidden");
    put_file(install_dir() / "styles" / "notes.txt", "no skin");
    std::filesystem::create_symlink(install_dir() / "styles" / "classic",
                                    install_dir() / "styles" / "linked");
    create_dialog();

    EXPECT_EQ(label("label_korvexe").text(), "");
    EXPECT_EQ(listed_styles(), QStringList({".hidden", "classic", "design", "linked"}));
    EXPECT_EQ(combo().currentText(), "");
    // Empty text with index -1 means nothing is selected.
    EXPECT_EQ(combo().currentIndex(), -1);
    EXPECT_EQ(description(), no_description);
    for (const char* name : {"server_ftp_host", "server_ftp_port", "server_ftp_base",
                             "server_ftp_user", "server_ftp_pass"}) {
        EXPECT_EQ(field(name).text(), "") << name;
    }
    for (const char* name : {"checkbox_autostart", "checkbox_minimized", "server_ftp_psvc"}) {
        EXPECT_FALSE(box(name).isChecked()) << name;
    }
    // Creation only reads: the FTP key comes into being, empty, and nothing is written.
    EXPECT_EQ(values_of(settings::launcher_key), (Values{{"installdir", install_dir().string()}}));
    EXPECT_TRUE(values_of(settings::ftp_key).empty());
    // The raw text is searched because values_of returns an empty list for a missing key as well
    // as an empty one.
    EXPECT_NE(file_bytes(hive_path()).find("KVTU Vavaver\\ftp_server]"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialogTest, MissingStylesFolderGivesAnEmptyList) {
    // The stored install folder points nowhere, so there is no styles folder to list.
    store(settings::installdir, (sandbox() / "nowhere").string());
    create_dialog();
    EXPECT_EQ(combo().count(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialogTest, CreationFillsEveryPageFromTheStore) {
    store(settings::korvexe, "/games/KorvanthUprising.exe");
    store(settings::style, "classic");
    store(settings::autostart, "yes");
    store(settings::start_minimized, "yes");
    store_ftp(settings::ftp_host, "ftp.example.org");
    store_ftp(settings::ftp_port, "2121");
    store_ftp(settings::ftp_user, "ola");
    store_ftp(settings::ftp_pass, "se cret");
    store_ftp(settings::ftp_base, "/srv/game");
    store_ftp(settings::ftp_psvc, "yes");
    put_skin("classic", night_sky);
    put_skin("other", "[madeby]\nstylename=Other\n");
    create_dialog();

    EXPECT_EQ(label("label_korvexe").text(), "/games/KorvanthUprising.exe");
    EXPECT_EQ(combo().currentText(), "classic");
    // The stored style goes into the edit field without selecting the list item, so the index
    // stays -1 even though "classic" is listed.
    EXPECT_EQ(combo().currentIndex(), -1);
    EXPECT_EQ(listed_styles(), QStringList({"classic", "design", "other"}));
    EXPECT_EQ(description(), night_sky_description);
    EXPECT_EQ(field("server_ftp_host").text(), "ftp.example.org");
    EXPECT_EQ(field("server_ftp_port").text(), "2121");
    EXPECT_EQ(field("server_ftp_user").text(), "ola");
    EXPECT_EQ(field("server_ftp_pass").text(), "se cret");
    EXPECT_EQ(field("server_ftp_base").text(), "/srv/game");
    EXPECT_TRUE(box("server_ftp_psvc").isChecked());
    EXPECT_TRUE(box("checkbox_autostart").isChecked());
    EXPECT_TRUE(box("checkbox_minimized").isChecked());
    EXPECT_TRUE(boxes.empty());
}

// "Yes", " yes" and "1" all leave the boxes unticked: the comparison is case-sensitive and keeps
// spaces.
TEST_F(SetupDialogTest, OnlyExactlyYesChecksABox) {
    store(settings::autostart, "Yes");
    store(settings::start_minimized, " yes");
    store_ftp(settings::ftp_psvc, "1");
    create_dialog();
    EXPECT_FALSE(box("checkbox_autostart").isChecked());
    EXPECT_FALSE(box("checkbox_minimized").isChecked());
    EXPECT_FALSE(box("server_ftp_psvc").isChecked());
}

TEST_F(SetupDialogTest, StoredStyleWithoutFolderIsShownWithAnEmptyDescription) {
    store(settings::style, "gone");
    put_skin("classic", night_sky);
    std::filesystem::create_directories(install_dir() / "styles" / "bare");
    open_dialog();
    // The stored name is shown even though no folder matches it.
    EXPECT_EQ(combo().currentText(), "gone");
    EXPECT_EQ(description(), no_description);

    // A folder without a style file: no description either, and no message.
    fill(combo(), "bare");
    EXPECT_EQ(description(), no_description);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialogTest, TypingOrPickingASkinReadsItsDescriptionAtEveryChange) {
    // No stored skin, so the field starts empty and the typing below spells whole names.
    forget(settings::style);
    put_skin("classic", night_sky);
    put_skin("cl", "[madeby]\nstylename=Short\n");
    open_dialog();

    ASSERT_EQ(combo().currentText(), "");
    bring_forward(combo());
    // The click gives the combo focus, so the typed keys reach its edit field.
    click(combo());
    kvtu::test::type(*form_setup, "c");
    EXPECT_EQ(combo().currentText(), "c");
    // "c" names no folder, so nothing is shown.
    EXPECT_EQ(description(), no_description);
    // The description's six values come from one reading of the skin's style file.
    const SkinFileOpenings openings("cl");
    kvtu::test::type(*form_setup, "l");
    EXPECT_EQ(description()[0], "Short");
    EXPECT_EQ(openings.count(), 1);
    kvtu::test::type(*form_setup, "as");
    EXPECT_EQ(combo().currentText(), "clas");
    // "clas" has no folder, so the previous description is cleared, not kept.
    EXPECT_EQ(description(), no_description);
    kvtu::test::type(*form_setup, "sic");
    EXPECT_EQ(description(), night_sky_description);

    // A pick from the list.
    fill(combo(), "");
    EXPECT_EQ(description(), no_description);
    const int classic = combo().findText("classic");
    ASSERT_GE(classic, 0);
    kvtu::test::pick(combo(), classic);
    EXPECT_EQ(combo().currentText(), "classic");
    EXPECT_EQ(description(), night_sky_description);

    // Picking the name the field already holds changes no text, and reads the file again.
    put_skin("classic", "[madeby]\nstylename=Repainted\n");
    kvtu::test::pick(combo(), classic);
    EXPECT_EQ(description()[0], "Repainted");
}

// What a skin or a path holds is shown as written, also when it looks like markup.
TEST_F(SetupDialogTest, DescriptionAndPathAreShownAsWrittenNotAsMarkup) {
    const std::string markup = "<b>Night</b> <img src=\"" + (install_dir() / "x.png").string() +
                               "\"><a href=\"x\">Sky</a>";
    put_skin("marked", "[madeby]\nstylename=" + markup + "\n");
    store(settings::style, "marked");
    store(settings::korvexe, "/g/<i>x</i>/k.exe");
    create_dialog();
    // Lays out a plain-text label with the same font and text. Equal sizes show the dialog's label
    // takes the text literally, not as rich text that would drop the tags.
    const auto as_written = [](QLabel& shown) {
        QLabel plain;
        plain.setFont(shown.font());
        plain.setTextFormat(Qt::PlainText);
        plain.setText(shown.text());
        plain.adjustSize();
        return plain.size();
    };
    QLabel& name = label("label_style_name");
    EXPECT_EQ(name.text().toStdString(), markup);
    EXPECT_EQ(name.size(), as_written(name));
    QLabel& path = label("label_korvexe");
    EXPECT_EQ(path.text(), "/g/<i>x</i>/k.exe");
    EXPECT_EQ(path.size(), as_written(path));
}

TEST_F(SetupDialogTest, SelectStoresTheChosenExecutableAtOnceAndShowsIt) {
    // Short enough to fit whole.
    const std::string chosen = "/games/KorvanthUprising.exe";
    answer_open_dialog(chosen);
    open_dialog();
    // 210 is the width the label shortens against, as the long-path test shows, so this path must
    // appear unshortened.
    ASSERT_LE(
        label("label_korvexe").fontMetrics().horizontalAdvance(QString::fromStdString(chosen)),
        210);
    press("button_select_korvexe");
    ASSERT_TRUE(asked_filter);
    EXPECT_EQ(asked_filter->first, "KorvanthUprising.exe");
    EXPECT_EQ(asked_filter->second, "KORVANTHUPRISING.EXE");
    // Select stores korvexe at once, without Apply, after the skin's two values.
    EXPECT_EQ(values_of(settings::launcher_key), skin_values_and({{"korvexe", chosen}}));
    EXPECT_EQ(label("label_korvexe").text().toStdString(), chosen);

    // A cancel stores nothing and leaves the label as it was.
    answer_open_dialog(std::nullopt);
    press("button_select_korvexe");
    EXPECT_EQ(values_of(settings::launcher_key), skin_values_and({{"korvexe", chosen}}));
    EXPECT_EQ(label("label_korvexe").text().toStdString(), chosen);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialogTest, LongPathLosesItsLeadingFoldersAndAtLastShowsOnlyTheFileName) {
    // Names wider than the label's 210 pixels in any font, and short ones well within.
    const std::string wide(60, 'w');
    open_dialog();
    const std::string path = "/" + wide + "/b/" + wide + "/c/d/game.exe";
    answer_open_dialog(path);
    press("button_select_korvexe");
    // The leading folders up to the second wide one give way to "/.../". The remaining
    // "c/d/game.exe" part fits.
    EXPECT_EQ(label("label_korvexe").text().toStdString(), "/.../c/d/game.exe");
    // Only the shown text is shortened; the stored value is the whole path.
    EXPECT_EQ(values_of(settings::launcher_key), skin_values_and({{"korvexe", path}}));

    answer_open_dialog("/games/korvanth/" + wide + ".exe");
    press("button_select_korvexe");
    // When "/.../" plus the file name is still too wide, only the file name is shown, even though
    // it is wider than the label itself.
    EXPECT_EQ(label("label_korvexe").text().toStdString(), wide + ".exe");
}

TEST_F(SetupDialogTest, OptionsApplyWritesTheAutostartEntryAndBothFlagsAndTheirReverse) {
    open_dialog();
    set_box("checkbox_autostart", true);
    set_box("checkbox_minimized", true);
    press("button_options_apply");
    // The autostart command is the stored install folder joined with "/kvt_vavaver".
    const std::string program = install_dir().string() + "/kvt_vavaver";
    // The run key holds one value named after the program, and autostart::current_entry must also
    // mention the program's path.
    EXPECT_EQ(values_of(settings::run_key), (Values{{"KVT:U Vavaver", program}}));
    EXPECT_EQ(values_of(settings::launcher_key),
              skin_values_and({{"autostart", "yes"}, {"start_minimized", "yes"}}));
    const auto entry = autostart::current_entry();
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find(program), std::string::npos);
    // Apply leaves the dialog open, unlike the OK buttons.
    EXPECT_TRUE(form_setup->isVisible());

    set_box("checkbox_autostart", false);
    set_box("checkbox_minimized", false);
    press("button_options_apply");
    // Unticking removes the run value and the autostart file, while both flags are kept as "no".
    EXPECT_TRUE(values_of(settings::run_key).empty());
    EXPECT_FALSE(autostart::current_entry());
    EXPECT_FALSE(std::filesystem::exists(autostart::entry_file()));
    EXPECT_EQ(values_of(settings::launcher_key),
              skin_values_and({{"autostart", "no"}, {"start_minimized", "no"}}));
    EXPECT_TRUE(form_setup->isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialogTest, OptionsApplyJoinsTheInstallFolderAsStored) {
    forget(settings::installdir);
    open_dialog();
    press("button_options_apply");
    EXPECT_TRUE(values_of(settings::run_key).empty());
    EXPECT_FALSE(autostart::current_entry());
    // With both boxes unticked, Apply still writes both flags as "no" and creates no run value.
    EXPECT_EQ(values_of(settings::launcher_key),
              (Values{{"style", "design"}, {"autostart", "no"}, {"start_minimized", "no"}}));

    set_box("checkbox_autostart", true);
    press("button_options_apply");
    // With no install folder stored, the join starts from empty text and gives "/kvt_vavaver".
    EXPECT_EQ(values_of(settings::run_key), (Values{{"KVT:U Vavaver", "/kvt_vavaver"}}));
    // A trailing separator is not taken away: the path has it twice.
    store(settings::installdir, "/opt/kvtu/");
    press("button_options_apply");
    EXPECT_EQ(values_of(settings::run_key), (Values{{"KVT:U Vavaver", "/opt/kvtu//kvt_vavaver"}}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialogTest, StylesApplyStoresTheFieldAsItIsAndAsksForARestart) {
    put_skin("classic", night_sky);
    open_dialog();
    EXPECT_EQ(combo().currentText(), "design");
    // Text that no list item has is stored exactly as typed.
    fill(combo(), "not listed");
    press("button_style_apply");
    EXPECT_EQ(values_of(settings::launcher_key),
              (Values{{"installdir", install_dir().string()}, {"style", "not listed"}}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, ui::MessageKind::plain);
    EXPECT_EQ(boxes[0].title, "KVT:U Vavaver v1.0.6");
    EXPECT_EQ(boxes[0].text, "Please restart application to change style.");

    // Even an empty field is stored, and it brings a second restart message.
    fill(combo(), "");
    press("button_style_apply");
    EXPECT_EQ(values_of(settings::launcher_key),
              (Values{{"installdir", install_dir().string()}, {"style", ""}}));
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(SetupDialogTest, StylesApplyThatCannotStoreSaysWhyAndAsksForNoRestart) {
    open_dialog();
    // The hive goes bad while the dialog is open, as another program might leave it.
    const std::string hive = file_bytes(hive_path());
    put_hive(hive + "garbage\n");
    const auto bad_line = std::count(hive.begin(), hive.end(), '\n') + 1;
    fill(combo(), "classic");
    press("button_style_apply");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, ui::MessageKind::error);
    EXPECT_EQ(boxes[0].text,
              "The style could not be stored. The settings file \"" + hive_path().string() +
                  "\" cannot be read: line " + std::to_string(bad_line) +
                  " is not understood. It is left as it is, and the program runs without "
                  "settings until the file is mended or removed.");
    // The broken file is left exactly as it was.
    EXPECT_EQ(file_bytes(hive_path()), hive + "garbage\n");
}

TEST_F(SetupDialogTest, ServersetupApplyWritesTheSixValuesAsTypedAndInOrder) {
    open_dialog();
    // Spaces around the host, letters in the port, and a quote and backslash in the password are
    // all kept unchanged.
    fill(field("server_ftp_host"), " ftp.example.org ");
    fill(field("server_ftp_port"), "abc");
    fill(field("server_ftp_base"), "/srv/game");
    fill(field("server_ftp_user"), "ola");
    fill(field("server_ftp_pass"), "p\"w\\d");
    set_box("server_ftp_psvc", true);
    press("button_serversetup_apply");
    // Storage order is host, port, user, pass, base, psvc. This is not the page's order, where
    // base comes before user.
    EXPECT_EQ(values_of(settings::ftp_key), (Values{{"ftp_host", " ftp.example.org "},
                                                    {"ftp_port", "abc"},
                                                    {"ftp_user", "ola"},
                                                    {"ftp_pass", "p\"w\\d"},
                                                    {"ftp_base", "/srv/game"},
                                                    {"ftp_psvc", "yes"}}));
    // Server setup leaves the launcher key untouched.
    EXPECT_EQ(values_of(settings::launcher_key), skin_values());

    // A second apply rewrites the values in place, so each name keeps its first position.
    set_box("server_ftp_psvc", false);
    fill(field("server_ftp_host"), "");
    press("button_serversetup_apply");
    EXPECT_EQ(values_of(settings::ftp_key), (Values{{"ftp_host", ""},
                                                    {"ftp_port", "abc"},
                                                    {"ftp_user", "ola"},
                                                    {"ftp_pass", "p\"w\\d"},
                                                    {"ftp_base", "/srv/game"},
                                                    {"ftp_psvc", "no"}}));
    EXPECT_TRUE(boxes.empty());

    // The next start shows what was stored.
    destroy_windows();
    create_dialog();
    EXPECT_EQ(field("server_ftp_port").text(), "abc");
    EXPECT_EQ(field("server_ftp_pass").text(), "p\"w\\d");
    EXPECT_FALSE(box("server_ftp_psvc").isChecked());
}

TEST_F(SetupDialogTest, EachOkHidesTheDialogAndStoresNothing) {
    put_skin("classic", night_sky);
    create_dialog();
    const std::string hive_before = file_bytes(hive_path());
    auto& pages = child<QTabWidget>("tab_1");
    const std::pair<int, const char*> oks[] = {
        {0, "button_options_ok"}, {1, "button_style_ok"}, {2, "button_serversetup_ok"}};
    for (const auto& [page, ok] : oks) {
        SCOPED_TRACE(ok);
        show_window(*form_setup);
        set_box("checkbox_autostart", true);
        set_box("checkbox_minimized", true);
        set_box("server_ftp_psvc", true);
        fill(field("server_ftp_host"), "changed");
        fill(combo(), "classic");
        // press brings the OK button's page forward, so that page is still current when the dialog
        // is shown again.
        press(ok);
        EXPECT_FALSE(form_setup->isVisible());
        EXPECT_EQ(file_bytes(hive_path()), hive_before);
        // Shown again, the dialog keeps what was left in it and the page last shown.
        show_window(*form_setup);
        EXPECT_EQ(pages.currentIndex(), page);
        EXPECT_EQ(field("server_ftp_host").text(), "changed");
        // The dialog is closed before the next round, which shows it afresh.
        kvtu::test::close_window(*form_setup);
    }
    // The close box only hides it too.
    show_window(*form_setup);
    kvtu::test::close_window(*form_setup);
    EXPECT_FALSE(form_setup->isVisible());
    EXPECT_EQ(file_bytes(hive_path()), hive_before);
    EXPECT_FALSE(autostart::current_entry());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialogTest, UnopenableStoreLeavesTheDesignStateAndOnlyOptionsApplyComplains) {
    // A regular file where the hive's folder should be, in place of the fixture's store: no key
    // opens, also for root.
    std::filesystem::remove_all(config_home() / "kvtu");
    put_file(config_home() / "kvtu", "not a folder");
    put_skin("classic", night_sky);
    open_dialog();
    EXPECT_EQ(label("label_korvexe").text(), "");
    EXPECT_EQ(combo().count(), 0);
    EXPECT_EQ(combo().currentText(), "");
    // With nothing readable, the port field keeps the dialog's design default of 21.
    EXPECT_EQ(field("server_ftp_port").text(), "21");
    EXPECT_EQ(field("server_ftp_host").text(), "");
    EXPECT_FALSE(box("checkbox_autostart").isChecked());
    EXPECT_TRUE(boxes.empty());

    answer_open_dialog("/games/KorvanthUprising.exe");
    press("button_select_korvexe");
    // The path cannot be stored, so the label stays empty, and no message appears.
    EXPECT_EQ(label("label_korvexe").text(), "");

    fill(combo(), "classic");
    EXPECT_EQ(description(), no_description);
    // A failed server-setup apply shows no message either.
    press("button_serversetup_apply");
    EXPECT_TRUE(boxes.empty());

    // Across these two applies exactly two errors appear: first one about autostart, then one
    // about the run value. No autostart entry is written.
    press("button_options_apply");
    set_box("checkbox_autostart", true);
    press("button_options_apply");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, ui::MessageKind::error);
    EXPECT_EQ(boxes[0].text, "Failed to set data for 'autostart'");
    EXPECT_EQ(boxes[1].text, "Failed to set data for 'KVT:U Vavaver'");
    EXPECT_FALSE(autostart::current_entry());
    // The file standing in the folder's place is not touched.
    EXPECT_EQ(file_bytes(config_home() / "kvtu"), "not a folder");
}

TEST_F(SetupDialogTest, ValueOfAnotherKindEndsCreationWithItsMessage) {
    store(settings::korvexe, "/games/KorvanthUprising.exe");
    // The fixture's text value makes way for one of another kind.
    forget(settings::installdir);
    // The appended line gives installdir as a dword, a kind the dialog rejects where it expects
    // text.
    put_hive(file_bytes(hive_path()) + "\"installdir\"=dword:00000001\n");
    create_dialog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Invalid data type for 'installdir'");
    // What came before the failed read stays done; what comes after is not done.
    EXPECT_EQ(label("label_korvexe").text(), "/games/KorvanthUprising.exe");
    EXPECT_EQ(field("server_ftp_port").text(), "21");
}

TEST_F(SetupDialogTest, MistypedFtpValueEndsCreationBeforeTheOptionBoxes) {
    store(settings::autostart, "yes");
    store_ftp(settings::ftp_host, "ftp.example.org");
    // The FTP key is the hive's last, so the value appended lands in it.
    put_hive(file_bytes(hive_path()) + "\"ftp_port\"=dword:00000015\n");
    // Exactly two FTP values confirm that the appended line joined the FTP key.
    ASSERT_EQ(values_of(settings::ftp_key).size(), 2u);
    create_dialog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Invalid data type for 'ftp_port'");
    // The host was read before the port; the rest of the FTP page and the option boxes after.
    EXPECT_EQ(field("server_ftp_host").text(), "ftp.example.org");
    EXPECT_EQ(field("server_ftp_port").text(), "21");
    EXPECT_FALSE(box("checkbox_autostart").isChecked());
    // The style is read before the FTP values, so the combo still shows the stored "design".
    EXPECT_EQ(combo().currentText(), "design");
}

// Names and texts in UTF-8 (the desktop's) and in Windows-1252 (older files) are shown by the
// text rule; what the user leaves as it was goes back byte for byte, what the user types is
// stored as UTF-8.
class SetupDialogTextTest : public SetupDialogTest {
  protected:
    static QString utf8(const char* text) { return QString::fromUtf8(text); }
};

TEST_F(SetupDialogTextTest, GamePathAndSkinsInUtf8AndWindows1252) {
    // "Grün" in UTF-8 with a UTF-8 description; "Alté" in Windows-1252 with a 1252 description.
    put_skin("Gr\xc3\xbcn", "[madeby]\nstylename=Gr\xc3\xbcne Wiese\nfrom=J\xc3\xb6rg\n");
    put_skin("Alt\xe9", "[madeby]\nstylename=Caf\xe9\nfrom=J\xf6rg \x80\n");
    store(settings::style, "Gr\xc3\xbcn");
    store(settings::korvexe, "/home/J\xc3\xb6rg/KorvanthUprising.exe");
    create_dialog();
    form_setup->show();

    EXPECT_EQ(label("label_korvexe").text(), utf8("/home/J\xc3\xb6rg/KorvanthUprising.exe"));
    // The 1252 folder name appears as its UTF-8 reading, sorted among the other names.
    EXPECT_EQ(listed_styles(), QStringList({utf8("Alt\xc3\xa9"), utf8("Gr\xc3\xbcn"), "design"}));
    EXPECT_EQ(combo().currentText(), utf8("Gr\xc3\xbcn"));
    EXPECT_EQ(label("label_style_name").text(), utf8("Gr\xc3\xbcne Wiese"));
    EXPECT_EQ(label("label_style_from").text(), utf8("J\xc3\xb6rg"));

    // Picked from the list with the arrow keys, the 1252 folder is stored as its own bytes.
    fill(combo(), "");
    // Arrow-down moves through the list at most once per item, so a name missing from the list
    // ends the loop and the assert below fails.
    for (int tries = 0; tries < combo().count() && combo().currentText() != utf8("Alt\xc3\xa9");
         ++tries) {
        kvtu::test::key(*form_setup, Qt::Key_Down);
    }
    ASSERT_EQ(combo().currentText(), utf8("Alt\xc3\xa9"));
    EXPECT_EQ(label("label_style_name").text(), utf8("Caf\xc3\xa9"));
    EXPECT_EQ(label("label_style_from").text(), utf8("J\xc3\xb6rg \xe2\x82\xac"));
    press("button_style_apply");
    // The stored style keeps the folder's own bytes, not the UTF-8 the list shows. korvexe stays
    // third because style was already stored before it.
    EXPECT_EQ(values_of(settings::launcher_key),
              (Values{{"installdir", install_dir().string()},
                      {"style", "Alt\xe9"},
                      {"korvexe", "/home/J\xc3\xb6rg/KorvanthUprising.exe"}}));

    // Typed, each name finds its folder, whatever bytes the folder's name has.
    const std::pair<QString, std::string> typed[] = {
        {utf8("Gr\xc3\xbcn"), "Gr\xc3\xbcn"},
        {utf8("Alt\xc3\xa9"), "Alt\xe9"},
        {utf8("Neu \xe2\x82\xac"), "Neu \xe2\x82\xac"}};
    for (const auto& [name, stored] : typed) {
        fill(combo(), name);
        // Only the third name has no folder, so it alone leaves the description empty.
        EXPECT_EQ(label("label_style_name").text().isEmpty(), stored.starts_with("Neu"));
        press("button_style_apply");
        // Index 1 is style's position, which it keeps from the fixture.
        EXPECT_EQ(values_of(settings::launcher_key)[1],
                  (std::pair<std::string, std::string>{"style", stored}));
    }
    // One restart message per apply: the picked name plus the three typed ones.
    EXPECT_EQ(boxes.size(), 4u);

    // A path in Windows-1252, and one too long for the label: shortened as shown.
    answer_open_dialog("/home/J\xf6rg/KorvanthUprising.exe");
    press("button_select_korvexe");
    // A path chosen in 1252 bytes is shown as UTF-8 text.
    EXPECT_EQ(label("label_korvexe").text(), utf8("/home/J\xc3\xb6rg/KorvanthUprising.exe"));
    std::string long_path = "/home/J\xc3\xb6rg";
    for (int folder = 0; folder < 20; ++folder) long_path += "/Sp\xc3\xa4ter";
    long_path += "/KorvanthUprising.exe";
    answer_open_dialog(long_path);
    press("button_select_korvexe");
    const QString shown = label("label_korvexe").text();
    EXPECT_TRUE(shown.startsWith("/.../")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(utf8("/Sp\xc3\xa4ter/KorvanthUprising.exe"))) << shown.toStdString();
    EXPECT_LE(label("label_korvexe").fontMetrics().horizontalAdvance(shown), 210);
    // The shortened path is only shown; the store keeps it whole.
    EXPECT_EQ(values_of(settings::launcher_key)[2],
              (std::pair<std::string, std::string>{"korvexe", long_path}));
}

TEST_F(SetupDialogTextTest, FtpFieldsKeepStoredBytesUntilChangedAndStoreTypedTextAsUtf8) {
    // Stored by an older version in Windows-1252, and in UTF-8.
    store_ftp(settings::ftp_user, "J\xf6rg");
    store_ftp(settings::ftp_pass, "p\xe4");
    store_ftp(settings::ftp_host, "h\xc3\xb6st");
    create_dialog();
    form_setup->show();
    EXPECT_EQ(field("server_ftp_user").text(), utf8("J\xc3\xb6rg"));
    EXPECT_EQ(field("server_ftp_pass").text(), utf8("p\xc3\xa4"));
    EXPECT_EQ(field("server_ftp_host").text(), utf8("h\xc3\xb6st"));

    // Apply without edits writes back the original bytes, 1252 ones included. The port and base,
    // never stored, are written as empty strings.
    press("button_serversetup_apply");
    EXPECT_EQ(values_of(settings::ftp_key), (Values{{"ftp_user", "J\xf6rg"},
                                                    {"ftp_pass", "p\xe4"},
                                                    {"ftp_host", "h\xc3\xb6st"},
                                                    {"ftp_port", ""},
                                                    {"ftp_base", ""},
                                                    {"ftp_psvc", "no"}}));

    fill(field("server_ftp_pass"), utf8("p\xc3\xa4\xe2\x82\xac\xd1\x88"));  // pä€ш
    // Appending one character changes the user field, so its text is stored again, now as UTF-8.
    kvtu::test::click(field("server_ftp_user"));
    kvtu::test::key(*form_setup, Qt::Key_End);
    kvtu::test::type(*form_setup, "x");
    press("button_serversetup_apply");
    // Both edited fields are now UTF-8, while the untouched host keeps its original bytes.
    EXPECT_EQ(values_of(settings::ftp_key), (Values{{"ftp_user", "J\xc3\xb6rgx"},
                                                    {"ftp_pass", "p\xc3\xa4\xe2\x82\xac\xd1\x88"},
                                                    {"ftp_host", "h\xc3\xb6st"},
                                                    {"ftp_port", ""},
                                                    {"ftp_base", ""},
                                                    {"ftp_psvc", "no"}}));

    // A fresh dialog reads the password back from the hive, so this checks the stored UTF-8 round
    // trip.
    destroy_windows();
    create_dialog();
    EXPECT_EQ(field("server_ftp_pass").text(), utf8("p\xc3\xa4\xe2\x82\xac\xd1\x88"));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace kvtu::launcher::test
