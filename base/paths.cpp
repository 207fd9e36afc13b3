/*
 * Finds the user data, shared data and per-user application directories, and opens web addresses.
 * UserDataDir prefers the registry value and otherwise falls back to AppDataDir(true), which also
 * creates the folder. OpenUrl tries the desktop handler first, then a browser the registry names
 * or the default one.
 */
#include "base/paths.h"

#include <system_error>

#include "base/shared_ops.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace base {
namespace {

// "RimeUserDir" is read into a buffer of 260 UTF-16 units, terminator included.
constexpr size_t kMaxUserDirUnits = 259;

}  // namespace

std::string UserDataDir() {
  auto value = platform::Registry::Default().GetValue(platform::Hive::kCurrentUser,
                                                      kProductRegistryKey, kRimeUserDirValue);
  // The length is counted in UTF-16 units, so 259 four-byte characters count as 518 and fall back.
  // A value whose first byte is NUL also falls back.
  if (value && value->type == platform::RegType::kSz && !value->text.empty() &&
      value->text[0] != '\0' && Utf16Length(value->text) <= kMaxUserDirUnits) {
    return value->text;
  }
  return AppDataDir(true);
}

std::string SharedDataDir() { return (platform::ProgramDir() / "data").string(); }

std::string AppDataDir(bool create) {
  auto base = platform::DataHome();
  if (base.empty()) return {};
  auto dir = base / "TovirInput";
  if (create) {
    std::error_code ec;
    // The error_code overloads keep a failed creation silent, and the path is returned even when
    // it could not be made.
    if (!std::filesystem::is_directory(dir, ec)) std::filesystem::create_directories(dir, ec);
  }
  return dir.string();
}

bool OpenUrl(const std::string& text) {
  std::string url = text.starts_with("http") ? text : "http://" + text;
  if (platform::Shell().Open(url)) return true;
  // No desktop handler: try the browser the registry names, else the system's default.
  std::string browser = RegistryString(
      platform::Hive::kLocalMachine,
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", "", "x-www-browser");
  return platform::Shell().Start(browser, url);
}

}  // namespace base
