// The program's exit codes. The system keeps 8 bits of a process's exit code, so a caller
// sees -10 as 246, -1 as 255 and -20 as 236.
#pragma once

namespace base {

// The first token is not one the program knows.
inline constexpr int kExitUnrecognised = -10;
// Another instance or operation is running, or a lock could not be taken.
inline constexpr int kExitRefused = 1;
// The engine (or its levers module) is missing or cannot be set up.
inline constexpr int kExitEngineMissing = -1;
// A mode whose handler this build does not have yet.
inline constexpr int kExitNotAvailable = -20;

// Says on stderr that `what` is not available in this build and returns kExitNotAvailable.
int NotAvailable(const char* what);

}  // namespace base
