#pragma once
// A Wayland desktop of the test's own: weston with its desktop shell, drawn into an Xvfb server
// through weston's X11 back end, so that the test's real X input (XTest) reaches weston as its
// seat's pointer and keyboard, and the screen can be looked at as the X server holds it. With
// XWayland, weston also offers an X display to X11 clients. Nothing but the screen tells where
// weston put a Wayland window: the test finds windows and their title bars in pictures of it.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "desktop.h"

namespace kvtu::test {

class WaylandDesktop {
  public:
    enum class XDisplay { none, xwayland };

    // Starts the X server and weston (its Wayland socket in $XDG_RUNTIME_DIR), and waits until
    // the shell has drawn the desktop and, with XWayland, its X display takes clients.
    WaylandDesktop(const std::filesystem::path& folder, XDisplay x_display);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // The name of weston's socket, for WAYLAND_DISPLAY.
    const std::string& wayland_display() const { return wayland_display_; }
    // XWayland's display, and its X11 windows as an X client sees them: weston keeps their
    // places in step with the screen's.
    const std::string& x_display() const { return x_display_; }
    Desktop& xwayland() { return *xwayland_; }

    Picture picture() { return screen_->picture(); }
    // Input at points of the screen.
    void click(int x, int y, Desktop::Button button = Desktop::Button::left);
    void move_pointer(int x, int y);
    // Drags with the left button from one point of the screen to another. The compositor takes
    // over a window's move only after the press: the pointer goes in small steps until
    // `following` says that the window follows it, then the rest of the way.
    void drag(int from_x, int from_y, int to_x, int to_y, const std::function<bool()>& following);
    void type(std::string_view text) { screen_->type(text); }
    void press(std::initializer_list<std::string_view> keys) { screen_->press(keys); }

    std::string logs() const;

  private:
    // Weston follows the X pointer by its moves, from where it first saw it: a move to each
    // far corner of the screen, where weston stops the pointer, brings the two into step.
    void align_pointer();

    std::filesystem::path folder_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<Desktop> screen_;
    std::unique_ptr<ChildProcess> weston_;
    std::unique_ptr<Desktop> xwayland_;
    std::string wayland_display_;
    std::string x_display_;
};

// What a picture of the screen shows.
// The area in which two pictures differ, leaving out the pointer's surroundings; nothing when
// they are the same.
std::optional<Area> changed_area(const Picture& before, const Picture& after, int pointer_x,
                                 int pointer_y);
// The maximise button of the active window's title bar as Qt draws it on Wayland: an outlined
// box in black, the only one on the screen (other windows draw theirs grey).
std::optional<Area> active_maximise_button(const Picture& picture);
// The maximise buttons of the title bars of windows that are not active: outlined in grey.
std::vector<Area> inactive_maximise_buttons(const Picture& picture);
// The button to the right of the maximise button in its title bar: the close button.
std::optional<Area> close_button_beside(const Picture& picture, const Area& maximise);

}  // namespace kvtu::test
