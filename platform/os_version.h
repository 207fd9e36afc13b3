// The operating system version that version-dependent code paths test.
#pragma once

#include <optional>

namespace platform {

struct OsVersion {
  int major = 10;
  int minor = 0;
  int service_pack = 0;
};

// 10.0 unless a test injected another version.
OsVersion GetOsVersion();
// Compares major, minor and service pack, greater-or-equal.
bool OsVersionAtLeast(int major, int minor, int service_pack = 0);
void SetOsVersionForTesting(std::optional<OsVersion> version);

}  // namespace platform
