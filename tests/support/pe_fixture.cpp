/*
 * Builds a minimal Windows PE image in memory: one .rsrc section whose only resource is a version
 * block carrying the given version, in PE32 or PE32+ layout. Bytes is a little-endian append
 * buffer. VersionInfo builds the version block, ResourceSection wraps it in the three resource
 * directory levels and a data entry, and MakeVersionedPe lays out the headers with the section at
 * file offset 0x200 and RVA 0x1000. WriteVersionedPe creates the parent folders and writes the
 * bytes out.
 */
#include "tests/support/pe_fixture.h"

#include <fstream>
#include <string_view>

namespace testing_support {
namespace {

// Every value is written low byte first, and wider values are split into their low half followed
// by their high half.
class Bytes {
 public:
  void U8(std::uint8_t v) { data_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void U64(std::uint64_t v) {
    U32(v & 0xFFFFFFFF);
    U32(v >> 32);
  }
  void Zeros(std::size_t n) { data_.append(n, '\0'); }
  void PadTo(std::size_t size) {
    if (data_.size() < size) Zeros(size - data_.size());
  }
  // Align rounds the size up to a multiple of n and pads with zeros, e.g. size 38 with n 4 pads to
  // 40.
  void Align(std::size_t n) { PadTo((data_.size() + n - 1) / n * n); }
  void Append(const std::string& more) { data_ += more; }
  void PutU16At(std::size_t at, std::uint16_t v) {
    data_[at] = static_cast<char>(v & 0xFF);
    data_[at + 1] = static_cast<char>(v >> 8);
  }
  std::size_t size() const { return data_.size(); }
  const std::string& str() const { return data_; }

 private:
  std::string data_;
};

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kResourceRva = 0x1000;

// VS_VERSIONINFO with VS_FIXEDFILEINFO and no children.
std::string VersionInfo(PeVersion v) {
  Bytes b;
  b.U16(0);   // wLength, set below
  b.U16(52);  // wValueLength: sizeof(VS_FIXEDFILEINFO)
  b.U16(0);   // wType: binary
  for (char16_t c : std::u16string_view(u"VS_VERSION_INFO")) b.U16(c);
  b.U16(0);
  // The 6-byte header plus 15 UTF-16 characters and a terminator make 38 bytes, which pads to 40.
  // Thirteen 32-bit fields, 52 bytes, then follow, for 92 bytes in all.
  b.Align(4);
  b.U32(0xFEEF04BD);                                 // dwSignature
  b.U32(0x00010000);                                 // dwStrucVersion
  b.U32(std::uint32_t{v.major} << 16 | v.minor);     // dwFileVersionMS
  b.U32(std::uint32_t{v.build} << 16 | v.revision);  // dwFileVersionLS
  b.U32(std::uint32_t{v.major} << 16 | v.minor);     // dwProductVersionMS
  b.U32(std::uint32_t{v.build} << 16 | v.revision);  // dwProductVersionLS
  b.U32(0x3F);                                       // dwFileFlagsMask
  b.U32(0);                                          // dwFileFlags
  b.U32(0x00040004);                                 // dwFileOS: VOS_NT_WINDOWS32
  b.U32(1);                                          // dwFileType: VFT_APP
  b.U32(0);                                          // dwFileSubtype
  b.U32(0);                                          // dwFileDateMS
  b.U32(0);                                          // dwFileDateLS
  // The total is known only after every field is written, so wLength is patched at offset 0 last.
  // With the layout above it becomes 92.
  b.PutU16At(0, static_cast<std::uint16_t>(b.size()));
  return b.str();
}

// Resource section: type 16 -> name 1 -> language 0x0409 -> data entry -> VS_VERSIONINFO.
std::string ResourceSection(PeVersion v) {
  Bytes b;
  // Each directory is a 16-byte header plus one 8-byte id entry, 24 bytes, which places the three
  // levels at 0, 24 and 48. A set high bit in the target marks it as the offset of a subdirectory.
  auto directory = [&](std::uint32_t id, std::uint32_t target) {
    b.U32(0);  // Characteristics
    b.U32(0);  // TimeDateStamp
    b.U16(0);  // MajorVersion
    b.U16(0);  // MinorVersion
    b.U16(0);  // NumberOfNamedEntries
    b.U16(1);  // NumberOfIdEntries
    b.U32(id);
    b.U32(target);
  };
  directory(16, 0x80000000 | 24);     // at 0
  directory(1, 0x80000000 | 48);      // at 24
  directory(0x0409, 72);              // at 48, points at the data entry
  std::string info = VersionInfo(v);  // data entry at 72, data at 88
  // The data entry holds an RVA, not a section offset, so the data 88 bytes into the section sits
  // at 0x1000 + 88.
  b.U32(kResourceRva + 88);
  b.U32(static_cast<std::uint32_t>(info.size()));
  b.U32(0);  // CodePage
  b.U32(0);  // Reserved
  b.Append(info);
  return b.str();
}

}  // namespace

std::string MakeVersionedPe(PeVersion version, PeKind kind) {
  const bool plus = kind == PeKind::kPe32Plus;
  // These sizes come from the fields written below. PE32 has 96 bytes of fields before the 16
  // eight-byte data directories: 96 + 128 = 224. PE32+ drops BaseOfData but widens ImageBase and
  // the four stack and heap fields, giving 112 + 128 = 240. The PadTo after the directories then
  // adds nothing.
  const std::uint16_t optional_size = plus ? 240 : 224;
  std::string resources = ResourceSection(version);
  // The resources are rounded up to the file alignment. The section is 72 bytes of directories
  // plus a 16-byte data entry plus the 92-byte version block, 180 bytes in all, which rounds up to
  // 0x200.
  const std::uint32_t raw_size = static_cast<std::uint32_t>(
      (resources.size() + kFileAlignment - 1) / kFileAlignment * kFileAlignment);
  Bytes b;
  // DOS header.
  b.U16(0x5A4D);
  b.PadTo(0x3C);
  // This is the offset of the PE signature. It points at 0x40, just past this field, so the
  // signature follows it directly.
  b.U32(0x40);
  // PE signature and COFF header.
  b.U32(0x00004550);
  b.U16(plus ? 0x8664 : 0x014C);  // Machine
  b.U16(1);                       // NumberOfSections
  b.U32(0);                       // TimeDateStamp
  b.U32(0);                       // PointerToSymbolTable
  b.U32(0);                       // NumberOfSymbols
  b.U16(optional_size);
  b.U16(plus ? 0x0022 : 0x0102);  // Characteristics: executable image
  // Optional header.
  const std::size_t optional_start = b.size();
  b.U16(plus ? 0x20B : 0x10B);
  b.U8(14);  // linker version
  b.U8(0);
  b.U32(0);             // SizeOfCode
  b.U32(raw_size);      // SizeOfInitializedData
  b.U32(0);             // SizeOfUninitializedData
  b.U32(0);             // AddressOfEntryPoint
  b.U32(0);             // BaseOfCode
  if (!plus) b.U32(0);  // BaseOfData
  if (plus) {
    b.U64(0x140000000);  // ImageBase
  } else {
    b.U32(0x400000);
  }
  b.U32(kSectionAlignment);
  b.U32(kFileAlignment);
  b.U16(6);  // OS version
  b.U16(0);
  b.U16(0);  // image version
  b.U16(0);
  b.U16(6);  // subsystem version
  b.U16(0);
  b.U32(0);                                                              // Win32VersionValue
  b.U32(kResourceRva + kSectionAlignment);                               // SizeOfImage
  b.U32(kFileAlignment);                                                 // SizeOfHeaders
  b.U32(0);                                                              // CheckSum
  b.U16(2);                                                              // Subsystem: GUI
  b.U16(0);                                                              // DllCharacteristics
  for (int i = 0; i < 4; ++i) plus ? b.U64(0x100000) : b.U32(0x100000);  // stack and heap
  b.U32(0);                                                              // LoaderFlags
  b.U32(16);                                                             // NumberOfRvaAndSizes
  // Only directory 2, the resource directory, is filled. Each other entry is an 8-byte RVA and
  // size pair, written as a single zero U64.
  for (int i = 0; i < 16; ++i) {
    if (i == 2) {
      b.U32(kResourceRva);
      b.U32(static_cast<std::uint32_t>(resources.size()));
    } else {
      b.U64(0);
    }
  }
  b.PadTo(optional_start + optional_size);
  // Section table.
  for (char c : std::string_view(".rsrc\0\0\0", 8)) b.U8(static_cast<std::uint8_t>(c));
  b.U32(static_cast<std::uint32_t>(resources.size()));  // VirtualSize
  b.U32(kResourceRva);                                  // VirtualAddress
  b.U32(raw_size);                                      // SizeOfRawData
  b.U32(kFileAlignment);                                // PointerToRawData
  b.Zeros(12);                                          // relocations, line numbers
  b.U32(0x40000040);                                    // initialised data, readable
  // The headers end well before 0x200, which both SizeOfHeaders and PointerToRawData name. The
  // resources therefore start at file offset 0x200 while they are mapped at RVA 0x1000.
  b.PadTo(kFileAlignment);
  b.Append(resources);
  // The file ends at the section's raw end, 0x200 + raw_size, so SizeOfRawData matches the bytes
  // actually present.
  b.PadTo(kFileAlignment + raw_size);
  return b.str();
}

void WriteVersionedPe(const std::filesystem::path& path, PeVersion version, PeKind kind) {
  std::filesystem::create_directories(path.parent_path());
  // The stream is opened in binary mode so that no byte of the image is translated.
  std::ofstream out(path, std::ios::binary);
  out << MakeVersionedPe(version, kind);
}

}  // namespace testing_support
