// Desktop windows on X11, through Xlib. Window managers that follow the EWMH list their
// clients in _NET_CLIENT_LIST and activate windows on a _NET_ACTIVE_WINDOW request; without
// such a manager (a bare X server) the top-level windows are the root window's children and
// this code raises and focuses them itself.
#include "platform/desktop_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One connection to the display. Protocol errors (a window that vanished meanwhile) are
// ignored while it is open instead of ending the process, which Xlib's default does.
class Connection {
 public:
  Connection() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    display_ = XOpenDisplay(name);
    if (display_) previous_handler_ = XSetErrorHandler(IgnoreXError);
  }
  ~Connection() {
    if (!display_) return;
    XSync(display_, False);
    XCloseDisplay(display_);
    XSetErrorHandler(previous_handler_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  explicit operator bool() const { return display_ != nullptr; }
  Display* get() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

 private:
  Display* display_ = nullptr;
  int (*previous_handler_)(Display*, XErrorEvent*) = nullptr;
};

struct Property {
  Atom type = None;
  int format = 0;
  std::vector<unsigned char> bytes;  // items of `format` bits, as Xlib hands them out
  unsigned long count = 0;
};

std::optional<Property> ReadProperty(const Connection& c, Window w, Atom name,
                                     Atom type = AnyPropertyType) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(c.get(), w, name, 0, 1 << 16, False, type, &actual_type, &format, &count,
                         &after, &data) != Success) {
    return std::nullopt;
  }
  if (actual_type == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  Property p;
  p.type = actual_type;
  p.format = format;
  p.count = count;
  // Xlib returns 32-bit items as longs.
  size_t item_size = format == 32 ? sizeof(long) : format / 8;
  if (data) {
    p.bytes.assign(data, data + count * item_size);
    XFree(data);
  }
  return p;
}

std::vector<long> Longs(const Property& p) {
  std::vector<long> out(p.count);
  if (p.format == 32 && !out.empty()) std::memcpy(out.data(), p.bytes.data(), p.bytes.size());
  return out;
}

std::string Latin1ToUtf8(const unsigned char* text, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    unsigned char ch = text[i];
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

std::string Title(const Connection& c, Window w) {
  if (auto name = ReadProperty(c, w, c.atom("_NET_WM_NAME"), c.atom("UTF8_STRING"))) {
    return std::string(name->bytes.begin(), name->bytes.end());
  }
  XTextProperty text{};
  if (!XGetTextProperty(c.get(), w, &text, XA_WM_NAME) || !text.value) return {};
  std::string out;
  if (text.encoding == XA_STRING) {
    out = Latin1ToUtf8(text.value, text.nitems);
  } else if (text.encoding == c.atom("UTF8_STRING")) {
    out.assign(reinterpret_cast<char*>(text.value), text.nitems);
  } else {
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(c.get(), &text, &list, &count) >= Success && count > 0) {
      out = list[0];
    }
    if (list) XFreeStringList(list);
  }
  XFree(text.value);
  return out;
}

std::string WindowClass(const Connection& c, Window w) {
  XClassHint hint{};
  if (!XGetClassHint(c.get(), w, &hint)) return {};
  std::string out = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return out;
}

std::vector<Window> Children(const Connection& c, Window w) {
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  if (XQueryTree(c.get(), w, &root, &parent, &children, &count) && children) {
    out.assign(children, children + count);
  }
  if (children) XFree(children);
  return out;
}

bool HasWmState(const Connection& c, Window w) {
  return ReadProperty(c, w, c.atom("WM_STATE")).has_value();
}

// The application windows of the session: the window manager's client list, and the
// root's children (a bare server's windows, and windows withdrawn from a manager). A child
// of the root that frames a client window stands for that client.
std::vector<Window> Candidates(const Connection& c) {
  std::vector<Window> out;
  if (auto list = ReadProperty(c, c.root(), c.atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
    for (long w : Longs(*list)) out.push_back(static_cast<Window>(w));
  }
  for (Window child : Children(c, c.root())) {
    Window client = child;
    if (!HasWmState(c, child)) {
      for (Window inner : Children(c, child)) {
        if (HasWmState(c, inner)) {
          client = inner;
          break;
        }
      }
    }
    if (std::find(out.begin(), out.end(), client) == out.end()) out.push_back(client);
  }
  return out;
}

bool ManagerSupports(const Connection& c, const char* hint) {
  auto supported = ReadProperty(c, c.root(), c.atom("_NET_SUPPORTED"), XA_ATOM);
  if (!supported) return false;
  auto atoms = Longs(*supported);
  return std::find(atoms.begin(), atoms.end(), static_cast<long>(c.atom(hint))) != atoms.end();
}

bool IsMinimised(const Connection& c, Window w) {
  if (auto state = ReadProperty(c, w, c.atom("WM_STATE"))) {
    auto values = Longs(*state);
    if (!values.empty() && values[0] == IconicState) return true;
  }
  if (auto net_state = ReadProperty(c, w, c.atom("_NET_WM_STATE"), XA_ATOM)) {
    auto atoms = Longs(*net_state);
    long hidden = static_cast<long>(c.atom("_NET_WM_STATE_HIDDEN"));
    if (std::find(atoms.begin(), atoms.end(), hidden) != atoms.end()) return true;
  }
  return false;
}

bool Exists(const Connection& c, Window w, XWindowAttributes* attrs) {
  return XGetWindowAttributes(c.get(), w, attrs) != 0;
}

void SendToRoot(const Connection& c, Window w, const char* message, long l0, long l1, long l2) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = c.atom(message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  XSendEvent(c.get(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Maps a hidden window and returns a minimised one to the normal state.
void Restore(const Connection& c, Window w, const XWindowAttributes& attrs) {
  if (IsMinimised(c, w) && ManagerSupports(c, "_NET_WM_STATE")) {
    constexpr long kRemove = 0;
    SendToRoot(c, w, "_NET_WM_STATE", kRemove, static_cast<long>(c.atom("_NET_WM_STATE_HIDDEN")),
               0);
  }
  // Mapping an iconic window makes it normal again (ICCCM 4.1.4); a withdrawn one is shown.
  if (attrs.map_state == IsUnmapped) XMapWindow(c.get(), w);
}

// Restores the window and brings it to the top; false when it cannot be reached. `attrs`
// receives its attributes as they were before.
bool RestoreAndRaise(const Connection& c, Window w, XWindowAttributes* attrs) {
  if (!c || !Exists(c, w, attrs)) return false;
  Restore(c, w, *attrs);
  XRaiseWindow(c.get(), w);
  return true;
}

}  // namespace

bool HaveDesktopWindows() { return static_cast<bool>(Connection()); }

std::vector<DesktopWindow> FindTopLevelWindows(std::string_view title,
                                               std::string_view window_class) {
  Connection c;
  std::vector<DesktopWindow> found;
  if (!c) return found;
  for (Window w : Candidates(c)) {
    if (Title(c, w) != title) continue;
    if (!window_class.empty() && WindowClass(c, w) != window_class) continue;
    found.push_back(w);
  }
  return found;
}

std::optional<DesktopWindow> FindTopLevelWindow(std::string_view title,
                                                std::string_view window_class) {
  auto found = FindTopLevelWindows(title, window_class);
  if (found.empty()) return std::nullopt;
  return found.front();
}

bool ActivateWindow(DesktopWindow window) {
  Connection c;
  Window w = static_cast<Window>(window);
  XWindowAttributes attrs{};
  if (!RestoreAndRaise(c, w, &attrs)) return false;
  if (ManagerSupports(c, "_NET_ACTIVE_WINDOW")) {
    // Source 2: a request on the user's behalf, which managers honour over focus-stealing
    // prevention.
    constexpr long kSourcePager = 2;
    SendToRoot(c, w, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime, 0);
  } else {
    // No manager to ask: focus the window ourselves once the server has mapped it.
    XSync(c.get(), False);
    if (Exists(c, w, &attrs) && attrs.map_state == IsViewable) {
      XSetInputFocus(c.get(), w, RevertToParent, CurrentTime);
    }
  }
  return true;
}

bool RaiseWindowWithoutFocus(DesktopWindow window) {
  Connection c;
  XWindowAttributes attrs{};
  return RestoreAndRaise(c, static_cast<Window>(window), &attrs);
}

std::optional<DesktopWindow> ForegroundWindow() {
  Connection c;
  if (!c) return std::nullopt;
  if (ManagerSupports(c, "_NET_ACTIVE_WINDOW")) {
    if (auto active = ReadProperty(c, c.root(), c.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW)) {
      auto values = Longs(*active);
      if (!values.empty() && values[0] != None) return static_cast<DesktopWindow>(values[0]);
    }
    return std::nullopt;
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(c.get(), &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == c.root()) return std::nullopt;
  // Climb to the child of the root that holds the focused window.
  for (;;) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(c.get(), focus, &root, &parent, &children, &count)) return std::nullopt;
    if (children) XFree(children);
    if (parent == root || parent == None) return static_cast<DesktopWindow>(focus);
    focus = parent;
  }
}

bool IsWindowShown(DesktopWindow window) {
  Connection c;
  XWindowAttributes attrs{};
  Window w = static_cast<Window>(window);
  if (!c || !Exists(c, w, &attrs)) return false;
  return attrs.map_state == IsViewable && !IsMinimised(c, w);
}

std::string WindowTitle(DesktopWindow window) {
  Connection c;
  if (!c) return {};
  return Title(c, static_cast<Window>(window));
}

bool SetWindowTitle(DesktopWindow window, std::string_view title) {
  Connection c;
  Window w = static_cast<Window>(window);
  XWindowAttributes attrs{};
  if (!c || !Exists(c, w, &attrs)) return false;
  const std::string text(title);
  XChangeProperty(c.get(), w, c.atom("_NET_WM_NAME"), c.atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  // The older property, for window managers that read only that one.
  char* list[] = {const_cast<char*>(text.c_str())};
  XTextProperty legacy{};
  if (Xutf8TextListToTextProperty(c.get(), list, 1, XStdICCTextStyle, &legacy) >= Success) {
    XSetTextProperty(c.get(), w, &legacy, XA_WM_NAME);
    if (legacy.value) XFree(legacy.value);
  }
  return true;
}

}  // namespace platform
