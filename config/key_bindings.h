// Switch keys, key bindings and punctuation pairing of the "default" configuration: the
// settings of the advanced page that are not single values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "config/setting_catalogue.h"

namespace config {

// The keys of the ascii composer that switch between Chinese and English input.
inline constexpr const char kSwitchKeyControlL[] = "ascii_composer/switch_key/Control_L";
inline constexpr const char kSwitchKeyControlR[] = "ascii_composer/switch_key/Control_R";
inline constexpr const char kSwitchKeyShiftL[] = "ascii_composer/switch_key/Shift_L";
inline constexpr const char kSwitchKeyShiftR[] = "ascii_composer/switch_key/Shift_R";

// The seven switch-key radios, in the order the update tests them, and the commit box.
inline constexpr std::array<const char*, 7> kSwitchKeyRadios = {
    "radio_cnen_shift",  "radio_cnen_shift_l", "radio_cnen_shift_r", "radio_cnen_ctrl",
    "radio_cnen_ctrl_l", "radio_cnen_ctrl_r",  "radio_cnen_none"};
inline constexpr const char kCommitBox[] = "chk_commit_when_cn2en";

// The four stored strings.
struct SwitchKeys {
  std::string control_l, control_r, shift_l, shift_r;
  bool operator==(const SwitchKeys&) const = default;
};

// Reads the four strings (a missing key reads as "") and sets the radios and the commit box.
void LoadSwitchKeys(IControls& controls, const ConfigRef& config);
// The strings the checked radio and the commit box stand for, and whether the commit box
// is enabled with them.
SwitchKeys SwitchKeysFor(const IControls& controls, bool* commit_enabled);
// After a click on a radio or the commit box has settled: writes the four strings into
// `default` and enables or disables the commit box.
void UpdateSwitchKeys(IControls& controls, CustomSettings& default_settings);

// The key-binding controls by layout id (301 to 319; no control has 314 or 318, 319).
struct BindingControl {
  int id;
  const char* name;
  bool none;  // a "none" radio: stands for no binding of its group, never stored
};
inline constexpr std::array<BindingControl, 16> kBindingControls = {{
    {301, "toggle_ascii_punct", false},
    {302, "toggle_full_shape", false},
    {303, "paging_with_minus_equal", false},
    {304, "paging_with_brackets", false},
    {305, "paging_with_comma_period", false},
    {306, "paging_with_tab", false},
    {307, "select_with_shift_lr", false},
    {308, "select_with_ctrl_lr", false},
    {309, "select_with_semicolon_apostrophe", false},
    {310, "radio_23_none", true},
    {311, "toggle_schema", false},
    {312, "toggle_schema_slash", false},
    {313, "radio_wubipinyin_none", true},
    {315, "confirm_with_minus_equal", false},
    {316, "confirm_with_brackets", false},
    {317, "confirm_with_comma_period", false},
}};
inline constexpr int kFirstBindingId = 301;

// Bit (id - 301) for every binding control the window has that is checked.
std::uint32_t BindingMask(const IControls& controls);
// Reads "user_key_bindings/<name>" for each binding (a failed read keeps the layout's
// state), settles the two "none" radios, and returns the mask of what is then checked.
std::uint32_t LoadKeyBindings(IControls& controls, const ConfigRef& config);
// After a click on binding control `name`: a paging box and its confirm box exclude each
// other (checking one unchecks the other; unchecking changes nothing).
void ApplyExclusionRule(std::string_view name, IControls& controls);
// The partner of a paging/confirm box; nullptr for other controls.
const char* ExclusionPartner(std::string_view name);
// Writes "user_key_bindings/<name>" for every binding and "key_binder/bindings" as
// {__patch: ["key_bindings:/<name>", ...]} in id order. With no binding chosen the node
// becomes an empty list, which turns the shipped bindings off (an empty map would be dropped
// by the levers module and leave them on).
void WriteKeyBindingPatch(const IControls& controls, CustomSettings& default_settings);

// The two values of the punctuation patch, as key and YAML text: the paired tables or the
// plain ones.
std::array<std::pair<const char*, const char*>, 2> PunctuationPatch(bool paired);

// Punctuation pairing: includes the paired (or plain) punctuation tables into "default"
// through a patch of its own, on top of the saved customisation file.
void WritePunctuationPatch(bool paired);

}  // namespace config
