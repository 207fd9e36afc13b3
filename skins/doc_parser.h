// Compound documents (structured storage) read from the package bytes through libgsf.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "skins/package.h"

typedef struct _GsfInput GsfInput;

namespace skins {

// What QueryInterface can be asked for.
enum class InterfaceId { kUnknown, kLockBytes, kStorage, kStream };

inline constexpr std::uint32_t STGTY_LOCKBYTES = 3;

struct StatStg {
  std::uint32_t type = 0;
  std::uint64_t size = 0;
};

// The byte array under a compound document, as structured storage sees it.
class ILockBytes {
 public:
  virtual HRESULT QueryInterface(InterfaceId id, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;
  virtual HRESULT ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count,
                         std::uint32_t* read) = 0;
  virtual HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::uint32_t count,
                          std::uint32_t* written) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT SetSize(std::uint64_t size) = 0;
  virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) = 0;
  virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) = 0;
  virtual HRESULT Stat(StatStg* stat, std::uint32_t flags) = 0;

 protected:
  virtual ~ILockBytes() = default;
};

// Read-only lock bytes over package bytes it does not own.
class CMemLockBytes : public ILockBytes {
 public:
  CMemLockBytes(const std::uint8_t* bytes, std::size_t length) : bytes_(bytes), length_(length) {}
  CMemLockBytes(const CMemLockBytes&) = delete;
  CMemLockBytes& operator=(const CMemLockBytes&) = delete;

  // Grants kUnknown and kLockBytes (with a reference), E_NOINTERFACE otherwise.
  HRESULT QueryInterface(InterfaceId id, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  // Copies what lies between the offset and the end, up to `count`; S_OK only when the
  // whole request was copied, else STG_E_READFAULT.
  HRESULT ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count,
                 std::uint32_t* read) override;
  HRESULT WriteAt(std::uint64_t, const void*, std::uint32_t, std::uint32_t*) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT Flush() override { return E_NOTIMPL; }
  HRESULT SetSize(std::uint64_t) override { return STG_E_INVALIDFUNCTION; }
  HRESULT LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override {
    return STG_E_INVALIDFUNCTION;
  }
  // STGTY_LOCKBYTES and the length; STG_E_ACCESSDENIED when there are no bytes.
  HRESULT Stat(StatStg* stat, std::uint32_t flags) override;

  // A new libgsf input reading the same bytes in place (no copy); the caller unrefs it.
  GsfInput* OpenInput() const;

 private:
  ~CMemLockBytes() override = default;

  const std::uint8_t* bytes_;
  std::size_t length_;
  std::atomic<std::uint32_t> count_{0};
};

class CDBDocParser : public CSmartObjectImpl<IDBParser> {
 public:
  CDBDocParser(const std::uint8_t* bytes, std::size_t length);
  ~CDBDocParser() override;
  CDBDocParser(const CDBDocParser&) = delete;
  CDBDocParser& operator=(const CDBDocParser&) = delete;

  HRESULT ReadToBuffer(const char* path, CMemBufferAlloc** buffer) override;
  HRESULT ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) override;
  HRESULT Extract(const char* path, const char* folder) override;
  bool IsValid() override;
  bool Exists(const char* path) override;

 private:
  CMemLockBytes* lock_bytes_ = nullptr;
  std::mutex lock_;
  const std::uint8_t* bytes_;
  std::size_t length_;
};

// Whether two storage or stream names are the same name in structured storage: equal after
// upper-casing every character.
bool SameStorageName(const char* a, const char* b);

}  // namespace skins
