// Owners of the engine's configuration objects: configurations opened for reading or
// writing, scratch configurations, user configurations and the levers module's custom
// settings. Each owner releases its object when it goes out of scope.
//
// Text handed to the engine is UTF-8; keys are paths ("menu/page_size", "switches/@2/reset";
// "@next" appends a list element when writing, "@last" addresses the one appended last).
#pragma once

#include <rime_api.h>
#include <rime_levers_api.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace config {

class UserConfigLock;

// Generator ids signing the customisation files the program writes.
inline constexpr const char kSettingsGenerator[] = "settings";
inline constexpr const char kPatchGenerator[] = "rime_patch";

// A configuration handle owned elsewhere (for example by a CustomSettings object), with
// typed access. Reads leave the output untouched when the key is missing or holds another
// type, so callers preset the setting's default.
class ConfigRef {
 public:
  ConfigRef() = default;
  explicit ConfigRef(RimeConfig* config) : config_(config) {}

  bool valid() const { return config_ != nullptr && config_->ptr != nullptr; }
  RimeConfig* get() const { return config_; }

  bool GetBool(const std::string& key, bool* value) const;
  bool GetInt(const std::string& key, int* value) const;
  bool GetString(const std::string& key, std::string* value) const;
  // Number of elements of the list at `key`; 0 when it is missing or not a list.
  std::size_t ListSize(const std::string& key) const;
  // The string elements of the list at `key` ("key/@0", "key/@1", ...); elements that are
  // not strings are left out.
  std::vector<std::string> GetStringList(const std::string& key) const;

  bool SetBool(const std::string& key, bool value);
  bool SetInt(const std::string& key, int value);
  bool SetString(const std::string& key, const std::string& value);
  bool CreateList(const std::string& key);
  // Replaces the whole content with the YAML text; false when it does not parse.
  bool LoadString(const std::string& yaml);

 protected:
  RimeConfig* config_ = nullptr;
};

// A configuration this object opened and closes when it goes away.
class Config : public ConfigRef {
 public:
  // An empty configuration to fill and hand to CustomSettings::CustomizeItem.
  static Config Scratch();
  // The deployed (compiled) configuration `id` from the user data directory's "build".
  static Config Open(const std::string& id);
  // The user configuration `id` ("user", "skin_list", "symbol_history"): run-time state
  // kept beside the customisations and never deployed. Closing it stores its changes: the
  // whole file is replaced at once, and only when its content changed. From opening to
  // closing the configuration's lock is held (UserConfigLock), so read-modify-writes of
  // other processes wait. A file that cannot be read or does not parse as a YAML map is
  // not opened (said on stderr): nothing would be kept of it if it were rewritten.
  static Config OpenUser(const std::string& id);

  Config(Config&& other) noexcept;
  Config& operator=(Config&& other) noexcept;
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;
  ~Config();

  // Whether the configuration could be opened.
  bool ok() const { return valid(); }
  // Closes it now (stores a user configuration's changes).
  void Close();

 private:
  Config();
  std::unique_ptr<RimeConfig> owned_;
  // A user configuration's file, its content as loaded (serialised) and its lock.
  std::string user_file_;
  std::string loaded_text_;
  std::unique_ptr<UserConfigLock> user_lock_;
};

// The levers module's custom settings of one configuration: the deployed configuration to
// read from and the user's customisation file ("<id>.custom.yaml", or "<name>.custom.yaml"
// for "<name>.schema") to write to. Customisations reach disk with Save() and the input
// method with the next deployment.
class CustomSettings {
 public:
  // Creates the settings object; it is not loaded yet. `levers` null means Levers().
  explicit CustomSettings(const std::string& config_id,
                          const std::string& generator = kSettingsGenerator,
                          RimeLeversApi* levers = nullptr);
  CustomSettings(const CustomSettings&) = delete;
  CustomSettings& operator=(const CustomSettings&) = delete;
  ~CustomSettings();

  // Whether the levers module and the settings object are there.
  bool ok() const { return settings_ != nullptr; }
  const std::string& id() const { return id_; }
  RimeCustomSettings* get() const { return settings_; }

  // Loads the deployed configuration and the customisation file; false when the
  // customisation file does not exist yet (the object can still be customised and saved).
  bool Load();
  bool CustomizeBool(const std::string& key, bool value);
  bool CustomizeInt(const std::string& key, int value);
  bool CustomizeString(const std::string& key, const std::string& value);
  // Customises `key` with the whole content of `value` (a map or a list).
  bool CustomizeItem(const std::string& key, const ConfigRef& value);
  // Writes the customisation file when something was customised since the last save, and
  // makes sure the next deployment sees it as changed (MakeNewerThanLastBuild).
  bool Save();
  // The deployed configuration the object loaded, owned by the object.
  ConfigRef config();

 private:
  RimeLeversApi* levers_;
  std::string id_;
  RimeCustomSettings* settings_ = nullptr;
  std::unique_ptr<RimeConfig> view_;
};

// "<name>" of the customisation file "<name>.custom.yaml" of a configuration: a schema's
// customisation drops ".schema" ("vexo_pinyin" for "vexo_pinyin.schema").
std::string CustomName(const std::string& config_id);

// The engine tells a changed customisation file by its modification time in whole seconds.
// When the customisation file of `config_id` bears the very time that the last build of the
// configuration recorded for it (it was saved again within that second), its time is moved
// one second later, so that the next deployment compiles it.
void MakeNewerThanLastBuild(const std::string& config_id);

// Writes one value, given as YAML text, under `key` into the customisation of
// `config_id`, signed by kPatchGenerator. 0 on success; -1 when the text does not parse,
// the levers module is missing or the value cannot be set (the customisation file is then
// left as it was).
int PatchConfigValue(const std::string& config_id, const std::string& key, const std::string& yaml);

}  // namespace config
