// Skin packages held in named shared-memory sections, so that several processes of the
// input method read one copy.
//
// A section named N (SectionName: "TovirInput_Skin_<guid>_<time>") starts with an 80-byte
// header whose first 4 bytes hold the section's total size (little-endian), the rest zero;
// the package bytes follow. It is valid when the size word is above 80 and not beyond the
// section. Its creation is guarded by the mutex "N_accessmutex"; the manual-reset event
// "N_READY" is set once the section is filled (platform/shared_memory.h says how these
// names map to the system's objects).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shared_memory.h"
#include "skins/package.h"
#include "skins/package_source.h"
#include "skins/skin_info.h"

namespace skins {

inline constexpr std::size_t kSectionHeaderSize = 80;

// "TovirInput_Skin_" + guid + "_" + time.
std::string SectionName(std::string_view guid, std::string_view time);

class CDBSharedMem {
 public:
  CDBSharedMem() = default;
  ~CDBSharedMem() { Close(); }
  CDBSharedMem(const CDBSharedMem&) = delete;
  CDBSharedMem& operator=(const CDBSharedMem&) = delete;

  // Creates the section N from package bytes under the access mutex, or opens it when it
  // exists (then it must be valid). E_INVALIDARG for an empty name or no bytes; E_FAIL
  // otherwise when it fails. The size word is written last, so a process that finds a
  // valid size word finds the whole package.
  HRESULT Create(const std::uint8_t* bytes, std::size_t length, std::string_view name);
  // Opens an existing valid section read-only (without the mutex) and sets its event.
  HRESULT Open(std::string_view name);
  // Waits without a time limit for the ready event; the mapped section.
  const std::uint8_t* WaitReady();
  // Unmaps the section and closes it and its event; the last process to close a section
  // removes its names.
  void Close();

  bool opened_existing() const { return opened_existing_; }
  const std::string& name() const { return name_; }
  // The validated size word (0 when nothing valid is open).
  std::uint32_t section_size() const { return size_; }

 protected:
  // Reads the size word once into size_ and checks that copy; later uses take size_, so
  // another process that rewrites the word cannot change what was checked.
  bool Validate();

  std::string name_;
  platform::SharedMemory section_;
  bool opened_existing_ = false;
  platform::NamedEvent ready_;
  std::uint32_t size_ = 0;
};

// A package source over a shared section, built from a skin information record.
class CDBSharedMemFile : public CSmartObjectImpl<IDBFile>, public CDBSharedMem {
 public:
  // Kind 0 (file) and 1 (resource): the section named after the record's guid and time,
  // opened when another process made it, else created from the package's bytes. Kind 2:
  // the section named by the record's location, which must exist.
  explicit CDBSharedMemFile(const SkinInfo& info);
  ~CDBSharedMemFile() override;

  // Like the other sources; each operation first waits for the section's ready event.
  HRESULT ReadToBuffer(const char* path, CMemBufferAlloc** buffer) override;
  HRESULT ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) override;
  HRESULT Extract(const char* path, const char* folder) override;
  bool Exists(const char* path) override;
  bool IsValid() override;

 private:
  HRESULT OpenAndParse(std::string_view name);
  void CreateAndParse(const std::uint8_t* bytes, std::size_t length, std::string_view name);

  ParserSlot parser_{E_FAIL, [this] { ready_.Wait(); }};
};

}  // namespace skins
