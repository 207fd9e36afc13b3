/*
 * Turns the bytes of a user's word list into entries. DecodeWordListBytes settles the encoding and
 * yields UTF-8 text or an error message, ParseWordList cuts that text into lines, and
 * ParseWordListLine reads each line in the tab or the space format. Encoding detection tries a
 * byte order mark, then strict UTF-8, then a guess at UTF-16 from where its zero bytes fall, and
 * it rejects any result holding control characters of binary files. Line parsing rests on Split,
 * Trim, ParsePinyin, ParseWeight and IsWord, and a line that fails any of them is counted as
 * skipped.
 */
#include "config/word_list.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/utf16.h"

namespace config {
namespace {

// Both messages are UTF-8 text placed in DecodedText::error: kMsgBinary when control characters or
// NUL bytes mark a binary file, kMsgUnknownEncoding when no encoding fits.
constexpr char kMsgBinary[] = "文件不是文本文件";
constexpr char kMsgUnknownEncoding[] = "无法识别文件编码，请将文件转换为 UTF-8 或 UTF-16 编码";

// Encodes one code point in 1 to 4 bytes according to its range; U+4E2D, for instance, is below
// 0x10000 and becomes E4 B8 AD. Callers pass no surrogates, since Utf16ToUtf8 rejects unpaired
// ones and combines pairs first.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Control characters that do not belong in a text file.
bool IsBinaryControl(char32_t c) {
  // Tab, LF, CR and form feed are allowed among the C0 controls; every other value below 0x20, and
  // DEL, counts as binary.
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F;
}

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF). `binary` is set when it holds a control character of a binary file.
bool IsUtf8Text(std::string_view bytes, bool* binary) {
  *binary = false;
  for (std::size_t i = 0; i < bytes.size();) {
    auto c = base::DecodeUtf8(bytes, &i);
    // Any invalid sequence ends the check at once; binary only means something when the function
    // returns true.
    if (!c) return false;
    if (IsBinaryControl(*c)) *binary = true;
  }
  return true;
}

// Decodes UTF-16 (an even number of bytes) into UTF-8; false on unpaired surrogates.
bool Utf16ToUtf8(std::string_view bytes, bool big_endian, std::string* out, bool* binary) {
  *binary = false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char32_t {
    // For the byte pair 41 00, little endian gives 0x0041 and big endian gives 0x4100.
    return big_endian ? (p[2 * i] << 8) | p[2 * i + 1] : (p[2 * i + 1] << 8) | p[2 * i];
  };
  out->clear();
  // Each 2-byte unit makes at most 3 UTF-8 bytes and each 4-byte surrogate pair exactly 4, so 3/2
  // of the input size is enough.
  out->reserve(bytes.size() * 3 / 2);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    // A high surrogate must be followed by a low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. A high surrogate at the end, or one followed by anything else, fails.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= units) return false;
      const char32_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (IsBinaryControl(c)) *binary = true;
    AppendUtf8(c, out);
  }
  return true;
}

// Without a byte order mark, UTF-16 shows itself by the zero high bytes of its ASCII
// characters (tabs, spaces, pinyin letters): nearly all at odd offsets (little endian) or
// at even offsets (big endian). A few CJK characters have a zero low byte, so the other
// side may hold some zeros too; the decoded text is checked afterwards.
std::optional<bool> GuessUtf16BigEndian(std::string_view bytes) {
  // An odd length cannot be UTF-16.
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') ++(i % 2 == 0 ? even : odd);
  }
  // One side must hold more than twice the zeros of the other. For 'ab' as 61 00 62 00, odd is 2
  // and even is 0, so the guess is little endian; with no zero bytes at all neither test passes
  // and there is no guess.
  if (odd > 2 * even) return false;
  if (even > 2 * odd) return true;
  return std::nullopt;
}

std::string_view Trim(std::string_view s, std::string_view chars = " \t") {
  const auto first = s.find_first_not_of(chars);
  // A string made only of trimmed characters gives an empty view.
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(chars);
  return s.substr(first, last - first + 1);
}

std::vector<std::string_view> Split(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= s.size()) {
    const auto end = s.find_first_of(separators, start);
    const auto part = s.substr(start, end == std::string_view::npos ? s.npos : end - start);
    // Empty parts are dropped, so runs of separators and separators at either end add nothing:
    // "ci''zu" split at "'" gives ci and zu.
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Pinyin syllables split at `separators`; nothing when a syllable holds anything but
// Latin letters (upper case is lowered; "ü" may be written "v").
std::optional<std::vector<std::string>> ParsePinyin(std::string_view pinyin,
                                                    std::string_view separators) {
  std::vector<std::string> syllables;
  for (std::string_view part : Split(pinyin, separators)) {
    std::string syllable;
    for (char c : part) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      // Any byte other than an ASCII letter rejects the whole pinyin, including the bytes of
      // non-ASCII UTF-8 characters, so "ü" only gets through written as "v".
      if (c < 'a' || c > 'z') return std::nullopt;
      syllable.push_back(c);
    }
    syllables.push_back(std::move(syllable));
  }
  // Pinyin with no syllable, or with more than kMaxSyllables, is no entry.
  if (syllables.empty() || syllables.size() > kMaxSyllables) return std::nullopt;
  return syllables;
}

// A weight: a decimal number, possibly followed by a remark ("123(词频可有可无)").
std::optional<std::int64_t> ParseWeight(std::string_view field) {
  std::int64_t value = 0;
  // from_chars stops at the first non-digit, so "123(note)" gives 123; a field where nothing
  // parses, or a negative value, gives no weight.
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (end == field.data() || value < 0) return std::nullopt;
  // On overflow from_chars leaves value untouched, so a too-large weight is set to the int32
  // maximum here; any other value is capped to that maximum on return.
  if (ec == std::errc::result_out_of_range) value = std::numeric_limits<std::int32_t>::max();
  return std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max());
}

bool IsWord(std::string_view word) {
  if (word.empty() || word.size() > kMaxWordBytes) return false;
  // The cast lets through the bytes of multi-byte UTF-8 characters, which are negative as signed
  // char; only C0 controls and DEL are refused.
  return std::none_of(word.begin(), word.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

DecodedText DecodeWordListBytes(std::string_view bytes) {
  DecodedText result;
  bool binary = false;
  // With a UTF-8 byte order mark the text must be UTF-8; no fallback to UTF-16 is tried.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    if (!IsUtf8Text(bytes, &binary)) {
      result.error = kMsgUnknownEncoding;
    } else if (binary) {
      result.error = kMsgBinary;
    } else {
      result.text = std::string(bytes);
    }
    return result;
  }
  std::optional<bool> big_endian;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // FE FF marks big endian and FF FE little endian; whatever follows the mark must have an even
    // length.
    big_endian = bytes[0] == '\xFE';
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) {
      result.error = kMsgUnknownEncoding;
      return result;
    }
  } else if (IsUtf8Text(bytes, &binary) && !binary) {
    result.text = std::string(bytes);
    return result;
  } else {
    // Otherwise the bytes may be UTF-16 without a mark, guessed from where its zero bytes fall;
    // binary still holds what the UTF-8 check found.
    big_endian = GuessUtf16BigEndian(bytes);
    if (!big_endian) {
      // With no guess, the text is called binary when the UTF-8 check met a binary control or any
      // NUL byte is present, and of unknown encoding otherwise.
      result.error = binary || bytes.find('\0') != bytes.npos ? kMsgBinary : kMsgUnknownEncoding;
      return result;
    }
  }
  // Decoded UTF-16 is checked for binary controls too, and a failed or binary result leaves no
  // text behind.
  if (!Utf16ToUtf8(bytes, *big_endian, &result.text, &binary)) {
    result.text.clear();
    result.error = kMsgUnknownEncoding;
  } else if (binary) {
    result.text.clear();
    result.error = kMsgBinary;
  }
  return result;
}

std::optional<WordListEntry> ParseWordListLine(std::string_view line, bool* malformed) {
  *malformed = false;
  // A trailing CR is removed, so a CR LF line split at LF alone still parses.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string_view content = Trim(line, " \t\f");
  // Blank lines and comments return nothing with malformed left false, so they are not counted as
  // skipped.
  if (content.empty() || content.front() == '#') return std::nullopt;
  *malformed = true;
  // From here every early return leaves malformed true; the length limit applies to the line as
  // given, before trimming.
  if (line.size() > kMaxWordListLineBytes) return std::nullopt;

  WordListEntry entry;
  std::string_view word;
  std::optional<std::vector<std::string>> syllables;
  std::string_view weight;
  // Any tab in the line selects the tab format, even when the rest of the line uses spaces.
  if (content.find('\t') != std::string_view::npos) {
    // word <tab> pinyin [<tab> weight]
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
      const auto tab = content.find('\t', start);
      // Each field is trimmed of spaces and tabs: "词组\tci zu\t123" gives the fields 词组, ci zu and
      // 123.
      fields.push_back(
          Trim(content.substr(start, tab == content.npos ? content.npos : tab - start)));
      if (tab == content.npos) break;
      start = tab + 1;
    }
    if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
    word = fields[0];
    // In the tab format spaces also split syllables; in the space format only ' and ` do, because
    // spaces separate the fields there.
    syllables = ParsePinyin(fields[1], " '`");
    if (fields.size() == 3) {
      weight = fields[2];
      // A third field that trims to nothing, as from a trailing tab, makes the line malformed.
      if (weight.empty()) return std::nullopt;
    }
  } else {
    // pinyin <space> word [<space> weight]
    const std::vector<std::string_view> tokens = Split(content, " ");
    if (tokens.size() < 2 || tokens.size() > 3) return std::nullopt;
    syllables = ParsePinyin(tokens[0], "'`");
    word = tokens[1];
    if (tokens.size() == 3) weight = tokens[2];
  }
  // The syllables are checked only here, so a bad pinyin and a bad word both end as a malformed
  // line.
  if (!syllables || !IsWord(word)) return std::nullopt;
  if (!weight.empty()) {
    entry.weight = ParseWeight(weight);
    if (!entry.weight) return std::nullopt;
  }
  entry.text = std::string(word);
  entry.syllables = std::move(*syllables);
  *malformed = false;
  return entry;
}

ParsedWordList ParseWordList(std::string_view utf8_text) {
  ParsedWordList result;
  std::size_t start = 0;
  // Text ending in a line break yields no trailing empty line, because start then equals the size.
  while (start < utf8_text.size()) {
    // Lines end with LF, CR LF or a lone CR.
    std::size_t end = utf8_text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8_text.size();
    bool malformed = false;
    // Only lines reported malformed raise skipped; blank lines and comments pass silently.
    if (auto entry = ParseWordListLine(utf8_text.substr(start, end - start), &malformed)) {
      result.entries.push_back(std::move(*entry));
    } else if (malformed) {
      ++result.skipped;
    }
    start = end + 1;
    // A CR directly followed by LF is one line end; a lone CR ends a line by itself, and LF CR
    // counts as two ends with an empty line between them.
    if (end < utf8_text.size() && utf8_text[end] == '\r' && start < utf8_text.size() &&
        utf8_text[start] == '\n') {
      ++start;
    }
  }
  return result;
}

// ["ci", "zu"] gives "ci zu"; an empty list gives an empty string.
std::string JoinSyllables(const std::vector<std::string>& syllables) {
  std::string code;
  for (const auto& s : syllables) {
    if (!code.empty()) code.push_back(' ');
    code += s;
  }
  return code;
}

}  // namespace config
