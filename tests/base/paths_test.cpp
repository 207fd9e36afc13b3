/*
 * Tests how the base path and URL helpers read their inputs: the per-user registry value,
 * XDG_DATA_HOME and the program folder. Each test runs inside a ScopedTestEnv. The OpenUrl tests
 * use a RecordingShell that lists what was opened or started and can be set to fail opening.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "tests/support/test_env.h"

namespace {

using platform::Hive;
using platform::RegValue;

struct UserDirCase {
  const char* name;
  std::optional<RegValue> value;
  bool use_value;
};

// Only a non-empty plain string of at most 259 characters is returned as is. An absent value, an
// empty string, an expandable string, a number or a 260-character path all fall back to the
// default folder, which is then created.
TEST(UserDataDirTest, RegistryValueOrApplicationDataFolder) {
  // "/" plus 259 characters gives 260, one more than the longest row.
  const std::string long_path = "/" + std::string(259, 'x');  // 260 characters
  const std::string longest = "/" + std::string(258, 'x');    // 259 characters
  const std::vector<UserDirCase> cases = {
      {"no value", std::nullopt, false},
      {"plain string", RegValue::Sz("/srv/rime/用户"), true},
      {"empty string", RegValue::Sz(""), false},
      {"expandable string", RegValue::ExpandSz("/srv/rime"), false},
      {"number", RegValue::Dword(1), false},
      {"longest that fits", RegValue::Sz(longest), true},
      {"too long for the buffer", RegValue::Sz(long_path), false},
  };
  for (const auto& c : cases) {
    testing_support::ScopedTestEnv env;
    // The value is written only for rows that have one, so "no value" tests the missing key.
    if (c.value) {
      ASSERT_TRUE(platform::Registry::Default().SetValue(Hive::kCurrentUser, "Software\\TovirInput",
                                                         "RimeUserDir", *c.value));
    }
    std::string expected = c.use_value ? c.value->text : env.user_data_dir().string();
    EXPECT_EQ(base::UserDataDir(), expected) << c.name;
    // The fallback folder is made when it is used.
    EXPECT_EQ(std::filesystem::is_directory(env.user_data_dir()), !c.use_value) << c.name;
  }
}

// With XDG_DATA_HOME unset the folder is home/.local/share/TovirInput. Passing false only computes
// the path; passing true also creates it.
TEST(AppDataDirTest, FollowsTheDataHomeAndCreatesOnlyWhenAsked) {
  testing_support::ScopedTestEnv env;
  unsetenv("XDG_DATA_HOME");
  auto expected = env.home() / ".local/share/TovirInput";
  EXPECT_EQ(base::AppDataDir(false), expected.string());
  EXPECT_FALSE(std::filesystem::exists(expected));
  EXPECT_EQ(base::AppDataDir(true), expected.string());
  EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST(SharedDataDirTest, IsDataBesideTheExecutable) {
  EXPECT_EQ(base::SharedDataDir(), (platform::ProgramDir() / "data").string());
}

using testing_support::RecordingShell;

TEST(OpenUrlTest, AddsTheSchemeOnlyWhenMissing) {
  testing_support::ScopedTestEnv env;
  RecordingShell shell;
  EXPECT_TRUE(base::OpenUrl("www.example.com/a"));
  EXPECT_TRUE(base::OpenUrl("https://example.com/b"));
  EXPECT_TRUE(base::OpenUrl("http://example.com/c"));
  EXPECT_EQ(shell.Opened(),
            (std::vector<std::string>{"http://www.example.com/a", "https://example.com/b",
                                      "http://example.com/c"}));
  EXPECT_TRUE(shell.Started().empty());
}

// With opening disabled, OpenUrl still reports success by starting a browser. Without a registry
// entry it starts "x-www-browser"; once the IEXPLORE.EXE App Paths default value names a program,
// that path is used instead.
TEST(OpenUrlTest, FallsBackToTheBrowserTheRegistryNames) {
  testing_support::ScopedTestEnv env;
  RecordingShell shell;
  shell.open_works = false;
  EXPECT_TRUE(base::OpenUrl("example.com"));
  ASSERT_TRUE(platform::Registry::Default().SetValue(
      Hive::kLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
      "", RegValue::Sz("/opt/browser")));
  EXPECT_TRUE(base::OpenUrl("example.com"));
  EXPECT_EQ(shell.Started(), (std::vector<std::string>{"x-www-browser http://example.com",
                                                       "/opt/browser http://example.com"}));
}

}  // namespace
