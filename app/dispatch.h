// Choosing the mode of a start from its command line and handing over to the code that
// does the work.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/command_line.h"

namespace app {

// Flags of RunUi.
inline constexpr int kRunUiActivate = 1;

// The handlers the modes hand over to. An empty handler stands for work this build cannot
// do yet: its mode says so on stderr and ends with base::kExitNotAvailable.
struct ModeHandlers {
  std::function<int()> config_command;                             // "setcfg", "getcfg"
  std::function<int()> compile_imports;                            // "compile_imports"
  std::function<int(int flags)> run_ui;                            // windows
  std::function<int(const base::CommandLine& line)> skin_command;  // skin files and commands
  std::function<int()> transfer_config02;                          // "/transferconfig02"
  std::function<void(const char* module)> register_crash_reporter;
  std::function<bool()> setup_engine;                 // engine set-up, default dirs
  std::function<int(bool show_busy_message)> deploy;  // "/deploy"
  std::function<int()> update_installation;           // "/dict"
  std::function<int()> sync_user_data;                // "/sync"
  std::function<int()> preview_engine;                // "/try --serve"
};

enum class Mode {
  kUnrecognised = 1,
  kConfigCommand = 2,
  kCompileImports = 3,
  kWindow = 4,
  kSkinCommand = 5,
  kDeploymentFamily = 6,
  kTransferConfig = 7,
  kPreviewEngine = 8,
};

// One of the sixteen tokens the program knows as a first token.
bool IsKnownToken(std::string_view token);
// The line asks for a skin command or names a skin package.
bool SkinTestHolds(std::string_view text);
// The mode of a command line; the first rule that matches wins.
Mode SelectMode(const base::CommandLine& line);

// Runs the mode of `line` and returns the process exit code.
int Dispatch(const base::CommandLine& line, const ModeHandlers& handlers);

}  // namespace app
