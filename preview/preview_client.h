// The settings window's side of the preview: a scratch folder of its own, the preview
// engine process started on it, and the requests and replies of protocol.h. Nothing here
// blocks: replies are collected when the channel is readable (fd()).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "preview/protocol.h"

namespace preview {

// The program's command line of the preview engine.
inline constexpr const char kTryToken[] = "/try";
inline constexpr const char kServeOption[] = "--serve";

class PreviewClient {
 public:
  struct Setup {
    // The program to start as "PROGRAM /try --serve".
    std::filesystem::path program;
    std::string user_dir;
    std::string shared_dir;
    // Use the copied compiled data as it is (the deployed state) instead of deploying.
    bool keep_deployed = false;
    std::vector<CustomFile> files;
  };

  PreviewClient() = default;
  ~PreviewClient() { Close(); }
  PreviewClient(const PreviewClient&) = delete;
  PreviewClient& operator=(const PreviewClient&) = delete;

  // Makes the scratch folder, starts the engine process and asks it to open the preview.
  // False, with the reason in error(), when the folder or the process could not be made.
  bool Start(const Setup& setup);
  bool running() const { return child_.has_value(); }
  // The engine process; 0 when not running.
  pid_t engine_pid() const { return child_ ? child_->pid : 0; }
  const std::filesystem::path& scratch() const { return scratch_; }
  const std::string& error() const { return error_; }

  // New pending customisation files. Sent at once unless an open or an update is still on
  // its way; then only the newest set is kept and sent when that one is answered.
  void Apply(std::vector<CustomFile> files);
  void Key(int code, int mask);
  void Keys(const std::string& keys);
  void Select(int index);
  void Clear();
  void SelectSchema(const std::string& id);

  // The channel to watch for replies; -1 when not running.
  int fd() const { return child_ ? child_->channel : -1; }
  // The replies that have arrived, in order (never waits). When the engine process has
  // gone, one last reply says so, the client stops running and the scratch folder goes.
  std::vector<Snapshot> Poll();
  // Waits up to `timeout_ms` until the reply to a request of kind `op` arrives; returns
  // every reply read meanwhile, that one last (tests and benchmarks).
  std::vector<Snapshot> WaitFor(Request::Op op, int timeout_ms);
  // An open or an update is unanswered, or one is waiting to be sent.
  bool updating() const { return updates_in_flight_ > 0 || queued_files_.has_value(); }
  // A request of any kind is unanswered, or an update is waiting to be sent.
  bool busy() const { return unanswered_ > 0 || queued_files_.has_value(); }

  // Ends the engine process (at once when it does not end by itself within a moment) and
  // removes the scratch folder.
  void Close();

 private:
  bool Send(Request request);
  void SendApply(std::vector<CustomFile> files);
  void Lost(std::vector<Snapshot>* out);

  std::optional<platform::ChildChannel> child_;
  std::filesystem::path scratch_;
  std::string error_;
  LineBuffer lines_;
  long next_id_ = 1;
  int updates_in_flight_ = 0;
  int unanswered_ = 0;  // requests sent and not answered yet
  std::optional<std::vector<CustomFile>> queued_files_;
};

}  // namespace preview
