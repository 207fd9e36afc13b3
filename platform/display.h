// Whether this process has a display to show windows on.
#pragma once

namespace platform {

// True when the environment names a display server or a Qt platform to draw on
// ($DISPLAY, $WAYLAND_DISPLAY or $QT_QPA_PLATFORM set and not empty).
bool HaveDisplay();

}  // namespace platform
