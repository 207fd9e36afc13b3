// A registry of typed values under case-insensitive keys, kept in one text file per hive.
//
// The files live in <config home>/TovirInput/registry/ ("HKEY_CURRENT_USER.reg",
// "HKEY_LOCAL_MACHINE.reg", "HKEY_CLASSES_ROOT.reg"); README.md documents their format so
// that the installer and the input method service can read and write the same values.
// Every change reads the file, changes it and replaces it atomically (temporary file and
// rename) while holding an exclusive lock on "<file>.lock", so that writers in several
// processes never lose each other's values. Readers take the lock shared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class Hive { kCurrentUser, kLocalMachine, kClassesRoot };

// Type numbers are those of the Windows registry.
enum class RegType : std::uint32_t {
  kSz = 1,
  kExpandSz = 2,
  kBinary = 3,
  kDword = 4,
  kMultiSz = 7,
};

struct RegValue {
  RegType type = RegType::kSz;
  std::string text;                  // kSz, kExpandSz (UTF-8)
  std::uint32_t dword = 0;           // kDword
  std::vector<std::uint8_t> binary;  // kBinary
  std::vector<std::string> strings;  // kMultiSz

  static RegValue Sz(std::string value);
  static RegValue ExpandSz(std::string value);
  static RegValue Dword(std::uint32_t value);
  static RegValue Binary(std::vector<std::uint8_t> value);
  static RegValue MultiSz(std::vector<std::string> value);

  bool operator==(const RegValue& other) const;
};

// One hive held in memory. Key paths are separated by "\"; empty path components are
// ignored, so "Software\\TovirInput" and "\\Software\\TovirInput\\" name the same key.
// The value name "" is the key's default value.
// Key names cannot hold control characters, and a key lies at most kMaxKeyDepth levels below
// the root: CreateKey and SetValue refuse other paths, Parse refuses a file that has them,
// and lookups of deeper paths find nothing.
class RegistryHive {
 public:
  static constexpr size_t kMaxKeyDepth = 512;

  RegistryHive();
  ~RegistryHive();
  RegistryHive(RegistryHive&&) noexcept;
  RegistryHive& operator=(RegistryHive&&) noexcept;

  bool KeyExists(std::string_view key) const;
  bool CreateKey(std::string_view key);
  // Removes the key with all its subkeys and values; the root cannot be removed.
  bool DeleteTree(std::string_view key);
  std::optional<RegValue> GetValue(std::string_view key, std::string_view name) const;
  // Creates the key when missing.
  bool SetValue(std::string_view key, std::string_view name, const RegValue& value);
  bool DeleteValue(std::string_view key, std::string_view name);
  // Subkeys in case-insensitive alphabetical order, with the case they were created with.
  std::vector<std::string> SubKeyNames(std::string_view key) const;
  // Values in the order they were first written.
  std::vector<std::pair<std::string, RegValue>> Values(std::string_view key) const;

  std::string Serialize(Hive hive) const;
  // Returns false, leaving the hive empty, when the text is not a well-formed hive file.
  bool Parse(std::string_view text, std::string* error);

  struct Key;

 private:
  std::unique_ptr<Key> root_;
};

class Registry {
 public:
  // A registry whose hive files live in `folder`.
  explicit Registry(std::filesystem::path folder);
  // The registry of this user: <config home>/TovirInput/registry.
  static Registry Default();
  static std::filesystem::path DefaultFolder();
  static const char* HiveName(Hive hive);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path HiveFile(Hive hive) const;

  bool KeyExists(Hive hive, std::string_view key) const;
  std::optional<RegValue> GetValue(Hive hive, std::string_view key, std::string_view name) const;
  std::vector<std::string> SubKeyNames(Hive hive, std::string_view key) const;
  std::vector<std::pair<std::string, RegValue>> Values(Hive hive, std::string_view key) const;

  bool CreateKey(Hive hive, std::string_view key);
  bool SetValue(Hive hive, std::string_view key, std::string_view name, const RegValue& value);
  bool DeleteValue(Hive hive, std::string_view key, std::string_view name);
  bool DeleteTree(Hive hive, std::string_view key);

  // Reads the hive, lets `change` modify it and saves it, all under the exclusive lock.
  // Nothing is saved when `change` returns false. A hive file that cannot be parsed is
  // never overwritten: the edit fails and the file stays as it is.
  bool Edit(Hive hive, const std::function<bool(RegistryHive&)>& change);
  // Reads the hive under the shared lock. A missing file is an empty hive; a malformed
  // one reads as empty (and a warning goes to stderr).
  RegistryHive Read(Hive hive) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace platform
