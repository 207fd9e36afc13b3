// How the program keeps the engine's user configurations ("user", "skin_list",
// "symbol_history", ...) sound when several processes rewrite them: every read-modify-write
// of one configuration holds its lock file, a file that does not parse is never replaced,
// and a save replaces the whole file at once (a crash leaves the old or the new content).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <rime_api.h>

namespace config {

// The file of the user configuration `id` in the engine's user data directory; empty when
// the engine is not set up.
std::filesystem::path UserConfigPath(const std::string& id);

// Holds the lock of one user configuration between processes, from construction to
// destruction (waiting for another holder to finish). The lock is an exclusive flock on
// "UserConfig.<FNV-1a of the file's path, 16 hex digits>.lock" in the runtime folder. Holders
// nested on one thread share the hold; holders on different threads wait for each other like
// processes do.
class UserConfigLock {
 public:
  explicit UserConfigLock(const std::string& id);
  UserConfigLock(const UserConfigLock&) = delete;
  UserConfigLock& operator=(const UserConfigLock&) = delete;
  ~UserConfigLock();

  bool held() const { return !key_.empty(); }

 private:
  std::string key_;
};

// The outcome of reading a user configuration file into a configuration object.
enum class UserConfigLoad { kLoaded, kMissing, kUnreadable, kMalformed };

// Reads `file` into `config` (an object made with the engine's config_init). A file that
// is missing or empty gives an empty configuration; one whose content is not a YAML map
// is malformed.
UserConfigLoad LoadUserConfigFile(const std::filesystem::path& file, RimeConfig* config);

// The configuration as YAML text. Texts that YAML cannot carry as they are (control
// characters, DEL, C1 controls) are written as escaped double-quoted scalars, so that every
// text reads back equal.
std::string SerializeConfig(RimeConfig* config);

}  // namespace config
