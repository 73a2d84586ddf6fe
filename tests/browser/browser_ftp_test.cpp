// The "Server Configuration" group against a real FTP server on loopback, with a stand-in for
// the outside configuration editor.
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "browser_fixture.h"
#include "ftp_scripted_server.h"
#include "ftp_server.h"
#include "standin_record.h"

namespace kvtu::browser::test {
namespace {

using kvtu::test::FtpServer;
using kvtu::test::ScriptedFtpServer;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The password has a blank, so the PASS command must carry it whole (see the proxy test's expected
// "PASS secret word").
const std::string user = "admin";
const std::string password = "secret word";
// What an error adds when our own client has closed the connection.
const std::string connection_closed = "\nThe connection to the FTP server was closed.";

// Each test gets a served folder with a cfg subfolder, an FTP server on loopback logged into with
// user and password, stored FTP settings pointing at it with base folder cfg in passive mode, and
// an empty server list.
class BrowserFtpTest : public BrowserTest {
  public:
    void SetUp() override {
        BrowserTest::SetUp();
        served = kvtu::test::sandbox() / "served";
        fs::create_directories(served / "cfg");
        // Only exact ".cfg" names go into the configuration box (basic.cfg, server.cfg);
        // "Server.CFG", "old.cfg.bak" and "readme.txt" go into the file list, as the first test
        // expects.
        for (const char* name :
             {"server.cfg", "Server.CFG", "old.cfg.bak", "basic.cfg", "readme.txt"}) {
            std::ofstream(served / "cfg" / name) << "contents of " << name << "\n";
        }
        // Edit Config fetches into this folder; FailedFetchesStartNoEditor removes it to make a
        // fetch fail.
        fs::create_directories(kvtu::test::install_dir() / "tmp");
        server.start(user, password, served);
        store_ftp(settings::ftp_host, "127.0.0.1");
        store_ftp(settings::ftp_port, std::to_string(server.port()));
        store_ftp(settings::ftp_user, user);
        store_ftp(settings::ftp_pass, password);
        store_ftp(settings::ftp_base, "cfg");
        // Exactly "yes" chooses passive mode; DisconnectReturnsToTheStartStateWithoutQuit shows
        // "Yes" does not.
        store_ftp(settings::ftp_psvc, "yes");
        write_list("");
    }

    // Opens the FTP key, creating it if needed; a failed ASSERT ends only this helper, so the
    // caller goes on.
    static void store_ftp(std::string_view name, const std::string& value) {
        Registry ftp_settings;
        ASSERT_TRUE(ftp_settings.open_key(settings::ftp_key, true));
        ftp_settings.write_string(name, value);
    }

    // The server logs "<closed>" among the commands when a connection ends; dropping these lets
    // ElementsAre compare the FTP commands alone.
    std::vector<std::string> commands() const {
        std::vector<std::string> lines = server.received_commands();
        lines.erase(std::remove(lines.begin(), lines.end(), "<closed>"), lines.end());
        return lines;
    }

    // Disconnect shown in place of Connect, with the browser and editor buttons, file list and
    // configuration box all enabled.
    static bool connected_state() {
        return control<QPushButton>("ftp_disconnect").isVisible() &&
               !control<QPushButton>("ftp_connect").isVisible() &&
               control<QPushButton>("server_missionbrowser").isEnabled() &&
               control<QPushButton>("server_selectconfig").isEnabled() &&
               control<QListWidget>("filelist").isEnabled() &&
               control<QComboBox>("combo_configs").isEnabled();
    }
    // Besides the disabled controls it needs an emptied list, box and status, so a group that
    // keeps old names does not count as returned.
    static bool start_state() {
        return !control<QPushButton>("ftp_disconnect").isVisible() &&
               control<QPushButton>("ftp_connect").isVisible() &&
               !control<QPushButton>("server_missionbrowser").isEnabled() &&
               !control<QPushButton>("server_selectconfig").isEnabled() &&
               !control<QListWidget>("filelist").isEnabled() &&
               !control<QComboBox>("combo_configs").isEnabled() &&
               control<QListWidget>("filelist").count() == 0 &&
               control<QComboBox>("combo_configs").count() == 0 &&
               control<QComboBox>("combo_configs").currentText().isEmpty() &&
               label("ftp_status").empty();
    }

    // Names in the order shown, so ElementsAre checks the order too.
    static std::vector<std::string> files() {
        std::vector<std::string> names;
        QListWidget& list = control<QListWidget>("filelist");
        for (int i = 0; i < list.count(); ++i) names.push_back(list.item(i)->text().toStdString());
        return names;
    }
    static std::vector<std::string> configs() {
        std::vector<std::string> names;
        QComboBox& box = control<QComboBox>("combo_configs");
        for (int i = 0; i < box.count(); ++i) names.push_back(box.itemText(i).toStdString());
        return names;
    }

    // Clicks into the box and types the name over its text, keys going to the window.
    static void choose_config(const std::string& name) {
        kvtu::test::type_into(control<QComboBox>("combo_configs"),
                              QString::fromLatin1(name.c_str()));
    }

    // Root of the FTP server's files; its cfg subfolder is the stored base folder.
    fs::path served;
    FtpServer server;
};

TEST_F(BrowserFtpTest, ConnectLogsInListsTheFolderAndShowsTheStoredTexts) {
    store_ftp(settings::ftp_port, " " + std::to_string(server.port()));
    start();
    click("ftp_connect");
    // The streamed text is built only when the assertion fails, so front() is read only when a box
    // exists.
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(connected_state());
    EXPECT_TRUE(main_form->ftp_con.connected());
    EXPECT_EQ(label("ftp_status"),
              "Connected to 127.0.0.1: " + std::to_string(server.port()) + " @ cfg");
    EXPECT_THAT(configs(), ElementsAre("basic.cfg", "server.cfg"));
    // Filling the box chooses none of its names: the user does.
    EXPECT_EQ(control<QComboBox>("combo_configs").currentText(), "");
    EXPECT_THAT(files(), ElementsAre("old.cfg.bak", "readme.txt", "Server.CFG"));
    // Login, folder change, passive mode and listing are sent, and no QUIT: the connection stays
    // open after connecting.
    const std::vector<std::string> sent = commands();
    EXPECT_THAT(sent, Contains("USER admin"));
    EXPECT_THAT(sent, Contains("CWD cfg"));
    EXPECT_THAT(sent, Contains("PASV"));
    EXPECT_THAT(sent, Contains("LIST *.*"));
    EXPECT_THAT(sent, Not(Contains("QUIT")));
}

// The status line shows its whole text, also a long one: a base folder in folders, with blanks.
TEST_F(BrowserFtpTest, StatusTextIsReadableWhole) {
    // A long base with blanks and a slash; the status label must be given at least its minimum
    // width, the height its text needs at that width, lie inside its parent, and overlap none of
    // the three controls below.
    const std::string base = "kvtu game server/configuration files of the server";
    fs::create_directories(served / base);
    store_ftp(settings::ftp_base, base);
    start();
    click("ftp_connect");
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    const QLabel& status = control<QLabel>("ftp_status");
    EXPECT_EQ(status.text().toStdString(),
              "Connected to 127.0.0.1:" + std::to_string(server.port()) + " @ " + base);
    EXPECT_LE(status.minimumSizeHint().width(), status.width());
    EXPECT_LE(status.heightForWidth(status.width()), status.height());
    EXPECT_TRUE(status.parentWidget()->rect().contains(status.geometry()));
    for (const char* below : {"filelist", "combo_configs", "server_selectconfig"}) {
        EXPECT_FALSE(status.geometry().intersects(control<QWidget>(below).geometry())) << below;
    }
}

TEST_F(BrowserFtpTest, DisconnectReturnsToTheStartStateWithoutQuit) {
    store_ftp(settings::ftp_psvc, "Yes");
    start();
    click("ftp_connect");
    ASSERT_TRUE(connected_state());
    // "Yes" is not "yes": active mode.
    EXPECT_THAT(commands(), Not(Contains("PASV")));
    // A chosen name before Disconnect lets start_state check that the box text is emptied too.
    choose_config("server.cfg");
    click("ftp_disconnect");
    EXPECT_TRUE(start_state());
    EXPECT_FALSE(main_form->ftp_con.connected());
    // The server sees the connection close although no QUIT was sent.
    EXPECT_TRUE(server.wait_for_closed_connections(1));
    EXPECT_THAT(commands(), Not(Contains("QUIT")));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BrowserFtpTest, PortsThatAreNoIntegersStopTheConnectBeforeAnyConnection) {
    // An empty port is refused on the first click; the second click has a valid port but proxy
    // port "21a", refused too.
    store_ftp(settings::ftp_port, "");
    start();
    click("ftp_connect");
    store_ftp(settings::ftp_port, std::to_string(server.port()));
    store_ftp(settings::ftp_proxy_activate, "yes");
    store_ftp(settings::ftp_proxy_port, "21a");
    click("ftp_connect");
    EXPECT_THAT(error_texts(), ElementsAre("'' is not a valid integer value.",
                                           "'21a' is not a valid integer value."));
    EXPECT_TRUE(start_state());
    // The raw log is used, without commands() filtering, so not even a "<closed>" entry may
    // appear: no connection was made at all.
    EXPECT_TRUE(server.received_commands().empty());
}

TEST_F(BrowserFtpTest, ProxySettingsLogInToTheProxyThenAsUserAtTheStoredHost) {
    server.stop();
    // Restarted with two more logins: the user at the stored host, and the proxy's own gate
    // account.
    server.start(user, password, served, {{user + "@ftp.example.test", password}, {"gate", "pw"}});
    store_ftp(settings::ftp_host, "ftp.example.test");
    store_ftp(settings::ftp_port, "21");
    store_ftp(settings::ftp_proxy_activate, "yes");
    store_ftp(settings::ftp_proxy_host, "127.0.0.1");
    // The proxy port in hex after "$": port 2121 is stored as "$849", and the connect succeeding
    // shows this form is accepted.
    store_ftp(settings::ftp_proxy_port, "$" + QString::number(server.port(), 16).toStdString());
    store_ftp(settings::ftp_proxy_user, "gate");
    store_ftp(settings::ftp_proxy_pass, "pw");
    start();
    click("ftp_connect");
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(connected_state());
    // The status names the stored host and port, not the proxy that was reached.
    EXPECT_EQ(label("ftp_status"), "Connected to ftp.example.test:21 @ cfg");
    // Exact order: the proxy login first, then the user at the host, then type, system, folder,
    // passive mode and listing.
    EXPECT_THAT(commands(),
                ElementsAre("USER gate", "PASS pw", "USER admin@ftp.example.test",
                            "PASS secret word", "TYPE I", "SYST", "CWD cfg", "PASV", "LIST *.*"));
}

TEST_F(BrowserFtpTest, AFailedChangeOfFolderLeavesNoConnectionBehindTheStartState) {
    // The server has no such folder, so CWD fails after the login.
    store_ftp(settings::ftp_base, "missing");
    start();
    click("ftp_connect");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes.front().text, ::testing::EndsWith(connection_closed));
    EXPECT_TRUE(start_state());
    EXPECT_FALSE(main_form->ftp_con.connected());
    EXPECT_TRUE(server.wait_for_closed_connections(1));

    // The next connect works at once instead of failing with "Already connected.".
    store_ftp(settings::ftp_base, "cfg");
    // Cleared so that the check below sees only the second connect's boxes.
    boxes.clear();
    click("ftp_connect");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(connected_state());
}

TEST_F(BrowserFtpTest, EditConfigFetchesIntoTmpAndStartsTheEditorOnIt) {
    // The placed editor program writes its arguments and working folder into this file when it
    // starts.
    const fs::path record = kvtu::test::sandbox() / "editor.record";
    kvtu::test::place_standin(kvtu::test::install_dir() / "kvtu_cfg_editor");
    kvtu::test::record_standin_to(record);
    const fs::path copy = kvtu::test::install_dir() / "tmp" / "server.cfg";
    // An older, longer copy: the exact contents checked below show the fetch replaces the whole
    // file, leaving no tail.
    std::ofstream(copy) << "an older copy, longer than the server's file\n";
    start();
    click("ftp_connect");
    choose_config("server.cfg");
    click("server_selectconfig");
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    const auto started = kvtu::test::await_standin_record(record);
    ASSERT_TRUE(started.has_value());
    std::ifstream fetched(copy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fetched), {}), "contents of server.cfg\n");
    // The working folder is compared in canonical form, while the program path uses install_dir as
    // given; the file argument is relative to that folder.
    const std::string install = fs::canonical(kvtu::test::install_dir()).string();
    EXPECT_THAT(
        started->arguments,
        ElementsAre(kvtu::test::install_dir().string() + "/kvtu_cfg_editor", "tmp/server.cfg"));
    EXPECT_EQ(started->working_folder, install);
    EXPECT_THAT(commands(), Contains("RETR server.cfg"));
}

TEST_F(BrowserFtpTest, FailedFetchesStartNoEditor) {
    const fs::path record = kvtu::test::sandbox() / "editor.record";
    kvtu::test::place_standin(kvtu::test::install_dir() / "kvtu_cfg_editor");
    kvtu::test::record_standin_to(record);
    std::ofstream(served / "evil.cfg") << "outside the base folder\n";
    const fs::path tmp = kvtu::test::install_dir() / "tmp";
    std::ofstream(tmp / "kept.cfg") << "an earlier fetch\n";
    start();
    click("ftp_connect");
    // The empty name makes tmp itself the target ("Is a directory"), "../evil.cfg" is refused
    // ("Invalid argument") and nothing lands outside tmp, and missing.cfg is not on the server;
    // its text, texts[2], is not checked.
    for (const std::string name : {"", "../evil.cfg", "missing.cfg"}) {
        choose_config(name);
        click("server_selectconfig");
    }
    // Ten characters: "kept.cfg", a NUL byte, then "x"; the fetch fails and the existing kept.cfg
    // survives.
    const std::string cut_name("kept.cfg\0x", 10);
    control<QComboBox>("combo_configs").setEditText(QString::fromLatin1(cut_name.data(), 10));
    click("server_selectconfig");
    EXPECT_TRUE(fs::exists(tmp / "kept.cfg"));
    // Without tmp the basic.cfg fetch fails when its file is created, and tmp is not made anew
    // (checked below).
    fs::remove_all(tmp);
    choose_config("basic.cfg");
    click("server_selectconfig");
    const auto texts = error_texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Cannot create file \"" + (tmp / "").string() + "\". Is a directory.");
    EXPECT_EQ(texts[1],
              "Cannot create file \"" + (tmp / "../evil.cfg").string() + "\". Invalid argument.");
    // The message box text ends at the NUL byte.
    EXPECT_THAT(texts[3],
                ::testing::StartsWith("Cannot create file \"" + (tmp / "kept.cfg").string()));
    EXPECT_THAT(texts[4], ::testing::StartsWith("Cannot create file \"" +
                                                (tmp / "basic.cfg").string() + "\"."));
    EXPECT_FALSE(fs::exists(kvtu::test::install_dir() / "evil.cfg"));
    EXPECT_FALSE(fs::exists(tmp));
    // The editor would have been started at once; nothing has been by the end of the handlers.
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(BrowserFtpTest, ClosingTheWindowClosesTheConnectionWithoutQuitAndSavesTheList) {
    start();
    click("ftp_connect");
    ASSERT_TRUE(main_form->ftp_con.connected());
    // Adds a server list entry, which closing the window saves with a CRLF ending.
    type_and_enter("a:1");
    EXPECT_TRUE(close_window());
    EXPECT_FALSE(main_form->ftp_con.connected());
    EXPECT_TRUE(server.wait_for_closed_connections(1));
    EXPECT_THAT(commands(), Not(Contains("QUIT")));
    EXPECT_EQ(read_list(), "a:1\r\n");
}

TEST_F(BrowserFtpTest, ReachedLimitsShowTheirErrorAndLeaveTheWindowUsable) {
    const fs::path record = kvtu::test::sandbox() / "editor.record";
    kvtu::test::place_standin(kvtu::test::install_dir() / "kvtu_cfg_editor");
    kvtu::test::record_standin_to(record);
    ScriptedFtpServer scripted;
    // Restarts the scripted server with a scenario and points the stored port at it.
    const auto serve = [&](const std::string& scenario) {
        scripted.stop();
        scripted.start(scenario);
        store_ftp(settings::ftp_port, std::to_string(scripted.port()));
    };
    // Each step shortens only the limit it is about, so that no other can be reached first.
    const auto limit = [](auto member, auto value) {
        // A default FtpLimits with only the given member changed, set through the pointer to
        // member.
        net::FtpLimits limits;
        limits.*member = value;
        main_form->ftp_con.set_limits(limits);
    };
    start();

    // No greeting, only "wait a moment" without end: the connect fails, the group stays.
    serve("slow-120");
    // 300 ms greeting limit against a server that only answers "wait" keeps the test short.
    limit(&net::FtpLimits::greeting_time, 300ms);
    click("ftp_connect");
    EXPECT_TRUE(start_state());

    // Logged in, and the listing stalls: our client closes the connection, and the group
    // returns to its start state as "Disconnect" leaves it.
    serve("stalled");
    // A stalled listing after login trips the 300 ms idle limit; our client closes the connection.
    limit(&net::FtpLimits::transfer_idle_time, 300ms);
    click("ftp_connect");
    EXPECT_TRUE(start_state());
    EXPECT_FALSE(main_form->ftp_con.connected());

    // A file without end: no part of it stays, no editor starts on it, and the group goes back.
    serve("normal");
    // 100000 bytes caps the endless file; the typed name is fetched although the listing offers
    // only server.cfg.
    limit(&net::FtpLimits::download_size, std::uint64_t{100000});
    click("ftp_connect");
    EXPECT_THAT(configs(), ElementsAre("server.cfg"));
    choose_config("endless");
    click("server_selectconfig");
    EXPECT_FALSE(fs::exists(kvtu::test::install_dir() / "tmp" / "endless"));
    EXPECT_TRUE(start_state());
    EXPECT_FALSE(main_form->ftp_con.connected());

    // The greeting failure has no closing suffix; the stalled listing and the oversized file each
    // add it, as the client closed those connections.
    EXPECT_THAT(error_texts(),
                ElementsAre("No greeting from the FTP server within 300 ms.",
                            "The FTP transfer received nothing for 300 ms." + connection_closed,
                            "The file is larger than 100000 bytes, more than a configuration "
                            "file can be." +
                                connection_closed));
    EXPECT_TRUE(scripted.wait_for_closed_connections(1));

    // The window goes on as before.
    boxes.clear();
    // Default limits again before connecting to the real server.
    main_form->ftp_con.set_limits({});
    store_ftp(settings::ftp_port, std::to_string(server.port()));
    click("ftp_connect");
    choose_config("server.cfg");
    click("server_selectconfig");
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(connected_state());
    EXPECT_THAT(configs(), ElementsAre("basic.cfg", "server.cfg"));
    const auto started = kvtu::test::await_standin_record(record);
    ASSERT_TRUE(started.has_value());
    // The program path is not compared here; only the file argument is.
    EXPECT_THAT(started->arguments, ElementsAre(::testing::_, "tmp/server.cfg"));
}

// A connection the server dropped is noticed at the next operation and leaves the group as it
// is; no Edit Config deletes the local copy, which may hold the editor's changes, meanwhile.
TEST_F(BrowserFtpTest, EditConfigAfterTheServerDroppedTheConnectionKeepsTheLocalCopy) {
    // The local copy Edit Config would fetch into; its contents are written below as if changed in
    // the editor.
    const fs::path copy = kvtu::test::install_dir() / "tmp" / "server.cfg";
    start();
    click("ftp_connect");
    ASSERT_TRUE(connected_state());
    std::ofstream(copy) << "changed in the editor\n";
    // Stopping the server drops the open connection without the window noticing yet.
    server.stop();
    choose_config("server.cfg");
    // The first click fails with a socket error, the second with "Not connected.", yet the group
    // keeps its connected state.
    click("server_selectconfig");
    click("server_selectconfig");
    const std::vector<std::string> texts = error_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_THAT(texts[0], ::testing::StartsWith("Socket Error # "));
    EXPECT_EQ(texts[1], "Not connected.");
    EXPECT_TRUE(connected_state());
    std::ifstream kept(copy);
    // Neither failed Edit Config replaced the local copy.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "changed in the editor\n");
}

TEST_F(BrowserFtpTest, EditConfigWithoutAnInstallFolderRefusesAndTouchesNoSharedFolder) {
    // A name of this run alone, so that nothing of anyone else's in /tmp is looked at.
    const std::string name = "kvtu-test-" + std::to_string(getpid()) + ".cfg";
    std::ofstream(served / "cfg" / name) << "a configuration\n";
    // An empty install folder: Edit Config must refuse before any download.
    store(settings::installdir, "");
    start();
    boxes.clear();  // the server list is not found without the folder either
    click("ftp_connect");
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    choose_config(name);
    click("server_selectconfig");
    // The refusal is the only box after the connect.
    EXPECT_THAT(error_texts(), ElementsAre("No install folder is set: installdir is empty."));
    EXPECT_FALSE(fs::exists(fs::path("/tmp") / name));
    std::error_code ignored;
    fs::remove(fs::path("/tmp") / name, ignored);  // what a regression would leave there
    // No RETR for the file: the refusal comes before the download.
    EXPECT_THAT(commands(), Not(Contains("RETR " + name)));
    // The refusal leaves the connection open.
    EXPECT_TRUE(main_form->ftp_con.connected());
    // The list is saved into the sandbox when the window closes.
    store(settings::installdir, kvtu::test::install_dir().string());
}

}  // namespace
}  // namespace kvtu::browser::test
