/*
 * Tests DeployerLock and MaintenanceScope in the test process, with the message box replaced by a
 * recorder. A lock created while another owner holds the deployer mutex reports kBusy and shows
 * the given message once; with std::nullopt it shows nothing. A lock taken freely reports kHeld
 * until Release, which deletes the named mutex. A runtime folder that cannot be used gives
 * kFailed, also without a message.
 */
#include "deployment/instance_mutex.h"

#include <gtest/gtest.h>

#include "deployment/maintenance.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

using State = deployment::DeployerLock::State;

TEST(DeployerLockTest, BusyShowsTheCallersMessageOnce) {
  testing_support::ScopedTestEnv env;
  testing_support::MutexHolder other(deployment::kDeployerMutexName);
  ASSERT_TRUE(other.ready());
  testing_support::RecordingMessageBox boxes;
  // With no message, a busy lock records no box at all.
  deployment::DeployerLock silent(std::nullopt);
  EXPECT_EQ(silent.state(), State::kBusy);
  EXPECT_TRUE(boxes.shown.empty());
  deployment::DeployerLock busy(deployment::kMsgSystemBusy);
  EXPECT_EQ(busy.state(), State::kBusy);
  // A busy lock must not report held, so callers cannot go on as if they owned the mutex.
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
    deployment::DeployerLock lock(deployment::kMsgSystemBusy);
    EXPECT_EQ(lock.state(), State::kHeld);
    EXPECT_TRUE(lock.held());
    EXPECT_TRUE(platform::NamedMutex::Exists(deployment::kDeployerMutexName));
    // Release moves the state to kReleased, and the mutex must no longer exist, which lets another
    // process take it.
    lock.Release();
    EXPECT_EQ(lock.state(), State::kReleased);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(platform::NamedMutex::Exists(deployment::kDeployerMutexName));
  }
  {
    // A finished scope no longer says it holds the lock.
    deployment::MaintenanceScope scope(std::nullopt);
    EXPECT_TRUE(scope.held());
    // Finish must end the scope's hold before the scope is destroyed.
    scope.Finish();
    EXPECT_FALSE(scope.held());
    EXPECT_FALSE(platform::NamedMutex::Exists(deployment::kDeployerMutexName));
  }
  // A runtime folder that cannot be used: the lock fails without a message.
  std::filesystem::remove_all(env.runtime_dir());
  // A file in place of the runtime folder keeps the mutex from being created at all.
  testing_support::WriteFile(env.runtime_dir(), "not a folder");
  deployment::DeployerLock failed(deployment::kMsgSystemBusy);
  EXPECT_EQ(failed.state(), State::kFailed);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
