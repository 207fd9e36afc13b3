/*
 * Gathers the engine's error messages through a glog sink that is registered for exactly the
 * lifetime of an EngineErrorLog. The sink tracks the last config file the engine announced and
 * prefixes later YAML parse errors with that path. It keeps each distinct line once, in arrival
 * order. A mutex guards both fields because glog may call send while lines() is copying them.
 */
#include "config/engine_errors.h"

#include <glog/logging.h>

#include <algorithm>
#include <mutex>
#include <string_view>

namespace config {

class EngineErrorLog::Sink : public google::LogSink {
 public:
  void send(google::LogSeverity severity, const char* /*full_filename*/,
            const char* /*base_filename*/, int /*line*/, const google::LogMessageTime& /*time*/,
            const char* message, size_t message_len) override {
    std::string_view text(message, message_len);
    std::lock_guard lock(mutex_);
    // The engine says which file it opens before it reads it; a parse error that follows
    // does not name the file again.
    constexpr std::string_view kLoading = "loading config file '";
    if (text.rfind(kLoading, 0) == 0) {
      std::string_view path = text.substr(kLoading.size());
      // With no closing quote, the whole rest of the message becomes the path; the announcement
      // itself is never stored.
      current_file_ = std::string(path.substr(0, path.find('\'')));
      return;
    }
    if (severity < google::GLOG_ERROR) return;
    std::string entry(text);
    if (text.rfind("Error parsing YAML", 0) == 0 && !current_file_.empty()) {
      entry = current_file_ + ": " + entry;
    }
    if (std::find(lines_.begin(), lines_.end(), entry) == lines_.end()) lines_.push_back(entry);
  }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::string current_file_;
  std::vector<std::string> lines_;
};

EngineErrorLog::EngineErrorLog() : sink_(std::make_unique<Sink>()) {
  google::AddLogSink(sink_.get());
}

EngineErrorLog::~EngineErrorLog() { google::RemoveLogSink(sink_.get()); }

std::vector<std::string> EngineErrorLog::lines() const { return sink_->lines(); }

}  // namespace config
