// The About dialog: product name, service version, notices, licence links and feedback.
#pragma once

#include <string>

#include "ui_toolkit/dialog.h"

namespace app {

class CAboutDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* owner = nullptr);
  // The service version shown, empty when the service is not beside the program.
  const std::string& version() const { return version_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();

  std::string version_;
};

}  // namespace app
