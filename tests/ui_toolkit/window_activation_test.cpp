// One About dialog across processes, on a private X server: a second start finds the first
// dialog by its title, brings it back and ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/desktop_windows.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"
#include "tests/ui_toolkit/x_client.h"

namespace {

using platform::DesktopWindow;
using testing_support::ScopedEnvVar;

constexpr char kAboutTitle[] = "关于墨川输入法";

// Checks done before each 20 ms sleep, so a condition that already holds returns true at once. It
// returns false once a check fails after the deadline has passed. The default waits 15 seconds.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 15000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A private X server with the About dialog of one program instance on it.
class AboutOnXTest : public testing::Test {
 protected:
  // The order matters. The fixture skips when Xvfb is absent, then starts the server, points
  // DISPLAY at it, and only then launches the first instance with "/about". Any step that fails
  // ends SetUp before the later steps run.
  void SetUp() override {
    if (!testing_support::XvfbServer::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed: cross-process window activation needs a private "
                      "X server (apt-get install xvfb)";
    }
    xvfb_.emplace();
    ASSERT_TRUE(xvfb_->running()) << "Xvfb did not start";
    display_.emplace("DISPLAY", xvfb_->display());
    first_.emplace(std::vector<std::string>{TOVIR_DEPLOYER_PATH, "/about"});
    // Waits until exactly one top-level window has the title and is shown. A second dialog, or one
    // that is never shown, counts as failure.
    ASSERT_TRUE(WaitFor([&] {
      auto found = platform::FindTopLevelWindows(kAboutTitle);
      return found.size() == 1 && platform::IsWindowShown(found[0]);
    })) << "the first About dialog did not appear";
    // Looked up again after the wait and kept as the handle that every test compares against.
    about_ = platform::FindTopLevelWindows(kAboutTitle)[0];
  }
  void TearDown() override {
    // first_ is empty when SetUp skipped or failed before the launch. Members are destroyed in
    // reverse order, so first_ goes before display_ and xvfb_.
    if (first_) first_->Kill();
  }

  testing_support::ScopedTestEnv env_;
  // Both variables are set to no value for the fixture's lifetime. They are declared before xvfb_
  // and display_, so they are set first and restored last.
  ScopedEnvVar no_platform_{"QT_QPA_PLATFORM", std::nullopt};
  ScopedEnvVar no_wayland_{"WAYLAND_DISPLAY", std::nullopt};
  std::optional<testing_support::XvfbServer> xvfb_;
  std::optional<ScopedEnvVar> display_;
  std::optional<testing_support::BackgroundProcess> first_;
  DesktopWindow about_ = 0;
};

TEST_F(AboutOnXTest, ASecondStartActivatesTheFirstDialogAndEnds) {
  EXPECT_EQ(platform::WindowTitle(about_), kAboutTitle);
  testing_support::OtherXClient user;
  ASSERT_TRUE(user.connected());
  // Leaves the dialog hidden while another client's window holds the focus, so the second start
  // has to do both: show the dialog and move the focus to it.
  DesktopWindow elsewhere = user.FocusOwnWindow();
  user.Hide(about_);
  ASSERT_TRUE(WaitFor([&] { return !platform::IsWindowShown(about_); }));
  ASSERT_EQ(platform::ForegroundWindow(), elsewhere);

  auto second = testing_support::RunDeployer({"/about"}, 20000);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  // A one-element list means the second start reused the first dialog and opened no window of its
  // own.
  EXPECT_EQ(platform::FindTopLevelWindows(kAboutTitle), std::vector<DesktopWindow>{about_})
      << "still exactly the first dialog";
  EXPECT_TRUE(platform::IsWindowShown(about_));
  EXPECT_EQ(platform::ForegroundWindow(), about_);
  // Signal 0 only tests whether the process still exists; nothing is delivered to it.
  EXPECT_EQ(kill(first_->pid(), 0), 0) << "the first instance keeps running";
}

// Each case pairs a bring-forward function with whether it is expected to move the keyboard focus
// to the window.
struct BringCase {
  const char* name;
  bool (*bring)(DesktopWindow);
  bool takes_focus;
};

class BringForwardTest : public AboutOnXTest, public testing::WithParamInterface<BringCase> {};

TEST_P(BringForwardTest, ShowsTheHiddenWindowAndMovesTheFocusOnlyWhenAsked) {
  testing_support::OtherXClient user;
  ASSERT_TRUE(user.connected());
  DesktopWindow elsewhere = user.FocusOwnWindow();
  user.Hide(about_);
  ASSERT_TRUE(WaitFor([&] { return !platform::IsWindowShown(about_); }));
  ASSERT_TRUE(GetParam().bring(about_));
  EXPECT_TRUE(platform::IsWindowShown(about_));
  EXPECT_EQ(platform::ForegroundWindow(), GetParam().takes_focus ? about_ : elsewhere);
}

// Test names come from each case's name field, for example the Activate case.
INSTANTIATE_TEST_SUITE_P(Ways, BringForwardTest,
                         testing::Values(BringCase{"Activate", platform::ActivateWindow, true},
                                         BringCase{"RaiseWithoutFocus",
                                                   platform::RaiseWindowWithoutFocus, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AboutOnXTest, OnlyWindowsOfTheNamedClassCount) {
  EXPECT_EQ(platform::FindTopLevelWindows(kAboutTitle, "tovirinput-deployer").size(), 1u);
  // The second argument narrows the search to one window class, so a foreign class finds nothing.
  EXPECT_TRUE(platform::FindTopLevelWindows(kAboutTitle, "SomeOtherProgram").empty());
  // A leading part of the dialog's title finds nothing.
  EXPECT_TRUE(platform::FindTopLevelWindows("关于").empty()) << "titles match whole";
}

}  // namespace
