/*
 * Finds the Linux folders the program uses: the executable's own folder, the home folder, the XDG
 * data, config and runtime folders, and the temporary folder. Environment values pass through
 * EnvPath, which treats unset, empty or relative values as absent. Each fallback (the password
 * database, ~/.local/share, ~/.config, /tmp) is therefore taken in those cases too.
 * CheckRuntimeDir creates the per-user runtime folder, checks that it is a real folder owned by
 * the effective user, and narrows its mode to 0700. Each refusal is worded for the user;
 * RuntimeDir keeps only the path.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace platform {
namespace {

std::filesystem::path EnvPath(const char* name) {
  const char* value = std::getenv(name);
  // An empty path from here means "not set"; every caller tests empty() for that.
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  // Relative values are invalid for the XDG variables and are ignored.
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  // When the link cannot be read, the empty path is returned; ProgramDir then answers its parent,
  // which is also empty.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

namespace {
// When set, ProgramDir answers it in place of the executable's folder; passing nothing to
// SetProgramDirForTesting empties it again.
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
  // getpwuid_r stores the entry's strings in `buffer`; `result` stays null when the uid has no
  // entry.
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
  // With no home folder, the empty path is passed on rather than a relative ".local/share".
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

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

}  // namespace

RuntimeDirCheck CheckRuntimeDir() {
  // The effective uid names the fallback and the session folder and is what the owner check
  // compares against; for uid 1000 these end in "-1000" under /tmp and in /run/user/1000.
  const uid_t uid = geteuid();
  const std::filesystem::path fallback = "/tmp/TovirInput-" + std::to_string(uid);
  const std::filesystem::path session_dir = "/run/user/" + std::to_string(uid);
  auto base = EnvPath("XDG_RUNTIME_DIR");
  // With XDG_RUNTIME_DIR=/run/user/1000 the folder is a subfolder of that; when it is unset, empty
  // or relative, the /tmp fallback is used.
  const std::filesystem::path dir = base.empty() ? fallback : base / "TovirInput";
  // What to do about a folder that is not ours, depending on where it was looked for.
  const std::string other_folder =
      base.empty() ? " Have it removed (by its owner or an administrator), or set "
                     "XDG_RUNTIME_DIR to a private folder of yours, usually " +
                         Quoted(session_dir) + "."
                   : " Remove it and start again.";
  // Every refusal names the folder first.
  auto refuse = [&dir](const std::string& problem) {
    return RuntimeDirCheck{std::nullopt, "the runtime folder " + Quoted(dir) + problem};
  };

  // An existing entry at `dir` is not an error here; whatever it is, lstat examines it below.
  // errno is saved at once because building the messages may change it.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    int error = errno;
    const std::string what = " cannot be made: ";
    struct stat base_st {};
    // This case blames XDG_RUNTIME_DIR itself: mkdir failed with ENOENT or ENOTDIR and the base is
    // missing or not a folder. stat follows links, so a base that links to a folder passes.
    if (!base.empty() && (error == ENOENT || error == ENOTDIR) &&
        (stat(base.c_str(), &base_st) != 0 || !S_ISDIR(base_st.st_mode))) {
      return refuse(what + "XDG_RUNTIME_DIR names " + Quoted(base) +
                    (error == ENOENT ? ", which does not exist." : ", which is not a folder.") +
                    " Start the program from a session whose runtime folder exists (usually " +
                    Quoted(session_dir) + "), or unset XDG_RUNTIME_DIR to use " + Quoted(fallback) +
                    " instead.");
    }
    // Any other mkdir failure, such as EACCES, points the user at the parent folder's permissions.
    return refuse(what + std::strerror(error) + ". Check the permissions of " +
                  Quoted(dir.parent_path()) + ".");
  }
  struct stat st {};
  // lstat, not stat, so a symbolic link at `dir` is seen as the link itself rather than followed.
  if (lstat(dir.c_str(), &st) != 0) {
    return refuse(std::string(" cannot be examined: ") + std::strerror(errno) + ".");
  }
  // Ownership is checked before the link test, so a link owned by another user is reported as
  // someone else's.
  if (st.st_uid != uid) {
    return refuse(" belongs to another user (uid " + std::to_string(st.st_uid) +
                  "), so it cannot hold this user's private files." + other_folder);
  }
  if (S_ISLNK(st.st_mode)) {
    return refuse(" is a symbolic link; a private folder must be a real folder." + other_folder);
  }
  if (!S_ISDIR(st.st_mode)) {
    return refuse(" is not a folder." + other_folder);
  }
  // Any group or other permission bit makes the folder be reset to 0700; a folder that is already
  // private is left untouched.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    return refuse(std::string(" cannot be made private (mode 0700): ") + std::strerror(errno) +
                  ".");
  }
  return RuntimeDirCheck{dir, {}};
}

std::optional<std::filesystem::path> RuntimeDir() { return CheckRuntimeDir().dir; }

}  // namespace platform
