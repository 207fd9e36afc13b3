#include "platform/named_mutex.h"

#include <string>

#include "platform/paths.h"

namespace platform {
namespace {

bool ValidName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

NamedMutex::Outcome NamedMutex::Create(std::string_view name) {
  lock_.Unlock();
  if (!ValidName(name)) return Outcome::kFailed;
  auto dir = RuntimeDir();
  if (!dir) return Outcome::kFailed;
  switch (lock_.Lock(*dir / std::string(name), FileLock::Mode::kExclusive, FileLock::Wait::kTry)) {
    case FileLock::Result::kLocked:
      return Outcome::kCreated;
    case FileLock::Result::kBusy:
      return Outcome::kAlreadyExists;
    case FileLock::Result::kFailed:
      break;
  }
  return Outcome::kFailed;
}

bool NamedMutex::Exists(std::string_view name) {
  NamedMutex probe;
  return probe.Create(name) == Outcome::kAlreadyExists;
}

}  // namespace platform
