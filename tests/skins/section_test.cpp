// Shared skin sections: names, layout and validity, two processes sharing one section, a
// dead holder of the access mutex, a section left half made, and names removed once the
// last holder closes.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

#include <gtest/gtest.h>

#include "platform/shared_memory.h"
#include "skins/shared_section.h"
#include "skins/skin_locker.h"
#include "tests/skins/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

using namespace skins;
using skin_test::HeaderXml;
using skin_test::ReadAll;
using testing_support::BackgroundProcess;
namespace fs = std::filesystem;

// The effective user id as text; the case table below expects every system name to end in "."
// followed by it.
const std::string kUid = std::to_string(geteuid());

// Maps the section name to its system form and checks the shared memory directory, so the tests
// can see whether any process still keeps a name alive.
bool SystemObjectExists(const std::string& name) {
  return fs::exists("/dev/shm" + platform::SharedObjectName(name));
}

// A zip package with a header named `skin_name`, and a record that names it by path.
struct Package {
  testing_support::TempDir dir;
  // Members are initialised in declaration order, so `dir` exists before `path` is built from it.
  fs::path path = dir.path() / "p.qzs";
  SkinInfo info;
  std::string section;

  explicit Package(const std::string& skin_name) {
    EXPECT_TRUE(skin_tools::WriteZip(path, {{"skin.xml", HeaderXml({{"name", skin_name}})}}));
    info.source_kind = kSourceFile;
    info.location = path.string();
    info.guid = skin_test::UniqueText("{guid}");
    info.time = "2026-01-02 03:04:05";
    // The name is derived from the guid and time alone, so the helper process, given the same guid
    // and time on its command line, reaches this same section.
    section = SectionName(info.guid, info.time);
  }
};

std::string HeaderName(IDBFile* file) {
  MemoryBlock block;
  std::uint32_t size = 0;
  // The placeholder result makes a failed read show up as a readable mismatch in the test output.
  if (Failed(file->ReadToMemory("\\skin.xml", &block, &size))) return "<unreadable>";
  SkinUtility::CSkinHeaderReader header;
  ParseSkinHeaderDocument(block.get(), size, &header);
  return header.name;
}

TEST(SharedSection, NamesArePerUserAndSafeForTheSystem) {
  // SectionName only joins the prefix, guid and time with underscores; the slash stays here and is
  // escaped later by SharedObjectName.
  EXPECT_EQ(SectionName("{G}", "2024/01/02"), "TovirInput_Skin_{G}_2024/01/02");
  struct Case {
    std::string name;
    std::string system;
  };
  // The mapping adds a leading slash and the user suffix, percent-escapes "/", "%" and newline (as
  // %2F, %25 and %0A), and gives "" for an empty name or one of 260 characters.
  const Case cases[] = {
      {"TovirInput_Skin_{G}_T", "/TovirInput_Skin_{G}_T." + kUid},
      {"a/b%c\nd", "/a%2Fb%25c%0Ad." + kUid},
      {"", ""},
      {std::string(260, 'x'), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SharedObjectName(c.name), c.system) << c.name;
}

TEST(SharedSection, HoldsTheSizeWordAndThePackageBytes) {
  Package package("布局");
  std::string bytes = ReadAll(package.path);
  {
    CSmartPtr<CDBSharedMemFile> file(new CDBSharedMemFile(package.info));
    ASSERT_TRUE(file->IsValid());
    EXPECT_FALSE(file->opened_existing());
    EXPECT_EQ(HeaderName(file.get()), "布局");

    platform::SharedMemory view;
    ASSERT_TRUE(view.Open(package.section));
    // The layout is a 4-byte size word, then 76 zero bytes, then the package, so a 100-byte zip
    // gives a 180-byte section whose word also reads 180.
    ASSERT_EQ(view.size(), bytes.size() + 80);
    std::uint32_t word;
    std::memcpy(&word, view.data(), 4);
    EXPECT_EQ(word, bytes.size() + 80);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(view.data()) + 4, 76), std::string(76, '\0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(view.data()) + 80, bytes.size()), bytes);

    // The locker reaches the same section by its name.
    SkinInfo by_name;
    by_name.source_kind = kSourceSection;
    by_name.location = package.section;
    SkinUtility::CSkinLocker locker(by_name);
    ASSERT_NE(locker.GetHeader(), nullptr);
    EXPECT_EQ(locker.GetHeader()->name, "布局");
    // The path is empty because the locker reached the skin by section name rather than by file.
    EXPECT_EQ(locker.GetHeader()->path, "");
  }
  // Nobody holds it any more: its names are gone.
  EXPECT_FALSE(SystemObjectExists(package.section));
  EXPECT_FALSE(SystemObjectExists(package.section + "_READY"));
  EXPECT_FALSE(SystemObjectExists(package.section + "_accessmutex"));
}

TEST(SharedSection, OpensOnlyValidSections) {
  std::string zip = ReadAll(Package("valid").path);
  struct Case {
    const char* what;
    std::size_t region;
    std::uint32_t word;
    std::string package;
    HRESULT open;
    bool parser;
  };
  // Words 0 and 80 hold no package bytes and 201 exceeds the 200-byte region, so Open fails; 81
  // passes Open, but the parser rejects the one-byte "P"; extra room after the package is
  // accepted.
  const Case cases[] = {
      {"size word 0", 200, 0, "", E_FAIL, false},
      {"size word 80", 200, 80, "", E_FAIL, false},
      {"size word 81: a one-byte package, which is no package", 81, 81, "P", S_OK, false},
      {"size word beyond the section", 200, 201, "", E_FAIL, false},
      {"a whole package", zip.size() + 80, static_cast<std::uint32_t>(zip.size() + 80), zip, S_OK,
       true},
      {"a package with room to spare", zip.size() + 500,
       static_cast<std::uint32_t>(zip.size() + 80), zip, S_OK, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = skin_test::UniqueText("TovirInput_Skin_crafted");
    {
      platform::SharedMemory crafted;
      ASSERT_EQ(crafted.Create(name, c.region), platform::SharedMemory::Outcome::kCreated);
      std::memcpy(crafted.data(), &c.word, 4);
      std::memcpy(crafted.data() + 80, c.package.data(), c.package.size());

      CDBSharedMem section;
      EXPECT_EQ(section.Open(name), c.open);
      // A failed Open leaves the size at 0, and a good one reports the word rather than the
      // region, so the 500-byte-spare case yields zip size + 80.
      EXPECT_EQ(section.section_size(), c.open == S_OK ? c.word : 0u);
      section.Close();

      SkinInfo info;
      info.source_kind = kSourceSection;
      info.location = name;
      CSmartPtr<CDBSharedMemFile> file(new CDBSharedMemFile(info));
      EXPECT_EQ(file->IsValid(), c.parser);
      if (c.parser) {
        EXPECT_EQ(HeaderName(file.get()), "valid");
      }
      SkinUtility::CSkinLocker locker(info);
      // The locker keeps its source only when the file parsed, so an invalid crafted section
      // leaves no holder behind.
      EXPECT_EQ(locker.source() != nullptr, c.parser);  // kept only when valid
    }
    for (const char* suffix : {"", "_READY", "_accessmutex"}) {
      EXPECT_FALSE(SystemObjectExists(name + suffix)) << "left behind: " << name << suffix;
    }
  }
  CDBSharedMem section;
  std::string missing = skin_test::UniqueText("TovirInput_Skin_missing");
  EXPECT_EQ(section.Open(missing), E_FAIL);
  // A failed open of a missing section must not leave a _READY name behind.
  EXPECT_FALSE(SystemObjectExists(missing + "_READY"));
  EXPECT_EQ(section.Open(""), E_INVALIDARG);
  EXPECT_EQ(section.Create(nullptr, 0, "x"), E_INVALIDARG);
}

TEST(SharedSection, TwoProcessesShareOneSection) {
  // Another process creates it; this one opens it.
  {
    Package package("共享");
    BackgroundProcess helper({TOVIR_SECTION_HELPER_PATH, "share", package.path.string(),
                              package.info.guid, package.info.time});
    // "ready 0" means the helper created the section, so the open below must find an existing one.
    ASSERT_TRUE(helper.WaitForLine("ready 0 共享"));
    CSmartPtr<CDBSharedMemFile> file(new CDBSharedMemFile(package.info));
    ASSERT_TRUE(file->IsValid());
    EXPECT_TRUE(file->opened_existing());
    EXPECT_EQ(HeaderName(file.get()), "共享");
    // The kill drops the helper's hold, making this process the last holder, so the Reset below
    // must remove the section name.
    helper.Kill();  // dies holding it: this process is the last holder
    file.Reset();
    EXPECT_FALSE(SystemObjectExists(package.section));
  }
  // This process creates it; another one opens it and leaves it to this one.
  {
    Package package("反向");
    CSmartPtr<CDBSharedMemFile> file(new CDBSharedMemFile(package.info));
    ASSERT_TRUE(file->IsValid());
    EXPECT_FALSE(file->opened_existing());
    auto run =
        testing_support::RunProgram({TOVIR_SECTION_HELPER_PATH, "share-once", package.path.string(),
                                     package.info.guid, package.info.time});
    EXPECT_EQ(run.exit_code, 0);
    // A "1" means the helper found this process's section; after the helper exits, the section
    // stays because this process still holds it.
    EXPECT_EQ(run.out, "ready 1 反向\n");
    EXPECT_TRUE(SystemObjectExists(package.section));
    EXPECT_EQ(HeaderName(file.get()), "反向");
    file.Reset();
    EXPECT_FALSE(SystemObjectExists(package.section));
  }
}

TEST(SharedSection, CreationWaitsForTheAccessMutexAndSurvivesAHolderThatDies) {
  Package package("等待");
  std::string bytes = ReadAll(package.path);
  BackgroundProcess holder({TOVIR_SECTION_HELPER_PATH, "lock", package.section + "_accessmutex"});
  ASSERT_TRUE(holder.WaitForLine("locked"));

  CDBSharedMem section;
  auto created = std::async(std::launch::async, [&] {
    // Create runs on another thread because it blocks while the helper holds the access mutex.
    return section.Create(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                          package.section);
  });
  // Held by another process: creation cannot finish while the holder lives.
  EXPECT_EQ(created.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  holder.Kill();
  // Creation can finish only if the mutex is given up when its owner dies; the wait allows up to
  // 20 seconds for that.
  ASSERT_EQ(created.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "the mutex of a dead process was never released";
  EXPECT_EQ(created.get(), S_OK);
  EXPECT_FALSE(section.opened_existing());
  EXPECT_EQ(section.section_size(), bytes.size() + 80);
}

TEST(SharedSection, ASectionLeftHalfMadeIsMadeAnew) {
  Package package("重建");
  {
    BackgroundProcess creator({TOVIR_SECTION_HELPER_PATH, "half-create", package.section});
    ASSERT_TRUE(creator.WaitForLine("created"));
    // While its creator lives, the section is in use and stays as it is.
    CSmartPtr<CDBSharedMemFile> file(new CDBSharedMemFile(package.info));
    // A section whose creator is still alive and has not filled it is not treated as valid, and it
    // is not rebuilt.
    EXPECT_FALSE(file->IsValid());
    creator.Kill();
  }
  // The name survives because nothing removed it when the creator was killed mid-way.
  ASSERT_TRUE(SystemObjectExists(package.section));  // left behind by the dead creator
  CSmartPtr<CDBSharedMemFile> file(new CDBSharedMemFile(package.info));
  ASSERT_TRUE(file->IsValid());
  // The leftover is replaced rather than opened, so the file counts as newly created and carries
  // this package's header.
  EXPECT_FALSE(file->opened_existing());
  EXPECT_EQ(HeaderName(file.get()), "重建");
}

}  // namespace
