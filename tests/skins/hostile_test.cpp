// Packages made to harm: entries that try to leave the destination folder, links, sizes
// that would exhaust memory or disk, too many entries, storages nested without end.
// Whatever they try, nothing is written outside the destination.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "skins/package.h"
#include "skins/skin_locker.h"
#include "tests/skins/fixtures.h"
#include "tests/support/test_env.h"

namespace {

using namespace skins;
using skin_test::ListTree;
using skin_test::ReadAll;
using skin_test::WriteAll;
using skin_tools::DocEntry;
using skin_tools::ZipEntry;
namespace fs = std::filesystem;

// Passed as the mode field of a ZipEntry in the link cases, so that the entry's type bits mark a
// symbolic link.
constexpr std::uint32_t kLink = S_IFLNK | 0777;

// The sandbox: the package and a folder "outside" beside the destination "dest"; links
// planted in the destination point into "outside".
struct Sandbox {
  // TempDir owns the folder; the three paths below are computed from it, which works only because
  // members are initialized in declaration order and dir comes first.
  testing_support::TempDir dir;
  fs::path package = dir.path() / "p.qzs";
  fs::path dest = dir.path() / "dest";
  fs::path outside = dir.path() / "outside";
  // A name that a path escaping the sandbox (one or two levels up) would create.
  std::string escape = skin_test::UniqueText("escape");

  Sandbox() {
    fs::create_directories(dest);
    fs::create_directories(outside);
    // A known file with known content lets ExpectNothingOutside detect new files as well as
    // overwrites that go through planted links.
    WriteAll(outside / "target.txt", "keep");
  }
  // An escape two levels up lands beside the temporary folder, outside what TempDir removes, so it
  // is deleted here; fs::remove on a missing path just returns false.
  ~Sandbox() { fs::remove(dir.path().parent_path() / escape); }

  // Checks every place an escaping entry could reach: outside unchanged, no escape name one or two
  // levels up or in /tmp (the absolute-name case), and no top-level name besides the package, dest
  // and outside.
  void ExpectNothingOutside() const {
    EXPECT_EQ(ListTree(outside), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(ReadAll(outside / "target.txt"), "keep");
    EXPECT_FALSE(fs::exists(dir.path() / escape));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / escape));
    EXPECT_FALSE(fs::exists(fs::path("/tmp") / escape));
    for (const auto& entry : ListTree(dir.path())) {
      // rfind(prefix, 0) == 0 is a starts-with test; the folders themselves are listed as dest/
      // and outside/, so they pass too.
      EXPECT_TRUE(entry == "p.qzs" || entry.rfind("dest/", 0) == 0 ||
                  entry.rfind("outside/", 0) == 0)
          << "written outside: " << entry;
    }
  }
};

// Entries e0, e1, ... of one byte each, so only the entry count can trip a limit.
std::vector<ZipEntry> ManyEntries(int count) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({"e" + std::to_string(i), "x"});
  return entries;
}

TEST(HostileZip, NothingIsWrittenOutsideTheDestination) {
  struct Case {
    const char* what;
    // Entries are built from the sandbox's escape name, which exists only once the Sandbox is
    // made.
    std::function<std::vector<ZipEntry>(const std::string& escape)> entries;
    HRESULT result;
    // Expected sorted listing of dest; the text ESCAPE in a name is replaced with the sandbox's
    // escape name before comparing.
    std::vector<std::string> dest;
    std::function<void(const Sandbox&)> plant = nullptr;
    std::string nul_marker = {};  // this text in the archive becomes a NUL byte
  };
  const Case cases[] = {
      {"parent folder",
       [](auto& e) {
         // A leading .. entry is skipped without failing: the result is S_OK and ok.txt is still
         // written.
         return std::vector<ZipEntry>{{"../" + e, "x"}, {"ok.txt", "ok"}};
       },
       S_OK,
       {"ok.txt"}},
      {"parent folder inside the name",
       [](auto& e) {
         // The name climbs out of the destination once a/ is cancelled by the first ..; it is
         // skipped, and not even a/ is created.
         return std::vector<ZipEntry>{{"a/../../" + e, "x"}};
       },
       S_OK,
       {}},
      {"parent folders with backslashes",
       [](auto& e) {
         // Backslashes count as separators: the entry is skipped rather than written as one file
         // whose name holds backslashes.
         return std::vector<ZipEntry>{{"..\\..\\" + e, "x"}};
       },
       S_OK,
       {}},
      {"absolute name",
       [](auto& e) {
         // Unlike the .. cases, an absolute name fails the whole extraction, and ok.txt, listed
         // before it, is not left in dest.
         return std::vector<ZipEntry>{{"ok.txt", "ok"}, {"/tmp/" + e, "x"}};
       },
       E_FAIL,
       {}},
      {"backslash-absolute name",
       [](auto& e) {
         // A leading backslash is treated like an absolute name and fails the extraction.
         return std::vector<ZipEntry>{{"\\" + e, "x"}};
       },
       E_FAIL,
       {}},
      {"drive letter",
       [](auto& e) {
         return std::vector<ZipEntry>{{"C:/" + e, "x"}};
       },
       E_FAIL,
       {}},
      {"drive letter without separator",
       [](auto& e) {
         // A drive prefix is refused even when no separator follows it.
         return std::vector<ZipEntry>{{"c:" + e, "x"}};
       },
       E_FAIL,
       {}},
      {"NUL byte in the name",
       [](auto& e) {
         // Once the marker becomes NULs, the stored name reads ok.txt, then NULs and an upward
         // path; extraction fails rather than writing ok.txt from the part before the NUL.
         return std::vector<ZipEntry>{{"ok.txt@NUL@../../" + e, "x"}};
       },
       E_FAIL,
       {},
       nullptr,
       "@NUL@"},
      {"symbolic link entry, then a file through it",
       [](auto& e) {
         // The link entry is not made as a link: link/ ends up as a real folder and the next entry
         // is written inside it, so the listing shows link/ and not link@.
         return std::vector<ZipEntry>{{"link", "/tmp", false, kLink}, {"link/" + e, "x"}};
       },
       S_OK,
       {"link/", "link/ESCAPE"}},
      {"link planted in the destination as a folder",
       [](auto& e) {
         // A folder link already in dest is not followed: images@ stays, the entry beneath it is
         // skipped, and ok.txt is still written.
         return std::vector<ZipEntry>{{"images/" + e, "x"}, {"ok.txt", "ok"}};
       },
       S_OK,
       {"images@", "ok.txt"},
       [](const Sandbox& s) { fs::create_directory_symlink(s.outside, s.dest / "images"); }},
      {"link planted in the destination as a file",
       [](auto&) {
         // The link standing in for skin.xml is replaced by a regular file, and target.txt keeps
         // its content, which ExpectNothingOutside checks.
         return std::vector<ZipEntry>{{"skin.xml", "new"}};
       },
       S_OK,
       {"skin.xml"},
       [](const Sandbox& s) { fs::create_symlink(s.outside / "target.txt", s.dest / "skin.xml"); }},
      {"declared size over the entry limit",
       [](auto&) {
         // A declared size of 0xF0000000 bytes for four stored bytes fails the extraction, and
         // nothing is left in dest, ok.txt included.
         return std::vector<ZipEntry>{{"ok.txt", "ok"}, {"big.bin", "tiny", false, {}, 0xF0000000}};
       },
       E_FAIL,
       {}},
      {"declared size more than the entry's data can hold, after a sound entry",
       [](auto&) {
         return std::vector<ZipEntry>{{"ok.txt", "ok"}, {"big.bin", "tiny", false, {}, 1u << 20}};
       },
       E_FAIL,
       {}},
      {"declared size beyond 4 GiB",
       [](auto&) {
         // 5ull << 30 is 5 GiB, beyond any 32-bit size, so the reader has to meet a size of that
         // width and refuse it.
         return std::vector<ZipEntry>{{"big.bin", "tiny", false, {}, 5ull << 30}};
       },
       E_FAIL,
       {}},
      {"declared sizes over the extraction limit",
       [](auto&) {
         // Five entries declaring 60 MiB each, 300 MiB in all; the case is meant to fail on the
         // declared sum.
         std::vector<ZipEntry> entries;
         for (int i = 0; i < 5; ++i) {
           entries.push_back({"part" + std::to_string(i), "tiny", false, {}, 60ull << 20});
         }
         return entries;
       },
       E_FAIL,
       {}},
      {"too many entries", [](auto&) { return ManyEntries(kMaxExtractEntries + 1); }, E_FAIL, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox s;
    // Built per case, after the Sandbox, because the names depend on its escape text.
    auto entries = c.entries(s.escape);
    ASSERT_TRUE(skin_tools::WriteZip(s.package, entries));
    if (!c.nul_marker.empty()) {
      std::string bytes = ReadAll(s.package);
      // Each pass searches again from the start; replaced bytes are NULs, so the marker cannot be
      // found twice and the loop ends.
      for (auto at = bytes.find(c.nul_marker); at != std::string::npos;
           at = bytes.find(c.nul_marker)) {
        // Replacing with the same number of NULs keeps every size and offset in the archive
        // unchanged.
        bytes.replace(at, c.nul_marker.size(), std::string(c.nul_marker.size(), '\0'));
      }
      WriteAll(s.package, bytes);
    }
    // Links are planted after the package is written and before it is opened, so extraction meets
    // them already in dest.
    if (c.plant) c.plant(s);
    SkinUtility::CSkinLocker locker(s.package.string());
    // The package must open as valid; these cases test extraction, not detection.
    ASSERT_TRUE(locker.source()->IsValid());
    // An empty path asks for the whole package.
    EXPECT_EQ(locker.source()->Extract("", s.dest.c_str()), c.result);
    std::vector<std::string> expected;
    for (auto name : c.dest) {
      // Only the first ESCAPE in a name is replaced; 6 is its length.
      if (auto at = name.find("ESCAPE"); at != std::string::npos) name.replace(at, 6, s.escape);
      expected.push_back(name);
    }
    EXPECT_EQ(ListTree(s.dest), expected);
    s.ExpectNothingOutside();
  }
}

// Both entries declare sizes over the limit: image.png has to fail through both read paths, and
// the header is oversized too.
TEST(HostileZip, ReadsRefuseDeclaredSizesOverTheLimit) {
  testing_support::TempDir dir;
  auto path = dir.path() / "p.qzs";
  ASSERT_TRUE(skin_tools::WriteZip(path, {{"skin.xml", "<skin/>", false, {}, 0xF0000000},
                                          {"image.png", "tiny", false, {}, kMaxEntrySize + 1}}));
  SkinUtility::CSkinLocker locker(path.string());
  MemoryBlock block;
  std::uint32_t size = 0;
  EXPECT_EQ(locker.source()->ReadToMemory("image.png", &block, &size), E_FAIL);
  CMemBufferAlloc* buffer = nullptr;
  EXPECT_EQ(locker.source()->ReadToBuffer("image.png", &buffer), E_FAIL);
  EXPECT_EQ(buffer, nullptr);  // refused before any buffer was made
  ASSERT_NE(locker.GetHeader(), nullptr);
  // skin.xml declares 0xF0000000 bytes, so its fields stay empty, yet GetHeader still returns an
  // object.
  EXPECT_EQ(locker.GetHeader()->name, "");
}

TEST(HostileCompoundDocument, NothingIsWrittenOutsideTheDestination) {
  struct Case {
    const char* what;
    std::function<std::vector<DocEntry>(const std::string& escape)> entries;
    const char* path;
    HRESULT result;
    std::vector<std::string> dest;
    std::function<void(const Sandbox&)> plant = nullptr;
  };
  // Each level adds one storage named d; depth 3 gives d/, d/d/, d/d/d/ and a stream leaf at the
  // bottom.
  auto nested = [](int depth) {
    std::string path;
    for (int i = 0; i < depth; ++i) path += "d/";
    return std::vector<DocEntry>{{path + "leaf", "x"}};
  };
  const Case cases[] = {
      {"stream named ..",
       [](auto&) {
         // In a compound document a stream named .. fails the whole extraction, and ok, written
         // before it, is not left; the zip .. cases only skip the entry.
         return std::vector<DocEntry>{{"ok", "ok"}, {"..", "x"}};
       },
       "",
       E_FAIL,
       {}},
      {"storage named ..",
       [](auto& e) {
         return std::vector<DocEntry>{{"ok", "ok"}, {"../" + e, "x"}};
       },
       "",
       E_FAIL,
       {}},
      {"stream named . asked for by name",
       [](auto&) {
         // Asking for \. by name is refused as well, though no parent folder is involved.
         return std::vector<DocEntry>{{".", "x"}};
       },
       "\\.",
       E_FAIL,
       {}},
      {"storages nested beyond the limit",
       [&](auto&) { return nested(kMaxStorageDepth + 2); },
       "",
       E_FAIL,
       {}},
      {"storages nested within the limit",
       [&](auto&) { return nested(3); },
       "",
       S_OK,
       {"d/", "d/d/", "d/d/d/", "d/d/d/leaf"}},
      {"too many streams",
       [](auto&) {
         // Counting with <= gives kMaxExtractEntries + 1 empty streams, one past the limit.
         std::vector<DocEntry> entries;
         for (std::uint32_t i = 0; i <= kMaxExtractEntries; ++i) {
           entries.push_back({"s" + std::to_string(i), ""});
         }
         return entries;
       },
       "",
       E_FAIL,
       {}},
      {"link planted in the destination as a folder",
       [](auto& e) {
         return std::vector<DocEntry>{{"images/" + e, "x"}};
       },
       "",
       S_OK,
       {"images@"},
       [](const Sandbox& s) { fs::create_directory_symlink(s.outside, s.dest / "images"); }},
      {"link planted in the destination as a file",
       [](auto&) {
         // The path names the stream itself, so only skin.xml is extracted, replacing the planted
         // link.
         return std::vector<DocEntry>{{"skin.xml", "new"}};
       },
       "\\skin.xml",
       S_OK,
       {"skin.xml"},
       [](const Sandbox& s) { fs::create_symlink(s.outside / "target.txt", s.dest / "skin.xml"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox s;
    ASSERT_TRUE(skin_tools::WriteCompoundDocument(s.package, c.entries(s.escape)));
    if (c.plant) c.plant(s);
    SkinUtility::CSkinLocker locker(s.package.string());
    ASSERT_TRUE(locker.source()->IsValid());
    // c.path chooses what is extracted: empty for everything, or a backslash path to one stream.
    EXPECT_EQ(locker.source()->Extract(c.path, s.dest.c_str()), c.result);
    EXPECT_EQ(ListTree(s.dest), c.dest);
    s.ExpectNothingOutside();
  }
}

// Packages whose header or container is damaged on purpose. Reading their header must not
// touch memory outside what was read (the test run also runs this under valgrind, as the
// libraries are not instrumented), and yields a header, empty or partly filled.
TEST(HostilePackages, HeadersOfDamagedPackagesReadWithoutFault) {
  // Each string becomes the last bytes of skin.xml, right after an opening quote, so the document
  // ends in the middle of a character.
  const std::string leads[] = {"\xe7", "\xf0", "\xef", "\xef\xbb", "\xc3"};
  struct Case {
    std::string what;
    std::function<bool(const fs::path&)> write;
  };
  // Each writer returns false when the package could not be made, which fails the case.
  std::vector<Case> cases;
  for (const std::string& lead : leads) {
    std::string header = "<skin><guid value=\"{X}\"/><name value=\"" + lead;
    // header is captured by value because the lambda outlives this loop iteration.
    cases.push_back({"zip, header ends on a lead byte", [header](const fs::path& p) {
                       return skin_tools::WriteZip(p, {{"skin.xml", header}});
                     }});
    cases.push_back({"compound document, header ends on a lead byte", [header](const fs::path& p) {
                       return skin_tools::WriteCompoundDocument(p, {{"skin.xml", header}});
                     }});
  }
  const std::string header = "<skin><guid value=\"{X}\"/><name value=\"n\"/></skin>";
  cases.push_back({"zip cut in the middle", [header](const fs::path& p) {
                     std::string filler(4096, 'f');
                     if (!skin_tools::WriteZip(p, {{"skin.xml", header}, {"f", filler}})) {
                       return false;
                     }
                     // Keeps only the first half of the archive, so the file ends inside its data.
                     fs::resize_file(p, fs::file_size(p) / 2);
                     return true;
                   }});
  cases.push_back({"zip declaring more than it holds", [header](const fs::path& p) {
                     // One MiB declared for a header of a few dozen bytes.
                     return skin_tools::WriteZip(p, {{"skin.xml", header, false, {}, 1 << 20}});
                   }});
  cases.push_back({"zip declaring less than it holds", [header](const fs::path& p) {
                     // Seven bytes declared for a longer header, so the declared entry is shorter
                     // than the stored text.
                     return skin_tools::WriteZip(p, {{"skin.xml", header, false, {}, 7}});
                   }});
  cases.push_back({"header with NULs", [](const fs::path& p) {
                     return skin_tools::WriteZip(
                         p, {{"skin.xml", std::string("<skin><name value=\"a\0b\"/>\0\xe7", 28)}});
                   }});
  cases.push_back({"empty header", [](const fs::path& p) {
                     return skin_tools::WriteZip(p, {{"skin.xml", ""}});
                   }});
  cases.push_back({"compound document cut short", [header](const fs::path& p) {
                     if (!skin_tools::WriteCompoundDocument(p, {{"skin.xml", header}}))
                       return false;
                     // 600 bytes leaves only the start of the compound document.
                     fs::resize_file(p, 600);
                     return true;
                   }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(c.write(box.package));
    SkinUtility::CSkinLocker locker(box.package.string());
    // Whatever the damage, a header object exists and GetInfo still reports the file's location.
    ASSERT_NE(locker.GetHeader(), nullptr);
    SkinInfo info;
    locker.GetInfo(&info);
    EXPECT_EQ(info.location, box.package.string());
  }
}

}  // namespace
