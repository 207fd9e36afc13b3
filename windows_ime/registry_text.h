// Reading values of a registry hive the way the input method's registry places hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace windows_ime {

inline bool IsText(const platform::RegValue& value) {
  return value.type == platform::RegType::kSz || value.type == platform::RegType::kExpandSz;
}

// A string value; "" when it is missing or not a string.
inline std::string ReadText(const platform::RegistryHive& hive, std::string_view key,
                            std::string_view name) {
  auto value = hive.GetValue(key, name);
  return value && IsText(*value) ? value->text : std::string();
}

// A DWORD value; `fallback` when it is missing or not a DWORD.
inline std::uint32_t ReadDword(const platform::RegistryHive& hive, std::string_view key,
                               std::string_view name, std::uint32_t fallback) {
  auto value = hive.GetValue(key, name);
  return value && value->type == platform::RegType::kDword ? value->dword : fallback;
}

// ASCII comparisons without regard to case, as the registry compares names.
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace windows_ime
