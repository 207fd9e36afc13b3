/*
 * Records hotkeys as virtual-key codes with Alt, Ctrl and Shift bits, and shows them as text.
 * VirtualKeyOf maps a Qt key to a virtual key using arithmetic ranges and then the kKeys table,
 * VirtualKeyName maps it back to a label using ranges and kNames, and HotkeyText joins the
 * modifier names with that label. HotkeyEdit sends every key press to keyPressEvent, which stores
 * the key and the counted modifiers and shows them through ShowHotkey. While only modifiers are
 * held, the field shows a temporary preview, which is replaced by the stored hotkey on key release
 * or when the field loses focus.
 */
#include "ui_toolkit/hotkey_edit.h"

#include <QKeyEvent>
#include <utility>

namespace ui_toolkit {
namespace {

// What an empty field shows.
constexpr char kNoHotkey[] = "无";

// Keys whose virtual key is not their character code.
struct KeyEntry {
  int qt_key;
  std::uint32_t virtual_key;
};

// The lookup scans in order and takes the first match; several Qt keys share one virtual key
// (Return and Enter, Semicolon and Colon, and so on), so a shifted character records its unshifted
// key.
constexpr KeyEntry kKeys[] = {
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    // The punctuation keys of a US keyboard, with their shifted characters.
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // Shifted digits.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Menu, 0x5D},
};

// Names of the keys that have no character of their own, and of the punctuation keys.
constexpr std::pair<std::uint32_t, const char*> kNames[] = {
    {0x08, "Backspace"}, {0x09, "Tab"},         {0x0D, "Enter"},       {0x13, "Pause"},
    {0x14, "Caps Lock"}, {0x1B, "Esc"},         {0x20, "Space"},       {0x21, "Page Up"},
    {0x22, "Page Down"}, {0x23, "End"},         {0x24, "Home"},        {0x25, "Left"},
    {0x26, "Up"},        {0x27, "Right"},       {0x28, "Down"},        {0x2C, "Print Screen"},
    {0x2D, "Insert"},    {0x2E, "Delete"},      {0x5D, "Application"}, {0x6A, "Num *"},
    {0x6B, "Num +"},     {0x6D, "Num -"},       {0x6E, "Num Del"},     {0x6F, "Num /"},
    {0x90, "Num Lock"},  {0x91, "Scroll Lock"}, {0xBA, ";"},           {0xBB, "="},
    {0xBC, ","},         {0xBD, "-"},           {0xBE, "."},           {0xBF, "/"},
    {0xC0, "`"},         {0xDB, "["},           {0xDC, "\\"},          {0xDD, "]"},
    {0xDE, "'"},         {0x0C, "Clear"},       {0x03, "Break"},
};

// Pressing a modifier key by itself never sets a hotkey; it only changes the preview.
bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_Super_L ||
         key == Qt::Key_Super_R;
}

}  // namespace

std::uint32_t VirtualKeyOf(int qt_key, bool keypad) {
  if (keypad) {
    // Keypad digits map to 0x60 and up, so keypad 5 gives 0x65, which VirtualKeyName shows as "Num
    // 5".
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return 0x60 + (qt_key - Qt::Key_0);
    switch (qt_key) {
      case Qt::Key_Asterisk:
        return 0x6A;
      case Qt::Key_Plus:
        return 0x6B;
      case Qt::Key_Minus:
        return 0x6D;
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return 0x6E;
      case Qt::Key_Slash:
        return 0x6F;
      default:
        break;  // the keypad's navigation keys are the ordinary ones
    }
  }
  // Qt's codes for A to Z and 0 to 9 are their ASCII values, so Qt::Key_Q is returned unchanged as
  // 0x51, "Q".
  if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) ||
      (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)) {
    return static_cast<std::uint32_t>(qt_key);
  }
  // F1 to F24 map to 0x70 and up; F5 gives 0x70+4=0x74.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 0x70 + (qt_key - Qt::Key_F1);
  for (const KeyEntry& entry : kKeys) {
    if (entry.qt_key == qt_key) return entry.virtual_key;
  }
  return 0;
}

QString VirtualKeyName(std::uint32_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return QString(QChar(char16_t(vk)));
  if (vk >= 0x60 && vk <= 0x69) return QStringLiteral("Num %1").arg(vk - 0x60);
  // This is the reverse of the F-key range in VirtualKeyOf: 0x74-0x70+1 gives "F5".
  if (vk >= 0x70 && vk <= 0x87) return QStringLiteral("F%1").arg(vk - 0x70 + 1);
  for (const auto& [key, name] : kNames) {
    if (key == vk) return QString::fromLatin1(name);
  }
  // A code with no name is shown as upper-case hex padded to two digits: 7 gives "0x07", 0xA5
  // gives "0xA5".
  return "0x" + QString::number(vk, 16).toUpper().rightJustified(2, '0');
}

QString HotkeyText(std::uint32_t virtual_key, std::uint32_t modifiers) {
  // Only an empty hotkey shows kNoHotkey; modifiers without a key give a trailing separator, such
  // as "Ctrl + Alt + ", which is the preview shown while the modifiers are held.
  if (virtual_key == 0 && modifiers == 0) return QString::fromUtf8(kNoHotkey);
  QString text;
  if (modifiers & kHotkeyCtrl) text += "Ctrl + ";
  if (modifiers & kHotkeyAlt) text += "Alt + ";
  // 'Q' with modifiers 5 (Alt and Shift) gives "Alt + Shift + Q".
  if (modifiers & kHotkeyShift) text += "Shift + ";
  if (virtual_key != 0) text += VirtualKeyName(virtual_key);
  return text;
}

HotkeyEdit::HotkeyEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);  // typing sets the hotkey, never text
  setContextMenuPolicy(Qt::NoContextMenu);
  ShowHotkey();
}

void HotkeyEdit::setIgnoreCtrl(bool ignore) {
  ignore_ctrl_ = ignore;
  // Turning the option on removes Ctrl from the stored hotkey; turning it off again does not bring
  // the bit back.
  if (ignore) modifiers_ &= ~kHotkeyCtrl;
  ShowHotkey();
}

void HotkeyEdit::setHotkey(std::uint32_t virtual_key, std::uint32_t modifiers) {
  virtual_key_ = virtual_key;
  // With ignore_ctrl set, modifiers 7 (Alt, Ctrl, Shift) are stored as 5.
  modifiers_ = modifiers & (kHotkeyAlt | kHotkeyShift | (ignore_ctrl_ ? 0 : kHotkeyCtrl));
  ShowHotkey();
}

std::uint32_t HotkeyEdit::ModifiersOf(const QKeyEvent* event) const {
  std::uint32_t bits = 0;
  const Qt::KeyboardModifiers held = event->modifiers();
  if (held & Qt::AltModifier) bits |= kHotkeyAlt;
  if (held & Qt::ShiftModifier) bits |= kHotkeyShift;
  // Meta and other modifiers are never counted, and Ctrl is counted only while it is not ignored.
  if ((held & Qt::ControlModifier) && !ignore_ctrl_) bits |= kHotkeyCtrl;
  return bits;
}

void HotkeyEdit::ShowHotkey() { setText(HotkeyText(virtual_key_, modifiers_)); }

bool HotkeyEdit::event(QEvent* event) {
  // Tab with a modifier is a hotkey; alone it moves the focus as everywhere else.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab or Backtab with no counted modifier goes to QWidget::event, which moves the focus; every
    // other key press is sent straight to keyPressEvent and marked handled, so QLineEdit's own key
    // handling never runs.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && ModifiersOf(key) == 0) {
      return QWidget::event(event);
    }
    keyPressEvent(key);
    return true;
  }
  return QLineEdit::event(event);
}

void HotkeyEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const std::uint32_t modifiers = ModifiersOf(event);
  if (key == Qt::Key_Escape && modifiers == 0) {
    event->ignore();  // the dialog's cancel
    return;
  }
  if (IsModifierKey(key)) {
    // Held modifiers show what the next key will make.
    setText(modifiers == 0 ? HotkeyText(virtual_key_, modifiers_) : HotkeyText(0, modifiers));
    return;
  }
  std::uint32_t virtual_key = VirtualKeyOf(key, event->modifiers() & Qt::KeypadModifier);
  // Backspace or Delete alone clears the hotkey; with a modifier they are ordinary keys (0x08,
  // 0x2E), so Ctrl+Delete can be stored.
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && modifiers == 0) virtual_key = 0;
  // A key with no virtual key leaves the hotkey unchanged; the redraw only removes any modifier
  // preview.
  if (virtual_key == 0 && key != Qt::Key_Backspace && key != Qt::Key_Delete) {
    ShowHotkey();
    return;
  }
  // The comparison is made before storing, so hotkeyChanged is emitted only for a real change; an
  // empty key is always stored with no modifiers.
  const bool changed = virtual_key != virtual_key_ || modifiers != modifiers_;
  virtual_key_ = virtual_key;
  modifiers_ = virtual_key == 0 ? 0 : modifiers;
  ShowHotkey();
  if (changed) emit hotkeyChanged();
}

void HotkeyEdit::keyReleaseEvent(QKeyEvent* event) {
  // Releasing a modifier ends the preview and shows the stored hotkey again.
  if (IsModifierKey(event->key())) ShowHotkey();
}

void HotkeyEdit::focusOutEvent(QFocusEvent* event) {
  // Losing the focus while modifiers are held would otherwise leave the preview on screen.
  ShowHotkey();
  QLineEdit::focusOutEvent(event);
}

}  // namespace ui_toolkit
