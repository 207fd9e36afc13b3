// The deferred-call queue of a window: work that runs on the window's thread after the
// event that asked for it has been handled, also when another thread asks.
//
// Posting appends the call to the list under the mutex and posts the queue's message (an
// event of type `message`, form 0) to the target window. When the window's thread handles
// a form-0 message it takes the whole list out under the mutex and runs it in the order of
// posting; calls posted meanwhile wait for their own message. A form-1 message carries one
// call and runs just that one.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <mutex>
#include <vector>

namespace settings_ui {

// The message number of the windows' deferred-call queues (WM_USER + 13).
inline constexpr int kDeferredCallMessage = 1037;

// The queue's message. Form 0 runs the posted list; form 1 runs the call it carries.
class DeferredCallEvent : public QEvent {
 public:
  DeferredCallEvent(int message, int form, std::function<void()> call = {})
      : QEvent(static_cast<QEvent::Type>(message)), form_(form), call_(std::move(call)) {}
  int form() const { return form_; }
  const std::function<void()>& call() const { return call_; }

 private:
  int form_;
  std::function<void()> call_;
};

class DeferredCallQueue : public QObject {
  Q_OBJECT

 public:
  DeferredCallQueue() = default;
  ~DeferredCallQueue() override;

  // Makes `target` (living on the window's thread) receive the queue's messages, of type
  // `message` (QEvent::User to QEvent::MaxUser). Calls posted before the set-up run at the
  // first message.
  void Setup(QObject* target, int message = kDeferredCallMessage);

  // From any thread: runs `call` later on the target's thread.
  void Post(std::function<void()> call);
  // From any thread: runs `call` alone on the target's thread, at once when called there,
  // otherwise when its message arrives.
  void Run(std::function<void()> call);

  // Handles a message of this queue; false for any other event.
  bool HandleMessage(QEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> calls_;
  QPointer<QObject> target_;
  int message_ = kDeferredCallMessage;
};

}  // namespace settings_ui
