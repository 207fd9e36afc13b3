// Zip archives read in place from the package bytes.
#pragma once

#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "skins/package.h"

namespace skins {

class CDBZipParser : public CSmartObjectImpl<IDBParser> {
 public:
  // Opens the archive over bytes that must outlive the parser; IsValid tells whether it
  // opened.
  CDBZipParser(const std::uint8_t* bytes, std::size_t length);
  ~CDBZipParser() override;
  CDBZipParser(const CDBZipParser&) = delete;
  CDBZipParser& operator=(const CDBZipParser&) = delete;

  HRESULT ReadToBuffer(const char* path, CMemBufferAlloc** buffer) override;
  HRESULT ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) override;
  HRESULT Extract(const char* path, const char* folder) override;
  bool IsValid() override;
  bool Exists(const char* path) override;

  // Where minizip reads from: the package bytes and a read position.
  struct MemoryStream {
    const std::uint8_t* bytes;
    std::uint64_t length;
    std::uint64_t position;
  };

 private:
  // Makes the entry named by `path` the current one; its declared size in *size and, when
  // `most` is given, the most its data can expand to in *most.
  bool Locate(const char* path, std::uint64_t* size, std::uint64_t* most = nullptr);
  // Locate, for an entry to be read whole: its declared size is within kMaxEntrySize and
  // what its data can give.
  bool LocateReadable(const char* path, std::uint64_t* size);
  // Reads exactly `size` bytes of the current entry and checks its checksum.
  // What a read makes of damaged entry data (a short read, a checksum that does not
  // match). Entry reads ignore it: the declared size is the entry, and what could not be
  // read is zero. Extraction refuses it and writes no damaged file.
  enum class Damage { kIgnored, kRefused };
  // Reads the current entry's `size` bytes into `into`.
  bool ReadCurrent(std::uint8_t* into, std::uint64_t size, Damage damage);

  const std::uint8_t* bytes_;
  std::size_t length_;
  MemoryStream source_;
  zlib_filefunc64_def io_{};
  unzFile archive_ = nullptr;
  std::mutex lock_;
};

}  // namespace skins
