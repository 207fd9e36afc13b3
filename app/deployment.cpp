#include "app/deployment.h"

#include "app/deployer.h"
#include "app/dispatch.h"
#include "app/maintenance.h"
#include "config/engine.h"
#include "config/engine_errors.h"
#include "config/rime_config.h"

namespace app {

int Deployer::Deploy(bool show_busy_message) {
  deploy_errors_.clear();
  MaintenanceScope scope(show_busy_message ? kMsgApplyAfterRestart : "");
  if (!scope.held()) return kExitRefused;
  if (RimeApi* api = config::Engine()) {
    // The service reloads whatever was compiled; what failed is kept to be shown.
    config::EngineErrorLog errors;
    api->deploy();
    for (const char* file : kDeployedConfigFiles) api->deploy_config_file(file, kConfigVersionKey);
    deploy_errors_ = errors.lines();
  }
  scope.Finish();
  return 0;
}

int Deployer::UpdateInstallation() {
  MaintenanceScope scope(kMsgSystemBusy);
  if (!scope.held()) return kExitRefused;
  RimeApi* api = config::Engine();
  if (api && RIME_API_AVAILABLE(api, run_task)) api->run_task(kInstallationUpdateTask);
  scope.Finish();
  return 0;
}

int Deployer::SyncUserData() {
  MaintenanceScope scope(kMsgSystemBusy);
  if (!scope.held()) return kExitRefused;
  RimeApi* api = config::Engine();
  // The engine learns its sync folder (inside the user folder) from the installation
  // record, and only when that record already exists; on a first run it would copy the
  // user's files into the process's working directory instead. Writing the record first
  // keeps the copies where they belong.
  if (api && RIME_API_AVAILABLE(api, run_task)) api->run_task(kInstallationUpdateTask);
  if (!api || !api->sync_user_data()) {
    // The service heard the start; it hears the end too, after the mutex is gone.
    scope.Finish();
    return kExitRefused;
  }
  api->join_maintenance_thread();
  scope.Finish();
  return 0;
}

int TransferConfig02(const CommandLine& line) {
  Deployer deployer;
  if (!deployer.Setup()) return -1;
  if (!config::Engine() || !config::Levers()) return -1;
  {
    config::CustomSettings wubi("wubi");
    if (!wubi.Load()) return 0;  // the user never customised wubi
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
