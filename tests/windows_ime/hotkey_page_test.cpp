// The settings window's advanced page with the input method entries installed: the hotkey
// it shows, the hotkey a confirm stores, and the default input method button. The window
// runs in this process over the real engine on the small engine data.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "settings_ui/main_dlg.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/ui_support.h"
#include "tests/windows_ime/registry_fixture.h"
#include "ui_toolkit/hotkey_edit.h"
#include "windows_ime/main_dlg_entries.h"
#include "windows_ime/switch_hotkey.h"

namespace {

using namespace windows_ime;
using testing_support::kHkcu;
using ui_toolkit::HotkeyEdit;

// QApplication::sendEvent delivers each event synchronously, so the field has handled both the
// press and the release when this returns.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
}

class HotkeyPageTest : public testing_support::RegistryTest {
 protected:
  // The Qt application must exist before any widget is made. The engine is reset so each test
  // starts from the same data, and then the window's actions are installed.
  void SetUp() override {
    testing_support::EnsureQtApplication();
    testing_support::EngineSandbox::Get().Reset();
    InstallMainDlgActions();
  }
  void TearDown() override {
    // The installed actions are cleared before the registry fixture is torn down, so no test
    // leaves them behind for the next one.
    settings_ui::TheMainDlgActions() = {};
    RegistryTest::TearDown();
  }
  // Uses EXPECT rather than ASSERT, so a failed load or page change is reported and the window is
  // still returned to the test.
  std::unique_ptr<settings_ui::CMainDlg> Open() {
    auto window = std::make_unique<settings_ui::CMainDlg>(deployer_);
    EXPECT_TRUE(window->loaded());
    EXPECT_TRUE(window->SelectPage("page_gaoji"));
    return window;
  }
  static QAbstractButton* Box(settings_ui::CMainDlg& w) {
    return w.Control<QAbstractButton>("chk_ime_hotkey");
  }
  static HotkeyEdit* Field(settings_ui::CMainDlg& w) { return w.Control<HotkeyEdit>("hotkey_ime"); }
  static bool CanConfirm(settings_ui::CMainDlg& w) {
    return w.Control<QPushButton>("btn_ok")->isEnabled();
  }
  // Registers a direct-switch entry numbered 0x1000 for our text service and profile, with the
  // given modifiers and key.
  void AddOurTsfHotkey(std::uint32_t modifiers, std::uint32_t key) {
    AddTsf(0x1000, base::GuidToText(kTextServiceClsid), base::GuidToText(kLanguageProfileGuid),
           modifiers, key);
  }
  // Reads the stored hotkey back through the profile. It gives "none" when ReadSwitchHotkey
  // returns -1, else modifiers and key as two number texts such as "0000C003 0000004B".
  std::string OurTsfHotkey() {
    InputMethodProfile profile = GetInputMethodProfile();
    Hotkey hotkey;
    if (ReadSwitchHotkey(profile, &hotkey) == -1) return "none";
    return base::NumberToText(hotkey.modifiers) + " " + base::NumberToText(hotkey.virtual_key);
  }

  testing_support::RecordingMessageBox boxes_;
  deployment::Deployer deployer_;
};

// With nothing stored, the box is unchecked but can be clicked, the field is disabled, and it
// shows key 222 as "'".
TEST_F(HotkeyPageTest, NothingStoredShowsTheDefaultKeyUnchecked) {
  auto w = Open();
  EXPECT_FALSE(Box(*w)->isChecked());
  EXPECT_TRUE(Box(*w)->isEnabled());
  EXPECT_FALSE(Field(*w)->isEnabled());
  EXPECT_EQ(Field(*w)->virtualKey(), 222u);
  EXPECT_EQ(Field(*w)->text(), "'");
}

TEST_F(HotkeyPageTest, ShowsTheStoredHotkeyWithoutCtrl) {
  // Stored 0xC006 with 'Q' shows "Shift + Q" with only kModShift in the field and the box checked.
  // Confirm stays disabled because nothing has changed yet.
  AddOurTsfHotkey(0xC006, 'Q');
  auto w = Open();
  EXPECT_TRUE(Box(*w)->isChecked());
  EXPECT_TRUE(Field(*w)->isEnabled());
  EXPECT_EQ(Field(*w)->text(), "Shift + Q");
  EXPECT_EQ(Field(*w)->modifiers(), kModShift);
  EXPECT_EQ(Field(*w)->virtualKey(), std::uint32_t('Q'));
  EXPECT_FALSE(CanConfirm(*w));
}

TEST_F(HotkeyPageTest, AHotkeyWithoutCtrlShowsUnchecked) {
  // The same key with 0x0004 shows the same text, but the box is unchecked and the field disabled.
  AddOurTsfHotkey(0x0004, 'Q');
  auto w = Open();
  EXPECT_FALSE(Box(*w)->isChecked());
  EXPECT_FALSE(Field(*w)->isEnabled());
  EXPECT_EQ(Field(*w)->text(), "Shift + Q");
}

TEST_F(HotkeyPageTest, AConfirmedHotkeyIsWhatTheNextStartShows) {
  {
    auto w = Open();
    Box(*w)->click();
    EXPECT_TRUE(Field(*w)->isEnabled());
    // Ctrl is held but not shown: the field reads "Alt + K". The stored modifiers are 0000C003.
    Press(Field(*w), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Field(*w)->text(), "Alt + K");
    EXPECT_TRUE(CanConfirm(*w));
    w->Confirm();
  }
  EXPECT_EQ(OurTsfHotkey(), "0000C003 0000004B");
  EXPECT_EQ(ValueText(kProgramKey, "EnableIMMHotkey"), "00000001");
  auto next = Open();
  EXPECT_TRUE(Box(*next)->isChecked());
  EXPECT_EQ(Field(*next)->text(), "Alt + K");

  // Unchecked and confirmed: the system's hotkey goes, the choice stays for the next start.
  Box(*next)->click();
  EXPECT_FALSE(Field(*next)->isEnabled());
  next->Confirm();
  EXPECT_EQ(OurTsfHotkey(), "none");
  auto third = Open();
  EXPECT_FALSE(Box(*third)->isChecked());
  EXPECT_EQ(Field(*third)->text(), "Alt + K");
}

TEST_F(HotkeyPageTest, AChangedKeyAloneLetsTheWindowConfirm) {
  AddOurTsfHotkey(0xC002, 'Q');
  auto w = Open();
  // Typing the hotkey that is already stored keeps Confirm disabled.
  Press(Field(*w), Qt::Key_Q, Qt::ControlModifier);  // the same hotkey: no change
  EXPECT_FALSE(CanConfirm(*w));
  // Shift with the double-quote key is stored under the unshifted key: the text reads "Shift + '",
  // and the stored value is 0000C006 000000DE.
  Press(Field(*w), Qt::Key_QuoteDbl, Qt::ShiftModifier);
  EXPECT_EQ(Field(*w)->text(), "Shift + '");
  EXPECT_TRUE(CanConfirm(*w));
  w->Confirm();
  EXPECT_EQ(OurTsfHotkey(), "0000C006 000000DE");
}

TEST_F(HotkeyPageTest, AnEmptiedFieldWritesNothing) {
  AddOurTsfHotkey(0xC002, 'Q');
  const std::string before = HkcuText();
  auto w = Open();
  // Backspace empties the field to key 0, shown as "无". Checking the box and confirming then
  // leaves the whole HKCU store exactly as before.
  Press(Field(*w), Qt::Key_Backspace, Qt::NoModifier);
  EXPECT_EQ(Field(*w)->virtualKey(), 0u);
  EXPECT_EQ(Field(*w)->text(), "无");
  Box(*w)->click();
  w->Confirm();
  EXPECT_EQ(HkcuText(), before);
}

TEST_F(HotkeyPageTest, TheDefaultImeButtonSetsItAndSaysSo) {
  auto w = Open();
  w->Control<QAbstractButton>("btn_setdefaultime")->click();
  // Exactly one message box is expected: that text, an empty title and the information icon. The
  // first sort-order entry then names our text service.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "设置成功！");
  EXPECT_EQ(boxes_.shown[0].title, "");
  EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kInformation);
  EXPECT_EQ(Sz(kHkcu, SortOrderKey(kLanguageId) + "\\00000000", "CLSID"),
            base::GuidToText(kTextServiceClsid));
}

// The field on its own: what a key press makes of it.
struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers held;
  bool ignore_ctrl;
  std::uint32_t virtual_key;
  std::uint32_t modifiers;
  const char* text;
};

class HotkeyFieldTest : public testing::TestWithParam<KeyCase> {};

TEST_P(HotkeyFieldTest, KeepsAndShowsTheKey) {
  testing_support::EnsureQtApplication();
  const KeyCase& c = GetParam();
  HotkeyEdit field;
  field.setIgnoreCtrl(c.ignore_ctrl);
  // Each case starts from 'A' with no modifiers, so a press the field rejects leaves "A" in place.
  field.setHotkey('A', 0);
  Press(&field, c.key, c.held);
  EXPECT_EQ(field.virtualKey(), c.virtual_key);
  EXPECT_EQ(field.modifiers(), c.modifiers);
  EXPECT_EQ(field.text().toStdString(), c.text);
}

// Ctrl is dropped only when ignore_ctrl is set. Shifted symbols are stored under their unshifted
// key, for example Percent as '5' and BraceLeft as 0xDB "[". Keypad keys get "Num" names. A
// modifier alone, or an unknown key, keeps 'A'. Delete alone empties the field, while Shift +
// Delete is a hotkey.
INSTANTIATE_TEST_SUITE_P(
    Keys, HotkeyFieldTest,
    testing::Values(
        KeyCase{"CtrlIgnored", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true, 'Z',
                kModShift, "Shift + Z"},
        KeyCase{"CtrlCounted", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false, 'Z',
                kModCtrl | kModShift, "Ctrl + Shift + Z"},
        KeyCase{"AltAndShift", Qt::Key_5, Qt::AltModifier | Qt::ShiftModifier, true, '5',
                kModAlt | kModShift, "Alt + Shift + 5"},
        KeyCase{"ShiftedDigit", Qt::Key_Percent, Qt::ShiftModifier, true, '5', kModShift,
                "Shift + 5"},
        KeyCase{"ShiftedPunctuation", Qt::Key_BraceLeft, Qt::ShiftModifier, true, 0xDB, kModShift,
                "Shift + ["},
        KeyCase{"FunctionKey", Qt::Key_F12, Qt::NoModifier, true, 0x7B, 0, "F12"},
        KeyCase{"Keypad", Qt::Key_7, Qt::KeypadModifier, true, 0x67, 0, "Num 7"},
        KeyCase{"SpaceWithAlt", Qt::Key_Space, Qt::AltModifier, true, 0x20, kModAlt, "Alt + Space"},
        KeyCase{"ModifierAloneKeepsTheKey", Qt::Key_Shift, Qt::ShiftModifier, true, 'A', 0, "A"},
        KeyCase{"UnknownKeyKeepsTheKey", Qt::Key_VolumeUp, Qt::NoModifier, true, 'A', 0, "A"},
        KeyCase{"DeleteEmpties", Qt::Key_Delete, Qt::NoModifier, true, 0, 0, "无"},
        KeyCase{"ShiftDeleteIsAHotkey", Qt::Key_Delete, Qt::ShiftModifier, true, 0x2E, kModShift,
                "Shift + Delete"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
