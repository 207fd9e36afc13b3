// Advisory whole-file locks (flock) held for the life of the object.
#pragma once

#include <filesystem>

namespace platform {

class FileLock {
 public:
  enum class Mode { kShared, kExclusive };
  enum class Wait { kBlock, kTry };

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();

  enum class Result { kLocked, kBusy, kFailed };
  // Opens (creating with mode 0600) the lock file and takes the lock.
  Result Lock(const std::filesystem::path& path, Mode mode, Wait wait);
  bool locked() const { return fd_ >= 0; }
  void Unlock();

 private:
  int fd_ = -1;
};

}  // namespace platform
