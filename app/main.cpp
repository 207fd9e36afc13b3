// Entry point of tovirinput-deployer.
#include <iostream>

#include "app/config_command.h"
#include "app/deployment.h"
#include "app/dispatch.h"
#include "app/windows_module.h"
#include "base/command_line.h"
#include "deployment/compile_imports.h"
#include "deployment/deployer.h"
#include "diagnostics/crash_handoff.h"
#include "platform/message_box.h"
#include "preview/preview_engine.h"
#include "skins/skin_commands.h"

namespace {

// The work each mode hands over to.
app::ModeHandlers ProgramHandlers() {
  static deployment::Deployer deployer;  // the engine set-up lives as long as the process
  app::ModeHandlers handlers;
  handlers.setup_engine = [] { return deployer.Setup(); };
  handlers.deploy = [](bool show_busy_message) {
    int result = deployer.Deploy(show_busy_message);
    // What failed, in the engine's words; the exit code stays that of the deployment.
    for (const std::string& line : deployer.deploy_errors()) {
      std::cerr << "tovirinput-deployer: " << line << "\n";
    }
    return result;
  };
  handlers.update_installation = [] { return deployer.UpdateInstallation(); };
  handlers.sync_user_data = [] { return deployer.SyncUserData(); };
  handlers.skin_command = [](const base::CommandLine& line) {
    return skins::RunSkinCommand(line.args);
  };
  handlers.config_command = [] { return app::ConfigCommand(); };
  handlers.compile_imports = [] { return deployment::CompileImports(); };
  handlers.transfer_config02 = [] { return app::TransferConfig02(base::TheCommandLine()); };
  handlers.run_ui = [](int flags) { return app::RunWindows(flags); };
  handlers.register_crash_reporter = [](const char* label) {
    diagnostics::CrashHandOff::Instance().Install(nullptr, label, 0, nullptr);
  };
  handlers.preview_engine = [] { return preview::ServePreviewEngine(0, 1); };
  return handlers;
}

}  // namespace

int main(int argc, char** argv) {
  base::SetTheCommandLine(base::ParseArguments(argc, argv));
  // Messages go to windows only when one must really be shown on a display.
  static app::WindowsModuleMessageBox message_boxes;
  platform::SetMessageBoxes(&message_boxes);
  return app::Dispatch(base::TheCommandLine(), ProgramHandlers());
}
