/*
 * Creates one process-wide engine set-up over a temporary root holding a log folder and the user
 * folder, with the data beside the built deployer as its shared folder. Get builds it on the first
 * call; the constructor runs the deployer set-up once and registers removal of the root at exit.
 */
#include "tests/support/shipped_sandbox.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "deployment/deployer.h"
#include "tests/support/ui_support.h"

namespace testing_support {
namespace fs = std::filesystem;

ShippedDataSandbox& ShippedDataSandbox::Get() {
  // Heap-allocated and never deleted, so no destructor runs at exit; the atexit handler removes
  // the files instead.
  static ShippedDataSandbox* sandbox = new ShippedDataSandbox;  // lives as long as the engine
  return *sandbox;
}

fs::path ShippedDataSandbox::SharedDir() {
  return fs::path(TOVIR_DEPLOYER_PATH).parent_path() / "data";
}

void ShippedDataSandbox::Reset() {
  std::error_code ec;
  fs::remove_all(user_dir_, ec);
  fs::create_directories(user_dir_);
}

ShippedDataSandbox::ShippedDataSandbox() {
  std::string pattern = (fs::temp_directory_path() / "tovir-shipped-").string() + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  user_dir_ = root_ / "data" / "TovirInput";
  fs::create_directories(root_ / "log");
  fs::create_directories(user_dir_);
  // The engine's log files go to the temporary folder of its set-up.
  ScopedEnvVar tmpdir("TMPDIR", (root_ / "log").string());
  if (!deployment::Deployer().Setup(user_dir_.string(), SharedDir().string())) {
    throw std::runtime_error("the engine cannot be set up");
  }
  atexit([] {
    std::error_code ec;
    fs::remove_all(Get().root_, ec);
  });
}

}  // namespace testing_support
