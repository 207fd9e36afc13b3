// The catalogue's view of a window's controls: Qt widgets found by object name under a root.
#pragma once

#include <QPointer>
#include <QWidget>

#include "config/setting_catalogue.h"

class QComboBox;

namespace settings_ui {

// Check boxes and radio buttons are QAbstractButton, drop-down lists QComboBox (an item's
// number is its item data). Changing a control from here emits no click: the window's
// handlers run only for what the user does.
class WidgetControls : public config::IControls {
 public:
  explicit WidgetControls(QWidget* root) : root_(root) {}

  bool Has(std::string_view name) const override;
  bool IsChecked(std::string_view name) const override;
  void SetChecked(std::string_view name, bool checked) override;
  bool IsEnabled(std::string_view name) const override;
  void SetEnabled(std::string_view name, bool enabled) override;
  void SetItems(std::string_view name, const std::vector<Item>& items) override;
  int Selection(std::string_view name) const override;
  void Select(std::string_view name, int index) override;
  int ItemCount(std::string_view name) const override;
  Item ItemAt(std::string_view name, int index) const override;
  void* Owner() const override { return root_ ? root_->window() : nullptr; }

 private:
  template <class T>
  T* Find(std::string_view name) const;
  QPointer<QWidget> root_;
};

}  // namespace settings_ui
