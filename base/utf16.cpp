/*
 * Validates and decodes UTF-8 and converts it to UTF-16. DecodeUtf8 is the one decoder. IsUtf8
 * walks the text with it and stops at the first failure. Utf8ToUtf16Lossy replaces each failing
 * byte with U+FFFD. HasControlCharacters scans the bytes directly, without decoding.
 */
#include "base/utf16.h"

namespace base {

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t* at) {
  const std::size_t i = *at;
  if (i >= text.size()) return std::nullopt;
  auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length: C3 gives 2, E4 gives 3 and F0 gives 4. Continuation
  // bytes and F8..FF give 0.
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || length > text.size() - i) return std::nullopt;
  // The mask keeps the payload bits of the lead byte; for length 3 it is 0x7F >> 3 = 0x0F.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  // This rejects overlong forms: C0 80 decodes to 0, which is below the 0x80 minimum for two
  // bytes.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  *at = i + length;
  return value;
}

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!DecodeUtf8(text, &i)) return false;
  }
  return true;
}

bool HasControlCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // C1 controls U+0080..U+009F are always encoded as C2 followed by 80..9F.
    if (c == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::u16string Utf8ToUtf16Lossy(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t code = 0xFFFD;
    if (auto decoded = DecodeUtf8(utf8, &i)) {
      code = *decoded;
    } else {
      // Advancing one byte lets the conversion go on: a cut sequence E4 B8 yields two U+FFFD.
      ++i;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      // Example: U+1F600 minus 0x10000 is 0xF600, which gives D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

}  // namespace base
