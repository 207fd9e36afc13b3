/*
 * Checks where the path helpers point: the program folder against the kernel's /proc/self/exe
 * link, and the XDG data and config folders, which fall back under HOME when unset or relative.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/test_env.h"

namespace {

TEST(PathsTest, ProgramDirIsTheExecutablesFolder) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  ASSERT_GT(n, 0);
  // readlink writes no terminator; one byte of the buffer was kept free for it.
  buf[n] = '\0';
  EXPECT_EQ(platform::ProgramDir(), std::filesystem::path(buf).parent_path());
}

TEST(PathsTest, XdgFoldersFallBackToHome) {
  testing_support::ScopedTestEnv env;
  EXPECT_EQ(platform::DataHome(), env.data_home());
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::DataHome(), env.home() / ".local/share");
  EXPECT_EQ(platform::ConfigHome(), env.home() / ".config");
  setenv("XDG_DATA_HOME", "relative/path", 1);  // relative values are not valid
  EXPECT_EQ(platform::DataHome(), env.home() / ".local/share");
}

}  // namespace
