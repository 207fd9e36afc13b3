/*
 * Runs closures on the thread of a target object by posting custom events to it and catching them
 * in an event filter installed on that target. Post adds to a mutex-guarded list and posts a
 * form-0 event, and the filter then runs the whole list. Run either sends a form-1 event at once
 * on the target's thread or posts it. Calls posted before Setup wait in the list until Setup posts
 * one event for them.
 */
#include "settings_ui/deferred_calls.h"

#include <QCoreApplication>
#include <QThread>

namespace settings_ui {

DeferredCallQueue::~DeferredCallQueue() {
  std::lock_guard lock(mutex_);
  if (target_) target_->removeEventFilter(this);
  target_ = nullptr;
}

void DeferredCallQueue::Setup(QObject* target, int message) {
  bool pending = false;
  {
    std::lock_guard lock(mutex_);
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    message_ = message;
    pending = !calls_.empty();
  }
  // Qt ignores an event filter that lives in a different thread from the watched object, so the
  // queue moves before installing itself.
  moveToThread(target->thread());
  target->installEventFilter(this);
  if (pending) QCoreApplication::postEvent(target, new DeferredCallEvent(message, 0));
}

void DeferredCallQueue::Post(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  // Posting under the lock keeps the target alive meanwhile: it is cleared under the lock.
  if (target_) QCoreApplication::postEvent(target_, new DeferredCallEvent(message_, 0));
}

void DeferredCallQueue::Run(std::function<void()> call) {
  std::unique_lock lock(mutex_);
  if (!target_) return;
  if (QThread::currentThread() == target_->thread()) {
    QObject* target = target_;
    DeferredCallEvent event(message_, 1, std::move(call));
    lock.unlock();
    QCoreApplication::sendEvent(target, &event);
    return;
  }
  QCoreApplication::postEvent(target_, new DeferredCallEvent(message_, 1, std::move(call)));
}

bool DeferredCallQueue::HandleMessage(QEvent* event) {
  if (event->type() != static_cast<QEvent::Type>(message_)) return false;
  auto* message = dynamic_cast<DeferredCallEvent*>(event);
  if (!message) return false;
  if (message->form() == 1) {
    if (message->call()) message->call()();
    return true;
  }
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(mutex_);
    // The list is swapped out under the lock and run unlocked, so a call may Post again without
    // deadlocking; its own message then runs it.
    calls.swap(calls_);
  }
  for (auto& call : calls) {
    if (call) call();
  }
  return true;
}

bool DeferredCallQueue::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_ && HandleMessage(event)) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace settings_ui
