/*
 * Chooses Qt's platform arguments and adapts window sizing to the platform Qt runs on.
 * qt_arguments reads the environment before the QApplication exists, adding "-platform xcb" where
 * X11 is preferred. The other functions ask Qt's platform name, so they hold only once the
 * application is made.
 */
#include "window_system.h"

#include <QGuiApplication>
#include <QSize>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kvtu::ui {

namespace {

bool set(const char* value) {
    return value != nullptr && *value != '\0';
}

// WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 and no QT_QPA_PLATFORM gives true; an empty
// QT_QPA_PLATFORM counts as unset, so X11 is still preferred.
bool prefer_x11(const char* wayland_display, const char* display, const char* chosen_platform) {
    return set(wayland_display) && set(display) && !set(chosen_platform);
}

}  // namespace

std::vector<char*> qt_arguments(int argc, char** argv) {
    // Static arrays, so the pointers pushed below stay valid after the function returns.
    static char platform_option[] = "-platform";
    static char x11_platform[] = "xcb";
    std::vector<char*> arguments(argv, argv + argc);
    const bool platform_given = std::any_of(arguments.begin(), arguments.end(), [](char* argument) {
        return std::strcmp(argument, "-platform") == 0 || std::strcmp(argument, "--platform") == 0;
    });
    if (!platform_given && prefer_x11(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                                      std::getenv("QT_QPA_PLATFORM"))) {
        arguments.push_back(platform_option);
        arguments.push_back(x11_platform);
    }
    arguments.push_back(nullptr);
    return arguments;
}

bool on_wayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Qt's xcb platform with WAYLAND_DISPLAY set means the windows go through XWayland.
bool on_wayland_desktop() {
    return on_wayland() || (QGuiApplication::platformName() == QLatin1String("xcb") &&
                            set(std::getenv("WAYLAND_DISPLAY")));
}

void set_window_size(QWidget& window, const QSize& size) {
    if (on_wayland()) {
        window.setMinimumSize(size);
        window.resize(size);
    } else {
        window.setFixedSize(size);
    }
}

QLayout::SizeConstraint window_size_constraint() {
    return on_wayland() ? QLayout::SetMinimumSize : QLayout::SetFixedSize;
}

}  // namespace kvtu::ui
