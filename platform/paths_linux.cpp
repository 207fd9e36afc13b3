#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {
namespace {

std::filesystem::path EnvPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  // Relative values are invalid for the XDG variables and are ignored.
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

namespace {
std::optional<std::filesystem::path> g_program_dir_for_testing;
}

std::filesystem::path ProgramDir() {
  return g_program_dir_for_testing ? *g_program_dir_for_testing : ExecutablePath().parent_path();
}

void SetProgramDirForTesting(std::optional<std::filesystem::path> dir) {
  g_program_dir_for_testing = std::move(dir);
}

std::filesystem::path HomeDir() {
  auto home = EnvPath("HOME");
  if (!home.empty()) return home;
  struct passwd pwd {};
  struct passwd* result = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &pwd, buffer, sizeof buffer, &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && result->pw_dir[0] == '/') {
    return result->pw_dir;
  }
  return {};
}

std::filesystem::path DataHome() {
  auto path = EnvPath("XDG_DATA_HOME");
  if (!path.empty()) return path;
  auto home = HomeDir();
  return home.empty() ? home : home / ".local" / "share";
}

std::filesystem::path ConfigHome() {
  auto path = EnvPath("XDG_CONFIG_HOME");
  if (!path.empty()) return path;
  auto home = HomeDir();
  return home.empty() ? home : home / ".config";
}

std::filesystem::path TempDir() {
  auto path = EnvPath("TMPDIR");
  return path.empty() ? std::filesystem::path("/tmp") : path;
}

std::optional<std::filesystem::path> RuntimeDir() {
  std::filesystem::path dir;
  auto base = EnvPath("XDG_RUNTIME_DIR");
  if (!base.empty()) {
    dir = base / "TovirInput";
  } else {
    dir = std::filesystem::path("/tmp") / ("TovirInput-" + std::to_string(geteuid()));
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return std::nullopt;
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return std::nullopt;
  return dir;
}

}  // namespace platform
