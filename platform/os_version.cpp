/*
 * Answers which operating system version the program runs as. A version set by
 * SetOsVersionForTesting wins; otherwise the version is read from the HKEY_LOCAL_MACHINE hive
 * file's CurrentVersion key; otherwise the OsVersion defaults are used. StoredVersion does the
 * parsing, GetOsVersion picks the source, and OsVersionAtLeast compares field by field against it.
 * Every call without an injected version reads the hive file again.
 */
#include "platform/os_version.h"

#include <charconv>
#include <string>
#include <tuple>

#include "platform/registry.h"

namespace platform {
namespace {

// While this holds a value, the registry hive is not read at all; only SetOsVersionForTesting
// changes it.
std::optional<OsVersion> g_injected;

constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The version the registry store describes, as Windows keeps it: the numbers
// "CurrentMajorVersionNumber" and "CurrentMinorVersionNumber" (Windows 10 and later), else
// the text "CurrentVersion" ("6.1"); "CSDVersion" ("Service Pack 1") gives the service pack.
std::optional<OsVersion> StoredVersion() {
  RegistryHive hive = Registry::Default().Read(Hive::kLocalMachine);
  if (!hive.KeyExists(kCurrentVersionKey)) return std::nullopt;
  auto number = [&](const char* name) -> std::optional<int> {
    auto value = hive.GetValue(kCurrentVersionKey, name);
    if (!value || value->type != RegType::kDword) return std::nullopt;
    return static_cast<int>(value->dword);
  };
  auto text = [&](const char* name) -> std::string {
    auto value = hive.GetValue(kCurrentVersionKey, name);
    return value && value->type == RegType::kSz ? value->text : std::string();
  };
  OsVersion version;
  auto major = number("CurrentMajorVersionNumber");
  auto minor = number("CurrentMinorVersionNumber");
  // Both numbers must be DWORDs; if either is missing or has another type, the text form is parsed
  // instead.
  if (major && minor) {
    version.major = *major;
    version.minor = *minor;
  } else {
    const std::string current = text("CurrentVersion");
    const char* end = current.data() + current.size();
    // Example: "6.1" gives major 6 with `dot` on the '.', then minor 1. "6", "6x1" or an empty
    // string return nothing, so GetOsVersion falls back to the defaults.
    auto [dot, ec] = std::from_chars(current.data(), end, version.major);
    if (ec != std::errc() || dot == end || *dot != '.') return std::nullopt;
    if (std::from_chars(dot + 1, end, version.minor).ec != std::errc()) return std::nullopt;
  }
  const std::string pack = text("CSDVersion");
  // Takes the number after the last space, so "Service Pack 1" gives 1. With no space, or no
  // digits after it, from_chars leaves service_pack at 0.
  if (auto space = pack.rfind(' '); space != std::string::npos) {
    std::from_chars(pack.data() + space + 1, pack.data() + pack.size(), version.service_pack);
  }
  return version;
}

}  // namespace

OsVersion GetOsVersion() {
  if (g_injected) return *g_injected;
  return StoredVersion().value_or(OsVersion{});
}

bool OsVersionAtLeast(int major, int minor, int service_pack) {
  OsVersion v = GetOsVersion();
  // std::tie compares in order. At 6.1 SP1, (6, 1) and (5, 9) are true because major 6 > 5, while
  // (6, 2) is false.
  return std::tie(v.major, v.minor, v.service_pack) >= std::tie(major, minor, service_pack);
}

void SetOsVersionForTesting(std::optional<OsVersion> version) { g_injected = version; }

}  // namespace platform
