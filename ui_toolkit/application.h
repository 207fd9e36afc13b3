// The toolkit application of a window mode: the Qt application with the program's global
// definitions (font, shared styles, control types, icon).
#pragma once

#include <QString>
#include <QStringList>

class QApplication;

namespace ui_toolkit {

// The window class of every top-level window of this program.
inline constexpr char kHostWindowClass[] = "tovirinput-deployer";

// The first of `faces` that the system has (`available`, compared without regard to case);
// failing that the first of `fallbacks`; empty when neither list helps.
QString ChooseFontFamily(const QStringList& faces, const QStringList& available,
                         const QStringList& fallbacks = {});

// Makes this process's Qt application (there must be none yet), named after the program's
// window class; where X11 is there, windows go to it.
QApplication* NewQtApplication();

// Sets the toolkit up for this process for the object's life. Uses the process's Qt
// application when there is one and makes one otherwise (which needs a display, see
// platform::HaveDisplay()); the one it made is destroyed with it.
class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

 private:
  QApplication* owned_ = nullptr;
};

// Applies the global definitions to the running Qt application.
void ApplyGlobalDefinitions();

// Whether this process's windows live on a desktop where windows of other processes can be
// found (see platform/desktop_windows.h).
bool CanReachOtherWindows();
// Finds a top-level window titled `title` (of any program) and activates it.
bool ActivateRunningWindow(const QString& title);
// Finds a top-level window of this program titled `title` and brings it to the top without
// giving it the keyboard focus.
bool RaiseRunningWindow(const QString& title);

}  // namespace ui_toolkit
