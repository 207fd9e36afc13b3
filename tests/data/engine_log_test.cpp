// The engine's own log of a deployment of the shipped data by the program and of a typing
// session over it: no error, and the simplified/traditional conversions read the OpenCC
// data shipped in the program's data folder, not whatever the machine has installed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

struct LogLine {
  std::string file;
  std::string text;
};

// Every line of the engine's log files in `dir` whose name starts with `prefix`.
std::vector<LogLine> ReadLogs(const fs::path& dir, const std::string& prefix) {
  std::vector<LogLine> lines;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.rfind(prefix, 0) != 0 ||
        name.find(".log.INFO.") == std::string::npos) {
      continue;
    }
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) lines.push_back({name, line});
  }
  return lines;
}

// glog marks errors and fatal messages with E or F followed by the date.
bool IsError(const std::string& line) {
  return line.size() > 1 && (line[0] == 'E' || line[0] == 'F') && line[1] >= '0' && line[1] <= '9';
}

TEST(EngineLogTest, DeploymentAndTypingLogNoErrorAndUseTheShippedOpenccData) {
  testing_support::ScopedTestEnv env;
  // A customisation as the settings window saves it, so that every component of the data
  // runs: the bindings that the data's own processor serves, and wubi-pinyin mixing.
  testing_support::WriteFile(env.user_data_dir() / "default.custom.yaml",
                             "customization:\n  generator: settings\n"
                             "patch:\n"
                             "  mode/wubi_pinyin: true\n"
                             "  key_binder/bindings:\n"
                             "    __patch:\n"
                             "      - key_bindings:/paging_with_tab\n"
                             "      - key_bindings:/select_with_semicolon_apostrophe\n"
                             "      - key_bindings:/confirm_with_brackets\n");
  auto deploy = testing_support::RunDeployer({"/deploy"});
  ASSERT_EQ(deploy.exit_code, 0) << deploy.err;
  const fs::path shared = fs::path(TOVIR_DEPLOYER_PATH).parent_path() / "data";

  // Every switch of the data, both schemas, the keys the data's own components handle.
  struct Case {
    const char* schema;
    const char* keys;
    const char* options;
  };
  const Case cases[] = {
      {"vexo_pinyin", "zhongguo", "zh_tips=1"},
      {"vexo_pinyin", "zhongguo", "zh_simp=0,zh_trad=1,zh_tips=1"},
      {"vexo_pinyin", "seng", "extended_charset=1"},
      {"vexo_pinyin", "xx", "-"},
      {"vexo_pinyin", "xi'an", "-"},
      {"vexo_pinyin", "mcsrf", "sys_phrase=0,user_phrase=0"},
      {"vexo_wubi", "khlg", "zh_simp=0,zh_trad=1,zh_tips=1"},
      {"vexo_wubi", "zhao'", "-"},
      {"vexo_wubi", "wq{Tab}{Shift+ISO_Left_Tab};", "-"},
      {"vexo_wubi", "nihao", "-"},
      {"vexo_pinyin", "zhongguo[", "-"},
  };
  std::vector<std::string> argv = {TOVIR_TYPING_SESSION_PATH, env.user_data_dir().string(),
                                   shared.string()};
  for (const auto& c : cases) argv.insert(argv.end(), {c.schema, c.keys, c.options});
  auto typing = testing_support::RunProgram(argv);
  ASSERT_EQ(typing.exit_code, 0) << typing.out << typing.err;
  EXPECT_EQ(typing.out.substr(0, typing.out.find('\n')), "中国");
  // The customisation took: mixing offers pinyin words, the bracket picks a character.
  EXPECT_NE(typing.out.find("\n你好\n中\n"), std::string::npos) << typing.out;

  auto deployment_log = ReadLogs(env.temp_dir(), "tovirinput.");
  auto typing_log = ReadLogs(env.temp_dir(), "rime.tovir_typing_session.");
  ASSERT_FALSE(deployment_log.empty());
  ASSERT_FALSE(typing_log.empty());
  std::vector<std::string> opencc_configs;
  for (const auto* log : {&deployment_log, &typing_log}) {
    for (const auto& line : *log) {
      EXPECT_FALSE(IsError(line.text)) << line.file << ": " << line.text;
      const std::string marker = "initializing opencc: ";
      size_t at = line.text.find(marker);
      if (at != std::string::npos) opencc_configs.push_back(line.text.substr(at + marker.size()));
    }
  }
  // Both directions are loaded (simplified output, tips, traditional output).
  EXPECT_GE(opencc_configs.size(), 2u);
  for (const auto& config : opencc_configs) {
    EXPECT_EQ(fs::path(config).parent_path(), shared / "opencc") << config;
    EXPECT_TRUE(fs::exists(config)) << config;
  }
}

}  // namespace
