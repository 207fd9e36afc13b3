// The preview's private copy of the user data folder: made, filled, updated and removed
// without ever writing into the user's own folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace preview {

// Name prefix of scratch folders in the system's temporary folder.
inline constexpr const char kScratchPrefix[] = "tovirinput-preview-";

// Makes a fresh private folder (mode 0700) in the system's temporary folder; it carries
// this process's id, so that a later preview can clear what a crashed one left behind.
std::optional<std::filesystem::path> MakeScratchFolder();

// Removes scratch folders of `parent` whose process is gone.
void RemoveAbandonedScratchFolders(const std::filesystem::path& parent);

// Removes a scratch folder with everything in it; false when something stayed.
bool RemoveScratchFolder(const std::filesystem::path& dir);

// Copies the user's files and compiled data from `from` into the empty folder `to`,
// keeping modification times (the engine compares them with those its compiled data
// recorded). Only regular files and folders are copied: symbolic links, devices and pipes
// are left out, and so is the synchronisation folder "sync". Returns false, with the
// reason, when something could not be copied.
bool CopyUserFolder(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::string* error);

// A file name without any folder part: letters, digits, '_', '-', '.', not starting with
// '.', at most 255 bytes.
bool IsPlainFileName(std::string_view name);

// Writes `text` to `path` unless the file already holds exactly that. A rewritten file's
// modification time differs from the old one's in whole seconds (the engine tells a changed
// source by its time in seconds). Returns whether the file was written.
bool WriteChangedFile(const std::filesystem::path& path, const std::string& text);

// Makes `to` a copy of the user's file `from` (or removes it when `from` is gone) when the
// two differ in content. Returns whether `to` changed.
bool SyncFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace preview
