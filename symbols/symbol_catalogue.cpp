/*
 * Loads the symbol picker's catalogue and answers lookups on it. Load reads the file under a size
 * cap. LoadBytes transcodes the UTF-8 to UTF-16, replaces the escapes, refuses NULs and parses the
 * JSON in UTF-16. It then walks the categories and their symbols, filling index_ by key and
 * building each category's grid sequence through InsertPlaceholders. Each failing path runs Clear
 * and leaves all three containers empty. Titles, packed position codes, keys and substring
 * searches are then answered from titles_, categories_ and index_.
 */
#include "symbols/symbol_catalogue.h"

#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <system_error>

#include "platform/paths.h"

namespace symbols {
namespace {

using Utf16 = rapidjson::UTF16<char16_t>;
using Document = rapidjson::GenericDocument<Utf16>;
using Value = rapidjson::GenericValue<Utf16>;

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A grid index: a decimal integer; a missing or non-numeric text gives 0.
std::int32_t GridIndex(const std::u16string& text) {
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) return 0;
    ascii += static_cast<char>(c);
  }
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (ec != std::errc() || end == ascii.data()) return 0;
  return value;
}

std::u16string Text(const Value& value) {
  // The length is passed along with the pointer, so the copy does not stop at an embedded NUL.
  return std::u16string(value.GetString(), value.GetStringLength());
}

// Reads one symbol's members; false when one of the known members is not a string.
bool ReadEntry(const Value& object, SymbolEntry* entry, std::string* error) {
  // Each member named here is copied into its target only when present, so missing members stay
  // empty. The caller must set entry->key before the call, because the error text uses it.
  struct Field {
    const char16_t* name;
    std::u16string* text;
  };
  std::u16string x, y;
  const Field fields[] = {
      {u"name", &entry->name}, {u"value", &entry->value},   {u"xIndex", &x},
      {u"yIndex", &y},         {u"pinYin", &entry->pinyin}, {u"numKey", &entry->num_key}};
  for (const Field& field : fields) {
    auto member = object.FindMember(field.name);
    if (member == object.MemberEnd()) continue;
    if (!member->value.IsString()) {
      *error = "member \"" + Utf16ToUtf8(field.name) + "\" of symbol \"" + Utf16ToUtf8(entry->key) +
               "\" is not a string";
      return false;
    }
    *field.text = Text(member->value);
  }
  // The column comes from "xIndex" and the row from "yIndex".
  entry->column = GridIndex(x);
  entry->row = GridIndex(y);
  return true;
}

const std::vector<SymbolEntry>& NoEntries() {
  // The static empty vector lets Entries return a reference for an unknown title.
  static const std::vector<SymbolEntry> empty;
  return empty;
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  // RapidJSON's buffer does arithmetic on a null pointer when asked for a string it never
  // grew.
  if (utf8.empty()) return std::u16string();
  rapidjson::MemoryStream in(utf8.data(), utf8.size());
  rapidjson::GenericStringBuffer<Utf16> out;
  // Each Transcode call consumes one code point, so the loop runs until every byte is used. Any
  // invalid sequence makes the whole result empty.
  while (in.Tell() < utf8.size()) {
    if (!rapidjson::Transcoder<rapidjson::UTF8<>, Utf16>::Transcode(in, out)) return std::nullopt;
  }
  // GetSize counts bytes, so it is divided by the code-unit size.
  return std::u16string(out.GetString(), out.GetSize() / sizeof(char16_t));
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Three bytes per unit is an upper bound: a BMP unit takes at most three bytes, and a surrogate
  // pair takes four bytes for two units.
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is then written
      // as four bytes.
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::u16string> ReplaceEscapes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash not followed by "u" is copied unchanged.
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'u') {
      // A backslash, "u" and four digits need six units from i onward.
      if (i + 6 > text.size()) return std::nullopt;
      unsigned value = 0;
      for (std::size_t k = i + 2; k < i + 6; ++k) {
        int digit = HexDigit(text[k]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
      }
      out += static_cast<char16_t>(value);
      // Five here plus the loop's increment skips all six units of the escape.
      i += 5;
    } else {
      out += text[i];
    }
  }
  return out;
}

void InsertPlaceholders(std::vector<SymbolEntry>& sequence) {
  std::vector<SymbolEntry> out;
  out.reserve(std::min(sequence.size(), kMaxCategoryCells));
  for (std::size_t i = 0; i < sequence.size() && out.size() < kMaxCategoryCells; ++i) {
    if (i > 0) {
      const SymbolEntry& a = sequence[i - 1];
      const SymbolEntry& b = sequence[i];
      // 64-bit: indices come from the file and may be anything an int holds.
      std::int64_t gap = (static_cast<std::int64_t>(b.row) - a.row) * kGridColumns +
                         (static_cast<std::int64_t>(b.column) - a.column) - 1;
      auto room = static_cast<std::int64_t>(kMaxCategoryCells - out.size());
      // Once one entry falls past the last cell, it and every entry after it are left out of the
      // grid. They stay in index_, so search still finds them.
      if (gap >= room) break;  // the symbol's cell lies past the grid
      // When the gap is zero or negative (same or earlier cell), the entry goes straight after its
      // predecessor, and its cell no longer matches its indices.
      if (gap > 0) out.insert(out.end(), static_cast<std::size_t>(gap), SymbolEntry{});
    }
    out.push_back(std::move(sequence[i]));
  }
  sequence = std::move(out);
}

void SymbolCatalogue::Clear() {
  titles_.clear();
  categories_.clear();
  index_.clear();
}

bool SymbolCatalogue::Load(const std::filesystem::path& file) {
  Clear();
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    // A missing file is the one failure that prints nothing.
    if (ec != std::errc::no_such_file_or_directory) {
      std::cerr << "tovirinput-deployer: " << file.string() << ": " << ec.message() << "\n";
    }
    return false;
  }
  std::string error;
  if (size > kMaxCatalogueBytes) {
    error = "larger than " + std::to_string(kMaxCatalogueBytes) + " bytes";
  } else {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    // A short read counts as a failure, as does a file that fails to open.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
      error = "cannot be read";
    } else if (LoadBytes(bytes, &error)) {
      return true;
    }
  }
  std::cerr << "tovirinput-deployer: " << file.string() << ": " << error
            << "; the symbol catalogue is empty\n";
  return false;
}

bool SymbolCatalogue::LoadBytes(std::string_view bytes, std::string* error) {
  Clear();
  std::string reason;
  // When the caller passes no error pointer, messages go to a local string, so every path below
  // can write through `error`.
  if (!error) error = &reason;
  auto text = Utf8ToUtf16(bytes);
  if (!text) {
    *error = "not UTF-8 text";
    return false;
  }
  auto json = ReplaceEscapes(*text);
  if (!json) {
    *error = "a \\u escape without four hexadecimal digits";
    return false;
  }
  // Parse is given a NUL-terminated string, so any text after an embedded NUL would be silently
  // cut off.
  if (json->find(u'\0') != std::u16string::npos) {
    *error = "a NUL character";
    return false;
  }
  Document document;
  // Iterative parsing: deep nesting uses heap, never the call stack.
  document.Parse<rapidjson::kParseIterativeFlag>(json->c_str());
  if (document.HasParseError()) {
    *error = std::string("not JSON (") + rapidjson::GetParseError_En(document.GetParseError()) +
             " at character " + std::to_string(document.GetErrorOffset()) + ")";
    return false;
  }
  if (!document.IsObject()) {
    *error = "the root is not an object";
    return false;
  }
  auto root = document.FindMember(u"符号");
  // A document without "符号" loads as an empty catalogue and counts as a success.
  if (root == document.MemberEnd()) return true;  // no symbols: an empty catalogue
  if (!root->value.IsObject()) {
    *error = "\"符号\" is not an object";
    return false;
  }
  for (const auto& category : root->value.GetObject()) {
    std::u16string title = Text(category.name);
    if (!category.value.IsObject()) {
      *error = "category \"" + Utf16ToUtf8(title) + "\" is not an object";
      Clear();
      return false;
    }
    std::vector<SymbolEntry> sequence;
    // A category's number is its position in titles_, taken before its title is pushed.
    const auto category_index = static_cast<std::int32_t>(titles_.size());
    for (const auto& member : category.value.GetObject()) {
      SymbolEntry entry;
      entry.key = Text(member.name);
      // Empty keys are skipped because an empty key marks a placeholder.
      if (entry.key.empty()) continue;
      entry.category = category_index;
      if (!member.value.IsObject()) {
        *error = "symbol \"" + Utf16ToUtf8(entry.key) + "\" is not an object";
        Clear();
        return false;
      }
      if (!ReadEntry(member.value, &entry, error)) {
        Clear();
        return false;
      }
      // index_ gets the entry as read, with no grid position. When a key repeats, the later symbol
      // replaces the earlier in the index.
      index_[entry.key] = entry;
      sequence.push_back(std::move(entry));
    }
    InsertPlaceholders(sequence);
    titles_.push_back(title);
    // A repeated title appears twice in titles_, and both positions show the later category's
    // entries.
    categories_[title] = std::move(sequence);
  }
  return true;
}

std::u16string SymbolCatalogue::GetCategoryTitle(int index) const {
  if (index < 0 || index >= GetCategoryCount()) return {};
  return titles_[static_cast<std::size_t>(index)];
}

const std::vector<SymbolEntry>& SymbolCatalogue::Entries(const std::u16string& title) const {
  auto it = categories_.find(title);
  return it == categories_.end() ? NoEntries() : it->second;
}

SymbolEntry SymbolCatalogue::GetEntryByPosition(std::uint32_t code) const {
  // Example: code 0x00020005 gives category 2 and index 5. The category is at most 0xFFFF and
  // never negative.
  int category = static_cast<int>(code >> 16);
  std::size_t index = code & 0xFFFF;
  if (category >= GetCategoryCount()) return {};
  const auto& entries = Entries(titles_[static_cast<std::size_t>(category)]);
  if (index >= entries.size()) return {};
  return entries[index];
}

SymbolEntry SymbolCatalogue::FindByKey(const std::u16string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? SymbolEntry{} : it->second;
}

std::vector<const SymbolEntry*> SymbolCatalogue::Search(std::u16string_view query) const {
  std::vector<const SymbolEntry*> results;
  // An empty query returns nothing instead of every entry.
  if (query.empty()) return results;
  for (const auto& [key, entry] : index_) {
    if (entry.name.find(query) != std::u16string::npos ||
        entry.value.find(query) != std::u16string::npos) {
      // The pointers point into index_ and stay valid only until the next Load, LoadBytes or
      // Clear.
      results.push_back(&entry);
    }
  }
  return results;
}

std::filesystem::path CatalogueFile() { return platform::ProgramDir() / "data" / "symbols.dat"; }

}  // namespace symbols
