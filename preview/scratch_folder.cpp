/*
 * Manages a private scratch copy of a user data folder inside the temporary folder.
 * MakeScratchFolder creates a mode-0700 folder whose name is the prefix followed by this process's
 * id, and RemoveAbandonedScratchFolders later reads that id back to delete folders whose process
 * has ended. CopyUserFolder fills the scratch folder once and keeps the modification times.
 * WriteChangedFile and SyncFile then update single files, rewriting a file only when its content
 * changed and nudging its time so that a clock counted in whole seconds still sees the change.
 * Each rewrite goes through a sibling ".tmp" file that is then renamed over the target.
 */
#include "preview/scratch_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace preview {
namespace {

// The top-level folder that CopyUserFolder skips, together with everything under it.
constexpr const char kSyncFolder[] = "sync";

// Returns the bytes unchanged (binary mode), or nothing when the file cannot be opened; an empty
// file gives an empty string, not nothing.
std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

// Writes to `path` plus ".tmp` and renames that over `path`, so a reader sees either the old
// content or all of the new. The inner scope closes the stream before the rename. Returns false
// when the write or the rename fails.
bool WriteWhole(const fs::path& path, const std::string& text) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.write(text.data(), static_cast<std::streamsize>(text.size()))) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

// Moves the file's time one second past `old_seconds` when it landed in that very second.
void MoveOffSecond(const fs::path& path, std::optional<time_t> old_seconds) {
  // With no earlier time the file did not exist before, so there is no old time to tell apart
  // from.
  if (!old_seconds) return;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || st.st_mtime != *old_seconds) return;
  // UTIME_OMIT leaves the access time as it is; the modification time becomes old_seconds + 1 with
  // zero nanoseconds. For example, an old time of 1000 and a new write also stamped 1000 gives
  // 1001.
  struct timespec times[2] = {{0, UTIME_OMIT}, {*old_seconds + 1, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Whole-second modification time, or nothing when stat fails, for instance because the file does
// not exist yet.
std::optional<time_t> ModifiedSeconds(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

}  // namespace

std::optional<fs::path> MakeScratchFolder() {
  fs::path parent = platform::TempDir();
  // The pid sits right after the prefix and before the "-XXXXXX" that mkdtemp replaces, which is
  // the layout RemoveAbandonedScratchFolders parses.
  std::string pattern =
      (parent / (std::string(kScratchPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
  // mkdtemp rewrites the X's in place, so it needs a writable, NUL-terminated copy of the pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return std::nullopt;  // mode 0700
  return fs::path(buffer.data());
}

void RemoveAbandonedScratchFolders(const fs::path& parent) {
  std::error_code ec;
  // An unreadable parent sets ec and yields an end iterator, so the loop simply does nothing.
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    // A symbolic link with a scratch name is skipped, so removal never follows it into another
    // folder; lstat then checks that the entry itself belongs to this user.
    if (entry.is_symlink(ec) || !entry.is_directory(ec)) continue;
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) != 0 || st.st_uid != getuid()) continue;
    // sizeof counts the terminating NUL, hence the -1.
    const std::string rest = name.substr(sizeof(kScratchPrefix) - 1);
    pid_t pid = 0;
    try {
      // std::stol reads the leading digits and stops at the '-', so "4321-a1B2c3" gives 4321. A
      // name without leading digits throws and is skipped.
      pid = static_cast<pid_t>(std::stol(rest));
    } catch (...) {
      continue;
    }
    if (pid <= 0 || pid == getpid()) continue;
    // kill with signal 0 only probes the process, and EPERM means it exists under another user.
    // Any other failure counts as the process being gone.
    if (kill(pid, 0) == 0 || errno == EPERM) continue;  // its process still runs
    RemoveScratchFolder(entry.path());
  }
}

bool RemoveScratchFolder(const fs::path& dir) {
  // An empty path counts as removed, so calling this for a folder that was never made succeeds.
  if (dir.empty()) return true;
  std::error_code ec;
  fs::remove_all(dir, ec);
  // Success is judged by whether anything is left at `dir`, not by remove_all's error code.
  // symlink_status keeps a dangling link from counting as gone.
  return !fs::exists(fs::symlink_status(dir, ec));
}

bool CopyUserFolder(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) {
    *error = "no user data folder " + from.string();
    return false;
  }
  // directory_options::none means symbolically linked folders are not descended into.
  fs::recursive_directory_iterator it(from, fs::directory_options::none, ec);
  if (ec) {
    *error = from.string() + ": " + ec.message();
    return false;
  }
  // Folders get their times after their content is in.
  std::vector<std::pair<fs::path, fs::file_time_type>> folders;
  // increment(ec) reports failures through ec, which the check at the top of the next pass turns
  // into an error that ends the copy.
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) {
      *error = ec.message();
      return false;
    }
    const fs::path& source = it->path();
    const fs::path relative = source.lexically_relative(from);
    const fs::path target = to / relative;
    // symlink_status, not status, so a link to a folder or file matches neither branch below and
    // is left out.
    const fs::file_status status = it->symlink_status(ec);
    if (fs::is_directory(status)) {
      // Only the top-level "sync" is skipped; a folder of that name deeper down is copied.
      if (it.depth() == 0 && relative == kSyncFolder) {
        it.disable_recursion_pending();
        continue;
      }
      // create_directory reports no error for a folder that already exists, so copying into a
      // partly filled target goes on.
      fs::create_directory(target, ec);
      if (ec) {
        *error = target.string() + ": " + ec.message();
        return false;
      }
      // The time is recorded now but set after the loop, because creating entries inside a folder
      // changes the folder's own time.
      folders.emplace_back(target, it->last_write_time(ec));
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
      // The copy takes the source's modification time; a failure in either the copy or setting the
      // time ends the whole copy.
      if (!ec) fs::last_write_time(target, fs::last_write_time(source, ec), ec);
      if (ec) {
        *error = source.string() + ": " + ec.message();
        return false;
      }
    }
    // Anything else (links, devices, pipes, sockets) stays out of the copy.
  }
  // Failures to set folder times are ignored and do not fail the copy.
  for (auto& [folder, time] : folders) fs::last_write_time(folder, time, ec);
  return true;
}

bool IsPlainFileName(std::string_view name) {
  // Rejecting a leading '.' excludes "." and "..", and with '/' outside the allowed set a name
  // cannot reach into another folder.
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool WriteChangedFile(const fs::path& path, const std::string& text) {
  const std::optional<std::string> current = ReadWhole(path);
  // Identical content returns false without touching the file or its time.
  if (current && *current == text) return false;
  // Read before the write, because the rename replaces the file and its time.
  const std::optional<time_t> old_seconds = ModifiedSeconds(path);
  if (!WriteWhole(path, text)) return false;
  MoveOffSecond(path, old_seconds);
  return true;
}

bool SyncFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // A missing source, a symbolic link or anything that is not a regular file counts as gone.
  const bool source = fs::is_regular_file(fs::symlink_status(from, ec));
  if (!source) {
    // With nothing to remove, `to` did not change, so the result is false.
    if (!fs::exists(fs::symlink_status(to, ec))) return false;
    fs::remove(to, ec);
    return true;
  }
  std::optional<std::string> text = ReadWhole(from);
  if (!text) return false;
  return WriteChangedFile(to, *text);
}

}  // namespace preview
