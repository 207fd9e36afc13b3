// The phrase file readers: the user's phrase file and the predefined one. What the reader
// takes from a file is what the program writes back when the user saves, so the records
// must survive a save and a new read unchanged.
#include "dictionaries/phrases.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::AsText(data, size);
  for (const auto& records :
       {dictionaries::ParsePhraseText(text), dictionaries::ParsePredefinedPhraseText(text)}) {
    for (const auto& record : records) {
      fuzz::Check(record.position != 0 && record.position >= -9 && record.position <= 9,
                  "a position out of range");
    }
    fuzz::Check(dictionaries::ParsePhraseText(dictionaries::PhraseFileText(records)) == records,
                "saved phrases read back different");
  }
  return 0;
}
