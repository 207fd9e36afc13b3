// The operating system version that version-dependent code paths test.
#pragma once

#include <optional>

namespace platform {

struct OsVersion {
  int major = 10;
  int minor = 0;
  int service_pack = 0;
};

// The version a test injected; else the one the registry store names under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion (as Windows keeps it,
// so that a whole process can be run as on another version); else 10.0. Reads the
// HKEY_LOCAL_MACHINE hive: not to be called while an edit of that hive holds its lock.
OsVersion GetOsVersion();
// Compares major, minor and service pack, greater-or-equal.
bool OsVersionAtLeast(int major, int minor, int service_pack = 0);
void SetOsVersionForTesting(std::optional<OsVersion> version);

}  // namespace platform
