// Reading the user's text word lists: the encodings they come in and the two line formats
// the import guide describes.
//
//   词组<Tab>ci zu<Tab>123      word, tab, pinyin (syllables split by space, ' or `), [tab, weight]
//   ci'zu 词组 123              pinyin (split by ' or `), space, word, [space, weight]
//
// Lines starting with '#' are comments; blank lines are ignored; any other line that fits
// neither format is skipped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// Word lists above this size are refused before anything is read into memory.
inline constexpr std::uintmax_t kMaxWordListBytes = 64u * 1024 * 1024;
// Limits of one entry: longer lines, words or pinyin are not word list entries.
inline constexpr std::size_t kMaxWordListLineBytes = 1024;
inline constexpr std::size_t kMaxWordBytes = 256;
inline constexpr std::size_t kMaxSyllables = 32;

// The text of a word list as UTF-8, or why it is not one.
struct DecodedText {
  std::string text;   // UTF-8 without byte order mark
  std::string error;  // set when the bytes are not a UTF-8 or UTF-16 text (UTF-8 message)
  bool ok() const { return error.empty(); }
};

// Decodes the bytes of a word list: UTF-8 or UTF-16 (little or big endian), each with or
// without a byte order mark. Text with NUL or other control bytes (besides tab, CR, LF and
// form feed) is taken for a binary file.
DecodedText DecodeWordListBytes(std::string_view bytes);

struct WordListEntry {
  std::string text;                    // the word, UTF-8
  std::vector<std::string> syllables;  // lower-case pinyin syllables
  std::optional<std::int64_t> weight;  // the weight when the line gives one
};

// One line of a word list (without its line end). Nothing for blank lines, comments and
// malformed lines; `malformed` tells the last apart.
std::optional<WordListEntry> ParseWordListLine(std::string_view line, bool* malformed);

struct ParsedWordList {
  std::vector<WordListEntry> entries;
  std::size_t skipped = 0;  // malformed lines
};

// Every line of a decoded word list.
ParsedWordList ParseWordList(std::string_view utf8_text);

// The syllables joined by single spaces, as the engine's dictionaries write codes.
std::string JoinSyllables(const std::vector<std::string>& syllables);

}  // namespace config
