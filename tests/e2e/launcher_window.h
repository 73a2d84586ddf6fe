#pragma once
// The launcher's main window as the roads find and drive it: its size, and places in it that the
// skin does not move.
#include "road_fixture.h"

namespace kvtu::test {

inline constexpr int launcher_width = 372;
inline constexpr int launcher_height = 273;

// The box of the "Window?" switch, and a point of the background picture that no control
// covers.
inline constexpr Point windowed_box = {94, 85};
inline constexpr Point bare_background = {200, 12};

// The first item of an open popup menu, "Exit", a little inside the menu's corner.
inline constexpr Point first_menu_item = {30, 10};

}  // namespace kvtu::test
