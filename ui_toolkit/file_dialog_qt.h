// The open and save file dialogs as Qt dialogs.
#pragma once

#include <QFileDialog>

#include "platform/file_dialog.h"

namespace ui_toolkit {

// Sets a dialog up for a request: open or save (a save asks before overwriting), the
// filters in order, the default suffix, the folder (the desktop when none is given) and
// the name offered.
void SetUpFileDialog(QFileDialog& dialog, const platform::FileDialogRequest& request);

// Shows each request as a modal Qt file dialog over its owner window (a QWidget*).
class QtFileDialogs : public platform::IFileDialogs {
 public:
  std::optional<std::string> Show(const platform::FileDialogRequest& request) override;
};

// Puts the Qt file dialogs in place when a display is there.
void InstallFileDialogs();

}  // namespace ui_toolkit
