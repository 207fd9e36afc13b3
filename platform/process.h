// Starting other programs and waiting for them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starts `argv[0]` (searched on PATH when it has no "/") with the given arguments.
// Returns the process id, or nothing when the program could not be started.
std::optional<pid_t> StartProcess(const std::vector<std::string>& argv);

// Waits for a process started by StartProcess and returns its exit code as the process
// reported it (0..255), or -1 when it died from a signal or cannot be waited for.
int WaitProcess(pid_t pid);

// Starts a program and lets it run on its own; its exit is collected in the background.
bool StartDetached(const std::vector<std::string>& argv);

// A started program whose standard input and output are one end of a stream socket pair;
// `channel` is this process's end (close-on-exec, blocking).
struct ChildChannel {
  pid_t pid = 0;
  int channel = -1;
};
std::optional<ChildChannel> StartProcessWithChannel(const std::vector<std::string>& argv);

// Writes all of `data` to a channel end; false when the peer is gone (no SIGPIPE is raised).
bool SendAll(int channel, const std::string& data);

// Waits up to `timeout_ms` for a started process to end: its exit code as WaitProcess
// gives it, or nothing while it still runs.
std::optional<int> WaitProcessFor(pid_t pid, int timeout_ms);

// Ends a started process at once (SIGKILL) and collects it.
void KillProcess(pid_t pid);

}  // namespace platform
