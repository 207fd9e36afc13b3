/*
 * Takes the deployer mutex and records whether it was taken, already held elsewhere, or not
 * created.
 */
#include "app/instance_mutex.h"

#include "platform/message_box.h"

namespace app {

DeployerLock::DeployerLock(const std::string& busy_message) {
  switch (mutex_.Create(kDeployerMutexName)) {
    case platform::NamedMutex::Outcome::kCreated:
      state_ = State::kHeld;
      break;
    case platform::NamedMutex::Outcome::kAlreadyExists:
      state_ = State::kBusy;
      // An empty message keeps a busy start silent.
      if (!busy_message.empty()) {
        platform::ShowMessage(busy_message, kProductTitle, platform::MbIcon::kInformation);
      }
      break;
    case platform::NamedMutex::Outcome::kFailed:
      state_ = State::kFailed;
      break;
  }
}

}  // namespace app
