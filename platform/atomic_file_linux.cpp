/*
 * Writes a file through a per-process temporary "<path>.tmp.<pid>" that is renamed over the
 * target, and sweeps up temporaries whose writer has gone. Because the pid is part of the name,
 * two processes writing the same path never share a temporary. The sweep parses the pid from each
 * name, probes it with signal 0, and leaves alone the temporaries of processes that still run.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

namespace platform {
namespace {

constexpr std::string_view kTempInfix = ".tmp.";

// The pid of a name "<stem>.tmp.<pid>", or 0 when the name has no such ending.
pid_t TemporaryOwner(std::string_view name) {
  // rfind takes the last infix, so "a.tmp.b.tmp.12" gives 12; at == 0 rejects a name with no stem.
  // from_chars must use up every digit, so "x.tmp.12a" and "x.tmp.0" both give 0.
  size_t at = name.rfind(kTempInfix);
  if (at == std::string_view::npos || at == 0) return 0;
  std::string_view digits = name.substr(at + kTempInfix.size());
  if (digits.empty()) return 0;
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) return 0;
  return pid;
}

// Signal 0 only checks the pid. EPERM means the process exists under another user, so it counts as
// running.
bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Removes the leftovers in `folder` whose names begin with `prefix` ("" for all of them).
void RemoveLeftovers(const std::filesystem::path& folder, const std::string& prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    // An empty prefix matches every name.
    if (!name.starts_with(prefix)) continue;
    pid_t owner = TemporaryOwner(name);
    if (owner == 0 || ProcessRuns(owner)) continue;
    // is_regular_file follows symlinks, so a symlink is refused by the separate check and never
    // removed.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace

std::filesystem::path TemporaryFileFor(const std::filesystem::path& path) {
  return path.string() + std::string(kTempInfix) + std::to_string(getpid());
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         unsigned mode) {
  std::string temp = TemporaryFileFor(path).string();
  // O_TRUNC empties a temporary this pid left from an earlier failed write. O_NOFOLLOW refuses a
  // symlink at the temporary's name, and `mode` only applies when the file is created.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                static_cast<mode_t>(mode));
  if (fd < 0) return false;
  const char* data = content.data();
  size_t left = content.size();
  bool ok = true;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR
  // retries.
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  // The data is flushed before the rename, so the new name never points at unwritten content. A
  // failing close also fails the write.
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

void RemoveLeftoverTemporaries(const std::filesystem::path& path) {
  std::string stem = path.filename().string();
  // A path that ends in a separator has no file name, so nothing is swept. A bare name is swept in
  // ".".
  if (stem.empty()) return;
  RemoveLeftovers(path.parent_path().empty() ? "." : path.parent_path(),
                  stem + std::string(kTempInfix));
}

void RemoveLeftoverTemporariesIn(const std::filesystem::path& folder) {
  RemoveLeftovers(folder, {});
}

}  // namespace platform
