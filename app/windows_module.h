// The program's windows and its Qt message boxes live in a module of the program folder,
// kWindowsModuleFile, which the program loads only when a window mode runs or a message box
// must be shown on a display. Command modes thus never load Qt or X11.
//
// The module takes everything else (the core library) from the program, which exports its
// symbols for it; the module exports the functions named below with C linkage.
#pragma once

#include <string>

#include "platform/message_box.h"

namespace app {

// File name of the module in the program folder.
inline constexpr char kWindowsModuleFile[] = "tovirinput-windows.so";

// The module's entry points: int (int flags), see app::RunUi; platform::IMessageBox* ().
inline constexpr char kRunUiEntry[] = "tovir_windows_run_ui";
inline constexpr char kMessageBoxesEntry[] = "tovir_windows_message_boxes";

// The module's entry points once loaded.
struct WindowsModule {
  int (*run_ui)(int flags) = nullptr;
  platform::IMessageBox* (*message_boxes)() = nullptr;
};

// Loads the module from the program folder the first time and returns its entry points
// (kept for the process's life); nullptr, with the reason in `error`, when it cannot be
// loaded or lacks an entry point.
const WindowsModule* LoadWindowsModule(std::string* error = nullptr);

// Runs the window mode through the module: the result of app::RunUi, or 1 when the module
// cannot be loaded (said on stderr).
int RunWindows(int flags);

// Message boxes for the whole process: on a display the module's Qt message boxes (loading
// the module on the first message), else, or when the module cannot be loaded, the console.
class WindowsModuleMessageBox : public platform::IMessageBox {
 public:
  platform::MbResult Show(const platform::MessageBoxRequest& request) override;
};

}  // namespace app
