// The word list readers: decoding of the list's bytes and the parse of its lines. Every
// entry they give is one the import can write as "word<Tab>syllables<Tab>weight".
#include <string>

#include "base/utf16.h"
#include "config/word_list.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  config::DecodedText decoded = config::DecodeWordListBytes(fuzz::AsText(data, size));
  if (!decoded.ok()) return 0;
  fuzz::Check(base::IsUtf8(decoded.text), "decoded text is not UTF-8");
  config::ParsedWordList list = config::ParseWordList(decoded.text);
  for (const auto& entry : list.entries) {
    fuzz::Check(!entry.text.empty() && entry.text.size() <= config::kMaxWordBytes,
                "a word out of bounds");
    fuzz::Check(entry.text.find_first_of("\t\r\n") == std::string::npos,
                "a word holds a field or line separator");
    fuzz::Check(!entry.syllables.empty() && entry.syllables.size() <= config::kMaxSyllables,
                "syllables out of bounds");
    for (const auto& syllable : entry.syllables) {
      fuzz::Check(!syllable.empty(), "an empty syllable");
      for (char c : syllable)
        fuzz::Check(c >= 'a' && c <= 'z', "a syllable not in lower-case letters");
    }
  }
  return 0;
}
