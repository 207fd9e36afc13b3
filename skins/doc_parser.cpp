/*
 * Reads skin packages stored as compound documents straight from the caller's bytes, using libgsf
 * through the Gsf() function table. CDBDocParser holds one reference to a CMemLockBytes over those
 * bytes. Every call takes the parser's mutex, opens a fresh root with OpenRoot, and walks storages
 * by name with SameStorageName. It then reads the final stream through StreamSize and ReadStream
 * under the entry size limit. Extract walks the chosen storage twice with StorageWriter: the first
 * pass only checks names, depth, entry count and total size, and only then is the target opened
 * and written.
 */
#include "skins/doc_parser.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "skins/extract_target.h"
#include "skins/gsf_library.h"

namespace skins {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const {
    // Objects come from the library only, so it is loaded when there is one.
    if (object != nullptr) Gsf()->object_unref(object);
  }
};
using InputPtr = std::unique_ptr<GsfInput, GObjectUnref>;

// An infile with a negative child count counts as a stream, so IsStorage and IsStream give
// opposite answers for every input.
bool IsStorage(GsfInput* input) {
  return Gsf()->IsInfile(input) &&
         Gsf()->infile_num_children(reinterpret_cast<GsfInfile*>(input)) >= 0;
}
bool IsStream(GsfInput* input) {
  return !Gsf()->IsInfile(input) ||
         Gsf()->infile_num_children(reinterpret_cast<GsfInfile*>(input)) < 0;
}

// The child of `storage` whose name is `name` as structured storage compares names.
InputPtr FindChild(GsfInput* storage, const std::string& name) {
  // Returns the first child whose name matches. A stream passed here reports a negative count, so
  // the loop does not run and nullptr comes back.
  GsfInfile* infile = reinterpret_cast<GsfInfile*>(storage);
  int count = Gsf()->infile_num_children(infile);
  for (int i = 0; i < count; ++i) {
    const char* child = Gsf()->infile_name_by_index(infile, i);
    if (child != nullptr && SameStorageName(child, name.c_str())) {
      return InputPtr(Gsf()->infile_child_by_index(infile, i));
    }
  }
  return nullptr;
}

// Opens the storages named by `components` below the root; nullptr when one is missing or
// is a stream.
InputPtr OpenStorage(InputPtr root, const std::vector<std::string>& components, std::size_t count) {
  // `count` lets callers stop short of the last component. For {"skin", "images", "a.png"} and
  // count 2, this opens skin, then images; count 0 returns the root itself.
  InputPtr current = std::move(root);
  for (std::size_t i = 0; i < count && current; ++i) {
    current = FindChild(current.get(), components[i]);
    if (current && !IsStorage(current.get())) current.reset();
  }
  return current;
}

// The size of a stream, which must be within the entry limit.
bool StreamSize(GsfInput* stream, std::uint64_t* size) {
  gsf_off_t length = Gsf()->input_size(stream);
  // A negative length is a read error, and anything above kMaxEntrySize is refused before any
  // buffer is sized from it.
  if (length < 0 || static_cast<std::uint64_t>(length) > kMaxEntrySize) return false;
  *size = static_cast<std::uint64_t>(length);
  return true;
}

bool ReadStream(GsfInput* stream, std::uint8_t* into, std::uint64_t size) {
  // Zero-length streams succeed before the seek, so `into` may be null for them. The seek reports
  // failure as true.
  if (size == 0) return true;
  if (Gsf()->input_seek(stream, 0, G_SEEK_SET)) return false;
  return Gsf()->input_read(stream, static_cast<std::size_t>(size), into) != nullptr;
}

// Walks a storage for Extract: first to check the whole tree (names, nesting, count and
// sizes) without writing, then to write it.
class StorageWriter {
 public:
  StorageWriter(ExtractTarget* target, CMemBufferAlloc* buffer, bool write)
      : target_(target), buffer_(buffer), write_(write) {}

  HRESULT Walk(GsfInput* storage, std::vector<std::string>* folder, int depth) {
    // Depth and the running entry count are checked before any child is opened, so a deep or wide
    // tree fails early. entries_ counts storages and streams alike across the whole walk.
    if (depth > kMaxStorageDepth) return E_FAIL;
    GsfInfile* infile = reinterpret_cast<GsfInfile*>(storage);
    int count = Gsf()->infile_num_children(infile);
    if (count < 0 || entries_ + static_cast<std::uint32_t>(count) > kMaxExtractEntries) {
      return E_FAIL;
    }
    for (int i = 0; i < count; ++i) {
      ++entries_;
      const char* name = Gsf()->infile_name_by_index(infile, i);
      if (name == nullptr || !IsSafeComponent(name)) return E_FAIL;
      InputPtr child(Gsf()->infile_child_by_index(infile, i));
      if (!child) return E_FAIL;
      folder->push_back(name);
      HRESULT hr;
      if (IsStorage(child.get())) {
        // The folder is made before the walk enters it, so its streams have somewhere to go. The
        // check pass never touches target_.
        if (write_) target_->MakeFolder(*folder);
        hr = Walk(child.get(), folder, depth + 1);
      } else {
        hr = Stream(child.get(), *folder);
      }
      // `folder` holds the path from the walked storage down to the current child. Popping it
      // before the failure return keeps it right for the next sibling.
      folder->pop_back();
      if (Failed(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT Stream(GsfInput* stream, const std::vector<std::string>& path) {
    std::uint64_t size = 0;
    if (!StreamSize(stream, &size)) return E_FAIL;
    // total_ adds up across the whole walk. Because the check pass sees the same sizes, a write
    // pass after a passing check stays within kMaxExtractSize.
    total_ += size;
    if (total_ > kMaxExtractSize) return E_FAIL;
    if (!write_) return S_OK;
    // One buffer is reused for every stream. A null result is an error only when bytes were asked
    // for.
    std::uint8_t* data = buffer_->Resize(static_cast<std::size_t>(size));
    if (data == nullptr && size > 0) return E_OUTOFMEMORY;
    if (!ReadStream(stream, data, size)) return E_FAIL;
    target_->WriteFile(path, data, static_cast<std::size_t>(size));  // skipped when it
    // cannot be created
    return S_OK;
  }

 private:
  ExtractTarget* target_;
  CMemBufferAlloc* buffer_;
  bool write_;
  std::uint32_t entries_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace

bool SameStorageName(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  // Exact equality needs no library. The case-insensitive comparison needs the library loaded and
  // both names valid UTF-8; otherwise only exact matches count.
  if (std::strcmp(a, b) == 0) return true;
  const GsfLibrary* gsf = Gsf();
  if (gsf == nullptr) return false;
  if (!gsf->utf8_validate(a, -1, nullptr) || !gsf->utf8_validate(b, -1, nullptr)) return false;
  // Compares one character at a time after upper-casing, so "Skin.XML" matches "skin.xml". If one
  // name runs out first, the final test fails.
  while (*a != '\0' && *b != '\0') {
    if (gsf->unichar_toupper(gsf->utf8_get_char(a)) !=
        gsf->unichar_toupper(gsf->utf8_get_char(b))) {
      return false;
    }
    a = gsf->utf8_find_next_char(a, nullptr);
    b = gsf->utf8_find_next_char(b, nullptr);
  }
  return *a == '\0' && *b == '\0';
}

// ---------------------------------------------------------------------------------------

HRESULT CMemLockBytes::QueryInterface(InterfaceId id, void** object) {
  if (object == nullptr) return E_POINTER;
  if (id == InterfaceId::kUnknown || id == InterfaceId::kLockBytes) {
    // The reference is taken before the pointer is handed out, so the caller owns one and must
    // Release it.
    AddRef();
    *object = static_cast<ILockBytes*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

std::uint32_t CMemLockBytes::AddRef() { return count_.fetch_add(1) + 1; }

std::uint32_t CMemLockBytes::Release() {
  // acq_rel orders earlier uses before the delete. With the destructor private, Release is the
  // only way the object is freed.
  std::uint32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT CMemLockBytes::ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count,
                              std::uint32_t* read) {
  std::uint32_t copied = 0;
  if (bytes_ != nullptr && offset < length_ && buffer != nullptr) {
    std::uint64_t left = length_ - offset;
    // Copies at most what lies past the offset. With 100 bytes, offset 90 and count 20, 10 bytes
    // are copied and STG_E_READFAULT comes back; an offset at or past the end copies nothing.
    copied = static_cast<std::uint32_t>(count < left ? count : left);
    std::memcpy(buffer, bytes_ + offset, copied);
  }
  if (read != nullptr) *read = copied;
  return copied == count ? S_OK : STG_E_READFAULT;
}

HRESULT CMemLockBytes::Stat(StatStg* stat, std::uint32_t /*flags*/) {
  if (stat == nullptr) return E_POINTER;
  if (bytes_ == nullptr) return STG_E_ACCESSDENIED;
  stat->type = STGTY_LOCKBYTES;
  stat->size = length_;
  return S_OK;
}

GsfInput* CMemLockBytes::OpenInput() const {
  // An empty byte range gives no input, so an empty package opens no root. FALSE tells libgsf not
  // to free the bytes, which stay the caller's.
  if (bytes_ == nullptr || length_ == 0 || Gsf() == nullptr) return nullptr;
  return Gsf()->input_memory_new(bytes_, static_cast<gsf_off_t>(length_), FALSE);
}

// ---------------------------------------------------------------------------------------

namespace {

// The root storage, opened afresh for each operation.
InputPtr OpenRoot(CMemLockBytes* lock_bytes) {
  if (lock_bytes == nullptr) return nullptr;
  InputPtr input(lock_bytes->OpenInput());
  if (!input) return nullptr;
  GError* error = nullptr;
  GsfInfile* root = Gsf()->infile_msole_new(input.get(), &error);
  if (error != nullptr) Gsf()->error_free(error);
  return InputPtr(root != nullptr ? reinterpret_cast<GsfInput*>(root) : nullptr);
}

InputPtr OpenStreamAt(CMemLockBytes* lock_bytes, const char* path) {
  if (path == nullptr) return nullptr;
  std::vector<std::string> components = SplitEntryPath(path);
  if (components.empty()) return nullptr;
  // Every component but the last must be a storage and the last must be a stream; a storage at the
  // end gives nullptr.
  InputPtr storage = OpenStorage(OpenRoot(lock_bytes), components, components.size() - 1);
  if (!storage) return nullptr;
  InputPtr stream = FindChild(storage.get(), components.back());
  if (stream && !IsStream(stream.get())) stream.reset();
  return stream;
}

}  // namespace

CDBDocParser::CDBDocParser(const std::uint8_t* bytes, std::size_t length)
    : bytes_(bytes), length_(length) {
  // With nothrow new, a failed allocation leaves lock_bytes_ null and IsValid reports false. The
  // single AddRef here is balanced by the Release in the destructor.
  lock_bytes_ = new (std::nothrow) CMemLockBytes(bytes_, length_);
  if (lock_bytes_ != nullptr) lock_bytes_->AddRef();
}

CDBDocParser::~CDBDocParser() {
  if (lock_bytes_ != nullptr) lock_bytes_->Release();
}

bool CDBDocParser::IsValid() {
  std::lock_guard guard(lock_);
  return lock_bytes_ != nullptr;
}

bool CDBDocParser::Exists(const char* path) {
  std::lock_guard guard(lock_);
  return OpenStreamAt(lock_bytes_, path) != nullptr;
}

HRESULT CDBDocParser::ReadToBuffer(const char* path, CMemBufferAlloc** buffer) {
  if (path == nullptr || buffer == nullptr) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  InputPtr stream = OpenStreamAt(lock_bytes_, path);
  std::uint64_t size = 0;
  if (!stream || !StreamSize(stream.get(), &size)) return E_FAIL;
  std::uint8_t* data = nullptr;
  HRESULT hr = SizeReadBuffer(buffer, size, &data);
  if (Failed(hr)) return hr;
  return ReadStream(stream.get(), data, size) ? S_OK : E_FAIL;
}

HRESULT CDBDocParser::ReadToMemory(const char* path, MemoryBlock* block, std::uint32_t* size) {
  if (path == nullptr || block == nullptr || size == nullptr) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  InputPtr stream = OpenStreamAt(lock_bytes_, path);
  std::uint64_t length = 0;
  if (!stream || !StreamSize(stream.get(), &length)) return E_FAIL;
  MemoryBlock data = NewMemoryBlock(length);
  if (!data) return E_OUTOFMEMORY;
  if (!ReadStream(stream.get(), data.get(), length)) return E_FAIL;
  *block = std::move(data);
  *size = static_cast<std::uint32_t>(length);
  return S_OK;
}

HRESULT CDBDocParser::Extract(const char* path, const char* folder) {
  if (path == nullptr || folder == nullptr || *folder == '\0') return E_INVALIDARG;
  std::lock_guard guard(lock_);
  std::string text = path;
  // An empty path, or one ending in a backslash, names a whole storage, and every component is
  // opened as a storage. Otherwise the last component is the one stream to write.
  bool whole_storage = text.empty() || text.back() == '\\';
  std::vector<std::string> components = SplitEntryPath(text);
  if (!whole_storage && components.empty()) return E_FAIL;
  std::size_t storages = whole_storage ? components.size() : components.size() - 1;
  InputPtr storage = OpenStorage(OpenRoot(lock_bytes_), components, storages);
  if (!storage) return E_FAIL;

  ExtractTarget target;
  CSmartPtr<CMemBufferAlloc> buffer(new (std::nothrow) CMemBufferAlloc);
  if (!buffer) return E_OUTOFMEMORY;
  if (whole_storage) {
    // A package that is hostile or too big anywhere in the storage writes nothing.
    std::vector<std::string> folder_path;
    StorageWriter check(nullptr, nullptr, false);
    HRESULT hr = check.Walk(storage.get(), &folder_path, 0);
    if (Failed(hr)) return hr;
    // target.Open runs only after the whole check pass has succeeded.
    if (!target.Open(folder)) return E_FAIL;
    StorageWriter writer(&target, buffer.get(), true);
    return writer.Walk(storage.get(), &folder_path, 0);
  }

  // One stream, written under the name the document gives it.
  GsfInfile* infile = reinterpret_cast<GsfInfile*>(storage.get());
  int count = Gsf()->infile_num_children(infile);
  for (int i = 0; i < count; ++i) {
    const char* name = Gsf()->infile_name_by_index(infile, i);
    // The stream is found by the case-insensitive name test but written under the name stored in
    // the document. The first match decides: if that match is a storage, the call fails instead of
    // searching on.
    if (name == nullptr || !SameStorageName(name, components.back().c_str())) continue;
    InputPtr stream(Gsf()->infile_child_by_index(infile, i));
    if (!stream || !IsStream(stream.get())) return E_FAIL;
    if (!IsSafeComponent(name)) return E_FAIL;
    StorageWriter check(nullptr, nullptr, false);
    if (Failed(check.Stream(stream.get(), {name}))) return E_FAIL;
    if (!target.Open(folder)) return E_FAIL;
    StorageWriter writer(&target, buffer.get(), true);
    return writer.Stream(stream.get(), {name});
  }
  return E_FAIL;
}

}  // namespace skins
