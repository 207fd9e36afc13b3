/*
 * Reads zip entries straight from package bytes by giving minizip file functions over memory.
 * Locate walks the directory to make a named entry current, and ReadCurrent inflates it with size
 * bounds checked first. Extract plans every entry before writing any. lock_ serialises the public
 * operations, which share minizip's current-entry state.
 */
#include "skins/zip_parser.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "skins/extract_target.h"

namespace skins {
namespace {

using Stream = CDBZipParser::MemoryStream;

// minizip's file functions over a block of memory. Every open gets its own read position;
// reads never go past the end of the block.
voidpf ZCALLBACK OpenStream(voidpf opaque, const void* /*filename*/, int mode) {
  // Only read opens are served; each gets a fresh Stream at position 0, which CloseStream deletes.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  const auto* source = static_cast<const Stream*>(opaque);
  return new (std::nothrow) Stream{source->bytes, source->length, 0};
}

uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<Stream*>(stream);
  std::uint64_t left = s->length - s->position;
  // Reads clamp to the bytes left, so a request past the end returns fewer bytes, down to 0.
  std::uint64_t count = size < left ? size : left;
  std::memcpy(buffer, s->bytes + s->position, static_cast<std::size_t>(count));
  s->position += count;
  return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream) {
  return static_cast<Stream*>(stream)->position;
}

long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<Stream*>(stream);
  // position never exceeds length, so length - base cannot wrap; e.g. length 100, position 90,
  // SEEK_CUR by 20 gives 20 > 10 and fails.
  std::uint64_t base;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = s->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = s->length;
      break;
    default:
      return -1;
  }
  // Offsets beyond the end come from damaged or crafted archives.
  if (offset > s->length - base) return -1;
  s->position = base + offset;
  return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf stream) {
  delete static_cast<Stream*>(stream);
  return 0;
}

int ZCALLBACK StreamError(voidpf, voidpf) { return 0; }

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The name must continue past the folder with a backslash: "Skin\a.xml" is under "skin", "skinny"
// is not.
bool StartsWithFolder(std::string_view name, std::string_view folder) {
  return name.size() > folder.size() && name[folder.size()] == '\\' &&
         SameNameIgnoringAsciiCase(name.substr(0, folder.size()), folder);
}

// The longest entry name looked up, and the longest one extracted, in bytes.
constexpr std::size_t kMaxLookupName = 255;

// The most an entry's data can give: stored data are as long as they are, deflated data
// expand at most 1032 times (deflate's best ratio); for other methods there is no bound
// here. An entry that declares more is damaged, and refusing it before anything is
// allocated keeps a tiny package from costing the declared size in memory.
std::uint64_t MostExpanded(const unz_file_info64& info) {
  constexpr std::uint64_t kDeflateRatio = 1032;
  if (info.compression_method == 0) return info.compressed_size;
  if (info.compression_method == Z_DEFLATED) {
    if (info.compressed_size > std::numeric_limits<std::uint64_t>::max() / kDeflateRatio)
      return std::numeric_limits<std::uint64_t>::max();
    return info.compressed_size * kDeflateRatio;
  }
  return std::numeric_limits<std::uint64_t>::max();
}
constexpr std::size_t kMaxExtractName = 259;
// MS-DOS directory attribute in the low byte of the external attributes.
constexpr uLong kDosDirectory = 0x10;
constexpr uLong kHostUnix = 3;

// One entry kept for the writing pass: its archive position to return to, its path split into
// components, whether it is a folder, and its declared size.
struct PlannedEntry {
  unz64_file_pos position;
  std::vector<std::string> components;
  bool folder;
  std::uint64_t size;
};

}  // namespace

CDBZipParser::CDBZipParser(const std::uint8_t* bytes, std::size_t length)
    : bytes_(bytes), length_(length), source_{bytes, length, 0} {
  io_.zopen64_file = OpenStream;
  io_.zread_file = ReadStream;
  io_.zwrite_file = WriteStream;
  io_.ztell64_file = TellStream;
  io_.zseek64_file = SeekStream;
  io_.zclose_file = CloseStream;
  io_.zerror_file = StreamError;
  // minizip reaches the package through the address of source_, which OpenStream copies for each
  // open.
  io_.opaque = &source_;
  if (bytes_ != nullptr && length_ > 0) archive_ = unzOpen2_64(&source_, &io_);
}

CDBZipParser::~CDBZipParser() {
  if (archive_ != nullptr) unzClose(archive_);
}

bool CDBZipParser::IsValid() {
  std::lock_guard guard(lock_);
  return archive_ != nullptr;
}

bool CDBZipParser::Locate(const char* path, std::uint64_t* size, std::uint64_t* most) {
  // Locate takes no lock itself; its callers hold lock_ and use the entry it leaves current.
  if (archive_ == nullptr || path == nullptr) return false;
  std::string name = TrimEntryPath(path);
  // A longer name could never match: a stored name is compared only when its full length equals
  // the wanted one.
  if (name.size() > kMaxLookupName) return false;
  char buffer[kMaxLookupName + 1];
  for (int rc = unzGoToFirstFile(archive_); rc == UNZ_OK; rc = unzGoToNextFile(archive_)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive_, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      return false;
    }
    // Matching ignores ASCII case only; the first match in directory order wins.
    if (info.size_filename == name.size() &&
        SameNameIgnoringAsciiCase(std::string_view(buffer, name.size()), name)) {
      *size = info.uncompressed_size;
      if (most != nullptr) *most = MostExpanded(info);
      return true;
    }
  }
  return false;
}

bool CDBZipParser::LocateReadable(const char* path, std::uint64_t* size) {
  std::uint64_t most = 0;
  // E.g. a stored entry declaring 5,000 bytes over 4,000 compressed bytes is refused; an entry
  // with another method is bounded only by kMaxEntrySize.
  return Locate(path, size, &most) && *size <= kMaxEntrySize && *size <= most;
}

bool CDBZipParser::ReadCurrent(std::uint8_t* into, std::uint64_t size, Damage damage) {
  if (unzOpenCurrentFile(archive_) != UNZ_OK) return false;
  std::uint64_t done = 0;
  bool ok = true;
  while (done < size) {
    std::uint64_t chunk = size - done;
    // Chunks of at most 1 GiB keep the count within the unsigned parameter of unzReadCurrentFile;
    // e.g. 3 GiB takes three reads.
    if (chunk > (1u << 30)) chunk = 1u << 30;
    int n = unzReadCurrentFile(archive_, into + done, static_cast<unsigned>(chunk));
    if (n <= 0) {
      ok = false;  // damaged data, or less data than the archive declares
      break;
    }
    done += static_cast<std::uint64_t>(n);
  }
  // Reports a checksum mismatch once the whole entry has been read.
  int closed = unzCloseCurrentFile(archive_);
  // Refused damage needs every byte read and a clean close; ignored damage returns true even after
  // a short read or a bad checksum.
  if (damage == Damage::kRefused) return ok && closed == UNZ_OK;
  // What could not be read stays zero, whatever the buffer held before.
  if (done < size) std::memset(into + done, 0, static_cast<std::size_t>(size - done));
  return true;
}

HRESULT CDBZipParser::ReadToBuffer(const char* path, CMemBufferAlloc** buffer) {
  if (path == nullptr || buffer == nullptr) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  std::uint64_t size = 0;
  if (!LocateReadable(path, &size)) return E_FAIL;
  std::uint8_t* data = nullptr;
  HRESULT hr = SizeReadBuffer(buffer, size, &data);
  if (Failed(hr)) return hr;
  return ReadCurrent(data, size, Damage::kIgnored) ? S_OK : E_FAIL;
}

HRESULT CDBZipParser::ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) {
  if (path == nullptr || block == nullptr || size == nullptr) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  std::uint64_t entry_size = 0;
  if (!LocateReadable(path, &entry_size)) return E_FAIL;
  MemoryBlock data = NewMemoryBlock(entry_size);
  if (!data) return E_OUTOFMEMORY;
  if (!ReadCurrent(data.get(), entry_size, Damage::kIgnored)) return E_FAIL;
  *block = std::move(data);
  *size = static_cast<std::uint32_t>(entry_size);
  return S_OK;
}

bool CDBZipParser::Exists(const char* path) {
  std::lock_guard guard(lock_);
  std::uint64_t size = 0;
  // No size bounds apply here, so an entry too big to read still exists.
  return Locate(path, &size);
}

HRESULT CDBZipParser::Extract(const char* path, const char* folder) {
  // Two passes over the directory: the first checks every entry and builds the plan, failing the
  // whole call before any write; the second reads each planned file and writes it under folder.
  if (path == nullptr || folder == nullptr || *folder == '\0') return E_INVALIDARG;
  std::lock_guard guard(lock_);
  if (archive_ == nullptr) return E_FAIL;
  ExtractTarget target;
  if (!target.Open(folder)) return E_FAIL;
  std::string prefix = NormaliseEntryPath(path);

  unz_global_info64 global{};
  if (unzGetGlobalInfo64(archive_, &global) != UNZ_OK) return E_FAIL;
  // An empty archive succeeds once the target folder is opened, writing nothing.
  if (global.number_entry == 0) return S_OK;
  if (global.number_entry > kMaxExtractEntries) return E_FAIL;

  // First the whole plan: a package that is hostile or too big anywhere writes nothing.
  std::vector<PlannedEntry> plan;
  // Zip stores a name length in 16 bits, so 65,535 bytes plus one holds any whole name.
  std::vector<char> name_buffer(0x10000 + 1);
  std::uint64_t total = 0;
  std::uint32_t seen = 0;
  int rc = unzGoToFirstFile(archive_);
  for (; rc == UNZ_OK; rc = unzGoToNextFile(archive_)) {
    if (++seen > kMaxExtractEntries) return E_FAIL;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive_, &info, name_buffer.data(), name_buffer.size(), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
      return E_FAIL;
    }
    std::string_view raw(name_buffer.data(), info.size_filename);
    // A hostile name fails the whole call; names that are empty or longer than kMaxExtractName are
    // only skipped.
    if (IsHostileEntryName(raw)) return E_FAIL;
    if (raw.empty() || raw.size() > kMaxExtractName) continue;
    bool is_link =
        (info.version >> 8) == kHostUnix && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
    if (is_link) continue;  // links are never made: they could point anywhere
    // Folders are recognised by the DOS directory attribute or by a trailing slash or backslash.
    bool folder_entry =
        (info.external_fa & kDosDirectory) != 0 || raw.back() == '/' || raw.back() == '\\';

    std::string name = NormaliseEntryPath(raw);
    std::string relative;
    // With no prefix every entry is taken. The entry equal to the prefix maps to an empty path,
    // and one under it loses the prefix and its backslash; e.g. "skin" turns "Skin\img\a.png" into
    // "img\a.png".
    if (prefix.empty()) {
      relative = name;
    } else if (SameNameIgnoringAsciiCase(name, prefix)) {
      relative.clear();
    } else if (StartsWithFolder(name, prefix)) {
      relative = name.substr(prefix.size() + 1);
    } else {
      continue;  // outside the folder asked for
    }
    // Any "..", even inside a name like "a..b", skips the entry.
    if (relative.find("..") != std::string::npos) continue;
    PlannedEntry entry{{}, SplitEntryPath(relative), folder_entry, info.uncompressed_size};
    bool safe = true;
    for (const auto& part : entry.components) safe = safe && IsSafeComponent(part);
    // A file entry that maps to no components, such as one equal to the prefix, is skipped.
    if (!safe || (!folder_entry && entry.components.empty())) continue;
    if (!folder_entry) {
      // Size limits fail the whole call rather than skip the entry, and only files count toward
      // the total.
      if (entry.size > kMaxEntrySize || entry.size > MostExpanded(info)) return E_FAIL;
      total += entry.size;
      if (total > kMaxExtractSize) return E_FAIL;
    }
    if (unzGetFilePos64(archive_, &entry.position) != UNZ_OK) return E_FAIL;
    plan.push_back(std::move(entry));
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) return E_FAIL;

  CSmartPtr<CMemBufferAlloc> buffer(new (std::nothrow) CMemBufferAlloc);
  if (!buffer) return E_OUTOFMEMORY;
  for (auto& entry : plan) {
    if (entry.folder) {
      target.MakeFolder(entry.components);
      continue;
    }
    std::uint8_t* data = buffer->Resize(static_cast<std::size_t>(entry.size));
    // A zero-size file may leave data null; ReadCurrent then copies nothing.
    if (data == nullptr && entry.size > 0) return E_OUTOFMEMORY;
    if (unzGoToFilePos64(archive_, &entry.position) != UNZ_OK ||
        !ReadCurrent(data, entry.size, Damage::kRefused)) {
      // A failure here returns after earlier planned entries have already been written.
      return E_FAIL;
    }
    target.WriteFile(entry.components, data, static_cast<std::size_t>(entry.size));  // a file
    // that cannot be created is skipped
  }
  return S_OK;
}

}  // namespace skins
