// A small engine harness for the data tests: the real librime, the shipped data folder as
// shared data, a fresh temporary user data folder per deployment, customisations written
// through the levers module as the settings windows write them, and input sessions that
// type keys and read the candidates.
#pragma once

#include <rime_api.h>
#include <rime_levers_api.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace data_test {

// Engine set-up record for a user folder over the shipped data (or `shared_data_dir`). The
// strings must outlive the record.
RimeTraits MakeTraits(const char* user_data_dir, const char* shared_data_dir = TOVIR_DATA_DIR,
                      const char* app_name = "rime.tovir-data-test");

RimeApi* Api();
RimeLeversApi* Levers();

// A fresh user data folder that the deployer works on. librime keeps its set-up in
// process-wide state, so only one folder may be alive at a time.
class UserFolder {
 public:
  UserFolder();
  ~UserFolder();
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }

  // A full deployment followed by the five configuration files the program recompiles.
  // Returns whether every step succeeded.
  bool Deploy();

  // Starts the engine's input service on this folder (once).
  void StartService();

 private:
  testing_support::TempDir dir_;
  std::string path_text_;
  RimeTraits traits_;
  bool service_started_ = false;
};

// One custom settings object of the levers module, loaded at construction and destroyed
// with the object; Save() writes the customisation file.
class Settings {
 public:
  explicit Settings(const char* config_id, const char* generator = "settings");
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  void SetBool(const std::string& key, bool value);
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  // {__include: reference}
  void SetInclude(const std::string& key, const std::string& reference);
  // {__patch: [references...]}; an empty list customises the key with an empty item.
  void SetPatchList(const std::string& key, const std::vector<std::string>& references);
  void SetItem(const std::string& key, RimeConfig* item);
  // The value parsed from YAML text; false when the text does not parse.
  bool SetYaml(const std::string& key, const std::string& yaml);
  bool Save();

  // The configuration behind the object (the compiled one), owned by the object.
  RimeConfig* config();

 private:
  RimeCustomSettings* settings_;
  RimeConfig config_ = {nullptr};
};

// The double-pinyin choice as the settings windows make it: the rule set, the speller
// override, the selected scheme and, for double pinyin, the last double-pinyin scheme.
void ApplyPinyinScheme(Settings& pinyin, const std::string& scheme_id,
                       const std::string& override_name);

// A compiled configuration of the current user folder's "build" folder.
class Compiled {
 public:
  explicit Compiled(const std::string& config_id);
  ~Compiled();
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;

  bool opened() const { return opened_; }
  std::optional<std::string> String(const std::string& key);
  std::optional<int> Int(const std::string& key);
  std::optional<bool> Bool(const std::string& key);
  size_t ListSize(const std::string& key);
  // The strings of a list of scalars.
  std::vector<std::string> Strings(const std::string& key);
  RimeConfig* config() { return &config_; }

 private:
  RimeConfig config_ = {nullptr};
  bool opened_ = false;
};

// An input session on a deployed user folder.
class Session {
 public:
  Session(UserFolder& folder, const char* schema_id);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool selected() const { return selected_; }
  void Type(const std::string& keys);
  // One key press; whether the engine took it.
  bool Press(int keycode, int mask = 0);
  void Clear();
  // Up to `limit` candidates of the current composition, in order.
  std::vector<std::string> Candidates(size_t limit = 30);
  // The candidates of the current page only.
  std::vector<std::string> PageCandidates();
  // Their comments, in the same order.
  std::vector<std::string> PageComments();
  int PageNumber();
  // The text committed since the last call.
  std::string TakeCommit();
  bool Option(const char* name);
  void SetOption(const char* name, bool value);
  std::string SchemaId();

 private:
  RimeSessionId id_ = 0;
  bool selected_ = false;
};

bool Contains(const std::vector<std::string>& list, const std::string& item);

}  // namespace data_test
