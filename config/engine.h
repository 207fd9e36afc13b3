// Setting the engine (librime) up in this process and reaching its function tables.
#pragma once

#include <rime_api.h>
#include <rime_levers_api.h>

#include <string>

namespace config {

// Values of the engine set-up that do not depend on the machine.
inline constexpr const char kDistributionName[] = "墨川输入法";
inline constexpr const char kDistributionCodeName[] = "TovirInput";
inline constexpr const char kAppName[] = "tovirinput";

// Sets the engine up with these directories (both required) and makes its deployer use
// them. The engine keeps its first directories for the life of the process: a later call
// with the same directories changes nothing and succeeds, one with other directories
// fails. The distribution version is the service's file version (ServiceVersionText).
bool SetupEngine(const std::string& user_data_dir, const std::string& shared_data_dir);

// Whether SetupEngine succeeded in this process, and with which directories.
bool EngineIsSetUp();
std::string EngineUserDataDir();
std::string EngineSharedDataDir();

// The engine's function table (looked up on every call, never kept); null when missing.
RimeApi* Engine();

// The levers module's function table; null when the engine or the module is missing.
RimeLeversApi* Levers();

}  // namespace config
