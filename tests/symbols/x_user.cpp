/*
 * Acts as the user on the X display: each XUser opens its own display connection on construction
 * and closes it on destruction, and its calls send pointer motion, button and key events through
 * XTest, then call XSync so the server has handled them before the call returns.
 */
#include "tests/symbols/x_user.h"

#include <QWidget>
// After Qt: Xlib's macros (Bool, Status) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testing_support {
namespace {
Display* D(void* display) { return static_cast<Display*>(display); }
}  // namespace

XUser::XUser() : display_(XOpenDisplay(nullptr)) {}

XUser::~XUser() {
  if (display_) XCloseDisplay(D(display_));
}

void XUser::Click(QWidget* widget) {
  QPoint at = widget->mapToGlobal(widget->rect().center());
  XTestFakeMotionEvent(D(display_), -1, at.x(), at.y(), CurrentTime);
  XTestFakeButtonEvent(D(display_), 1, True, CurrentTime);
  XTestFakeButtonEvent(D(display_), 1, False, CurrentTime);
  XSync(D(display_), False);
}

void XUser::Type(const char* ascii) {
  for (const char* c = ascii; *c; ++c) {
    // Keysyms for Latin-1 characters equal their character codes, so each byte is looked up as a
    // keysym directly.
    KeyCode code = XKeysymToKeycode(D(display_), static_cast<KeySym>(*c));
    XTestFakeKeyEvent(D(display_), code, True, CurrentTime);
    XTestFakeKeyEvent(D(display_), code, False, CurrentTime);
  }
  XSync(D(display_), False);
}

void XUser::Park() {
  XTestFakeMotionEvent(D(display_), -1, 1000, 740, CurrentTime);
  XSync(D(display_), False);
}

}  // namespace testing_support
