// The client side of the input method service's socket: tells the service when engine data
// is being rewritten and when skins change.
//
// The service listens on a SOCK_SEQPACKET Unix socket, kPipeName in the runtime folder.
// A request is one message: a 12-byte little-endian header (command, parameter, session
// id) and an optional Cap'n Proto payload in the standard stream framing. The service
// answers each request with one message whose first 4 bytes are a 32-bit result. Every
// failure on the socket is silent: the caller goes on with its work.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vexo {

inline constexpr const char kPipeName[] = "TovirInputNamedPipe";

// Commands.
inline constexpr std::uint32_t kStartMaintenance = 0x8009;
inline constexpr std::uint32_t kEndMaintenance = 0x800A;
inline constexpr std::uint32_t kNotify = 0x8013;

// Notification codes of kNotify.
inline constexpr std::uint32_t kSkinListRebuilt = 1;     // no text
inline constexpr std::uint32_t kCurrentSkinChanged = 2;  // text: the new skin's GUID

inline constexpr std::size_t kBufferSize = 4096;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kPayloadSize = kBufferSize - kHeaderSize;

// Results of a command besides the service's own reply.
inline constexpr int kResultWriteFailed = -3;
inline constexpr int kResultReadFailed = 0;

// Connection attempts while the service's backlog is full, and the wait between them.
inline constexpr int kConnectAttempts = 10;
inline constexpr int kBusyWaitMs = 500;

// The socket's path: kPipeName in the runtime folder; nothing without a runtime folder.
std::optional<std::filesystem::path> PipePath();

class Client {
 public:
  // Prepares the buffers; does not connect.
  Client();
  // Closes the connection.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects unless connected already; whether the client is connected. A missing or
  // refusing service gives false at once; a full backlog is retried kConnectAttempts times,
  // waiting up to kBusyWaitMs for room before each further attempt.
  bool Connect();
  bool connected() const { return fd_.load() >= 0; }

  // Commands; only meaningful on a connected client. Each returns the service's 32-bit
  // result, kResultWriteFailed when the request could not be sent (nothing is sent when
  // the payload does not fit) or kResultReadFailed when no reply could be read.
  int StartMaintenance();
  int EndMaintenance();
  // Sends kNotify with `code`; with `text`, the payload carries it (UTF-8).
  int Notify(std::uint32_t code, const std::optional<std::string>& text = std::nullopt);

  // Closes the connection; closing twice does nothing.
  void Close();

 private:
  // Serialises the payload into the payload area; its length, or nothing when it does not
  // fit.
  std::optional<std::size_t> BuildPayload(const std::string& text);
  int Transact(std::uint32_t command, std::uint32_t parameter, std::size_t payload_size);

  std::uint32_t session_id_ = 0;
  std::atomic<int> fd_{-1};
  std::unique_ptr<std::array<unsigned char, kBufferSize>> send_buffer_;
  std::unique_ptr<std::array<unsigned char, kBufferSize>> receive_buffer_;
};

}  // namespace vexo
