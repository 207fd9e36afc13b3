// The engine's shared data directory, the user data directory and the product's folder in
// the per-user application data area.
#pragma once

#include <string>

namespace base {

// Registry key (HKEY_CURRENT_USER) of the product's values.
inline constexpr const char kProductRegistryKey[] = "Software\\TovirInput";
// REG_SZ value naming the user data directory.
inline constexpr const char kRimeUserDirValue[] = "RimeUserDir";

// The user data directory: "RimeUserDir" when it is a non-empty REG_SZ of at most 259
// characters, else AppDataDir(true). No trailing separator. Empty when neither exists.
std::string UserDataDir();

// The engine's shared data directory: "data" beside the executable.
std::string SharedDataDir();

// <data home>/TovirInput, made (with its parents) when `create` is set and it is missing;
// empty when no data home can be found.
std::string AppDataDir(bool create);

// Opens a web address with the desktop; an address that does not begin with "http" gets
// "http://" in front of it. Returns whether a browser could be started.
bool OpenUrl(const std::string& text);

}  // namespace base
