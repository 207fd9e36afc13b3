/*
 * Binds the settings windows' controls to the engine's configuration through kCatalogue and the
 * named functions below. A window first builds its SettingsObjects; Create makes and loads one
 * CustomSettings per store. LoadCatalogue then reads each row with ReadValue, turns the value into
 * check states with ShownOn, and records the raw value in LoadedValues. A click goes to ChangeRow,
 * which customises the row's object at once. Rows of the "user" store wait for SaveUserRows, which
 * compares them with the loaded values. Every function skips quietly when the window lacks the
 * control or the store's object is not held, so the main window and the wizard can share the code.
 */
#include "config/setting_catalogue.h"

#include <algorithm>

#include "config/engine.h"
#include "config/pinyin_scheme.h"
#include "platform/message_box.h"

namespace config {
namespace {

// Boolean reads are turned into 1 or 0 so that they compare with a row's integer `on` and `off`.
constexpr int kTrue = 1;
constexpr int kFalse = 0;

// The enum value is the slot in objects_. Store::kUser would be index 6, past the six-slot array,
// so Get and Release exclude it before indexing.
std::size_t Index(Store store) { return static_cast<std::size_t>(store); }

// The values of the catalogue that several rows and functions name.
constexpr char kPageSizeKey[] = "menu/page_size";
// Selected in combo_candinum when "menu/page_size" is not stored.
constexpr int kPageSizeFallback = 5;
// Together with kLastCandidateCount this gives the inclusive range 3..9, which is seven entries.
constexpr int kFirstCandidateCount = 3;
constexpr int kLastCandidateCount = 9;
constexpr char kFontPointKey[] = "style/font_point";
// Selected, greyed out, when no font point is stored; it is one of kFontSizes.
constexpr int kFontSizeFallback = 16;
constexpr char kChineseFaceKey[] = "style/chinese_font_face";
constexpr char kEnglishFaceKey[] = "style/english_font_face";
// Faces selected when none is stored. If the name is not among the listed families, FindText gives
// -1 and the selection is cleared.
constexpr char kChineseFaceFallback[] = "宋体";
constexpr char kEnglishFaceFallback[] = "Arial";
// Predefined and user phrase switches; both must be 0 for the custom phrase box to load unchecked.
constexpr char kSysPhraseKey[] = "switches/@6/reset";
constexpr char kUserPhraseKey[] = "switches/@7/reset";
constexpr char kPhraseWishKey[] = "tempvar/user_need_sys_phrase";

// Reads a row's key; the fallback stays when the key is missing or of another type.
int ReadValue(const ConfigRef& config, const char* key, bool is_bool, int fallback) {
  // The fallback counts as true when non-zero. For example, chk_enable_wb_userdict has fallback 1,
  // so a missing key reads as 1.
  if (is_bool) {
    bool value = fallback != 0;
    config.GetBool(key, &value);
    return value ? kTrue : kFalse;
  }
  int value = fallback;
  config.GetInt(key, &value);
  return value;
}

// For chk_follow_caret (on 0, kWhenEqualsOn), a stored fixed_pos false reads as 0, which equals
// on, so the box is checked. For chk_5codecommit (on 4), only a max_code_length of exactly 4
// checks it.
bool ShownOn(const SettingRow& row, int value) {
  return row.shown == Shown::kWhenNonZero ? value != 0 : value == row.on;
}

// The index of the item whose number equals `data`; -1 when there is none.
int FindData(const IControls& controls, std::string_view list, int data) {
  // Linear scan; the first item with a matching number wins.
  for (int i = 0, n = controls.ItemCount(list); i < n; ++i) {
    if (controls.ItemAt(list, i).data == data) return i;
  }
  return -1;
}

// The index of the item whose text equals `text` exactly; -1 when there is none.
int FindText(const IControls& controls, std::string_view list, const std::string& text) {
  for (int i = 0, n = controls.ItemCount(list); i < n; ++i) {
    if (controls.ItemAt(list, i).text == text) return i;
  }
  return -1;
}

// A font face as the engine gets it: at most kMaxFaceBytes of UTF-8, cut before a
// character that would not fit whole.
constexpr std::size_t kMaxFaceBytes = 1023;

// An empty selection yields an empty string. The byte at kMaxFaceBytes is stepped back over UTF-8
// continuation bytes (10xxxxxx). For example, if a 3-byte character occupies bytes 1022 to 1024,
// end stops at 1022 and that whole character is dropped.
std::string SelectedText(const IControls& controls, std::string_view list) {
  int index = controls.Selection(list);
  if (index < 0) return {};
  std::string text = controls.ItemAt(list, index).text;
  if (text.size() > kMaxFaceBytes) {
    std::size_t end = kMaxFaceBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
  }
  return text;
}

// Half-open range [first, last); each item's text is the decimal form of its number and its data
// is the number itself.
std::vector<IControls::Item> NumberItems(const int* first, const int* last) {
  std::vector<IControls::Item> items;
  for (const int* n = first; n != last; ++n) items.push_back({std::to_string(*n), *n});
  return items;
}

}  // namespace

// These ids are what CustomSettings and Config::OpenUser receive. The final "" is reached only for
// a value outside the enum.
const char* StoreId(Store store) {
  switch (store) {
    case Store::kTovirinput:
      return "tovirinput";
    case Store::kPinyin:
      return "pinyin";
    case Store::kDefault:
      return "default";
    case Store::kWubi:
      return "wubi";
    case Store::kPinyinRules:
      return "pinyin_rules";
    case Store::kPinyinSchema:
      return "vexo_pinyin.schema";
    case Store::kUser:
      return "user";
  }
  return "";
}

// --- SettingsObjects -------------------------------------------------------------------

void SettingsObjects::Create(const Store* order, std::size_t count) {
  // Without the levers module ok_ stays false and no slot is filled. An object that fails ok()
  // clears ok_ but leaves its slot empty, and the remaining stores are still created.
  if (!Levers()) return;
  ok_ = true;
  for (std::size_t i = 0; i < count; ++i) {
    auto object = std::make_unique<CustomSettings>(StoreId(order[i]), kSettingsGenerator);
    if (!object->ok()) {
      ok_ = false;
      continue;
    }
    // The result of Load is ignored.
    object->Load();  // a missing customisation file is created by the first save
    objects_[Index(order[i])] = std::move(object);
  }
}

// Store::kUser has no slot and always yields nullptr; user rows open the "user" configuration
// themselves instead.
CustomSettings* SettingsObjects::Get(Store store) const {
  return store == Store::kUser ? nullptr : objects_[Index(store)].get();
}

// Returns a default ConfigRef, whose valid() is false, when the object is not held.
ConfigRef SettingsObjects::Config(Store store) const {
  CustomSettings* object = Get(store);
  return object ? object->config() : ConfigRef();
}

void SettingsObjects::Release(Store store) {
  if (store != Store::kUser) objects_[Index(store)].reset();
}

// Destroys the held objects in slot (enum) order, not in creation order.
void SettingsObjects::ReleaseAll() {
  for (auto& object : objects_) object.reset();
}

// --- The table ---------------------------------------------------------------------------

// clang-format off
const std::vector<SettingRow> kCatalogue = {
  // control                        off_control        store                 key                              bool   on off  shown                  fallback
  {"chk_punc_pair",                 nullptr,           Store::kDefault,      "tempvar/select_punc_pair",      false, 1, 0, Shown::kWhenNonZero, 0},
  {"chk_enable_wb_userdict",        nullptr,           Store::kWubi,         "translator/enable_user_dict",   true,  1, 0, Shown::kWhenNonZero, 1},
  {"chk_enable_py_userdict",        nullptr,           Store::kPinyinSchema, "translator/enable_user_dict",   true,  1, 0, Shown::kWhenNonZero, 1},
  // The fifth code stands for a maximum wubi code length of 4.
  {"chk_5codecommit",               nullptr,           Store::kWubi,         "speller/max_code_length",       false, 4, 0, Shown::kWhenEqualsOn, 4},
  {"chk_4codeunique",               nullptr,           Store::kWubi,         "speller/auto_select",           true,  1, 0, Shown::kWhenNonZero, 1},
  {"chk_hide_statusbar",            nullptr,           Store::kUser,         "status_bar/hide_statusbar",     true,  1, 0, Shown::kWhenNonZero, 0},
  {"chk_hide_languagebar",          nullptr,           Store::kUser,         "status_bar/hide_languagebar",   true,  1, 0, Shown::kWhenNonZero, 0},
  // The box shows the inverse: following the caret is "not fixed".
  {"chk_follow_caret",              nullptr,           Store::kUser,         "panel/fixed_pos",               true,  0, 1, Shown::kWhenEqualsOn, 0},
  {"radio_wubi",                    "radio_pinyin",    Store::kDefault,      "mode/wubi",                     true,  1, 0, Shown::kWhenNonZero, 0},
  {"chk_hunshu",                    nullptr,           Store::kDefault,      "mode/wubi_pinyin",              true,  1, 0, Shown::kWhenNonZero, 0},
  {"chk_cn_use_halfpunc",           nullptr,           Store::kDefault,      "switches/@2/reset",             false, 1, 0, Shown::kWhenEqualsOn, 0},
  {"radio_en",                      "radio_cn",        Store::kDefault,      "switches/@0/reset",             false, 1, 0, Shown::kWhenNonZero, 0},
  {"radio_full",                    "radio_half",      Store::kDefault,      "switches/@1/reset",             false, 1, 0, Shown::kWhenNonZero, 0},
  {"radio_tradition",               "radio_simple",    Store::kDefault,      "switches/@4/reset",             false, 1, 0, Shown::kWhenNonZero, 0},
  {"chk_cloud_translator",          nullptr,           Store::kDefault,      "translator/enable_cloud",       true,  1, 0, Shown::kWhenNonZero, 0},
  {"chk_error_clip",                nullptr,           Store::kDefault,      "translator/enable_correction",  true,  1, 0, Shown::kWhenNonZero, 0},
  {"radio_hor",                     "radio_ver",       Store::kTovirinput,   "style/horizontal",              true,  1, 0, Shown::kWhenNonZero, 1},
  {"chk_user_experience_program",   nullptr,           Store::kTovirinput,   "options/user_experience_program", true, 1, 0, Shown::kWhenNonZero, 0},
};
// clang-format on

const SettingRow* FindRow(std::string_view control) {
  // Returns the first row whose control or off_control matches, so either radio of a pair finds
  // the same row.
  for (const SettingRow& row : kCatalogue) {
    if (control == row.control || (row.off_control && control == row.off_control)) return &row;
  }
  return nullptr;
}

// Linear search: an existing control's value is overwritten, otherwise a new pair is appended.
void LoadedValues::Set(const char* control, int value) {
  for (auto& [k, v] : values_) {
    if (k == control) {
      v = value;
      return;
    }
  }
  values_.emplace_back(control, value);
}

// An unloaded row reads as 0, so SaveUserRows compares such a row against 0.
int LoadedValues::Get(const char* control) const {
  for (const auto& [k, v] : values_) {
    if (k == control) return v;
  }
  return 0;
}

bool LoadRow(const SettingRow& row, IControls& controls, const SettingsObjects& settings,
             LoadedValues* loaded) {
  // The control check comes first, so a missing control skips the row before any configuration is
  // opened.
  if (!controls.Has(row.control)) return false;
  int value = row.fallback;
  if (row.store == Store::kUser) {
    // The user configuration is opened for each user row and closed when `user` leaves scope,
    // which releases its lock. Nothing is set here, so its content stays as loaded.
    Config user = Config::OpenUser(StoreId(Store::kUser));
    value = ReadValue(user, row.key, row.is_bool, row.fallback);
  } else {
    if (!settings.Get(row.store)) return false;
    value = ReadValue(settings.Config(row.store), row.key, row.is_bool, row.fallback);
  }
  // Both radios of a pair are set, opposite to each other. For example, a stored style/horizontal
  // of true gives 1, so radio_hor is checked and radio_ver is unchecked.
  bool on = ShownOn(row, value);
  controls.SetChecked(row.control, on);
  if (row.off_control) controls.SetChecked(row.off_control, !on);
  // The raw stored value is recorded, not the check state.
  if (loaded) loaded->Set(row.control, value);
  return true;
}

void LoadCatalogue(IControls& controls, const SettingsObjects& settings, LoadedValues* loaded) {
  // Skipped rows are ignored; the remaining rows still load.
  for (const SettingRow& row : kCatalogue) LoadRow(row, controls, settings, loaded);
}

// For example, chk_follow_caret checked gives 0 (fixed_pos false) and unchecked gives 1.
int RowValue(const SettingRow& row, const IControls& controls) {
  return controls.IsChecked(row.control) ? row.on : row.off;
}

// Returns true even when nothing is written (an at-confirm row or a missing object); false means
// only that no row has this control.
bool ChangeRow(std::string_view control, IControls& controls, SettingsObjects& settings) {
  const SettingRow* row = FindRow(control);
  if (!row) return false;
  if (row->at_confirm()) return true;
  CustomSettings* object = settings.Get(row->store);
  if (!object) return true;
  // A check box stores what its new state stands for; a radio of a pair stores its own
  // constant.
  int value = RowValue(*row, controls);
  // The clicked radio, not the check state of `control`, picks the value. Clicking radio_cn writes
  // 0 to switches/@0/reset, and clicking radio_en writes 1.
  if (row->off_control) value = control == row->off_control ? row->off : row->on;
  // A boolean row stores value != 0; chk_follow_caret checked therefore writes fixed_pos false.
  if (row->is_bool) {
    object->CustomizeBool(row->key, value != 0);
  } else {
    object->CustomizeInt(row->key, value);
  }
  return true;
}

// Every user row in kCatalogue is boolean, which is why SetBool is used. Each changed row opens,
// sets and closes "user" on its own, so every key is stored under its own lock.
void SaveUserRows(const IControls& controls, const LoadedValues& loaded) {
  for (const SettingRow& row : kCatalogue) {
    if (!row.at_confirm() || !controls.Has(row.control)) continue;
    int value = RowValue(row, controls);
    // Unchanged rows are left untouched, so keys the user did not alter are not written back.
    if (value == loaded.Get(row.control)) continue;
    Config user = Config::OpenUser(StoreId(Store::kUser));
    user.SetBool(row.key, value != 0);
    user.Close();
  }
}

// --- Status bar and language bar -----------------------------------------------------------

void EnforceBarRule(std::string_view clicked, IControls& controls) {
  // Acts only when both boxes are checked. Unchecking the clicked box keeps the bar that was
  // already hidden hidden.
  if (!controls.IsChecked("chk_hide_statusbar") || !controls.IsChecked("chk_hide_languagebar")) {
    return;
  }
  platform::ShowMessage(kMsgBarsNotBothHidden, "", platform::MbIcon::kInformation,
                        platform::MbButtons::kOk, controls.Owner());
  controls.SetChecked(clicked, false);
}

// --- Candidate count -----------------------------------------------------------------------

void LoadCandidateCount(IControls& controls, const SettingsObjects& settings) {
  // Stored values outside 3..9 (such as 10) leave the list with no selection, because FindData
  // gives -1.
  constexpr std::string_view kList = "combo_candinum";
  if (!controls.Has(kList) || !settings.Get(Store::kDefault)) return;
  std::vector<int> counts;
  for (int n = kFirstCandidateCount; n <= kLastCandidateCount; ++n) counts.push_back(n);
  controls.SetItems(kList, NumberItems(counts.data(), counts.data() + counts.size()));
  int value = kPageSizeFallback;
  settings.Config(Store::kDefault).GetInt(kPageSizeKey, &value);
  controls.Select(kList, FindData(controls, kList, value));
}

// Stores the item's number, not its index: index 2 is 5.
void ChangeCandidateCount(IControls& controls, SettingsObjects& settings) {
  constexpr std::string_view kList = "combo_candinum";
  int index = controls.Selection(kList);
  CustomSettings* object = settings.Get(Store::kDefault);
  if (index < 0 || !object) return;
  object->CustomizeInt(kPageSizeKey, controls.ItemAt(kList, index).data);
}

// --- Font size -----------------------------------------------------------------------------

void LoadFontSize(IControls& controls, const SettingsObjects& settings) {
  // The 12 in the range matches the size of kFontSizes.
  if (!controls.Has("chk_fontsize") || !settings.Get(Store::kTovirinput)) return;
  controls.SetItems("combo_fontsize", NumberItems(kFontSizes.data(), kFontSizes.data() + 12));
  int value = 0;
  // A stored 0 counts as "no custom size", the same as a missing key. A stored size not in the
  // list (15, say) checks the box but selects nothing.
  bool checked = settings.Config(Store::kTovirinput).GetInt(kFontPointKey, &value) && value != 0;
  controls.SetChecked("chk_fontsize", checked);
  controls.SetEnabled("combo_fontsize", checked);
  controls.Select("combo_fontsize",
                  FindData(controls, "combo_fontsize", checked ? value : kFontSizeFallback));
}

// Unchecking writes 0. Checking with nothing selected also writes 0, which LoadFontSize reads back
// as unchecked.
void ChangeFontSizeBox(IControls& controls, SettingsObjects& settings) {
  bool checked = controls.IsChecked("chk_fontsize");
  controls.SetEnabled("combo_fontsize", checked);
  CustomSettings* object = settings.Get(Store::kTovirinput);
  if (!object) return;
  int index = controls.Selection("combo_fontsize");
  int size = checked && index >= 0 ? controls.ItemAt("combo_fontsize", index).data : 0;
  object->CustomizeInt(kFontPointKey, size);
}

// Writes the chosen size without looking at chk_fontsize.
void ChangeFontSizeList(IControls& controls, SettingsObjects& settings) {
  int index = controls.Selection("combo_fontsize");
  CustomSettings* object = settings.Get(Store::kTovirinput);
  if (index < 0 || !object) return;
  object->CustomizeInt(kFontPointKey, controls.ItemAt("combo_fontsize", index).data);
}

// --- Fonts ---------------------------------------------------------------------------------

void LoadFonts(IControls& controls, const SettingsObjects& settings,
               const std::vector<std::string>& english, const std::vector<std::string>& chinese) {
  // Items carry data 0 and are matched by text.
  if (!controls.Has("chk_fontname") || !settings.Get(Store::kTovirinput)) return;
  auto items = [](const std::vector<std::string>& names) {
    std::vector<IControls::Item> out;
    for (const std::string& name : names) out.push_back({name, 0});
    return out;
  };
  controls.SetItems("combo_fonten", items(english));
  controls.SetItems("combo_fontcn", items(chinese));
  ConfigRef config = settings.Config(Store::kTovirinput);
  std::string en, cn;
  // The box is checked only when both faces are stored and non-empty. Because of short-circuiting,
  // cn is not read when en is empty.
  bool checked = config.GetString(kEnglishFaceKey, &en) && !en.empty() &&
                 config.GetString(kChineseFaceKey, &cn) && !cn.empty();
  controls.SetChecked("chk_fontname", checked);
  controls.Select("combo_fonten",
                  FindText(controls, "combo_fonten", checked ? en : kEnglishFaceFallback));
  controls.Select("combo_fontcn",
                  FindText(controls, "combo_fontcn", checked ? cn : kChineseFaceFallback));
  controls.SetEnabled("combo_fonten", checked);
  controls.SetEnabled("combo_fontcn", checked);
}

// Unchecking writes empty strings, which LoadFonts treats as no custom face.
void ChangeFontBox(IControls& controls, SettingsObjects& settings) {
  bool checked = controls.IsChecked("chk_fontname");
  controls.SetEnabled("combo_fonten", checked);
  controls.SetEnabled("combo_fontcn", checked);
  CustomSettings* object = settings.Get(Store::kTovirinput);
  if (!object) return;
  if (checked) {
    object->CustomizeString(kChineseFaceKey, SelectedText(controls, "combo_fontcn"));
    object->CustomizeString(kEnglishFaceKey, SelectedText(controls, "combo_fonten"));
  } else {
    // The English face is cleared before the Chinese one, the reverse of the order used when the
    // box is checked.
    object->CustomizeString(kEnglishFaceKey, "");
    object->CustomizeString(kChineseFaceKey, "");
  }
}

void ChangeFontList(std::string_view list, IControls& controls, SettingsObjects& settings) {
  CustomSettings* object = settings.Get(Store::kTovirinput);
  if (!object || controls.Selection(list) < 0) return;
  // Any list name other than combo_fontcn writes the English face.
  object->CustomizeString(list == "combo_fontcn" ? kChineseFaceKey : kEnglishFaceKey,
                          SelectedText(controls, list));
}

// --- Custom phrases ------------------------------------------------------------------------

void LoadCustomPhrases(IControls& controls, const SettingsObjects& settings) {
  if (!controls.Has("chk_custom_phrase") || !settings.Get(Store::kDefault)) return;
  ConfigRef config = settings.Config(Store::kDefault);
  // Both default to 1. Only both being 0 unchecks the box; otherwise the control keeps whatever
  // state the window gave it.
  int sys = 1, user = 1;
  config.GetInt(kSysPhraseKey, &sys);
  config.GetInt(kUserPhraseKey, &user);
  if (sys == 0 && user == 0) {
    controls.SetChecked("chk_custom_phrase", false);
    controls.SetEnabled("btn_customphrase", false);
  }
}

int LoadPredefinedPhraseWish(const SettingsObjects& settings) {
  // A missing wish reads as 1, which keeps the predefined phrases.
  int wish = 1;
  settings.Config(Store::kDefault).GetInt(kPhraseWishKey, &wish);
  return wish;
}

void ChangeCustomPhrases(IControls& controls, SettingsObjects& settings, int wish) {
  bool checked = controls.IsChecked("chk_custom_phrase");
  controls.SetEnabled("btn_customphrase", checked);
  CustomSettings* object = settings.Get(Store::kDefault);
  if (!object) return;
  // Predefined phrases follow the box only while the wish is non-zero. For example, checked with
  // wish 0 gives sys 0 and user 1.
  object->CustomizeInt(kSysPhraseKey, checked && wish != 0 ? 1 : 0);
  object->CustomizeInt(kUserPhraseKey, checked ? 1 : 0);
}

// --- Double pinyin -------------------------------------------------------------------------

std::string LoadDoublePinyin(IControls& controls, const SettingsObjects& settings) {
  // There is no control check here; the window must have these controls.
  ConfigRef config = settings.Config(Store::kPinyin);
  std::string current, selected;
  config.GetString("last_shuangpin_scheme", &current);
  config.GetString("user_selected_pinyin_scheme", &selected);
  bool full = selected.empty() || selected == kFullPinyin;
  controls.SetChecked("radio_quanpin", full);
  controls.SetChecked("radio_shuangpin", !full);
  controls.SetEnabled("btn_shuangpin", !full);
  // With full pinyin chosen this returns the last double-pinyin scheme, so a later 双拼 click can
  // restore it.
  return full ? current : selected;
}

void ChooseFullPinyin(IControls& controls, SettingsObjects& settings) {
  controls.SetEnabled("btn_shuangpin", false);
  if (CustomSettings* pinyin = settings.Get(Store::kPinyin)) {
    // Full pinyin always passes a false semicolon flag.
    ApplyPinyinScheme(*pinyin, kFullPinyin, false);
  }
}

void ChooseDoublePinyin(IControls& controls, SettingsObjects& settings, std::string* current,
                        bool main_window) {
  controls.SetEnabled("btn_shuangpin", true);
  // The default is written back through `current`, so the caller keeps the scheme that was
  // applied.
  if (current->empty()) *current = kDefaultDoublePinyin;
  CustomSettings* pinyin = settings.Get(Store::kPinyin);
  if (!pinyin) return;
  // The wizard passes false, which forces the flag off even though it holds kPinyinRules.
  bool semicolon =
      main_window && TheSemicolonTest()(settings.Config(Store::kPinyinRules), *current);
  ApplyPinyinScheme(*pinyin, *current, semicolon);
}

// Missing keys leave the ids empty.
SchemaIds LoadSchemaIds(const SettingsObjects& settings) {
  SchemaIds ids;
  ConfigRef config = settings.Config(Store::kDefault);
  config.GetString("schema/pinyin", &ids.pinyin);
  config.GetString("schema/wubi", &ids.wubi);
  return ids;
}

}  // namespace config
