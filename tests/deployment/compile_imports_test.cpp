/*
 * Runs the compile_imports deployer command as a separate process against a temporary user folder
 * and checks what it leaves behind. The fixture's SetUp lays out an imports workspace of a schema,
 * a placeholder dictionary, a two-line syllabary and one cell. The command compiles these into a
 * table under the user's build folder. The tests cover a normal run, the exit code of each
 * failure, a table path that a rename cannot replace, and a compiler that reports success but
 * writes nothing.
 */
#include "deployment/compile_imports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dictionaries/imported_text.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, so callers can write into nested paths that do not
// exist yet. Binary mode keeps "\n" as written, and the stream closes at the end of the statement.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An imports workspace with one cell "w" over a two-syllable syllabary, as the settings
// window leaves it after an import and a confirmation.
class CompileImportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(imports() / "pinyin_imports.schema.yaml", dictionaries::ImportsSchemaText({"w"}));
    WriteFile(imports() / "pinyin_imports.dict.yaml",
              dictionaries::PlaceholderDictText("vexo_pinyin"));
    WriteFile(imports() / "vexo_pinyin.syllabary.txt", "hao\nni\n");
    WriteFile(imports() / "w.cell.txt", "# imported\n你好\tni hao\t5\n");
  }
  fs::path user() const { return env_.user_data_dir(); }
  fs::path imports() const { return user() / "imports"; }
  fs::path table() const { return user() / "build" / "pinyin_imports.table.bin"; }
  fs::path aside() const { return user() / "build" / "pinyin_imports.table.bin.del"; }
  // Only the exit code is used; the child's output is dropped.
  int Run() { return testing_support::RunDeployer({"compile_imports"}).exit_code; }

  testing_support::ScopedTestEnv env_;
};

TEST_F(CompileImportsTest, CompilesTheTableIntoTheServiceBuildFolder) {
  // Left over from an earlier run, with a read-only folder inside.
  WriteFile(imports() / "build" / "locked" / "stale.bin", "old");
  // 0500 leaves the folder readable and searchable but not writable by its owner, so stale.bin
  // inside it cannot simply be unlinked; the run must still clear the whole folder.
  chmod((imports() / "build" / "locked").c_str(), 0500);
  ASSERT_EQ(Run(), 0);
  ASSERT_TRUE(fs::is_regular_file(table()));
  EXPECT_GT(fs::file_size(table()), 0u);
  EXPECT_FALSE(fs::exists(imports() / "build" / "locked"));
  // A copy of the table is also expected inside the imports workspace's own build folder.
  EXPECT_TRUE(fs::is_regular_file(imports() / "build" / "pinyin_imports.table.bin"));
}

TEST_F(CompileImportsTest, ExitCodesOfTheFailures) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    // A negative status shows up as 256 plus the value: -1 gives 255, -2 gives 254, -4 gives 252.
    int exit_code;  // as the system reports it
  } cases[] = {
      {"schema missing: -1", [&] { fs::remove(imports() / "pinyin_imports.schema.yaml"); }, 255},
      {"a cell missing: -2", [&] { fs::remove(imports() / "w.cell.txt"); }, 254},
      {"no syllabary: -2", [&] { fs::remove(imports() / "vexo_pinyin.syllabary.txt"); }, 254},
      {"the build folder is a file: -4", [&] { WriteFile(user() / "build", "not a folder"); }, 252},
  };
  for (const auto& c : cases) {
    // The previous case removed the whole user folder, so the workspace is written again; on the
    // first pass this only overwrites what the fixture already wrote.
    SetUp();
    c.arrange();
    EXPECT_EQ(Run(), c.exit_code) << c.name;
    std::error_code ec;
    // The error_code overload is needed because in the last case "build" is a file, so the table
    // path cannot be checked without an error.
    EXPECT_FALSE(fs::is_regular_file(table(), ec)) << c.name;
    fs::remove_all(user(), ec);
  }
}

// A non-empty folder at the table path cannot be overwritten by a rename, so the first run must
// move it to the ".del" name; the second run must delete that leftover and still produce a table.
TEST_F(CompileImportsTest, TableThatCannotBeReplacedIsMovedAsideAndRemovedNextTime) {
  // Something in the way that a rename cannot replace: the old one goes aside.
  WriteFile(table() / "in_the_way", "x");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(fs::is_regular_file(table()));
  EXPECT_TRUE(fs::exists(aside() / "in_the_way"));
  ASSERT_EQ(Run(), 0);
  EXPECT_FALSE(fs::exists(aside()));
  EXPECT_TRUE(fs::is_regular_file(table()));
}

// The call runs in a death-test child, with a compiler callback that always returns True; the
// missing table must give status 253, which is -3.
TEST_F(CompileImportsTest, NoTableAfterTheCompilerReportedSuccess) {
  // A compiler that claims success without leaving the table.
  EXPECT_EXIT(std::exit(deployment::CompileImportsIn(user(), TOVIR_SOURCE_DIR "/data",
                                                     [](const char*) -> Bool { return True; })),
              ::testing::ExitedWithCode(253), "");
}

}  // namespace
