// Skin packages (".qzs"): the sources that hold a package's bytes, the parsers that read
// entries out of them, and the limits that keep a hostile package harmless.
//
// Entry paths are UTF-8 texts whose components are separated by backslashes; a leading
// backslash is optional ("\skin.xml" is the header at the root of the package). A null
// path means "no path". Results are status codes (status.h); nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "skins/mem_buffer.h"
#include "skins/smart_object.h"
#include "skins/status.h"

namespace skins {

// Limits on what a package can make the program allocate or write. Skin packages hold a
// header and a few images: real ones are well under 10 MB with at most a few hundred
// entries, so these leave ample room while keeping a crafted package (a tiny file that
// declares gigabytes, millions of entries, or folders nested without end) from exhausting
// memory, disk or stack.
//   - one entry read or extracted: at most 64 MiB, checked against the size the package
//     declares before anything is allocated;
inline constexpr std::uint64_t kMaxEntrySize = 64ull << 20;
//   - one extraction: at most 256 MiB in all and at most 10000 entries, checked over the
//     whole package before the first file is written;
inline constexpr std::uint64_t kMaxExtractSize = 256ull << 20;
inline constexpr std::uint32_t kMaxExtractEntries = 10000;
//   - compound documents: storages nested at most 32 deep when extracted;
inline constexpr int kMaxStorageDepth = 32;
//   - a package copied into a shared section: at most 256 MiB (the section's size word is
//     32 bits).
inline constexpr std::uint64_t kMaxSectionPackageSize = 256ull << 20;
// The header document has its own limits (skin_header.h).

// A block of memory handed to the caller, who owns it.
using MemoryBlock = std::unique_ptr<std::uint8_t[]>;

// Package source: holds the bytes of one package.
class IDBFile : public ISmartObject {
 public:
  // Reads the whole entry into *buffer, sized to the entry. When *buffer is null a new
  // buffer is created and handed to the caller with one reference.
  virtual HRESULT ReadToBuffer(const char* path, CMemBufferAlloc** buffer) = 0;
  // Reads the whole entry into a new block that holds exactly the entry.
  virtual HRESULT ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) = 0;
  // Writes the entries under `path` (a folder, a storage or one entry) into `folder`.
  virtual HRESULT Extract(const char* path, const char* folder) = 0;
  virtual bool Exists(const char* path) = 0;
  // Whether the source has a parser.
  virtual bool IsValid() = 0;
};

// Container parser: reads entries out of package bytes it does not own.
class IDBParser : public ISmartObject {
 public:
  virtual HRESULT ReadToBuffer(const char* path, CMemBufferAlloc** buffer) = 0;
  virtual HRESULT ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) = 0;
  virtual HRESULT Extract(const char* path, const char* folder) = 0;
  virtual bool IsValid() = 0;
  virtual bool Exists(const char* path) = 0;
};

enum PackageKind : int {
  kNotPackage = -1,
  kCompoundDocument = 0,
  kZipArchive = 1,
};

// The container kind from the first bytes: fewer than 16 bytes is no package; then the
// compound-document signature D0 CF 11 E0 A1 B1 1A E1, then the zip signature 50 4B 03 04.
PackageKind DetectPackageKind(const std::uint8_t* bytes, std::size_t length);

// For the parsers' ReadToBuffer: makes *buffer hold `size` bytes, creating it (handed to the
// caller with one reference) when it is null, and gives its data in *data. E_OUTOFMEMORY
// when it cannot be had.
HRESULT SizeReadBuffer(CMemBufferAlloc** buffer, std::uint64_t size, std::uint8_t** data);

// For the parsers' ReadToMemory: a zeroed block of `size` bytes (at least one byte is
// allocated), or null when memory runs out.
MemoryBlock NewMemoryBlock(std::uint64_t size);

// Creates the parser for package bytes that stay valid while the parser lives.
// E_INVALIDARG for missing bytes or out pointer or fewer than 16 bytes; E_FAIL when the
// bytes are no package or the parser does not open them. On success *parser holds one
// reference. A compound document always opens here; damage shows when entries are read.
HRESULT CreateParser(const std::uint8_t* bytes, std::size_t length, IDBParser** parser);

}  // namespace skins
