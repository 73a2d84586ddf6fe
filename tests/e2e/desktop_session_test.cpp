// How the installed programs meet the desktop session: their menu entries tie the running
// windows to themselves, and without a display both say so instead of aborting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "road_fixture.h"
#include "test_environment.h"

namespace kvtu::test {
namespace {

using NotificationArea = Desktop::NotificationArea;

// The value of a key of a desktop entry file; nothing when it has none.
std::optional<std::string> entry_value(const fs::path& entry, std::string_view key) {
    // Matching the key plus '=' keeps a longer key with the same prefix from being taken. The
    // first matching line wins, and its text after '=' is the value; for example,
    // StartupWMClass=abc gives abc.
    const std::string start = std::string(key) + "=";
    for (const std::string& line : file_lines(entry)) {
        if (line.starts_with(start)) return line.substr(start.size());
    }
    return std::nullopt;
}

// Adds nothing to RoadTest and only groups these tests under one name.
class DesktopSession : public RoadTest {};

TEST_F(DesktopSession, EachMenuEntryNamesTheClassOfItsProgramsWindow) {
    Desktop& screen = start_desktop(NotificationArea::shown);
    ASSERT_NO_FATAL_FAILURE(install());
    // The entry files are read from the applications folder under XDG_DATA_HOME, which SetUp
    // points into the test's own home.
    const fs::path entries = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";

    const ChildProcess& launcher = start(launcher_program());
    const auto launcher_window =
        await([&] { return screen.window_titled(launcher.pid(), "KVT:U Vavaver v1.0.6"); });
    const ChildProcess& browser = start(browser_program());
    const auto browser_window =
        await([&] { return screen.window_titled(browser.pid(), "KVT:U Server Browser"); });
    // Both windows must be found before they are dereferenced below.
    ASSERT_TRUE(launcher_window && browser_window);

    const std::pair<const char*, WindowId> programs[] = {
        {"kvtu-vavaver.desktop", *launcher_window},
        {"kvtu-dadererizarud.desktop", *browser_window},
    };
    for (const auto& [entry, window] : programs) {
        SCOPED_TRACE(entry);
        const std::string window_class = screen.view(window).window_class;
        // Without this check, a window with no class and an entry with an empty value would pass
        // the comparison.
        EXPECT_FALSE(window_class.empty());
        EXPECT_EQ(entry_value(entries / entry, "StartupWMClass"), window_class);
    }
}

TEST_F(DesktopSession, WithoutADisplayBothProgramsSayItInOneLineAndExitWith1) {
    ASSERT_NO_FATAL_FAILURE(install());
    // A display number that no X server on this machine has.
    int free_display = 50;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(free_display))) ++free_display;
    // If there is no X11 socket for 50, this is :50; otherwise it is the first free number above
    // 50.
    const std::string dead_display = ":" + std::to_string(free_display);

    // Two programs times two DISPLAY cases (unset and the unused display) give four runs.
    for (const fs::path& program : {launcher_program(), browser_program()}) {
        for (const std::optional<std::string>& display :
             {std::optional<std::string>(), std::optional<std::string>(dead_display)}) {
            SCOPED_TRACE(program.filename().string() + " with DISPLAY " +
                         display.value_or("unset"));
            const fs::path log = sandbox() / (program.filename().string() + "-" +
                                              (display ? "dead" : "unset") + ".log");
            // nullopt removes DISPLAY in the first case, and QT_QPA_PLATFORM and WAYLAND_DISPLAY
            // are removed in every run, so neither can pick another window system.
            ChildProcess run({program.string()},
                             {{"DISPLAY", display},
                              {"QT_QPA_PLATFORM", std::nullopt},
                              {"WAYLAND_DISPLAY", std::nullopt}},
                             log);
            EXPECT_EQ(exit_code(run.wait_for_exit(wait_limit)), 1);
            const std::vector<std::string> lines = file_lines(log);
            // The log must hold exactly one line, the message and nothing else; on failure,
            // log_tail shows what the log holds.
            ASSERT_EQ(lines.size(), 1u) << log_tail(log);
            EXPECT_NE(lines[0].find("no display could be opened"), std::string::npos) << lines[0];
            // The message must name the display in double quotes, for example ":50", or say "not
            // set" when DISPLAY is absent.
            EXPECT_NE(lines[0].find(display ? "\"" + *display + "\"" : "not set"),
                      std::string::npos)
                << lines[0];
        }
    }
}

}  // namespace
}  // namespace kvtu::test
