// Which shared libraries a start of the program loads: the dynamic linker's own account
// (LD_DEBUG=files) of every library it mapped, at start-up and later through dlopen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/windows_module.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or removes it, for nullopt) until the object goes.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (saved_) {
      setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

struct Start {
  testing_support::ProgramResult result;
  std::set<std::string> libraries;  // file names of every library loaded
};

// Runs the program of `program` with the dynamic linker's file log on.
Start RunLogged(const testing_support::TestProgramFolder& program,
                const std::vector<std::string>& args, const fs::path& log_dir) {
  fs::remove_all(log_dir);
  fs::create_directories(log_dir);
  Start start;
  {
    EnvVar debug("LD_DEBUG", "files");
    EnvVar output("LD_DEBUG_OUTPUT", (log_dir / "ld").string());
    // Every function of the windows module is bound when it is loaded, so a symbol it needs
    // from the program and the program does not export fails the start that loads it.
    EnvVar bind_now("LD_BIND_NOW", "1");
    start.result = program.Run(args, 60000);
  }
  // Lines like "  1234:	file=libQt6Core.so.6 [0];  needed by ..." and
  // "  1234:	file=/path/tovirinput-windows.so [0];  dynamically loaded by ...".
  for (const auto& entry : fs::directory_iterator(log_dir)) {
    std::istringstream log(testing_support::ReadFile(entry.path()));
    for (std::string line; std::getline(log, line);) {
      size_t at = line.find("file=");
      if (at == std::string::npos) continue;
      std::string name = line.substr(at + 5, line.find_first_of(" ;", at) - at - 5);
      start.libraries.insert(fs::path(name).filename().string());
    }
  }
  return start;
}

// The window libraries among `libraries`.
std::vector<std::string> WindowLibraries(const std::set<std::string>& libraries) {
  std::vector<std::string> found;
  for (const auto& name : libraries) {
    if (name.starts_with("libQt") || name.starts_with("libX") || name.starts_with("libxcb") ||
        name.starts_with("libGL") || name.starts_with("libEGL") ||
        name == app::kWindowsModuleFile) {
      found.push_back(name);
    }
  }
  return found;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += name + " ";
  return text;
}

class ProgramLibrariesTest : public testing::Test {
 protected:
  testing_support::ScopedTestEnv env_;
  testing_support::TestProgramFolder program_{env_.root() / "program"};
  fs::path log_dir_ = env_.root() / "ld-log";
};

// Command modes, started where a display is named, load no window library: nothing of
// Qt, X11 or the windows module. A new command's code lands in the core, so this holds
// for every command the program learns.
TEST_F(ProgramLibrariesTest, CommandModesLoadNoWindowLibrary) {
  EnvVar display("DISPLAY", ":99");  // named only: the command modes never connect to it
  EnvVar no_platform("QT_QPA_PLATFORM", std::nullopt);
  const std::vector<std::vector<std::string>> commands = {
      {"bogus"},
      {"/deploy"},
      {"/dict"},
      {"/transferconfig02", "--update_now", "1"},
      {"/rebuildskinlistfile"},
      {"/regskinfile"},
      {"compile_imports"},
      {"setcfg", "x", "1"},
      {"getcfg", "x"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    Start start = RunLogged(program_, args, log_dir_);
    ASSERT_NE(start.result.exit_code, -1) << start.result.err;
    ASSERT_TRUE(start.libraries.count("librime.so.1")) << "the file log names no library";
    EXPECT_EQ(Joined(WindowLibraries(start.libraries)), "");
  }
}

// The same account for a window mode shows the module and Qt: the check above would see
// them, and the module finds everything it needs in the program.
TEST_F(ProgramLibrariesTest, AWindowModeLoadsTheWindowsModule) {
  EnvVar no_display("DISPLAY", std::nullopt);
  EnvVar no_platform("QT_QPA_PLATFORM", std::nullopt);
  EnvVar no_wayland("WAYLAND_DISPLAY", std::nullopt);
  Start start = RunLogged(program_, {"/about"}, log_dir_);
  EXPECT_EQ(start.result.exit_code, 1);
  EXPECT_NE(start.result.err.find("there is no display to show the window on"), std::string::npos)
      << start.result.err;
  EXPECT_TRUE(start.libraries.count(app::kWindowsModuleFile));
  EXPECT_TRUE(start.libraries.count("libQt6Widgets.so.6"));
}

// A start whose program folder lacks the module still ends cleanly.
TEST_F(ProgramLibrariesTest, AWindowModeWithoutTheModuleSaysSo) {
  fs::remove(program_.dir() / app::kWindowsModuleFile);
  EnvVar no_display("DISPLAY", std::nullopt);
  EnvVar platform("QT_QPA_PLATFORM", "offscreen");
  auto result = program_.Run({"/about"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("the windows cannot be opened"), std::string::npos) << result.err;
}

}  // namespace
