/*
 * Wraps the engine's C config API. ConfigRef reads and writes through a borrowed RimeConfig, and
 * every call yields false, zero or empty when the engine or the handle is missing. Config owns a
 * RimeConfig and may be tied to a locked user file, which Close writes back atomically only if its
 * serialised text changed. CustomSettings drives the levers customisation object. After a
 * successful save, it moves the custom file's modification time forward when that time equals the
 * recorded build time.
 */
#include "config/rime_config.h"

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <iostream>
#include <string_view>

#include "config/engine.h"
#include "config/user_config.h"
#include "platform/atomic_file.h"

namespace config {
namespace {

// Where a user configuration is saved: the file itself, or the file a symbolic link in its
// place points to (a user may keep it elsewhere), which the rename must not replace.
std::filesystem::path SaveTarget(const std::filesystem::path& file) {
  // Any error from either filesystem call falls back to the given path.
  std::error_code ec;
  if (!std::filesystem::is_symlink(file, ec)) return file;
  std::filesystem::path target = std::filesystem::canonical(file, ec);
  return ec ? file : target;
}

}  // namespace

std::string CustomName(const std::string& config_id) {
  constexpr std::string_view kSchema = ".schema";
  // The length test keeps an id that is exactly ".schema" unchanged. For example, "pinyin.schema"
  // gives "pinyin", while "default" stays "default".
  if (config_id.size() > kSchema.size() && config_id.ends_with(kSchema)) {
    return config_id.substr(0, config_id.size() - kSchema.size());
  }
  return config_id;
}

void MakeNewerThanLastBuild(const std::string& config_id) {
  const std::string dir = EngineUserDataDir();
  if (dir.empty()) return;
  const std::string name = CustomName(config_id) + ".custom";
  const std::string path = dir + "/" + name + ".yaml";
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return;
  int recorded = 0;
  Config built = Config::Open(config_id);
  // Without a recorded timestamp, or when the times already differ, the file is left untouched.
  if (!built.GetInt("__build_info/timestamps/" + name, &recorded)) return;
  // The engine rebuilds when a source's time differs from the one it recorded, in whole
  // seconds: a file saved again within the second of the last build looks unchanged.
  if (static_cast<long long>(st.st_mtime) != recorded) return;
  struct utimbuf times {};
  times.actime = st.st_atime;
  // For example, with a recorded time of 1000 and an mtime of 1000, the modification time becomes
  // 1001. That now differs from the record, so the next build picks the file up; the access time
  // is kept.
  times.modtime = static_cast<time_t>(recorded) + 1;
  utime(path.c_str(), &times);
}

bool ConfigRef::GetBool(const std::string& key, bool* value) const {
  RimeApi* api = Engine();
  Bool result = False;
  // The output is written only on success, so a caller's preset default survives a missing key.
  if (!api || !valid() || !api->config_get_bool(config_, key.c_str(), &result)) return false;
  *value = result != False;
  return true;
}

bool ConfigRef::GetInt(const std::string& key, int* value) const {
  RimeApi* api = Engine();
  int result = 0;
  if (!api || !valid() || !api->config_get_int(config_, key.c_str(), &result)) return false;
  *value = result;
  return true;
}

bool ConfigRef::GetString(const std::string& key, std::string* value) const {
  RimeApi* api = Engine();
  if (!api || !valid()) return false;
  const char* text = api->config_get_cstring(config_, key.c_str());
  // A null result leaves *value untouched.
  if (!text) return false;
  *value = text;
  return true;
}

std::size_t ConfigRef::ListSize(const std::string& key) const {
  RimeApi* api = Engine();
  return api && valid() ? api->config_list_size(config_, key.c_str()) : 0;
}

std::vector<std::string> ConfigRef::GetStringList(const std::string& key) const {
  std::vector<std::string> items;
  std::size_t size = ListSize(key);
  for (std::size_t i = 0; i < size; ++i) {
    // Items that cannot be read as strings are skipped, so the result can be shorter than
    // ListSize.
    std::string item;
    if (GetString(key + "/@" + std::to_string(i), &item)) items.push_back(std::move(item));
  }
  return items;
}

bool ConfigRef::SetBool(const std::string& key, bool value) {
  RimeApi* api = Engine();
  return api && valid() && api->config_set_bool(config_, key.c_str(), value ? True : False);
}

bool ConfigRef::SetInt(const std::string& key, int value) {
  RimeApi* api = Engine();
  return api && valid() && api->config_set_int(config_, key.c_str(), value);
}

bool ConfigRef::SetString(const std::string& key, const std::string& value) {
  RimeApi* api = Engine();
  return api && valid() && api->config_set_string(config_, key.c_str(), value.c_str());
}

bool ConfigRef::CreateList(const std::string& key) {
  RimeApi* api = Engine();
  return api && valid() && api->config_create_list(config_, key.c_str());
}

bool ConfigRef::LoadString(const std::string& yaml) {
  RimeApi* api = Engine();
  return api && valid() && api->config_load_string(config_, yaml.c_str());
}

// Starts with a RimeConfig whose ptr is null, which Close treats as nothing to close.
Config::Config() : owned_(std::make_unique<RimeConfig>()) {
  owned_->ptr = nullptr;
  config_ = owned_.get();
}

Config::Config(Config&& other) noexcept
    : ConfigRef(other.config_),
      owned_(std::move(other.owned_)),
      user_file_(std::move(other.user_file_)),
      loaded_text_(std::move(other.loaded_text_)),
      user_lock_(std::move(other.user_lock_)) {
  // The moved-from object keeps no handle or file, and its owned_ is already null, so its
  // destructor's Close neither saves nor closes anything.
  other.config_ = nullptr;
  other.user_file_.clear();
}

Config& Config::operator=(Config&& other) noexcept {
  if (this != &other) {
    // The current handle is closed first, and saved if it is tied to a changed user file, before
    // the other object's handle is taken over.
    Close();
    owned_ = std::move(other.owned_);
    config_ = owned_.get();
    user_file_ = std::move(other.user_file_);
    loaded_text_ = std::move(other.loaded_text_);
    user_lock_ = std::move(other.user_lock_);
    other.config_ = nullptr;
    other.user_file_.clear();
  }
  return *this;
}

Config::~Config() { Close(); }

void Config::Close() {
  if (owned_ && owned_->ptr) {
    if (!user_file_.empty()) {
      std::string text = SerializeConfig(owned_.get());
      // Comparing with the text captured at load skips writing when the content is unchanged, even
      // if setters ran and restored the same values.
      if (text != loaded_text_ &&
          !platform::WriteFileAtomically(SaveTarget(user_file_), text, 0644)) {
        std::cerr << "tovirinput-deployer: " << user_file_ << " could not be saved\n";
      }
    }
    // The engine handle is closed only after serialising, because serialising needs it open.
    if (RimeApi* api = Engine()) api->config_close(owned_.get());
    owned_->ptr = nullptr;
  }
  user_file_.clear();
  loaded_text_.clear();
  // The lock is released last, so the file stays locked until its save has finished.
  user_lock_.reset();
}

Config Config::Scratch() {
  Config config;
  if (RimeApi* api = Engine()) api->config_init(config.owned_.get());
  return config;
}

Config Config::Open(const std::string& id) {
  Config config;
  RimeApi* api = Engine();
  // A failed open leaves ptr null, so the Config is empty rather than partly open.
  if (api && !api->config_open(id.c_str(), config.owned_.get())) config.owned_->ptr = nullptr;
  return config;
}

Config Config::OpenUser(const std::string& id) {
  Config config;
  RimeApi* api = Engine();
  std::filesystem::path file = UserConfigPath(id);
  // Without an engine or a path, or when the lock cannot be held, an empty Config comes back and
  // nothing is read or written.
  if (api == nullptr || file.empty()) return config;
  auto lock = std::make_unique<UserConfigLock>(id);
  if (!lock->held()) return config;
  platform::RemoveLeftoverTemporaries(file);  // of saves killed before their rename
  api->config_init(config.owned_.get());
  const UserConfigLoad load = LoadUserConfigFile(file, config.owned_.get());
  // An unreadable or malformed file is closed without setting user_file_, so Close never writes
  // over it.
  if (load == UserConfigLoad::kUnreadable || load == UserConfigLoad::kMalformed) {
    std::cerr << "tovirinput-deployer: " << file.string()
              << (load == UserConfigLoad::kUnreadable ? " cannot be read"
                                                      : " is malformed (not a YAML map)")
              << "; it is left unchanged\n";
    api->config_close(config.owned_.get());
    config.owned_->ptr = nullptr;
    return config;
  }
  config.user_file_ = file.string();
  // The baseline is the engine's own serialisation, not the file's bytes, so a later save happens
  // only when the content changes.
  config.loaded_text_ = SerializeConfig(config.owned_.get());
  config.user_lock_ = std::move(lock);
  return config;
}

CustomSettings::CustomSettings(const std::string& config_id, const std::string& generator,
                               RimeLeversApi* levers)
    : levers_(levers ? levers : Levers()), id_(config_id), view_(std::make_unique<RimeConfig>()) {
  view_->ptr = nullptr;
  if (levers_) settings_ = levers_->custom_settings_init(id_.c_str(), generator.c_str());
}

CustomSettings::~CustomSettings() {
  if (settings_) levers_->custom_settings_destroy(settings_);
}

bool CustomSettings::Load() { return ok() && levers_->load_settings(settings_); }

bool CustomSettings::CustomizeBool(const std::string& key, bool value) {
  return ok() && levers_->customize_bool(settings_, key.c_str(), value ? True : False);
}

bool CustomSettings::CustomizeInt(const std::string& key, int value) {
  return ok() && levers_->customize_int(settings_, key.c_str(), value);
}

bool CustomSettings::CustomizeString(const std::string& key, const std::string& value) {
  return ok() && levers_->customize_string(settings_, key.c_str(), value.c_str());
}

bool CustomSettings::CustomizeItem(const std::string& key, const ConfigRef& value) {
  return ok() && value.valid() && levers_->customize_item(settings_, key.c_str(), value.get());
}

bool CustomSettings::Save() {
  if (!ok() || !levers_->save_settings(settings_)) return false;
  // The timestamp step runs only after a successful save; MakeNewerThanLastBuild derives the
  // ".custom.yaml" path from id_.
  MakeNewerThanLastBuild(id_);
  return true;
}

ConfigRef CustomSettings::config() {
  // The view is fetched once and cached, so later calls return the same RimeConfig.
  if (ok() && !view_->ptr) levers_->settings_get_config(settings_, view_.get());
  return ConfigRef(view_.get());
}

int PatchConfigValue(const std::string& config_id, const std::string& key,
                     const std::string& yaml) {
  Config value = Config::Scratch();
  if (!value.LoadString(yaml)) return -1;
  CustomSettings settings(config_id, kPatchGenerator);
  if (!settings.ok()) return -1;
  settings.Load();  // a missing customisation file is created by the save
  if (!settings.CustomizeItem(key, value)) return -1;
  // Returns 0 on success, and -1 for unparsable YAML, missing levers, a rejected item or a failed
  // save.
  return settings.Save() ? 0 : -1;
}

}  // namespace config
