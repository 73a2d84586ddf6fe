#include "platform/ui/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace kvtu::ui {

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::string> missing_display(int argc, char** argv) {
    if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY")) return std::nullopt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") return std::nullopt;
    }
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        // The connection Qt's X11 platform would open, with the same authorisation.
        xcb_connection_t* connection = xcb_connect(display, nullptr);
        const bool opened = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        if (opened) return std::nullopt;
        return "no display could be opened: DISPLAY is \"" + std::string(display) + "\"";
    }
    return std::string("no display could be opened: DISPLAY is not set");
}

}  // namespace kvtu::ui
