// The command line and the choice of mode: the parse keeps the text and finds its first
// token, and the dispatch hands each line to the handler of the mode chosen for it.
#include <iostream>
#include <sstream>
#include <string>

#include "app/dispatch.h"
#include "base/command_line.h"
#include "base/exit_codes.h"
#include "tests/fuzz/fuzz_support.h"

using app::Mode;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::IsolateUserFolders();
  std::cerr.rdbuf(nullptr);  // the usage text of unknown commands
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(fuzz::AsText(data, size));
  if (text.find('\0') != std::string::npos) return 0;  // arguments hold no NUL
  base::CommandLine line = base::ParseCommandLine(text);
  fuzz::Check(line.text == text, "the parse changed the text");
  std::size_t first = text.find_first_not_of(' ');
  std::string command =
      first == std::string::npos ? "" : text.substr(first, text.find(' ', first) - first);
  fuzz::Check(line.command == command, "the command is not the first token");
  for (const auto& [key, value] : line.options) {
    fuzz::Check(key.starts_with("--") && key.find(' ') == std::string::npos, "a bad option key");
    fuzz::Check(!value.starts_with("--") && value.find(' ') == std::string::npos,
                "a bad option value");
  }

  Mode mode = app::SelectMode(line);
  if (mode == Mode::kUnrecognised)
    fuzz::Check(!app::IsKnownToken(line.command), "a known token refused");
  if (mode == Mode::kSkinCommand)
    fuzz::Check(app::SkinTestHolds(text), "a skin command without one");

  // The dispatch with handlers that only say who was called. The deployment family's
  // engine set-up fails, so that no handler past it runs (its windows included).
  Mode called = Mode::kUnrecognised;
  app::ModeHandlers handlers;
  handlers.config_command = [&] {
    called = Mode::kConfigCommand;
    return 0;
  };
  handlers.compile_imports = [&] {
    called = Mode::kCompileImports;
    return 0;
  };
  handlers.run_ui = [&](int) {
    called = Mode::kWindow;
    return 0;
  };
  handlers.skin_command = [&](const base::CommandLine& skin_line) {
    fuzz::Check(skin_line.text == text, "the skin command got another text");
    called = Mode::kSkinCommand;
    return 0;
  };
  handlers.preview_engine = [&] {
    called = Mode::kPreviewEngine;
    return 0;
  };
  handlers.transfer_config02 = [&] {
    called = Mode::kTransferConfig;
    return 0;
  };
  handlers.setup_engine = [&] {
    called = Mode::kDeploymentFamily;
    return false;
  };
  int code = app::Dispatch(line, handlers);
  if (mode == Mode::kUnrecognised) {
    fuzz::Check(code == base::kExitUnrecognised, "an unknown command did not end with -10");
  }
  fuzz::Check(called == mode, "the handler of another mode ran");
  return 0;
}
