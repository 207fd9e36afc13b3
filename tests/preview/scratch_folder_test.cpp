// The preview's copy of the user folder and its file updates.
#include "preview/scratch_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The whole-second mtime read through stat, the resolution RewrittenFileNeverKeepsItsOldSecond
// compares in.
time_t Seconds(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mtime;
}

TEST(ScratchFolderTest, CopiesFilesAndFoldersWithTheirTimesAndNothingElse) {
  TempDir user, scratch, elsewhere;
  WriteFile(user.path() / "pinyin.custom.yaml", "patch: {}\n");
  WriteFile(user.path() / "build" / "default.yaml", "x: 1\n");
  WriteFile(user.path() / "vexo_pinyin.userdb" / "000003.log", "data");
  WriteFile(user.path() / "sync" / "backup.txt", "synced");
  WriteFile(elsewhere.path() / "secret.txt", "secret");
  // Symlinks to a file and a folder outside, a FIFO and the sync folder must all stay out of the
  // copy. The build file is backdated 30 hours, so a copied time can be told apart from a fresh
  // write.
  fs::create_symlink(elsewhere.path() / "secret.txt", user.path() / "link.txt");
  fs::create_directory_symlink(elsewhere.path(), user.path() / "linked_dir");
  ASSERT_EQ(mkfifo((user.path() / "pipe").c_str(), 0600), 0);
  const auto old_time =
      fs::last_write_time(user.path() / "build" / "default.yaml") - std::chrono::hours(30);
  fs::last_write_time(user.path() / "build" / "default.yaml", old_time);

  std::string error;
  ASSERT_TRUE(preview::CopyUserFolder(user.path(), scratch.path(), &error)) << error;
  EXPECT_EQ(ReadFile(scratch.path() / "pinyin.custom.yaml"), "patch: {}\n");
  EXPECT_EQ(ReadFile(scratch.path() / "vexo_pinyin.userdb" / "000003.log"), "data");
  EXPECT_EQ(fs::last_write_time(scratch.path() / "build" / "default.yaml"), old_time);
  for (const char* left_out : {"sync", "link.txt", "linked_dir", "pipe"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.path() / left_out))) << left_out;
  }
  // The user's folder is as it was.
  EXPECT_EQ(ReadFile(user.path() / "sync" / "backup.txt"), "synced");
  EXPECT_TRUE(fs::is_symlink(user.path() / "link.txt"));
}

TEST(ScratchFolderTest, MissingUserFolderIsAnError) {
  TempDir scratch;
  std::string error;
  // A source that does not exist fails with a message even though the destination exists.
  EXPECT_FALSE(preview::CopyUserFolder(scratch.path() / "none", scratch.path(), &error));
  EXPECT_FALSE(error.empty());
}

TEST(ScratchFolderTest, RewrittenFileNeverKeepsItsOldSecond) {
  TempDir dir;
  const fs::path file = dir.path() / "pinyin.custom.yaml";
  EXPECT_TRUE(preview::WriteChangedFile(file, "one\n"));
  const time_t first = Seconds(file);
  // The same text is not written again.
  EXPECT_FALSE(preview::WriteChangedFile(file, "one\n"));
  // New text within the same second moves one second on.
  EXPECT_TRUE(preview::WriteChangedFile(file, "two\n"));
  EXPECT_EQ(ReadFile(file), "two\n");
  EXPECT_NE(Seconds(file), first);
  // Any .tmp sibling used for the write must be gone afterwards.
  EXPECT_FALSE(fs::exists(dir.path() / "pinyin.custom.yaml.tmp"));
}

TEST(ScratchFolderTest, SyncFileFollowsTheUsersFile) {
  TempDir user, scratch;
  const fs::path from = user.path() / "custom_phrase_user.txt";
  const fs::path to = scratch.path() / "custom_phrase_user.txt";
  // SyncFile returns true only when it changed the destination, by copying new content or by
  // deleting it once the source is gone; an unchanged file or two missing ones gives false.
  EXPECT_FALSE(preview::SyncFile(from, to));  // neither exists
  WriteFile(from, "a\tb\t1\n");
  EXPECT_TRUE(preview::SyncFile(from, to));
  EXPECT_EQ(ReadFile(to), "a\tb\t1\n");
  EXPECT_FALSE(preview::SyncFile(from, to));
  fs::remove(from);
  EXPECT_TRUE(preview::SyncFile(from, to));
  EXPECT_FALSE(fs::exists(to));
}

TEST(ScratchFolderTest, PlainFileNames) {
  // Accepted names use ASCII letters, digits, dot, dash and underscore. Rejected are an empty
  // name, a leading dot, "..", any slash, a space and non-ASCII letters.
  const std::pair<const char*, bool> cases[] = {
      {"pinyin.custom.yaml", true}, {"vexo_pinyin.custom.yaml", true},
      {"a-b_c.txt", true},          {"", false},
      {".custom.yaml", false},      {"..", false},
      {"../x.custom.yaml", false},  {"a/b.yaml", false},
      {"/etc/passwd", false},       {"a b.yaml", false},
      {"名字.yaml", false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(preview::IsPlainFileName(name), plain) << name;
  // A 256-character name is refused, so there is a length limit at or below that.
  EXPECT_FALSE(preview::IsPlainFileName(std::string(256, 'a')));
}

TEST(ScratchFolderTest, MadeFoldersArePrivateAndRemovable) {
  auto dir = preview::MakeScratchFolder();
  ASSERT_TRUE(dir);
  struct stat st {};
  ASSERT_EQ(stat(dir->c_str(), &st), 0);
  // The permission bits, with the file type masked off, must be exactly owner-only 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // rfind(prefix, 0) returning 0 means the folder name starts with the prefix.
  EXPECT_EQ(dir->filename().string().rfind(preview::kScratchPrefix, 0), 0u);
  WriteFile(*dir / "build" / "x.bin", "x");
  // Removal must succeed even with nested folders and files inside.
  EXPECT_TRUE(preview::RemoveScratchFolder(*dir));
  EXPECT_FALSE(fs::exists(*dir));
}

}  // namespace
