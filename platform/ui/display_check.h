#pragma once
// Whether the window system that Qt would use can be reached, asked before the QApplication is
// made: without a display Qt aborts with advice to reinstall the application, which tells a
// person nothing about what is wrong.
#include <optional>
#include <string>

namespace kvtu::ui {

// Nothing when a display can be opened, or when the platform is not ours to judge (one chosen by
// QT_QPA_PLATFORM or -platform, or a Wayland display named); otherwise one line saying that no
// display could be opened, naming DISPLAY's value.
std::optional<std::string> missing_display(int argc, char** argv);

}  // namespace kvtu::ui
