// The program started as a real process, as installers and other programs start it.
#include <gtest/gtest.h>

#include "deployment/instance_mutex.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

using testing_support::RunDeployer;

// A person who guesses a command wrong gets the usage on stderr; callers still see -10.
TEST(ProcessTest, UnrecognisedFirstTokensPrintUsageAndEndWithMinusTen) {
  testing_support::ScopedTestEnv env;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"/Deploy"}, {"--scale", "150"}, {"deploy"}, {"blue.qzs"}, {"--help"}}) {
    auto result = RunDeployer(args);
    EXPECT_EQ(result.exit_code, 246) << args[0];  // -10 in eight bits
    EXPECT_EQ(result.out, "") << args[0];
    EXPECT_TRUE(result.err.starts_with("Usage: tovirinput-deployer")) << args[0];
    EXPECT_NE(result.err.find("\n  /deploy "), std::string::npos) << args[0];
  }
  // Nothing was set up: no user data folder, no registry.
  EXPECT_FALSE(std::filesystem::exists(env.user_data_dir()));
  EXPECT_FALSE(std::filesystem::exists(env.config_home() / "TovirInput"));
}

TEST(ProcessTest, SecondInstanceOfTheFamilyIsRefused) {
  testing_support::ScopedTestEnv env;
  testing_support::MutexHolder holder(deployment::kExclusiveMutexName);
  ASSERT_TRUE(holder.ready());
  for (const char* command : {"/deploy", "/cfgwizard", "/dict", "/sync"}) {
    auto result = RunDeployer({command});
    EXPECT_EQ(result.exit_code, 1) << command;
  }
  // None of them reached the engine.
  EXPECT_FALSE(std::filesystem::exists(env.user_data_dir() / "build"));
  EXPECT_FALSE(std::filesystem::exists(env.user_data_dir() / "installation.yaml"));
}

}  // namespace
