// The system's input method facilities: keyboard layouts, the default input language,
// text-service language profiles and IMM hotkeys.
//
// Linux has nothing these calls could act on. Its implementation records what was asked
// in the registry store, under HKEY_CURRENT_USER\Software\TovirInput\SystemRecord (see
// README.md), so that the registry algorithms built on them run unchanged and their
// effect can be inspected.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Flags of LoadKeyboardLayout (the numbers of the Windows KLF_ flags).
inline constexpr std::uint32_t kKlfActivate = 0x00000001;
inline constexpr std::uint32_t kKlfReorder = 0x00000008;
inline constexpr std::uint32_t kKlfReplaceLang = 0x00000010;

// System error codes the Linux implementation reports.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
// The registry store could not be written (its hive file does not parse).
inline constexpr std::uint32_t kErrorBadDatabase = 1009;

// The key under HKEY_CURRENT_USER where the Linux implementation records the calls.
inline constexpr const char kSystemRecordKey[] = "Software\\TovirInput\\SystemRecord";

// Loads the keyboard layout named by eight hexadecimal digits ("E0200804") with the KLF_
// flags; returns its handle, 0 when it cannot be loaded. A layout below 0x10000 has the
// handle L × 0x10001 (its language in both halves).
// Recorded: subkey "KeyboardLayouts\<name>" with "Flags" (the flags of the last load,
// dword).
std::uint32_t LoadKeyboardLayout(std::string_view name, std::uint32_t flags);

// Makes the layout handle the default input language (SPI_SETDEFAULTINPUTLANG).
// Recorded: value "DefaultInputLanguage" (dword).
bool SetDefaultInputLanguage(std::uint32_t layout);

// The text-service input processor profiles object. GUIDs are given in their braced text
// form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
class InputProcessorProfiles {
 public:
  virtual ~InputProcessorProfiles() = default;
  // Recorded: subkey "TextServices\<clsid>\0x<language %08X>\<profile>", value "Enabled"
  // (dword 1 or 0).
  virtual bool EnableLanguageProfile(const std::string& clsid, std::uint16_t language,
                                     const std::string& profile, bool enable) = 0;
  // Recorded: subkey "DefaultLanguageProfiles\0x<language %08X>", values "CLSID" and
  // "Profile" (strings).
  virtual bool SetDefaultLanguageProfile(std::uint16_t language, const std::string& clsid,
                                         const std::string& profile) = 0;
};

// The profiles object; null when it cannot be created.
std::unique_ptr<InputProcessorProfiles> CreateInputProcessorProfiles();

// Registers an IMM hotkey (ImmSetHotKey): id, modifier bits, virtual key and the target
// layout handle. On failure `error` receives the system error code: the target must be
// an IME layout (handle 0xE000xxxx to 0xEFFFxxxx), else kErrorInvalidParameter.
// Recorded: subkey "ImmHotKeys\<id %08X>" with "Modifiers", "VirtualKey" and "Target"
// (dwords).
bool SetImmHotKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t virtual_key,
                  std::uint32_t layout, std::uint32_t* error);

}  // namespace platform
