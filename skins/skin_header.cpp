#include "skins/skin_header.h"

#include <tinyxml.h>

#include <new>
#include <string>

#include "skins/skin_info.h"

namespace skins {
namespace {

// Zero bytes after the document: more than the longest UTF-8 sequence, plus the
// byte-order-mark test's look-ahead of three.
constexpr std::size_t kParserSlack = 16;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads an optionally signed decimal number as "%d" would, keeping its low 16 bits.
bool ReadNumber(const char** text, std::uint16_t* value) {
  const char* p = *text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  std::uint32_t number = 0;  // wraps on overflow: only the low 16 bits are kept
  while (*p >= '0' && *p <= '9') number = number * 10 + static_cast<std::uint32_t>(*p++ - '0');
  if (negative) number = 0u - number;
  *value = static_cast<std::uint16_t>(number);
  *text = p;
  return true;
}

std::string FieldValue(const TiXmlElement* header, const char* name, std::size_t capacity) {
  const TiXmlElement* element = header->FirstChildElement(name);
  const char* value = element != nullptr ? element->Attribute("value") : nullptr;
  return value != nullptr ? FitField(value, capacity) : std::string();
}

}  // namespace

std::uint32_t PackVersion(const char* text) {
  if (text == nullptr) return 0;
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  if (ReadNumber(&text, &major) && *text == '.') {
    ++text;
    ReadNumber(&text, &minor);
  }
  return (static_cast<std::uint32_t>(major) << 16) | minor;
}

std::size_t CountElementOpenings(std::string_view document) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (document[i] != '<') continue;
    char next = i + 1 < document.size() ? document[i + 1] : '\0';
    if (next != '/' && next != '!' && next != '?') ++count;
  }
  return count;
}

std::size_t CountAttributes(std::string_view document) {
  std::size_t count = 0;
  for (char c : document) count += c == '=' ? 1 : 0;
  return count;
}

HeaderParse ParseSkinHeaderDocument(const std::uint8_t* bytes, std::size_t size,
                                    SkinUtility::CSkinHeaderReader* header) {
  if (header == nullptr) return HeaderParse::kRefused;
  if (bytes == nullptr || size == 0) return HeaderParse::kFilled;
  if (size > kMaxHeaderSize) return HeaderParse::kRefused;
  // The parser reads a zero-terminated text, so it sees the document up to its first NUL.
  std::string_view raw(reinterpret_cast<const char*>(bytes), size);
  std::string_view visible = raw.substr(0, raw.find('\0'));
  if (CountElementOpenings(visible) > kMaxHeaderElements ||
      CountAttributes(visible) > kMaxHeaderAttributes) {
    return HeaderParse::kRefused;
  }
  try {
    // TinyXML steps over a whole UTF-8 sequence once it has read the lead byte, so a text
    // that ends on a lead byte would take it past the terminating NUL; the zeros after the
    // text keep every such step inside the buffer.
    std::string text(visible);
    text.append(kParserSlack, '\0');
    TiXmlDocument document;
    // Row and column tracking is what loops forever on some malformed UTF-8 (0xEF then a
    // NUL) in TinyXML 2.6.2; the header never reports positions, so it is switched off.
    document.SetTabSize(0);
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // Whatever was parsed before an error is kept in the document and used.
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr) return HeaderParse::kFilled;
    header->version = PackVersion(root->Attribute("version"));
    header->name = FieldValue(root, "name", kNameCapacity);
    header->author = FieldValue(root, "author", kTextCapacity);
    header->time = FieldValue(root, "time", kTimeCapacity);
    header->email = FieldValue(root, "email", kTextCapacity);
    header->version_text = FieldValue(root, "version", kTextCapacity);
    header->description = FieldValue(root, "discrip", kDescriptionCapacity);
    header->guid = FieldValue(root, "guid", kGuidCapacity);
    header->account = FieldValue(root, "account", kTextCapacity);
  } catch (const std::bad_alloc&) {
    return HeaderParse::kOutOfMemory;
  }
  return HeaderParse::kFilled;
}

}  // namespace skins
