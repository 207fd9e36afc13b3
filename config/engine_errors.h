// The engine's own error lines, gathered while an engine operation runs, so that a failed
// deployment can be shown to the user.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace config {

// Listens to the engine's log from construction to destruction. Every error the engine
// logs meanwhile becomes one line; an error about a file's content is prefixed with the
// file the engine was reading ("<path>: <message>"). Repeated lines are kept once.
class EngineErrorLog {
 public:
  EngineErrorLog();
  ~EngineErrorLog();
  EngineErrorLog(const EngineErrorLog&) = delete;
  EngineErrorLog& operator=(const EngineErrorLog&) = delete;

  std::vector<std::string> lines() const;

  class Sink;

 private:
  std::unique_ptr<Sink> sink_;
};

}  // namespace config
