// The header document "skin.xml" of a skin package and the record filled from it.
//
// The document's first element is the header element; its attribute "version" holds
// "major.minor" (packed into one number), and the attribute "value" of its first child
// named "name", "author", "time", "email", "version", "discrip", "guid" or "account" gives
// the field of that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skins {

namespace SkinUtility {
class CSkinLocker;
}

// Limits on header documents. A header is a dozen elements and well under a kilobyte.
//   - at most 1 MiB: a bigger "skin.xml" is not read (the header stays empty);
inline constexpr std::size_t kMaxHeaderSize = 1u << 20;
//   - at most 1000 elements, counted before the document is parsed. The XML parser
//     (TinyXML) recurses once per level of nesting and overflows the stack some thousands
//     of levels deep (about 200 bytes a level); counting every "<" that can open an element
//     bounds the nesting whatever tricks the markup plays with quotes, comments or stray
//     brackets, which a depth count that follows the markup could not promise. 1000 levels
//     take about 200 KB of stack.
inline constexpr std::size_t kMaxHeaderElements = 1000;
//   - at most 4096 attributes (counted as "=" signs, which every attribute needs): the
//     parser checks each new attribute of an element against all earlier ones, so one
//     element with a hundred thousand attributes keeps it busy for minutes; 4096 take
//     well under a tenth of a second.
inline constexpr std::size_t kMaxHeaderAttributes = 4096;

namespace SkinUtility {

// The header record. Owned by its locker.
struct CSkinHeaderReader {
  std::uint32_t version = 0;  // major in the high 16 bits, minor in the low 16 bits
  std::string name;           // 64 units
  std::string author;         // 64 units
  std::string time;           // 64 units
  std::string email;          // 64 units
  std::string version_text;   // 64 units
  std::string description;    // 128 units
  std::string guid;           // 64 units
  std::string path;           // the package's file path when opened by path, else empty
  std::string account;        // 64 units
  CSkinLocker* locker = nullptr;
};

}  // namespace SkinUtility

// "major.minor" read as two decimal integers, each cut to 16 bits; parts that do not parse
// are 0, and so is a missing or empty text.
std::uint32_t PackVersion(const char* text);

enum class HeaderParse {
  kFilled,       // the fields the document holds (all of them, or those before an error)
  kRefused,      // beyond the limits above: the record is left as it was
  kOutOfMemory,  // the document could not be built
};

// Fills `header` from a header document given as UTF-8 bytes (which need no terminator).
// A plain function from bytes to a record, so it can be driven by a fuzzer.
HeaderParse ParseSkinHeaderDocument(const std::uint8_t* bytes, std::size_t size,
                                    SkinUtility::CSkinHeaderReader* header);

// Upper bounds of the elements and attributes a document can hold: every "<" not followed
// by "/", "!" or "?", and every "=".
std::size_t CountElementOpenings(std::string_view document);
std::size_t CountAttributes(std::string_view document);

}  // namespace skins
