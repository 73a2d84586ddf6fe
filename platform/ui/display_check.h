#pragma once
// Whether the window system that Qt would use can be reached, asked before the QApplication is
// made: without a display Qt aborts with advice to reinstall the application, which tells a
// person nothing about what is wrong.
#include <optional>
#include <string>

struct xcb_connection_t;

namespace kvtu::ui {

class DisplayCheck {
  public:
    DisplayCheck(int argc, char** argv);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Nothing when a display could be opened, or when the platform is not ours to judge (one
    // chosen by QT_QPA_PLATFORM or -platform, or a Wayland display named); otherwise one line
    // saying that no display could be opened, naming DISPLAY's value.
    const std::optional<std::string>& problem() const { return problem_; }

    // Closes the connection the check opened. Call it once the QApplication exists: an X
    // server whose last client leaves resets itself, and Qt's own connection, made while it
    // resets, would fail.
    void close();

  private:
    xcb_connection_t* connection_ = nullptr;
    std::optional<std::string> problem_;
};

}  // namespace kvtu::ui
