/*
 * Provides the folders in which engine tests run the engine. TestProgramFolder gives the built
 * deployer a folder of its own, with a data folder filled from the small fixture. EngineSandbox
 * makes one temporary root per process from the temporary folder as it was at process start. It
 * sets the engine up there once, with TMPDIR pointing at the root's log folder, and removes the
 * root at exit. Reset empties the user and shared folders and refills only the shared folder, so
 * the user folder starts empty.
 */
#include "tests/support/engine_fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <optional>

#include <stdexcept>
#include <system_error>

#include "deployment/deployer.h"

namespace testing_support {
namespace fs = std::filesystem;
namespace {

// The temporary folder before any test's ScopedTestEnv moved TMPDIR: the sandbox outlives
// every test.
const fs::path kProcessTempDir = fs::temp_directory_path();

}  // namespace

fs::path EngineFixtureDir() { return fs::path(TOVIR_SOURCE_DIR) / "tests" / "fixtures" / "engine"; }

void CopyEngineFixture(const fs::path& dir) {
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(EngineFixtureDir())) {
    fs::copy_file(entry.path(), dir / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  }
}

TestProgramFolder::TestProgramFolder(const fs::path& dir) : dir_(dir) {
  fs::create_directories(dir_);
  std::error_code ec;
  // Creating the link fails if the file is already there or the link cannot be made, for example
  // across file systems. Either way the binary is then copied over the target.
  fs::create_hard_link(TOVIR_DEPLOYER_PATH, executable(), ec);
  if (ec) fs::copy_file(TOVIR_DEPLOYER_PATH, executable(), fs::copy_options::overwrite_existing);
  CopyEngineFixture(data_dir());
}

ProgramResult TestProgramFolder::Run(const std::vector<std::string>& args, int timeout_ms) const {
  std::vector<std::string> argv = {executable().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, timeout_ms);
}

EngineSandbox& EngineSandbox::Get() {
  // The sandbox is allocated and never freed, so the atexit handler's call to Get() still reaches
  // a live object at process end.
  static EngineSandbox* sandbox = new EngineSandbox;  // lives as long as the engine
  return *sandbox;
}

EngineSandbox::EngineSandbox() {
  // mkdtemp replaces the trailing six X's in place, which is why the pattern is a writable
  // std::string.
  std::string pattern = (kProcessTempDir / "tovir-engine-").string() + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  user_dir_ = root_ / "user";
  shared_dir_ = root_ / "shared";
  Reset();
  // The engine's log files go to the temporary folder of its set-up: keep them here.
  const char* old_tmpdir = std::getenv("TMPDIR");
  std::optional<std::string> saved =
      old_tmpdir ? std::optional<std::string>(old_tmpdir) : std::nullopt;
  fs::create_directories(root_ / "log");
  setenv("TMPDIR", (root_ / "log").c_str(), 1);
  bool set_up = deployment::Deployer().Setup(user_dir_.string(), shared_dir_.string());
  // TMPDIR is restored or unset before the setup result is checked, so a failed setup does not
  // leave TMPDIR changed for the rest of the process.
  if (saved) {
    setenv("TMPDIR", saved->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  if (!set_up) throw std::runtime_error("the engine cannot be set up");
  // The folders go when the process ends.
  atexit([] {
    std::error_code ec;
    fs::remove_all(Get().root_, ec);
  });
}

void EngineSandbox::Reset() {
  for (const auto& dir : {user_dir_, shared_dir_}) {
    std::error_code ec;
    // The error_code form of remove_all tolerates a folder that does not exist yet, as on the
    // constructor's first Reset.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
  }
  CopyEngineFixture(shared_dir_);
}

}  // namespace testing_support
