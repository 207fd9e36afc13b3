// The object that sets the engine up and runs the deployment commands and the windows.
#pragma once

#include <string>
#include <vector>

namespace app {

class Deployer {
 public:
  // Sets the engine up for this process. Empty directories mean the defaults:
  // UserDataDir() and SharedDataDir(). Returns whether the engine could be set up.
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

  // Opens the window the command line asks for and runs it; returns the result of its
  // message loop. Defined by the UI library.
  int RunUi(int flags);

 private:
  std::vector<std::string> deploy_errors_;
};

}  // namespace app
