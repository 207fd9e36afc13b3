/*
 * Serves a fake service on a Unix SOCK_SEQPACKET socket from one background thread. The
 * test-facing methods read and write shared state under mutex_, while Serve polls an eventfd, the
 * listener and every connection; Wake writes the eventfd so a blocked poll returns and rereads
 * stop_ and accepting_. Each packet is handed to the optional handler, recorded, and answered by
 * the reply mode current at that moment, and changed_ is notified on every accept, message and
 * close so the Wait methods can return.
 */
#include "tests/support/service_peer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>

#include "service_link/vexo_client.h"

namespace testing_support {

// Closing a bound socket that never listened leaves its file behind, so connecting to it is
// refused.
bool LeaveStaleSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

// Only header words 0..2 decode; bytes 01 02 00 00 give Word(0) = 513.
std::uint32_t ServicePeer::Message::Word(std::size_t index) const {
  std::size_t at = index * 4;
  if (at + 4 > bytes.size() || index > 2) return 0;
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::vector<unsigned char> ServicePeer::Message::payload() const {
  if (bytes.size() <= 12) return {};
  return std::vector<unsigned char>(bytes.begin() + 12, bytes.end());
}

ServicePeer::ServicePeer(std::optional<std::filesystem::path> path, int backlog) {
  if (!path) path = vexo::PipePath();
  if (!path) throw std::runtime_error("no runtime folder for the service socket");
  path_ = *path;
  // A leftover socket file would make bind fail, so it is removed first.
  std::filesystem::remove(path_);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path_.native().size() >= sizeof address.sun_path) throw std::runtime_error("path too long");
  std::strcpy(address.sun_path, path_.c_str());
  listen_fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0 ||
      bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listen_fd_, backlog) != 0) {
    throw std::runtime_error("cannot listen on " + path_.string());
  }
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] { Serve(); });
}

// Descriptors close only after join, since Serve uses them until it sees stop_.
ServicePeer::~ServicePeer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  Wake();
  thread_.join();
  close(listen_fd_);
  close(wake_fd_);
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

void ServicePeer::Wake() {
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = write(wake_fd_, &one, sizeof one);
}

void ServicePeer::OnMessage(std::function<void(const Message&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void ServicePeer::SetReply(ReplyMode mode, std::uint32_t result, std::size_t extra_bytes) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  result_ = result;
  extra_bytes_ = extra_bytes;
}

void ServicePeer::SetAccepting(bool accepting) {
  {
    std::lock_guard lock(mutex_);
    accepting_ = accepting;
  }
  Wake();
}

std::vector<ServicePeer::Message> ServicePeer::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

bool ServicePeer::WaitForMessages(std::size_t count, int timeout_ms) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return messages_.size() >= count; });
}

int ServicePeer::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

bool ServicePeer::WaitForClosed(int count, int timeout_ms) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return closed_ >= count; });
}

void ServicePeer::Serve() {
  std::map<int, int> connections;  // fd -> connection number
  auto close_connection = [&](int fd) {
    close(fd);
    connections.erase(fd);
    std::lock_guard lock(mutex_);
    ++closed_;
    changed_.notify_all();
  };
  while (true) {
    bool accepting;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      accepting = accepting_;
    }
    // Without the listener in the set, new clients wait in the backlog.
    std::vector<pollfd> fds = {{wake_fd_, POLLIN, 0}};
    if (accepting) fds.push_back({listen_fd_, POLLIN, 0});
    for (const auto& [fd, number] : connections) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) {
      std::uint64_t count;
      // Draining the counter stops the eventfd from staying ready on the next poll.
      [[maybe_unused]] auto n = read(wake_fd_, &count, sizeof count);
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      int fd = fds[i].fd;
      if (fd == listen_fd_) {
        int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ReplyMode mode;
        {
          std::lock_guard lock(mutex_);
          connections[client] = ++accepted_;
          mode = mode_;
          changed_.notify_all();
        }
        // Closed outside the lock, as close_connection takes the non-recursive mutex_ itself.
        if (mode == ReplyMode::kCloseOnAccept) close_connection(client);
        continue;
      }
      Message message;
      message.connection = connections[fd];
      // Room for twice the client buffer, since SOCK_SEQPACKET discards whatever part of a packet
      // one recv cannot hold.
      message.bytes.resize(vexo::kBufferSize * 2);
      ssize_t n = recv(fd, message.bytes.data(), message.bytes.size(), 0);
      if (n <= 0) {
        close_connection(fd);
        continue;
      }
      message.bytes.resize(static_cast<std::size_t>(n));
      // The handler runs without the lock, so it may call SetReply or Messages; the message is
      // recorded after it, so a returning WaitForMessages sees its effects.
      std::function<void(const Message&)> handler;
      {
        std::lock_guard lock(mutex_);
        handler = handler_;
      }
      if (handler) handler(message);
      ReplyMode mode;
      std::vector<unsigned char> reply;
      {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
        mode = mode_;
        // result_ as 4 little-endian bytes plus extra_bytes_ zeros: 0x01020304 with 2 extra bytes
        // gives 04 03 02 01 00 00.
        reply.resize(4 + extra_bytes_, 0);
        for (int b = 0; b < 4; ++b) reply[b] = static_cast<unsigned char>(result_ >> (8 * b));
        changed_.notify_all();
      }
      if (mode == ReplyMode::kClose || mode == ReplyMode::kCloseOnAccept) {
        close_connection(fd);
        continue;
      }
      // kShort sends only the low 16 bits of the result.
      if (mode == ReplyMode::kShort) reply.resize(2);
      // MSG_NOSIGNAL keeps a departed client from raising SIGPIPE in the test process.
      send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
  }
  // Connections still open at stop are closed without counting in closed_.
  for (const auto& [fd, number] : connections) close(fd);
}

}  // namespace testing_support
