/*
 * Shows platform message box requests as modal Qt dialogs. The request's icon and buttons are
 * mapped to Qt's enums, the dialog runs over the owner widget, and the pressed button is mapped
 * back to a platform result. If the process has no Qt application, one is made on first need. When
 * there is no display, or no application can be made, the console box answers instead.
 */
#include "ui_toolkit/message_box_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/display.h"
#include "ui_toolkit/application.h"

namespace ui_toolkit {
namespace {

QMessageBox::Icon ToQt(platform::MbIcon icon) {
  switch (icon) {
    case platform::MbIcon::kNone:
      return QMessageBox::NoIcon;
    case platform::MbIcon::kInformation:
      return QMessageBox::Information;
    case platform::MbIcon::kWarning:
      return QMessageBox::Warning;
    case platform::MbIcon::kError:
      return QMessageBox::Critical;
    case platform::MbIcon::kQuestion:
      return QMessageBox::Question;
  }
  // Reached only for a value outside the listed enumerators; such an icon shows none.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(platform::MbButtons buttons) {
  switch (buttons) {
    case platform::MbButtons::kOk:
      return QMessageBox::Ok;
    case platform::MbButtons::kOkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::MbButtons::kYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case platform::MbButtons::kYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Any unlisted value gets a single OK button.
  return QMessageBox::Ok;
}

platform::MbResult FromQt(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return platform::MbResult::kOk;
    case QMessageBox::Yes:
      return platform::MbResult::kYes;
    case QMessageBox::No:
      return platform::MbResult::kNo;
    // Cancel, and every other code that exec may return, maps to kCancel.
    default:
      return platform::MbResult::kCancel;
  }
}

bool EnsureApplication() {
  if (QApplication::instance()) return true;
  if (!platform::HaveDisplay()) return false;
  // The static is made once per process. If NewQtApplication gives null, every later call also
  // answers false here, so the console box is used from then on.
  static QApplication* application = [] {
    QApplication* made = NewQtApplication();  // lives until exit
    // The box looks like the program's windows: their font and styles.
    if (made) ApplyGlobalDefinitions();
    return made;
  }();
  return application != nullptr;
}

}  // namespace

platform::MbResult QtMessageBox::Show(const platform::MessageBoxRequest& request) {
  if (!EnsureApplication()) return platform::ConsoleMessageBox().Show(request);
  QMessageBox box(ToQt(request.icon), QString::fromStdString(request.title),
                  QString::fromStdString(request.text), ToQt(request.buttons),
                  static_cast<QWidget*>(request.owner));
  return FromQt(box.exec());
}

QtMessageBox& TheQtMessageBoxes() {
  static QtMessageBox* boxes = new QtMessageBox;  // used until exit
  return *boxes;
}

}  // namespace ui_toolkit
