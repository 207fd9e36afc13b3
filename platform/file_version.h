// The file version of an executable, from the version resource of a PE image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The four 16-bit parts of a file version.
struct FileVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t build = 0;
  std::uint16_t revision = 0;
  bool operator==(const FileVersion&) const = default;
};

// Reads the fixed file information (VS_FIXEDFILEINFO) of the version resource of a PE image
// (PE32 or PE32+). Nothing when the file is missing, is not a PE image, is damaged or has
// no version resource.
std::optional<FileVersion> ReadFileVersion(const std::filesystem::path& path);

// "major.minor.build.revision".
std::string FormatFileVersion(const FileVersion& version);

}  // namespace platform
