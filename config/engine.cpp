#include "config/engine.h"

#include <glog/logging.h>

#include <mutex>

#include "base/service_version.h"
#include "platform/paths.h"

namespace config {
namespace {

// The set-up is process-wide and never torn down. The engine copies the texts of the
// set-up record; they are kept here to tell which directories the engine uses.
struct EngineState {
  std::mutex mutex;
  bool set_up = false;
  std::string user_data_dir;
  std::string shared_data_dir;
  std::string distribution_version;
  std::string log_dir;
};

EngineState& State() {
  static EngineState* state = new EngineState;  // never freed: used until exit
  return *state;
}

}  // namespace

bool SetupEngine(const std::string& user_data_dir, const std::string& shared_data_dir) {
  if (user_data_dir.empty() || shared_data_dir.empty()) return false;
  EngineState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.set_up) {
    // The engine's configuration components resolve files against the directories they
    // saw first; moving the deployer elsewhere would mix two user folders.
    return state.user_data_dir == user_data_dir && state.shared_data_dir == shared_data_dir;
  }
  state.user_data_dir = user_data_dir;
  state.shared_data_dir = shared_data_dir;
  state.distribution_version = base::ServiceVersionText();
  // The engine's log files go to the system's temporary folder.
  state.log_dir = platform::TempDir().string();

  RIME_STRUCT(RimeTraits, traits);
  traits.shared_data_dir = state.shared_data_dir.c_str();
  traits.user_data_dir = state.user_data_dir.c_str();
  traits.distribution_name = kDistributionName;
  traits.distribution_code_name = kDistributionCodeName;
  traits.distribution_version = state.distribution_version.c_str();
  traits.app_name = kAppName;
  traits.modules = nullptr;
  traits.min_log_level = 0;
  traits.log_dir = state.log_dir.c_str();
  traits.prebuilt_data_dir = nullptr;
  traits.staging_dir = nullptr;
  // The service's engine build reads one more integer after staging_dir, which is set to
  // 1 there. The librime this program links has no such field, so nothing is passed and
  // data_size stays that of the record we have.
  RimeSetup(&traits);
  // The engine also copies every log line to stderr; the terminal stays quiet and the
  // log files keep everything (errors still reach stderr through glog's own threshold).
  FLAGS_alsologtostderr = false;
  RimeDeployerInitialize(nullptr);
  state.set_up = true;
  return true;
}

bool EngineIsSetUp() {
  std::lock_guard lock(State().mutex);
  return State().set_up;
}

std::string EngineUserDataDir() {
  std::lock_guard lock(State().mutex);
  return State().user_data_dir;
}

std::string EngineSharedDataDir() {
  std::lock_guard lock(State().mutex);
  return State().shared_data_dir;
}

RimeApi* Engine() { return rime_get_api(); }

RimeLeversApi* Levers() {
  RimeApi* api = rime_get_api();
  if (!api || !RIME_API_AVAILABLE(api, find_module)) return nullptr;
  RimeModule* module = api->find_module("levers");
  if (!module || !module->get_api) return nullptr;
  return reinterpret_cast<RimeLeversApi*>(module->get_api());
}

}  // namespace config
