// The installed programs on a Wayland desktop, weston with its desktop shell: on Wayland alone,
// where Qt draws every title bar with a maximise button whose size the compositor decides, and
// with XWayland beside it, which the programs then use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "../core/hive_test_files.h"
#include "launcher_window.h"
#include "platform/core/settings_names.h"
#include "road_fixture.h"
#include "test_environment.h"
#include "wayland_desktop.h"

namespace kvtu::test {
namespace {

using ::testing::Contains;
using Button = Desktop::Button;
using XDisplay = WaylandDesktop::XDisplay;

class WaylandRoad : public RoadTest {
  protected:
    void TearDown() override {
        if (HasFailure() && wayland_) std::cout << wayland_->logs();
        RoadTest::TearDown();
        wayland_.reset();
    }

    WaylandDesktop& start_wayland(XDisplay x_display) {
        wayland_ = std::make_unique<WaylandDesktop>(sandbox() / "wayland", x_display);
        return *wayland_;
    }

    // A program as a Wayland session starts it: with its X display when there is one, and
    // with Qt's platform left to the program.
    ChildProcess& start_in_session(const fs::path& program) {
        std::optional<std::string> x_display;
        if (!wayland_->x_display().empty()) x_display = wayland_->x_display();
        return start(program, {{"WAYLAND_DISPLAY", wayland_->wayland_display()},
                               {"DISPLAY", x_display},
                               {"QT_QPA_PLATFORM", std::nullopt}});
    }

    // The maximise button of the window that has just become the active one: found on the
    // screen, and elsewhere than `other`'s. Weston gives a new window the keyboard, but a popup
    // menu that closes at the same moment may give it back to the menu's own window: where no
    // window with a title bar is active, a click on the new one's title bar makes it active, as
    // a person would.
    std::optional<Area> await_active_window(const std::optional<Area>& other = std::nullopt) {
        const auto elsewhere = [&](const Area& found) {
            return !other || found.x != other->x || found.y != other->y;
        };
        std::optional<Area> active;
        std::optional<Area> inactive;
        wait_until([&] {
            const Picture shown = wayland_->picture();
            active = active_maximise_button(shown);
            if (active) return elsewhere(*active);
            for (const Area& found : inactive_maximise_buttons(shown)) {
                if (elsewhere(found)) inactive = found;
            }
            return inactive.has_value();
        });
        if (active || !inactive) return active && elsewhere(*active) ? active : std::nullopt;
        wayland_->click(inactive->x - 100, inactive->y + inactive->height / 2);
        wait_until([&] {
            active = active_maximise_button(wayland_->picture());
            return active && elsewhere(*active);
        });
        return active && elsewhere(*active) ? active : std::nullopt;
    }

    void click_middle(const Area& area, Button button = Button::left) {
        wayland_->click(area.x + area.width / 2, area.y + area.height / 2, button);
    }

    // Clicks a title bar button, then moves the pointer to and fro across the area below it,
    // where the window's own buttons lie, so that the window draws itself again in whatever
    // size it now has.
    void click_and_sweep(const Area& button) {
        click_middle(button);
        for (int y = button.y + 10; y < button.y + 160; y += 8) {
            for (int x = button.x - 300; x < button.x + 30; x += 15) {
                wayland_->move_pointer(std::max(0, x), y);
            }
        }
    }

    // Whether a window has taken the whole screen: none of its corners shows the desktop.
    bool covers_screen(const Picture& desktop) {
        return wait_until([&] {
            const Picture shown = wayland_->picture();
            for (const int y : {0, shown.height - 1}) {
                for (const int x : {0, shown.width - 1}) {
                    if (shown.at(x, y) == desktop.at(x, y)) return false;
                }
            }
            return true;
        });
    }

    // Whether the program still runs a while after the click.
    static bool still_running(ChildProcess& program) {
        return !program.wait_for_exit(std::chrono::seconds(2)).has_value();
    }

    std::unique_ptr<WaylandDesktop> wayland_;
};

TEST_F(WaylandRoad, OnWaylandAloneTheLauncherStartsShownAndItsAboutWindowTakesTheMaximisedSize) {
    WaylandDesktop& screen = start_wayland(XDisplay::none);
    ASSERT_NO_FATAL_FAILURE(install());
    // There is no notification area on Wayland: the launcher starts shown all the same.
    store(settings::launcher_key, settings::start_minimized, "yes");
    const Picture desktop = screen.picture();

    ChildProcess& launcher = start_in_session(launcher_program());
    std::optional<Area> window;
    wait_until([&] {
        window = changed_area(desktop, screen.picture(), desktop.width - 1, desktop.height - 1);
        return window && window->width == launcher_width && window->height == launcher_height;
    });
    ASSERT_TRUE(window && window->width == launcher_width && window->height == launcher_height)
        << "no launcher window of " << launcher_width << " x " << launcher_height << " shown";

    // About: the second item of the menu that a right click on the background opens.
    const Point menu_at = {window->x + bare_background.x, window->y + bare_background.y};
    const Picture before_menu = screen.picture();
    screen.click(menu_at.x, menu_at.y, Button::right);
    ASSERT_TRUE(wait_until([&] {
        return changed_area(before_menu, screen.picture(), menu_at.x, menu_at.y).has_value();
    })) << "a right click on the background opened no menu";
    screen.move_pointer(menu_at.x + first_menu_item.x, menu_at.y + first_menu_item.y);
    screen.press({"Down"});
    screen.press({"Return"});
    const auto maximise = await_active_window();
    ASSERT_TRUE(maximise) << "the about window's title bar is not on the screen";

    // Its maximise button: the window takes the whole screen, and the launcher runs on.
    click_and_sweep(*maximise);
    EXPECT_TRUE(still_running(launcher)) << "the maximise button ended the launcher";
    EXPECT_TRUE(covers_screen(desktop)) << "the about window did not take the maximised size";
}

TEST_F(WaylandRoad, OnWaylandAloneTheErrorBoxsMaximiseButtonLeavesTheBrowserToSaveItsList) {
    WaylandDesktop& screen = start_wayland(XDisplay::none);
    ASSERT_NO_FATAL_FAILURE(install());
    const fs::path list_file = install_folder() / "dta" / "serverlist.dat";
    put_file(list_file, "127.0.0.1:2302\r\n");
    const Picture desktop = screen.picture();

    ChildProcess& browser = start_in_session(browser_program());
    const auto browser_maximise = await_active_window();
    ASSERT_TRUE(browser_maximise) << "the browser's title bar is not on the screen";

    // The address field follows Refresh All, which has the keyboard first; Enter adds the
    // typed server. Connect with no FTP port stored says so in an error box.
    screen.press({"Tab"});
    screen.type("127.0.0.9:2303");
    screen.press({"Return"});
    screen.press({"Alt_L", "c"});
    const auto box_maximise = await_active_window(browser_maximise);
    ASSERT_TRUE(box_maximise) << "Connect showed no error box";

    click_and_sweep(*box_maximise);
    EXPECT_TRUE(still_running(browser)) << "the error box's maximise button ended the browser";
    EXPECT_TRUE(covers_screen(desktop)) << "the error box did not take the maximised size";

    // The box's OK, then the browser's close button.
    screen.press({"Return"});
    ASSERT_TRUE(await_active_window(box_maximise)) << "the browser is not active again";
    const auto close = close_button_beside(screen.picture(), *browser_maximise);
    ASSERT_TRUE(close) << "no close button beside the browser's maximise button";
    click_middle(*close);
    EXPECT_EQ(exit_code(browser.wait_for_exit(wait_limit)), 0)
        << "the browser's close button did not end it";
    EXPECT_THAT(file_lines(list_file), Contains("127.0.0.9:2303"));
}

TEST_F(WaylandRoad, WithXWaylandTheLauncherStartsShownStaysShownAfterALaunchAndIsDragged) {
    WaylandDesktop& screen = start_wayland(XDisplay::xwayland);
    ASSERT_NO_FATAL_FAILURE(install());
    const fs::path game = place_standin(sandbox() / "game" / "KorvanthUprising.exe");
    const fs::path game_record = sandbox() / "game.record";
    record_standin_to(game_record);
    store(settings::launcher_key, settings::korvexe, game.string());
    // Weston's shell has neither a notification area nor a taskbar: the launcher starts shown.
    store(settings::launcher_key, settings::start_minimized, "yes");
    const Picture desktop = screen.picture();

    ChildProcess& launcher = start_in_session(launcher_program());
    Desktop& x11 = screen.xwayland();
    const auto window = await([&]() -> std::optional<WindowId> {
        const auto found = x11.window_sized(launcher.pid(), launcher_width, launcher_height);
        if (!found || !x11.view(*found).viewable) return std::nullopt;
        return found;
    });
    ASSERT_TRUE(window) << "no launcher window of " << launcher_width << " x " << launcher_height
                        << " shown through XWayland:\n"
                        << x11.describe();
    EXPECT_EQ(x11.view(*window).state, WindowView::State::normal);
    // Weston keeps X11 windows at their places on the screen, once it has drawn them there;
    // until then XWayland may still hold the place the window first asked for.
    Area area;
    Area drawn;
    ASSERT_TRUE(wait_until([&] {
        area = x11.view(*window).area;
        drawn = changed_area(desktop, screen.picture(), desktop.width - 1, desktop.height - 1)
                    .value_or(Area{});
        // Weston draws a shadow around it.
        return drawn.x <= area.x && drawn.y <= area.y &&
               drawn.x + drawn.width >= area.x + area.width &&
               drawn.y + drawn.height >= area.y + area.height;
    })) << "the launcher's window is not on the screen where XWayland has it: "
        << drawn.width << "x" << drawn.height << "+" << drawn.x << "+" << drawn.y << " against "
        << area.width << "x" << area.height << "+" << area.x << "+" << area.y;

    // Launch starts the game and leaves the window where the user finds it again: its next
    // click reaches it.
    const Point launch = skin_control("launch_button");
    screen.click(area.x + launch.x, area.y + launch.y);
    ASSERT_TRUE(await_record(game_record)) << "the launch started no game";
    const Point minimise = skin_control("minimize_button");
    screen.click(area.x + minimise.x, area.y + minimise.y);
    screen.click(area.x + windowed_box.x, area.y + windowed_box.y);
    EXPECT_TRUE(wait_until([] { return stored(settings::windowed) == "yes"; }))
        << "after the launch and the minimise picture the window took no click";
    EXPECT_TRUE(x11.view(*window).viewable);

    // Dragged by its background picture, the window goes with the pointer: weston moves it.
    constexpr int distance = 200;
    screen.drag(area.x + bare_background.x, area.y + bare_background.y,
                area.x + bare_background.x + distance, area.y + bare_background.y + distance,
                [&] { return x11.view(*window).area.x != area.x; });
    EXPECT_TRUE(wait_until([&] {
        const Area moved = x11.view(*window).area;
        return moved.x - area.x > distance / 2 && moved.y - area.y > distance / 2;
    })) << "the window did not go with the pointer";
}

}  // namespace
}  // namespace kvtu::test
