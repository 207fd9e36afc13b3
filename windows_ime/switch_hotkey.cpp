#include "windows_ime/switch_hotkey.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_method_system.h"
#include "platform/registry.h"
#include "windows_ime/registry_text.h"

namespace windows_ime {
namespace {

using platform::Hive;
using platform::Registry;
using platform::RegistryHive;
using platform::RegValue;

std::string IdName(std::uint32_t id) { return base::NumberToText(id); }

std::uint32_t HexText(const RegistryHive& hive, const std::string& key, const char* name) {
  return base::TextToNumber(ReadText(hive, key, name));
}

// A 4-byte little-endian REG_BINARY number.
std::optional<std::uint32_t> ReadBinaryNumber(const RegistryHive& hive, const std::string& key,
                                              const char* name) {
  auto value = hive.GetValue(key, name);
  if (!value || value->type != platform::RegType::kBinary || value->binary.size() != 4) {
    return std::nullopt;
  }
  const auto& b = value->binary;
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

RegValue BinaryNumber(std::uint32_t number) {
  return RegValue::Binary({std::uint8_t(number), std::uint8_t(number >> 8),
                           std::uint8_t(number >> 16), std::uint8_t(number >> 24)});
}

// A direct-switch entry belongs to the profile when its text service and profile are the
// profile's, compared as text without regard to case.
bool IsProfileEntry(const RegistryHive& hive, const std::string& key,
                    const InputMethodProfile& profile) {
  return EqualsNoCase(ReadText(hive, key, "CLSID"), base::GuidToText(profile.clsid)) &&
         EqualsNoCase(ReadText(hive, key, "Profile"), base::GuidToText(profile.profile));
}

struct Entry {
  std::string name;
  std::uint32_t id = 0;
  std::optional<std::uint32_t> target;  // IMM entries
};

// The first id of [first, last] that has no entry; `when_full` when all have one.
std::uint32_t FirstFreeId(const RegistryHive& hive, const char* parent, std::uint32_t first,
                          std::uint32_t last, std::uint32_t when_full) {
  for (std::uint32_t id = first; id <= last; ++id) {
    if (!hive.KeyExists(std::string(parent) + "\\" + IdName(id))) return id;
  }
  return when_full;
}

bool InRange(std::uint32_t id, std::uint32_t first, std::uint32_t last) {
  return id >= first && id <= last;
}

std::uint32_t WriteTsfHotkey(const InputMethodProfile& profile, const Hotkey& hotkey) {
  bool written = Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    hkcu.CreateKey(kDirectSwitchKey);
    std::vector<Entry> same, stale;
    for (const std::string& name : hkcu.SubKeyNames(kDirectSwitchKey)) {
      const std::string key = std::string(kDirectSwitchKey) + "\\" + name;
      const bool keys_equal = HexText(hkcu, key, "Modifiers") == hotkey.modifiers &&
                              HexText(hkcu, key, "VirtualKey") == hotkey.virtual_key;
      const bool mine = IsProfileEntry(hkcu, key, profile);
      Entry entry{name, base::TextToNumber(name), std::nullopt};
      if (keys_equal && mine) {
        same.push_back(entry);
      } else if (keys_equal || mine) {
        stale.push_back(entry);
      }
    }
    if (!same.empty()) {
      for (std::size_t i = 1; i < same.size(); ++i) {
        hkcu.DeleteTree(std::string(kDirectSwitchKey) + "\\" + same[i].name);
      }
      return true;
    }
    for (const Entry& entry : stale) {
      if (InRange(entry.id, kFirstTsfHotkeyId, kLastTsfHotkeyId)) {
        hkcu.DeleteTree(std::string(kDirectSwitchKey) + "\\" + entry.name);
      }
    }
    const std::uint32_t id =
        FirstFreeId(hkcu, kDirectSwitchKey, kFirstTsfHotkeyId, kLastTsfHotkeyId, kLastTsfHotkeyId);
    const std::string key = std::string(kDirectSwitchKey) + "\\" + IdName(id);
    hkcu.SetValue(key, "CLSID", RegValue::Sz(base::GuidToText(profile.clsid)));
    hkcu.SetValue(key, "Profile", RegValue::Sz(base::GuidToText(profile.profile)));
    hkcu.SetValue(key, "PreservedKeyId", RegValue::Sz(kPreservedKeyId));
    hkcu.SetValue(key, "LangId", RegValue::Sz(base::NumberToText(kLanguageId)));
    hkcu.SetValue(key, "Modifiers", RegValue::Sz(base::NumberToText(hotkey.modifiers)));
    hkcu.SetValue(key, "VirtualKey", RegValue::Sz(base::NumberToText(hotkey.virtual_key)));
    return true;
  });
  return written ? 0 : HresultFromError(platform::kErrorBadDatabase);
}

void ReloadLayout(std::uint32_t layout) {
  platform::LoadKeyboardLayout(base::NumberToText(layout), platform::kKlfReplaceLang);
}

std::uint32_t RegisterImmHotkey(std::uint32_t id, const Hotkey& hotkey, std::uint32_t layout) {
  std::uint32_t error = 0;
  if (platform::SetImmHotKey(id, hotkey.modifiers, hotkey.virtual_key, layout, &error)) return 0;
  return HresultFromError(error);
}

std::uint32_t WriteImmHotkey(const InputMethodProfile& profile, const Hotkey& hotkey) {
  const std::uint32_t layout = profile.layout;
  const std::vector<InputMethodProfile> languages = ReadLanguageProfiles(kLanguageId);
  std::optional<std::uint32_t> kept_id;  // the first entry already holding the hotkey
  std::vector<std::uint32_t> freed_targets;
  std::uint32_t free_id = kFirstImmHotkeyId;
  bool opened = Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    hkcu.CreateKey(kImmHotKeysKey);
    std::vector<Entry> same, stale;
    for (const std::string& name : hkcu.SubKeyNames(kImmHotKeysKey)) {
      const std::string key = std::string(kImmHotKeysKey) + "\\" + name;
      const bool keys_equal = ReadBinaryNumber(hkcu, key, "Key Modifiers") == hotkey.modifiers &&
                              ReadBinaryNumber(hkcu, key, "Virtual Key") == hotkey.virtual_key;
      const std::optional<std::uint32_t> target = ReadBinaryNumber(hkcu, key, "Target IME");
      const bool mine = target == layout;
      Entry entry{name, base::TextToNumber(name), target};
      if (keys_equal && mine) {
        same.push_back(entry);
      } else if (keys_equal || mine) {
        stale.push_back(entry);
      }
    }
    if (!same.empty()) {
      kept_id = same.front().id;
      for (std::size_t i = 1; i < same.size(); ++i) {
        hkcu.DeleteTree(std::string(kImmHotKeysKey) + "\\" + same[i].name);
      }
      return true;
    }
    for (const Entry& entry : stale) {
      if (!InRange(entry.id, kFirstImmHotkeyId, kLastImmHotkeyId)) continue;
      hkcu.DeleteTree(std::string(kImmHotKeysKey) + "\\" + entry.name);
      if (entry.target) freed_targets.push_back(*entry.target);
    }
    free_id =
        FirstFreeId(hkcu, kImmHotKeysKey, kFirstImmHotkeyId, kLastImmHotkeyId, kFirstImmHotkeyId);
    return true;
  });
  if (!opened) return HresultFromError(platform::kErrorBadDatabase);
  if (kept_id) return RegisterImmHotkey(*kept_id, hotkey, layout);

  // Layouts whose hotkey went away are loaded again, so that the system forgets it.
  for (std::uint32_t target : freed_targets) {
    bool plain = std::any_of(languages.begin(), languages.end(), [&](const InputMethodProfile& r) {
      return InputMethodProfile::IsZero(r.clsid) && r.layout == target;
    });
    if (plain) ReloadLayout(target);
  }
  if (std::uint32_t result = RegisterImmHotkey(free_id, hotkey, layout); result != 0) {
    return result;
  }
  Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    const std::string key = std::string(kImmHotKeysKey) + "\\" + IdName(free_id);
    hkcu.SetValue(key, "Key Modifiers", BinaryNumber(hotkey.modifiers));
    hkcu.SetValue(key, "Virtual Key", BinaryNumber(hotkey.virtual_key));
    hkcu.SetValue(key, "Target IME", BinaryNumber(layout));
    return true;
  });
  ReloadLayout(layout);
  return 0;
}

bool UsesTextService(const InputMethodProfile& profile) {
  return !InputMethodProfile::IsZero(profile.clsid);
}

}  // namespace

std::uint32_t HresultFromError(std::uint32_t error) {
  if (static_cast<std::int32_t>(error) > 0) return 0x80070000u | (error & 0xFFFF);
  return error;
}

int ReadSwitchHotkey(const InputMethodProfile& profile, Hotkey* hotkey) {
  const RegistryHive hkcu = Registry::Default().Read(Hive::kCurrentUser);
  if (UsesTextService(profile)) {
    for (const std::string& name : hkcu.SubKeyNames(kDirectSwitchKey)) {
      const std::string key = std::string(kDirectSwitchKey) + "\\" + name;
      if (!IsProfileEntry(hkcu, key, profile)) continue;
      hotkey->modifiers = HexText(hkcu, key, "Modifiers");
      hotkey->virtual_key = HexText(hkcu, key, "VirtualKey");
      return 1;
    }
    return -1;
  }
  for (const std::string& name : hkcu.SubKeyNames(kImmHotKeysKey)) {
    const std::string key = std::string(kImmHotKeysKey) + "\\" + name;
    if (ReadBinaryNumber(hkcu, key, "Target IME") != profile.layout) continue;
    auto modifiers = ReadBinaryNumber(hkcu, key, "Key Modifiers");
    auto virtual_key = ReadBinaryNumber(hkcu, key, "Virtual Key");
    hotkey->modifiers = modifiers.value_or(0);
    hotkey->virtual_key = virtual_key.value_or(0);
    return modifiers && virtual_key ? 1 : 0;
  }
  return -1;
}

std::uint32_t WriteSwitchHotkey(const InputMethodProfile& profile, const Hotkey& hotkey) {
  return UsesTextService(profile) ? WriteTsfHotkey(profile, hotkey)
                                  : WriteImmHotkey(profile, hotkey);
}

std::uint32_t ClearSwitchHotkey(const InputMethodProfile& profile) {
  const bool tsf = UsesTextService(profile);
  const char* parent = tsf ? kDirectSwitchKey : kImmHotKeysKey;
  bool found = false;
  bool edited = Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    if (!hkcu.KeyExists(parent)) return false;
    found = true;
    for (const std::string& name : hkcu.SubKeyNames(parent)) {
      const std::string key = std::string(parent) + "\\" + name;
      const bool mine = tsf ? IsProfileEntry(hkcu, key, profile)
                            : ReadBinaryNumber(hkcu, key, "Target IME") == profile.layout;
      if (mine) hkcu.DeleteTree(key);
    }
    return true;
  });
  if (!found) return HresultFromError(platform::kErrorFileNotFound);
  if (!edited) return HresultFromError(platform::kErrorBadDatabase);
  if (!tsf) ReloadLayout(profile.layout);
  return 0;
}

HotkeySettings LoadHotkeySettings() {
  HotkeySettings settings;
  const InputMethodProfile profile = GetInputMethodProfile();
  if (profile.empty()) return settings;
  Hotkey hotkey;
  if (ReadSwitchHotkey(profile, &hotkey) != -1) {
    settings.modifiers = hotkey.modifiers;
    settings.virtual_key = hotkey.virtual_key;
    settings.enabled = (hotkey.modifiers & kModCtrl) != 0;
  } else {
    settings.enabled = false;
    settings.modifiers =
        base::RegistryNumber(platform::Hive::kCurrentUser, kProgramKey, "HotkeyModifiers", 0);
    settings.virtual_key = base::RegistryNumber(platform::Hive::kCurrentUser, kProgramKey,
                                                "HotkeyVirtual", kDefaultVirtualKey);
  }
  return settings;
}

void SaveHotkeySettings(const HotkeySettings& settings) {
  if (settings.virtual_key == 0) return;
  const InputMethodProfile profile = GetInputMethodProfile();
  if (!profile.empty()) {
    if (settings.enabled) {
      WriteSwitchHotkey(profile, {settings.modifiers | kModCtrlBothHands, settings.virtual_key});
    } else {
      ClearSwitchHotkey(profile);
    }
  }
  Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    hkcu.SetValue(kProgramKey, "HotkeyModifiers", RegValue::Dword(settings.modifiers));
    hkcu.SetValue(kProgramKey, "HotkeyVirtual", RegValue::Dword(settings.virtual_key));
    hkcu.SetValue(kProgramKey, "EnableIMMHotkey", RegValue::Dword(settings.enabled ? 1 : 0));
    return true;
  });
}

}  // namespace windows_ime
