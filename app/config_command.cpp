#include "app/config_command.h"

#include "base/exit_codes.h"
#include "config/engine.h"
#include "config/rime_config.h"
#include "deployment/deployer.h"
#include "windows_ime/input_method_profile.h"
#include "windows_ime/switch_hotkey.h"

namespace app {
namespace {

// "--clearhotkey" for an input method the system does not know.
constexpr int kExitNotRegistered = -1;

// Customises one boolean of a configuration and saves it. A missing customisation file is
// created by the save.
void SaveBool(const char* config_id, const char* key, bool value) {
  config::CustomSettings settings(config_id, config::kSettingsGenerator);
  settings.Load();
  settings.CustomizeBool(key, value);
  settings.Save();
}

}  // namespace

int ConfigCommand(const base::CommandLine& line) {
  deployment::Deployer deployer;
  // Without its folders the engine would write the settings where nobody reads them.
  if (!deployer.Setup()) return base::kExitEngineMissing;
  if (!config::Engine() || !config::Levers()) return base::kExitEngineMissing;
  if (line.command != "setcfg" && line.command != "/setcfg") return 0;  // "getcfg"

  if (line.HasOption("--wubipinyin")) {
    const std::string mode = line.Option("--wubipinyin");
    {
      config::CustomSettings defaults("default", config::kSettingsGenerator);
      defaults.Load();
      if (mode == "wubi") {
        defaults.CustomizeBool("mode/wubi", true);
      } else if (mode == "pinyin") {
        defaults.CustomizeBool("mode/wubi", false);
      }
      defaults.Save();
    }
    return deployer.Deploy(false);
  }
  if (line.HasOption("--defaultime") && line.Option("--defaultime") == "1") {
    windows_ime::MakeDefaultInputMethod(
        windows_ime::kTextServiceClsid, windows_ime::kLanguageProfileGuid,
        windows_ime::FindInputMethodLayout(), windows_ime::kLanguageId);
  }
  if (line.HasOption("--clearhotkey")) {
    const windows_ime::InputMethodProfile profile = windows_ime::GetInputMethodProfile();
    if (profile.empty()) return kExitNotRegistered;
    windows_ime::ClearSwitchHotkey(profile);
  }
  if (line.HasOption("--user_experience_program")) {
    SaveBool("tovirinput", "options/user_experience_program",
             line.Option("--user_experience_program") == "1");
    if (line.Option("--update_now") == "1") return deployer.Deploy(false);
  }
  return 0;
}

int ConfigCommand() { return ConfigCommand(base::TheCommandLine()); }

}  // namespace app
