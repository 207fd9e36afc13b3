/*
 * Tests the import of word lists. DecodeWordListBytes turns UTF-8 or UTF-16 bytes, with or without
 * a byte order mark, into the same UTF-8 text, and refuses other bytes with an error and empty
 * text. ParseWordListLine accepts a tab-separated "word, pinyin, optional weight" line or a
 * space-separated "pinyin word weight" line. It normalises the pinyin to lowercase syllables
 * joined by spaces. ParseWordList applies it to whole texts and counts the lines it skipped.
 */
#include "config/word_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Emits each UTF-16 code unit as two bytes in the chosen order, with an optional 0xFEFF mark
// first. A character outside the BMP is already two units in the u16string, so it becomes a
// surrogate pair.
std::string Utf16(const std::u16string& text, bool big_endian, bool bom) {
  std::string bytes;
  auto put = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  if (bom) put(0xFEFF);
  for (char16_t u : text) put(u);
  return bytes;
}

// The expected text includes a character outside the BMP, so surrogate pairs are decoded too.
// Every form, mark included, must give identical UTF-8 with the mark removed.
TEST(WordListDecode, AcceptsUtf8AndUtf16WithOrWithoutMark) {
  const std::string expected = "词组\tci zu\t123\n𠀀\tyi\n";
  const std::u16string text = u"词组\tci zu\t123\n𠀀\tyi\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"utf-8", expected},
      {"utf-8 with mark", "\xEF\xBB\xBF" + expected},
      {"utf-16le with mark", Utf16(text, false, true)},
      {"utf-16be with mark", Utf16(text, true, true)},
      {"utf-16le without mark", Utf16(text, false, false)},
      {"utf-16be without mark", Utf16(text, true, false)},
  };
  for (const auto& c : cases) {
    const auto decoded = config::DecodeWordListBytes(c.bytes);
    EXPECT_TRUE(decoded.ok()) << c.name << ": " << decoded.error;
    EXPECT_EQ(decoded.text, expected) << c.name;
  }
}

// Bytes whose encoding can't be identified get the encoding message. Bytes with control characters
// get the not-text message. In every case the text is empty.
TEST(WordListDecode, RefusesBinaryAndUnknownEncodings) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      // "词组" in GB18030: not UTF-8, no zero bytes.
      {"gb18030", "\xB4\xCA\xD7\xE9\tci zu\n",
       "无法识别文件编码，请将文件转换为 UTF-8 或 UTF-16 编码"},
      {"binary with zeros everywhere",
       std::string("\x7F"
                   "ELF\x02\x01\x01\x00\x00\x00\x00\x00",
                   12),
       "文件不是文本文件"},
      {"utf-8 with control bytes", "abc\x01\x02\tdef\n", "文件不是文本文件"},
      {"utf-16 with an unpaired surrogate",
       Utf16(u"a\xD800"
             u"b",
             false, true),
       "无法识别文件编码，请将文件转换为 UTF-8 或 UTF-16 编码"},
      {"odd utf-16 after the mark",
       "\xFF\xFE"
       "a",
       "无法识别文件编码，请将文件转换为 UTF-8 或 UTF-16 编码"},
  };
  for (const auto& c : cases) {
    const auto decoded = config::DecodeWordListBytes(c.bytes);
    EXPECT_EQ(decoded.error, c.error) << c.name;
    EXPECT_TRUE(decoded.text.empty()) << c.name;
  }
}

// The quote and backtick separators become spaces, the pinyin is lowercased and a trailing CR is
// dropped. Text after the weight's digits, such as "(词频可有可无)", is ignored. Comment lines and blank
// lines are neither entries nor malformed.
TEST(WordListParse, LineFormatsOfTheGuide) {
  struct Case {
    const char* line;
    bool entry;
    bool malformed;
    const char* text;
    const char* code;
    std::int64_t weight;  // -1: none
  } cases[] = {
      {"词组\tci zu\t123", true, false, "词组", "ci zu", 123},
      {"组词\tzu ci", true, false, "组词", "zu ci", -1},
      {"词组\tci'zu\t123(词频可有可无)", true, false, "词组", "ci zu", 123},
      {"词组\tCi`Zu\r", true, false, "词组", "ci zu", -1},
      {"ci'zu 词组 123", true, false, "词组", "ci zu", 123},
      {"zu`ci 组词", true, false, "组词", "zu ci", -1},
      {"#待导入的文本请参照以下两种格式", false, false, "", "", 0},
      {"   ", false, false, "", "", 0},
      {"", false, false, "", "", 0},
      {"词组", false, true, "", "", 0},                   // no pinyin
      {"词组\tci2 zu", false, true, "", "", 0},           // a digit in the pinyin
      {"词组\tci zu\tmany", false, true, "", "", 0},      // weight is not a number
      {"词组\tci zu\t-5", false, true, "", "", 0},        // negative weight
      {"ci zu 词组", false, true, "", "", 0},             // spaces need tabs
      {"词组\tci zu\t1\textra", false, true, "", "", 0},  // too many fields
      {"\tci zu\t1", false, true, "", "", 0},             // no word
  };
  for (const auto& c : cases) {
    bool malformed = false;
    const auto entry = config::ParseWordListLine(c.line, &malformed);
    EXPECT_EQ(entry.has_value(), c.entry) << c.line;
    EXPECT_EQ(malformed, c.malformed) << c.line;
    if (!entry) continue;
    EXPECT_EQ(entry->text, c.text) << c.line;
    EXPECT_EQ(config::JoinSyllables(entry->syllables), c.code) << c.line;
    EXPECT_EQ(entry->weight.value_or(-1), c.weight) << c.line;
  }
}

// The skipped count of 2 is the nonsense line plus the one line longer than kMaxWordListLineBytes.
// The comment line and the empty line are not counted.
TEST(WordListParse, CountsEntriesAndSkippedLines) {
  const auto parsed = config::ParseWordList(
      "# a comment\n词组\tci zu\t123\n\nnonsense line here\nzu'ci 组词 321\n" +
      std::string(config::kMaxWordListLineBytes + 1, 'a') + "\tb\n");
  ASSERT_EQ(parsed.entries.size(), 2u);
  EXPECT_EQ(parsed.entries[1].text, "组词");
  EXPECT_EQ(parsed.skipped, 2u);
}

}  // namespace
