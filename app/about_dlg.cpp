/*
 * Shows the About dialog from the "dlg_about" layout. Both licence links open the third-party
 * licences, the feedback button opens the feedback page with version_, and construction fills the
 * version label once. Showing the dialog raises and activates it.
 */
#include "app/about_dlg.h"

#include <QLabel>
#include <filesystem>
#include <system_error>

#include "base/service_version.h"
#include "base/third_party_license.h"
#include "diagnostics/feedback.h"
#include "ui_toolkit/resources.h"

namespace app {

CAboutDlg::CAboutDlg(QWidget* owner) : ui_toolkit::Dialog("dlg_about", owner) {
  OnClick("license_rime", [] { base::OpenThirdPartyLicense(); });
  OnClick("license_other", [] { base::OpenThirdPartyLicense(); });
  OnClick("btn_feedback", [this] {
    diagnostics::OpenFeedbackPage(ui_toolkit::Resources::String("feedbackurl").toStdString(),
                                  version_);
  });
  OnInitDialog();
}

void CAboutDlg::OnInitDialog() {
  std::error_code ec;
  // The error_code overload does not throw, and an unreadable path counts as absent, so version_
  // stays empty.
  if (!std::filesystem::exists(base::ServicePath(), ec)) return;  // the layout's text stays
  version_ = base::ServiceVersionText();
  Control<QLabel>("txt_version")
      ->setText(ui_toolkit::Resources::String("versiontxt") + QString::fromStdString(version_));
}

void CAboutDlg::showEvent(QShowEvent* event) {
  ui_toolkit::Dialog::showEvent(event);
  raise();
  activateWindow();
}

}  // namespace app
