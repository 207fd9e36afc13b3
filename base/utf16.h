// UTF-8 decoding, and UTF-16 code units of UTF-8 text for the places that count or order
// text the way the system's wide strings do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Decodes the code point that starts at `*at` and moves `*at` past it. Nothing, and `*at`
// unchanged, when the bytes there are no well-formed sequence: a stray continuation byte, a
// cut sequence, an overlong form, a surrogate or a value beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t* at);

// Whether the whole of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Whether UTF-8 `text` holds a control character: C0 (line breaks and tabs included), DEL,
// or C1 (U+0080..U+009F, bytes C2 80..C2 9F).
bool HasControlCharacters(std::string_view text);

// Converts UTF-8 to UTF-16. A byte that does not start a well-formed sequence becomes
// U+FFFD and the conversion goes on at the next byte.
std::u16string Utf8ToUtf16Lossy(std::string_view utf8);

}  // namespace base
