/*
 * Keeps one process-wide action table, created on first use, and shows the not-available box for
 * empty entries.
 */
#include "settings_ui/main_dlg_actions.h"

#include "platform/message_box.h"

namespace settings_ui {

MainDlgActions& TheMainDlgActions() {
  static MainDlgActions actions;
  return actions;
}

void ShowNotAvailable(QWidget* owner) {
  platform::ShowMessage(kMsgNotAvailableYet, "", platform::MbIcon::kInformation,
                        platform::MbButtons::kOk, owner);
}

}  // namespace settings_ui
