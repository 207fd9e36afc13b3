// The settings window's entries of the input method integration: the default input method
// button (btn_setdefaultime) and the switch hotkey (chk_ime_hotkey, hotkey_ime).
#pragma once

class QWidget;

namespace windows_ime {

// The message after the default input method was set.
inline constexpr const char kMsgDefaultImeSet[] = "设置成功！";

// Sets the entries in settings_ui::TheMainDlgActions().
void InstallMainDlgActions();

// The entries themselves, given the settings window.
void SetDefaultInputMethod(QWidget* owner);
void LoadSwitchHotkey(QWidget* window);
void SaveSwitchHotkey(QWidget* window);

}  // namespace windows_ime
