/*
 * Reads and writes which input methods each language offers, and in what order, in the current
 * user's and the machine's registry hives. On major version 6 and later the list comes from the
 * text-service sort order; on earlier versions, or when the sort order is empty, it comes from the
 * numbered preload values. Complete links a plain layout to the text service that substitutes it,
 * and a text service back to its layout, through the machine hive's SubstituteLayout values.
 * MakeDefaultInputMethod loads the layout, sets the language's assembly and default profile, and
 * updates the user profile's language lists. It then puts the method first and writes the list
 * back through WriteLanguageList or WritePreloadList, which rewrite the preload values and, where
 * used, the sort order.
 */
#include "windows_ime/input_method_profile.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/input_method_system.h"
#include "platform/os_version.h"
#include "platform/registry.h"
#include "windows_ime/registry_text.h"

namespace windows_ime {
namespace {

using platform::Hive;
using platform::Registry;
using platform::RegistryHive;
using platform::RegValue;

// When both Default and Profile of an assembly hold this text, MakeDefaultInputMethod leaves the
// assembly untouched.
constexpr char kZeroGuidText[] = "{00000000-0000-0000-0000-000000000000}";

// The first two checks go by the major version number alone; the third also takes the minor number
// into account.
bool IsXp() { return platform::GetOsVersion().major < 6; }
bool IsVistaOrLater() { return platform::GetOsVersion().major >= 6; }
bool IsWindows8OrLater() { return platform::OsVersionAtLeast(6, 2); }

std::string LanguageProfileKey(const base::Guid& clsid, std::uint32_t language,
                               const base::Guid& profile) {
  // Example: language 0x0804 is formatted as 0x00000804 between the two GUIDs.
  return base::FormatText("%s\\%s\\LanguageProfile\\0x%08X\\%s", kTextServicesKey,
                          base::GuidToText(clsid).c_str(), language,
                          base::GuidToText(profile).c_str());
}

// The number of a "SubstituteLayout" value: "0x" and eight hexadecimal digits; nothing for
// a value of another length.
std::optional<std::uint32_t> SubstituteLayout(const RegistryHive& hklm, const std::string& key) {
  const std::string text = ReadText(hklm, key, "SubstituteLayout");
  // The first two characters are skipped without being checked, and TextToNumber converts the
  // eight after them.
  if (text.size() != 10) return std::nullopt;
  return base::TextToNumber(std::string_view(text).substr(2));
}

// Fills in what the machine hive tells about a record of language kLanguageId: the text
// service that substitutes a plain layout, or the layout a text service substitutes.
void Complete(const RegistryHive& hklm, InputMethodProfile* record) {
  const std::uint16_t language = kLanguageId;
  // A record with a layout but no text service looks for a text service. A record with a text
  // service and a layout below 0x10000 looks for its layout instead. Every other record stays as
  // it is.
  if (record->layout != 0 && InputMethodProfile::IsZero(record->clsid)) {
    // A text service that stands in for this layout.
    const std::uint32_t layout = NormaliseLayout(record->layout);
    // Profiles are listed under the layout's low word: layout 0xE0010804 looks under
    // \LanguageProfile\0x00000804.
    const std::string profiles_of =
        base::FormatText("\\LanguageProfile\\0x%08X", record->layout & 0xFFFF);
    for (const std::string& clsid_text : hklm.SubKeyNames(kTextServicesKey)) {
      const std::string language_key =
          std::string(kTextServicesKey) + "\\" + clsid_text + profiles_of;
      for (const std::string& profile_text : hklm.SubKeyNames(language_key)) {
        auto substitute = SubstituteLayout(hklm, language_key + "\\" + profile_text);
        // Layouts are compared normalised, so a substitute written as 0x08040804 matches layout
        // 0x0804.
        if (!substitute || NormaliseLayout(*substitute) != layout) continue;
        base::Guid clsid, profile;
        if (!base::TextToGuid(clsid_text, &clsid) || !base::TextToGuid(profile_text, &profile)) {
          continue;
        }
        record->clsid = clsid;
        record->profile = profile;
        // The first match in the order that SubKeyNames returns wins.
        return;
      }
    }
  } else if (record->layout < 0x10000 && !InputMethodProfile::IsZero(record->clsid)) {
    // The layout that the text service substitutes.
    auto substitute =
        SubstituteLayout(hklm, LanguageProfileKey(record->clsid, language, record->profile));
    // Without a readable SubstituteLayout value, the layout stays unchanged.
    if (substitute) record->layout = NormaliseLayout(*substitute);
  }
}

// The values of the preload list, "1", "2", ... until one is missing, as they are written.
std::vector<std::string> PreloadTexts(const RegistryHive& hkcu) {
  std::vector<std::string> texts;
  // Numbering starts at 1 and stops at the first gap or the first value that is not text, so
  // values after a gap are never read.
  for (int n = 1;; ++n) {
    auto value = hkcu.GetValue(kPreloadKey, std::to_string(n));
    if (!value || !IsText(*value)) break;
    texts.push_back(value->text);
  }
  return texts;
}

// The same layouts as numbers.
std::vector<std::uint32_t> PreloadLayouts(const RegistryHive& hkcu) {
  std::vector<std::uint32_t> layouts;
  for (const std::string& text : PreloadTexts(hkcu)) layouts.push_back(base::TextToNumber(text));
  return layouts;
}

// Replaces every value of the preload list (creating its key) by `texts` as "1", "2", ...
void RewritePreload(RegistryHive& hkcu, const std::vector<std::string>& texts) {
  hkcu.CreateKey(kPreloadKey);
  // All existing values are deleted first, so no old numbered entry beyond the new count remains.
  for (const auto& [name, value] : hkcu.Values(kPreloadKey)) hkcu.DeleteValue(kPreloadKey, name);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    hkcu.SetValue(kPreloadKey, std::to_string(i + 1), RegValue::Sz(texts[i]));
  }
}

bool BelongsTo(std::uint32_t layout, std::uint16_t language) {
  // True when every bit of the layout's low word is also set in the language. Example: 0x04090804
  // belongs to 0x0804, and so does any layout whose low word is 0.
  const std::uint32_t low = layout & 0xFFFF;
  return (low & language) == low;
}

std::vector<InputMethodProfile> PreloadList(const RegistryHive& hkcu, const RegistryHive& hklm,
                                            std::uint16_t language) {
  std::vector<InputMethodProfile> list;
  for (std::uint32_t layout : PreloadLayouts(hkcu)) {
    if (!BelongsTo(layout, language)) continue;
    InputMethodProfile record;
    // Layouts are stored normalised, so 0x08040804 becomes 0x0804.
    record.layout = NormaliseLayout(layout);
    record.language = language;
    Complete(hklm, &record);
    list.push_back(record);
  }
  return list;
}

// The first occurrence keeps its place, and the order of the kept records is unchanged.
void RemoveLaterDuplicates(std::vector<InputMethodProfile>* list) {
  std::vector<InputMethodProfile> kept;
  for (const InputMethodProfile& record : *list) {
    bool seen = std::any_of(kept.begin(), kept.end(), [&](const InputMethodProfile& k) {
      return SameInputMethod(k, record);
    });
    if (!seen) kept.push_back(record);
  }
  *list = std::move(kept);
}

std::vector<InputMethodProfile> LanguageProfiles(const RegistryHive& hkcu, const RegistryHive& hklm,
                                                 std::uint16_t language) {
  std::vector<InputMethodProfile> list;
  if (IsXp()) {
    list = PreloadList(hkcu, hklm, language);
  } else {
    const std::string sort_order = SortOrderKey(language);
    // Items are read in the order SubKeyNames gives them; a missing KeyboardLayout value counts as
    // 0.
    for (const std::string& item : hkcu.SubKeyNames(sort_order)) {
      const std::string key = sort_order + "\\" + item;
      InputMethodProfile record;
      base::TextToGuid(ReadText(hkcu, key, "CLSID"), &record.clsid);
      base::TextToGuid(ReadText(hkcu, key, "Profile"), &record.profile);
      record.layout = NormaliseLayout(ReadDword(hkcu, key, "KeyboardLayout", 0));
      record.language = language;
      Complete(hklm, &record);
      list.push_back(record);
    }
    // An empty sort order falls back to the preload list, as on earlier versions.
    if (list.empty()) list = PreloadList(hkcu, hklm, language);
  }
  RemoveLaterDuplicates(&list);
  return list;
}

void LoadLayout(std::uint32_t layout, std::uint32_t flags) {
  platform::LoadKeyboardLayout(base::NumberToText(layout), flags);
}

// Moves the input method to the front of every "zh-Hans" language of the user profile.
void PutFirstInUserLanguages(RegistryHive& hkcu, std::uint16_t language, const std::string& name) {
  auto languages = hkcu.GetValue(kUserProfileKey, "Languages");
  if (!languages) return;
  std::vector<std::string> tags = languages->type == platform::RegType::kMultiSz
                                      ? languages->strings
                                      : std::vector<std::string>{languages->text};
  // The language's value names start with its four hex digits and a colon, e.g. "0804:".
  const std::string prefix = base::FormatText("%04X:", language);
  for (const std::string& tag : tags) {
    // Only language tags that contain zh-Hans are changed.
    if (tag.find("zh-Hans") == std::string::npos) continue;
    const std::string key = std::string(kUserProfileKey) + "\\" + tag;
    if (!hkcu.KeyExists(key)) continue;
    const std::uint32_t position = ReadDword(hkcu, key, name, 0);
    // A method already at position 1 needs no change.
    if (position == 1) continue;
    for (const auto& [value_name, value] : hkcu.Values(key)) {
      if (value.type != platform::RegType::kDword || EqualsNoCase(value_name, name) ||
          !StartsWithNoCase(value_name, prefix)) {
        continue;
      }
      // When the method had a position, only the entries at or above it move down by one; e.g.
      // from position 3, entries 1 and 2 become 2 and 3 while entry 4 stays. When it had none (0),
      // every entry of the language moves down.
      if (position != 0 && value.dword > position) continue;
      hkcu.SetValue(key, value_name, RegValue::Dword(value.dword + 1));
    }
    // The method then takes position 1.
    hkcu.SetValue(key, name, RegValue::Dword(1));
  }
}

}  // namespace

bool SameInputMethod(const InputMethodProfile& a, const InputMethodProfile& b) {
  if (a.clsid != b.clsid || a.profile != b.profile) return false;
  // Records with the same text service and profile are the same method. Plain layouts, whose CLSID
  // is zero, must also share the layout number.
  return !InputMethodProfile::IsZero(a.clsid) || a.layout == b.layout;
}

std::uint32_t NormaliseLayout(std::uint32_t layout) {
  // Example: 0x08040804 becomes 0x0804, while 0xE0010804 is kept whole.
  return (layout >> 16) == (layout & 0xFFFF) ? layout & 0xFFFF : layout;
}

std::string AssembliesKey(std::uint16_t language) {
  // The language is written as eight hex digits after "0X", e.g. 0X00000804.
  return base::FormatText("Software\\Microsoft\\CTF\\Assemblies\\0X%08X\\%s", language,
                          base::GuidToText(kKeyboardCategory).c_str());
}

std::string SortOrderKey(std::uint16_t language) {
  return base::FormatText("Software\\Microsoft\\CTF\\SortOrder\\AssemblyItem\\0X%08X\\%s", language,
                          base::GuidToText(kKeyboardCategory).c_str());
}

std::string UserProfileValueName(std::uint16_t language, const base::Guid& clsid,
                                 const base::Guid& profile) {
  std::string name = base::FormatText("%04X:%s%s", language, base::GuidToText(clsid).c_str(),
                                      base::GuidToText(profile).c_str());
  if (name.size() > 127) name.resize(127);
  return name;
}

namespace {

// The layout whose IME file is "TovirInput.ime", compared without regard to case; 0 when none.
std::uint32_t ImeFileLayout(const RegistryHive& hklm) {
  for (const std::string& name : hklm.SubKeyNames(kKeyboardLayoutsKey)) {
    const std::string key = std::string(kKeyboardLayoutsKey) + "\\" + name;
    // The first layout whose "Ime File" matches wins, and its key name is converted to the layout
    // number.
    if (EqualsNoCase(ReadText(hklm, key, "Ime File"), kImeFileName)) {
      return base::TextToNumber(name);
    }
  }
  return 0;
}

}  // namespace

std::uint32_t FindInputMethodLayout() {
  return ImeFileLayout(Registry::Default().Read(Hive::kLocalMachine));
}

InputMethodProfile GetInputMethodProfile() {
  InputMethodProfile record;
  // On version 6.2 and later the record names kTextServiceClsid and kLanguageProfileGuid; on
  // earlier versions it holds only the layout.
  if (IsWindows8OrLater()) {
    record.clsid = kTextServiceClsid;
    record.profile = kLanguageProfileGuid;
  }
  // One read of the machine hive serves the layout scan and the completion.
  const RegistryHive hklm = Registry::Default().Read(Hive::kLocalMachine);
  record.layout = ImeFileLayout(hklm);
  // With no matching layout, the record is returned without completion.
  if (record.layout != 0) Complete(hklm, &record);
  return record;
}

std::vector<InputMethodProfile> ReadLanguageProfiles(std::uint16_t language) {
  Registry registry = Registry::Default();
  return LanguageProfiles(registry.Read(Hive::kCurrentUser), registry.Read(Hive::kLocalMachine),
                          language);
}

std::vector<InputMethodProfile> ReadPreloadList(std::uint16_t language) {
  Registry registry = Registry::Default();
  return PreloadList(registry.Read(Hive::kCurrentUser), registry.Read(Hive::kLocalMachine),
                     language);
}

int MakeDefaultInputMethod(const base::Guid& clsid, const base::Guid& profile, std::uint32_t layout,
                           std::uint16_t language) {
  Registry registry = Registry::Default();
  const std::string clsid_text = base::GuidToText(clsid);
  const std::string profile_text = base::GuidToText(profile);

  // 1. The layout becomes the default input language.
  if (layout != 0) {
    const std::uint32_t loaded = platform::LoadKeyboardLayout(
        base::NumberToText(layout), platform::kKlfActivate | platform::kKlfReorder);
    // A failed load (0) leaves the default input language unchanged.
    if (loaded != 0) platform::SetDefaultInputLanguage(loaded);
  }
  // 2. The text-service assembly of the language, unless it was deliberately zeroed.
  if (IsVistaOrLater()) {
    const std::string key = AssembliesKey(language);
    registry.Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
      // The lambda makes no change before it returns false.
      if (EqualsNoCase(ReadText(hkcu, key, "Default"), kZeroGuidText) &&
          EqualsNoCase(ReadText(hkcu, key, "Profile"), kZeroGuidText)) {
        return false;
      }
      hkcu.SetValue(key, "Default", RegValue::Sz(clsid_text));
      hkcu.SetValue(key, "Profile", RegValue::Sz(profile_text));
      // The layout written holds the language in both words: 0x0804 gives 0x08040804.
      hkcu.SetValue(key, "KeyboardLayout", RegValue::Dword(language * 0x10001u));
      return true;
    });
  }
  // 3. The default language profile and the user profile's language lists.
  const bool windows8 = IsWindows8OrLater();
  if (windows8) {
    if (auto profiles = platform::CreateInputProcessorProfiles()) {
      profiles->EnableLanguageProfile(clsid_text, language, profile_text, true);
      profiles->SetDefaultLanguageProfile(language, clsid_text, profile_text);
    }
    const std::string name = UserProfileValueName(language, clsid, profile);
    registry.Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
      // The override is replaced only when the value already exists; it is never created.
      if (hkcu.GetValue(kUserProfileKey, "InputMethodOverride")) {
        hkcu.SetValue(kUserProfileKey, "InputMethodOverride", RegValue::Sz(name));
      }
      PutFirstInUserLanguages(hkcu, language, name);
      return true;
    });
  }
  // 4. First in the language's list.
  InputMethodProfile first;
  first.layout = layout;
  first.language = language;
  if (windows8) {
    std::vector<InputMethodProfile> list = ReadLanguageProfiles(language);
    // On version 6.2 and later, the first record with the same text service is removed, whatever
    // its profile, and then the new record is put first.
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const InputMethodProfile& r) { return r.clsid == clsid; });
    if (same != list.end()) list.erase(same);
    first.clsid = clsid;
    first.profile = profile;
    list.insert(list.begin(), first);
    WriteLanguageList(std::move(list), language);
  } else {
    std::vector<InputMethodProfile> list = ReadPreloadList(language);
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const InputMethodProfile& r) { return r.layout == layout; });
    if (same != list.end()) list.erase(same);
    list.insert(list.begin(), first);
    WritePreloadList(list, language);
  }
  return 0;
}

void WriteLanguageList(std::vector<InputMethodProfile> list, std::uint16_t language) {
  // Duplicates are dropped first, so the preload values and the sort order list each method once.
  RemoveLaterDuplicates(&list);
  const bool xp = IsXp();
  Registry::Default().Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    // The preload list: the language's input methods first, then the other languages'.
    std::vector<std::string> preload;
    std::set<std::uint32_t> taken;
    auto add = [&](std::uint32_t number) {
      // Zero, and any number already added, are skipped, so a number's first occurrence keeps its
      // place.
      if (number != 0 && taken.insert(number).second) preload.push_back(base::NumberToText(number));
    };
    for (const InputMethodProfile& record : list) {
      // A text-service record contributes its language number; a plain record contributes its
      // layout.
      add(InputMethodProfile::IsZero(record.clsid) ? record.layout : record.language);
    }
    for (std::uint32_t layout : PreloadLayouts(hkcu)) {
      // Other languages' entries follow this language's, in their old order and normalised.
      if ((layout & 0xFFFF) != language) add(NormaliseLayout(layout));
    }
    RewritePreload(hkcu, preload);
    // On major version 5 and earlier, only the preload list is written.
    if (xp) return true;
    // The text-service sort order of the language.
    const std::string sort_order = SortOrderKey(language);
    hkcu.CreateKey(sort_order);
    for (const std::string& item : hkcu.SubKeyNames(sort_order)) {
      // All old items are deleted so that the new numbering starts afresh at 00000000.
      hkcu.DeleteTree(sort_order + "\\" + item);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      const InputMethodProfile& record = list[i];
      const std::string key = sort_order + "\\" + base::FormatText("%08u", unsigned(i));
      std::uint32_t layout = 0;
      if (InputMethodProfile::IsZero(record.clsid)) {
        // Plain layouts are written in full form, so 0x0804 becomes 0x08040804; text-service
        // records write 0.
        layout = record.layout < 0x10000 ? record.layout * 0x10001u : record.layout;
      }
      hkcu.SetValue(key, "CLSID", RegValue::Sz(base::GuidToText(record.clsid)));
      hkcu.SetValue(key, "Profile", RegValue::Sz(base::GuidToText(record.profile)));
      hkcu.SetValue(key, "KeyboardLayout", RegValue::Dword(layout));
    }
    return true;
  });
  for (const InputMethodProfile& record : list) {
    // Once the registry is written, each plain layout is loaded again with the reorder and
    // replace-language flags.
    if (InputMethodProfile::IsZero(record.clsid) && record.layout != 0) {
      LoadLayout(record.layout, platform::kKlfReorder | platform::kKlfReplaceLang);
    }
  }
}

std::uint32_t WritePreloadList(const std::vector<InputMethodProfile>& list,
                               std::uint16_t language) {
  Registry registry = Registry::Default();
  // The layouts the records stand for, looked up before the preload key is locked.
  std::vector<std::uint32_t> layouts;
  {
    const RegistryHive hklm = registry.Read(Hive::kLocalMachine);
    for (const InputMethodProfile& record : list) {
      std::uint32_t layout = record.layout;
      // A record without a layout takes the layout its text service substitutes, or 0 when none
      // can be read.
      if (layout == 0) {
        layout = SubstituteLayout(hklm, LanguageProfileKey(record.clsid, language, record.profile))
                     .value_or(0);
      }
      layouts.push_back(layout);
    }
  }
  bool written = registry.Edit(Hive::kCurrentUser, [&](RegistryHive& hkcu) {
    // The records' layouts first, then the other languages' values as they are written.
    std::vector<std::string> preload;
    for (std::uint32_t layout : layouts) {
      // Records whose layout is still 0 are left out.
      if (layout != 0) preload.push_back(base::NumberToText(layout));
    }
    for (const std::string& text : PreloadTexts(hkcu)) {
      // Other languages' entries keep their original text rather than a reformatted number.
      if ((base::TextToNumber(text) & 0xFFFF) != language) preload.push_back(text);
    }
    RewritePreload(hkcu, preload);
    return true;
  });
  // kEFail is returned only when Edit reports that it did not write.
  return written ? 0 : kEFail;
}

}  // namespace windows_ime
