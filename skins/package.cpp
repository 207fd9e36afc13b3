/*
 * Picks the container parser for a package from its first bytes and provides the allocation
 * helpers the parsers use for their read results. CreateParser inspects the bytes with
 * DetectPackageKind, builds a zip or compound document parser over them, and hands it out only
 * when the parser reports itself valid.
 */
#include "skins/package.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "skins/doc_parser.h"
#include "skins/zip_parser.h"

namespace skins {

PackageKind DetectPackageKind(const std::uint8_t* bytes, std::size_t length) {
  static constexpr std::uint8_t kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  static constexpr std::uint8_t kZip[4] = {0x50, 0x4B, 0x03, 0x04};
  if (bytes == nullptr || length < 16) return kNotPackage;
  if (std::memcmp(bytes, kCompound, sizeof kCompound) == 0) return kCompoundDocument;
  if (std::memcmp(bytes, kZip, sizeof kZip) == 0) return kZipArchive;
  return kNotPackage;
}

HRESULT SizeReadBuffer(CMemBufferAlloc** buffer, std::uint64_t size, std::uint8_t** data) {
  // Only matters where size_t is narrower than 64 bits; otherwise the cast below could cut the
  // size.
  if (size > SIZE_MAX) return E_OUTOFMEMORY;
  if (*buffer == nullptr) {
    auto* created = new (std::nothrow) CMemBufferAlloc;
    if (created == nullptr) return E_OUTOFMEMORY;
    // This reference becomes the caller's, as the header states.
    created->AddRef();
    *buffer = created;
  }
  *data = (*buffer)->Resize(static_cast<std::size_t>(size));
  // A fresh buffer resized to 0 has no data, so nullptr is a failure only when bytes were wanted.
  return *data == nullptr && size > 0 ? E_OUTOFMEMORY : S_OK;
}

MemoryBlock NewMemoryBlock(std::uint64_t size) {
  if (size >= SIZE_MAX) return nullptr;
  // The () zero-fills the block. Allocating at least one byte gives an empty entry a non-null
  // block.
  return MemoryBlock(new (std::nothrow) std::uint8_t[size > 0 ? size : 1]());
}

HRESULT CreateParser(const std::uint8_t* bytes, std::size_t length, IDBParser** parser) {
  if (bytes == nullptr || parser == nullptr || length < 16) return E_INVALIDARG;
  *parser = nullptr;
  CSmartPtr<IDBParser> created;
  switch (DetectPackageKind(bytes, length)) {
    case kZipArchive:
      created = new (std::nothrow) CDBZipParser(bytes, length);
      break;
    case kCompoundDocument:
      created = new (std::nothrow) CDBDocParser(bytes, length);
      break;
    case kNotPackage:
      return E_FAIL;
  }
  // The allocation may fail, or the parser may reject the bytes. Either way *parser stays null and
  // created releases the object.
  if (!created || !created->IsValid()) return E_FAIL;
  *parser = created.Detach();
  return S_OK;
}

}  // namespace skins
