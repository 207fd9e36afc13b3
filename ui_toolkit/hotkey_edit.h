// A hotkey field: the user presses a key with the modifiers held, and the field keeps it
// as a virtual-key code (the Windows numbering, which the stored hotkeys use) with the
// modifier bits 1 Alt, 2 Ctrl, 4 Shift, and shows it as text ("Shift + Q").
//
// With the property "ignore_ctrl" set the Ctrl key is not counted: the field reports and
// shows only Alt and Shift, as when a label in front of it already says "Ctrl +".
// Backspace or Delete without a modifier empties the field (key 0); Tab and Escape keep
// their usual meaning.
#pragma once

#include <QLineEdit>
#include <cstdint>

class QKeyEvent;

namespace ui_toolkit {

inline constexpr std::uint32_t kHotkeyAlt = 0x0001;
inline constexpr std::uint32_t kHotkeyCtrl = 0x0002;
inline constexpr std::uint32_t kHotkeyShift = 0x0004;

// The virtual-key code of a key of Qt's numbering, as on a US keyboard; 0 for keys that
// cannot make a hotkey (modifiers alone, unknown keys). Shifted characters give their key
// ('"' gives the key of '\'').
std::uint32_t VirtualKeyOf(int qt_key, bool keypad);
// The name the field shows for a virtual key ("Q", "F5", "'", "Space").
QString VirtualKeyName(std::uint32_t virtual_key);
// "Alt + Shift + Q": the modifiers (Ctrl, Alt, Shift in this order) and the key's name.
QString HotkeyText(std::uint32_t virtual_key, std::uint32_t modifiers);

class HotkeyEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(bool ignore_ctrl READ ignoreCtrl WRITE setIgnoreCtrl)

 public:
  explicit HotkeyEdit(QWidget* parent = nullptr);

  bool ignoreCtrl() const { return ignore_ctrl_; }
  void setIgnoreCtrl(bool ignore);

  std::uint32_t virtualKey() const { return virtual_key_; }
  // Without the Ctrl bit while ignore_ctrl is set.
  std::uint32_t modifiers() const { return modifiers_; }
  // Shows the hotkey; bits other than Alt, Shift (and Ctrl unless ignored) are dropped.
  void setHotkey(std::uint32_t virtual_key, std::uint32_t modifiers);

 signals:
  // The user changed the hotkey.
  void hotkeyChanged();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::uint32_t ModifiersOf(const QKeyEvent* event) const;
  void ShowHotkey();

  bool ignore_ctrl_ = false;
  std::uint32_t virtual_key_ = 0;
  std::uint32_t modifiers_ = 0;
};

}  // namespace ui_toolkit
