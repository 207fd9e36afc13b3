// The entry points of the windows module (see app/windows_module.h).
#include "app/run_ui.h"
#include "platform/message_box.h"
#include "ui_toolkit/file_dialog_qt.h"
#include "ui_toolkit/message_box_qt.h"

extern "C" __attribute__((visibility("default"))) int tovir_windows_run_ui(int flags) {
  // File dialogs are asked for by windows only.
  ui_toolkit::InstallFileDialogs();
  return app::RunUi(flags);
}

extern "C" __attribute__((visibility("default"))) platform::IMessageBox*
tovir_windows_message_boxes() {
  return &ui_toolkit::TheQtMessageBoxes();
}
