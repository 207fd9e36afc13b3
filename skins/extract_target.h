// Entry path texts and the destination folder of an extraction.
//
// ExtractTarget writes files only below its folder: every component is opened relative to
// the folder's descriptor without following symbolic links, so a link planted in the
// destination (or a component that is a file) stops that entry instead of leading out of
// the folder. Files are written to a temporary name and renamed over the old one, so an
// existing file is either replaced whole or left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skins {

// Removes spaces, tabs and backslashes from both ends.
std::string TrimEntryPath(std::string_view path);
// Forward slashes become backslashes, runs of backslashes one, then TrimEntryPath.
std::string NormaliseEntryPath(std::string_view path);
// The backslash-separated components; empty ones are dropped.
std::vector<std::string> SplitEntryPath(std::string_view path);
// A name that can be one file or folder name inside the destination: not empty, not "."
// or "..", without "/", "\" or NUL bytes.
bool IsSafeComponent(std::string_view name);
// A raw entry name that tries to leave the destination or hide part of itself: it holds a
// NUL byte, starts with "/" or "\", or starts with a drive letter and ":".
bool IsHostileEntryName(std::string_view raw_name);

class ExtractTarget {
 public:
  ExtractTarget() = default;
  ExtractTarget(const ExtractTarget&) = delete;
  ExtractTarget& operator=(const ExtractTarget&) = delete;
  ~ExtractTarget();

  // Creates the folder with its missing parents and opens it.
  bool Open(const char* folder);
  // Creates the folder made of these components (missing ones included).
  bool MakeFolder(const std::vector<std::string>& components);
  // Writes a file whose path is these components, creating missing parent folders.
  bool WriteFile(const std::vector<std::string>& components, const std::uint8_t* data,
                 std::size_t size);

 private:
  // Descriptor of the folder made of the first `count` components; -1 when one of them
  // cannot be made or opened as a real folder.
  int OpenFolder(const std::vector<std::string>& components, std::size_t count);

  int root_ = -1;
};

}  // namespace skins
