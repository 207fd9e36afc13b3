// Writes skin packages: zip archives and compound documents, and small PNG images. Used to
// make the built-in skins and by the tests to make packages (sound ones and crafted ones).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skin_tools {

struct ZipEntry {
  std::string name;  // as stored in the archive
  std::string data;
  bool folder = false;  // sets the MS-DOS directory attribute
  // Marks the entry as made on Unix with this file mode in its external attributes
  // (S_IFLNK | 0777 makes a symbolic link whose target is `data`).
  std::optional<std::uint32_t> unix_mode;
  // Stores the data as they are and declares this uncompressed size instead of theirs.
  std::optional<std::uint64_t> declared_size;
};

bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

struct DocEntry {
  // Components separated by "/": every one but the last is a storage (created as needed);
  // a path ending in "/" makes an empty storage.
  std::string path;
  std::string data;
};

bool WriteCompoundDocument(const std::filesystem::path& path, const std::vector<DocEntry>& entries);

// A PNG image of one colour (8-bit RGBA).
std::string SolidPng(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha = 255);

}  // namespace skin_tools
