// Prints how long a first deployment of the shipped data takes on a fresh user folder,
// with the compiled dictionary tables that ship in data/build and without them.
// Usage: bench_data_deploy [shared data folder]
#include <rime_api.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "deployment/deployer.h"
#include "tests/data/engine_fixture.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Times one deployment from shared into user: the full deploy plus each configuration file the
// program deploys, with its version key. It returns the seconds, or -1 if any step failed.
double DeploySeconds(RimeApi* api, const fs::path& shared, const fs::path& user) {
  std::string shared_text = shared.string();
  std::string user_text = user.string();
  RimeTraits traits =
      data_test::MakeTraits(user_text.c_str(), shared_text.c_str(), "rime.tovir-bench");
  // setup runs only once per process, so later calls skip it; deployer_initialize runs on every
  // call to point at the new folders.
  static bool set_up = false;
  if (!set_up) {
    api->setup(&traits);
    set_up = true;
  }
  api->deployer_initialize(&traits);
  auto start = std::chrono::steady_clock::now();
  bool ok = api->deploy();
  for (const char* file : deployment::kDeployedConfigFiles) {
    // The deploy call comes first in the &&, so every file is still deployed after an earlier
    // failure.
    ok = api->deploy_config_file(file, deployment::kConfigVersionKey) && ok;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // finalize lets the next call start on another folder.
  api->finalize();
  return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path shared = argc > 1 ? fs::path(argv[1]) : fs::path(TOVIR_DATA_DIR);
  RimeApi* api = rime_get_api();
  testing_support::TempDir with_tables;
  double with = DeploySeconds(api, shared, with_tables.path());

  testing_support::TempDir copy;
  fs::path bare = copy.path() / "data";
  // Without build, the engine has to compile the dictionary tables itself.
  fs::copy(shared, bare, fs::copy_options::recursive);
  fs::remove_all(bare / "build");
  testing_support::TempDir without_tables;
  double without = DeploySeconds(api, bare, without_tables.path());

  std::printf("first deployment with shipped tables:    %.3f s\n", with);
  std::printf("first deployment without shipped tables: %.3f s\n", without);
  // Exit status 1 if either deployment failed.
  return with < 0 || without < 0 ? 1 : 0;
}
