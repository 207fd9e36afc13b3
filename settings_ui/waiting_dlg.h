// The busy window shown while a worker thread runs a long operation, and the pattern of
// running such an operation.
#pragma once

#include <QTimer>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "ui_toolkit/dialog.h"

namespace settings_ui {

// A worker thread that keeps the exit code of its work, like a thread handle: whether it
// has ended can be asked without waiting. Joined on destruction.
class WorkerThread {
 public:
  explicit WorkerThread(std::function<int()> work);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Whether the work has returned (a wait of 0 ms).
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // The value the work returned; meaningful once Ended().
  int ExitCode() const { return exit_code_; }
  void Join();

 private:
  std::atomic<bool> ended_{false};
  int exit_code_ = 0;
  std::thread thread_;
};

// The waiting dialog (layout "dlg_waiting"). Every 500 ms it looks at the worker thread, or
// failing one at the done flag: it ends with 1 when the thread has ended with 0, with 2 when
// it ended otherwise, and with 1 when the done flag is set. The user cannot close it.
class CWaitingDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  static constexpr int kPollTimer = 101;
  static constexpr int kPollPeriodMs = 500;

  CWaitingDlg(WorkerThread* thread, const QString& message = {}, bool topmost = false,
              QWidget* owner = nullptr);
  CWaitingDlg(const std::atomic<int>* done_flag, const QString& message = {}, bool topmost = false,
              QWidget* owner = nullptr);
  // Runs the dialog modally; returns 1 or 2.
  int RunModal();

 protected:
  void OnCancel() override {}  // only the worker ends the wait
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnPoll();
  bool HasWork() const { return thread_ != nullptr || done_flag_ != nullptr; }
  void ShowProgress();

  WorkerThread* thread_ = nullptr;
  const std::atomic<int>* done_flag_ = nullptr;
  QString message_;
  bool topmost_ = false;
  QTimer poll_;
  bool initialised_ = false;
};

// The outcome of a busy operation: its result (-1 until the operation sets one; below 1
// is a failure its opener reports) and an error text.
struct BusyOutcome {
  int result = -1;
  std::string error;
};

// Runs `operation` on a worker thread while the waiting dialog is shown over `owner`, and
// returns what the operation reported once it has ended.
BusyOutcome RunBusyOperation(QWidget* owner, std::function<int(std::string* error)> operation,
                             const QString& message = {});

}  // namespace settings_ui
