/*
 * Installs two callbacks. The double-pinyin action runs CShuangPinDlg and hands the dialog's
 * current scheme id back through scheme. The semicolon test answers against the session's scheme
 * table.
 */
#include "spelling/scheme_actions.h"

#include "config/pinyin_scheme.h"
#include "settings_ui/main_dlg_actions.h"
#include "spelling/shuangpin_dlg.h"

namespace spelling {

void InstallSchemeActions() {
  settings_ui::TheMainDlgActions().double_pinyin =
      [](QWidget* owner, config::SettingsObjects& settings, std::string* scheme) {
        CShuangPinDlg dialog(settings, *scheme, owner);
        if (!dialog.loaded()) return 2;
        const int result = dialog.exec();
        *scheme = dialog.current();
        return result;
      };
  config::TheSemicolonTest() = [](const config::ConfigRef& pinyin_rules, const std::string& id) {
    return SchemeUsesSemicolon(TheSchemeTable(), pinyin_rules, id);
  };
}

}  // namespace spelling
