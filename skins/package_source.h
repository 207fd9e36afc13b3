// Package sources: the bytes of one package, kept mapped or allocated for as long as the
// source and its parser live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "skins/package.h"

namespace skins {

// The largest package file that is read or installed, in bytes.
inline constexpr std::uint64_t kMaxPackageFileSize = 64ull << 20;

// Opens `path` for reading when it is a regular file (links followed): a pipe or device
// named like a package would block, or never end. The descriptor, or -1; the file's size
// in *size.
int OpenRegularFile(const std::string& path, std::uint64_t* size);

// The lock and parser every source has, and how a source hands its operations to the
// parser: under the lock, E_FAIL (false for Exists) without a parser, and `no_path` for a
// read without a path. `before` runs under the lock before each forwarded operation.
class ParserSlot {
 public:
  ParserSlot(HRESULT no_path, std::function<void()> before = {})
      : no_path_(no_path), before_(std::move(before)) {}

  HRESULT ReadToBuffer(const char* path, CMemBufferAlloc** buffer);
  HRESULT ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size);
  HRESULT Extract(const char* path, const char* folder);
  bool Exists(const char* path);
  bool IsValid();

  // Runs CreateParser over the bytes and keeps the parser when it is valid.
  HRESULT Attach(const std::uint8_t* bytes, std::size_t length);
  void Drop();

 private:
  IDBParser* Ready();

  HRESULT no_path_;
  std::function<void()> before_;
  std::mutex lock_;
  CSmartPtr<IDBParser> parser_;
};

// A package file, read whole into memory when it is opened. The bytes are copied rather
// than mapped: a file that another process truncates while it is read gives a read error,
// where a mapping would kill the process (SIGBUS) on the first page past the new end.
class CDBFile : public CSmartObjectImpl<IDBFile> {
 public:
  CDBFile() = default;
  ~CDBFile() override;
  CDBFile(const CDBFile&) = delete;
  CDBFile& operator=(const CDBFile&) = delete;

  // Reads the file (a regular one, see OpenRegularFile, of at most kMaxPackageFileSize
  // bytes) and creates its parser. A file that cannot be read whole, because it is too
  // large or shrank while it was read, leaves the source without a parser.
  HRESULT Open(const std::string& path);

  HRESULT ReadToBuffer(const char* path, CMemBufferAlloc** buffer) override;
  HRESULT ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) override;
  HRESULT Extract(const char* path, const char* folder) override;
  bool Exists(const char* path) override;
  bool IsValid() override;

  const std::string& path() const { return path_; }

 private:
  MemoryBlock bytes_;
  std::size_t size_ = 0;
  std::string path_;
  ParserSlot parser_{E_INVALIDARG};
};

// A private copy of a package held in memory (a resource built into the program).
class CDBMemFile : public CSmartObjectImpl<IDBFile> {
 public:
  CDBMemFile() = default;
  ~CDBMemFile() override;
  CDBMemFile(const CDBMemFile&) = delete;
  CDBMemFile& operator=(const CDBMemFile&) = delete;

  // Copies the bytes into a new zero-initialised block and, when there are more than 16,
  // creates the parser over the copy.
  HRESULT Load(const std::uint8_t* bytes, std::size_t length);

  HRESULT ReadToBuffer(const char* path, CMemBufferAlloc** buffer) override;
  HRESULT ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) override;
  HRESULT Extract(const char* path, const char* folder) override;
  bool Exists(const char* path) override;
  bool IsValid() override;

 private:
  MemoryBlock block_;
  std::size_t size_ = 0;
  ParserSlot parser_{E_FAIL};
};

}  // namespace skins
