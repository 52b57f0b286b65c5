#pragma once

#include <QIcon>

// The application's icon (the picture the desktop entry names), drawn from
// the program's own copy of it, so that the window and the task bar show it
// whether or not the icon theme has it installed.
namespace AppIcon {

// The desktop entry's and the icon's name.
inline constexpr const char* kName = "com.varneltech.zelto";

// The icon at the usual sizes, from 16 to 256 pixels.
QIcon icon();

}  // namespace AppIcon
