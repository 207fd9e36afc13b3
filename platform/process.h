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

}  // namespace platform
