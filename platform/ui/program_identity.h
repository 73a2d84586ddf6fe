#pragma once
// Gives Qt the program's names: its file name as the application name, which Qt's X11 platform
// makes the class of every window (WM_CLASS), and its menu entry's name as the desktop file name
// (the app id on Wayland), so that the desktop ties the running windows to the entry.
#include "platform/core/program_names.h"

namespace kvtu::ui {

void set_program_identity(const programs::ProgramName& program);

}  // namespace kvtu::ui
