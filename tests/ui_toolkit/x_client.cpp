/*
 * Opens a separate connection to the X display named by the DISPLAY variable and acts as another
 * client on it. Every call that changes the server ends with XSync, so the server has done the
 * work before the test checks the result. Each method uses display_ directly, so callers check
 * connected() first.
 */
#include "tests/ui_toolkit/x_client.h"

#include <X11/Xlib.h>

namespace testing_support {
namespace {
// Turns the untyped handle kept in the header back into an Xlib Display pointer.
Display* D(void* display) { return static_cast<Display*>(display); }
}  // namespace

OtherXClient::OtherXClient() : display_(XOpenDisplay(nullptr)) {}

OtherXClient::~OtherXClient() {
  if (display_) XCloseDisplay(D(display_));
}

platform::DesktopWindow OtherXClient::FocusOwnWindow() {
  Display* d = D(display_);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
  XMapRaised(d, w);
  // The window must be viewable before it can take the input focus, so the map request is flushed
  // before XSetInputFocus.
  XSync(d, False);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  return w;
}

void OtherXClient::Hide(platform::DesktopWindow window) {
  XUnmapWindow(D(display_), static_cast<Window>(window));
  XSync(D(display_), False);
}

std::pair<int, int> OtherXClient::Size(platform::DesktopWindow window) {
  XWindowAttributes attributes{};
  // XGetWindowAttributes returns zero when it fails, and then the size is reported as 0 x 0.
  if (!XGetWindowAttributes(D(display_), static_cast<Window>(window), &attributes)) return {0, 0};
  return {attributes.width, attributes.height};
}

}  // namespace testing_support
