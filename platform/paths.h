// Where the program and the desktop keep things on this system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Full path of the running executable, resolved through /proc/self/exe.
std::filesystem::path ExecutablePath();

// Folder of the running executable: everything shipped beside the program is found here.
std::filesystem::path ProgramDir();
// Makes ProgramDir() answer `dir` (nothing restores the executable's folder), so that
// in-process tests can lay out a program folder of their own.
void SetProgramDirForTesting(std::optional<std::filesystem::path> dir);

// The user's home folder ($HOME, else the password database); empty when unknown.
std::filesystem::path HomeDir();

// $XDG_DATA_HOME, else ~/.local/share; empty when neither can be found.
std::filesystem::path DataHome();

// $XDG_CONFIG_HOME, else ~/.config; empty when neither can be found.
std::filesystem::path ConfigHome();

// The per-user folder for named objects (locks, the service socket):
// $XDG_RUNTIME_DIR/TovirInput, else /tmp/TovirInput-<uid>. Created with mode 0700.
// Returns nothing when the folder cannot be made or is not a private folder of this user
// (owned by someone else, or a symbolic link).
std::optional<std::filesystem::path> RuntimeDir();

struct RuntimeDirCheck {
  std::optional<std::filesystem::path> dir;  // the folder, when it can be used
  // Otherwise what is wrong with it and what the user can do, in one or two sentences.
  std::string problem;
};
// RuntimeDir() with the reason for a refusal.
RuntimeDirCheck CheckRuntimeDir();

// The system's folder for temporary files ($TMPDIR, else /tmp).
std::filesystem::path TempDir();

}  // namespace platform
