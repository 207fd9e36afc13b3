#include "platform/os_version.h"

#include <tuple>

namespace platform {
namespace {
std::optional<OsVersion> g_injected;
}

OsVersion GetOsVersion() { return g_injected.value_or(OsVersion{}); }

bool OsVersionAtLeast(int major, int minor, int service_pack) {
  OsVersion v = GetOsVersion();
  return std::tie(v.major, v.minor, v.service_pack) >= std::tie(major, minor, service_pack);
}

void SetOsVersionForTesting(std::optional<OsVersion> version) { g_injected = version; }

}  // namespace platform
