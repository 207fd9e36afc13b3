// Small operations several parts of the program share: GUID and number text, bounded
// formatting, directory creation and registry reads with defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace base {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  bool operator==(const Guid&) const = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string GuidToText(const Guid& guid);
// Skips leading blanks, tabs and "{", drops trailing blanks, tabs and "}", then reads the
// five groups. Fails for empty or malformed text.
bool TextToGuid(std::string_view text, Guid* guid);

// "%08X".
std::string NumberToText(std::uint32_t number);
// "%X": skips leading blanks and tabs and an optional "0x", then reads hexadecimal digits up
// to the first other character; 0 when there are none.
std::uint32_t TextToNumber(std::string_view text);

// printf-style formatting into at most 1023 characters; longer output is cut (never inside
// a UTF-8 sequence).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Succeeds at once when `path` is a directory; otherwise creates, from left to right,
// every folder that ends at a "/" of the path (a last component without a trailing "/" is
// not created). A folder that already exists counts as success; any other error stops it.
bool MakeDirectoryPath(const std::string& path);

// Reads one value, giving `fallback` when the key or value cannot be read or has another
// type. Strings accept REG_SZ and REG_EXPAND_SZ (unexpanded), numbers REG_DWORD.
std::string RegistryString(platform::Hive hive, std::string_view key, std::string_view name,
                           std::string fallback);
std::uint32_t RegistryNumber(platform::Hive hive, std::string_view key, std::string_view name,
                             std::uint32_t fallback);

// Number of UTF-16 code units the UTF-8 text would take.
size_t Utf16Length(std::string_view utf8);

}  // namespace base
