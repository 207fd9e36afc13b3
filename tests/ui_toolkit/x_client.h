// A client of its own on the X display, standing for the user or another program that
// hides windows and takes the keyboard focus while the program under test runs.
#pragma once

#include <utility>

#include "platform/desktop_windows.h"

namespace testing_support {

class OtherXClient {
 public:
  OtherXClient();
  ~OtherXClient();
  OtherXClient(const OtherXClient&) = delete;
  OtherXClient& operator=(const OtherXClient&) = delete;

  bool connected() const { return display_ != nullptr; }
  // Maps a window of this client and gives it the keyboard focus.
  platform::DesktopWindow FocusOwnWindow();
  // Unmaps a window (of any client).
  void Hide(platform::DesktopWindow window);
  // The width and height of a window in screen pixels (0 x 0 when it cannot be read).
  std::pair<int, int> Size(platform::DesktopWindow window);

 private:
  void* display_;
};

}  // namespace testing_support
