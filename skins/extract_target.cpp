/*
 * Turns package entry paths into safe path components and writes them below one destination
 * folder. Entry text is normalised (forward slashes become backslashes, repeated separators
 * collapse, the ends are trimmed) and then split into components. ExtractTarget keeps a descriptor
 * of the destination; each write walks the components from a duplicate of that descriptor, one
 * openat per level. Open must succeed before MakeFolder or WriteFile can succeed, because
 * OpenFolder returns -1 while root_ is -1.
 */
#include "skins/extract_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace skins {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\\'; }

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  // write may take only part of the buffer, or be interrupted before writing anything (EINTR), so
  // the loop advances past what was written and retries until every byte is out.
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The process id, a counter shared by all threads and a per-thread random number keep names from
// colliding between processes and threads. The leading dot keeps the name out of ordinary
// listings.
std::string TemporaryName() {
  static std::atomic<std::uint32_t> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  char name[64];
  std::snprintf(name, sizeof name, ".tovir-extract-%d-%u-%08x", static_cast<int>(getpid()),
                counter.fetch_add(1), static_cast<unsigned>(random()));
  return name;
}

}  // namespace

std::string TrimEntryPath(std::string_view path) {
  std::size_t begin = 0;
  std::size_t end = path.size();
  while (begin < end && IsBlank(path[begin])) ++begin;
  while (end > begin && IsBlank(path[end - 1])) --end;
  return std::string(path.substr(begin, end - begin));
}

std::string NormaliseEntryPath(std::string_view path) {
  std::string result;
  result.reserve(path.size());
  for (char c : path) {
    if (c == '/') c = '\\';
    // A backslash that follows another is dropped, so "a//b/" becomes "a\b\" here and "a\b" after
    // trimming.
    if (c == '\\' && !result.empty() && result.back() == '\\') continue;
    result += c;
  }
  return TrimEntryPath(result);
}

std::vector<std::string> SplitEntryPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Using <= gives the text after the last separator its own pass. When start reaches size, find
  // returns npos and the empty remainder is skipped; start then goes past size and the loop ends.
  // An empty path yields no components.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsSafeComponent(std::string_view name) {
  // The explicit length of 3 keeps the NUL in the set; a plain "\0"-terminated literal would stop
  // before it.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsHostileEntryName(std::string_view raw_name) {
  if (raw_name.find('\0') != std::string_view::npos) return true;
  if (!raw_name.empty() && (raw_name[0] == '/' || raw_name[0] == '\\')) return true;
  // Rejects a drive prefix such as "C:" or "c:", even without a separator after it.
  if (raw_name.size() >= 2 && raw_name[1] == ':') {
    char c = raw_name[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

ExtractTarget::~ExtractTarget() {
  if (root_ >= 0) close(root_);
}

bool ExtractTarget::Open(const char* folder) {
  // Closing any earlier descriptor first lets Open be called again without leaking it.
  if (root_ >= 0) close(root_);
  root_ = -1;
  if (folder == nullptr || *folder == '\0') return false;
  std::error_code ec;
  // Errors here are ignored; the open below decides, and it also fails when the path exists but is
  // not a folder.
  std::filesystem::create_directories(folder, ec);
  root_ = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return root_ >= 0;
}

int ExtractTarget::OpenFolder(const std::vector<std::string>& components, std::size_t count) {
  if (root_ < 0) return -1;
  // Starting from a duplicate means the close inside the loop never closes root_. With count 0 the
  // caller gets that duplicate, which is the destination itself.
  int fd = dup(root_);
  for (std::size_t i = 0; i < count && fd >= 0; ++i) {
    const std::string& name = components[i];
    int next = -1;
    if (IsSafeComponent(name)) {
      mkdirat(fd, name.c_str(), 0755);  // may exist already; opening it tells
      // O_NOFOLLOW with O_DIRECTORY makes this fail on a symbolic link or a file. next then stays
      // -1, the loop stops and the caller gets -1.
      next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    close(fd);
    fd = next;
  }
  return fd;
}

bool ExtractTarget::MakeFolder(const std::vector<std::string>& components) {
  int fd = OpenFolder(components, components.size());
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool ExtractTarget::WriteFile(const std::vector<std::string>& components, const std::uint8_t* data,
                              std::size_t size) {
  if (components.empty() || !IsSafeComponent(components.back())) return false;
  int dir = OpenFolder(components, components.size() - 1);
  if (dir < 0) return false;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = TemporaryName();
    // O_EXCL creates the file only when the name is new. A name that already exists (EEXIST) gets
    // a fresh name, up to 8 tries; any other error ends the attempts.
    fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  bool ok = fd >= 0;
  if (ok) {
    ok = WriteAll(fd, data, size);
    // The result of close is checked as well, because a write error can first be reported there.
    ok = close(fd) == 0 && ok;
    // The rename replaces a file or a link of that name itself, never what a link points
    // to; a folder of that name stays and the entry is not written.
    ok = ok && renameat(dir, temp.c_str(), dir, components.back().c_str()) == 0;
    // On any failure the temporary file is removed, so an existing file of the target name is left
    // as it was.
    if (!ok) unlinkat(dir, temp.c_str(), 0);
  }
  close(dir);
  return ok;
}

}  // namespace skins
