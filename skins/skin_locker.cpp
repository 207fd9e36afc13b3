/*
 * Opens a skin package from the source its information record names and reads its header once.
 * Open picks a file, an embedded resource or a shared section by source kind. GetHeader parses the
 * package's \skin.xml through that source and caches it, and GetInfo fills empty record fields
 * from the header.
 */
#include "skins/skin_locker.h"

#include <new>

#include "platform/embedded_resource.h"
#include "skins/package_source.h"
#include "skins/shared_section.h"

namespace skins::SkinUtility {

CSkinLocker::CSkinLocker(std::string_view path) {
  if (!path.empty()) {
    info_.source_kind = kSourceFile;
    info_.location = std::string(path);
  }
  Open();
}

CSkinLocker::CSkinLocker(const SkinInfo& info) : info_(info) { Open(); }

// Drops the header before the source; left to member destruction, source_ would go first, since
// members are destroyed in reverse order of declaration.
CSkinLocker::~CSkinLocker() {
  header_.reset();
  source_.Reset();
}

void CSkinLocker::Open() {
  if (source_) return;
  switch (info_.source_kind) {
    case kSourceFile: {
      if (info_.location.empty()) return;
      auto* file = new (std::nothrow) CDBFile;
      source_ = file;  // kept whatever the outcome: a package that does not open has no parser
      if (file != nullptr) file->Open(info_.location);
      break;
    }
    case kSourceResource: {
      auto bytes =
          platform::FindResource(info_.resource.module, info_.resource.id, info_.resource.type);
      if (!bytes) return;
      auto* memory = new (std::nothrow) CDBMemFile;
      source_ = memory;
      if (memory != nullptr) memory->Load(bytes->data(), bytes->size());
      break;
    }
    case kSourceSection: {
      if (info_.location.empty()) return;
      CSmartPtr<CDBSharedMemFile> section(new (std::nothrow) CDBSharedMemFile(info_));
      // A section that is not valid leaves source_ empty, unlike a file that fails to open.
      if (section && section->IsValid()) source_ = section.get();
      break;
    }
    default:
      break;
  }
}

CSkinHeaderReader* CSkinLocker::GetHeader() {
  if (header_) return header_.get();
  if (!source_) return nullptr;
  std::unique_ptr<CSkinHeaderReader> header(new (std::nothrow) CSkinHeaderReader);
  if (!header) return nullptr;
  header->locker = this;
  if (info_.source_kind == kSourceFile) header->path = info_.location;
  MemoryBlock block;
  std::uint32_t size = 0;
  HRESULT hr = source_->ReadToMemory("\\skin.xml", &block, &size);
  if (Succeeded(hr) && block && size > 0) {
    // Out of memory keeps no header, so a later call parses again; a missing or unreadable
    // skin.xml keeps the empty header.
    if (ParseSkinHeaderDocument(block.get(), size, header.get()) == HeaderParse::kOutOfMemory) {
      return nullptr;
    }
  }
  header_ = std::move(header);
  return header_.get();
}

void CSkinLocker::GetInfo(SkinInfo* info) {
  CSkinHeaderReader* header = GetHeader();
  if (header != nullptr) {
    // Guid and time are taken together and only when the record has no guid, so a record with a
    // guid keeps its own time even when that time is empty.
    if (info_.guid.empty()) {
      info_.guid = header->guid;
      info_.time = header->time;
    }
    if (info_.name.empty()) info_.name = header->name;
  }
  if (info != nullptr) *info = info_;
}

}  // namespace skins::SkinUtility
