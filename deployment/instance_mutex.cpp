/*
 * Takes the deployer mutex for one engine data operation; the outcome of creating it fixes the
 * lock's state, and only a newly created mutex is held and later closed.
 */
#include "deployment/instance_mutex.h"

#include "platform/message_box.h"

namespace deployment {

DeployerLock::DeployerLock(const std::optional<std::string>& busy_message) {
  switch (mutex_.Create(kDeployerMutexName)) {
    case platform::NamedMutex::Outcome::kCreated:
      state_ = State::kHeld;
      break;
    case platform::NamedMutex::Outcome::kAlreadyExists:
      state_ = State::kBusy;
      if (busy_message) {
        platform::ShowMessage(*busy_message, kProductTitle, platform::MbIcon::kInformation);
      }
      break;
    case platform::NamedMutex::Outcome::kFailed:
      state_ = State::kFailed;
      break;
  }
}

void DeployerLock::Release() {
  // A busy, failed or already released lock has nothing to close.
  if (state_ != State::kHeld) return;
  mutex_.Close();
  state_ = State::kReleased;
}

}  // namespace deployment
