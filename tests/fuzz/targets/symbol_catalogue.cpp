// The symbol catalogue reader: a catalogue it accepts is one the window can use; one it
// refuses leaves it empty with a reason.
#include <string>

#include "symbols/symbol_catalogue.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  symbols::SymbolCatalogue catalogue;
  std::string error;
  if (!catalogue.LoadBytes(fuzz::AsText(data, size), &error)) {
    fuzz::Check(!error.empty(), "a refused catalogue without a reason");
    fuzz::Check(catalogue.GetCategoryCount() == 0 && catalogue.size() == 0,
                "a refused catalogue is not empty");
    return 0;
  }
  for (int c = 0; c < catalogue.GetCategoryCount(); ++c) {
    const auto& entries = catalogue.Entries(catalogue.GetCategoryTitle(c));
    fuzz::Check(entries.size() <= symbols::kMaxCategoryCells, "a grid beyond its limit");
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& entry = entries[i];
      if (entry.placeholder()) continue;
      // A title given twice keeps both places in the list, and the later category's
      // entries fill its grid.
      fuzz::Check(catalogue.GetCategoryTitle(entry.category) == catalogue.GetCategoryTitle(c),
                  "an entry in the grid of another title");
      auto code = (static_cast<std::uint32_t>(c) << 16) | static_cast<std::uint32_t>(i);
      fuzz::Check(catalogue.GetEntryByPosition(code).key == entry.key,
                  "an entry's position does not find it");
      fuzz::Check(!catalogue.FindByKey(entry.key).placeholder(), "an entry not found by key");
    }
  }
  catalogue.GetEntryByPosition(0xFFFFFFFFu);
  // A search for the first value finds at least that symbol.
  if (!catalogue.index().empty()) {
    const auto& first = catalogue.index().begin()->second;
    if (!first.value.empty()) {
      fuzz::Check(!catalogue.Search(first.value).empty(), "a value that search does not find");
    }
  }
  return 0;
}
