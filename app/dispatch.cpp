#include "app/dispatch.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "app/usage.h"
#include "base/exit_codes.h"
#include "base/paths.h"
#include "base/shared_ops.h"
#include "deployment/instance_mutex.h"
#include "platform/named_mutex.h"

namespace app {
namespace {

using base::CommandLine;
using base::kExitEngineMissing;
using base::kExitRefused;
using base::kExitUnrecognised;
using base::NotAvailable;

constexpr std::array<std::string_view, 16> kKnownTokens = {
    "/about",  "/transferconfig02", "setcfg", "getcfg",          "/setcfg",  "/getcfg",
    "/deploy", "/utildict",         "/dict",  "/sync",           "/install", "/cfgwizard",
    "symbols", "/symbols",          "/try",   "compile_imports",
};

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Runs the deployment family once the single-instance mutex is held.
int RunDeploymentFamily(const CommandLine& line, const ModeHandlers& h) {
  if (!h.setup_engine) return NotAvailable("the engine set-up");
  if (!h.setup_engine()) {
    std::cerr << "tovirinput-deployer: the engine could not be set up\n";
    return kExitEngineMissing;
  }
  const std::string& text = line.text;
  if (text == "/deploy") return h.deploy ? h.deploy(false) : NotAvailable("deployment");
  if (Contains(text, "/utildict")) return 0;
  if (text == "/dict") {
    return h.update_installation ? h.update_installation() : NotAvailable("installation update");
  }
  if (text == "/sync") {
    return h.sync_user_data ? h.sync_user_data() : NotAvailable("user data synchronisation");
  }
  return h.run_ui ? h.run_ui(0) : NotAvailable("the settings window");
}

// Start-up shared by the skin commands and the interactive and deployment family.
void PrepareProcess(const ModeHandlers& h) {
  if (h.register_crash_reporter) h.register_crash_reporter("deployer");
  std::string user_dir = base::UserDataDir();
  if (!user_dir.empty()) base::MakeDirectoryPath(user_dir + "/");  // an error is ignored
}

}  // namespace

bool IsKnownToken(std::string_view token) {
  for (auto known : kKnownTokens) {
    if (token == known) return true;
  }
  return false;
}

// The package extension in any letter case, as the desktop's file type matches it.
bool ContainsPackageExtension(std::string_view text) {
  for (size_t at = text.find('.'); at != std::string_view::npos; at = text.find('.', at + 1)) {
    std::string_view rest = text.substr(at + 1, 3);
    if (rest.size() == 3 && (rest[0] | 0x20) == 'q' && (rest[1] | 0x20) == 'z' &&
        (rest[2] | 0x20) == 's') {
      return true;
    }
  }
  return false;
}

bool SkinTestHolds(std::string_view text) {
  return Contains(text, "/rebuildskinlistfile") || Contains(text, "/unregskinfile") ||
         Contains(text, "/regskinfile") ||
         (ContainsPackageExtension(text) && (Contains(text, ":") || Contains(text, "/")));
}

Mode SelectMode(const CommandLine& line) {
  const std::string& cmd = line.command;
  bool skin = SkinTestHolds(line.text);
  if (!cmd.empty() && !skin && !IsKnownToken(cmd)) return Mode::kUnrecognised;
  if (cmd == "setcfg" || cmd == "getcfg" || cmd == "/setcfg" || cmd == "/getcfg") {
    return Mode::kConfigCommand;
  }
  if (cmd == "compile_imports") return Mode::kCompileImports;
  // The preview panel on the deployed state, or (run by the settings window) its engine.
  if (cmd == "/try") return line.HasOption("--serve") ? Mode::kPreviewEngine : Mode::kWindow;
  if (cmd == "/about" || cmd == "symbols" || cmd == "/symbols") return Mode::kWindow;
  // A whole argument: paths are single arguments here and may well hold the word, as a
  // package under a folder named "transferconfig02" does.
  bool transfer =
      std::find(line.args.begin(), line.args.end(), "/transferconfig02") != line.args.end();
  if (!transfer && skin) return Mode::kSkinCommand;
  if (!transfer) return Mode::kDeploymentFamily;
  return Mode::kTransferConfig;
}

int Dispatch(const CommandLine& line, const ModeHandlers& h) {
  switch (SelectMode(line)) {
    case Mode::kUnrecognised:
      PrintUsage(std::cerr);
      return kExitUnrecognised;
    case Mode::kConfigCommand:
      return h.config_command ? h.config_command() : NotAvailable("the configuration command");
    case Mode::kCompileImports:
      return h.compile_imports ? h.compile_imports() : NotAvailable("compile_imports");
    case Mode::kWindow:
      return h.run_ui ? h.run_ui(0) : NotAvailable("this window");
    case Mode::kPreviewEngine:
      return h.preview_engine ? h.preview_engine() : NotAvailable("the preview engine");
    case Mode::kTransferConfig:
      return h.transfer_config02 ? h.transfer_config02() : NotAvailable("the settings migration");
    case Mode::kSkinCommand:
      PrepareProcess(h);
      if (!h.skin_command) return NotAvailable("the skin commands");
      h.skin_command(line);
      return 0;  // a skin command always ends with 0
    case Mode::kDeploymentFamily:
      break;
  }
  PrepareProcess(h);
  platform::NamedMutex exclusive;
  switch (exclusive.Create(deployment::kExclusiveMutexName)) {
    case platform::NamedMutex::Outcome::kFailed:
      // Refused like a second instance, but a lasting fault: say what it is.
      std::cerr << "tovirinput-deployer: " << exclusive.failure() << "\n";
      return kExitRefused;
    case platform::NamedMutex::Outcome::kAlreadyExists:
      if (line.command == "/cfgwizard") return kExitRefused;
      // Bring the running instance's settings window to the front.
      if (h.run_ui) h.run_ui(kRunUiActivate);
      return kExitRefused;
    case platform::NamedMutex::Outcome::kCreated:
      break;
  }
  return RunDeploymentFamily(line, h);  // the mutex is held until this returns
}

}  // namespace app
