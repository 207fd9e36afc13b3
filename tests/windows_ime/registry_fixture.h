// A private registry store for input method tests, with short ways to fill and read it,
// and the system version the code under test sees.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/shared_ops.h"
#include "platform/input_method_system.h"
#include "platform/os_version.h"
#include "platform/registry.h"
#include "tests/support/test_env.h"
#include "windows_ime/switch_hotkey.h"

namespace testing_support {

inline constexpr platform::Hive kHkcu = platform::Hive::kCurrentUser;
inline constexpr platform::Hive kHklm = platform::Hive::kLocalMachine;

// Each test gets fresh env_ and registry_ members. RunAs sets the version through a free function
// rather than fixture state, so TearDown resets it to nullopt; after that the version is again
// read from the store.
class RegistryTest : public testing::Test {
 public:
  void TearDown() override { platform::SetOsVersionForTesting(std::nullopt); }

  // The service pack is always 0 here.
  static void RunAs(int major, int minor) {
    platform::SetOsVersionForTesting(platform::OsVersion{major, minor, 0});
  }
  platform::Registry& reg() { return registry_; }

  void SetSz(platform::Hive hive, const std::string& key, const std::string& name,
             const std::string& text) {
    // A failed ASSERT inside this void helper ends only the helper; the calling test goes on but
    // is marked failed.
    ASSERT_TRUE(registry_.SetValue(hive, key, name, platform::RegValue::Sz(text)));
  }
  void SetDword(platform::Hive hive, const std::string& key, const std::string& name,
                std::uint32_t value) {
    ASSERT_TRUE(registry_.SetValue(hive, key, name, platform::RegValue::Dword(value)));
  }
  std::string Sz(platform::Hive hive, const std::string& key, const std::string& name) {
    auto value = registry_.GetValue(hive, key, name);
    // Returns the text member whatever the value's type.
    return value ? value->text : "<missing>";
  }
  std::optional<std::uint32_t> Dword(platform::Hive hive, const std::string& key,
                                     const std::string& name) {
    auto value = registry_.GetValue(hive, key, name);
    // An absent value and a value of another type both give nullopt.
    if (!value || value->type != platform::RegType::kDword) return std::nullopt;
    return value->dword;
  }
  // The preload list as its values "1", "2", ... hold it.
  std::vector<std::string> Preload() {
    // Lists the values in the order Registry::Values returns them; the tests expect "1", "2", "3"
    // in sequence.
    std::vector<std::string> out;
    for (const auto& [name, value] : registry_.Values(kHkcu, "Keyboard Layout\\Preload")) {
      out.push_back(name + "=" + value.text);
    }
    return out;
  }
  // Writes names from "1" up and deletes nothing, so values already numbered beyond the new list's
  // length stay.
  void SetPreload(const std::vector<std::string>& layouts) {
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      SetSz(kHkcu, "Keyboard Layout\\Preload", std::to_string(i + 1), layouts[i]);
    }
  }
  // Registers an IMM IME layout with its IME file.
  void AddLayout(const std::string& layout, const std::string& ime_file) {
    // Writes under the HKLM Keyboard Layouts key, which FindInputMethodLayout scans by Ime File.
    SetSz(kHklm, "SYSTEM\\CurrentControlSet\\Control\\Keyboard Layouts\\" + layout, "Ime File",
          ime_file);
  }
  // A text-service profile that substitutes `layout` ("0xE0200804") for language 0x0804.
  void AddSubstitute(const base::Guid& clsid, const base::Guid& profile, std::uint32_t language,
                     const std::string& layout) {
    // The language is formatted as 0x%08X, so 0x0804 becomes "0x00000804" in the key path.
    SetSz(kHklm,
          base::FormatText("SOFTWARE\\Microsoft\\CTF\\TIP\\%s\\LanguageProfile\\0x%08X\\%s",
                           base::GuidToText(clsid).c_str(), language,
                           base::GuidToText(profile).c_str()),
          "SubstituteLayout", layout);
  }
  // A direct-switch hotkey entry under `id`, its values as the system keeps them.
  void AddTsf(std::uint32_t id, const std::string& clsid, const std::string& profile,
              std::uint32_t modifiers, std::uint32_t key) {
    // The id is formatted by NumberToText, so 0x1000 names the subkey "00001000". All four values
    // are stored as text.
    const std::string sub =
        std::string(windows_ime::kDirectSwitchKey) + "\\" + base::NumberToText(id);
    SetSz(kHkcu, sub, "CLSID", clsid);
    SetSz(kHkcu, sub, "Profile", profile);
    SetSz(kHkcu, sub, "Modifiers", base::NumberToText(modifiers));
    SetSz(kHkcu, sub, "VirtualKey", base::NumberToText(key));
  }
  // What the platform layer recorded under its key.
  std::string Recorded(const std::string& sub, const std::string& name) {
    // An empty sub reads from the record key itself rather than from one of its subkeys.
    return ValueText(platform::kSystemRecordKey + std::string(sub.empty() ? "" : "\\") + sub, name);
  }
  std::string ValueText(const std::string& key, const std::string& name) {
    auto value = registry_.GetValue(kHkcu, key, name);
    if (!value) return "<missing>";
    // DWORDs are shown in NumberToText's eight-digit form, e.g. 9 as "00000009".
    if (value->type == platform::RegType::kDword) return base::NumberToText(value->dword);
    return value->text;
  }
  // Serializes the whole HKCU hive so that a whole-store before/after comparison is possible.
  std::string HkcuText() { return registry_.Read(kHkcu).Serialize(kHkcu); }

  // Members are built in declaration order, so env_ exists before registry_ is initialized and is
  // destroyed after it.
  ScopedTestEnv env_;
  platform::Registry registry_ = platform::Registry::Default();
};

// Other input methods of the tests.
inline constexpr base::Guid kOtherClsid = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 5, 5, 5, 5}};
// kOtherProfile also serves as the profile of kThirdClsid entries.
inline constexpr base::Guid kOtherProfile = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr base::Guid kThirdClsid = {0x77777777, 0x8888, 0x9999, {1, 1, 1, 1, 1, 1, 1, 1}};

}  // namespace testing_support
