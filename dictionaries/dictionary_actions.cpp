#include "dictionaries/dictionary_actions.h"

#include "base/paths.h"
#include "config/engine.h"
#include "dictionaries/phrase_dlgs.h"
#include "settings_ui/main_dlg_actions.h"

namespace dictionaries {

std::filesystem::path UserDir() {
  const std::string dir = config::EngineUserDataDir();
  return dir.empty() ? std::filesystem::path(base::UserDataDir()) : std::filesystem::path(dir);
}

std::filesystem::path SharedDir() {
  const std::string dir = config::EngineSharedDataDir();
  return dir.empty() ? std::filesystem::path(base::SharedDataDir()) : std::filesystem::path(dir);
}

void InstallMainDlgActions(const std::filesystem::path& compile_program) {
  (void)compile_program;
  settings_ui::MainDlgActions& actions = settings_ui::TheMainDlgActions();
  actions.custom_phrases = [](QWidget* owner, config::SettingsObjects& settings, int* wish) {
    CCustomPhraseDlg dialog(UserDir(), SharedDir(), settings.Get(config::Store::kDefault), wish,
                            owner);
    return dialog.loaded() ? dialog.exec() : 2;
  };
}

}  // namespace dictionaries
