#include "road_fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "../core/hive_test_files.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/core/settings_names.h"
#include "test_environment.h"

namespace kvtu::test {

namespace {

// Name of the folder under styles/ whose styleconfig.ini skin_control reads.
constexpr const char* default_skin = "default";

// Formats a window id for failure messages; for example, 26 becomes 0x1a.
std::string hex(WindowId window) {
    std::ostringstream text;
    text << "0x" << std::hex << window;
    return text.str();
}

// A REG_SZ text of the hive file without its escapes.
std::string unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops each backslash and keeps the character after it, so a doubled backslash becomes
        // one and an escaped quote becomes a plain quote; a backslash that ends the text is kept
        // as it is.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

}  // namespace

void RoadTest::SetUp() {
    // A home of the test's own, with the data folder under it, for everything that the
    // programs, the install step and the desktop keep per user.
    const fs::path home = sandbox() / "home";
    fs::create_directories(home);
    for (const auto& [name, value] :
         {std::pair{"HOME", home}, std::pair{"XDG_DATA_HOME", home / ".local" / "share"}}) {
        const char* before = getenv(name);
        // Records the old value, or that there was none, before overwriting it, so TearDown can
        // set it back or unset it exactly.
        environment_before_.emplace_back(
            name, before ? std::optional<std::string>(before) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    // As a login session has it: the runtime folder is the user's alone.
    fs::permissions(runtime_dir(), fs::perms::owner_all, fs::perm_options::replace);
}

void RoadTest::TearDown() {
    // Only a failing test prints the desktop's state and the tail of every started program's log,
    // so passing runs stay quiet.
    if (HasFailure()) {
        std::cout << "--- what the desktop showed at the end of the test\n";
        if (desktop_) std::cout << desktop_->describe() << desktop_->logs();
        for (const auto& program : programs_) {
            std::cout << "  " << program->log().filename().string() << ":\n"
                      << log_tail(program->log());
        }
    }
    // The programs end before their desktop does.
    while (!programs_.empty()) programs_.pop_back();
    desktop_.reset();
    // A later test in this process must not send its stand-ins' records into this sandbox.
    unsetenv("KVTU_STANDIN_RECORD");
    // A saved value is set again and a missing one is unset, so this test's HOME and XDG_DATA_HOME
    // do not reach the next test in this process.
    for (const auto& [name, value] : environment_before_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    environment_before_.clear();
}

// Replaces any earlier desktop. start(program) dereferences desktop_ for DISPLAY, so a test must
// call this before it starts a program that way.
Desktop& RoadTest::start_desktop(Desktop::NotificationArea notification_area) {
    desktop_ = std::make_unique<Desktop>(sandbox() / "desktop", notification_area);
    return *desktop_;
}

fs::path RoadTest::install_folder() {
    return install_dir();
}

// Passes the install folder and this build's binary folder to the script and logs to install.log.
// An exit code other than 0 fails fatally, but ASSERT only leaves this function, so callers wrap
// it in ASSERT_NO_FATAL_FAILURE.
void RoadTest::install() {
    const fs::path log = sandbox() / "install.log";
    ChildProcess script({(source_dir() / "scripts" / "install.sh").string(),
                         install_folder().string(), binary_dir().string()},
                        {}, log);
    const auto status = script.wait_for_exit(std::chrono::seconds(60));
    ASSERT_EQ(exit_code(status), 0) << "the install script failed:\n" << log_tail(log);
}

// Forces Qt onto the xcb platform on the test desktop's display and removes WAYLAND_DISPLAY, so
// the program cannot choose a Wayland session.
ChildProcess& RoadTest::start(const fs::path& program) {
    return start(program, {{"DISPLAY", desktop_->display()},
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"WAYLAND_DISPLAY", std::nullopt}});
}

ChildProcess& RoadTest::start(const fs::path& program, const EnvironmentChanges& window_system) {
    // Log names number every program started in this test from 1: if the launcher is the third
    // program started, its log is kvt_vavaver-3.log.
    const fs::path log = sandbox() / (program.filename().string() + "-" +
                                      std::to_string(programs_.size() + 1) + ".log");
    EnvironmentChanges desktop_session = {
        // Nothing of the session the test runs in: no bus (whose notification service would
        // take the icon instead of the desktop's notification area), no session manager, no
        // session type or desktop that Qt would choose its platform by, no input method, no
        // scaling or style of the user's choice.
        {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
        {"SESSION_MANAGER", std::nullopt},
        {"XDG_SESSION_TYPE", std::nullopt},
        {"XDG_CURRENT_DESKTOP", std::nullopt},
        {"XAUTHORITY", std::nullopt},
        {"XMODIFIERS", std::nullopt},
        {"QT_IM_MODULE", std::nullopt},
        {"QT_SCALE_FACTOR", std::nullopt},
        {"QT_SCREEN_SCALE_FACTORS", std::nullopt},
        {"QT_FONT_DPI", std::nullopt},
        {"QT_STYLE_OVERRIDE", std::nullopt},
    };
    // The caller's window-system entries go in last and replace any same-named entry above.
    for (const auto& [name, value] : window_system) desktop_session[name] = value;
    // programs_ owns each process, so the returned reference stays valid until TearDown, and
    // unique_ptr keeps it in place when the vector grows.
    programs_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{program.string()},
                                                       desktop_session, log));
    return *programs_.back();
}

// Reads the hive file as text. For a name x with no subkey, it finds the launcher key's exact
// section header, then a line in that section that begins with "x"=" and ends in a quote, and it
// returns the unescaped text between them. The next header ends the section, so a same-named value
// under another key is not matched.
std::optional<std::string> RoadTest::stored(std::string_view name, std::string_view subkey) {
    std::string section = "[HKEY_CURRENT_USER\\" + std::string(settings::launcher_key);
    if (!subkey.empty()) section += "\\" + std::string(subkey);
    section += "]";
    const std::string start = "\"" + std::string(name) + "\"=\"";
    std::istringstream lines(file_bytes(hive_path()));
    bool in_section = false;
    for (std::string line; std::getline(lines, line);) {
        // Strips a CR so that lines from a CR LF file still equal the section text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[")) {
            // Each header line sets or clears the flag, so only lines after the exact header and
            // before the next header are searched.
            in_section = line == section;
        } else if (in_section && line.starts_with(start) && line.size() > start.size() &&
                   line.back() == '"') {
            // The length check keeps the opening quote from also counting as the closing one: a
            // line "x"=" alone is skipped, while "x"="" yields an empty text.
            return unescaped(
                std::string_view(line).substr(start.size(), line.size() - start.size() - 1));
        }
    }
    // Nothing when the section or value is missing, or when the value is not a quoted text, such
    // as a dword.
    return std::nullopt;
}

// Goes through Registry instead of editing the file, so the value has the store's own format. If
// the key cannot be opened, the test fails and nothing is written.
void RoadTest::store(std::string_view key, std::string_view name, std::string_view value) {
    Registry settings_store;
    ASSERT_TRUE(settings_store.open_key(key, true));
    settings_store.write_string(name, value);
}

std::optional<StandinRecord> RoadTest::await_record(const fs::path& record) {
    // The file's existence, not its content, ends the wait; if it never appears within
    // wait_until's limit, the result is nothing.
    if (!wait_until([&] { return fs::exists(record); })) return std::nullopt;
    return read_standin_record(record);
}

// Returns the centre of the control's box from its section, with halves truncated: positionX 10
// and width 61 give x 10 + 30 = 40. A value that is not a number makes std::stoi throw.
Point RoadTest::skin_control(std::string_view section) {
    const std::string file =
        (install_folder() / "styles" / default_skin / "styleconfig.ini").string();
    const auto number = [&](std::string_view key) {
        return std::stoi(read_profile_string(file, section, key));
    };
    return {number("positionX") + number("width") / 2, number("positionY") + number("height") / 2};
}

std::optional<WindowId> RoadTest::await(const std::function<std::optional<WindowId>()>& find) {
    std::optional<WindowId> found;
    // The assignment inside the predicate keeps find's last result, so when wait_until gives up,
    // found holds that last nullopt and the caller gets nothing.
    wait_until([&] { return (found = find()).has_value(); });
    return found;
}

// For a work area at x 0 that is 1024 wide and a frame 380 wide, the frame must start at x 322,
// give or take one.
bool RoadTest::centred(WindowId window) {
    const Area work = desktop_->work_area();
    // The frame is what the user sees of the window: it, not the client area, is centred.
    const Area area = desktop_->view(window).frame;
    // Halving an odd difference may round either way.
    return std::abs(area.x - (work.x + (work.width - area.width) / 2)) <= 1 &&
           std::abs(area.y - (work.y + (work.height - area.height) / 2)) <= 1;
}

::testing::AssertionResult RoadTest::shown(WindowId window) {
    // A minimised window is iconic rather than normal, so it does not count as shown even before
    // it stops being viewable.
    if (wait_until([&] {
            const WindowView view = desktop_->view(window);
            return view.viewable && view.state == WindowView::State::normal;
        })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "window " << hex(window) << " is not shown";
}

::testing::AssertionResult RoadTest::hidden(WindowId window) {
    // Requires the withdrawn state as well as not viewable, so a window that is minimised to the
    // taskbar (iconic) does not count as hidden.
    if (wait_until([&] {
            const WindowView view = desktop_->view(window);
            return !view.viewable && view.state == WindowView::State::withdrawn;
        })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "window " << hex(window) << " is still shown or in the taskbar";
}

::testing::AssertionResult RoadTest::focused(WindowId window) {
    // Polls because the focus can arrive some time after the window appears, and keys pressed
    // before then would not reach it.
    if (wait_until([&] { return desktop_->has_input_focus(window); })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "window " << hex(window) << " has not the keyboard";
}

std::vector<std::string> file_lines(const fs::path& path) {
    const std::string bytes = file_bytes(path);
    std::vector<std::string> lines;
    std::string line;
    // Splits on CR LF, LF or a lone CR: a CR LF b CR c gives the lines a, b and c.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            line += bytes[i];
            continue;
        }
        // A CR followed by LF is one line end, not two, so CR LF files give no empty lines in
        // between.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    // A last line without a line end is kept, but a text that ends in a line end adds no empty
    // last line, so a one-line log ending in a newline counts as one line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace kvtu::test
