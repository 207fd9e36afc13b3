/*
 * Writes the skin package formats. WriteZip passes each entry through minizip.
 * WriteCompoundDocument first builds a tree of storages from the entries' slash-separated paths,
 * then writes that tree through libgsf. SolidPng builds a PNG by hand from zlib-compressed rows
 * and CRC-checked chunks. ZipEntry's unix_mode and declared_size let callers set external
 * attributes and store data raw under a size that need not match it.
 */
#include "skin/package_writer.h"

#include <gsf/gsf.h>
#include <zip.h>
#include <zlib.h>

#include <map>
#include <memory>

namespace skin_tools {
namespace {

// In the version-made-by field the high byte names the host system and the low byte the format
// version. Readers take the upper 16 bits of the external attributes as a Unix mode only when the
// host is Unix.
constexpr unsigned long kMadeByUnix = (3u << 8) | 20u;
constexpr unsigned long kMadeByDos = 20u;
constexpr unsigned long kDosDirectory = 0x10;

bool AddZipEntry(zipFile zip, const ZipEntry& entry) {
  zip_fileinfo info{};
  // A fixed date keeps the archives the same from one run to the next.
  info.tmz_date.tm_year = 2026;
  info.tmz_date.tm_mon = 0;
  info.tmz_date.tm_mday = 1;
  info.external_fa = entry.folder ? kDosDirectory : 0;
  if (entry.unix_mode) info.external_fa |= static_cast<unsigned long>(*entry.unix_mode) << 16;
  bool raw = entry.declared_size.has_value();
  // A declared size that the 32-bit size field cannot hold needs zip64 fields for this entry.
  bool zip64 = raw && *entry.declared_size >= 0xFFFFFFFFull;
  // Raw and folder entries use method 0 (stored). In raw mode the bytes go in exactly as given,
  // and the CRC and declared size are supplied at close instead of being counted.
  int method = raw || entry.folder ? 0 : Z_DEFLATED;
  if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              method, Z_BEST_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8,
                              Z_DEFAULT_STRATEGY, nullptr, 0,
                              entry.unix_mode ? kMadeByUnix : kMadeByDos, 0, zip64) != ZIP_OK) {
    return false;
  }
  if (!entry.data.empty() &&
      zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) !=
          ZIP_OK) {
    return false;
  }
  // The CRC is taken over the bytes actually written, so it matches them even when the declared
  // size does not.
  if (raw) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                      static_cast<uInt>(entry.data.size()));
    return zipCloseFileInZipRaw64(zip, *entry.declared_size, crc) == ZIP_OK;
  }
  return zipCloseFileInZip(zip) == ZIP_OK;
}

// Sub-storages sit in a map, so a component seen twice reuses one storage and storages are written
// in name order. Streams stay in entry order and point at the callers' entry data, which must
// outlive the write.
struct Storage {
  std::map<std::string, std::unique_ptr<Storage>> storages;
  std::vector<std::pair<std::string, const std::string*>> streams;
};

bool WriteStorage(GsfOutfile* out, const Storage& storage) {
  for (const auto& [name, data] : storage.streams) {
    GsfOutput* stream = gsf_outfile_new_child(out, name.c_str(), FALSE);
    if (stream == nullptr) return false;
    bool ok = data->empty() ||
              gsf_output_write(stream, data->size(), reinterpret_cast<const guint8*>(data->data()));
    // The stream is closed even when the write failed, and a failed close also fails the whole
    // write.
    ok = gsf_output_close(stream) && ok;
    g_object_unref(stream);
    if (!ok) return false;
  }
  for (const auto& [name, child] : storage.storages) {
    GsfOutput* folder = gsf_outfile_new_child(out, name.c_str(), TRUE);
    if (folder == nullptr) return false;
    bool ok = WriteStorage(GSF_OUTFILE(folder), *child);
    ok = gsf_output_close(folder) && ok;
    g_object_unref(folder);
    if (!ok) return false;
  }
  return true;
}

// Appends one PNG chunk: the data length as a big-endian 32-bit number, the four-letter type, the
// data, then a CRC over type and data but not the length.
void PngChunk(std::string* png, const char* type, const std::string& data) {
  auto put32 = [png](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) *png += static_cast<char>((v >> shift) & 0xFF);
  };
  put32(static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  *png += body;
  put32(static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  // After the first failure no further entries are added, but the archive is still closed.
  for (const auto& entry : entries) ok = ok && AddZipEntry(zip, entry);
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool WriteCompoundDocument(const std::filesystem::path& path,
                           const std::vector<DocEntry>& entries) {
  Storage root;
  for (const auto& entry : entries) {
    Storage* storage = &root;
    std::size_t start = 0;
    for (;;) {
      std::size_t slash = entry.path.find('/', start);
      if (slash == std::string::npos) break;
      // Every component before a slash becomes a storage: "images/text.png" puts stream "text.png"
      // in storage "images". For "images/" start reaches the end, so only the storage is made.
      auto& child = storage->storages[entry.path.substr(start, slash - start)];
      if (!child) child = std::make_unique<Storage>();
      storage = child.get();
      start = slash + 1;
    }
    if (start < entry.path.size())
      storage->streams.emplace_back(entry.path.substr(start), &entry.data);
  }
  gsf_init();
  GError* error = nullptr;
  GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &error);
  if (sink == nullptr) {
    if (error != nullptr) g_error_free(error);
    return false;
  }
  GsfOutfile* out = gsf_outfile_msole_new(sink);
  g_object_unref(sink);
  bool ok = WriteStorage(out, root);
  ok = gsf_output_close(GSF_OUTPUT(out)) && ok;
  g_object_unref(out);
  return ok;
}

std::string SolidPng(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha) {
  std::string rows;
  for (int y = 0; y < height; ++y) {
    // Each scanline starts with its filter byte, so a 16-pixel row is 1 + 16 × 4 = 65 bytes and a
    // 16 by 16 image is 1040 bytes before compression.
    rows += '\0';  // filter: none
    for (int x = 0; x < width; ++x) {
      rows += static_cast<char>(red);
      rows += static_cast<char>(green);
      rows += static_cast<char>(blue);
      rows += static_cast<char>(alpha);
    }
  }
  // compressBound is the largest size compress2 can produce; packed_size comes back as the real
  // length, which the resize keeps.
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), 9);
  packed.resize(packed_size);

  std::string header;
  for (std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}) {
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xFF);
  }
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no
                                                     // interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PngChunk(&png, "IHDR", header);
  PngChunk(&png, "IDAT", packed);
  PngChunk(&png, "IEND", "");
  return png;
}

}  // namespace skin_tools
