/*
 * Tests the waiting dialog, a modal that stays up until a worker thread ends or an atomic flag
 * becomes 1, and then returns a verdict. In the cases here, a worker exit code of 0 gives 1 and
 * the nonzero codes give 2. Each WhenModalShown callback runs while the modal is up, so it can
 * check the message label and animation, or try to close the dialog, before the wait ends. The
 * last test covers RunBusyOperation, which runs a callable away from the UI thread and hands back
 * both the callable's result and the error text it wrote.
 */
#include "settings_ui/waiting_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/ui_support.h"
#include "ui_toolkit/controls.h"

namespace {

using settings_ui::CWaitingDlg;
using settings_ui::WorkerThread;
using testing_support::WhenModalShown;

// Blocks only the calling thread, so a worker can sleep while the UI thread keeps running the
// modal loop.
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One worker scenario: how long the worker sleeps, the code it returns, and what RunModal must
// return for it.
struct WorkerCase {
  const char* name;
  int run_ms;
  int exit_code;
  int result;
};

class WaitingDlgWorkerTest : public testing::TestWithParam<WorkerCase> {
 protected:
  void SetUp() override { testing_support::EnsureQtApplication(); }
};

TEST_P(WaitingDlgWorkerTest, EndsWhenTheWorkerEndsWithItsVerdict) {
  const auto& c = GetParam();
  WorkerThread worker([&] {
    Sleep(c.run_ms);
    return c.exit_code;
  });
  CWaitingDlg dialog(&worker, "正在导入，请稍候");
  bool showing = false;
  // The test expects the label and animation to be visible even in the 0 ms cases, so the dialog
  // must not end before its modal window has appeared.
  WhenModalShown check([&](QWidget*) {
    showing = dialog.Control<QLabel>("waiting_msg")->isVisible() &&
              dialog.Control<QLabel>("waiting_msg")->text() == "正在导入，请稍候" &&
              dialog.Control<ui_toolkit::AnimationView>("wait_animate")->isVisible();
  });
  EXPECT_EQ(dialog.RunModal(), c.result);
  EXPECT_TRUE(worker.Ended());
  EXPECT_TRUE(check.ran());
  EXPECT_TRUE(showing) << "the animation and the message show while the worker runs";
}

// Exit code 0 maps to 1, while 7 and -1 both map to 2; the last lambda names each instance after
// its case.
INSTANTIATE_TEST_SUITE_P(Workers, WaitingDlgWorkerTest,
                         testing::Values(WorkerCase{"QuickSuccess", 0, 0, 1},
                                         WorkerCase{"QuickFailure", 0, 7, 2},
                                         WorkerCase{"SuccessAfterSeveralPolls", 1200, 0, 1},
                                         WorkerCase{"FailureAfterAPoll", 700, -1, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WaitingDlg, TheDoneFlagVariantEndsWithOneOnceTheFlagIsSet) {
  testing_support::EnsureQtApplication();
  // The flag variant takes an atomic int and ends with 1 once the thread sets it, 700 ms after the
  // start.
  std::atomic<int> done{0};
  std::thread worker([&] {
    Sleep(700);
    done = 1;
  });
  CWaitingDlg dialog(&done);
  EXPECT_EQ(dialog.RunModal(), 1);
  EXPECT_EQ(done.load(), 1);
  // The thread is joined before it goes out of scope, because destroying a joinable std::thread
  // calls std::terminate.
  worker.join();
}

TEST(WaitingDlg, TheUserCannotEndTheWait) {
  testing_support::EnsureQtApplication();
  std::atomic<bool> release{false};
  WorkerThread worker([&] {
    while (!release) Sleep(5);
    return 0;
  });
  CWaitingDlg dialog(&worker);
  bool still_open = false;
  WhenModalShown act([&](QWidget* modal) {
    modal->close();  // the window manager's close
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(modal, &escape);
    // The dialog is still visible after both the window close and the Escape key; release is only
    // set after this check.
    still_open = modal->isVisible();
    release = true;
  });
  EXPECT_EQ(dialog.RunModal(), 1);
  EXPECT_TRUE(act.ran());
  EXPECT_TRUE(still_open);
}

TEST(WaitingDlg, NothingToWaitForEndsAtTheFirstPollWithControlsHidden) {
  testing_support::EnsureQtApplication();
  // The cast selects the WorkerThread* constructor, because a bare nullptr would match the
  // atomic-flag pointer overload just as well.
  CWaitingDlg dialog(static_cast<WorkerThread*>(nullptr), "x");
  bool hidden = false;
  WhenModalShown check([&](QWidget*) {
    hidden = !dialog.Control<QLabel>("waiting_msg")->isVisible() &&
             !dialog.Control<ui_toolkit::AnimationView>("wait_animate")->isVisible();
  });
  EXPECT_EQ(dialog.RunModal(), 1);
  EXPECT_TRUE(hidden);
}

TEST(BusyOperation, TheOpenerReadsTheWorkersResultAndErrorText) {
  testing_support::EnsureQtApplication();
  QThread* ui_thread = QThread::currentThread();
  QThread* worked_on = nullptr;
  auto outcome = settings_ui::RunBusyOperation(nullptr, [&](std::string* error) {
    worked_on = QThread::currentThread();
    Sleep(100);
    *error = "文件格式不对";
    return 0;
  });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.error, "文件格式不对");
  // The callable ran on a thread other than the UI thread.
  EXPECT_NE(worked_on, ui_thread);

  // The outcome variable is reused here, so this checks that the error text comes back empty when
  // the callable writes none.
  outcome = settings_ui::RunBusyOperation(nullptr, [](std::string*) { return 3; });
  EXPECT_EQ(outcome.result, 3);
  EXPECT_EQ(outcome.error, "");
}

}  // namespace
