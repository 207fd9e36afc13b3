// The program's two named mutexes and the lock that guards every rewrite of engine data.
#pragma once

#include <optional>
#include <string>

#include "platform/named_mutex.h"

namespace deployment {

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
// not held and `busy_message`, if given, is shown without owner, titled kProductTitle, with
// the information icon and an OK button. When it cannot be created the lock is not held and
// nothing is shown.
class DeployerLock {
 public:
  // kHeld until Release(), which turns it into kReleased; kBusy and kFailed never change.
  enum class State { kHeld, kBusy, kFailed, kReleased };

  explicit DeployerLock(const std::optional<std::string>& busy_message);
  DeployerLock(const DeployerLock&) = delete;
  DeployerLock& operator=(const DeployerLock&) = delete;

  State state() const { return state_; }
  // Whether this lock holds the deployer mutex now.
  bool held() const { return state_ == State::kHeld; }
  // Closes a held mutex; the operation's engine work must be over.
  void Release();

 private:
  platform::NamedMutex mutex_;
  State state_ = State::kFailed;
};

}  // namespace deployment
