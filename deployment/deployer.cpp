#include "deployment/deployer.h"

#include "base/exit_codes.h"
#include "base/paths.h"
#include "config/engine.h"
#include "config/engine_errors.h"
#include "deployment/maintenance.h"

namespace deployment {

void CompileAll() {
  RimeApi* api = config::Engine();
  if (!api) return;
  api->deploy();
  for (const char* file : kDeployedConfigFiles) api->deploy_config_file(file, kConfigVersionKey);
}

bool Deployer::Setup(const std::string& user_data_dir, const std::string& shared_data_dir) {
  return config::SetupEngine(user_data_dir.empty() ? base::UserDataDir() : user_data_dir,
                             shared_data_dir.empty() ? base::SharedDataDir() : shared_data_dir);
}

int Deployer::Deploy(bool show_busy_message) {
  deploy_errors_.clear();
  MaintenanceScope scope(show_busy_message ? std::optional<std::string>(kMsgApplyAfterRestart)
                                           : std::nullopt);
  if (!scope.held()) return base::kExitRefused;
  if (config::Engine()) {
    // The service reloads whatever was compiled; what failed is kept to be shown.
    config::EngineErrorLog errors;
    CompileAll();
    deploy_errors_ = errors.lines();
  }
  scope.Finish();
  return 0;
}

int Deployer::UpdateInstallation() {
  MaintenanceScope scope(kMsgSystemBusy);
  if (!scope.held()) return base::kExitRefused;
  RimeApi* api = config::Engine();
  if (api && RIME_API_AVAILABLE(api, run_task)) api->run_task(kInstallationUpdateTask);
  scope.Finish();
  return 0;
}

int Deployer::SyncUserData() {
  MaintenanceScope scope(kMsgSystemBusy);
  if (!scope.held()) return base::kExitRefused;
  RimeApi* api = config::Engine();
  // The engine learns its sync folder (inside the user folder) from the installation
  // record, and only when that record already exists; on a first run it would copy the
  // user's files into the process's working directory instead. Writing the record first
  // keeps the copies where they belong.
  if (api && RIME_API_AVAILABLE(api, run_task)) api->run_task(kInstallationUpdateTask);
  if (!api || !api->sync_user_data()) {
    // The service heard the start; it hears the end too, after the mutex is gone.
    scope.Finish();
    return base::kExitRefused;
  }
  api->join_maintenance_thread();
  scope.Finish();
  return 0;
}

}  // namespace deployment
