/*
 * Implements the service client. Connect opens a SOCK_SEQPACKET Unix socket to the service,
 * retrying while its backlog is full, then makes it blocking with 5-second send and receive
 * timeouts. Every command goes through Transact, which writes the 12-byte little-endian header at
 * the front of send_buffer_, sends it together with any payload BuildPayload has already placed
 * behind it, and reads one reply. fd_ is atomic, so Connect and Close settle on a single
 * descriptor, and Close shuts the socket down to end any send or receive still waiting on it.
 */
#include "service_link/vexo_client.h"

#include <capnp/message.h>
#include <capnp/serialize.h>
#include <fcntl.h>
#include <kj/io.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <boost/interprocess/streams/bufferstream.hpp>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/paths.h"
#include "service_link/notify.capnp.h"

namespace vexo {
namespace {

// A service that stops answering must not hold the program forever.
constexpr int kIoTimeoutMs = 5000;

// Splits milliseconds into seconds and microseconds: 5000 gives 5 s and 0 µs, and 500 gives 0 s
// and 500000 µs. A failing setsockopt is ignored.
void SetTimeout(int fd, int option, int ms) {
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Least significant byte first, so 0x8013 becomes the bytes 13 80 00 00.
void PutU32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Lets Cap'n Proto's serialiser write into a standard stream.
class StreamOutput : public kj::OutputStream {
 public:
  explicit StreamOutput(std::ostream& out) : out_(out) {}
  // A write past the buffer's end sets the stream's error state instead of throwing, and
  // BuildPayload checks that state afterwards.
  void write(const void* buffer, size_t size) override {
    out_.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(size));
  }

 private:
  std::ostream& out_;
};

}  // namespace

std::optional<std::filesystem::path> PipePath() {
  auto dir = platform::RuntimeDir();
  if (!dir) return std::nullopt;
  return *dir / kPipeName;
}

Client::Client()
    : send_buffer_(std::make_unique<std::array<unsigned char, kBufferSize>>()),
      receive_buffer_(std::make_unique<std::array<unsigned char, kBufferSize>>()) {
  // Zeroed once here. BuildPayload clears the payload area and Transact clears the receive buffer
  // before each use.
  send_buffer_->fill(0);
  receive_buffer_->fill(0);
}

Client::~Client() { Close(); }

bool Client::Connect() {
  if (connected()) return true;
  auto path = PipePath();
  if (!path) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = path->native();
  // The path and its NUL must fit in sun_path; a longer path fails rather than being cut short.
  if (name.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);

  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    // The first attempt does not wait. Later ones block for at most kBusyWaitMs until the
    // service's backlog has room, then connect in the same call.
    const bool wait = attempt > 1;
    // SOCK_CLOEXEC keeps the descriptor out of child processes, and only the first attempt is
    // non-blocking.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return false;
    if (wait) SetTimeout(fd, SO_SNDTIMEO, kBusyWaitMs);
    int rc;
    do {
      rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    // Once connected, the socket is made blocking so that the timeouts set next apply to every
    // send and receive.
    if (rc == 0) {
      int flags = fcntl(fd, F_GETFL);
      if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return false;
      }
      SetTimeout(fd, SO_SNDTIMEO, kIoTimeoutMs);
      SetTimeout(fd, SO_RCVTIMEO, kIoTimeoutMs);
      int expected = -1;
      // If another caller stored a descriptor first, this one is closed and the existing
      // connection is kept.
      if (!fd_.compare_exchange_strong(expected, fd)) close(fd);  // connected meanwhile
      return true;
    }
    int error = errno;
    close(fd);
    // For a Unix socket, EAGAIN means the backlog is full, both for a non-blocking attempt and for
    // a blocking one whose send timeout ran out. Only that error is retried.
    if (error != EAGAIN) return false;  // no service, or it refuses
  }
  return false;
}

int Client::StartMaintenance() {
  // The session id is reset for maintenance commands; Transact sends it only with kNotify.
  session_id_ = 0;
  return Transact(kStartMaintenance, 0, 0);
}

int Client::EndMaintenance() {
  session_id_ = 0;
  return Transact(kEndMaintenance, 0, 0);
}

int Client::Notify(std::uint32_t code, const std::optional<std::string>& text) {
  std::size_t payload_size = 0;
  if (text) {
    auto size = BuildPayload(*text);
    // When the payload does not fit, nothing is sent.
    if (!size) return kResultWriteFailed;
    payload_size = *size;
  }
  return Transact(kNotify, code, payload_size);
}

std::optional<std::size_t> Client::BuildPayload(const std::string& text) {
  // The payload is built right after the header, so that header and payload go out from one buffer
  // in one message.
  char* area = reinterpret_cast<char*>(send_buffer_->data() + kHeaderSize);
  // Cleared so that no bytes from an earlier, longer payload remain.
  std::memset(area, 0, kPayloadSize);
  boost::interprocess::obufferstream out(area, kPayloadSize);
  capnp::MallocMessageBuilder message;
  auto root = message.initRoot<schema::NotifyArgument>();
  root.setKind(0);
  root.setText(capnp::Text::Reader(text.c_str(), text.size()));
  root.setReserved(0);
  StreamOutput output(out);
  capnp::writeMessage(output, message);
  if (!out) return std::nullopt;  // it did not fit
  return static_cast<std::size_t>(out.tellp());
}

int Client::Transact(std::uint32_t command, std::uint32_t parameter, std::size_t payload_size) {
  int fd = fd_.load();
  if (fd < 0) return kResultWriteFailed;
  unsigned char* header = send_buffer_->data();
  PutU32(header, command);
  PutU32(header + 4, parameter);
  PutU32(header + 8, command == kNotify ? session_id_ : 0);
  ssize_t sent;
  do {
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
    sent = send(fd, header, kHeaderSize + payload_size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent <= 0) return kResultWriteFailed;

  // The reply's first 4 bytes are the result; the rest of the message, if any, lands in
  // the receive buffer.
  unsigned char result[4] = {};
  receive_buffer_->fill(0);
  // Scatter read: the first 4 bytes go to result and up to kBufferSize more to receive_buffer_.
  // With SEQPACKET, one recvmsg takes one whole reply.
  iovec parts[2] = {{result, sizeof result}, {receive_buffer_->data(), kBufferSize}};
  msghdr reply{};
  reply.msg_iov = parts;
  reply.msg_iovlen = 2;
  ssize_t got;
  do {
    got = recvmsg(fd, &reply, 0);
  } while (got < 0 && errno == EINTR);
  // A closed socket (0 bytes), an error or timeout, or a reply shorter than 4 bytes all give
  // kResultReadFailed.
  if (got < static_cast<ssize_t>(sizeof result)) return kResultReadFailed;
  // Little-endian decoding, the reverse of PutU32.
  std::uint32_t value = std::uint32_t{result[0]} | std::uint32_t{result[1]} << 8 |
                        std::uint32_t{result[2]} << 16 | std::uint32_t{result[3]} << 24;
  return static_cast<int>(value);
}

void Client::Close() {
  // exchange hands the descriptor to only one caller, so repeated or concurrent calls close it
  // once.
  int fd = fd_.exchange(-1);
  if (fd >= 0) {
    shutdown(fd, SHUT_RDWR);  // ends any read or write still waiting on it
    close(fd);
  }
}

}  // namespace vexo
