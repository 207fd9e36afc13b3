/*
 * Backs the user-configuration helpers: a per-thread registry of file locks, YAML output of engine
 * configuration trees, and loading a file into an engine configuration. UserConfigLock turns an id
 * into a file path with UserConfigPath, then into a lock file with LockFileOf. It counts nested
 * holders on one thread in ThreadHolds, so only the first holder takes the file lock and the last
 * one drops it. LoadUserConfigFile and SerializeConfig both reach the engine object through
 * Engined, and SerializeConfig walks the tree with EmitItem and EmitScalar.
 */
#include "config/user_config.h"

#include <rime/config/config_component.h>
#include <rime/config/config_types.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "base/utf16.h"
#include "config/engine.h"
#include "platform/file_lock.h"
#include "platform/paths.h"

namespace config {
namespace {

namespace fs = std::filesystem;

// One file lock held by this thread and how many UserConfigLock objects on the thread share it;
// the entry is erased, with its lock, when the count returns to zero.
struct Hold {
  platform::FileLock lock;
  int count = 0;
};

// The holds of this thread, by lock file.
std::map<std::string, Hold>& ThreadHolds() {
  // thread_local gives each thread its own map, so a second thread finds no entry and blocks on
  // the file lock as another process would.
  thread_local std::map<std::string, Hold> holds;
  return holds;
}

bool IsPlainCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '.';
}

void EmitScalar(const std::string& text, YAML::Emitter& out) {
  // Plain output is reserved for non-empty text made only of digits, ASCII letters, '_' and '.';
  // an empty string is double-quoted, since an empty plain scalar would read back as null rather
  // than as an empty text.
  bool plain = !text.empty();
  for (char c : text) plain = plain && IsPlainCharacter(static_cast<unsigned char>(c));
  // A YAML scalar cannot carry control characters unescaped (a block scalar would even turn
  // CR into LF).
  if (base::HasControlCharacters(text)) {
    // Escaping every character beyond ASCII is what makes the emitter escape DEL too.
    out << YAML::EscapeNonAscii << YAML::DoubleQuoted << text;
  } else if (plain) {
    out << text;
  } else {
    out << YAML::DoubleQuoted << text;
  }
}

void EmitItem(const rime::an<rime::ConfigItem>& item, YAML::Emitter& out) {
  // A missing item and a null item both become an explicit YAML null.
  if (!item || item->type() == rime::ConfigItem::kNull) {
    out << YAML::Null;
    return;
  }
  switch (item->type()) {
    case rime::ConfigItem::kScalar:
      EmitScalar(std::static_pointer_cast<rime::ConfigValue>(item)->str(), out);
      return;
    case rime::ConfigItem::kList: {
      auto list = std::static_pointer_cast<rime::ConfigList>(item);
      out << YAML::BeginSeq;
      for (std::size_t i = 0; i < list->size(); ++i) EmitItem(list->GetAt(i), out);
      out << YAML::EndSeq;
      return;
    }
    case rime::ConfigItem::kMap: {
      auto map = std::static_pointer_cast<rime::ConfigMap>(item);
      out << YAML::BeginMap;
      for (auto& [key, value] : *map) {
        out << YAML::Key;
        // Keys go through the same quoting rules as values, so a key with spaces or non-ASCII text
        // is double-quoted.
        EmitScalar(key, out);
        out << YAML::Value;
        EmitItem(value, out);
      }
      out << YAML::EndMap;
      return;
    }
    default:
      out << YAML::Null;
  }
}

// The lock file of a user configuration file: in the runtime folder, so that the user data
// folder holds nothing but the engine's files, named after the configuration's full path
// (FNV-1a), so that each user data folder has its own; beside the file when there is no
// runtime folder.
fs::path LockFileOf(const fs::path& file) {
  std::optional<fs::path> runtime = platform::RuntimeDir();
  // Without a runtime folder the lock sits beside the file: /data/user.yaml is locked through
  // /data/user.yaml.lock.
  if (!runtime) return file.string() + ".lock";
  // 64-bit FNV-1a over the path's bytes: start from the offset basis, then for each byte xor it in
  // and multiply by the prime; %016llx pads the hash to 16 hex digits.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : file.string()) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "UserConfig.%016llx.lock",
                static_cast<unsigned long long>(hash));
  return *runtime / name;
}

rime::Config* Engined(RimeConfig* config) {
  return config != nullptr ? static_cast<rime::Config*>(config->ptr) : nullptr;
}

}  // namespace

fs::path UserConfigPath(const std::string& id) {
  // Where the engine itself keeps user configurations.
  RimeApi* api = Engine();
  // The engine's own answer wins; an engine without that entry point, or one that reports an empty
  // directory, falls back to EngineUserDataDir.
  const char* engine_dir =
      api != nullptr && api->get_user_data_dir != nullptr ? api->get_user_data_dir() : nullptr;
  std::string dir = engine_dir != nullptr && *engine_dir != '\0' ? engine_dir : EngineUserDataDir();
  if (dir.empty() || id.empty()) return {};
  return fs::path(dir) / (id + ".yaml");
}

UserConfigLock::UserConfigLock(const std::string& id) {
  fs::path file = UserConfigPath(id);
  if (file.empty()) return;
  std::string key = LockFileOf(file).string();
  auto& holds = ThreadHolds();
  auto it = holds.find(key);
  if (it == holds.end()) {
    Hold hold;
    if (hold.lock.Lock(key, platform::FileLock::Mode::kExclusive,
                       platform::FileLock::Wait::kBlock) != platform::FileLock::Result::kLocked) {
      // On failure key_ stays empty, so held() is false and the destructor leaves the map alone.
      return;
    }
    it = holds.emplace(key, std::move(hold)).first;
  }
  // Nested holders on this thread only raise the count; the file lock is taken once, by the first
  // holder.
  ++it->second.count;
  key_ = std::move(key);
}

UserConfigLock::~UserConfigLock() {
  if (key_.empty()) return;
  auto& holds = ThreadHolds();
  auto it = holds.find(key_);
  // The entry is looked up again by key; erasing it when the last holder goes destroys the Hold
  // and its FileLock.
  if (it != holds.end() && --it->second.count == 0) holds.erase(it);
}

UserConfigLoad LoadUserConfigFile(const fs::path& file, RimeConfig* config) {
  rime::Config* engine_config = Engined(config);
  if (engine_config == nullptr) return UserConfigLoad::kUnreadable;
  std::error_code ec;
  // symlink_status does not follow links, so only a path with nothing there counts as missing; a
  // dangling link goes on to the open and is reported unreadable.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
    return UserConfigLoad::kMissing;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return UserConfigLoad::kUnreadable;
  std::ostringstream text;
  // The whole file is read into memory first, so a read error (bad()) is told apart from a parse
  // error in LoadFromStream.
  text << in.rdbuf();
  if (in.bad()) return UserConfigLoad::kUnreadable;
  std::istringstream stream(text.str());
  if (!engine_config->LoadFromStream(stream)) return UserConfigLoad::kMalformed;
  rime::an<rime::ConfigItem> root = engine_config->GetItem("");
  // An empty file leaves a null root, which is accepted as an empty configuration; a top-level
  // scalar or list is not.
  if (root && root->type() != rime::ConfigItem::kMap && root->type() != rime::ConfigItem::kNull) {
    return UserConfigLoad::kMalformed;
  }
  return UserConfigLoad::kLoaded;
}

std::string SerializeConfig(RimeConfig* config) {
  rime::Config* engine_config = Engined(config);
  if (engine_config == nullptr) return {};
  rime::an<rime::ConfigItem> root = engine_config->GetItem("");
  // A configuration with no root or a null root serializes to an empty string rather than to a
  // YAML null.
  if (!root || root->type() == rime::ConfigItem::kNull) return {};
  YAML::Emitter out;
  EmitItem(root, out);
  // The emitter's text has no final line break, so one is appended.
  return std::string(out.c_str()) + "\n";
}

}  // namespace config
