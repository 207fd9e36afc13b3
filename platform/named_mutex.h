// Named mutexes used as existence flags between processes.
//
// The mutex named N exists while some process holds an exclusive flock on the file
// <runtime folder>/N. Nobody waits on it: a second comer learns that it exists and gives
// up. The lock goes away when its holder closes it or dies. Other programs of the input
// method check the same files.
#pragma once

#include <string_view>

#include "platform/file_lock.h"

namespace platform {

class NamedMutex {
 public:
  enum class Outcome { kCreated, kAlreadyExists, kFailed };

  NamedMutex() = default;
  NamedMutex(NamedMutex&&) noexcept = default;
  NamedMutex& operator=(NamedMutex&&) noexcept = default;

  // Creates the mutex with initial ownership. Only kCreated leaves it held.
  Outcome Create(std::string_view name);
  bool held() const { return lock_.locked(); }
  void Close() { lock_.Unlock(); }

  // Whether some process (this one included) holds the mutex now. The probe takes the
  // mutex for an instant when nobody holds it, so a creator racing with it may be refused:
  // for tests and diagnostics, not for deciding whether to start an operation.
  static bool Exists(std::string_view name);

 private:
  FileLock lock_;
};

}  // namespace platform
