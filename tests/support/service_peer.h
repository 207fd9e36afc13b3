// A stand-in for the input method service: a real SOCK_SEQPACKET server on its own thread
// that records every message it receives and answers each one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testing_support {

// Leaves a socket file at `path` that nobody listens on, as a service that died would.
bool LeaveStaleSocket(const std::filesystem::path& path);

class ServicePeer {
 public:
  struct Message {
    int connection = 0;  // 1 for the first accepted connection, 2 for the next, ...
    std::vector<unsigned char> bytes;

    // Little-endian words of the 12-byte header; 0 when the message is shorter.
    std::uint32_t Word(std::size_t index) const;
    std::uint32_t command() const { return Word(0); }
    std::uint32_t parameter() const { return Word(1); }
    std::vector<unsigned char> payload() const;
  };

  enum class ReplyMode {
    kResult,         // the result word followed by `extra_bytes` bytes
    kShort,          // 2 bytes only
    kClose,          // close the connection instead of answering
    kCloseOnAccept,  // close every connection as soon as it is accepted
  };

  // Listens on `path` (default: the service socket of the current environment, which
  // ScopedTestEnv makes private) with `backlog`, and serves on a thread.
  explicit ServicePeer(std::optional<std::filesystem::path> path = std::nullopt, int backlog = 16);
  ~ServicePeer();
  ServicePeer(const ServicePeer&) = delete;
  ServicePeer& operator=(const ServicePeer&) = delete;

  bool listening() const { return listen_fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

  // Runs on the peer's thread for every message, before the reply is sent.
  void OnMessage(std::function<void(const Message&)> handler);
  void SetReply(ReplyMode mode, std::uint32_t result = 0, std::size_t extra_bytes = 0);
  // While not accepting, new connections wait in the listener's backlog.
  void SetAccepting(bool accepting);

  std::vector<Message> Messages() const;
  // Waits until at least `count` messages have arrived.
  bool WaitForMessages(std::size_t count, int timeout_ms = 5000) const;
  int accepted() const;
  // Waits until the peer has closed at least `count` connections.
  bool WaitForClosed(int count, int timeout_ms = 5000) const;

 private:
  void Serve();
  void Wake();

  std::filesystem::path path_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stop_ = false;
  bool accepting_ = true;
  ReplyMode mode_ = ReplyMode::kResult;
  std::uint32_t result_ = 0;
  std::size_t extra_bytes_ = 0;
  std::function<void(const Message&)> handler_;
  std::vector<Message> messages_;
  int accepted_ = 0;
  int closed_ = 0;
};

}  // namespace testing_support
