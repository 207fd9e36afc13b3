// Helpers for tests that drive real windows: the Qt application (offscreen), acting on a
// modal dialog while it runs, a recording desktop shell, and a private X server.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

class QAbstractButton;
class QWidget;

namespace testing_support {

// Makes the process's Qt application once (the platform comes from QT_QPA_PLATFORM, which
// CTest sets to "offscreen") and applies the program's global definitions.
void EnsureQtApplication();

// Runs `action` on the first modal dialog that becomes active, within `timeout_ms`. Call it
// before starting the modal loop; `ran` tells afterwards whether the action ran.
class WhenModalShown {
 public:
  explicit WhenModalShown(std::function<void(QWidget*)> action, int timeout_ms = 5000);
  bool ran() const { return *ran_; }

 private:
  std::shared_ptr<bool> ran_;
};

// The button named `name` in `window` (a test failure when there is none).
QAbstractButton* Button(QWidget& window, const char* name);
// Clicks the button named `name` and lets the window handle what the click posted.
void Click(QWidget& window, const char* name);

// Processes events until `done()` holds or the time is up; returns done().
bool ProcessEventsUntil(const std::function<bool()>& done, int timeout_ms = 5000);

// Sets (or, with nothing, unsets) an environment variable for the object's life.
class ScopedEnvVar {
 public:
  ScopedEnvVar(const char* name, std::optional<std::string> value);
  ~ScopedEnvVar();
  ScopedEnvVar(const ScopedEnvVar&) = delete;
  ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// An Xvfb server on a display number it picks itself, stopped with the object.
class XvfbServer {
 public:
  // Whether the Xvfb program is there.
  static bool Installed();
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return !display_.empty(); }
  // ":N"
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testing_support
