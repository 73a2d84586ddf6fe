/*
 * Runs a throwaway X desktop for end-to-end tests and lets them inspect and drive it from outside.
 * The first constructor starts Xvfb, which reports its own display number through a pipe, opens an
 * Xlib connection, then starts IceWM with generated preferences and polls until the window
 * manager, its taskbar and, if wanted, a tray owner show up. Every query walks the live window
 * tree from the root through the private Connection and reads standard properties such as
 * _NET_WM_PID, WM_STATE and _NET_FRAME_EXTENTS. Nothing is cached, so each answer reflects the
 * server at the moment of the call. Input is faked with XTest and followed by XSync, so the server
 * has processed it before the call returns.
 */
#include "desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kvtu::test {

namespace {

using Clock = std::chrono::steady_clock;

// Xvfb screen spec as width x height x depth; start_window_manager compares the work area's height
// against this screen's height.
constexpr const char* screen_size = "1024x768x24";
// Longer and wider than the double-click time and distance of the programs' toolkit (400 ms,
// 5 pixels).
constexpr std::chrono::milliseconds double_click_time{600};
// Checked on each axis separately in click: a click within 10 pixels horizontally and vertically
// of an earlier one counts as the same spot.
constexpr int double_click_distance = 10;

// The window manager's settings: its taskbar, with or without the notification area; nothing
// that reaches outside the test (clock, monitors, mail); and the focus rules that the tests
// rely on spelt out, whatever the system's defaults say.
constexpr const char* fixed_preferences = R"(ShowTaskBar=1
TaskBarAutoHide=0
TaskBarAtTop=0
TaskBarShowClock=0
TaskBarShowCPUStatus=0
TaskBarShowMEMStatus=0
TaskBarShowNetStatus=0
TaskBarShowMailboxStatus=0
TaskBarShowAPMStatus=0
TaskBarShowWorkspaces=0
TaskBarShowStartMenu=0
ClickToFocus=1
FocusOnMap=1
FocusOnClickClient=1
PassFirstClickToClient=1
KeyWinClose="Alt+F4"
)";

// The raw string already ends in a newline, so the tray switch is simply appended as one more
// line, e.g. "TaskBarEnableSystemTray=0\n" for switched_off.
std::string preferences(Desktop::NotificationArea notification_area) {
    const bool shown = notification_area == Desktop::NotificationArea::shown;
    return std::string(fixed_preferences) + "TaskBarEnableSystemTray=" + (shown ? "1" : "0") + "\n";
}

// Installed by connect through XSetErrorHandler, which applies to every Xlib connection in the
// process; returning 0 lets the failed call report failure through its own return value instead of
// ending the program.
int ignore_errors(Display*, XErrorEvent*) {
    // Windows come and go while the test looks at them; a request about a window that has
    // just gone fails, and the test simply looks again.
    return 0;
}

// Returns the text before the first newline, or whatever arrived before the deadline or
// end-of-file, which may be empty; e.g. reading "99\n" gives "99".
std::string first_line(int handle, std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = Clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        // Recomputed on every pass so that the waits added together never exceed `limit`.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{handle, POLLIN, 0};
        // poll gives 0 on timeout and -1 on error, including an interrupted call; either ends the
        // loop with what has been read so far.
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[32];
        const ssize_t count = read(handle, buffer, sizeof buffer);
        // 0 means every write end is closed, which is why start_x_server closes its own copy
        // first.
        if (count <= 0) break;
        line.append(buffer, static_cast<std::size_t>(count));
    }
    return line.substr(0, line.find('\n'));
}

// A copy of one XGetWindowProperty reply that outlives the Xlib buffer, which is freed in
// read_property.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    std::vector<unsigned char> bytes;

    // Format-32 items, which Xlib hands over as longs.
    long number(std::size_t index) const {
        // -1 stands for a missing or malformed value; callers such as Connection::number and
        // process_of pass it on unchanged.
        if (format != 32 || index >= items) return -1;
        long value;
        // memcpy because the byte vector gives no alignment for long; items sit sizeof(long)
        // apart, which is 8 bytes on a 64-bit build, not 4.
        std::memcpy(&value, bytes.data() + index * sizeof(long), sizeof value);
        return value;
    }
    std::string text() const {
        // Both UTF8_STRING and STRING properties are format 8; any other format yields an empty
        // string.
        return format == 8 ? std::string(bytes.begin(), bytes.end()) : std::string();
    }
};

std::optional<Property> read_property(Display* display, Window window, Atom name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // long_length counts 32-bit units, so at most 1 << 16 of them (256 KiB) are read and any
    // longer value is cut there.
    if (XGetWindowProperty(display, window, name, 0, 1L << 16, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) != Success ||
        type == None) {
        if (data != nullptr) XFree(data);
        return std::nullopt;
    }
    Property property{type, format, items, {}};
    // Xlib hands format-32 data back as longs and format 8 and 16 as 1- and 2-byte units; e.g. the
    // four items of _NET_WORKAREA take 32 bytes on a 64-bit build.
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    if (data != nullptr) {
        property.bytes.assign(data, data + items * unit);
        XFree(data);
    }
    return property;
}

}  // namespace

// Owns the Xlib display for the Desktop; each helper asks the server afresh, so windows that
// vanish between two calls simply show up as missing.
struct Desktop::Connection {
    Display* display = nullptr;

    ~Connection() {
        if (display != nullptr) XCloseDisplay(display);
    }

    // With only_if_exists False the server creates the atom when needed, so a name always yields
    // an atom.
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }
    Window root() const { return DefaultRootWindow(display); }

    // Only when the UTF-8 property is absent is the legacy one read; a present UTF-8 property of
    // another format gives an empty string.
    std::string text(Window window, const char* utf8_name, Atom fallback) const {
        if (const auto value = read_property(display, window, atom(utf8_name))) {
            return value->text();
        }
        if (const auto value = read_property(display, window, fallback)) return value->text();
        return {};
    }

    // -1 when the property is missing or is not format 32.
    long number(Window window, const char* name, std::size_t index = 0) const {
        const auto value = read_property(display, window, atom(name));
        return value ? value->number(index) : -1;
    }

    struct Tree {
        Window parent = None;
        std::vector<Window> children;  // bottom to top
    };

    // The window's place in the tree; nothing when it has gone.
    std::optional<Tree> tree(Window window) const {
        Window root_window = None;
        Tree tree;
        Window* children = nullptr;
        unsigned int count = 0;
        // XQueryTree returns 0 for a window that no longer exists.
        if (XQueryTree(display, window, &root_window, &tree.parent, &children, &count) == 0) {
            return std::nullopt;
        }
        tree.children.assign(children, children + count);
        if (children != nullptr) XFree(children);
        return tree;
    }

    // None for a window that has gone, which ends the upward walks in lies_in and docked.
    Window parent_of(Window window) const {
        const auto place = tree(window);
        return place ? place->parent : None;
    }

    // Every window below the root, top-level ones before the windows inside them.
    std::vector<Window> all_windows() const {
        // A stack, not a queue: with root children A and B (B on top), the result is A, B, then
        // all of B's subtree, then A's. So each window still comes after its parent.
        std::vector<Window> windows;
        std::vector<Window> waiting{root()};
        while (!waiting.empty()) {
            const auto place = tree(waiting.back());
            waiting.pop_back();
            // A window that vanished during the walk is skipped along with its subtree.
            if (!place) continue;
            windows.insert(windows.end(), place->children.begin(), place->children.end());
            waiting.insert(waiting.end(), place->children.begin(), place->children.end());
        }
        return windows;
    }

    // True when `window` is `outer` or lies anywhere below it; the walk stops at the root or at a
    // window that has gone.
    bool lies_in(Window window, Window outer) const {
        for (Window current = window; current != None; current = parent_of(current)) {
            if (current == outer) return true;
            if (current == root()) return false;
        }
        return false;
    }

    // The window manager puts WM_STATE only on client windows it manages, and every state value is
    // non-negative, so -1 means unmanaged.
    bool managed(Window window) const { return number(window, "WM_STATE") >= 0; }

    // Whether the window is docked in another program's window that the window manager
    // manages, as an icon in a panel's notification area is.
    bool docked(Window window) const {
        // The nearest managed ancestor decides. A child widget's nearest managed ancestor is its
        // own program's window, which has the same pid, so it is not docked. A tray icon sits
        // inside the panel's window, which has another pid, so it is docked. A top-level client
        // finds no managed ancestor below the root and is not docked either.
        for (Window outer = parent_of(window); outer != None && outer != root();
             outer = parent_of(outer)) {
            if (managed(outer)) return process_of(outer) != process_of(window);
        }
        return false;
    }

    Window notification_area() const {
        // The tray protocol's selection for screen 0; None while no program holds it.
        return XGetSelectionOwner(display, atom("_NET_SYSTEM_TRAY_S0"));
    }

    bool override_redirect(Window window) const {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) != 0 &&
               attributes.override_redirect;
    }

    bool viewable(Window window) const {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    // -1 when the window carries no _NET_WM_PID.
    pid_t process_of(Window window) const {
        return static_cast<pid_t>(number(window, "_NET_WM_PID"));
    }

    // The process's windows that a window manager manages, hidden ones included: neither
    // menus nor tips (which bypass the manager) nor icons docked in the notification area.
    std::vector<Window> managed_windows(pid_t process) const {
        std::vector<Window> found;
        for (const Window window : all_windows()) {
            if (process_of(window) == process && !override_redirect(window) && !docked(window)) {
                found.push_back(window);
            }
        }
        return found;
    }

    // With discard False, XSync waits until the server has handled every request sent so far, so
    // faked input has been delivered when callers return.
    void flush() const { XSync(display, False); }

    void key(KeyCode code, bool down) const {
        // The last argument of XTestFakeKeyEvent is a delay; CurrentTime is 0, so the event
        // happens at once.
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    }

    KeyCode keycode(const std::string& name) const {
        const KeySym symbol = XStringToKeysym(name.c_str());
        if (symbol == NoSymbol) throw std::invalid_argument("no key named " + name);
        const KeyCode code = XKeysymToKeycode(display, symbol);
        if (code == 0) throw std::invalid_argument("no key on the keyboard for " + name);
        return code;
    }
};

// The condition is checked before the deadline, so it always runs at least once and a condition
// already true returns without sleeping. Polling every 20 ms, the total can pass `limit` by one
// sleep plus the time the condition itself takes.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

XServer start_x_server(const std::filesystem::path& log) {
    // The server picks a free display itself and writes its number into the pipe.
    int channel[2];
    // O_CLOEXEC keeps both ends out of programs started later; the write end's number goes to Xvfb
    // through -displayfd.
    if (pipe2(channel, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    XServer server;
    server.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(channel[1]), "-screen", "0",
                                 screen_size, "-nolisten", "tcp", "-noreset"},
        EnvironmentChanges{}, log, channel[1]);
    // The parent's copy of the write end must be closed; otherwise read in first_line could never
    // see end-of-file if Xvfb dies, and only the timeout would end the wait.
    close(channel[1]);
    const std::string number = first_line(channel[0], wait_limit);
    close(channel[0]);
    if (number.empty()) throw std::runtime_error("Xvfb gave no display:\n" + log_tail(log));
    // E.g. "99" from the pipe becomes ":99".
    server.display = ":" + number;
    return server;
}

Desktop::Desktop(const std::filesystem::path& folder, NotificationArea notification_area)
    : folder_(folder), connection_(std::make_unique<Connection>()) {
    std::filesystem::create_directories(folder_ / "icewm");
    // Order matters: the connection must exist before the window manager starts, because its
    // readiness check queries the server through it.
    XServer server = start_x_server(folder_ / "xvfb.log");
    server_ = std::move(server.process);
    display_ = server.display;
    connect();
    start_window_manager(notification_area);
}

// No processes are started here, so the destructor stops nothing and logs() is empty.
Desktop::Desktop(const std::string& display)
    : display_(display), connection_(std::make_unique<Connection>()) {
    connect();
}

void Desktop::connect() {
    XSetErrorHandler(ignore_errors);
    // Retries XOpenDisplay every 20 ms until it succeeds or wait_limit passes; the display stays
    // nullptr on failure.
    wait_until([this] {
        connection_->display = XOpenDisplay(display_.c_str());
        return connection_->display != nullptr;
    });
    if (connection_->display == nullptr) {
        throw std::runtime_error("cannot connect to " + display_ + ":\n" + logs());
    }
    int event_base, error_base, major, minor;
    // Every input method relies on XTest.
    if (!XTestQueryExtension(connection_->display, &event_base, &error_base, &major, &minor)) {
        throw std::runtime_error("the X server has no XTest extension");
    }
}

void Desktop::start_window_manager(NotificationArea notification_area) {
    const std::filesystem::path settings = folder_ / "icewm";
    // The file is written before icewm starts, and ICEWM_PRIVCFG points icewm at this folder.
    std::ofstream(settings / "preferences") << preferences(notification_area);
    window_manager_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"icewm"},
        EnvironmentChanges{{"DISPLAY", display_}, {"ICEWM_PRIVCFG", settings.string()}},
        folder_ / "icewm.log");
    const bool ready = wait_until([&] {
        const Connection& x = *connection_;
        // Greater than 0 rather than not None, because number returns -1 for a missing property.
        const bool managed = x.number(x.root(), "_NET_SUPPORTING_WM_CHECK") > 0;
        // A work area shorter than the screen shows the taskbar has claimed its strip, e.g. less
        // than 768 here.
        const bool taskbar =
            work_area().height > 0 &&
            work_area().height < DisplayHeight(x.display, DefaultScreen(x.display));
        const bool tray =
            notification_area == NotificationArea::switched_off || x.notification_area() != None;
        return managed && taskbar && tray;
    });
    if (!ready) throw std::runtime_error("the window manager did not come up:\n" + logs());
}

void Desktop::start_panel_with_notification_area() {
    // A bare panel of its own at the top edge: it holds only the notification area, and
    // claims no room from the work area.
    panel_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                 "request", "--SetDockType", "true", "--SetPartialStrut", "false"},
        EnvironmentChanges{{"DISPLAY", display_}}, folder_ / "trayer.log");
    if (!wait_until([this] { return notification_area_present(); })) {
        throw std::runtime_error("the panel took no notification area:\n" + logs());
    }
}

Desktop::~Desktop() {
    // The connection closes first, while the server still runs; then clients go before the server
    // they depend on.
    connection_.reset();
    if (panel_) panel_->stop();
    if (window_manager_) window_manager_->stop();
    if (server_) server_->stop();
}

Area Desktop::work_area() {
    const auto area = read_property(connection_->display, connection_->root(),
                                    connection_->atom("_NET_WORKAREA"));
    // Fewer than four items, or no property at all, gives an all-zero Area, which
    // start_window_manager reads as not ready.
    if (!area || area->items < 4) return {};
    // Only the first desktop's x, y, width, height; e.g. a 25-pixel taskbar at the bottom of
    // 1024x768 would give {0, 0, 1024, 743}.
    return {static_cast<int>(area->number(0)), static_cast<int>(area->number(1)),
            static_cast<int>(area->number(2)), static_cast<int>(area->number(3))};
}

bool Desktop::notification_area_present() {
    return connection_->notification_area() != None;
}

std::optional<WindowId> Desktop::window_titled(pid_t process, std::string_view title) {
    for (const Window window : connection_->managed_windows(process)) {
        // The first match in all_windows order wins when several windows share a caption.
        if (view(window).title == title) return window;
    }
    return std::nullopt;
}

std::optional<WindowId> Desktop::window_sized(pid_t process, int width, int height) {
    for (const Window window : connection_->managed_windows(process)) {
        const Area area = view(window).area;
        if (area.width == width && area.height == height) return window;
    }
    return std::nullopt;
}

std::optional<WindowId> Desktop::window_titled(std::string_view title) {
    for (const Window window : connection_->all_windows()) {
        // Unlike the per-process form, this also matches unmanaged nested windows, such as docked
        // ones; only override-redirect windows are excluded.
        if (!connection_->override_redirect(window) && view(window).title == title) return window;
    }
    return std::nullopt;
}

std::optional<WindowId> Desktop::notification_icon(pid_t process) {
    const Connection& x = *connection_;
    if (x.notification_area() == None) return std::nullopt;
    for (const Window window : x.all_windows()) {
        // The outermost window of the process there: Qt puts helper windows into its own.
        if (x.process_of(window) == process && x.viewable(window) && x.docked(window) &&
            x.process_of(x.parent_of(window)) != process) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<WindowId> Desktop::popup_menu(pid_t process) {
    const Connection& x = *connection_;
    const Atom tip = x.atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    for (const Window window : x.all_windows()) {
        // A menu bypasses the window manager and lies on the root, as a tip does.
        if (x.process_of(window) != process || !x.override_redirect(window) ||
            !x.viewable(window) || x.parent_of(window) != x.root()) {
            continue;
        }
        const auto types = read_property(x.display, window, x.atom("_NET_WM_WINDOW_TYPE"));
        bool is_tip = false;
        // _NET_WM_WINDOW_TYPE may list several types; any one of them being the tooltip type
        // excludes the window.
        for (std::size_t i = 0; types && i < types->items; ++i) {
            is_tip = is_tip || static_cast<Atom>(types->number(i)) == tip;
        }
        if (!is_tip) return window;
    }
    return std::nullopt;
}

std::vector<WindowId> Desktop::taskbar_entries() {
    const Connection& x = *connection_;
    std::vector<WindowId> entries;
    for (const Window window : x.all_windows()) {
        // IceWM keeps a button window for each entry in its task pane.
        if (view(window).title != "TaskPane") continue;
        if (const auto pane = x.tree(window)) {
            std::copy_if(pane->children.begin(), pane->children.end(), std::back_inserter(entries),
                         [&](Window button) { return x.viewable(button); });
        }
        break;
    }
    std::sort(entries.begin(), entries.end(),
              [&](WindowId a, WindowId b) { return view(a).area.x < view(b).area.x; });
    return entries;
}

WindowView Desktop::view(WindowId window) {
    const Connection& x = *connection_;
    WindowView view;
    XWindowAttributes attributes;
    // For a gone window the default view is returned, with exists false.
    if (XGetWindowAttributes(x.display, window, &attributes) == 0) return view;
    view.exists = true;
    view.viewable = attributes.map_state == IsViewable;
    Window child = None;
    // Translating the window's own origin to the root gives its screen position even when the
    // window manager has reparented it into a frame.
    XTranslateCoordinates(x.display, window, attributes.root, 0, 0, &view.area.x, &view.area.y,
                          &child);
    view.area.width = attributes.width;
    view.area.height = attributes.height;
    // Left, right, top, bottom; a window without a frame has none (the property is missing).
    long extents[4] = {0, 0, 0, 0};
    for (std::size_t side = 0; side < 4; ++side) {
        // A missing property gives -1, clamped to 0. E.g. extents 4, 4, 20, 4 around a 400x300
        // window at (100, 120) give a frame of 408x324 at (96, 100).
        extents[side] = std::max(0L, x.number(window, "_NET_FRAME_EXTENTS", side));
    }
    view.frame = {view.area.x - int(extents[0]), view.area.y - int(extents[2]),
                  view.area.width + int(extents[0] + extents[1]),
                  view.area.height + int(extents[2] + extents[3])};
    // A missing WM_STATE reads as -1 and falls to withdrawn.
    switch (x.number(window, "WM_STATE")) {
        case NormalState:
            view.state = WindowView::State::normal;
            break;
        case IconicState:
            view.state = WindowView::State::iconic;
            break;
        default:
            view.state = WindowView::State::withdrawn;
            break;
    }
    view.title = x.text(window, "_NET_WM_NAME", XA_WM_NAME);
    const std::string icon_name = x.text(window, "_NET_WM_ICON_NAME", XA_WM_ICON_NAME);
    view.taskbar_text = icon_name.empty() ? view.title : icon_name;
    XClassHint class_hint{};
    if (XGetClassHint(x.display, window, &class_hint) != 0) {
        if (class_hint.res_class != nullptr) view.window_class = class_hint.res_class;
        // XGetClassHint allocates both strings, so both are freed once the class has been copied.
        XFree(class_hint.res_name);
        XFree(class_hint.res_class);
    }
    return view;
}

pid_t Desktop::process_of(WindowId window) {
    return connection_->process_of(window);
}

bool Desktop::has_input_focus(WindowId window) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(connection_->display, &focus, &revert);
    // True also when focus sits on a window inside `window`, e.g. a toolkit's child window;
    // PointerRoot means focus follows the pointer, with no single window.
    return focus != None && focus != PointerRoot && connection_->lies_in(focus, window);
}

std::string Desktop::describe() {
    const Connection& x = *connection_;
    std::ostringstream text;
    text << "windows on " << display_ << ":\n";
    for (const Window window : x.all_windows()) {
        const WindowView shown = view(window);
        const pid_t process = x.process_of(window);
        // Skips windows without a pid and those both unmapped and withdrawn, which leaves hidden
        // managed windows in the list.
        if (process <= 0 || (!shown.viewable && shown.state == WindowView::State::withdrawn)) {
            continue;
        }
        text << "    0x" << std::hex << window << std::dec << " process " << process << " \""
             << shown.title << "\" " << shown.area.width << "x" << shown.area.height << "+"
             << shown.area.x << "+" << shown.area.y << (shown.viewable ? " viewable" : " unmapped")
             << (shown.state == WindowView::State::normal   ? " normal"
                 : shown.state == WindowView::State::iconic ? " iconic"
                                                            : "")
             << (x.override_redirect(window) ? " unmanaged" : "") << "\n";
    }
    return text.str();
}

WindowId Desktop::root() {
    return connection_->root();
}

Picture Desktop::picture() {
    const Connection& x = *connection_;
    XWindowAttributes attributes;
    XGetWindowAttributes(x.display, x.root(), &attributes);
    Picture picture{attributes.width, attributes.height, {}};
    XImage* image = XGetImage(x.display, x.root(), 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    // An image that cannot be read yields an empty Picture with width and height 0.
    if (image == nullptr) return {};
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x_at = 0; x_at < picture.width; ++x_at) {
            picture.pixels.push_back(
                static_cast<std::uint32_t>(XGetPixel(image, x_at, y) & 0xffffff));
        }
    }
    XDestroyImage(image);
    return picture;
}

void Desktop::move_pointer(WindowId window, int x, int y) {
    const Connection& connection = *connection_;
    int screen_x = 0;
    int screen_y = 0;
    Window child = None;
    XTranslateCoordinates(connection.display, window, connection.root(), x, y, &screen_x, &screen_y,
                          &child);
    // Screen -1 means the pointer's current screen.
    XTestFakeMotionEvent(connection.display, -1, screen_x, screen_y, CurrentTime);
    connection.flush();
}

void Desktop::click(WindowId window, int x, int y, Button button) {
    const Connection& connection = *connection_;
    Click click{0, 0, button, {}};
    Window child = None;
    XTranslateCoordinates(connection.display, window, connection.root(), x, y, &click.x, &click.y,
                          &child);
    // Every recent click of the same button within 10 pixels delays this one until 600 ms after
    // it. E.g. a click 100 ms after one 3 pixels away sleeps 500 ms first.
    for (const Click& earlier : recent_clicks_) {
        if (earlier.button == button && std::abs(earlier.x - click.x) <= double_click_distance &&
            std::abs(earlier.y - click.y) <= double_click_distance) {
            std::this_thread::sleep_until(earlier.time + double_click_time);
        }
    }
    XTestFakeMotionEvent(connection.display, -1, click.x, click.y, CurrentTime);
    const unsigned int number = static_cast<unsigned int>(button);
    XTestFakeButtonEvent(connection.display, number, True, CurrentTime);
    XTestFakeButtonEvent(connection.display, number, False, CurrentTime);
    connection.flush();
    // Stamped after the flush, so the time counts from when the server has both events.
    click.time = Clock::now();
    // Clicks older than 600 ms cannot cause any more waiting, so they are dropped; the list stays
    // short.
    std::erase_if(recent_clicks_, [&](const Click& earlier) {
        return click.time - earlier.time > double_click_time;
    });
    recent_clicks_.push_back(click);
}

void Desktop::press_button(Button button, bool down) {
    XTestFakeButtonEvent(connection_->display, static_cast<unsigned int>(button),
                         down ? True : False, CurrentTime);
    connection_->flush();
}

void Desktop::click_middle(WindowId window, Button button) {
    const Area area = view(window).area;
    // Integer halves of the window's own size in its own coordinates; e.g. 401x300 clicks at (200,
    // 150).
    click(window, area.width / 2, area.height / 2, button);
}

void Desktop::type(std::string_view text) {
    const Connection& x = *connection_;
    // Looked up once before the loop; no Shift_L on the keyboard throws before any key is sent.
    const KeyCode shift = x.keycode("Shift_L");
    for (const char character : text) {
        // Printable Latin-1 characters are their own key symbols.
        const KeySym symbol = static_cast<unsigned char>(character);
        const KeyCode code = XKeysymToKeycode(x.display, symbol);
        if (code == 0) throw std::invalid_argument(std::string("no key for ") + character);
        // Shift is needed when the key's first symbol differs from the wanted one; e.g. 'A' shares
        // its key with 'a', which is that key's first symbol.
        const bool shifted = XkbKeycodeToKeysym(x.display, code, 0, 0) != symbol;
        if (shifted) x.key(shift, true);
        x.key(code, true);
        x.key(code, false);
        if (shifted) x.key(shift, false);
    }
    x.flush();
}

void Desktop::press(std::initializer_list<std::string_view> keys) {
    const Connection& x = *connection_;
    std::vector<KeyCode> codes;
    // All names are resolved before any key goes down, so an unknown name throws without leaving a
    // key held.
    for (const std::string_view name : keys) codes.push_back(x.keycode(std::string(name)));
    for (const KeyCode code : codes) x.key(code, true);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) x.key(*code, false);
    x.flush();
}

// Only processes this Desktop started contribute, in server, window manager, panel order.
std::string Desktop::logs() const {
    std::string text;
    if (server_) text += "  Xvfb:\n" + log_tail(server_->log());
    if (window_manager_) text += "  icewm:\n" + log_tail(window_manager_->log());
    if (panel_) text += "  trayer:\n" + log_tail(panel_->log());
    return text;
}

}  // namespace kvtu::test
