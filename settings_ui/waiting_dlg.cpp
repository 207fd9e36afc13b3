#include "settings_ui/waiting_dlg.h"

#include <QLabel>

#include "ui_toolkit/controls.h"

namespace settings_ui {

WorkerThread::WorkerThread(std::function<int()> work)
    : thread_([this, work = std::move(work)] {
        exit_code_ = work();
        ended_.store(true, std::memory_order_release);
      }) {}

WorkerThread::~WorkerThread() { Join(); }

void WorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

CWaitingDlg::CWaitingDlg(WorkerThread* thread, const QString& message, bool topmost, QWidget* owner)
    : ui_toolkit::Dialog("dlg_waiting", owner),
      thread_(thread),
      message_(message),
      topmost_(topmost) {
  poll_.setInterval(kPollPeriodMs);
  connect(&poll_, &QTimer::timeout, this, &CWaitingDlg::OnPoll);
  // Window flags must be settled before the window is shown.
  if (topmost_) setWindowFlag(Qt::WindowStaysOnTopHint);
  Control<QLabel>("waiting_msg")->setText(message_);
}

CWaitingDlg::CWaitingDlg(const std::atomic<int>* done_flag, const QString& message, bool topmost,
                         QWidget* owner)
    : CWaitingDlg(static_cast<WorkerThread*>(nullptr), message, topmost, owner) {
  done_flag_ = done_flag;
}

int CWaitingDlg::RunModal() { return exec(); }

void CWaitingDlg::showEvent(QShowEvent* event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  ui_toolkit::Dialog::showEvent(event);
}

// Runs when the dialog is first shown: polling starts only once the modal loop runs, so
// that the dialog cannot end before it has begun.
void CWaitingDlg::OnInitDialog() {
  poll_.start();
  if (HasWork()) ShowProgress();
}

void CWaitingDlg::ShowProgress() {
  Control<ui_toolkit::AnimationView>("wait_animate")->show();
  Control<QLabel>("waiting_msg")->show();
}

void CWaitingDlg::OnPoll() {
  if (HasWork()) ShowProgress();
  if (thread_) {
    if (thread_->Ended()) {
      poll_.stop();
      done(thread_->ExitCode() == 0 ? 1 : 2);
    }
  } else if (done_flag_) {
    if (done_flag_->load() != 0) {
      poll_.stop();
      done(1);
    }
  } else {
    // Nothing to wait for: a dialog that nobody could end must not stay.
    poll_.stop();
    done(1);
  }
}

BusyOutcome RunBusyOperation(QWidget* owner, std::function<int(std::string* error)> operation,
                             const QString& message) {
  BusyOutcome outcome;
  WorkerThread worker([&] {
    outcome.result = operation(&outcome.error);
    return 0;
  });
  CWaitingDlg waiting(&worker, message, false, owner);
  waiting.RunModal();
  worker.Join();  // the dialog ends only after the worker, so this does not wait
  return outcome;
}

}  // namespace settings_ui
