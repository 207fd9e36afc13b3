#include "settings_ui/main_dlg_actions.h"

namespace settings_ui {

MainDlgActions& TheMainDlgActions() {
  static MainDlgActions actions;
  return actions;
}

}  // namespace settings_ui
