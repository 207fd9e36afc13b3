/*
 * Shows the platform's open and save file requests as modal Qt file dialogs. SetUpFileDialog turns
 * a request into Qt settings, Show runs the dialog and returns the first chosen path, and
 * InstallFileDialogs registers one process-wide instance only when a display is available.
 */
#include "ui_toolkit/file_dialog_qt.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include "ui_toolkit/message_box_qt.h"

namespace ui_toolkit {

void SetUpFileDialog(QFileDialog& dialog, const platform::FileDialogRequest& request) {
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  // Patterns separated by semicolons become space-separated inside parentheses; {"Text",
  // "*.txt;*.log"} becomes "Text (*.txt *.log)".
  for (const auto& [description, patterns] : request.filters) {
    // Qt reads the patterns from the last parentheses, separated by spaces.
    QString qt_patterns = QString::fromStdString(patterns);
    qt_patterns.replace(';', ' ');
    filters << QString::fromStdString(description) + " (" + qt_patterns + ")";
  }
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QString::fromStdString(request.default_suffix));
  QString folder = QString::fromStdString(request.initial_dir);
  // Without an initial folder the desktop is used, or the home folder when the desktop folder does
  // not exist.
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QDir(folder).exists()) folder = QDir::homePath();
  }
  dialog.setDirectory(folder);
  if (!request.file_name.empty()) dialog.selectFile(QString::fromStdString(request.file_name));
}

std::optional<std::string> QtFileDialogs::Show(const platform::FileDialogRequest& request) {
  QFileDialog dialog(static_cast<QWidget*>(request.owner));
  SetUpFileDialog(dialog, request);
  // Cancelling, or an accepted dialog with nothing selected, gives nullopt; otherwise only the
  // first selected path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

void InstallFileDialogs() {
  // The static instance lives for the whole process, so the pointer handed to the platform stays
  // valid.
  static QtFileDialogs dialogs;
  if (HaveDisplay()) platform::SetFileDialogs(&dialogs);
}

}  // namespace ui_toolkit
