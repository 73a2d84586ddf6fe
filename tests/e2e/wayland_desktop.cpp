/*
 * Brings up a Wayland desktop for end-to-end tests and reads what it shows on the screen. The
 * constructor starts an X server and writes weston's settings. It then starts weston drawing into
 * that X server and waits until the shell's background shows. With XWayland, it also reads
 * weston's log for the X display weston offers and opens it. Input goes in as X events on the
 * outer server, so click and drag first call align_pointer to bring weston's pointer into step.
 * The free functions compare or scan Pictures, using dark, light and Bounds, to find changed areas
 * and title-bar buttons.
 */
#include "wayland_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kvtu::test {

namespace {

// Weston creates its socket under this name in $XDG_RUNTIME_DIR, and the constructor waits for
// that file to appear.
constexpr const char* socket_name = "wayland-kvtu";
// The shell's background: one colour, so that every window stands out from it.
constexpr std::uint32_t background = 0x203040;

// No panel (its launcher would start a terminal at a stray click), no lock screen, no on-screen
// keyboard.
constexpr const char* shell_settings = R"([core]
idle-time=0

[shell]
panel-position=none
locking=false
background-color=0xff203040
background-image=

[input-method]
path=
)";

// All three colour channels must be below 0x50; the bits above the red byte are ignored. The
// background 0x203040 counts as dark, since 0x20, 0x30 and 0x40 are each below 0x50.
bool dark(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xff) < 0x50 && ((pixel >> 8) & 0xff) < 0x50 && (pixel & 0xff) < 0x50;
}

// All three channels must be strictly above 0xb0: 0xc0c0c0 is light, while 0xb0b0b0 is not.
bool light(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xff) > 0xb0 && ((pixel >> 8) & 0xff) > 0xb0 && (pixel & 0xff) > 0xb0;
}

// Reads the whole file. A file that cannot be opened gives an empty string, so a caller searching
// the text just finds nothing and may try again.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The smallest area that holds every point added to it.
class Bounds {
  public:
    // Widens the box to take in the point; the first point added makes a one-pixel box.
    void add(int x, int y) {
        left_ = std::min(left_, x);
        top_ = std::min(top_, y);
        right_ = std::max(right_, x);
        bottom_ = std::max(bottom_, y);
    }
    // right_ is below left_ only while nothing has been added. The sizes are inclusive: the points
    // (3,5) and (7,6) give Area{3, 5, 5, 2}.
    std::optional<Area> area() const {
        if (right_ < left_) return std::nullopt;
        return Area{left_, top_, right_ - left_ + 1, bottom_ - top_ + 1};
    }

  private:
    // These start values mark an empty box: the first add replaces every one of them.
    int left_ = std::numeric_limits<int>::max();
    int top_ = std::numeric_limits<int>::max();
    int right_ = -1;
    int bottom_ = -1;
};

}  // namespace

WaylandDesktop::WaylandDesktop(const std::filesystem::path& folder, XDisplay x_display)
    : folder_(folder) {
    std::filesystem::create_directories(folder_);
    // The X server's log goes into the folder so that logs() can show it.
    XServer server = start_x_server(folder_ / "xvfb.log");
    server_ = std::move(server.process);
    screen_ = std::make_unique<Desktop>(server.display);
    // The first picture's size becomes weston's output size, so weston's window fills the X
    // screen.
    const Picture first = screen_->picture();

    const std::filesystem::path settings = folder_ / "weston.ini";
    // The settings must be on disk before weston starts, since weston reads them from --config.
    std::ofstream(settings) << shell_settings;
    std::vector<std::string> arguments = {"weston",
                                          "--backend=x11-backend.so",
                                          std::string("--socket=") + socket_name,
                                          "--width=" + std::to_string(first.width),
                                          "--height=" + std::to_string(first.height),
                                          "--use-pixman",
                                          "--config=" + settings.string(),
                                          "--log=" + (folder_ / "weston.log").string()};
    if (x_display == XDisplay::xwayland) arguments.push_back("--xwayland");
    // DISPLAY names the new X server, where weston's X11 back end draws.
    weston_ = std::make_unique<ChildProcess>(arguments,
                                             EnvironmentChanges{{"DISPLAY", server.display},
                                                                {"WAYLAND_DISPLAY", std::nullopt},
                                                                {"WAYLAND_SOCKET", std::nullopt}},
                                             folder_ / "weston.out");
    wayland_display_ = socket_name;

    const std::filesystem::path socket =
        std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / socket_name;
    // Weston is up once its socket exists and two points away from the middle show the background
    // colour. On a 1024 x 768 screen these are (256, 192) and (768, 576).
    const bool drawn = wait_until([&] {
        if (!std::filesystem::exists(socket)) return false;
        // Away from the middle, where weston's pointer may start.
        const Picture shown = screen_->picture();
        return shown.at(shown.width / 4, shown.height / 4) == background &&
               shown.at(shown.width * 3 / 4, shown.height * 3 / 4) == background;
    });
    if (!drawn) throw std::runtime_error("weston did not come up:\n" + logs());

    if (x_display == XDisplay::xwayland) {
        const std::regex listening("xserver listening on display (:[0-9]+)");
        std::smatch found;
        wait_until([&] {
            const std::string log = file_text(folder_ / "weston.log");
            if (!std::regex_search(log, found, listening)) return false;
            // The first capture group, such as ":1", is the display name that X clients pass.
            x_display_ = found[1];
            return true;
        });
        if (x_display_.empty()) throw std::runtime_error("weston offered no X display:\n" + logs());
        xwayland_ = std::make_unique<Desktop>(x_display_);
    }
    // Brings weston's pointer into step before any test input arrives.
    align_pointer();
}

// Each client connection is closed before its server stops: XWayland's client before weston, and
// the screen's client before the X server.
WaylandDesktop::~WaylandDesktop() {
    xwayland_.reset();
    if (weston_) weston_->stop();
    screen_.reset();
    if (server_) server_->stop();
}

// After this the pointer rests at the bottom-right corner, which callers can leave out when they
// compare pictures.
void WaylandDesktop::align_pointer() {
    const Picture shown = screen_->picture();
    screen_->move_pointer(screen_->root(), 0, 0);
    screen_->move_pointer(screen_->root(), shown.width - 1, shown.height - 1);
}

void WaylandDesktop::click(int x, int y, Desktop::Button button) {
    align_pointer();
    // The pointer comes to rest on the spot before the press, as a person's hand does: once
    // weston has drawn it there, the window below has been told where it is.
    const Picture before = screen_->picture();
    screen_->move_pointer(screen_->root(), x, y);
    // Waits for weston to redraw the pointer near the target, in a box from (x-2, y-2) to (x+7,
    // y+7) clipped to the screen. For click(100, 50) that box is x 98..107 and y 48..57. If
    // nothing changes before wait_until gives up, the click still goes ahead.
    wait_until([&] {
        const Picture now = screen_->picture();
        for (int j = std::max(0, y - 2); j < std::min(now.height, y + 8); ++j) {
            for (int i = std::max(0, x - 2); i < std::min(now.width, x + 8); ++i) {
                if (now.at(i, j) != before.at(i, j)) return true;
            }
        }
        return false;
    });
    screen_->click(screen_->root(), x, y, button);
}

// Moves without aligning: it relies on an earlier align_pointer, done by the constructor, click or
// drag.
void WaylandDesktop::move_pointer(int x, int y) {
    screen_->move_pointer(screen_->root(), x, y);
}

// Presses at the start, then moves in fiftieths of the way, checking `following` before each move.
// From x 100 to x 300, step 1 lands on 104 and step 25 on 200. Once `following` holds or 50 steps
// are done, the pointer jumps to the exact target and the button is released.
void WaylandDesktop::drag(int from_x, int from_y, int to_x, int to_y,
                          const std::function<bool()>& following) {
    align_pointer();
    screen_->move_pointer(screen_->root(), from_x, from_y);
    screen_->press_button(Desktop::Button::left, true);
    constexpr int steps = 50;
    int step = 0;
    wait_until([&] {
        if (following() || step == steps) return true;
        ++step;
        screen_->move_pointer(screen_->root(), from_x + (to_x - from_x) * step / steps,
                              from_y + (to_y - from_y) * step / steps);
        return false;
    });
    screen_->move_pointer(screen_->root(), to_x, to_y);
    screen_->press_button(Desktop::Button::left, false);
}

// Joins the tails of the X server's log, weston's log and weston's output, each under a label.
std::string WaylandDesktop::logs() const {
    return "  Xvfb:\n" + log_tail(folder_ / "xvfb.log") + "  weston:\n" +
           log_tail(folder_ / "weston.log", 60) + log_tail(folder_ / "weston.out");
}

// Scans every pixel of `after`; `before` must be at least as large. The pointer's box runs from
// (px-4, py-4) to (px+39, py+39). With the pointer at (1023, 767), pixels with x ≥ 1019 and y ≥
// 763 are left out.
std::optional<Area> changed_area(const Picture& before, const Picture& after, int pointer_x,
                                 int pointer_y) {
    // The pointer's picture lies below and to the right of its point.
    constexpr int pointer_size = 40;
    Bounds changed;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const bool at_pointer = x >= pointer_x - 4 && x < pointer_x + pointer_size &&
                                    y >= pointer_y - 4 && y < pointer_y + pointer_size;
            if (!at_pointer && before.at(x, y) != after.at(x, y)) changed.add(x, y);
        }
    }
    return changed.area();
}

namespace {

// Outlined boxes of about a maximise button's size whose outline passes `outline` and whose
// inside and surroundings pass `ground`.
std::vector<Area> outlined_boxes(const Picture& picture,
                                 const std::function<bool(std::uint32_t)>& outline,
                                 const std::function<bool(std::uint32_t)>& ground) {
    // Points outside the picture count as neither outline nor ground, so edge checks need no
    // separate bounds tests.
    const auto outline_at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
               outline(picture.at(x, y));
    };
    const auto ground_at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
               ground(picture.at(x, y));
    };
    std::vector<Area> found;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Only a box's top-left corner starts a candidate: an outline pixel with no outline
            // directly left of it or above it.
            if (!outline_at(x, y) || outline_at(x - 1, y) || outline_at(x, y - 1)) continue;
            int width = 0;
            while (outline_at(x + width, y)) ++width;
            int height = 0;
            while (outline_at(x, y + height)) ++height;
            if (width < 9 || width > 16 || height < 7 || height > 14) continue;
            // A box with a thick top edge, thin sides and a light inside, alone on light ground.
            bool box = ground_at(x - 1, y + height / 2) && ground_at(x + width, y + height / 2) &&
                       ground_at(x + width / 2, y + height);
            // Rows y+1 and y+height-1 must be outline all the way across, which gives the top edge
            // at least two rows and closes the bottom.
            for (int i = 0; box && i < width; ++i) {
                box = outline_at(x + i, y + 1) && outline_at(x + i, y + height - 1);
            }
            for (int j = 0; box && j < height; ++j) box = outline_at(x + width - 1, y + j);
            // For a 12 x 10 box, the inside checked is rows y+2..y+8 and columns x+1..x+10.
            for (int j = 2; box && j < height - 1; ++j) {
                for (int i = 1; box && i < width - 1; ++i) box = ground_at(x + i, y + j);
            }
            if (box) found.push_back(Area{x, y, width, height});
        }
    }
    return found;
}

}  // namespace

std::optional<Area> active_maximise_button(const Picture& picture) {
    const std::vector<Area> found = outlined_boxes(picture, dark, light);
    // Zero matches, or more than one, give nothing, so an ambiguous screen is never taken as an
    // answer.
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

std::vector<Area> inactive_maximise_buttons(const Picture& picture) {
    // Grey on a ground lighter than the grey.
    const auto grey = [](std::uint32_t pixel) {
        // The grey band 0x98..0xd4 lies wholly above dark's 0x50 limit, so the active and inactive
        // searches never match the same outline.
        const std::uint32_t red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff,
                            blue = pixel & 0xff;
        return red >= 0x98 && red <= 0xd4 && green >= 0x98 && green <= 0xd4 && blue >= 0x98 &&
               blue <= 0xd4;
    };
    const auto paler = [](std::uint32_t pixel) {
        return ((pixel >> 16) & 0xff) > 0xe0 && ((pixel >> 8) & 0xff) > 0xe0 &&
               (pixel & 0xff) > 0xe0;
    };
    return outlined_boxes(picture, grey, paler);
}

// Collects the dark pixels in a strip that starts two columns right of the box and ends before x +
// 3·width, from 3 rows above to 3 rows below. For a box {500, 10, 12, 10}, that strip is x
// 513..535 and y 7..22. No dark pixel gives nothing.
std::optional<Area> close_button_beside(const Picture& picture, const Area& maximise) {
    Bounds button;
    for (int y = std::max(0, maximise.y - 3);
         y < std::min(picture.height, maximise.y + maximise.height + 3); ++y) {
        for (int x = maximise.x + maximise.width + 1;
             x < std::min(picture.width, maximise.x + 3 * maximise.width); ++x) {
            if (dark(picture.at(x, y))) button.add(x, y);
        }
    }
    return button.area();
}

}  // namespace kvtu::test
