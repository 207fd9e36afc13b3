// Keystrokes on X11 through the XTest extension, which the server delivers like keys of the
// real keyboard: to the window that has the input focus.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "platform/keyboard_input.h"

namespace platform {

bool SendPasteKeystroke() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  bool sent = false;
  KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  KeyCode v = XKeysymToKeycode(display, XK_v);
  if (XTestQueryExtension(display, &event_base, &error_base, &major, &minor) && control && v) {
    sent = XTestFakeKeyEvent(display, control, True, CurrentTime) &&
           XTestFakeKeyEvent(display, v, True, CurrentTime) &&
           XTestFakeKeyEvent(display, v, False, CurrentTime) &&
           XTestFakeKeyEvent(display, control, False, CurrentTime);
    // The four events leave together.
    XSync(display, False);
  }
  XCloseDisplay(display);
  return sent;
}

}  // namespace platform
