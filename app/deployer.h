// The object that sets the engine up and runs the deployment commands and the windows.
#pragma once

#include <string>

namespace app {

class Deployer {
 public:
  // Sets the engine up for this process. Empty directories mean the defaults:
  // UserDataDir() and SharedDataDir(). Returns whether the engine could be set up.
  bool Setup(const std::string& user_data_dir = {}, const std::string& shared_data_dir = {});

  // Full deployment; 0 done, 1 refused (another deployment runs, or the lock failed).
  int Deploy(bool show_busy_message);
  // "/dict": the engine's installation update task; 0 done, 1 refused.
  int UpdateInstallation();
  // "/sync": user data synchronisation; 0 done, 1 refused or not started.
  int SyncUserData();

  // Opens the window the command line asks for and runs it; returns the result of its
  // message loop. Defined by the UI library.
  int RunUi(int flags);
};

}  // namespace app
