/*
 * Runs the "/transferconfig02" migration with its own deployer and engine set-up, editing the wubi
 * customisation and deploying only on request.
 */
#include "app/deployment.h"

#include "base/exit_codes.h"
#include "config/engine.h"
#include "config/rime_config.h"
#include "deployment/deployer.h"

namespace app {

int TransferConfig02(const base::CommandLine& line) {
  deployment::Deployer deployer;
  if (!deployer.Setup()) return base::kExitEngineMissing;
  if (!config::Engine() || !config::Levers()) return base::kExitEngineMissing;
  {
    config::CustomSettings wubi("wubi");
    if (!wubi.Load()) return 0;  // the user never customised wubi
    // False by default, so a key that GetBool does not fill leaves the file unchanged and nothing
    // is deployed.
    bool unique_commit = false;
    wubi.config().GetBool("menu/four_code_unique_commit", &unique_commit);
    if (!unique_commit) return 0;
    wubi.CustomizeBool("menu/four_code_unique_commit", false);
    wubi.CustomizeBool("speller/auto_select", true);
    wubi.Save();
  }
  if (line.Option("--update_now") == "1") return deployer.Deploy(false);
  return 0;
}

}  // namespace app
