#include "platform/file_version.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kVersionResourceType = 16;  // RT_VERSION
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kSubdirectoryFlag = 0x80000000;
// A version resource is a few kilobytes; anything much larger is not one.
constexpr std::uint32_t kMaxVersionResourceSize = 64 * 1024;
// Entries looked at per resource directory level: enough for any real image, and a bound
// for damaged ones.
constexpr std::uint32_t kMaxDirectoryEntries = 4096;
constexpr std::uint32_t kMaxSections = 96;

// Bounded little-endian reads at absolute offsets of one file.
class ImageFile {
 public:
  explicit ImageFile(const std::filesystem::path& path) : in_(path, std::ios::binary) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    size_ = ec ? 0 : size;
  }
  bool ok() const { return in_.is_open() && size_ > 0; }

  bool Read(std::uint64_t offset, void* out, std::size_t count) {
    if (offset > size_ || count > size_ - offset) return false;
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in_.gcount()) == count;
  }
  bool U16(std::uint64_t offset, std::uint16_t* value) {
    unsigned char b[2];
    if (!Read(offset, b, 2)) return false;
    *value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(std::uint64_t offset, std::uint32_t* value) {
    unsigned char b[4];
    if (!Read(offset, b, 4)) return false;
    *value = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
             std::uint32_t{b[3]} << 24;
    return true;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

struct Section {
  std::uint32_t virtual_address;
  std::uint32_t virtual_size;
  std::uint32_t raw_size;
  std::uint32_t raw_offset;
};

std::optional<std::uint64_t> RvaToOffset(const std::vector<Section>& sections, std::uint32_t rva) {
  for (const auto& s : sections) {
    std::uint32_t extent = std::max(s.virtual_size, s.raw_size);
    if (rva >= s.virtual_address && rva - s.virtual_address < extent) {
      std::uint32_t delta = rva - s.virtual_address;
      if (delta >= s.raw_size) return std::nullopt;  // not backed by the file
      return std::uint64_t{s.raw_offset} + delta;
    }
  }
  return std::nullopt;
}

// The first entry of a resource directory whose id matches `id` (any entry when `id` is
// empty). Returns the entry's offset field.
std::optional<std::uint32_t> FindEntry(ImageFile& file, std::uint64_t directory,
                                       std::optional<std::uint32_t> id) {
  std::uint16_t named = 0, ids = 0;
  if (!file.U16(directory + 12, &named) || !file.U16(directory + 14, &ids)) return std::nullopt;
  std::uint32_t count = std::uint32_t{named} + ids;
  if (count > kMaxDirectoryEntries) return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t entry = directory + 16 + std::uint64_t{i} * 8;
    std::uint32_t name = 0, target = 0;
    if (!file.U32(entry, &name) || !file.U32(entry + 4, &target)) return std::nullopt;
    if (!id || (!(name & kSubdirectoryFlag) && name == *id)) return target;
  }
  return std::nullopt;
}

// Parses VS_VERSIONINFO: header words, the UTF-16 key "VS_VERSION_INFO" with its
// terminator, padding to 32 bits, then VS_FIXEDFILEINFO.
std::optional<FileVersion> ParseVersionInfo(const std::vector<unsigned char>& data) {
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
  };
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{u16(at)} | std::uint32_t{u16(at + 2)} << 16;
  };
  constexpr std::u16string_view kKey = u"VS_VERSION_INFO";
  constexpr std::size_t kKeyEnd = 6 + (kKey.size() + 1) * 2;
  constexpr std::size_t kFixedInfo = (kKeyEnd + 3) & ~std::size_t{3};
  constexpr std::size_t kFixedInfoSize = 52;
  if (data.size() < kFixedInfo + kFixedInfoSize) return std::nullopt;
  if (u16(0) < kFixedInfo + kFixedInfoSize || u16(2) < kFixedInfoSize) return std::nullopt;
  for (std::size_t i = 0; i <= kKey.size(); ++i) {
    char16_t expected = i < kKey.size() ? kKey[i] : u'\0';
    if (u16(6 + i * 2) != expected) return std::nullopt;
  }
  if (u32(kFixedInfo) != kFixedFileInfoSignature) return std::nullopt;
  std::uint32_t ms = u32(kFixedInfo + 8);
  std::uint32_t ls = u32(kFixedInfo + 12);
  return FileVersion{static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms),
                     static_cast<std::uint16_t>(ls >> 16), static_cast<std::uint16_t>(ls)};
}

}  // namespace

std::optional<FileVersion> ReadFileVersion(const std::filesystem::path& path) {
  ImageFile file(path);
  if (!file.ok()) return std::nullopt;
  // DOS header: "MZ", and the offset of the PE header at 0x3C.
  std::uint16_t mz = 0;
  std::uint32_t pe_offset = 0, signature = 0;
  if (!file.U16(0, &mz) || mz != 0x5A4D || !file.U32(0x3C, &pe_offset)) return std::nullopt;
  if (!file.U32(pe_offset, &signature) || signature != 0x00004550) return std::nullopt;
  // COFF file header.
  std::uint64_t coff = std::uint64_t{pe_offset} + 4;
  std::uint16_t section_count = 0, optional_size = 0;
  if (!file.U16(coff + 2, &section_count) || !file.U16(coff + 16, &optional_size)) {
    return std::nullopt;
  }
  if (section_count > kMaxSections) return std::nullopt;
  // Optional header: PE32 (0x10B) or PE32+ (0x20B) place the data directories differently.
  std::uint64_t optional = coff + 20;
  std::uint16_t magic = 0;
  if (!file.U16(optional, &magic)) return std::nullopt;
  std::uint64_t directories_at;
  if (magic == 0x10B) {
    directories_at = 92;
  } else if (magic == 0x20B) {
    directories_at = 108;
  } else {
    return std::nullopt;
  }
  std::uint32_t directory_count = 0;
  if (!file.U32(optional + directories_at, &directory_count) ||
      directory_count <= kResourceDirectoryIndex ||
      directories_at + 4 + (kResourceDirectoryIndex + 1) * 8 > optional_size) {
    return std::nullopt;
  }
  std::uint32_t resource_rva = 0, resource_size = 0;
  std::uint64_t resource_entry = optional + directories_at + 4 + kResourceDirectoryIndex * 8;
  if (!file.U32(resource_entry, &resource_rva) || !file.U32(resource_entry + 4, &resource_size) ||
      resource_rva == 0 || resource_size == 0) {
    return std::nullopt;
  }
  std::vector<Section> sections;
  std::uint64_t section_table = optional + optional_size;
  for (std::uint16_t i = 0; i < section_count; ++i) {
    std::uint64_t at = section_table + std::uint64_t{i} * 40;
    Section s{};
    if (!file.U32(at + 8, &s.virtual_size) || !file.U32(at + 12, &s.virtual_address) ||
        !file.U32(at + 16, &s.raw_size) || !file.U32(at + 20, &s.raw_offset)) {
      return std::nullopt;
    }
    sections.push_back(s);
  }
  auto root = RvaToOffset(sections, resource_rva);
  if (!root) return std::nullopt;
  // Three levels: type (RT_VERSION), name (the first), language (the first); the last
  // entry points at a data entry, the others at sub-directories.
  std::uint64_t directory = *root;
  std::optional<std::uint32_t> wanted = kVersionResourceType;
  for (int level = 0; level < 3; ++level) {
    auto target = FindEntry(file, directory, wanted);
    if (!target) return std::nullopt;
    bool subdirectory = (*target & kSubdirectoryFlag) != 0;
    if (subdirectory != (level < 2)) return std::nullopt;
    std::uint32_t relative = *target & ~kSubdirectoryFlag;
    if (relative >= resource_size) return std::nullopt;
    directory = *root + relative;
    wanted.reset();
  }
  std::uint32_t data_rva = 0, data_size = 0;
  if (!file.U32(directory, &data_rva) || !file.U32(directory + 4, &data_size)) {
    return std::nullopt;
  }
  if (data_size == 0 || data_size > kMaxVersionResourceSize) return std::nullopt;
  auto data_offset = RvaToOffset(sections, data_rva);
  if (!data_offset) return std::nullopt;
  std::vector<unsigned char> data(data_size);
  if (!file.Read(*data_offset, data.data(), data.size())) return std::nullopt;
  return ParseVersionInfo(data);
}

std::string FormatFileVersion(const FileVersion& v) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", v.major, v.minor, v.build, v.revision);
  return text;
}

}  // namespace platform
