/*
 * Tests the phrase-file functions without any window. The user file is parsed and written with its
 * fixed header, an empty line and CRLF rows. A missing file reads as empty and can be created.
 * Edits made in an outside editor are detected by comparing the file's write time with a
 * remembered one. The editor's input check trims, counts length in UTF-16 units and maps the combo
 * index to a position. The sign of a position acts as the on/off switch. Predefined phrase files
 * start after their first empty line, and the user's copy wins over the shared one.
 */
#include "dictionaries/phrases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/test_env.h"

namespace {

using dictionaries::PhraseRecord;
namespace fs = std::filesystem;

// Binary mode keeps CRLF bytes exactly as written and read.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A line is kept only with three tab-separated fields and a nonzero integer position. Here 1, -3
// and 9 are kept, while 12, 0 and "abc" are dropped. Lines starting with '#', ';' or a space, and
// lines with two fields, are skipped. An LF-only ending is accepted.
TEST(PhraseFile, ReadingRules) {
  const auto records = dictionaries::ParsePhraseText(
      "# Rime table\r\n#@/db_type\ttabledb\r\n\r\n"
      "你好\tnh\t1\r\n"
      "off\tof\t-3\r\n"
      "twelve\ttw\t12\r\n"
      "zero\tze\t0\r\n"
      "word\two\tabc\r\n"
      ";comment\tcm\t1\r\n"
      " indented\tin\t1\r\n"
      "two fields\ttf\r\n"
      "a\\nb\tab\t9\n");
  // Records are {abbreviation, phrase, position}, the reverse of the file's phrase-first field
  // order.
  const std::vector<PhraseRecord> expected = {
      {"nh", "你好", 1}, {"of", "off", -3}, {"ab", "a\\nb", 9}};
  EXPECT_EQ(records, expected);
}

// EscapeLineBreaks turns the real line feed into backslash-n, so the phrase fits on one file line.
TEST(PhraseFile, WritesHeaderEmptyLineAndCrLf) {
  testing_support::TempDir dir;
  ASSERT_TRUE(dictionaries::WriteUserPhrases(
      dir.path(), {{"ab", dictionaries::EscapeLineBreaks("ab\ncd"), 3}, {"x", "叉", -2}}));
  EXPECT_EQ(ReadFile(dir.path() / "custom_phrase_user.txt"),
            "# Rime table\r\n# coding: utf-8\r\n#@/db_name  custom_phrase_user.txt\r\n"
            "#@/db_type\ttabledb\r\n# no comment\r\n\r\n"
            "ab\\ncd\tab\t3\r\n叉\tx\t-2\r\n");
  // What was written reads back the same.
  const std::vector<PhraseRecord> expected = {{"ab", "ab\\ncd", 3}, {"x", "叉", -2}};
  EXPECT_EQ(dictionaries::ReadUserPhrases(dir.path()), expected);
  // Restoring defaults and confirming leaves the header and the empty line.
  ASSERT_TRUE(dictionaries::WriteUserPhrases(dir.path(), {}));
  EXPECT_EQ(dictionaries::ReadUserPhrases(dir.path()).size(), 0u);
  EXPECT_TRUE(ReadFile(dir.path() / "custom_phrase_user.txt").ends_with("# no comment\r\n\r\n"));
}

// Ensure creates the file with its header only when it is missing. An existing file keeps its
// content.
TEST(PhraseFile, MissingFileGivesNoRecordsAndEnsureWritesHeader) {
  testing_support::TempDir dir;
  EXPECT_TRUE(dictionaries::ReadUserPhrases(dir.path()).empty());
  EXPECT_FALSE(dictionaries::FileWriteTime(dir.path() / "custom_phrase_user.txt"));
  ASSERT_TRUE(dictionaries::EnsureUserPhraseFile(dir.path()));
  EXPECT_TRUE(dictionaries::FileWriteTime(dir.path() / "custom_phrase_user.txt"));
  WriteFile(dir.path() / "custom_phrase_user.txt", "x\ty\t1\n");
  ASSERT_TRUE(dictionaries::EnsureUserPhraseFile(dir.path()));  // an existing file stays
  EXPECT_EQ(ReadFile(dir.path() / "custom_phrase_user.txt"), "x\ty\t1\n");
}

// With no remembered time, no change is reported. Opening the file in the editor creates it and
// remembers its write time. The open request comes from another thread, so the loop polls for up
// to 200 × 10 ms = 2 s.
TEST(PhraseFile, EditingInTheUsersEditorIsNoticed) {
  testing_support::TempDir dir;
  testing_support::RecordingShell shell;
  dictionaries::ForgetPhraseFileTime();
  EXPECT_FALSE(dictionaries::PhraseFileChanged(dir.path()));
  dictionaries::OpenPhraseFileInEditor(dir.path());
  const fs::path file = dir.path() / "custom_phrase_user.txt";
  EXPECT_EQ(dictionaries::ReadUserPhrases(dir.path()).size(), 0u);
  EXPECT_EQ(dictionaries::RememberedPhraseFileTime(), dictionaries::FileWriteTime(file));
  // The editor is opened on a thread of its own.
  for (int i = 0; i < 200 && shell.Opened().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(shell.Opened(), std::vector<std::string>{file.string()});
  EXPECT_FALSE(dictionaries::PhraseFileChanged(dir.path()));
  // The user saves the file.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
  EXPECT_TRUE(dictionaries::PhraseFileChanged(dir.path()));
  dictionaries::ForgetPhraseFileTime();
  EXPECT_FALSE(dictionaries::PhraseFileChanged(dir.path()));
}

// Only ASCII letters survive, and their case is kept. Han characters, spaces, underscores, digits
// and '-' are dropped.
TEST(PhraseInput, AbbreviationKeepsOnlyLetters) {
  EXPECT_EQ(dictionaries::FilterAbbreviation("a1b-C"), "abC");
  EXPECT_EQ(dictionaries::FilterAbbreviation("拼 yin_Z9"), "yinZ");
}

// The abbreviation is trimmed (" ab " becomes "ab") and the position is index + 1 (2 gives 3). An
// index of 12 gives position 1, and -1 is refused. Length counts UTF-16 units: 999 'x' plus one
// character outside the BMP is 1001, one over the limit. CRLF becomes LF, and a tab becomes a
// space.
TEST(PhraseInput, ValidationAndLengthLimits) {
  const std::string thousand(1000, 'x');
  std::string thousand_han;
  for (int i = 0; i < 1000; ++i) thousand_han += "字";
  struct Case {
    const char* name;
    std::string abbr;
    std::string phrase;
    int index;
    const char* error;
    std::string stored_phrase;
    int position;
  } cases[] = {
      {"plain", " ab ", "你好", 2, "", "你好", 3},
      {"empty abbreviation", "  ", "你好", 0, "缩写不能为空", "", 0},
      {"empty phrase", "ab", " \r\n\r\n ", 0, "短语不能为空", "", 0},
      // Spaces are trimmed before line feeds: a space between two line feeds stays.
      {"space between line feeds", "ab", " \r\n \r\n ", 0, "", " ", 1},
      {"line ends trimmed", "ab", " \r\nab\r\ncd\r\n ", 0, "", "ab\ncd", 1},
      {"1000 characters", "ab", thousand, 0, "", thousand, 1},
      {"1000 han characters", "ab", thousand_han, 0, "", thousand_han, 1},
      {"1001 characters", "ab", thousand + "y", 0, "短语长度超过限制", "", 0},
      {"a character outside the BMP counts twice", "ab", thousand.substr(1) + "𠀀", 0,
       "短语长度超过限制", "", 0},
      {"no position", "ab", "x", -1, "请选择候选位置", "", 0},
      {"position above 9", "ab", "x", 12, "", "x", 1},
      {"a tab would split the file's fields", "ab", "a\tb", 0, "", "a b", 1},
  };
  for (const auto& c : cases) {
    const auto check = dictionaries::CheckPhraseInput(c.abbr, c.phrase, c.index);
    EXPECT_EQ(check.error, c.error) << c.name;
    // A checked input is present exactly when the error is empty.
    EXPECT_EQ(check.input.has_value(), std::string(c.error).empty()) << c.name;
    if (!check.input) continue;
    EXPECT_EQ(check.input->abbreviation, "ab") << c.name;
    EXPECT_EQ(check.input->phrase, c.stored_phrase) << c.name;
    EXPECT_EQ(check.input->position, c.position) << c.name;
  }
}

// Switching off negates the position, and switching off again leaves it at -3. Switching on
// restores the positive value.
TEST(PhraseInput, SwitchingPhrasesOnAndOff) {
  std::vector<PhraseRecord> records = {{"a", "x", 3}, {"b", "y", 1}};
  EXPECT_TRUE(dictionaries::AllPhrasesEnabled(records));
  dictionaries::SetPhraseEnabled(records[0], false);
  EXPECT_EQ(records[0].position, -3);
  EXPECT_FALSE(dictionaries::AllPhrasesEnabled(records));
  dictionaries::SetPhraseEnabled(records[0], false);
  EXPECT_EQ(records[0].position, -3);
  dictionaries::SetPhraseEnabled(records[0], true);
  EXPECT_EQ(records[0].position, 3);
  EXPECT_EQ(dictionaries::UnescapeLineBreaks("ab\\ncd"), "ab\ncd");
}

// Records start only after the first empty line. Header lines starting with '#', ';' or a space
// don't end the header. A file with no empty line yields nothing, and a zero position after the
// header is still dropped.
TEST(PredefinedPhrases, HeaderEndsAtFirstEmptyLine) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<PhraseRecord> expected;
  } cases[] = {
      {"header then phrases",
       "# header\nnot\ta\t1\n\n你好\tnh\t2\nbad\tb\t0\n",
       {{"nh", "你好", 2}}},
      {"no empty line at all", "你好\tnh\t2\nx\ty\t1\n", {}},
      {"comment lines do not end the header",
       "# h\n;\n 空\n\nx\\ny\txy\t-1\n",
       {{"xy", "x\\ny", -1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dictionaries::ParsePredefinedPhraseText(c.text), c.expected) << c.name;
  }
}

TEST(PredefinedPhrases, UserCopyFirstElseProgramData) {
  testing_support::TempDir user, shared;
  EXPECT_TRUE(dictionaries::ReadPredefinedPhrases(user.path(), shared.path()).empty());
  WriteFile(shared.path() / "custom_phrase.txt", "# shared\n\nshared\tsh\t1\n");
  const std::vector<PhraseRecord> shared_records = {{"sh", "shared", 1}};
  EXPECT_EQ(dictionaries::ReadPredefinedPhrases(user.path(), shared.path()), shared_records);
  WriteFile(user.path() / "custom_phrase.txt", "# user\n\nmine\tmi\t4\n");
  const std::vector<PhraseRecord> user_records = {{"mi", "mine", 4}};
  EXPECT_EQ(dictionaries::ReadPredefinedPhrases(user.path(), shared.path()), user_records);
}

TEST(SystemWords, RestoreDeletesTheFilterFileAfterConfirmation) {
  testing_support::ScopedTestEnv env;
  testing_support::TempDir user;
  testing_support::RecordingMessageBox boxes;
  WriteFile(user.path() / "purifier.txt", "删掉的词\n");

  // Cancel keeps purifier.txt and shows only the question box.
  boxes.answers = {platform::MbResult::kCancel};
  dictionaries::RestoreSystemWords(user.path(), nullptr);
  EXPECT_TRUE(fs::exists(user.path() / "purifier.txt"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "将恢复已删除的系统词，确定继续吗？");
  EXPECT_EQ(boxes.shown[0].icon, platform::MbIcon::kQuestion);

  // Here the question is taken as confirmed: each run shows the question and then a success box.
  // The second run finds no file and still reports success.
  for (int run = 0; run < 2; ++run) {  // the second time there is no file any more
    boxes.shown.clear();
    dictionaries::RestoreSystemWords(user.path(), nullptr);
    EXPECT_FALSE(fs::exists(user.path() / "purifier.txt"));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "系统词库恢复成功");
    EXPECT_EQ(boxes.shown[1].icon, platform::MbIcon::kInformation);
  }
}

}  // namespace
