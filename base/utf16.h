// UTF-16 code units of UTF-8 text, for the places that count or order text the way the
// system's wide strings do.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Converts UTF-8 to UTF-16. A byte that does not start a well-formed sequence (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a value beyond
// U+10FFFF) becomes U+FFFD and the conversion goes on at the next byte.
std::u16string Utf8ToUtf16Lossy(std::string_view utf8);

}  // namespace base
