/*
 * Runs the fuzzy pinyin dialog. It learns the pairs from the layout's check boxes in the pair id
 * range and shows the opening mask. A click on any button from the first pair id up to
 * kLastPairCommandId enables OK. On OK it hands the checked mask to ConfirmFuzzyPairs and ends
 * with 1 only when that wrote something.
 */
#include "spelling/mohuyin_dlg.h"

#include <QAbstractButton>
#include <QPushButton>

#include "settings_ui/main_dlg_actions.h"
#include "ui_toolkit/layout.h"

namespace spelling {

CMohuyinDlg::CMohuyinDlg(config::CustomSettings* pinyin, QWidget* owner)
    : ui_toolkit::Dialog("dlg_mohuyin", owner), pinyin_(pinyin) {
  // When the layout failed to load the controls stay unset; the installed action then returns 2
  // without running the dialog.
  if (!loaded()) return;
  ok_ = Control<QPushButton>("btn_ok");
  connect(ok_, &QPushButton::clicked, this, [this] { Confirm(); });
  // The layout alone says which pairs there are.
  for (QWidget* widget : ui_toolkit::ControlsInIdRange(root(), kFirstPairId, kLastPairId)) {
    auto* box = qobject_cast<QAbstractButton*>(widget);
    if (!box) continue;
    // pairs_ and boxes_ grow together, so index i of one matches index i of the other.
    pairs_.push_back({ui_toolkit::ControlId(box), box->objectName().toStdString()});
    boxes_.push_back(box);
  }
  for (QWidget* widget : ui_toolkit::ControlsInIdRange(root(), kFirstPairId, kLastPairCommandId)) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      connect(button, &QAbstractButton::clicked, this, [this] { ok_->setEnabled(true); });
    }
  }
  OnInitDialog();
}

void CMohuyinDlg::OnInitDialog() {
  // Without a settings object an empty ConfigRef is passed, so a first reading counts every pair
  // as off.
  const config::ConfigRef stored = pinyin_ ? pinyin_->config() : config::ConfigRef();
  const std::uint32_t mask = OpeningFuzzyMask(stored, pairs_);
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    boxes_[i]->setChecked((mask & PairBit(pairs_[i].id)) != 0);
  }
  // OK starts disabled, so confirming before any box is clicked ends with 2.
  ok_->setEnabled(false);
}

std::uint32_t CMohuyinDlg::CheckedMask() const {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (boxes_[i]->isChecked()) mask |= PairBit(pairs_[i].id);
  }
  return mask;
}

void CMohuyinDlg::Confirm() {
  // Without a settings object there is nowhere to write: nothing changed for the opener.
  if (!ok_->isEnabled() || !pinyin_ || !pinyin_->ok()) return done(2);
  // Even with OK enabled, a selection equal to the remembered mask ends with 2.
  done(ConfirmFuzzyPairs(*pinyin_, pairs_, CheckedMask()) ? 1 : 2);
}

void InstallFuzzyPinyinAction() {
  settings_ui::TheMainDlgActions().fuzzy_pinyin = [](QWidget* owner,
                                                     config::SettingsObjects& settings) {
    CMohuyinDlg dialog(settings.Get(config::Store::kPinyin), owner);
    if (!dialog.loaded()) return 2;
    // exec returns the code the dialog passed to done: 1 or 2.
    return dialog.exec();
  };
}

}  // namespace spelling
