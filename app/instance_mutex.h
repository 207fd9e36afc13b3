// The program's two named mutexes and the lock that guards every rewrite of engine data.
#pragma once

#include <string>

#include "platform/named_mutex.h"

namespace app {

// Exists while an instance of the interactive or deployment family runs.
inline constexpr const char kExclusiveMutexName[] = "TovirInputDeployerExclusiveMutex";
// Exists while an operation rewrites engine data.
inline constexpr const char kDeployerMutexName[] = "TovirInputDeployerMutex";

// Title of messages that have no owner window.
inline constexpr const char kProductTitle[] = "墨川输入法";
// Busy message of a deployment started by a window whose settings were applied.
inline constexpr const char kMsgApplyAfterRestart[] = "设置将在重启后生效。";
// Busy message of the other engine data operations.
inline constexpr const char kMsgSystemBusy[] = "系统忙，请稍候再试。";

// Creates the deployer mutex with initial ownership. When it already exists the lock is
// not held and `busy_message`, if not empty, is shown without owner, titled
// kProductTitle, with the information icon and an OK button. When it cannot be created
// the lock is not held and nothing is shown.
class DeployerLock {
 public:
  enum class State { kHeld, kBusy, kFailed };

  explicit DeployerLock(const std::string& busy_message);
  State state() const { return state_; }
  bool held() const { return mutex_.held(); }
  // Closes the mutex; the operation's engine work must be over.
  void Release() { mutex_.Close(); }

 private:
  platform::NamedMutex mutex_;
  State state_;
};

}  // namespace app
