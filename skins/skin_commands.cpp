#include "skins/skin_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

#include "base/paths.h"
#include "base/utf16.h"
#include "config/engine.h"
#include "config/rime_config.h"
#include "config/user_config.h"
#include "deployment/deployer.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "service_link/vexo_client.h"
#include "skins/package_source.h"
#include "skins/skin_locker.h"

namespace skins {
namespace {

namespace fs = std::filesystem;

constexpr char kSkinListConfig[] = "skin_list";

constexpr char kSilent[] = "/silent";
constexpr char kInstalledMessage[] = "皮肤文件安装成功";
constexpr char kBadGuidMessage[] = "皮肤文件的标识含有不能用于文件名的字符，无法安装。";
constexpr char kTooLargeMessage[] = "皮肤文件过大，无法安装。";
constexpr char kSkinFileDescription[] = "墨川输入法皮肤文件";
constexpr char kOpenVerbText[] = "安装输入法皮肤(&I)";

bool SameGuid(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Trim(std::string text, std::string_view chars) {
  size_t begin = text.find_first_not_of(chars);
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(chars);
  return text.substr(begin, end - begin + 1);
}

// A file of packages: its name ends in ".qzs" in any letter case (the desktop's file type
// matches it so), the name ".qzs" itself included (a package without a guid).
bool IsPackageFileName(const std::string& name) {
  constexpr std::string_view kExtension = kSkinFileExtension;
  return name.size() >= kExtension.size() &&
         SameGuid(std::string_view(name).substr(name.size() - kExtension.size()), kExtension);
}

// A guid names the installed copy, so it must stay a plain file name in the skin folder
// and a text every reader of the skin list can take: no "/", no NUL, no control characters
// (C0, DEL, and C1 as UTF-8 C2 80..C2 9F).
bool UsableAsFileName(std::string_view guid) {
  return guid.find('/') == std::string_view::npos && !base::HasControlCharacters(guid);
}

// Tells the user why a package was not installed: a message box, or stderr when silent.
void Refuse(const std::string& message, bool silent) {
  if (silent) {
    std::cerr << "tovirinput-deployer: " << message << "\n";
  } else {
    platform::ShowMessage(message, "", platform::MbIcon::kError);
  }
}

// Copies `from` over `to` through a temporary file and a rename, so that a link or a
// read-only file at `to` is replaced, never written through. The copy is writable. Only a
// regular file is copied: a pipe would block and a device (a link to /dev/zero named like
// a package) would fill the disk; and no more than kMaxPackageFileSize bytes, whatever the
// file grows to while it is copied.
bool ReplaceFileWithCopy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return true;  // installing itself
  std::uint64_t size = 0;
  int in = OpenRegularFile(from.string(), &size);
  if (in < 0) return false;
  std::string temp = platform::TemporaryFileFor(to).string();
  int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  std::uint64_t copied = 0;
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    copied += static_cast<std::uint64_t>(got);
    if (copied > kMaxPackageFileSize) {
      ok = false;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      ssize_t n = write(out, buffer + done, static_cast<size_t>(got - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        done += n;
    }
    if (!ok) break;
  }
  close(in);
  if (close(out) != 0) ok = false;
  if (ok && rename(temp.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

void NotifyService(std::uint32_t code, const std::optional<std::string>& text) {
  vexo::Client client;
  if (client.Connect()) client.Notify(code, text);
}

// Runs a desktop database tool when the system has it; its outcome does not matter.
void RunDesktopTool(const std::vector<std::string>& argv) {
  if (auto pid = platform::StartProcess(argv)) platform::WaitProcess(*pid);
}

// Quotes an argument of a desktop entry's Exec key: inside the quotes '"', '`', '$' and
// '\' are escaped with a backslash and '%' is doubled (it starts a field code). The file's
// own string escapes are undone first, so each of those backslashes is written twice.
std::string DesktopExecQuote(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '\\') quoted += "\\\\\\";
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

fs::path MimeFolder() { return platform::DataHome() / "mime"; }
fs::path ApplicationsFolder() { return platform::DataHome() / "applications"; }

// The desktop files a registration killed before its renames left behind.
void RemoveDesktopLeftovers() {
  platform::RemoveLeftoverTemporaries(MimeFolder() / "packages" / kSkinMimePackageFile);
  platform::RemoveLeftoverTemporaries(ApplicationsFolder() / kSkinDesktopFile);
}

void RegisterWithDesktop(const std::string& exe) {
  if (platform::DataHome().empty()) return;
  std::error_code ec;
  fs::create_directories(MimeFolder() / "packages", ec);
  fs::create_directories(ApplicationsFolder(), ec);
  RemoveDesktopLeftovers();
  std::ostringstream mime;
  mime << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
       << "  <mime-type type=\"" << kSkinMimeType << "\">\n"
       << "    <comment>" << kSkinFileDescription
       << "</comment>\n"
       // Matches any letter case (the default of globs), as the program does.
       << "    <glob pattern=\"*" << kSkinFileExtension << "\"/>\n"
       << "  </mime-type>\n"
       << "</mime-info>\n";
  platform::WriteFileAtomically(MimeFolder() / "packages" / kSkinMimePackageFile, mime.str());
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << kSkinFileDescription << "\n"
        << "Comment=安装输入法皮肤\n"
        << "Exec=" << DesktopExecQuote(exe) << " %f\n"
        << "MimeType=" << kSkinMimeType << ";\n"
        << "NoDisplay=true\n";
  platform::WriteFileAtomically(ApplicationsFolder() / kSkinDesktopFile, entry.str());
  RunDesktopTool({"update-mime-database", MimeFolder().string()});
  RunDesktopTool({"update-desktop-database", ApplicationsFolder().string()});
}

void UnregisterWithDesktop() {
  if (platform::DataHome().empty()) return;
  RemoveDesktopLeftovers();
  std::error_code ec;
  fs::remove(MimeFolder() / "packages" / kSkinMimePackageFile, ec);
  fs::remove(ApplicationsFolder() / kSkinDesktopFile, ec);
  RunDesktopTool({"update-mime-database", MimeFolder().string()});
  RunDesktopTool({"update-desktop-database", ApplicationsFolder().string()});
}

void WriteCurrentSkin(const InstalledSkin& skin) {
  auto user = config::Config::OpenUser("user");
  if (!user.ok()) return;
  user.SetString("current_skin/name", skin.name);
  user.SetString("current_skin/path", skin.path);
  user.SetString("current_skin/guid", skin.guid);
  user.SetString("current_skin/time", skin.time);
  user.SetString("current_skin/type", std::to_string(kUserSkin));
  user.Close();
}

}  // namespace

std::string BuiltInSkinFolder() { return (platform::ProgramDir() / "skin").string() + "/"; }

std::string UserSkinFolder() { return base::UserDataDir() + "/skin/"; }

void ScanSkinFolder(const std::string& folder, SkinType type, SkinList* list) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (!IsPackageFileName(path.filename().string()) || it->is_directory(ec)) continue;
    SkinUtility::CSkinLocker locker(path.string());
    if (locker.GetHeader() == nullptr) continue;
    SkinInfo info;
    locker.GetInfo(&info);
    info.type = type;
    bool listed = false;
    for (const auto& existing : *list) listed = listed || SameGuid(existing.guid, info.guid);
    if (!listed) list->push_back(std::move(info));
  }
}

SkinList CollectSkins() {
  SkinList list;
  ScanSkinFolder(BuiltInSkinFolder(), kBuiltInSkin, &list);
  ScanSkinFolder(UserSkinFolder(), kUserSkin, &list);
  return list;
}

bool RebuildSkinList() {
  // The scan and the rewrite are one step: a package installed meanwhile by another
  // process must not be dropped by a list scanned before it arrived.
  config::UserConfigLock lock(kSkinListConfig);
  SkinList list = CollectSkins();
  if (config::Engine() == nullptr) return false;
  auto skin_list = config::Config::OpenUser(kSkinListConfig);
  if (!skin_list.ok()) return false;
  skin_list.CreateList("skinlist");
  for (const auto& skin : list) {
    skin_list.SetString("skinlist/@next/name", skin.name);
    skin_list.SetString("skinlist/@last/guid", skin.guid);
    skin_list.SetString("skinlist/@last/path", skin.location);
    skin_list.SetString("skinlist/@last/time", skin.time);
    skin_list.SetString("skinlist/@last/type", std::to_string(skin.type));
  }
  skin_list.Close();
  NotifyService(vexo::kSkinListRebuilt, std::nullopt);
  return true;
}

InstallRefusal InstallSkinPackage(const std::string& package_path, InstalledSkin* installed) {
  std::string folder = UserSkinFolder();
  mkdir(folder.c_str(), 0755);  // only the last level: the user data folder exists
  // Installs, and their rebuilds of the list, follow one another.
  config::UserConfigLock lock(kSkinListConfig);
  platform::RemoveLeftoverTemporariesIn(folder);  // of copies killed before their rename
  std::uint64_t size = 0;
  int fd = OpenRegularFile(package_path, &size);
  if (fd < 0) return InstallRefusal::kFailed;
  close(fd);
  if (size > kMaxPackageFileSize) return InstallRefusal::kTooLarge;
  SkinUtility::CSkinLocker locker(package_path);
  SkinUtility::CSkinHeaderReader* header = locker.GetHeader();
  if (header == nullptr) return InstallRefusal::kFailed;
  if (!UsableAsFileName(header->guid)) return InstallRefusal::kGuidNotAFileName;
  installed->guid = header->guid;
  installed->time = header->time;
  installed->name = header->name;
  std::string file_name = header->guid + kSkinFileExtension;
  installed->path = folder + file_name;
  if (!ReplaceFileWithCopy(package_path, installed->path)) return InstallRefusal::kFailed;
  // Guids are one skin whatever their letter case: copies under another spelling go.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name != file_name && SameGuid(name, file_name) && !it->is_directory(ec)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
  RebuildSkinList();  // the install stands whatever the rebuild answers
  return InstallRefusal::kNone;
}

void RegisterSkinFileType() {
  std::string exe = platform::ExecutablePath().string();
  using platform::RegValue;
  platform::Registry::Default().Edit(
      platform::Hive::kClassesRoot, [&](platform::RegistryHive& hive) {
        std::string id = kSkinFileProgId;
        hive.SetValue(kSkinFileExtension, "", RegValue::Sz(kSkinFileProgId));
        hive.SetValue(id, "", RegValue::Sz(kSkinFileDescription));
        hive.SetValue(id, "EditFlags", RegValue::Dword(0x00010000));
        hive.SetValue(id + "\\DefaultIcon", "", RegValue::Sz(exe + ",0"));
        hive.SetValue(id + "\\Shell", "", RegValue::Sz("Open"));
        hive.SetValue(id + "\\Shell\\Open", "", RegValue::Sz(kOpenVerbText));
        hive.SetValue(id + "\\Shell\\Open\\Command", "", RegValue::Sz(exe + " \"%1\""));
        hive.SetValue(kSkinContentTypeKey, "Extension", RegValue::Sz(kSkinFileExtension));
        return true;
      });
  RegisterWithDesktop(exe);
}

void UnregisterSkinFileType() {
  platform::Registry::Default().Edit(platform::Hive::kClassesRoot,
                                     [](platform::RegistryHive& hive) {
                                       hive.DeleteTree(kSkinFileExtension);
                                       hive.DeleteTree(kSkinFileProgId);
                                       hive.DeleteTree(kSkinContentTypeKey);
                                       return true;
                                     });
  UnregisterWithDesktop();
}

int RunSkinCommand(const std::vector<std::string>& args) {
  deployment::Deployer deployer;
  deployer.Setup();
  // Words are whole arguments: a path is one argument here, and may well hold "/silent" or
  // "/regskinfile" as a part ("/home/silentbob/x.qzs").
  bool silent = false;
  std::vector<std::string> work;
  for (const std::string& arg : args) {
    if (arg == kSilent) {
      silent = true;
    } else {
      work.push_back(arg);
    }
  }
  auto has = [&](std::string_view word) {
    return std::find(work.begin(), work.end(), word) != work.end();
  };
  if (has("/rebuildskinlistfile")) return RebuildSkinList() ? 0 : 1;
  if (has("/unregskinfile")) {
    UnregisterSkinFileType();
    return 0;
  }
  if (has("/regskinfile")) {
    RegisterSkinFileType();
    return 0;
  }
  std::string joined;
  for (const std::string& arg : work) joined += (joined.empty() ? "" : " ") + arg;
  std::string path = Trim(Trim(joined, " "), "\"");
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return 1;
  InstalledSkin skin;
  {
    // The current skin is written by the install that made it, before the next install.
    config::UserConfigLock lock(kSkinListConfig);
    switch (InstallSkinPackage(path, &skin)) {
      case InstallRefusal::kNone:
        break;
      case InstallRefusal::kGuidNotAFileName:
        Refuse(kBadGuidMessage, silent);
        return 1;
      case InstallRefusal::kTooLarge:
        Refuse(kTooLargeMessage, silent);
        return 1;
      case InstallRefusal::kFailed:
        return 1;
    }
    if (!silent) {
      platform::ShowMessage(kInstalledMessage, "", platform::MbIcon::kInformation);
    }
    WriteCurrentSkin(skin);
  }
  if (!skin.guid.empty()) NotifyService(vexo::kCurrentSkinChanged, skin.guid);
  return 0;
}

}  // namespace skins
