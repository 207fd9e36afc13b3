// What the settings window opens that other parts of the program provide: one entry per
// dialog or action. The part that builds one sets its entry at start-up; an entry that is
// empty tells the user, in a message box over the window, that the function is not
// available yet.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "config/setting_catalogue.h"

namespace settings_ui {

// The message of a button whose function this build does not have.
inline constexpr const char kMsgNotAvailableYet[] = "此功能尚未提供。";

struct MainDlgActions {
  // Dialogs end with 1 when they changed something the window must save, 2 otherwise; they
  // write only into the window's custom settings objects.
  // 模糊音设置: fuzzy pinyin, with the pinyin and default settings.
  std::function<int(QWidget* owner, config::SettingsObjects& settings)> fuzzy_pinyin;
  // 双拼设置: double pinyin, with the pinyin, default and pinyin_rules settings and the
  // current scheme id, which it replaces when it ends with 1.
  std::function<int(QWidget* owner, config::SettingsObjects& settings, std::string* scheme)>
      double_pinyin;
  // 短语设置: custom phrases, with the pinyin_rules and default settings and the
  // predefined-phrase wish, which it may update.
  std::function<int(QWidget* owner, config::SettingsObjects& settings, int* wish)> custom_phrases;
  // 设为默认输入法: makes this input method the default one.
  std::function<void(QWidget* owner)> set_default_input_method;
  // The dictionary page's buttons and links (btn_sysdict_restore, btn_py*, btn_wb*,
  // btn_py_import_txt, import_py_demo), given the control and the schema ids.
  std::function<void(QWidget* owner, const std::string& control, const config::SchemaIds& ids)>
      dictionary;
  // The imported word lists: prepared when the window opens, their pending changes applied
  // when it confirms.
  std::function<void(QWidget* owner)> prepare_imported_text;
  std::function<void(QWidget* owner)> apply_imported_text;
  // The switch hotkey (chk_ime_hotkey, hotkey_ime): shown when the window opens, written
  // when it confirms. Without them the two controls are disabled.
  std::function<void(QWidget* window)> load_switch_hotkey;
  std::function<void(QWidget* window)> save_switch_hotkey;
};

// The process's actions.
MainDlgActions& TheMainDlgActions();

// Tells the user, in a message box over `owner`, that the function is not available yet.
void ShowNotAvailable(QWidget* owner);

}  // namespace settings_ui
