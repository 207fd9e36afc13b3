// The input method's direct-switch hotkey: Ctrl, optionally with Alt or Shift, plus one
// key. A text-service profile (text service set) has a TSF direct-switch hotkey, a plain
// IMM IME an IMM hotkey; the program keeps its own copy of the choice as well.
//
//   HKCU Software\Microsoft\CTF\DirectSwitchHotkeys\<id %08X>, ids 0x1000 to 0x2000:
//        "CLSID", "Profile", "PreservedKeyId", "LangId", "Modifiers", "VirtualKey" (strings)
//   HKCU Control Panel\Input Method\Hot Keys\<id %08X>, ids 0x100 to 0x11F:
//        "Key Modifiers", "Virtual Key", "Target IME" (4-byte little-endian binaries)
//   HKCU Software\TovirInput: "HotkeyModifiers", "HotkeyVirtual", "EnableIMMHotkey" (dwords)
#pragma once

#include <cstdint>

#include "windows_ime/input_method_profile.h"

namespace windows_ime {

// Modifier bits (the IMM encoding).
inline constexpr std::uint32_t kModAlt = 0x0001;
inline constexpr std::uint32_t kModCtrl = 0x0002;
inline constexpr std::uint32_t kModShift = 0x0004;
inline constexpr std::uint32_t kModRight = 0x4000;
inline constexpr std::uint32_t kModLeft = 0x8000;
// Added to the hotkey field's modifiers when registering: Ctrl, either hand.
inline constexpr std::uint32_t kModCtrlBothHands = kModCtrl | kModRight | kModLeft;

// VK_OEM_7, the key the field shows when nothing is stored.
inline constexpr std::uint32_t kDefaultVirtualKey = 222;

inline constexpr const char kDirectSwitchKey[] = "Software\\Microsoft\\CTF\\DirectSwitchHotkeys";
inline constexpr const char kImmHotKeysKey[] = "Control Panel\\Input Method\\Hot Keys";
inline constexpr const char kProgramKey[] = "Software\\TovirInput";
inline constexpr const char kPreservedKeyId[] = "{D4A7C2E8-1B93-4F56-8E0A-3C7B5D9F2E61}";
inline constexpr std::uint32_t kFirstTsfHotkeyId = 0x1000;
inline constexpr std::uint32_t kLastTsfHotkeyId = 0x2000;
inline constexpr std::uint32_t kFirstImmHotkeyId = 0x100;
inline constexpr std::uint32_t kLastImmHotkeyId = 0x11F;

// The HRESULT of a system error: e > 0 gives 0x80070000 | (e & 0xFFFF).
std::uint32_t HresultFromError(std::uint32_t error);

struct Hotkey {
  std::uint32_t modifiers = 0;
  std::uint32_t virtual_key = 0;
};

// The input method's hotkey: -1 when it has none; 1 when found (0 when an IMM entry was
// found whose keys cannot be read).
int ReadSwitchHotkey(const InputMethodProfile& profile, Hotkey* hotkey);
// Registers the hotkey (modifiers with the Ctrl bits) for the input method, replacing its
// other hotkeys and those of other input methods on the same keys. 0, or an HRESULT when
// the registration or its key fails.
std::uint32_t WriteSwitchHotkey(const InputMethodProfile& profile, const Hotkey& hotkey);
// Removes every hotkey of the input method. 0, or an HRESULT when the key cannot be opened.
std::uint32_t ClearSwitchHotkey(const InputMethodProfile& profile);

// What the settings window shows and stores: the check box, and the field's key with its
// modifiers (without Ctrl, which the label implies).
struct HotkeySettings {
  bool enabled = false;
  std::uint32_t modifiers = 0;
  std::uint32_t virtual_key = kDefaultVirtualKey;
};

// The window's load: the system's hotkey when there is one, else the program's values.
HotkeySettings LoadHotkeySettings();
// The window's confirm: registers or clears the system's hotkey (when the input method is
// registered) and stores the program's values. Nothing is written when the key is 0.
void SaveHotkeySettings(const HotkeySettings& settings);

}  // namespace windows_ime
