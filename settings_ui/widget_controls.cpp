/*
 * Implements the settings controls interface over a widget tree by finding each control by object
 * name under the root. Every accessor tolerates a missing root, an unknown name or a widget of
 * another type: reads give false, -1, 0 or an empty item, and writes do nothing. Combo changes
 * made here run with signals blocked, so they never fire the window's change handlers.
 */
#include "settings_ui/widget_controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

namespace settings_ui {

template <class T>
T* WidgetControls::Find(std::string_view name) const {
  if (!root_) return nullptr;
  // findChild searches recursively by default, so the first matching descendant at any depth is
  // used; the length is passed because the view need not end in a null.
  return root_->findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

bool WidgetControls::Has(std::string_view name) const { return Find<QWidget>(name) != nullptr; }

bool WidgetControls::IsChecked(std::string_view name) const {
  auto* button = Find<QAbstractButton>(name);
  return button && button->isChecked();
}

void WidgetControls::SetChecked(std::string_view name, bool checked) {
  if (auto* button = Find<QAbstractButton>(name)) button->setChecked(checked);
}

bool WidgetControls::IsEnabled(std::string_view name) const {
  auto* widget = Find<QWidget>(name);
  return widget && widget->isEnabled();
}

void WidgetControls::SetEnabled(std::string_view name, bool enabled) {
  if (auto* widget = Find<QWidget>(name)) widget->setEnabled(enabled);
}

void WidgetControls::SetItems(std::string_view name, const std::vector<Item>& items) {
  auto* combo = Find<QComboBox>(name);
  if (!combo) return;
  QSignalBlocker quiet(combo);
  combo->clear();
  for (const Item& item : items) combo->addItem(QString::fromStdString(item.text), item.data);
  // The list starts with no selection until a later Select chooses one.
  combo->setCurrentIndex(-1);
}

int WidgetControls::Selection(std::string_view name) const {
  auto* combo = Find<QComboBox>(name);
  return combo ? combo->currentIndex() : -1;
}

void WidgetControls::Select(std::string_view name, int index) {
  auto* combo = Find<QComboBox>(name);
  if (!combo) return;
  QSignalBlocker quiet(combo);
  combo->setCurrentIndex(index);
}

int WidgetControls::ItemCount(std::string_view name) const {
  auto* combo = Find<QComboBox>(name);
  return combo ? combo->count() : 0;
}

config::IControls::Item WidgetControls::ItemAt(std::string_view name, int index) const {
  auto* combo = Find<QComboBox>(name);
  if (!combo || index < 0 || index >= combo->count()) return {};
  return {combo->itemText(index).toStdString(), combo->itemData(index).toInt()};
}

}  // namespace settings_ui
