// Named mutexes used as existence flags between processes.
//
// The mutex named N exists while some process holds the file <runtime folder>/N locked in
// two ways at once: an exclusive flock and an open file description write lock over the
// whole file (fcntl F_OFD_SETLK). Nobody waits on it: a second comer learns that it exists
// and gives up. Both locks go away when their holder closes the file or dies.
//
// The second lock is there so that a check can ask without taking anything: F_OFD_GETLK
// reports a conflicting lock but places none, whereas trying the flock holds the mutex for
// an instant and makes a holder starting at that moment give up. Other programs of the
// input method check the same files (README.md, "Files other programs share").
#pragma once

#include <string>
#include <string_view>

namespace platform {

class NamedMutex {
 public:
  enum class Outcome { kCreated, kAlreadyExists, kFailed };

  NamedMutex() = default;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  NamedMutex(NamedMutex&& other) noexcept;
  NamedMutex& operator=(NamedMutex&& other) noexcept;
  ~NamedMutex();

  // Creates the mutex with initial ownership. Only kCreated leaves it held.
  Outcome Create(std::string_view name);
  // After kFailed: what went wrong and, where the user can mend it, how; else empty.
  const std::string& failure() const { return failure_; }
  bool held() const { return fd_ >= 0; }
  void Close();

  // Whether some process (this one included) holds the mutex now. Takes nothing, so it
  // never turns a creator away and may be asked as often as one likes.
  static bool Exists(std::string_view name);

 private:
  int fd_ = -1;
  std::string failure_;
};

}  // namespace platform
