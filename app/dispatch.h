// Choosing the mode of a start from its command line and handing over to the code that
// does the work.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace app {

// Exit codes of the dispatch itself. The system keeps 8 bits of a process's exit code,
// so a caller sees -10 as 246 and -1 as 255.
inline constexpr int kExitUnrecognised = -10;
inline constexpr int kExitRefused = 1;
// The engine (or its levers module) is missing or cannot be set up.
inline constexpr int kExitEngineMissing = -1;
// A mode whose handler this build does not have yet.
inline constexpr int kExitNotAvailable = -20;

// Flags of RunUi.
inline constexpr int kRunUiActivate = 1;

// The handlers the modes hand over to. An empty handler stands for work this build cannot
// do yet: its mode says so on stderr and ends with kExitNotAvailable.
struct ModeHandlers {
  std::function<int()> config_command;                       // "setcfg", "getcfg"
  std::function<int()> compile_imports;                      // "compile_imports"
  std::function<int(int flags)> run_ui;                      // windows
  std::function<int(const std::string& text)> skin_command;  // skin files and commands
  std::function<int()> transfer_config02;                    // "/transferconfig02"
  std::function<void(const char* module)> register_crash_reporter;
  std::function<bool()> setup_engine;                 // engine set-up, default dirs
  std::function<int(bool show_busy_message)> deploy;  // "/deploy"
  std::function<int()> update_installation;           // "/dict"
  std::function<int()> sync_user_data;                // "/sync"
};

enum class Mode {
  kUnrecognised = 1,
  kConfigCommand = 2,
  kCompileImports = 3,
  kWindow = 4,
  kSkinCommand = 5,
  kDeploymentFamily = 6,
  kTransferConfig = 7,
};

// One of the fifteen tokens the program knows as a first token.
bool IsKnownToken(std::string_view token);
// The line asks for a skin command or names a skin package.
bool SkinTestHolds(std::string_view text);
// The mode of a command line; the first rule that matches wins.
Mode SelectMode(const CommandLine& line);

// Runs the mode of `line` and returns the process exit code.
int Dispatch(const CommandLine& line, const ModeHandlers& handlers);

}  // namespace app
