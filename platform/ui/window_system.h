#pragma once
// Which of Qt's window systems the programs use, and what a Wayland desktop lets them do.
// The design places its windows, keeps one on top, hides one to a notification icon and
// minimises at start; an X11 client can do all of it, a Wayland client none of it.
#include <QLayout>
#include <vector>

class QSize;
class QWidget;

namespace kvtu::ui {

// The arguments for the QApplication: the program's own, with "-platform xcb" added on a
// Wayland desktop that offers an X display too (XWayland), unless QT_QPA_PLATFORM or the
// arguments choose a platform: Qt would take its Wayland platform there. The choice is not put
// into the environment, so that the programs started from here choose for themselves. Ends with
// a null pointer, which the count leaves out; the texts live as long as the program.
std::vector<char*> qt_arguments(int argc, char** argv);

// Whether the program runs on Qt's Wayland platform.
bool on_wayland();
// Whether the program's windows are on a Wayland desktop, through XWayland included. Such
// desktops often have no taskbar (a window that is minimised is found again only through the
// compositor's own switcher), and there a Wayland client cannot restore its window itself.
bool on_wayland_desktop();

// Gives a window that is designed not to be resized its size. On Qt's Wayland platform this is
// its smallest size only: the compositor decides the size of a maximised window (Qt's title bar
// has a maximise button on every window), and it ends the connection of a client whose window
// keeps another.
void set_window_size(QWidget& window, const QSize& size);
// The same for a window whose layout sets its size.
QLayout::SizeConstraint window_size_constraint();

}  // namespace kvtu::ui
