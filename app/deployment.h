// The deployment commands besides Deployer's own: the settings migration "/transferconfig02".
#pragma once

#include <array>

#include "app/command_line.h"

namespace app {

// Configuration files recompiled after every full deployment, in this order, each with
// kConfigVersionKey as its version key.
inline constexpr std::array<const char*, 5> kDeployedConfigFiles = {
    "pinyin.yaml", "tovirinput.yaml", "wubi.yaml", "pinyin_rules.yaml", "vexo_pinyin.schema.yaml"};
inline constexpr const char kConfigVersionKey[] = "config_version";

// The engine task that "/dict" runs.
inline constexpr const char kInstallationUpdateTask[] = "installation_update";

// One-time migration of two wubi settings: when the user's "wubi" customisation exists and
// "menu/four_code_unique_commit" is on, it is turned off and "speller/auto_select" on.
// With "--update_now 1" a change is deployed at once. Sets the engine up itself (default
// directories). Returns 0, -1 (engine or levers module missing, or the engine cannot be set
// up) or the deployment's result.
int TransferConfig02(const CommandLine& line);

}  // namespace app
