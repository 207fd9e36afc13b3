// The skin commands of the command line: installing a skin package, rebuilding the list of
// installed skins, and registering the ".qzs" file type.
#pragma once

#include <string>
#include <vector>

#include "skins/skin_info.h"

namespace skins {

// Registry names of the ".qzs" file type (HKEY_CLASSES_ROOT).
inline constexpr const char kSkinFileExtension[] = ".qzs";
inline constexpr const char kSkinFileProgId[] = "TovirInputSkinFile";
inline constexpr const char kSkinContentTypeKey[] =
    "MIME\\Database\\Content Type\\application/TovirInputSkin";
// The desktop's names for the same file type (shared-mime-info and a desktop entry in the
// user's data home).
inline constexpr const char kSkinMimeType[] = "application/x-tovirinput-skin";
inline constexpr const char kSkinMimePackageFile[] = "tovirinput-skin.xml";
inline constexpr const char kSkinDesktopFile[] = "tovirinput-skin-installer.desktop";

// Installed skins in list order; guids are unique (compared without regard to case).
using SkinList = std::vector<SkinInfo>;

// The skin of an installed package.
struct InstalledSkin {
  std::string guid;
  std::string time;
  std::string name;
  std::string path;  // the installed copy
};

// Runs the skin command the arguments ask for ("/rebuildskinlistfile", "/unregskinfile",
// "/regskinfile", else installs the package the other arguments name; "/silent" suppresses
// the messages, and says on stderr why a package was refused). Words count only as whole
// arguments. Returns what the command reported; the process exits with 0 whatever it is.
int RunSkinCommand(const std::vector<std::string>& args);

// Appends the packages "*.qzs" of `folder` whose guid is not listed yet, typed `type`.
void ScanSkinFolder(const std::string& folder, SkinType type, SkinList* list);

// The built-in skins, then the user's, as the skin list holds them.
SkinList CollectSkins();

// Writes the skin list into the user configuration "skin_list" and tells the service.
bool RebuildSkinList();

// Why a package was not installed.
enum class InstallRefusal {
  kNone,              // installed
  kFailed,            // no header, or the copy failed
  kGuidNotAFileName,  // the guid holds "/" or control characters
  kTooLarge,          // larger than kMaxPackageFileSize
};

// Copies a package into the user skin folder as "<guid>.qzs" (replacing a copy whose name
// differs only in letter case) and rebuilds the skin list. Installs of several processes
// follow one another.
InstallRefusal InstallSkinPackage(const std::string& package_path, InstalledSkin* installed);

void RegisterSkinFileType();
void UnregisterSkinFileType();

// The folders scanned: "skin" beside the program, and "skin" in the user data directory.
std::string BuiltInSkinFolder();
std::string UserSkinFolder();

}  // namespace skins
