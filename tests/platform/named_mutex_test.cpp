#include "platform/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

using Outcome = platform::NamedMutex::Outcome;
using testing_support::ScopedTestEnv;

TEST(NamedMutexTest, SecondCreateFindsItUntilTheHolderCloses) {
  ScopedTestEnv env;
  platform::NamedMutex first, second;
  ASSERT_EQ(first.Create("TovirInputDeployerMutex"), Outcome::kCreated);
  EXPECT_EQ(second.Create("TovirInputDeployerMutex"), Outcome::kAlreadyExists);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(platform::NamedMutex::Exists("TovirInputDeployerMutex"));
  first.Close();
  EXPECT_FALSE(platform::NamedMutex::Exists("TovirInputDeployerMutex"));
  EXPECT_EQ(second.Create("TovirInputDeployerMutex"), Outcome::kCreated);
  // The lock file is where other programs of the input method look for it.
  EXPECT_TRUE(std::filesystem::exists(env.runtime_dir() / "TovirInput/TovirInputDeployerMutex"));
}

TEST(NamedMutexTest, HeldByAnotherProcessUntilItDies) {
  ScopedTestEnv env;
  {
    testing_support::MutexHolder holder("TovirInputDeployerExclusiveMutex");
    ASSERT_TRUE(holder.ready());
    platform::NamedMutex mutex;
    EXPECT_EQ(mutex.Create("TovirInputDeployerExclusiveMutex"), Outcome::kAlreadyExists);
  }  // the holder is killed here, without closing anything itself
  platform::NamedMutex mutex;
  EXPECT_EQ(mutex.Create("TovirInputDeployerExclusiveMutex"), Outcome::kCreated);
}

TEST(NamedMutexTest, BadNamesFail) {
  ScopedTestEnv env;
  for (const char* name : {"", ".", "..", "a/b", "../escape"}) {
    platform::NamedMutex mutex;
    EXPECT_EQ(mutex.Create(name), Outcome::kFailed) << name;
  }
}

TEST(NamedMutexTest, RuntimeFolderIsPrivate) {
  ScopedTestEnv env;
  auto dir = platform::RuntimeDir();
  ASSERT_TRUE(dir);
  struct stat st {};
  ASSERT_EQ(stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(*dir, env.runtime_dir() / "TovirInput");
}

TEST(NamedMutexTest, RuntimeFolderThatIsALinkIsRefused) {
  ScopedTestEnv env;
  testing_support::TempDir elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), env.runtime_dir() / "TovirInput");
  EXPECT_FALSE(platform::RuntimeDir());
  platform::NamedMutex mutex;
  EXPECT_EQ(mutex.Create("TovirInputDeployerMutex"), Outcome::kFailed);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST(NamedMutexTest, RuntimeFolderOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  ScopedTestEnv env;
  auto folder = env.runtime_dir() / "TovirInput";
  std::filesystem::create_directory(folder);
  ASSERT_EQ(chown(folder.c_str(), 4242, 4242), 0);
  EXPECT_FALSE(platform::RuntimeDir());
}

}  // namespace
