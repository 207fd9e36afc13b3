/*
 * Provides the package sources that hold a package's bytes and forward every entry operation to a
 * parser over those bytes. A ParserSlot pairs one mutex with the parser, so forwarded calls,
 * Attach and Drop are serialised. CDBFile reads a regular file into its own block and CDBMemFile
 * copies caller bytes into one; both then Attach a parser to that block. Each destructor drops the
 * parser before the block member is destroyed, because the parser reads the block without owning
 * it.
 */
#include "skins/package_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace skins {

int OpenRegularFile(const std::string& path, std::uint64_t* size) {
  // O_NONBLOCK stops the open from hanging on a FIFO before fstat can reject it. O_NOCTTY keeps a
  // terminal device from becoming the controlling terminal.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    close(fd);
    return -1;
  }
  *size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

IDBParser* ParserSlot::Ready() {
  if (!parser_) return nullptr;
  // The hook runs with the slot's lock held, immediately before the parser is used.
  if (before_) before_();
  return parser_.get();
}

HRESULT ParserSlot::ReadToBuffer(const char* path, CMemBufferAlloc** buffer) {
  // A missing path is answered before the lock is taken, with the status given at construction:
  // E_INVALIDARG for CDBFile, E_FAIL for CDBMemFile.
  if (path == nullptr) return no_path_;
  std::lock_guard guard(lock_);
  IDBParser* parser = Ready();
  return parser ? parser->ReadToBuffer(path, buffer) : E_FAIL;
}

HRESULT ParserSlot::ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) {
  if (path == nullptr) return no_path_;
  std::lock_guard guard(lock_);
  IDBParser* parser = Ready();
  return parser ? parser->ReadToMemory(path, block, size) : E_FAIL;
}

HRESULT ParserSlot::Extract(const char* path, const char* folder) {
  std::lock_guard guard(lock_);
  IDBParser* parser = Ready();
  return parser ? parser->Extract(path, folder) : E_FAIL;
}

bool ParserSlot::Exists(const char* path) {
  if (path == nullptr) return false;
  std::lock_guard guard(lock_);
  IDBParser* parser = Ready();
  return parser ? parser->Exists(path) : false;
}

bool ParserSlot::IsValid() {
  std::lock_guard guard(lock_);
  return static_cast<bool>(parser_);
}

HRESULT ParserSlot::Attach(const std::uint8_t* bytes, std::size_t length) {
  std::lock_guard guard(lock_);
  CSmartPtr<IDBParser> parser;
  HRESULT hr = CreateParser(bytes, length, parser.Receive());
  // The old parser is replaced only by a valid new one. A failed Attach leaves any earlier parser
  // in place, and CreateParser's status is returned either way.
  if (Succeeded(hr) && parser && parser->IsValid()) parser_ = parser;
  return hr;
}

void ParserSlot::Drop() {
  std::lock_guard guard(lock_);
  parser_.Reset();
}

// ---------------------------------------------------------------------------------------

CDBFile::~CDBFile() {
  parser_.Drop();  // the parser reads the bytes: it goes first
}

HRESULT CDBFile::Open(const std::string& path) {
  // A source is opened once; a second Open fails even when the first one failed after reading.
  if (bytes_) return E_FAIL;
  path_ = path;
  std::uint64_t file_size = 0;
  int fd = OpenRegularFile(path, &file_size);
  if (fd < 0) return E_FAIL;
  // An empty file cannot be a package and is refused before allocating.
  if (file_size == 0 || file_size > kMaxPackageFileSize) {
    close(fd);
    return E_FAIL;
  }
  std::size_t size = static_cast<std::size_t>(file_size);
  MemoryBlock bytes(new (std::nothrow) std::uint8_t[size]);
  if (!bytes) {
    close(fd);
    return E_OUTOFMEMORY;
  }
  std::size_t done = 0;
  while (done < size) {
    // pread at the running offset keeps partial reads in order, and an interrupted read (EINTR) is
    // retried.
    ssize_t got = pread(fd, bytes.get() + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // an error, or the file shrank
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  // A short read, from an error or a file that shrank, leaves bytes_ empty and the source without
  // a parser.
  if (done != size) return E_FAIL;
  bytes_ = std::move(bytes);
  size_ = size;
  return parser_.Attach(bytes_.get(), size_);
}

HRESULT CDBFile::ReadToBuffer(const char* path, CMemBufferAlloc** buffer) {
  return parser_.ReadToBuffer(path, buffer);
}
HRESULT CDBFile::ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) {
  return parser_.ReadToMemory(path, block, size);
}
HRESULT CDBFile::Extract(const char* path, const char* folder) {
  return parser_.Extract(path, folder);
}
bool CDBFile::Exists(const char* path) { return parser_.Exists(path); }
bool CDBFile::IsValid() { return parser_.IsValid(); }

// ---------------------------------------------------------------------------------------

CDBMemFile::~CDBMemFile() { parser_.Drop(); }

HRESULT CDBMemFile::Load(const std::uint8_t* bytes, std::size_t length) {
  if (block_) return E_FAIL;
  if (bytes == nullptr || length == 0) return E_INVALIDARG;
  // Larger lengths would not fit an array allocation, so they count as out of memory.
  if (length > static_cast<std::size_t>(PTRDIFF_MAX)) return E_OUTOFMEMORY;
  block_.reset(new (std::nothrow) std::uint8_t[length]());
  if (!block_) return E_OUTOFMEMORY;
  std::memcpy(block_.get(), bytes, length);
  size_ = length;
  // The copy is kept even when it is too short to parse, so a later Load still fails on block_.
  if (size_ <= 16) return E_FAIL;
  return parser_.Attach(block_.get(), size_);
}

HRESULT CDBMemFile::ReadToBuffer(const char* path, CMemBufferAlloc** buffer) {
  return parser_.ReadToBuffer(path, buffer);
}
HRESULT CDBMemFile::ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) {
  return parser_.ReadToMemory(path, block, size);
}
HRESULT CDBMemFile::Extract(const char* path, const char* folder) {
  return parser_.Extract(path, folder);
}
bool CDBMemFile::Exists(const char* path) { return parser_.Exists(path); }
bool CDBMemFile::IsValid() { return parser_.IsValid(); }

}  // namespace skins
