/*
 * Reads, writes and clears the user's hotkey that switches straight to the input method. The
 * profile's text service decides which of two registry lists is used: the direct-switch list,
 * whose entries hold text values and are owned through CLSID and Profile, or the IMM hotkey list,
 * whose entries hold 4-byte binary values and are owned through the target layout. MakeRoom serves
 * both writers: inside one Registry::Default().Edit call it chooses an id and deletes conflicting
 * entries. The IMM path also registers the hotkey with the system and loads affected layouts
 * again. LoadHotkeySettings and SaveHotkeySettings sit on top and also keep a copy under
 * kProgramKey.
 */
#include "windows_ime/switch_hotkey.h"

#include <algorithm>
#include <functional>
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

// Entry subkeys are named by their id as text, and MakeRoom turns names back into ids with
// base::TextToNumber.
std::string IdName(std::uint32_t id) { return base::NumberToText(id); }

// Reads a string value and converts it with base::TextToNumber, because direct-switch entries
// store their keys as text.
std::uint32_t HexText(const RegistryHive& hive, const std::string& key, const char* name) {
  return base::TextToNumber(ReadText(hive, key, name));
}

// A 4-byte little-endian REG_BINARY number.
std::optional<std::uint32_t> ReadBinaryNumber(const RegistryHive& hive, const std::string& key,
                                              const char* name) {
  // Anything other than exactly four binary bytes gives nullopt, so comparing the result with a
  // number is false for such entries. Example: the bytes 11 00 00 00 give 0x11.
  auto value = hive.GetValue(key, name);
  if (!value || value->type != platform::RegType::kBinary || value->binary.size() != 4) {
    return std::nullopt;
  }
  const auto& b = value->binary;
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

// The inverse of ReadBinaryNumber, low byte first: 0x00000411 becomes the bytes 11 04 00 00.
RegValue BinaryNumber(std::uint32_t number) {
  return RegValue::Binary({std::uint8_t(number), std::uint8_t(number >> 8),
                           std::uint8_t(number >> 16), std::uint8_t(number >> 24)});
}

// A direct-switch entry belongs to the profile when its text service and profile are the
// profile's, compared as text without regard to case.
bool IsProfileEntry(const RegistryHive& hive, const std::string& key,
                    const InputMethodProfile& profile) {
  // The GUID text is compared without regard to case, so stored text in either letter case still
  // matches.
  return EqualsNoCase(ReadText(hive, key, "CLSID"), base::GuidToText(profile.clsid)) &&
         EqualsNoCase(ReadText(hive, key, "Profile"), base::GuidToText(profile.profile));
}

// What an entry of a hotkey list is to the hotkey being written.
struct Match {
  bool keys_equal = false;  // it holds the same modifiers and key
  bool mine = false;        // it belongs to the input method
};

// Only one field is meaningful. kept_id is set when an entry already matches both the keys and the
// owner; otherwise kept_id is empty and free_id is the id to write.
struct Room {
  std::optional<std::uint32_t> kept_id;  // the entry that already holds the hotkey
  std::uint32_t free_id = 0;             // else the id for the new entry
};

// Makes room in the hotkey list `parent` for the input method's hotkey. When entries of the
// input method already hold the same keys, the first of them stays and the others go.
// Otherwise every entry of an id in [first, last] that holds the same keys or belongs to the
// input method goes (`on_remove`, when given, sees each just before), and the new entry
// gets the first id of [first, last] without an entry, `when_full` when all have one.
Room MakeRoom(RegistryHive& hive, const char* parent, std::uint32_t first, std::uint32_t last,
              std::uint32_t when_full, const std::function<Match(const std::string&)>& match,
              const std::function<void(const std::string&)>& on_remove) {
  // Makes sure the list key exists, so the new entry can be written under it.
  hive.CreateKey(parent);
  auto key_of = [parent](const std::string& name) { return std::string(parent) + "\\" + name; };
  std::vector<std::string> same, stale;
  for (const std::string& name : hive.SubKeyNames(parent)) {
    const Match m = match(key_of(name));
    // An entry with the same keys that also belongs to the input method is already the wanted
    // hotkey. An entry with only one of the two conflicts with it.
    if (m.keys_equal && m.mine) {
      same.push_back(name);
    } else if (m.keys_equal || m.mine) {
      stale.push_back(name);
    }
  }
  Room room;
  if (!same.empty()) {
    // Extra matching entries are deleted wherever their ids lie, while stale entries are deleted
    // only inside [first, last].
    room.kept_id = base::TextToNumber(same.front());
    for (std::size_t i = 1; i < same.size(); ++i) hive.DeleteTree(key_of(same[i]));
    return room;
  }
  for (const std::string& name : stale) {
    const std::uint32_t id = base::TextToNumber(name);
    // Stale entries outside the range survive, even when they hold the same keys.
    if (id < first || id > last) continue;
    // on_remove runs before DeleteTree because it reads values of the entry.
    if (on_remove) on_remove(key_of(name));
    hive.DeleteTree(key_of(name));
  }
  // The scan runs after the deletions, so freed ids are reused. Example: with first=10 and
  // last=12, if only entries 10 and 12 remain, free_id is 11; if all three remain, free_id is
  // when_full.
  room.free_id = when_full;
  for (std::uint32_t id = first; id <= last; ++id) {
    if (!hive.KeyExists(key_of(IdName(id)))) {
      room.free_id = id;
      break;
    }
  }
  return room;
}

// when_full is kLastTsfHotkeyId here, so when the range is full the new values are written over
// the last id's entry.
std::uint32_t WriteTsfHotkey(const InputMethodProfile& profile, const Hotkey& hotkey) {
  bool written = Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    const Room room = MakeRoom(
        hkcu, kDirectSwitchKey, kFirstTsfHotkeyId, kLastTsfHotkeyId, kLastTsfHotkeyId,
        [&](const std::string& key) {
          return Match{HexText(hkcu, key, "Modifiers") == hotkey.modifiers &&
                           HexText(hkcu, key, "VirtualKey") == hotkey.virtual_key,
                       IsProfileEntry(hkcu, key, profile)};
        },
        nullptr);
    // This profile already holds the same hotkey, so nothing is written.
    if (room.kept_id) return true;
    const std::string key = std::string(kDirectSwitchKey) + "\\" + IdName(room.free_id);
    hkcu.SetValue(key, "CLSID", RegValue::Sz(base::GuidToText(profile.clsid)));
    hkcu.SetValue(key, "Profile", RegValue::Sz(base::GuidToText(profile.profile)));
    hkcu.SetValue(key, "PreservedKeyId", RegValue::Sz(kPreservedKeyId));
    hkcu.SetValue(key, "LangId", RegValue::Sz(base::NumberToText(kLanguageId)));
    hkcu.SetValue(key, "Modifiers", RegValue::Sz(base::NumberToText(hotkey.modifiers)));
    hkcu.SetValue(key, "VirtualKey", RegValue::Sz(base::NumberToText(hotkey.virtual_key)));
    return true;
  });
  // A false result from Edit is reported as an HRESULT built from kErrorBadDatabase.
  return written ? 0 : HresultFromError(platform::kErrorBadDatabase);
}

void ReloadLayout(std::uint32_t layout) {
  // Loads the layout again by its number text with kKlfReplaceLang. The IMM paths call this after
  // their entries change.
  platform::LoadKeyboardLayout(base::NumberToText(layout), platform::kKlfReplaceLang);
}

std::uint32_t RegisterImmHotkey(std::uint32_t id, const Hotkey& hotkey, std::uint32_t layout) {
  std::uint32_t error = 0;
  // On failure SetImmHotKey stores a system error code in `error`, which is returned as an
  // HRESULT. A return of 0 means success.
  if (platform::SetImmHotKey(id, hotkey.modifiers, hotkey.virtual_key, layout, &error)) return 0;
  return HresultFromError(error);
}

// The steps run in order. The first Edit only makes room. The hotkey is then registered with the
// system, and only if that succeeds does a second Edit write the entry; the result of that second
// Edit is ignored. When the range is full, kFirstImmHotkeyId is reused.
std::uint32_t WriteImmHotkey(const InputMethodProfile& profile, const Hotkey& hotkey) {
  const std::uint32_t layout = profile.layout;
  Room room;
  std::vector<std::uint32_t> freed_targets;
  bool opened = Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    room = MakeRoom(
        hkcu, kImmHotKeysKey, kFirstImmHotkeyId, kLastImmHotkeyId, kFirstImmHotkeyId,
        [&](const std::string& key) {
          // The entry belongs to the input method when its Target IME equals the profile's layout.
          // A missing or malformed value never matches.
          return Match{ReadBinaryNumber(hkcu, key, "Key Modifiers") == hotkey.modifiers &&
                           ReadBinaryNumber(hkcu, key, "Virtual Key") == hotkey.virtual_key,
                       ReadBinaryNumber(hkcu, key, "Target IME") == layout};
        },
        [&](const std::string& key) {
          // Collects the target layout of each conflicting entry just before it is deleted, so
          // that layout can be loaded again below.
          if (auto target = ReadBinaryNumber(hkcu, key, "Target IME")) {
            freed_targets.push_back(*target);
          }
        });
    return true;
  });
  if (!opened) return HresultFromError(platform::kErrorBadDatabase);
  // An existing matching entry is registered with the system again under its own id, and the
  // registry is not written.
  if (room.kept_id) return RegisterImmHotkey(*room.kept_id, hotkey, layout);

  // Plain layouts whose hotkey went away are loaded again, so that the system forgets it.
  // The language list is read only when there are such layouts.
  const std::vector<InputMethodProfile> languages =
      freed_targets.empty() ? std::vector<InputMethodProfile>{} : ReadLanguageProfiles(kLanguageId);
  for (std::uint32_t target : freed_targets) {
    // A freed target is loaded again only if it appears in the language list as a plain layout
    // with no text service.
    bool plain = std::any_of(languages.begin(), languages.end(), [&](const InputMethodProfile& r) {
      return InputMethodProfile::IsZero(r.clsid) && r.layout == target;
    });
    if (plain) ReloadLayout(target);
  }
  if (std::uint32_t result = RegisterImmHotkey(room.free_id, hotkey, layout); result != 0) {
    return result;
  }
  Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    const std::string key = std::string(kImmHotKeysKey) + "\\" + IdName(room.free_id);
    hkcu.SetValue(key, "Key Modifiers", BinaryNumber(hotkey.modifiers));
    hkcu.SetValue(key, "Virtual Key", BinaryNumber(hotkey.virtual_key));
    hkcu.SetValue(key, "Target IME", BinaryNumber(layout));
    return true;
  });
  // Loads the input method's own layout again after its new entry is written.
  ReloadLayout(layout);
  return 0;
}

bool UsesTextService(const InputMethodProfile& profile) {
  return !InputMethodProfile::IsZero(profile.clsid);
}

}  // namespace

std::uint32_t HresultFromError(std::uint32_t error) {
  // Positive values are taken as system error codes and mapped to 0x8007xxxx; zero and values with
  // the high bit already set pass through unchanged. Example: 2 becomes 0x80070002.
  if (static_cast<std::int32_t>(error) > 0) return 0x80070000u | (error & 0xFFFF);
  return error;
}

// Returns 1 when an entry of the profile is found, and -1 when none is. On the IMM path it returns
// 0 when the entry lacks a valid key value, and that value is set to 0. The first matching subkey
// is the one read.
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

// Deletes every entry of the profile in the chosen list, whatever its id. A missing list key makes
// the lambda return false, so `found` must be checked before `edited` to report the file-not-found
// HRESULT instead of the database one.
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
  // On the IMM path only, loads the layout again after its entries are removed.
  if (!tsf) ReloadLayout(profile.layout);
  return 0;
}

HotkeySettings LoadHotkeySettings() {
  HotkeySettings settings;
  const InputMethodProfile profile = GetInputMethodProfile();
  // With no input method registered, the defaults of HotkeySettings are returned.
  if (profile.empty()) return settings;
  Hotkey hotkey;
  if (ReadSwitchHotkey(profile, &hotkey) != -1) {
    settings.modifiers = hotkey.modifiers;
    settings.virtual_key = hotkey.virtual_key;
    // Whether the hotkey is enabled comes from the kModCtrl bit of the stored modifiers, not from
    // a separate flag.
    settings.enabled = (hotkey.modifiers & kModCtrl) != 0;
  } else {
    settings.enabled = false;
    // With no stored hotkey, the values last saved under kProgramKey are offered, with the hotkey
    // disabled.
    settings.modifiers =
        base::RegistryNumber(platform::Hive::kCurrentUser, kProgramKey, "HotkeyModifiers", 0);
    settings.virtual_key = base::RegistryNumber(platform::Hive::kCurrentUser, kProgramKey,
                                                "HotkeyVirtual", kDefaultVirtualKey);
  }
  return settings;
}

void SaveHotkeySettings(const HotkeySettings& settings) {
  // A zero virtual key counts as no hotkey, and nothing is saved, not even the program's own copy.
  if (settings.virtual_key == 0) return;
  const InputMethodProfile profile = GetInputMethodProfile();
  if (!profile.empty()) {
    if (settings.enabled) {
      // kModCtrlBothHands is added to the chosen modifiers. Neither this result nor
      // ClearSwitchHotkey's is checked.
      WriteSwitchHotkey(profile, {settings.modifiers | kModCtrlBothHands, settings.virtual_key});
    } else {
      ClearSwitchHotkey(profile);
    }
  }
  // The program's copy is written in every case past the zero check, even when no input method is
  // registered. It stores the modifiers without kModCtrlBothHands.
  Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    hkcu.SetValue(kProgramKey, "HotkeyModifiers", RegValue::Dword(settings.modifiers));
    hkcu.SetValue(kProgramKey, "HotkeyVirtual", RegValue::Dword(settings.virtual_key));
    hkcu.SetValue(kProgramKey, "EnableIMMHotkey", RegValue::Dword(settings.enabled ? 1 : 0));
    return true;
  });
}

}  // namespace windows_ime
