// The setting catalogue: every control of the settings windows that shows a setting, bound
// to one place in the engine's configuration.
//
// The plain settings are rows of one table (kCatalogue): the control(s), the configuration,
// the key, the value type, what the control stores and how a stored value is shown, and the
// default assumed when nothing is stored. One load and one change operation serve every
// row. The settings that do not fit a row (fonts, font size, candidate count, the status
// and language bar rule, custom phrases, double pinyin) are the named functions below.
//
// A window reaches its controls through IControls, and its custom settings objects through
// SettingsObjects. A row whose control the window does not have, or whose configuration it
// does not hold, is skipped, so the main window and the first-run wizard share the table.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/rime_config.h"

namespace config {

// The configurations a settings window holds, and the user configuration "user".
enum class Store { kTovirinput, kPinyin, kDefault, kWubi, kPinyinRules, kPinyinSchema, kUser };

// The configuration id of a store ("tovirinput", ..., "vexo_pinyin.schema"; "user").
const char* StoreId(Store store);

// Creation orders of the custom settings objects.
inline constexpr std::array<Store, 6> kMainWindowStores = {
    Store::kTovirinput,  Store::kPinyin, Store::kDefault,
    Store::kPinyinRules, Store::kWubi,   Store::kPinyinSchema};
inline constexpr std::array<Store, 4> kWizardStores = {Store::kTovirinput, Store::kPinyin,
                                                       Store::kPinyinRules, Store::kDefault};

// The custom settings objects of one window, created and loaded with the generator
// "settings" in the order given, and released in the order the window asks for.
class SettingsObjects {
 public:
  SettingsObjects() = default;
  // Creates and loads one object per store, in order. Without the levers module nothing
  // is created (ok() is false).
  template <std::size_t N>
  explicit SettingsObjects(const std::array<Store, N>& order) {
    Create(order.data(), N);
  }
  SettingsObjects(const SettingsObjects&) = delete;
  SettingsObjects& operator=(const SettingsObjects&) = delete;

  // Whether every object asked for was created.
  bool ok() const { return ok_; }
  // The object of `store`, or nullptr when it is not held (never made, or released).
  CustomSettings* Get(Store store) const;
  // The configuration behind the object of `store`; invalid when it is not held.
  ConfigRef Config(Store store) const;
  // Destroys the object of `store` (no-op when not held).
  void Release(Store store);
  void ReleaseAll();

 private:
  void Create(const Store* order, std::size_t count);
  std::array<std::unique_ptr<CustomSettings>, 6> objects_;
  bool ok_ = false;
};

// What the catalogue needs from a window: its controls, found by name. A name the window
// does not have reads as unchecked, empty and disabled, and changes to it are ignored.
class IControls {
 public:
  virtual ~IControls() = default;
  virtual bool Has(std::string_view name) const = 0;
  virtual bool IsChecked(std::string_view name) const = 0;
  virtual void SetChecked(std::string_view name, bool checked) = 0;
  virtual bool IsEnabled(std::string_view name) const = 0;
  virtual void SetEnabled(std::string_view name, bool enabled) = 0;

  // Drop-down lists: items are a text and a number.
  struct Item {
    std::string text;  // UTF-8
    int data = 0;
  };
  virtual void SetItems(std::string_view name, const std::vector<Item>& items) = 0;
  // The index of the selected item; -1 when nothing is selected.
  virtual int Selection(std::string_view name) const = 0;
  // Selects the item at `index`; -1 clears the selection.
  virtual void Select(std::string_view name, int index) = 0;
  virtual int ItemCount(std::string_view name) const = 0;
  virtual Item ItemAt(std::string_view name, int index) const = 0;

  // The owner of the window's message boxes.
  virtual void* Owner() const = 0;
};

// How a stored value is shown: checked (or the "on" radio chosen) when the value is not 0
// (for booleans: true), or only when it equals the value the control stores when checked.
enum class Shown { kWhenNonZero, kWhenEqualsOn };

// One plain setting.
struct SettingRow {
  const char* control;      // the check box, or the radio that stands for `on`
  const char* off_control;  // the other radio of a pair; nullptr for a check box
  Store store;
  const char* key;
  bool is_bool;  // read and written as a boolean, else as an integer
  int on;        // stored when `control` is checked (booleans: 1 true, 0 false)
  int off;       // stored when it is not (or when `off_control` is chosen)
  Shown shown;
  int fallback;  // the value assumed when nothing is stored
  // Rows of the user configuration are not written on a click: the window compares them
  // with the loaded value and writes them when it confirms.
  bool at_confirm() const { return store == Store::kUser; }
};

// Every plain row, in the window's load order.
extern const std::vector<SettingRow> kCatalogue;

// The row with this control (either radio of a pair), or nullptr.
const SettingRow* FindRow(std::string_view control);

// The value each row had when the window loaded (the fallback when nothing was stored),
// by the row's control.
class LoadedValues {
 public:
  void Set(const char* control, int value);
  int Get(const char* control) const;  // 0 when the row was not loaded

 private:
  std::vector<std::pair<std::string, int>> values_;
};

// Loads one row: reads its key (the user configuration is opened and closed here) and sets
// the control(s). Returns false when the row was skipped (no control, or no object).
bool LoadRow(const SettingRow& row, IControls& controls, const SettingsObjects& settings,
             LoadedValues* loaded);
// Loads every row the window has.
void LoadCatalogue(IControls& controls, const SettingsObjects& settings, LoadedValues* loaded);

// The change operation of the row of `control` after its click: writes the value the
// control now stands for into the row's settings object (rows written at confirm write
// nothing here). Returns false when `control` is no row's control.
bool ChangeRow(std::string_view control, IControls& controls, SettingsObjects& settings);

// The value a row's control(s) stand for now.
int RowValue(const SettingRow& row, const IControls& controls);

// Confirm: writes every user-configuration row whose control differs from the loaded
// value into "user", one open and close per key, in table order.
void SaveUserRows(const IControls& controls, const LoadedValues& loaded);

// --- Settings that are not plain rows -----------------------------------------------------

// Status bar and language bar: after a click on either box, both may not be hidden. Shows
// the message and unchecks the box that was clicked when both are checked.
inline constexpr const char kMsgBarsNotBothHidden[] = "状态栏和语言栏不能同时都隐藏";
void EnforceBarRule(std::string_view clicked, IControls& controls);

// Candidate count (combo_candinum): entries 3 to 9; the one equal to "menu/page_size"
// (5 when missing) is selected, nothing when the stored value has no entry.
void LoadCandidateCount(IControls& controls, const SettingsObjects& settings);
void ChangeCandidateCount(IControls& controls, SettingsObjects& settings);

// Font size (chk_fontsize, combo_fontsize).
inline constexpr std::array<int, 12> kFontSizes = {12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48};
void LoadFontSize(IControls& controls, const SettingsObjects& settings);
void ChangeFontSizeBox(IControls& controls, SettingsObjects& settings);
void ChangeFontSizeList(IControls& controls, SettingsObjects& settings);

// Fonts (chk_fontname, combo_fontcn, combo_fonten), given the two sorted sets of family
// names (UTF-8) the window found on the screen.
void LoadFonts(IControls& controls, const SettingsObjects& settings,
               const std::vector<std::string>& english, const std::vector<std::string>& chinese);
void ChangeFontBox(IControls& controls, SettingsObjects& settings);
// A selection in combo_fontcn or combo_fonten.
void ChangeFontList(std::string_view list, IControls& controls, SettingsObjects& settings);

// Custom phrases (chk_custom_phrase, btn_customphrase); `wish` is the predefined-phrase
// wish ("tempvar/user_need_sys_phrase").
void LoadCustomPhrases(IControls& controls, const SettingsObjects& settings);
int LoadPredefinedPhraseWish(const SettingsObjects& settings);
void ChangeCustomPhrases(IControls& controls, SettingsObjects& settings, int wish);

// Double pinyin (radio_quanpin, radio_shuangpin, btn_shuangpin). Load returns the current
// double-pinyin scheme id.
std::string LoadDoublePinyin(IControls& controls, const SettingsObjects& settings);
// 全拼 clicked.
void ChooseFullPinyin(IControls& controls, SettingsObjects& settings);
// 双拼 clicked: applies *current (made "ziranma_shuangpin" when empty). The main window
// passes `main_window` true: the semicolon flag then follows the scheme's rules.
void ChooseDoublePinyin(IControls& controls, SettingsObjects& settings, std::string* current,
                        bool main_window);

// Keys the main window reads without a control.
struct SchemaIds {
  std::string pinyin;
  std::string wubi;
};
SchemaIds LoadSchemaIds(const SettingsObjects& settings);

}  // namespace config
