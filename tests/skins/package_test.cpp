// Skin packages read through the library: container detection, headers found by path in
// both containers, files that are no package, whole entries, resources built into the
// program, extraction, and the growable buffer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "skins/doc_parser.h"
#include "skins/mem_buffer.h"
#include "skins/package.h"
#include "skins/package_source.h"
#include "skins/skin_locker.h"
#include "tests/skins/fixtures.h"
#include "tests/support/test_env.h"

namespace {

using namespace skins;
using skin_test::HeaderXml;
using skin_test::ListTree;
using skin_test::ReadAll;
using skin_test::WriteAll;
using skin_tools::DocEntry;
using skin_tools::ZipEntry;
using SkinUtility::CSkinLocker;

// total zero bytes with head written over the start; head must not be longer than total, as the
// writes are not checked.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> head, std::size_t total) {
  std::vector<std::uint8_t> bytes(total, 0);
  std::size_t i = 0;
  for (int b : head) bytes[i++] = static_cast<std::uint8_t>(b);
  return bytes;
}

// Detection needs at least 16 bytes: each signature gives kNotPackage at 15 bytes and its
// container kind at 16, and a signature with one wrong byte or a bare end record is no package.
TEST(DetectPackageKind, DecidesFromTheFirstBytes) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    PackageKind kind;
  };
  const Case cases[] = {
      {"nothing", {}, kNotPackage},
      {"15-byte zip", Bytes({0x50, 0x4B, 0x03, 0x04}, 15), kNotPackage},
      {"15-byte compound document", Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, 15),
       kNotPackage},
      {"16-byte compound document", Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, 16),
       kCompoundDocument},
      {"compound signature with one byte wrong",
       Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE0}, 64), kNotPackage},
      {"16-byte zip", Bytes({0x50, 0x4B, 0x03, 0x04}, 16), kZipArchive},
      {"zip end record only", Bytes({0x50, 0x4B, 0x05, 0x06}, 22), kNotPackage},
      {"text", Bytes({'<', 's', 'k', 'i', 'n', '>'}, 64), kNotPackage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectPackageKind(c.bytes.data(), c.bytes.size()), c.kind) << c.what;
  }
}

TEST(CMemBufferAlloc, GrowsInStepsAndOnlyLowersTheSizeWhenShrinking) {
  // The smart pointer holds the buffer's reference for the whole test.
  CSmartPtr<CMemBufferAlloc> buffer(new CMemBufferAlloc);
  std::uint8_t* data = buffer->Resize(1);
  ASSERT_NE(data, nullptr);
  // The exact capacities 260 and 516 are pinned here, so a change to the growth step changes these
  // numbers.
  EXPECT_EQ(buffer->capacity(), 260u);
  EXPECT_EQ(data[0], 0);
  data[0] = 0xAB;
  data[200] = 0xCD;  // beyond the size: zeroed when the size grows over it

  data = buffer->Resize(300);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(buffer->capacity(), 516u);
  EXPECT_EQ(buffer->size(), 300u);
  EXPECT_EQ(data[0], 0xAB);
  // Growing the size zeroes the bytes between the old and the new size, while data[0], inside the
  // old size, is kept.
  EXPECT_EQ(data[200], 0);
  EXPECT_EQ(data[299], 0);

  // Shrinking keeps the block and its address; only size() drops, and capacity stays at 516.
  EXPECT_EQ(buffer->Resize(10), data);
  EXPECT_EQ(buffer->capacity(), 516u);
  EXPECT_EQ(buffer->size(), 10u);
}

TEST(CMemLockBytes, ReadsOnlyWhatLiesWithinTheBytes) {
  const std::uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    std::uint64_t offset;
    std::uint32_t count;
    HRESULT result;
    std::uint32_t read;
  };
  // A read that runs past the end copies what fits and reports STG_E_READFAULT: offset 8, count 4
  // reads 2. A zero-byte read at the very end succeeds.
  const Case cases[] = {
      {0, 10, S_OK, 10},           {8, 2, S_OK, 2},
      {8, 4, STG_E_READFAULT, 2},  {10, 1, STG_E_READFAULT, 0},
      {99, 1, STG_E_READFAULT, 0}, {10, 0, S_OK, 0},
  };
  auto* lock_bytes = new CMemLockBytes(bytes, sizeof bytes);
  // The object starts with no reference; this AddRef is the test's, and the second Release below
  // brings the count to 0.
  lock_bytes->AddRef();
  for (const auto& c : cases) {
    std::uint8_t out[16] = {};
    // read starts at 99 to show that every call, failing ones too, sets it.
    std::uint32_t read = 99;
    EXPECT_EQ(lock_bytes->ReadAt(c.offset, out, c.count, &read), c.result) << c.offset;
    EXPECT_EQ(read, c.read) << c.offset;
    if (c.read > 0) {
      // Checks the last byte copied: offset 8, read 2 compares out[1] with bytes[9].
      EXPECT_EQ(out[c.read - 1], bytes[c.offset + c.read - 1]);
    }
  }
  StatStg stat;
  EXPECT_EQ(lock_bytes->Stat(&stat, 0), S_OK);
  EXPECT_EQ(stat.type, STGTY_LOCKBYTES);
  EXPECT_EQ(stat.size, 10u);
  EXPECT_EQ(lock_bytes->WriteAt(0, bytes, 1, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(lock_bytes->SetSize(1), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(lock_bytes->Flush(), E_NOTIMPL);
  void* object = nullptr;
  EXPECT_EQ(lock_bytes->QueryInterface(InterfaceId::kStorage, &object), E_NOINTERFACE);
  // Only the lock-bytes interface is offered; the successful query adds a reference, hence the two
  // Releases.
  EXPECT_EQ(lock_bytes->QueryInterface(InterfaceId::kLockBytes, &object), S_OK);
  EXPECT_EQ(object, static_cast<ILockBytes*>(lock_bytes));
  EXPECT_EQ(lock_bytes->Release(), 1u);  // the reference QueryInterface gave
  EXPECT_EQ(lock_bytes->Release(), 0u);

  // With no bytes, Stat is refused with STG_E_ACCESSDENIED and a read fails with zero bytes read.
  auto* empty = new CMemLockBytes(nullptr, 0);
  empty->AddRef();
  EXPECT_EQ(empty->Stat(&stat, 0), STG_E_ACCESSDENIED);
  std::uint32_t read = 99;
  EXPECT_EQ(empty->ReadAt(0, &stat, 1, &read), STG_E_READFAULT);
  EXPECT_EQ(read, 0u);
  empty->Release();
}

// A package of either kind with its header under `header_path` ("/" separated).
std::filesystem::path MakePackage(const std::filesystem::path& dir, bool zip,
                                  const std::string& header_path, const std::string& header) {
  // Zip and compound packages get different names, so both can share one folder.
  auto path = dir / (zip ? "package-zip.qzs" : "package-doc.qzs");
  std::string image = skin_tools::SolidPng(8, 8, 10, 20, 30);
  std::vector<std::pair<std::string, std::string>> files = {{header_path, header},
                                                            {"images/a.png", image}};
  bool ok;
  if (zip) {
    // Only name and data are set; the other ZipEntry fields keep their defaults.
    std::vector<ZipEntry> entries(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      entries[i].name = files[i].first;
      entries[i].data = files[i].second;
    }
    ok = skin_tools::WriteZip(path, entries);
  } else {
    std::vector<DocEntry> entries;
    for (const auto& [name, data] : files) entries.push_back({name, data});
    ok = skin_tools::WriteCompoundDocument(path, entries);
  }
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(ok);
  return path;
}

TEST(SkinLocker, FindsTheHeaderAtTheRootOfEitherContainer) {
  struct Case {
    bool zip;
    const char* header_path;
    bool found;
  };
  // The header is found at the root whatever the case of its name, but not in a subfolder, in
  // either container.
  const Case cases[] = {
      {true, "skin.xml", true},  {true, "SKIN.XML", true},  {true, "theme/skin.xml", false},
      {false, "skin.xml", true}, {false, "Skin.XML", true}, {false, "theme/skin.xml", false},
  };
  const std::string header = HeaderXml({{"name", "青竹"},
                                        {"author", "someone"},
                                        {"time", "2024-05-06"},
                                        {"email", "a@b.c"},
                                        {"version", "v2"},
                                        {"discrip", "绿色"},
                                        {"guid", "{1234}"},
                                        {"account", "acc"}},
                                       "skin", "2.5");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zip ? "zip " : "compound document ") + c.header_path);
    testing_support::TempDir dir;
    auto path = MakePackage(dir.path(), c.zip, c.header_path, header);
    CSkinLocker locker(path.string());
    ASSERT_TRUE(locker.source() != nullptr && locker.source()->IsValid());
    auto* h = locker.GetHeader();
    ASSERT_NE(h, nullptr);
    // A second call returns the same pointer: the header is kept by the locker.
    EXPECT_EQ(locker.GetHeader(), h);
    EXPECT_EQ(h->path, path.string());
    // The header points back to the locker that made it.
    EXPECT_EQ(h->locker, &locker);
    if (c.found) {
      // Version "2.5" packs as 0x00020005: major in the high 16 bits, minor in the low 16.
      EXPECT_EQ(h->version, 0x00020005u);
      EXPECT_EQ(h->name, "青竹");
      EXPECT_EQ(h->author, "someone");
      EXPECT_EQ(h->time, "2024-05-06");
      EXPECT_EQ(h->email, "a@b.c");
      EXPECT_EQ(h->version_text, "v2");
      EXPECT_EQ(h->description, "绿色");
      EXPECT_EQ(h->guid, "{1234}");
      EXPECT_EQ(h->account, "acc");
    } else {
      // A header in a subfolder is not found, so every field keeps its default, yet the header
      // object and its path still exist.
      EXPECT_EQ(h->version, 0u);
      EXPECT_EQ(h->name, "");
      EXPECT_EQ(h->guid, "");
    }
    SkinInfo info;
    locker.GetInfo(&info);
    EXPECT_EQ(info.guid, c.found ? "{1234}" : "");
    EXPECT_EQ(info.time, c.found ? "2024-05-06" : "");
    EXPECT_EQ(info.name, c.found ? "青竹" : "");
    // A locker made from a path reports a user skin read from a file.
    EXPECT_EQ(info.type, kUserSkin);
    EXPECT_EQ(info.source_kind, kSourceFile);
    EXPECT_EQ(info.location, path.string());
  }
}

TEST(SkinLocker, FilesThatAreNoPackageGiveTheEmptyHeader) {
  struct Case {
    const char* what;
    std::string bytes;  // written to the file unless `special` says otherwise
    bool parser;        // whether the source gets a parser
    enum { kFile, kMissing, kFifo, kFolder } special = kFile;
  };
  // The compound signature followed by 600 filler bytes: detection accepts it, so the source gets
  // a parser (IsValid is true), yet no header can be read.
  std::string damaged_ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  damaged_ole += std::string(600, '\x5A');
  const Case cases[] = {
      {"empty file", "", false},
      {"fewer than 16 bytes", std::string("PK\x03\x04zz", 6), false},
      {"text", "this is a text file and no package at all", false},
      {"zip signature and nothing else", std::string("PK\x03\x04", 4) + std::string(12, '\0'),
       false},
      {"damaged compound document", damaged_ole, true},
      {"missing file", "", false, Case::kMissing},
      {"named pipe", "", false, Case::kFifo},
      {"folder", "", false, Case::kFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    auto path = dir.path() / "skin.qzs";
    switch (c.special) {
      case Case::kFile:
        WriteAll(path, c.bytes);
        break;
      case Case::kMissing:
        break;
      case Case::kFifo:
        // A named pipe has no data to read; the locker must return with an empty header rather
        // than wait on it.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
      case Case::kFolder:
        std::filesystem::create_directory(path);
        break;
    }
    CSkinLocker locker(path.string());
    // Even for these files a source exists; only IsValid shows whether a parser was made.
    ASSERT_NE(locker.source(), nullptr);
    EXPECT_EQ(locker.source()->IsValid(), c.parser);
    auto* h = locker.GetHeader();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->version, 0u);
    for (const std::string* text : {&h->name, &h->author, &h->time, &h->email, &h->version_text,
                                    &h->description, &h->guid, &h->account}) {
      EXPECT_EQ(*text, "");
    }
    EXPECT_EQ(h->path, path.string());
    MemoryBlock block;
    std::uint32_t size = 0;
    // Reads fail with E_FAIL whether or not the source has a parser.
    EXPECT_EQ(locker.source()->ReadToMemory("\\skin.xml", &block, &size), E_FAIL);
  }
}

TEST(SkinLocker, WithoutAPathThereIsNoSourceAndNoHeader) {
  // With an empty path there is neither a source nor a header, yet GetInfo still fills the type
  // and reports kSourceNone.
  CSkinLocker locker("");
  EXPECT_EQ(locker.source(), nullptr);
  EXPECT_EQ(locker.GetHeader(), nullptr);
  SkinInfo info;
  locker.GetInfo(&info);
  EXPECT_EQ(info.source_kind, kSourceNone);
  EXPECT_EQ(info.type, kUserSkin);
}

TEST(SkinLocker, GetInfoFillsOnlyEmptyFields) {
  testing_support::TempDir dir;
  auto path = MakePackage(dir.path(), true, "skin.xml",
                          HeaderXml({{"name", "N"}, {"guid", "{G}"}, {"time", "T"}}));
  SkinInfo given;
  given.source_kind = kSourceFile;
  given.location = path.string();
  given.guid = "{OWN}";
  given.type = kBuiltInSkin;
  // The given info carries its own guid, so the header's guid and time are not taken; name was
  // empty, so it comes from the header, and the given type stays.
  CSkinLocker locker(given);
  SkinInfo info;
  locker.GetInfo(&info);
  EXPECT_EQ(info.guid, "{OWN}");
  EXPECT_EQ(info.time, "");  // taken with the guid only
  EXPECT_EQ(info.name, "N");
  EXPECT_EQ(info.type, kBuiltInSkin);
}

std::string Binary(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (auto& b : bytes) {
    // Unsigned arithmetic wraps modulo 2^32 from a fixed seed, so the bytes are the same on every
    // run; each byte is the top 8 bits of the state.
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

TEST(PackageReads, EntriesComeOutWholeFromEitherContainer) {
  const std::string big = Binary(10000);  // beyond the small-block streams of compound files
  const std::string header = HeaderXml({{"name", "x"}});
  for (bool zip : {true, false}) {
    SCOPED_TRACE(zip ? "zip" : "compound document");
    testing_support::TempDir dir;
    auto path = dir.path() / "p.qzs";
    if (zip) {
      ASSERT_TRUE(skin_tools::WriteZip(
          path, {{"skin.xml", header}, {"images/big.bin", big}, {"images/empty.bin", ""}}));
    } else {
      ASSERT_TRUE(skin_tools::WriteCompoundDocument(
          path, {{"skin.xml", header}, {"images/big.bin", big}, {"images/empty.bin", ""}}));
    }
    // Zip entry names are whole names: an inner separator must be written as stored.
    const char* big_path = zip ? "\\images/big.bin" : "\\images\\BIG.bin";
    // Without a leading backslash the path is found as well.
    const char* empty_path = zip ? "images/empty.bin" : "images\\empty.bin";

    CSmartPtr<CDBFile> file(new CDBFile);
    // CDBFile is used directly here, without a locker.
    ASSERT_EQ(file->Open(path.string()), S_OK);
    MemoryBlock block;
    std::uint32_t size = 0;
    ASSERT_EQ(file->ReadToMemory(big_path, &block, &size), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), big);
    ASSERT_EQ(file->ReadToMemory(empty_path, &block, &size), S_OK);
    // An empty entry reads with S_OK and size 0.
    EXPECT_EQ(size, 0u);

    CMemBufferAlloc* fresh = nullptr;
    ASSERT_EQ(file->ReadToBuffer(big_path, &fresh), S_OK);
    ASSERT_NE(fresh, nullptr);  // made for the caller, with one reference
    CSmartPtr<CMemBufferAlloc> buffer;
    // Attach lets the smart pointer hold the reference ReadToBuffer gave.
    buffer.Attach(fresh);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data()), buffer->size()), big);
    CMemBufferAlloc* reused = buffer.get();
    // A non-null buffer is reused: the pointer stays the same, and its size drops from 10000 to
    // the header's length.
    ASSERT_EQ(file->ReadToBuffer("skin.xml", &reused), S_OK);
    EXPECT_EQ(reused, buffer.get());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data()), buffer->size()), header);

    EXPECT_TRUE(file->Exists("\\skin.xml"));
    // A folder or storage does not count as existing; only entries with data do.
    EXPECT_FALSE(file->Exists("\\images"));
    EXPECT_FALSE(file->Exists("\\missing.png"));
    EXPECT_FALSE(file->Exists(nullptr));
    // A null path gives E_INVALIDARG from CDBFile, whereas the memory-backed file below gives
    // E_FAIL for the same call.
    EXPECT_EQ(file->ReadToMemory(nullptr, &block, &size), E_INVALIDARG);
    EXPECT_EQ(file->ReadToBuffer(nullptr, &reused), E_INVALIDARG);
    EXPECT_EQ(file->ReadToMemory("\\missing.png", &block, &size), E_FAIL);

    // The same package held in memory answers a missing path with E_FAIL.
    std::string bytes = ReadAll(path);
    CSmartPtr<CDBMemFile> memory(new CDBMemFile);
    ASSERT_EQ(memory->Load(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              S_OK);
    ASSERT_EQ(memory->ReadToMemory(big_path, &block, &size), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), big);
    EXPECT_EQ(memory->ReadToMemory(nullptr, &block, &size), E_FAIL);
    EXPECT_EQ(memory->ReadToBuffer(nullptr, &reused), E_FAIL);
  }
}

// An entry is read as its declared size: neither the checksum nor the count of bytes
// actually read is examined, so a header whose checksum does not match still counts.
TEST(PackageReads, EntryChecksumIsNotExamined) {
  testing_support::TempDir dir;
  auto path = dir.path() / "p.qzs";
  std::string header = HeaderXml({{"name", "damaged"}});
  // Stored as they are, so that one changed byte leaves everything but the checksum right.
  ASSERT_TRUE(skin_tools::WriteZip(path, {{"skin.xml", header, false, {}, header.size()}}));
  std::string bytes = ReadAll(path);
  auto at = bytes.find("damaged");
  ASSERT_NE(at, std::string::npos);
  // d to D keeps every length and offset; only the stored checksum no longer matches.
  bytes[at] = 'D';
  WriteAll(path, bytes);

  CSkinLocker locker(path.string());
  ASSERT_TRUE(locker.source()->IsValid());
  MemoryBlock block;
  std::uint32_t size = 0;
  ASSERT_EQ(locker.source()->ReadToMemory("skin.xml", &block, &size), S_OK);
  std::string expected = header;
  expected[expected.find("damaged")] = 'D';
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), expected);
  ASSERT_NE(locker.GetHeader(), nullptr);
  // The header parsed from the changed bytes carries the changed name.
  EXPECT_EQ(locker.GetHeader()->name, "Damaged");
}

// Another process may cut a package short while it is open (a download being replaced):
// its reads then give what was read at opening or an error, never a crash (SIGBUS).
TEST(PackageReads, PackageCutShortWhileOpenDoesNotKillTheProcess) {
  testing_support::TempDir dir;
  auto path = dir.path() / "p.qzs";
  std::string filler(1 << 20, 'x');
  // The filler first, so that the header and the archive's directory lie at the far end.
  ASSERT_TRUE(skin_tools::WriteZip(path, {{"filler.bin", filler, false, {}, filler.size()},
                                          {"skin.xml", HeaderXml({{"name", "cut"}})}}));
  // EXPECT_EXIT runs the block in a child process, so a SIGBUS there fails this check without
  // ending the test program; the child exits 0 only if the header name and all of filler.bin, down
  // to its last byte, still come through after the file was cut to 4096 bytes.
  EXPECT_EXIT(
      {
        CSkinLocker locker(path.string());
        std::thread([&] { (void)truncate(path.c_str(), 4096); }).join();
        SkinUtility::CSkinHeaderReader* header = locker.GetHeader();
        MemoryBlock block;
        std::uint32_t size = 0;
        bool filler_ok = locker.source()->ReadToMemory("filler.bin", &block, &size) == S_OK &&
                         size == filler.size() && block[size - 1] == 'x';
        std::exit(header != nullptr && header->name == "cut" && filler_ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // A file cut short while it is being read is no package.
  CSkinLocker cut(path.string());
  // The file now holds only 4096 bytes, so a new locker finds no header and gives empty fields.
  ASSERT_NE(cut.GetHeader(), nullptr);
  EXPECT_EQ(cut.GetHeader()->name, "");
}

TEST(PackageReads, PackagesBuiltIntoTheProgramOpenAsResources) {
  // The test program embeds skin/ink.qzs (a compound document) as resource 101 of type
  // "SKIN" and skin/classic.qzs (a zip archive) as 102.
  for (auto [id, file] : {std::pair<int, const char*>{101, "ink.qzs"}, {102, "classic.qzs"}}) {
    SCOPED_TRACE(file);
    SkinInfo info;
    info.source_kind = kSourceResource;
    // The type is asked for in lower case, and the test expects both packages to be found this
    // way.
    info.resource = {"", static_cast<std::uint16_t>(id), "skin"};
    CSkinLocker from_resource(info);
    // The same package read from the source tree, to compare guid and name.
    CSkinLocker from_file((std::filesystem::path(TOVIR_SOURCE_DIR) / "skin" / file).string());
    ASSERT_NE(from_resource.GetHeader(), nullptr);
    ASSERT_NE(from_file.GetHeader(), nullptr);
    EXPECT_NE(from_resource.GetHeader()->guid, "");
    EXPECT_EQ(from_resource.GetHeader()->guid, from_file.GetHeader()->guid);
    EXPECT_EQ(from_resource.GetHeader()->name, from_file.GetHeader()->name);
    // A resource has no file path, so path stays empty.
    EXPECT_EQ(from_resource.GetHeader()->path, "");
  }
  SkinInfo missing;
  missing.source_kind = kSourceResource;
  missing.resource = {"", 999, "SKIN"};
  CSkinLocker locker(missing);
  // A missing resource gives no header at all, unlike a missing file, which gives an empty one.
  EXPECT_EQ(locker.GetHeader(), nullptr);
}

TEST(BuiltInSkins, TheProgramFolderHoldsPackagesWithDistinctHeaders) {
  // The skin folder beside the deployed program.
  auto folder = std::filesystem::path(TOVIR_DEPLOYER_PATH).parent_path() / "skin";
  std::set<std::string> guids;
  // Holds whether each package is a zip, so two values mean both container kinds were seen.
  std::set<bool> kinds;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".qzs") continue;
    SCOPED_TRACE(entry.path().string());
    std::string bytes = ReadAll(entry.path());
    auto kind =
        DetectPackageKind(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(kind, kNotPackage);
    kinds.insert(kind == kZipArchive);
    CSkinLocker locker(entry.path().string());
    auto* h = locker.GetHeader();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->version, 0x00010000u);
    EXPECT_NE(h->name, "");
    EXPECT_NE(h->time, "");
    // insert returns false in second when the guid was already seen.
    EXPECT_TRUE(guids.insert(h->guid).second) << "guid " << h->guid << " twice";
    // Either separator style is accepted, as the kinds differ in how names are written.
    EXPECT_TRUE(locker.source()->Exists("\\images\\background.png") ||
                locker.source()->Exists("images/background.png"));
  }
  EXPECT_EQ(kinds.size(), 2u) << "both container kinds are shipped";
}

TEST(Extract, WritesTheAskedPartOfEitherContainer) {
  struct Case {
    bool zip;
    const char* path;
    HRESULT result;
    std::vector<std::string> tree;
  };
  const std::vector<std::string> whole = {"images/", "images/a.png", "images/sub/",
                                          "images/sub/b.png", "skin.xml"};
  const std::vector<std::string> images = {"a.png", "sub/", "sub/b.png"};
  // Zip paths ignore leading spaces, extra slashes and case, and a path matching nothing gives
  // S_OK with no files; a compound path naming nothing, or a storage without a trailing backslash,
  // fails with E_FAIL.
  const Case cases[] = {
      {true, "", S_OK, whole},
      {true, "images", S_OK, images},
      {true, " /IMAGES//", S_OK, images},
      {true, "images\\sub", S_OK, {"b.png"}},
      {true, "nothing-here", S_OK, {}},
      {false, "", S_OK, whole},
      {false, "\\", S_OK, whole},
      {false, "\\images\\", S_OK, images},
      {false, "\\images\\sub\\B.PNG", S_OK, {"b.png"}},
      {false, "\\images", E_FAIL, {}},  // a storage named as if it were a stream
      {false, "\\missing\\", E_FAIL, {}},
  };
  const std::string a = skin_tools::SolidPng(4, 4, 1, 2, 3);
  const std::string b = Binary(5000);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zip ? "zip '" : "compound document '") + c.path + "'");
    testing_support::TempDir dir;
    auto package = dir.path() / "p.qzs";
    if (c.zip) {
      // "images/sub/" has no entry of its own: its folder is made for its file.
      ASSERT_TRUE(skin_tools::WriteZip(package, {{"skin.xml", "<skin/>"},
                                                 {"images/", "", true},
                                                 {"images/a.png", a},
                                                 {"images/sub/b.png", b}}));
    } else {
      ASSERT_TRUE(skin_tools::WriteCompoundDocument(
          package, {{"skin.xml", "<skin/>"}, {"images/a.png", a}, {"images/sub/b.png", b}}));
    }
    CSkinLocker locker(package.string());
    // out/deeper does not exist yet; the expected trees show that Extract makes the missing
    // folders.
    auto out = dir.path() / "out" / "deeper";
    EXPECT_EQ(locker.source()->Extract(c.path, out.c_str()), c.result);
    EXPECT_EQ(ListTree(out), c.tree);
    // When the asked part ends at sub/b.png, its bytes are compared whole, in either container.
    if (!c.tree.empty() && c.tree.back() == "sub/b.png") {
      EXPECT_EQ(ReadAll(out / "sub" / "b.png"), b);
    }
    if (c.tree == whole) {
      EXPECT_EQ(ReadAll(out / "images" / "a.png"), a);
    }
  }
}

TEST(Extract, ReplacesAnExistingFileWhole) {
  for (bool zip : {true, false}) {
    testing_support::TempDir dir;
    auto package = dir.path() / "p.qzs";
    ASSERT_TRUE(zip ? skin_tools::WriteZip(package, {{"skin.xml", "new"}})
                    : skin_tools::WriteCompoundDocument(package, {{"skin.xml", "new"}}));
    auto out = dir.path() / "out";
    std::filesystem::create_directory(out);
    // The old text is longer than "new", so a write that did not replace the file whole would
    // leave its tail behind.
    WriteAll(out / "skin.xml", "an older and much longer text");
    CSkinLocker locker(package.string());
    EXPECT_EQ(locker.source()->Extract("", out.c_str()), S_OK);
    EXPECT_EQ(ReadAll(out / "skin.xml"), "new");
    EXPECT_EQ(ListTree(out), std::vector<std::string>{"skin.xml"});  // no temporary left
  }
}

}  // namespace
