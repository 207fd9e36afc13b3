/*
 * Fits UTF-8 text into fields measured in UTF-16 units. DecodeOne reads one character at a time
 * and turns each bad byte into U+FFFD. FitField counts the units each character needs, and Encode
 * writes it back as UTF-8, so the result is always well-formed UTF-8.
 */
#include "skins/skin_info.h"

namespace skins {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[*at], advancing *at; invalid or overlong sequences
// and surrogates give U+FFFD and advance one byte.
char32_t DecodeOne(std::string_view text, std::size_t* at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(*at);
  std::size_t length;
  char32_t code;
  if (lead < 0x80) {
    ++*at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    ++*at;
    return kReplacement;
  }
  if (*at + length > text.size()) {
    ++*at;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = byte(*at + i);
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return kReplacement;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // Two-byte overlongs are already excluded by the lead-byte range, so only three- and four-byte
  // forms need this check; e.g. E0 80 80 decodes to 0 and is rejected.
  bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++*at;
    return kReplacement;
  }
  *at += length;
  return code;
}

void Encode(char32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string FitField(std::string_view utf8, std::size_t capacity) {
  std::string result;
  if (capacity == 0) return result;
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t code = DecodeOne(utf8, &at);
    // Characters above U+FFFF take a surrogate pair in UTF-16, so two units; e.g. capacity 4
    // leaves 3 units, and "a", U+1F600, "b" keeps the first two (1 + 2 units) and stops at "b".
    std::size_t needed = code >= 0x10000 ? 2 : 1;
    // The loop stops at the first character that does not fit, even if a later, shorter one would
    // fit.
    if (units + needed > capacity - 1) break;
    units += needed;
    Encode(code, &result);
  }
  return result;
}

}  // namespace skins
