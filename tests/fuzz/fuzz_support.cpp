/*
 * Shared helpers for fuzz targets. Check prints the failed condition and aborts, so a broken
 * expectation ends the run as a crash. ScratchFolder makes one private temporary folder per
 * process on first use and removes it at exit. IsolateUserFolders points HOME, the XDG folders and
 * TMPDIR at subfolders of it, so the code under test reads and writes only there. It calls
 * ScratchFolder before changing TMPDIR, so the scratch folder itself is made under the original
 * temp location.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fuzz {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

const std::filesystem::path& ScratchFolder() {
  // A function-local static is initialised once, even with several threads, so every caller gets
  // the same folder.
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovir-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, hence the mutable buffer from data().
    Check(mkdtemp(pattern.data()) != nullptr, "cannot make the scratch folder");
    std::filesystem::path made(pattern);
    // The creating process's id is recorded so that a forked child exiting doesn't remove the
    // parent's folder.
    static const pid_t owner = getpid();
    // atexit takes a plain function, so the captureless lambda reaches the path through statics
    // instead of capturing `made`.
    static std::filesystem::path to_remove;
    to_remove = made;
    std::atexit([] {
      if (getpid() != owner) return;
      std::error_code ignored;
      // The error_code overload keeps a failed removal from throwing during exit.
      std::filesystem::remove_all(to_remove, ignored);
    });
    return made;
  }();
  return folder;
}

void IsolateUserFolders() {
  const auto& root = ScratchFolder();
  const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                         {"XDG_DATA_HOME", "data"},
                                                         {"XDG_CONFIG_HOME", "config"},
                                                         {"XDG_RUNTIME_DIR", "runtime"},
                                                         {"TMPDIR", "tmp"}};
  for (const auto& [variable, name] : folders) {
    auto path = root / name;
    std::filesystem::create_directories(path);
    // Each subfolder is limited to owner-only access (0700), which the XDG base directory
    // specification requires for XDG_RUNTIME_DIR.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // The last argument of 1 overwrites any value the variable already has.
    setenv(variable, path.c_str(), 1);
  }
}

}  // namespace fuzz
