/*
 * Implements the shared helpers: GUID and hexadecimal text conversion, printf formatting bounded
 * in characters, directory creation, typed registry reads with fallbacks, and UTF-16 length
 * counting. The functions keep no state; the GUID and number readers share the private hex
 * helpers.
 */
#include "base/shared_ops.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace base {

std::string GuidToText(const Guid& g) {
  // 38 characters plus the terminator fit in 40 bytes.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1,
                g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

namespace {

// The value of a hexadecimal digit, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Consumes exactly `digits` characters. On failure neither `text` nor `*out` changes.
bool ReadHex(std::string_view& text, size_t digits, std::uint64_t* out) {
  if (text.size() < digits) return false;
  std::uint64_t value = 0;
  for (size_t i = 0; i < digits; ++i) {
    int d = HexValue(text[i]);
    if (d < 0) return false;
    // The callers ask for at most 8 digits, well within 64 bits.
    value = value << 4 | static_cast<std::uint64_t>(d);
  }
  text.remove_prefix(digits);
  *out = value;
  return true;
}

bool ReadDash(std::string_view& text) {
  if (text.empty() || text[0] != '-') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool TextToGuid(std::string_view text, Guid* guid) {
  // Any mix of blanks, tabs and braces is stripped at each end, so " {{…}} " is accepted as well.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '{')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '}')) {
    text.remove_suffix(1);
  }
  if (text.empty()) return false;
  Guid g;
  std::uint64_t v;
  if (!ReadHex(text, 8, &v)) return false;
  g.data1 = static_cast<std::uint32_t>(v);
  if (!ReadDash(text) || !ReadHex(text, 4, &v)) return false;
  g.data2 = static_cast<std::uint16_t>(v);
  if (!ReadDash(text) || !ReadHex(text, 4, &v)) return false;
  g.data3 = static_cast<std::uint16_t>(v);
  if (!ReadDash(text)) return false;
  for (size_t i = 0; i < 8; ++i) {
    // The dash sits after the second byte: the fourth group is two bytes and the fifth is six.
    if (i == 2 && !ReadDash(text)) return false;
    if (!ReadHex(text, 2, &v)) return false;
    g.data4[i] = static_cast<std::uint8_t>(v);
  }
  // Anything left after the last group's twelfth digit makes the text invalid.
  if (!text.empty()) return false;
  *guid = g;
  return true;
}

std::string NumberToText(std::uint32_t number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", number);
  return buf;
}

std::uint32_t TextToNumber(std::string_view text) {
  std::uint32_t value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  // Digits past the eighth shift the oldest ones out of the 32-bit value: "123456789" gives
  // 0x23456789.
  for (int d; i < text.size() && (d = HexValue(text[i])) >= 0; ++i) {
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  return value;
}

std::string FormatText(const char* format, ...) {
  constexpr size_t kMaxChars = 1023;
  // A UTF-8 character takes at most four bytes.
  char buf[kMaxChars * 4 + 1];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return {};
  // vsnprintf returns the untruncated length, so n can exceed the buffer; the copy is clamped to
  // what was written.
  std::string text(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only lead bytes are counted. At the 1024th character the text is cut just before its lead
    // byte, so no sequence is split there.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++chars > kMaxChars) {
      text.resize(i);
      break;
    }
  }
  return text;
}

bool MakeDirectoryPath(const std::string& path) {
  struct stat st {};
  // A path that exists but is not a directory goes on to the loop, like a missing one.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  for (size_t pos = path.find('/'); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    if (pos == 0) continue;  // the root
    std::string folder = path.substr(0, pos);
    // Example: "/a/b/c" creates /a and /a/b but not c, while "/a/b/c/" also creates /a/b/c.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string RegistryString(platform::Hive hive, std::string_view key, std::string_view name,
                           std::string fallback) {
  auto value = platform::Registry::Default().GetValue(hive, key, name);
  if (!value ||
      (value->type != platform::RegType::kSz && value->type != platform::RegType::kExpandSz)) {
    return fallback;
  }
  return value->text;
}

std::uint32_t RegistryNumber(platform::Hive hive, std::string_view key, std::string_view name,
                             std::uint32_t fallback) {
  auto value = platform::Registry::Default().GetValue(hive, key, name);
  if (!value || value->type != platform::RegType::kDword) return fallback;
  return value->dword;
}

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;
    // Example: "a中😀" has lead bytes 'a', E4 and F0 and counts 1 + 1 + 2 = 4 units.
    units += c >= 0xF0 ? 2 : 1;  // four-byte sequences become surrogate pairs
  }
  return units;
}

}  // namespace base
