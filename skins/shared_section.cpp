/*
 * Shares one package between processes through a named memory section whose first word holds the
 * total size. Create copies the bytes after the header and publishes the size last, under the
 * access mutex. Open attaches to an existing section and only accepts one whose size word passes
 * Validate. A "_READY" event is set once the section is usable. CDBSharedMemFile first tries to
 * open the section named from the skin's guid and time. It creates the section only when that
 * fails, then attaches a parser to the bytes after the header.
 */
#include "skins/shared_section.h"

#include <endian.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/embedded_resource.h"

namespace skins {
namespace {

std::string MutexName(std::string_view name) { return std::string(name) + "_accessmutex"; }
std::string EventName(std::string_view name) { return std::string(name) + "_READY"; }

// The whole file, which must be a regular file of at most `limit` bytes and read completely.
bool ReadWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>* out) {
  std::uint64_t size = 0;
  int fd = OpenRegularFile(path, &size);
  if (fd < 0) return false;
  bool ok = size > 0 && size <= limit;
  if (ok) {
    out->resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < out->size()) {
      ssize_t n = read(fd, out->data() + done, out->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ok = done == out->size();
  }
  close(fd);
  return ok;
}

}  // namespace

// With guid "G" and time "T" the name is "TovirInput_Skin_G_T".
std::string SectionName(std::string_view guid, std::string_view time) {
  std::string name = "TovirInput_Skin_";
  name += guid;
  name += '_';
  name += time;
  return name;
}

bool CDBSharedMem::Validate() {
  size_ = 0;
  if (section_.data() == nullptr || section_.size() < sizeof(std::uint32_t)) return false;
  // The acquire load pairs with the release store in Create, so once the size word is seen, the
  // package bytes written before it are seen too. The word is stored little-endian.
  std::uint32_t word = le32toh(
      __atomic_load_n(reinterpret_cast<const std::uint32_t*>(section_.data()), __ATOMIC_ACQUIRE));
  // The word must cover more than the header and fit the mapping; otherwise size_ stays 0 and the
  // section is refused.
  if (word <= kSectionHeaderSize || word > section_.size()) return false;
  size_ = word;
  return true;
}

HRESULT CDBSharedMem::Create(const std::uint8_t* bytes, std::size_t length, std::string_view name) {
  Close();
  // Create starts from a closed state, so one object can be created or opened again.
  if (name.empty() || bytes == nullptr || length == 0) return E_INVALIDARG;
  if (length > kMaxSectionPackageSize) return E_FAIL;
  name_ = std::string(name);
  platform::WaitableMutex mutex;
  if (!ready_.Open(EventName(name)) || !mutex.Lock(MutexName(name))) {
    Close();
    return E_FAIL;
  }
  // The length was capped at kMaxSectionPackageSize above, so the cast of total to 32 bits below
  // keeps the whole value.
  std::size_t total = length + kSectionHeaderSize;
  // A section left invalid by a creator that died before filling it is removed and made
  // anew, when nobody else holds it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (section_.Create(name, total)) {
      case platform::SharedMemory::Outcome::kFailed:
        Close();
        return E_FAIL;
      case platform::SharedMemory::Outcome::kOpened:
        opened_existing_ = true;
        if (Validate()) {
          ready_.Set();
          return S_OK;
        }
        // section_.Close() returning true lets the first attempt try again, so a broken section is
        // made anew; a second failure gives up.
        if (section_.Close() && attempt == 0) continue;
        Close();
        return E_FAIL;
      case platform::SharedMemory::Outcome::kCreated: {
        opened_existing_ = false;
        // The event is cleared while the section is filled, so a waiter does not go on before the
        // bytes are in.
        ready_.Reset();
        std::uint8_t* view = section_.data();
        std::memcpy(view + kSectionHeaderSize, bytes, length);
        // The size word is written after the bytes, which lets Validate treat a zero or short word
        // as unfinished.
        __atomic_store_n(reinterpret_cast<std::uint32_t*>(view),
                         htole32(static_cast<std::uint32_t>(total)), __ATOMIC_RELEASE);
        size_ = static_cast<std::uint32_t>(total);
        ready_.Set();
        return S_OK;
      }
    }
  }
  Close();
  return E_FAIL;
}

HRESULT CDBSharedMem::Open(std::string_view name) {
  Close();
  if (name.empty()) return E_INVALIDARG;
  // Openers do not take the access mutex, but its name must be one the system accepts.
  if (platform::SharedObjectName(MutexName(name)).empty()) return E_FAIL;
  name_ = std::string(name);
  if (!section_.Open(name) || !ready_.Open(EventName(name))) {
    Close();
    return E_FAIL;
  }
  opened_existing_ = true;
  if (!Validate()) {
    Close();
    return E_FAIL;
  }
  // An opened section has already passed Validate, so it is marked ready at once.
  ready_.Set();
  return S_OK;
}

const std::uint8_t* CDBSharedMem::WaitReady() {
  // Blocks until the section's event is set; Create and Open both set it before returning success.
  ready_.Wait();
  return section_.data();
}

void CDBSharedMem::Close() {
  section_.Close();
  ready_.Close();
  size_ = 0;
  opened_existing_ = false;
  name_.clear();
}

// ---------------------------------------------------------------------------------------

CDBSharedMemFile::CDBSharedMemFile(const SkinInfo& info) {
  std::string name = SectionName(info.guid, info.time);
  switch (info.source_kind) {
    // An existing section of this name is used first; the file is copied into a new one only when
    // opening or parsing that fails. Bytes that are no package are never published.
    case kSourceFile: {
      std::vector<std::uint8_t> bytes;
      if (!ReadWholeFile(info.location, kMaxSectionPackageSize, &bytes)) return;
      if (DetectPackageKind(bytes.data(), bytes.size()) == kNotPackage) return;
      if (Failed(OpenAndParse(name))) CreateAndParse(bytes.data(), bytes.size(), name);
      break;
    }
    case kSourceResource: {
      auto bytes =
          platform::FindResource(info.resource.module, info.resource.id, info.resource.type);
      if (!bytes || DetectPackageKind(bytes->data(), bytes->size()) == kNotPackage) return;
      if (Failed(OpenAndParse(name))) CreateAndParse(bytes->data(), bytes->size(), name);
      break;
    }
    // Here the location is the section's own name, and nothing is created.
    case kSourceSection:
      OpenAndParse(info.location);
      break;
    default:
      break;
  }
}

CDBSharedMemFile::~CDBSharedMemFile() {
  parser_.Drop();  // the parser reads the section: it goes first
  Close();
}

HRESULT CDBSharedMemFile::OpenAndParse(std::string_view name) {
  HRESULT hr = Open(name);
  if (Failed(hr)) return hr;
  const std::uint8_t* view = WaitReady();
  std::uint32_t size = size_;  // the checked copy, never the live word
  // Validate made size greater than kSectionHeaderSize, so the length here is at least one byte.
  if (Failed(parser_.Attach(view + kSectionHeaderSize, size - kSectionHeaderSize)) ||
      !parser_.IsValid()) {
    parser_.Drop();
    Close();
    return E_FAIL;
  }
  return S_OK;
}

void CDBSharedMemFile::CreateAndParse(const std::uint8_t* bytes, std::size_t length,
                                      std::string_view name) {
  if (Failed(Create(bytes, length, name))) return;
  const std::uint8_t* view = WaitReady();
  // A failed Attach leaves the slot without a parser, so IsValid reports false.
  parser_.Attach(view + kSectionHeaderSize, size_ - kSectionHeaderSize);  // kept when valid
}

HRESULT CDBSharedMemFile::ReadToBuffer(const char* path, CMemBufferAlloc** buffer) {
  return parser_.ReadToBuffer(path, buffer);
}
HRESULT CDBSharedMemFile::ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) {
  return parser_.ReadToMemory(path, block, size);
}
HRESULT CDBSharedMemFile::Extract(const char* path, const char* folder) {
  return parser_.Extract(path, folder);
}
bool CDBSharedMemFile::Exists(const char* path) { return parser_.Exists(path); }
bool CDBSharedMemFile::IsValid() { return parser_.IsValid(); }

}  // namespace skins
