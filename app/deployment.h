// The settings migration "/transferconfig02".
#pragma once

#include "base/command_line.h"

namespace app {

// One-time migration of two wubi settings: when the user's "wubi" customisation exists and
// "menu/four_code_unique_commit" is on, it is turned off and "speller/auto_select" on.
// With "--update_now 1" a change is deployed at once. Sets the engine up itself (default
// directories). Returns 0, -1 (engine or levers module missing, or the engine cannot be set
// up) or the deployment's result.
int TransferConfig02(const base::CommandLine& line);

}  // namespace app
