/*
 * Checks, before Qt starts, whether the X display it would use can be opened. It judges nothing
 * when QT_QPA_PLATFORM, WAYLAND_DISPLAY or a -platform or --platform argument is set. Otherwise it
 * opens an xcb connection to DISPLAY and keeps it open until close() or the destructor, setting
 * problem_ when DISPLAY is empty or unusable.
 */
#include "platform/ui/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace kvtu::ui {

namespace {

// A variable that is present but empty counts as not set, so QT_QPA_PLATFORM= still leads to the
// DISPLAY check.
bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

DisplayCheck::DisplayCheck(int argc, char** argv) {
    if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY")) return;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") return;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        problem_ = "no display could be opened: DISPLAY is not set";
        return;
    }
    // The connection Qt's X11 platform would open, with the same authorisation.
    connection_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
        // xcb_connect returns a connection object even when it fails, so it is released here and
        // connection_ left null.
        close();
        problem_ = "no display could be opened: DISPLAY is \"" + std::string(display) + "\"";
    }
}

DisplayCheck::~DisplayCheck() {
    close();
}

void DisplayCheck::close() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
}

}  // namespace kvtu::ui
