// The object that sets the engine up for this process and runs the deployment commands.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace deployment {

// Configuration files recompiled after every full deployment, in this order, each with
// kConfigVersionKey as its version key.
inline constexpr std::array<const char*, 5> kDeployedConfigFiles = {
    "pinyin.yaml", "tovirinput.yaml", "wubi.yaml", "pinyin_rules.yaml", "vexo_pinyin.schema.yaml"};
inline constexpr const char kConfigVersionKey[] = "config_version";

// What a full deployment compiles, on the engine as this process set it up: every schema,
// then the configuration files of kDeployedConfigFiles. Nothing without the engine.
void CompileAll();

// The engine task that "/dict" runs.
inline constexpr const char kInstallationUpdateTask[] = "installation_update";

class Deployer {
 public:
  // Sets the engine up for this process. Empty directories mean the defaults:
  // base::UserDataDir() and base::SharedDataDir(). Returns whether the engine could be set
  // up (see config::SetupEngine).
  bool Setup(const std::string& user_data_dir = {}, const std::string& shared_data_dir = {});

  // Full deployment; 0 done, 1 refused (another deployment runs, or the lock failed).
  // What the engine reported as errors meanwhile is kept in deploy_errors().
  int Deploy(bool show_busy_message);
  // The engine's error lines of the last Deploy (which file failed and why); empty when
  // it went well.
  const std::vector<std::string>& deploy_errors() const { return deploy_errors_; }
  // "/dict": the engine's installation update task; 0 done, 1 refused.
  int UpdateInstallation();
  // "/sync": user data synchronisation; 0 done, 1 refused or not started.
  int SyncUserData();

 private:
  std::vector<std::string> deploy_errors_;
};

}  // namespace deployment
