#include "platform/shared_memory.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace platform {
namespace {

// The longest name shm_open accepts after its leading "/".
constexpr std::size_t kMaxPosixName = NAME_MAX;

int FlockNoIntr(int fd, int operation) {
  int rc;
  do {
    rc = flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// Opens a shm object and makes sure it is a plain object of this user: one planted by
// someone else under our name is not used.
int OpenOwned(const std::string& posix_name, int flags, struct stat* st) {
  int fd = shm_open(posix_name.c_str(), flags, 0600);
  if (fd < 0) return -1;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_uid != geteuid()) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

bool SameObject(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `posix_name` still names the object open on `fd`.
bool NameRefersTo(const std::string& posix_name, int fd) {
  struct stat mine {};
  struct stat named {};
  if (fstat(fd, &mine) != 0) return false;
  int other = shm_open(posix_name.c_str(), O_RDONLY, 0);
  if (other < 0) return false;
  bool same = fstat(other, &named) == 0 && SameObject(mine, named);
  close(other);
  return same;
}

long Futex(std::uint32_t* word, int op, std::uint32_t value) {
  return syscall(SYS_futex, word, op, value, nullptr, nullptr, 0);
}

}  // namespace

std::string SharedObjectName(std::string_view name) {
  if (name.empty()) return {};
  std::string result = "/";
  for (unsigned char c : name) {
    if (c == '/' || c == '%' || c < 0x20 || c == 0x7F) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      result += escaped;
    } else {
      result += static_cast<char>(c);
    }
  }
  result += "." + std::to_string(geteuid());
  if (result.size() - 1 > kMaxPosixName) return {};
  return result;
}

// ---------------------------------------------------------------------------------------

bool SharedMemory::Map(int fd, bool writable) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 0) return false;
  fd_ = fd;
  writable_ = writable;
  size_ = static_cast<std::size_t>(st.st_size);
  if (size_ == 0) return true;  // nothing to map; the caller finds the section empty
  void* view = mmap(nullptr, size_, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    fd_ = -1;
    size_ = 0;
    return false;
  }
  view_ = static_cast<std::uint8_t*>(view);
  return true;
}

SharedMemory::Outcome SharedMemory::Create(std::string_view name, std::size_t size) {
  Close();
  std::string posix = SharedObjectName(name);
  if (posix.empty() || size == 0) return Outcome::kFailed;
  // Another process may remove the name between our two attempts; try a few times.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st {};
    int fd = OpenOwned(posix, O_RDWR | O_CREAT | O_EXCL, &st);
    if (fd >= 0) {
      posix_name_ = posix;
      if (FlockNoIntr(fd, LOCK_SH) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 ||
          !Map(fd, true)) {
        shm_unlink(posix.c_str());
        close(fd);
        fd_ = -1;
        return Outcome::kFailed;
      }
      return Outcome::kCreated;
    }
    if (errno != EEXIST) return Outcome::kFailed;
    fd = OpenOwned(posix, O_RDONLY, &st);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      return Outcome::kFailed;
    }
    if (FlockNoIntr(fd, LOCK_SH) != 0) {
      close(fd);
      return Outcome::kFailed;
    }
    if (!NameRefersTo(posix, fd)) {  // removed by its last holder meanwhile
      close(fd);
      continue;
    }
    posix_name_ = posix;
    if (!Map(fd, false)) {
      close(fd);
      return Outcome::kFailed;
    }
    return Outcome::kOpened;
  }
  return Outcome::kFailed;
}

bool SharedMemory::Open(std::string_view name) {
  Close();
  std::string posix = SharedObjectName(name);
  if (posix.empty()) return false;
  struct stat st {};
  int fd = OpenOwned(posix, O_RDONLY, &st);
  if (fd < 0) return false;
  // A section removed by its last holder meanwhile is gone.
  if (FlockNoIntr(fd, LOCK_SH) != 0 || !NameRefersTo(posix, fd) || !Map(fd, false)) {
    close(fd);
    return false;
  }
  posix_name_ = posix;
  return true;
}

bool SharedMemory::Close() {
  if (fd_ < 0) return false;
  if (view_ != nullptr) munmap(view_, size_);
  view_ = nullptr;
  size_ = 0;
  bool removed = false;
  // Exclusive only when no other process holds the section: then nobody needs its name.
  if (FlockNoIntr(fd_, LOCK_EX | LOCK_NB) == 0 && NameRefersTo(posix_name_, fd_)) {
    removed = shm_unlink(posix_name_.c_str()) == 0;
  }
  close(fd_);
  fd_ = -1;
  posix_name_.clear();
  return removed;
}

// ---------------------------------------------------------------------------------------

bool NamedEvent::Open(std::string_view name) {
  Close();
  std::string posix = SharedObjectName(name);
  if (posix.empty()) return false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st {};
    int fd = OpenOwned(posix, O_RDWR | O_CREAT, &st);
    if (fd < 0) return false;
    if (FlockNoIntr(fd, LOCK_SH) != 0) {
      close(fd);
      return false;
    }
    if (!NameRefersTo(posix, fd)) {  // removed by its last holder meanwhile: make it anew
      close(fd);
      continue;
    }
    // A new object is empty; growing it gives a zero (reset) word. Growing an object that
    // already has its size changes nothing, so two processes may both do it.
    bool ok = (fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(std::uint32_t))) ||
              ftruncate(fd, sizeof(std::uint32_t)) == 0;
    void* view =
        ok ? mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
           : MAP_FAILED;
    if (view == MAP_FAILED) {
      close(fd);
      return false;
    }
    fd_ = fd;
    posix_name_ = posix;
    word_ = static_cast<std::uint32_t*>(view);
    return true;
  }
  return false;
}

void NamedEvent::Set() {
  if (word_ == nullptr) return;
  __atomic_store_n(word_, 1u, __ATOMIC_RELEASE);
  Futex(word_, FUTEX_WAKE, INT_MAX);
}

void NamedEvent::Reset() {
  if (word_ != nullptr) __atomic_store_n(word_, 0u, __ATOMIC_RELEASE);
}

bool NamedEvent::IsSet() const {
  return word_ != nullptr && __atomic_load_n(word_, __ATOMIC_ACQUIRE) != 0;
}

void NamedEvent::Wait() const {
  if (word_ == nullptr) return;
  while (__atomic_load_n(word_, __ATOMIC_ACQUIRE) == 0) {
    Futex(word_, FUTEX_WAIT, 0);  // returns at once when the word is no longer 0
  }
}

void NamedEvent::Close() {
  if (word_ != nullptr) munmap(word_, sizeof(std::uint32_t));
  word_ = nullptr;
  if (fd_ < 0) return;
  // Exclusive only when no other process has the event open: then nobody needs its name.
  if (FlockNoIntr(fd_, LOCK_EX | LOCK_NB) == 0 && NameRefersTo(posix_name_, fd_)) {
    shm_unlink(posix_name_.c_str());
  }
  close(fd_);
  fd_ = -1;
  posix_name_.clear();
}

// ---------------------------------------------------------------------------------------

bool WaitableMutex::Lock(std::string_view name) {
  Unlock();
  std::string posix = SharedObjectName(name);
  if (posix.empty()) return false;
  for (;;) {
    struct stat st {};
    int fd = OpenOwned(posix, O_RDWR | O_CREAT, &st);
    if (fd < 0) return false;
    if (FlockNoIntr(fd, LOCK_EX) != 0) {
      close(fd);
      return false;
    }
    // The holder we waited for removes the name before it unlocks; then the object we
    // locked is an orphan and the mutex lives on under a new object.
    if (NameRefersTo(posix, fd)) {
      fd_ = fd;
      posix_name_ = posix;
      return true;
    }
    close(fd);
  }
}

void WaitableMutex::Unlock() {
  if (fd_ < 0) return;
  shm_unlink(posix_name_.c_str());
  close(fd_);
  fd_ = -1;
  posix_name_.clear();
}

}  // namespace platform
