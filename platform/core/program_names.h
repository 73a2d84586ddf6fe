#pragma once
// Each program's file name and the name of its menu entry (the desktop file, without
// ".desktop"). The file name is also the class of the program's windows (WM_CLASS), which the
// entry names as StartupWMClass, so that docks and task bars tie a running window to its entry.
#include <string_view>

namespace kvtu::programs {

struct ProgramName {
    std::string_view file;
    std::string_view menu_entry;
};

inline constexpr ProgramName launcher{"kvt_vavaver", "kvtu-vavaver"};
inline constexpr ProgramName browser{"kvtu_dadererizarud", "kvtu-dadererizarud"};

}  // namespace kvtu::programs
