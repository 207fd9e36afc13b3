/*
 * Drives the real input engine through its C API for the dictionary tests. Engine fills the traits
 * and keeps the deployer on a user folder, and Start and Stop switch the input service on and off.
 * Session types keys and then reads or picks candidates within one engine session.
 */
#include "tests/dictionaries/dict_engine.h"

#include <algorithm>

#include "deployment/deployer.h"

namespace dict_test {

RimeApi* Api() { return rime_get_api(); }

RimeLeversApi* Levers() {
  RimeModule* module = Api()->find_module("levers");
  // Null when the engine has no levers module.
  return module ? reinterpret_cast<RimeLeversApi*>(module->get_api()) : nullptr;
}

Engine::Engine(const std::filesystem::path& user_dir) : user_dir_(user_dir.string()) {
  RIME_STRUCT(RimeTraits, traits);
  traits.shared_data_dir = TOVIR_DATA_DIR;
  // traits_ keeps this pointer into user_dir_, so user_dir_ must not change while the engine uses
  // traits_.
  traits.user_data_dir = user_dir_.c_str();
  traits.distribution_name = "墨川输入法";
  traits.distribution_code_name = "TovirInput";
  traits.distribution_version = "";
  traits.app_name = "rime.tovir-dict-test";
  traits.min_log_level = 2;
  traits.log_dir = "";
  traits_ = traits;
  // RimeSetup starts the engine's logging and may run only once per process.
  static bool set_up = false;
  // setup runs only for the first Engine of the process, while deployer_initialize runs for each
  // one.
  if (!set_up) Api()->setup(&traits_);
  set_up = true;
  Api()->deployer_initialize(&traits_);
}

Engine::~Engine() { Api()->finalize(); }

bool Engine::Deploy() {
  bool ok = Api()->deploy();
  for (const char* file : deployment::kDeployedConfigFiles) {
    // ok sits on the right of && so every file is still deployed after an earlier failure.
    ok = Api()->deploy_config_file(file, deployment::kConfigVersionKey) && ok;
  }
  return ok;
}

void Engine::Start() {
  if (started_) return;
  Api()->initialize(&traits_);
  started_ = true;
}

void Engine::Stop() {
  if (!started_) return;
  Api()->finalize();
  // After finalize the deployer is initialized again, so Deploy and the levers module keep
  // working.
  Api()->deployer_initialize(&traits_);
  started_ = false;
}

Session::Session(const char* schema_id) {
  id_ = Api()->create_session();
  // selected_ is false when the session could not be made or the schema was not chosen.
  selected_ = id_ != 0 && Api()->select_schema(id_, schema_id);
}

Session::~Session() {
  if (id_) Api()->destroy_session(id_);
}

std::vector<std::string> Session::Candidates(const std::string& keys, size_t limit) {
  // Clearing first keeps keys typed in an earlier call from joining the new input.
  Api()->clear_composition(id_);
  Api()->simulate_key_sequence(id_, keys.c_str());
  std::vector<std::string> list;
  RimeCandidateListIterator it = {};
  if (Api()->candidate_list_begin(id_, &it)) {
    while (list.size() < limit && Api()->candidate_list_next(&it))
      list.emplace_back(it.candidate.text);
    Api()->candidate_list_end(&it);
  }
  return list;
}

std::string Session::Choose(const std::string& keys, const std::string& text) {
  const auto list = Candidates(keys, 100);
  const auto found = std::find(list.begin(), list.end(), text);
  if (found == list.end()) return {};
  // The candidate's position among the first 100 is the index passed to select_candidate; a text
  // not among them gives an empty string without selecting anything.
  Api()->select_candidate(id_, static_cast<size_t>(found - list.begin()));
  RIME_STRUCT(RimeCommit, commit);
  std::string committed;
  if (Api()->get_commit(id_, &commit)) {
    committed = commit.text ? commit.text : "";
    Api()->free_commit(&commit);
  }
  return committed;
}

}  // namespace dict_test
