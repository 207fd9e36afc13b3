/*
 * Checks app::DeployerLock. Constructing one tries to take the named deployer mutex and records
 * the outcome as held, busy or failed. Only when it finds the mutex busy and was given a non-empty
 * message does it show that message once in an information box.
 */
#include "app/instance_mutex.h"

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

using State = app::DeployerLock::State;

// The other holder takes the mutex first, so both locks built here find it busy.
TEST(DeployerLockTest, BusyShowsTheCallersMessageOnce) {
  testing_support::ScopedTestEnv env;
  testing_support::MutexHolder other(app::kDeployerMutexName);
  ASSERT_TRUE(other.ready());
  testing_support::RecordingMessageBox boxes;
  // An empty message keeps a busy lock silent.
  app::DeployerLock silent("");
  EXPECT_EQ(silent.state(), State::kBusy);
  EXPECT_TRUE(boxes.shown.empty());
  app::DeployerLock busy(app::kMsgSystemBusy);
  EXPECT_EQ(busy.state(), State::kBusy);
  EXPECT_FALSE(busy.held());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "系统忙，请稍候再试。");
  EXPECT_EQ(boxes.shown[0].title, "墨川输入法");
  EXPECT_EQ(boxes.shown[0].icon, platform::MbIcon::kInformation);
  EXPECT_EQ(boxes.shown[0].buttons, platform::MbButtons::kOk);
  EXPECT_EQ(boxes.shown[0].owner, nullptr);
}

TEST(DeployerLockTest, HeldUntilReleasedAndFailureIsSilent) {
  testing_support::ScopedTestEnv env;
  testing_support::RecordingMessageBox boxes;
  {
    // A lock that is held keeps the named mutex in existence until Release drops it.
    app::DeployerLock lock(app::kMsgSystemBusy);
    EXPECT_EQ(lock.state(), State::kHeld);
    EXPECT_TRUE(platform::NamedMutex::Exists(app::kDeployerMutexName));
    lock.Release();
    EXPECT_FALSE(platform::NamedMutex::Exists(app::kDeployerMutexName));
  }
  // A runtime folder that cannot be used: the lock fails without a message.
  std::filesystem::remove_all(env.runtime_dir());
  // A file standing where the runtime folder belongs makes the lock fail rather than report busy,
  // and no box is shown.
  testing_support::WriteFile(env.runtime_dir(), "not a folder");
  app::DeployerLock failed(app::kMsgSystemBusy);
  EXPECT_EQ(failed.state(), State::kFailed);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
