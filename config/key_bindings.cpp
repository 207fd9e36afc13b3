/*
 * Translates between the advanced page's controls and the stored settings of the default
 * configuration: the four switch-key strings, the per-binding booleans with the key_binder
 * bindings patch, and the punctuation includes. Loading reads config values and sets radios and
 * boxes. Updating reads the controls back and stages customisations in the default settings. For
 * switch keys, a load followed by an update writes strings that load back to the same radio and
 * commit state.
 */
#include "config/key_bindings.h"

namespace config {
namespace {

constexpr char kNoop[] = "noop";
constexpr char kClear[] = "clear";
constexpr char kCommitCode[] = "commit_code";

constexpr char kBindingsKey[] = "key_binder/bindings";
constexpr char kUserBindingPrefix[] = "user_key_bindings/";
constexpr char kBindingReferencePrefix[] = "key_bindings:/";

// The paging boxes and the confirm boxes that use the same keys.
constexpr std::array<std::pair<const char*, const char*>, 3> kExclusivePairs = {{
    {"paging_with_minus_equal", "confirm_with_minus_equal"},
    {"paging_with_brackets", "confirm_with_brackets"},
    {"paging_with_comma_period", "confirm_with_comma_period"},
}};

// The load rules, first match wins: which radio a set of stored strings shows.
const char* RadioFor(const SwitchKeys& k) {
  // Any value other than "noop" counts as an active key, including "" from a missing key. So an
  // unset configuration shows radio_cnen_ctrl, because both Control keys read as active.
  const bool cl = k.control_l != kNoop, cr = k.control_r != kNoop;
  const bool sl = k.shift_l != kNoop, sr = k.shift_r != kNoop;
  if (cl && cr) return "radio_cnen_ctrl";
  if (cl) return "radio_cnen_ctrl_l";
  if (cr) return "radio_cnen_ctrl_r";
  if (sl && sr) return "radio_cnen_shift";
  if (sl) return "radio_cnen_shift_l";
  if (sr) return "radio_cnen_shift_r";
  return "radio_cnen_none";
}

}  // namespace

void LoadSwitchKeys(IControls& controls, const ConfigRef& config) {
  SwitchKeys keys;
  config.GetString(kSwitchKeyControlL, &keys.control_l);
  config.GetString(kSwitchKeyControlR, &keys.control_r);
  config.GetString(kSwitchKeyShiftL, &keys.shift_l);
  config.GetString(kSwitchKeyShiftR, &keys.shift_r);
  const std::string_view chosen = RadioFor(keys);
  // Exactly one radio ends up checked, because chosen is always one of the seven names in
  // kSwitchKeyRadios.
  for (const char* radio : kSwitchKeyRadios) controls.SetChecked(radio, chosen == radio);
  controls.SetEnabled(kCommitBox, chosen != "radio_cnen_none");
  // The box shows checked unless some key stores "clear"; "noop", "commit_code" or any other
  // string leaves it checked.
  const bool any_clear = keys.control_l == kClear || keys.control_r == kClear ||
                         keys.shift_l == kClear || keys.shift_r == kClear;
  controls.SetChecked(kCommitBox, !any_clear);
}

SwitchKeys SwitchKeysFor(const IControls& controls, bool* commit_enabled) {
  // The same action string goes to every key the radio covers, and the other keys get "noop". For
  // example, radio_cnen_shift_l with the box unchecked gives {noop, noop, clear, noop} in
  // control_l, control_r, shift_l, shift_r order.
  const std::string v = controls.IsChecked(kCommitBox) ? kCommitCode : kClear;
  const std::string n = kNoop;
  *commit_enabled = true;
  if (controls.IsChecked("radio_cnen_shift")) return {n, n, v, v};
  if (controls.IsChecked("radio_cnen_shift_l")) return {n, n, v, n};
  if (controls.IsChecked("radio_cnen_shift_r")) return {n, n, n, v};
  if (controls.IsChecked("radio_cnen_ctrl")) return {v, v, n, n};
  if (controls.IsChecked("radio_cnen_ctrl_l")) return {v, n, n, n};
  if (controls.IsChecked("radio_cnen_ctrl_r")) return {n, v, n, n};
  *commit_enabled = false;  // 无, or (never in the window) no radio at all
  return {n, n, n, n};
}

void UpdateSwitchKeys(IControls& controls, CustomSettings& default_settings) {
  bool commit_enabled = false;
  const SwitchKeys keys = SwitchKeysFor(controls, &commit_enabled);
  // The four writes only stage values in default_settings; nothing is saved by this function.
  controls.SetEnabled(kCommitBox, commit_enabled);
  default_settings.CustomizeString(kSwitchKeyControlL, keys.control_l);
  default_settings.CustomizeString(kSwitchKeyControlR, keys.control_r);
  default_settings.CustomizeString(kSwitchKeyShiftL, keys.shift_l);
  default_settings.CustomizeString(kSwitchKeyShiftR, keys.shift_r);
}

std::uint32_t BindingMask(const IControls& controls) {
  std::uint32_t mask = 0;
  for (const BindingControl& b : kBindingControls) {
    // Ids run from 301 to 317, so bits 0 to 16 are used. A listed control the window lacks
    // contributes no bit.
    if (controls.Has(b.name) && controls.IsChecked(b.name)) mask |= 1u << (b.id - kFirstBindingId);
  }
  return mask;
}

std::uint32_t LoadKeyBindings(IControls& controls, const ConfigRef& config) {
  for (const BindingControl& b : kBindingControls) {
    // The none radios are derived below instead of read. A control the window lacks is skipped, so
    // no stored value is applied to it.
    if (b.none || !controls.Has(b.name)) continue;
    bool chosen = false;
    if (config.GetBool(std::string(kUserBindingPrefix) + b.name, &chosen)) {
      controls.SetChecked(b.name, chosen);
    }
  }
  // Each none radio ends up checked exactly when no member of its group is checked after the
  // stored values are applied.
  const bool any_select = controls.IsChecked("select_with_semicolon_apostrophe") ||
                          controls.IsChecked("select_with_shift_lr") ||
                          controls.IsChecked("select_with_ctrl_lr");
  controls.SetChecked("radio_23_none", !any_select);
  const bool any_toggle =
      controls.IsChecked("toggle_schema") || controls.IsChecked("toggle_schema_slash");
  controls.SetChecked("radio_wubipinyin_none", !any_toggle);
  // The mask is taken after the none radios are settled, so it includes their bits.
  return BindingMask(controls);
}

const char* ExclusionPartner(std::string_view name) {
  for (const auto& [paging, confirm] : kExclusivePairs) {
    if (name == paging) return confirm;
    if (name == confirm) return paging;
  }
  return nullptr;
}

void ApplyExclusionRule(std::string_view name, IControls& controls) {
  const char* partner = ExclusionPartner(name);
  // Unchecking never touches the partner, so both boxes may end up unchecked together.
  if (partner && controls.IsChecked(name)) controls.SetChecked(partner, false);
}

void WriteKeyBindingPatch(const IControls& controls, CustomSettings& default_settings) {
  Config patch = Config::Scratch();
  bool any = false;
  for (const BindingControl& b : kBindingControls) {
    if (b.none || !controls.Has(b.name)) continue;
    const bool checked = controls.IsChecked(b.name);
    if (checked) {
      // Each "@next" appends, so the references follow kBindingControls order, which is id order.
      patch.SetString("__patch/@next", std::string(kBindingReferencePrefix) + b.name);
      any = true;
    }
    // Every present non-none binding gets its boolean written, checked or not, so an unchecked box
    // stores false rather than leaving an older value.
    default_settings.CustomizeBool(std::string(kUserBindingPrefix) + b.name, checked);
  }
  // With nothing chosen, the scratch config's root itself becomes an empty list instead of the
  // __patch map.
  if (!any) patch.CreateList("");
  default_settings.CustomizeItem(kBindingsKey, patch);
}

std::array<std::pair<const char*, const char*>, 2> PunctuationPatch(bool paired) {
  return {{
      {"punctuator/full_shape",
       paired ? "__include: punctuation:/full_shape_pair" : "__include: punctuation:/full_shape"},
      {"punctuator/half_shape",
       paired ? "__include: punctuation:/half_shape_pair" : "__include: punctuation:/half_shape"},
  }};
}

void WritePunctuationPatch(bool paired) {
  for (const auto& [key, yaml] : PunctuationPatch(paired)) {
    // Each key goes through a separate PatchConfigValue call, and each call loads and saves the
    // customisation file on its own.
    PatchConfigValue(StoreId(Store::kDefault), key, yaml);
  }
}

}  // namespace config
