// "/deploy" of the data the program ships, on a fresh user folder, as the installer runs it.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Runs "/deploy" as a separate process and expects success with empty stderr and the compiled
// files under build. It then runs the key-typing helper with the user folder, the shared data
// folder beside the executable, a schema and a key sequence. For each schema, the expected text
// must appear as a whole output line.
TEST(ShippedDataDeployTest, FreshUserFolderTypesChineseInBothSchemas) {
  testing_support::ScopedTestEnv env;
  auto deploy = testing_support::RunDeployer({"/deploy"});
  ASSERT_EQ(deploy.exit_code, 0) << deploy.err;
  EXPECT_EQ(deploy.err, "");
  fs::path build = env.user_data_dir() / "build";
  for (const char* file : {"default.yaml", "vexo_pinyin.schema.yaml", "vexo_wubi.schema.yaml",
                           "pinyin.yaml", "tovirinput.yaml", "wubi.yaml", "pinyin_rules.yaml"}) {
    EXPECT_TRUE(fs::exists(build / file)) << file;
  }
  // The shared data folder is taken as "data" beside the deployer binary, matching what
  // SharedDataDir reports.
  const std::string shared = (fs::path(TOVIR_DEPLOYER_PATH).parent_path() / "data").string();
  const std::vector<std::vector<std::string>> typed = {
      {"vexo_pinyin", "nihao", "你好"},
      {"vexo_wubi", "wqvb", "你好"},
  };
  for (const auto& t : typed) {
    auto result = testing_support::RunProgram(
        {TOVIR_TYPE_KEYS_PATH, env.user_data_dir().string(), shared, t[0], t[1]});
    ASSERT_EQ(result.exit_code, 0) << t[0] << result.err;
    EXPECT_NE(result.out.find(t[2] + "\n"), std::string::npos) << t[0] << ":\n" << result.out;
  }
}

}  // namespace
