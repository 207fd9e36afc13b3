/*
 * Connects the settings window's input-method entries to the registry code. InstallMainDlgActions
 * stores three functions in the shared settings_ui action table, and the window later calls them
 * with itself. The hotkey entries find their checkbox and hotkey field by object name and do
 * nothing when either is missing. Loading fills the two widgets from LoadHotkeySettings, and
 * saving passes their state to SaveHotkeySettings.
 */
#include "windows_ime/main_dlg_entries.h"

#include <QAbstractButton>
#include <QWidget>

#include "platform/message_box.h"
#include "settings_ui/main_dlg_actions.h"
#include "ui_toolkit/hotkey_edit.h"
#include "windows_ime/input_method_profile.h"
#include "windows_ime/switch_hotkey.h"

namespace windows_ime {
namespace {

QAbstractButton* HotkeyBox(QWidget* window) {
  return window->findChild<QAbstractButton*>("chk_ime_hotkey");
}

ui_toolkit::HotkeyEdit* HotkeyField(QWidget* window) {
  return window->findChild<ui_toolkit::HotkeyEdit*>("hotkey_ime");
}

}  // namespace

void InstallMainDlgActions() {
  settings_ui::MainDlgActions& actions = settings_ui::TheMainDlgActions();
  actions.set_default_input_method = SetDefaultInputMethod;
  actions.load_switch_hotkey = LoadSwitchHotkey;
  actions.save_switch_hotkey = SaveSwitchHotkey;
}

void SetDefaultInputMethod(QWidget* owner) {
  // The result of MakeDefaultInputMethod is not checked, so the success message shows after every
  // call. FindInputMethodLayout gives 0 when the IME file is not registered.
  MakeDefaultInputMethod(kTextServiceClsid, kLanguageProfileGuid, FindInputMethodLayout(),
                         kLanguageId);
  platform::ShowMessage(kMsgDefaultImeSet, "", platform::MbIcon::kInformation,
                        platform::MbButtons::kOk, owner);
}

void LoadSwitchHotkey(QWidget* window) {
  QAbstractButton* box = HotkeyBox(window);
  ui_toolkit::HotkeyEdit* field = HotkeyField(window);
  if (!box || !field) return;
  const HotkeySettings settings = LoadHotkeySettings();
  box->setChecked(settings.enabled);
  field->setEnabled(settings.enabled);
  // The kModCtrl bit is cleared before display. LoadHotkeySettings uses that bit to decide whether
  // the hotkey is enabled, so the field shows only the other modifiers.
  field->setHotkey(settings.virtual_key, settings.modifiers & ~kModCtrl);
}

void SaveSwitchHotkey(QWidget* window) {
  QAbstractButton* box = HotkeyBox(window);
  ui_toolkit::HotkeyEdit* field = HotkeyField(window);
  if (!box || !field) return;
  HotkeySettings settings;
  settings.enabled = box->isChecked();
  settings.modifiers = field->modifiers();
  settings.virtual_key = field->virtualKey();
  SaveHotkeySettings(settings);
}

}  // namespace windows_ime
