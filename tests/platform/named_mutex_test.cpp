/*
 * Tests the named mutex that programs use across processes. A second Create of a name reports
 * kAlreadyExists while another object or process holds it, and reports kCreated again after Close
 * or after the holding process dies. Exists only checks: it neither takes the mutex nor creates
 * its lock file. The lock file is a file under a private runtime folder, which is refused when it
 * is a link or belongs to another user. A helper repeats the outside check with fcntl alone, so
 * the test fails if the lock stops being visible that way.
 */
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/paths.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

using Outcome = platform::NamedMutex::Outcome;
using testing_support::ScopedTestEnv;

// Two objects in one process: the second is refused while the first holds the name, and the same
// object succeeds once the first closes.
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

// MutexHolder holds the name from another process; leaving the block kills that process.
TEST(NamedMutexTest, HeldByAnotherProcessUntilItDies) {
  ScopedTestEnv env;
  {
    testing_support::MutexHolder holder("TovirInputDeployerExclusiveMutex");
    ASSERT_TRUE(holder.ready());
    platform::NamedMutex mutex;
    EXPECT_EQ(mutex.Create("TovirInputDeployerExclusiveMutex"), Outcome::kAlreadyExists);
  }  // the holder is killed here, without closing anything itself
  platform::NamedMutex mutex;
  // Succeeds only because the lock goes away with the dead process, since the holder closed
  // nothing.
  EXPECT_EQ(mutex.Create("TovirInputDeployerExclusiveMutex"), Outcome::kCreated);
}

// The check README.md gives other programs, written with the system calls alone: a write
// lock over the whole file that F_OFD_GETLK reports; a missing file means no mutex.
bool OtherProgramSeesTheMutex(const std::filesystem::path& file) {
  // Read-only open: a missing file fails here and counts as no mutex, and the check creates
  // nothing.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Zeroed, so l_start and l_len are 0, which from SEEK_SET covers the whole file.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_OFD_GETLK sets l_type to F_UNLCK when a write lock could be placed; any other value means a
  // lock is held. The query comes from a separate open of the file, so it also sees a lock this
  // process holds, which the test relies on after its own Create.
  bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  close(fd);
  return held;
}

TEST(NamedMutexTest, OtherProgramsCheckItWithoutTakingIt) {
  ScopedTestEnv env;
  const auto file = env.runtime_dir() / "TovirInput/TovirInputDeployerExclusiveMutex";
  // A name nobody took: checking it must leave no lock file behind.
  EXPECT_FALSE(platform::NamedMutex::Exists("TovirInputDeployerExclusiveMutex"));
  EXPECT_FALSE(std::filesystem::exists(file)) << "a check creates nothing";
  {
    testing_support::MutexHolder holder("TovirInputDeployerExclusiveMutex");
    ASSERT_TRUE(holder.ready());
    EXPECT_TRUE(OtherProgramSeesTheMutex(file));
    EXPECT_TRUE(platform::NamedMutex::Exists("TovirInputDeployerExclusiveMutex"));
  }
  // Once the holding process is gone, the file reads as unlocked.
  EXPECT_FALSE(OtherProgramSeesTheMutex(file));
  platform::NamedMutex mine;
  ASSERT_EQ(mine.Create("TovirInputDeployerExclusiveMutex"), Outcome::kCreated);
  EXPECT_TRUE(OtherProgramSeesTheMutex(file)) << "held by this process too";
  EXPECT_TRUE(platform::NamedMutex::Exists("TovirInputDeployerExclusiveMutex"));
  // The move must hand over the hold without releasing it; a release would leave the file
  // unlocked.
  platform::NamedMutex moved = std::move(mine);
  EXPECT_TRUE(moved.held());
  EXPECT_TRUE(OtherProgramSeesTheMutex(file)) << "moving keeps it";
  // After Close, Exists finds the name free again.
  moved.Close();
  EXPECT_FALSE(platform::NamedMutex::Exists("TovirInputDeployerExclusiveMutex"));
}

// Programs that check the mutex in a loop must never make a creator give up.
TEST(NamedMutexTest, CheckingInALoopNeverTurnsACreatorAway) {
  // Two threads call Exists nonstop while this thread creates and drops the mutex 20000 times; any
  // Create that a check gets in the way of would be counted in refused.
  ScopedTestEnv env;
  std::atomic<bool> stop{false};
  std::atomic<long> checks{0};
  auto check = [&] {
    while (!stop) {
      platform::NamedMutex::Exists("TovirInputDeployerMutex");
      checks.fetch_add(1);
    }
  };
  std::thread first(check), second(check);
  int refused = 0;
  const int kCreates = 20000;
  for (int i = 0; i < kCreates; ++i) {
    // A new object each pass; each Create counts on the object from the previous pass having freed
    // the name.
    platform::NamedMutex mutex;
    if (mutex.Create("TovirInputDeployerMutex") != Outcome::kCreated) ++refused;
  }
  stop = true;
  first.join();
  second.join();
  // At least one check ran, so the creates did not all happen with no check running.
  EXPECT_GT(checks.load(), 0);
  EXPECT_EQ(refused, 0) << "of " << kCreates << " creates beside " << checks.load() << " checks";
}

TEST(NamedMutexTest, BadNamesFail) {
  ScopedTestEnv env;
  // The empty name, the dot names and names holding a slash must all fail to create and read as
  // absent.
  for (const char* name : {"", ".", "..", "a/b", "../escape"}) {
    platform::NamedMutex mutex;
    EXPECT_EQ(mutex.Create(name), Outcome::kFailed) << name;
    EXPECT_FALSE(platform::NamedMutex::Exists(name)) << name;
  }
}

TEST(NamedMutexTest, RuntimeFolderIsPrivate) {
  ScopedTestEnv env;
  auto dir = platform::RuntimeDir();
  ASSERT_TRUE(dir);
  struct stat st {};
  ASSERT_EQ(stat(dir->c_str(), &st), 0);
  // Only the owner may read, write or enter the folder: the permission bits must be exactly 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(*dir, env.runtime_dir() / "TovirInput");
}

TEST(NamedMutexTest, RuntimeFolderThatIsALinkIsRefused) {
  ScopedTestEnv env;
  testing_support::TempDir elsewhere;
  // The expected folder is replaced by a link to another folder; RuntimeDir must refuse it rather
  // than follow it.
  std::filesystem::create_directory_symlink(elsewhere.path(), env.runtime_dir() / "TovirInput");
  EXPECT_FALSE(platform::RuntimeDir());
  platform::NamedMutex mutex;
  EXPECT_EQ(mutex.Create("TovirInputDeployerMutex"), Outcome::kFailed);
  // Nothing was created through the link in the folder it points to.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST(NamedMutexTest, RuntimeFolderOfAnotherUserIsRefused) {
  // Giving the folder to uid and gid 4242 needs root; RuntimeDir must then refuse a folder this
  // user does not own.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  ScopedTestEnv env;
  auto folder = env.runtime_dir() / "TovirInput";
  std::filesystem::create_directory(folder);
  ASSERT_EQ(chown(folder.c_str(), 4242, 4242), 0);
  EXPECT_FALSE(platform::RuntimeDir());
}

}  // namespace
