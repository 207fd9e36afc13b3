/*
 * These tests check DeferredCallQueue. Posted calls are held in a list and run when a
 * kDeferredCallMessage reaches the QObject given to Setup, on that object's thread. An event
 * filter counts those messages before the queue handles them. Each recorded call logs its name
 * with the count at the moment it runs, so "b@1" means b ran during the first message. The tests
 * cover posting order, posts made during a run, posts from other threads, the immediate form Run,
 * and posts made before Setup.
 */
#include "settings_ui/deferred_calls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui_support.h"

namespace {

using settings_ui::DeferredCallQueue;
using settings_ui::kDeferredCallMessage;
using testing_support::ProcessEventsUntil;

// Counts the queue's messages as they reach the window, before the queue handles them.
class MessageCounter : public QObject {
 public:
  int count = 0;
  // The filter returns false so the event still goes on to the queue after being counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == static_cast<QEvent::Type>(kDeferredCallMessage)) ++count;
    return false;
  }
};

class DeferredCallsTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    queue_.Setup(&window_);
    window_.installEventFilter(&counter_);  // installed last, so it sees messages first
  }

  // Records a call together with the message that ran it.
  std::function<void()> Record(const std::string& name) {
    // The count is read when the call runs, not when it is posted. This ties each entry to the
    // message that ran it.
    return [this, name] { Log(name + "@" + std::to_string(counter_.count)); };
  }
  // Log and log() share one mutex, so writes and copies of the log never overlap, whichever thread
  // does them.
  void Log(const std::string& entry) {
    std::lock_guard lock(log_mutex_);
    log_.push_back(entry);
  }
  std::vector<std::string> log() {
    std::lock_guard lock(log_mutex_);
    return log_;
  }

  QObject window_;
  MessageCounter counter_;
  DeferredCallQueue queue_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

TEST_F(DeferredCallsTest, PostedCallsWaitForTheMessageThenRunInPostingOrder) {
  queue_.Post(Record("a"));
  queue_.Post(Record("b"));
  queue_.Post(Record("c"));
  EXPECT_TRUE(log().empty()) << "nothing runs inside the posting";
  ASSERT_TRUE(ProcessEventsUntil([&] { return counter_.count == 3; }));
  // The first message takes the whole list; the two later ones find it empty.
  EXPECT_EQ(log(), (std::vector<std::string>{"a@1", "b@1", "c@1"}));
}

TEST_F(DeferredCallsTest, ACallPostedDuringARunGoesToTheNextMessage) {
  // This call posts d while the list is being run. d must not join that run; it waits for the
  // message its own Post sent, which gives "d@2".
  queue_.Post([this] {
    Log("a@" + std::to_string(counter_.count));
    queue_.Post(Record("d"));
  });
  queue_.Post(Record("b"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return log().size() == 3; }));
  EXPECT_EQ(log(), (std::vector<std::string>{"a@1", "b@1", "d@2"}));
}

TEST_F(DeferredCallsTest, CallsPostedFromOtherThreadsRunOnTheWindowThreadInTheirOrder) {
  constexpr int kCalls = 200;
  QThread* ui_thread = QThread::currentThread();
  std::vector<std::pair<int, int>> runs;  // (poster, index), only touched on the UI thread
  bool all_on_ui_thread = true;
  // Two threads post 200 calls each at the same time. The calls record their order, and whether
  // they ran on the UI thread.
  auto poster = [&](int id) {
    for (int i = 0; i < kCalls; ++i) {
      queue_.Post([&, id, i] {
        all_on_ui_thread = all_on_ui_thread && QThread::currentThread() == ui_thread;
        runs.emplace_back(id, i);
      });
    }
  };
  std::thread first(poster, 1), second(poster, 2);
  first.join();
  second.join();
  // Posting finished before any event processing, so all 400 calls run only here, on the test's
  // own thread.
  ASSERT_TRUE(ProcessEventsUntil([&] { return runs.size() == 2 * kCalls; }));
  EXPECT_TRUE(all_on_ui_thread);
  // Indexed by poster id 1 or 2; slot 0 is unused. Each poster's indices must come back as 0, 1, 2
  // and so on, even when the two threads' calls interleave.
  int next[3] = {0, 0, 0};
  for (auto [id, i] : runs) {
    EXPECT_EQ(i, next[id]) << "poster " << id;
    next[id] = i + 1;
  }
}

TEST_F(DeferredCallsTest, TheSecondFormRunsItsOneCallAtOnceBesideTheList) {
  queue_.Post(Record("listed"));
  // Run from the window's thread runs its call at once, before the listed call posted earlier.
  queue_.Run([this] { Log("direct"); });
  EXPECT_EQ(log(), std::vector<std::string>{"direct"});
  ASSERT_TRUE(ProcessEventsUntil([&] { return log().size() == 2; }));
  // The counter saw Run's message first, so the earlier listed call runs only at the next message
  // and logs "listed@2".
  EXPECT_EQ(log()[1], "listed@2") << "the direct call was the first message";

  // From another thread the call waits for its message, and runs on the window's thread.
  QThread* ran_on = nullptr;
  // join returns while ran_on is still null. Run from another thread queues its call and returns
  // without waiting for it to run.
  std::thread([&] { queue_.Run([&] { ran_on = QThread::currentThread(); }); }).join();
  EXPECT_EQ(ran_on, nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&] { return ran_on != nullptr; }));
  EXPECT_EQ(ran_on, QThread::currentThread());
}

TEST(DeferredCallQueue, CallsPostedBeforeTheSetUpRunAtTheFirstMessage) {
  testing_support::EnsureQtApplication();
  QObject window;
  DeferredCallQueue queue;
  bool ran = false;
  // This call is posted before any window is set.
  queue.Post([&] { ran = true; });
  QCoreApplication::processEvents();
  // With no window there is nothing to deliver a message to, so processEvents runs nothing until
  // Setup.
  EXPECT_FALSE(ran);
  queue.Setup(&window);
  EXPECT_TRUE(ProcessEventsUntil([&] { return ran; }));
}

}  // namespace
