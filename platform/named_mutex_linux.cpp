#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/paths.h"

namespace platform {
namespace {

bool ValidName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A write lock over the whole file, the form both the holder and the check use.
struct flock WholeFileWriteLock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however long it grows
  return lock;
}

int LockCall(int fd, int command, struct flock* lock) {
  int rc;
  do {
    rc = fcntl(fd, command, lock);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), failure_(std::move(other.failure_)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

NamedMutex::~NamedMutex() { Close(); }

void NamedMutex::Close() {
  if (fd_ >= 0) {
    close(fd_);  // the only descriptor of this open file: both locks go with it
    fd_ = -1;
  }
}

NamedMutex::Outcome NamedMutex::Create(std::string_view name) {
  Close();
  failure_.clear();
  auto fail = [this](std::string what) {
    failure_ = std::move(what);
    return Outcome::kFailed;
  };
  if (!ValidName(name)) return fail("\"" + std::string(name) + "\" cannot name a mutex.");
  auto runtime = CheckRuntimeDir();
  if (!runtime.dir) return fail(runtime.problem);
  const auto path = *runtime.dir / std::string(name);
  auto system_error = [&path](const char* what) {
    return "the lock file \"" + path.string() + "\" cannot be " + what + ": " +
           std::strerror(errno) + ".";
  };
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(system_error("opened"));
  // A refused lock: `busy` when another holder has it (errno still tells the failure).
  auto refused = [&](bool busy) {
    const Outcome outcome = busy ? Outcome::kAlreadyExists : fail(system_error("locked"));
    close(fd);
    return outcome;
  };
  // The flock decides between creators (and answers those who still check with flock);
  // the open file description lock is what a check queries. A creator that holds the flock
  // is alone, so the second lock can only be refused while another creator is between its
  // two steps, which is the same "already exists".
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return refused(errno == EWOULDBLOCK);
  struct flock lock = WholeFileWriteLock();
  if (LockCall(fd, F_OFD_SETLK, &lock) != 0) return refused(errno == EAGAIN || errno == EACCES);
  fd_ = fd;
  return Outcome::kCreated;
}

bool NamedMutex::Exists(std::string_view name) {
  if (!ValidName(name)) return false;
  auto dir = RuntimeDir();
  if (!dir) return false;
  const auto path = *dir / std::string(name);
  // Read-only and never created: a mutex nobody ever held has no file.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock lock = WholeFileWriteLock();
  bool exists = LockCall(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  close(fd);
  return exists;
}

}  // namespace platform
