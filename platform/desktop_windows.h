// Top-level windows of the desktop session, also those of other processes: finding them by
// title and bringing them to the front.
//
// Every function opens its own short connection to the display named by $DISPLAY. Without
// a display (or on a desktop this layer cannot see) nothing is found and nothing is done.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A window of the desktop session, as the display server names it.
using DesktopWindow = std::uint64_t;

// Whether a desktop session is there whose windows this layer can find.
bool HaveDesktopWindows();

// The top-level windows, mapped or not, whose title is exactly `title` (UTF-8). When
// `window_class` is not empty, only windows of that window class count.
std::vector<DesktopWindow> FindTopLevelWindows(std::string_view title,
                                               std::string_view window_class = {});
// The first of them, if any.
std::optional<DesktopWindow> FindTopLevelWindow(std::string_view title,
                                                std::string_view window_class = {});

// Restores the window when minimised, shows it when hidden, brings it to the top and makes
// it the window that has the keyboard focus. Returns whether the window could be reached.
bool ActivateWindow(DesktopWindow window);

// Restores the window when minimised, shows it when hidden and brings it to the top, without
// moving the keyboard focus to it. Returns whether the window could be reached.
bool RaiseWindowWithoutFocus(DesktopWindow window);

// The top-level window that has the keyboard focus, if any.
std::optional<DesktopWindow> ForegroundWindow();

// Whether the window is shown on the screen (mapped, not minimised).
bool IsWindowShown(DesktopWindow window);

// The window's title, empty when it has none or cannot be read.
std::string WindowTitle(DesktopWindow window);

// Gives the window the title `title` (UTF-8), an empty one included: window managers then show
// a caption without text. Returns whether the window could be reached.
bool SetWindowTitle(DesktopWindow window, std::string_view title);

}  // namespace platform
