// The symbol picker's catalogue: "data/symbols.dat" beside the program, read into categories
// laid out on a grid 12 cells wide, with an index by key and a search over names and values.
//
// The file is JSON in UTF-8 with one rule of its own: every backslash followed by "u" and
// four hexadecimal digits stands for the UTF-16 code unit with that value and is replaced
// before the JSON is parsed. Its shape: {"符号": {title: {key: {"name", "value", "xIndex",
// "yIndex", "pinYin", "numKey"}}}}, every member a string and each one optional.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace symbols {

// Width of a category's grid in cells.
inline constexpr int kGridColumns = 12;
// A category's grid holds at most this many cells: a cell is addressed by 16 bits of its
// code (GetEntryByPosition). Cells past it are left out of the grid (search still finds
// their symbols).
inline constexpr std::size_t kMaxCategoryCells = 1u << 16;
// Catalogues above this size are refused unread.
inline constexpr std::uintmax_t kMaxCatalogueBytes = 16u << 20;

// One symbol of the catalogue. An entry with an empty key is a placeholder: it takes a grid
// cell and shows nothing.
struct SymbolEntry {
  std::u16string key;
  std::u16string name;   // descriptive name, shown in the tooltip and searched
  std::u16string value;  // the text the symbol stands for: shown, searched and delivered
  std::int32_t column = 0;
  std::int32_t row = 0;
  std::u16string pinyin;      // kept, not used
  std::u16string num_key;     // kept, not used
  std::int32_t category = 0;  // position of its category in the category list

  bool placeholder() const { return key.empty(); }
  bool operator==(const SymbolEntry&) const = default;
};

// UTF-8 to UTF-16; nothing when the bytes are not UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Replaces every backslash-"u"-hex4 sequence by the code unit it names and copies every other
// character. Nothing when a backslash-"u" is not followed by four hexadecimal digits.
std::optional<std::u16string> ReplaceEscapes(std::u16string_view text);

// Makes each entry's position in `sequence` its cell number on the grid: between two
// consecutive entries, (row2 - row1) * 12 + (column2 - column1) - 1 placeholders are inserted
// when that number is positive. Nothing goes before the first entry. The result holds at
// most kMaxCategoryCells entries.
void InsertPlaceholders(std::vector<SymbolEntry>& sequence);

class SymbolCatalogue {
 public:
  // Builds the catalogue from the file; on any failure the catalogue is empty, and a line on
  // stderr names the file and the reason (a missing file is the one failure left unsaid).
  bool Load(const std::filesystem::path& file);
  // Builds it from the file's bytes; on failure the catalogue is empty and `error` says why.
  bool LoadBytes(std::string_view bytes, std::string* error = nullptr);
  void Clear();

  int GetCategoryCount() const { return static_cast<int>(titles_.size()); }
  // The title of category `index`; empty when out of range.
  std::u16string GetCategoryTitle(int index) const;
  // The entries of the category with this title in grid order, placeholders included.
  const std::vector<SymbolEntry>& Entries(const std::u16string& title) const;
  // The entry whose code holds its index in the low 16 bits and its category in the high 16
  // bits; a placeholder when either is out of range.
  SymbolEntry GetEntryByPosition(std::uint32_t code) const;
  // The entry with this key, or a placeholder.
  SymbolEntry FindByKey(const std::u16string& key) const;
  // Entries whose name or value contains `query` (exact, case-sensitive), in key order.
  std::vector<const SymbolEntry*> Search(std::u16string_view query) const;

  // Every symbol by key (UTF-16 code-unit order).
  const std::map<std::u16string, SymbolEntry>& index() const { return index_; }
  std::size_t size() const { return index_.size(); }

 private:
  std::vector<std::u16string> titles_;
  std::map<std::u16string, std::vector<SymbolEntry>> categories_;
  std::map<std::u16string, SymbolEntry> index_;
};

// "data/symbols.dat" in the program folder.
std::filesystem::path CatalogueFile();

}  // namespace symbols
