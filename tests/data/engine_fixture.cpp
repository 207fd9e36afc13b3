/*
 * Wraps the rime C API for the data tests. UserFolder owns a temporary user folder, its engine
 * set-up and its deployment. Settings edits a customisation through the levers module, Compiled
 * reads a deployed configuration, and Session drives an input session. A test builds a UserFolder,
 * saves Settings and calls Deploy, then reads through Compiled or types through a Session, which
 * starts its folder's service on first use. Process-wide setup runs once, while finalize in
 * ~UserFolder lets the next folder start afresh.
 */
#include "tests/data/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "deployment/deployer.h"

namespace data_test {

// Fills RimeTraits for a user folder and a shared data folder. The string pointers are stored, not
// copied, so they must outlive the traits.
RimeTraits MakeTraits(const char* user_data_dir, const char* shared_data_dir,
                      const char* app_name) {
  // RIME_STRUCT zero-fills the struct and sets its data_size.
  RIME_STRUCT(RimeTraits, traits);
  traits.shared_data_dir = shared_data_dir;
  traits.user_data_dir = user_data_dir;
  traits.distribution_name = "墨川输入法";
  traits.distribution_code_name = "TovirInput";
  traits.distribution_version = "";
  traits.app_name = app_name;
  // Errors only, on standard error.
  traits.min_log_level = 2;
  traits.log_dir = "";
  return traits;
}

namespace {

// RimeSetup initialises logging and may run only once per process.
void SetUpEngineOnce(RimeTraits* traits) {
  static bool done = false;
  if (done) return;
  Api()->setup(traits);
  done = true;
}

}  // namespace

RimeApi* Api() { return rime_get_api(); }

// Returns nullptr when the levers module is not found.
RimeLeversApi* Levers() {
  RimeModule* module = Api()->find_module("levers");
  return module ? reinterpret_cast<RimeLeversApi*>(module->get_api()) : nullptr;
}

// path_text_ is built from dir_ and must outlive traits_, which points into it.
UserFolder::UserFolder() : path_text_(dir_.path().string()) {
  traits_ = MakeTraits(path_text_.c_str());
  SetUpEngineOnce(&traits_);
  // Unlike setup, deployer_initialize runs for every folder.
  Api()->deployer_initialize(&traits_);
}

UserFolder::~UserFolder() {
  // Stops the service and unloads the modules, so that the next folder starts afresh.
  Api()->finalize();
}

bool UserFolder::Deploy() {
  // deploy runs first, and ok comes last in each && so every configuration file is still deployed
  // after a failure.
  bool ok = Api()->deploy();
  // The same configuration files, with the same version key, as the program's deployment.
  for (const char* file : deployment::kDeployedConfigFiles) {
    ok = Api()->deploy_config_file(file, deployment::kConfigVersionKey) && ok;
  }
  return ok;
}

// Starts the service at most once per folder; Session calls this, so deployment can happen before
// any session exists.
void UserFolder::StartService() {
  if (service_started_) return;
  Api()->initialize(&traits_);
  service_started_ = true;
}

Settings::Settings(const char* config_id, const char* generator)
    : settings_(Levers()->custom_settings_init(config_id, generator)) {
  Levers()->load_settings(settings_);
}

Settings::~Settings() { Levers()->custom_settings_destroy(settings_); }

void Settings::SetBool(const std::string& key, bool value) {
  Levers()->customize_bool(settings_, key.c_str(), value);
}

void Settings::SetInt(const std::string& key, int value) {
  Levers()->customize_int(settings_, key.c_str(), value);
}

void Settings::SetString(const std::string& key, const std::string& value) {
  Levers()->customize_string(settings_, key.c_str(), value.c_str());
}

// Customises key with a fresh item holding only an __include reference; the item is closed after
// customize_item.
void Settings::SetInclude(const std::string& key, const std::string& reference) {
  RimeConfig item = {nullptr};
  Api()->config_init(&item);
  Api()->config_set_string(&item, "__include", reference.c_str());
  Levers()->customize_item(settings_, key.c_str(), &item);
  Api()->config_close(&item);
}

// Each reference is appended with @next, so the patch list keeps the given order.
void Settings::SetPatchList(const std::string& key, const std::vector<std::string>& references) {
  RimeConfig item = {nullptr};
  Api()->config_init(&item);
  for (const auto& reference : references) {
    Api()->config_set_string(&item, "__patch/@next", reference.c_str());
  }
  Levers()->customize_item(settings_, key.c_str(), &item);
  Api()->config_close(&item);
}

void Settings::SetItem(const std::string& key, RimeConfig* item) {
  Levers()->customize_item(settings_, key.c_str(), item);
}

bool Settings::SetYaml(const std::string& key, const std::string& yaml) {
  RimeConfig item = {nullptr};
  Api()->config_init(&item);
  // customize_item runs only when the YAML parsed; the item is closed either way.
  bool ok = Api()->config_load_string(&item, yaml.c_str()) &&
            Levers()->customize_item(settings_, key.c_str(), &item);
  Api()->config_close(&item);
  return ok;
}

bool Settings::Save() { return Levers()->save_settings(settings_); }

RimeConfig* Settings::config() {
  // Refreshes config_ from the settings on each call; the returned pointer refers to this object's
  // member.
  Levers()->settings_get_config(settings_, &config_);
  return &config_;
}

// Points pinyin_rules and speller_override at includes from pinyin_rules and records the chosen
// scheme; quanpin is not recorded as the last shuangpin scheme.
void ApplyPinyinScheme(Settings& pinyin, const std::string& scheme_id,
                       const std::string& override_name) {
  pinyin.SetInclude("pinyin_rules", "pinyin_rules:/" + scheme_id);
  pinyin.SetInclude("speller_override", "pinyin_rules:/" + override_name + "_override?");
  pinyin.SetString("user_selected_pinyin_scheme", scheme_id);
  if (scheme_id != "quanpin") pinyin.SetString("last_shuangpin_scheme", scheme_id);
}

// opened_ records whether config_open succeeded; the readers return nullopt, an empty list or 0
// when it did not, and the destructor closes only an opened config.
Compiled::Compiled(const std::string& config_id)
    : opened_(Api()->config_open(config_id.c_str(), &config_)) {}

Compiled::~Compiled() {
  if (opened_) Api()->config_close(&config_);
}

std::optional<std::string> Compiled::String(const std::string& key) {
  // A null from config_get_cstring gives nullopt.
  const char* value = opened_ ? Api()->config_get_cstring(&config_, key.c_str()) : nullptr;
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<int> Compiled::Int(const std::string& key) {
  int value = 0;
  if (!opened_ || !Api()->config_get_int(&config_, key.c_str(), &value)) return std::nullopt;
  return value;
}

std::optional<bool> Compiled::Bool(const std::string& key) {
  ::Bool value = False;
  // The engine's Bool is converted to bool only after a successful read.
  if (!opened_ || !Api()->config_get_bool(&config_, key.c_str(), &value)) return std::nullopt;
  return value != False;
}

size_t Compiled::ListSize(const std::string& key) {
  return opened_ ? Api()->config_list_size(&config_, key.c_str()) : 0;
}

// Reads items @0 to @size-1; an item with no string becomes "", so the result has exactly ListSize
// entries.
std::vector<std::string> Compiled::Strings(const std::string& key) {
  std::vector<std::string> result;
  size_t size = ListSize(key);
  for (size_t i = 0; i < size; ++i) {
    const char* value =
        Api()->config_get_cstring(&config_, (key + "/@" + std::to_string(i)).c_str());
    result.push_back(value ? value : "");
  }
  return result;
}

Session::Session(UserFolder& folder, const char* schema_id) {
  folder.StartService();
  id_ = Api()->create_session();
  // selected_ is false when no session was created (id 0) or the schema could not be selected.
  selected_ = id_ != 0 && Api()->select_schema(id_, schema_id);
}

Session::~Session() {
  // Only a session that was actually created is destroyed.
  if (id_) Api()->destroy_session(id_);
}

void Session::Type(const std::string& keys) { Api()->simulate_key_sequence(id_, keys.c_str()); }

bool Session::Press(int keycode, int mask) { return Api()->process_key(id_, keycode, mask); }

void Session::Clear() { Api()->clear_composition(id_); }

// Walks the whole candidate list, not one page, up to limit entries; the iterator is ended only
// after a successful begin.
std::vector<std::string> Session::Candidates(size_t limit) {
  std::vector<std::string> result;
  RimeCandidateListIterator iterator = {};
  if (!Api()->candidate_list_begin(id_, &iterator)) return result;
  while (result.size() < limit && Api()->candidate_list_next(&iterator)) {
    result.push_back(iterator.candidate.text ? iterator.candidate.text : "");
  }
  Api()->candidate_list_end(&iterator);
  return result;
}

std::vector<std::string> Session::PageCandidates() {
  std::vector<std::string> result;
  RIME_STRUCT(RimeContext, context);
  if (!Api()->get_context(id_, &context)) return result;
  // Only the current page's candidates from the context menu; the context is freed after a
  // successful get.
  for (int i = 0; i < context.menu.num_candidates; ++i) {
    result.push_back(context.menu.candidates[i].text);
  }
  Api()->free_context(&context);
  return result;
}

std::vector<std::string> Session::PageComments() {
  std::vector<std::string> result;
  RIME_STRUCT(RimeContext, context);
  if (!Api()->get_context(id_, &context)) return result;
  for (int i = 0; i < context.menu.num_candidates; ++i) {
    const char* comment = context.menu.candidates[i].comment;
    result.push_back(comment ? comment : "");
  }
  Api()->free_context(&context);
  return result;
}

int Session::PageNumber() {
  RIME_STRUCT(RimeContext, context);
  // -1 when no context could be read.
  if (!Api()->get_context(id_, &context)) return -1;
  int page = context.menu.page_no;
  Api()->free_context(&context);
  return page;
}

std::string Session::TakeCommit() {
  RIME_STRUCT(RimeCommit, commit);
  // "" when there is no commit; otherwise the text is copied before the commit is freed.
  if (!Api()->get_commit(id_, &commit)) return "";
  std::string text = commit.text ? commit.text : "";
  Api()->free_commit(&commit);
  return text;
}

bool Session::Option(const char* name) { return Api()->get_option(id_, name); }

void Session::SetOption(const char* name, bool value) { Api()->set_option(id_, name, value); }

std::string Session::SchemaId() {
  char buffer[128] = {};
  // "" when no current schema name could be read into the zeroed 128-byte buffer.
  if (!Api()->get_current_schema(id_, buffer, sizeof buffer)) return "";
  return buffer;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace data_test
