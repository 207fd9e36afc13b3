// The input method as the system knows it: a keyboard layout whose IME file is
// "TovirInput.ime" and a text-service language profile for Chinese (PRC). Finds its
// identity in the registry and makes it the user's default input method, first in the
// lists the system keeps for the language.
//
// Registry places (HKLM, HKCU of the registry store):
//   HKLM SYSTEM\CurrentControlSet\Control\Keyboard Layouts\<layout %08X>  "Ime File"
//   HKLM SOFTWARE\Microsoft\CTF\TIP\<clsid>\LanguageProfile\0x<L %08X>\<profile>
//        "SubstituteLayout" ("0x" and eight hexadecimal digits)
//   HKCU Software\Microsoft\CTF\Assemblies\0X<L %08X>\<keyboard category>
//        "Default", "Profile", "KeyboardLayout"
//   HKCU Software\Microsoft\CTF\SortOrder\AssemblyItem\0X<L %08X>\<keyboard category>\<n %08u>
//        "CLSID", "Profile", "KeyboardLayout"
//   HKCU Keyboard Layout\Preload  "1", "2", ... (layouts as "%08X")
//   HKCU Control Panel\International\User Profile  "InputMethodOverride", "Languages",
//        and per language tag one dword per input method, "<L %04X>:<clsid><profile>"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/shared_ops.h"

namespace windows_ime {

inline constexpr std::uint16_t kLanguageId = 0x0804;
inline constexpr const char kImeFileName[] = "TovirInput.ime";
inline constexpr base::Guid kTextServiceClsid = {
    0x5C1E9A37, 0x0D42, 0x4B8E, {0x9F, 0x61, 0x2A, 0x7D, 0x3C, 0x8B, 0x4E, 0x10}};
inline constexpr base::Guid kLanguageProfileGuid = {
    0x8E3F2B91, 0x4C6A, 0x4D17, {0xA2, 0xE5, 0x6B, 0x9C, 0x0F, 0x1D, 0x7A, 0x34}};
// GUID_TFCAT_TIP_KEYBOARD.
inline constexpr base::Guid kKeyboardCategory = {
    0x34745C63, 0xB2F0, 0x4784, {0x8B, 0x67, 0x5E, 0x12, 0xC8, 0x70, 0x1A, 0x31}};

inline constexpr const char kKeyboardLayoutsKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Keyboard Layouts";
inline constexpr const char kTextServicesKey[] = "SOFTWARE\\Microsoft\\CTF\\TIP";
inline constexpr const char kPreloadKey[] = "Keyboard Layout\\Preload";
inline constexpr const char kUserProfileKey[] = "Control Panel\\International\\User Profile";

// One input method of a language.
struct InputMethodProfile {
  std::uint32_t layout = 0;  // keyboard layout handle; 0 when none
  base::Guid clsid;          // text service; all zero for a plain layout or IMM IME
  base::Guid profile;        // language profile; all zero likewise
  std::uint16_t language = kLanguageId;

  // Neither a layout nor a text service.
  bool empty() const { return layout == 0 && IsZero(clsid); }
  static bool IsZero(const base::Guid& guid) { return guid == base::Guid{}; }
};

// The same input method: equal text services and profiles and, for a plain layout (no
// text service), equal layouts.
bool SameInputMethod(const InputMethodProfile& a, const InputMethodProfile& b);

// A layout whose high 16 bits equal its low 16 bits (L × 0x10001) becomes L.
std::uint32_t NormaliseLayout(std::uint32_t layout);

// "HKCU Software\Microsoft\CTF\Assemblies\0X<L>\<keyboard category>".
std::string AssembliesKey(std::uint16_t language);
// "HKCU Software\Microsoft\CTF\SortOrder\AssemblyItem\0X<L>\<keyboard category>".
std::string SortOrderKey(std::uint16_t language);
// The DWORD value name of an input method in a language's user profile key:
// "<L %04X>:<clsid><profile>".
std::string UserProfileValueName(std::uint16_t language, const base::Guid& clsid,
                                 const base::Guid& profile);

// The layout handle of the IMM IME whose IME file is "TovirInput.ime" (compared without
// regard to case); 0 when none is registered.
std::uint32_t FindInputMethodLayout();

// The input method's own record: on Windows 8 and later it always has the text service;
// it has the layout (completed) when the IME file is registered.
InputMethodProfile GetInputMethodProfile();

// The input methods of `language` in the user's order, without later duplicates.
std::vector<InputMethodProfile> ReadLanguageProfiles(std::uint16_t language);
// The preload list's layouts that belong to `language`, completed.
std::vector<InputMethodProfile> ReadPreloadList(std::uint16_t language);

// Makes the input method (text service, profile, layout) the default of `language` and
// first in its lists. Always 0: failures of single calls are skipped.
int MakeDefaultInputMethod(const base::Guid& clsid, const base::Guid& profile, std::uint32_t layout,
                           std::uint16_t language);

// Writing the lists (Windows 8 and later: the preload list and the text-service sort
// order; before: the preload list only). WritePreloadList gives 0, or E_FAIL when the
// preload key cannot be written.
void WriteLanguageList(std::vector<InputMethodProfile> list, std::uint16_t language);
std::uint32_t WritePreloadList(const std::vector<InputMethodProfile>& list, std::uint16_t language);

inline constexpr std::uint32_t kEFail = 0x80004005;

}  // namespace windows_ime
