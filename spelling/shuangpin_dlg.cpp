/*
 * Runs the double-pinyin dialog over the session's shared scheme table. The combo box lists the
 * schemes by name; selecting one draws its keyboard in the key cells, and OK applies the selected
 * scheme to the pinyin settings. Adding goes through the builder dialog and deleting through
 * DeleteUserScheme, and both write the stored settings at once. list_changed_ therefore makes an
 * OK without a switch end with 1, and current_replaced_ does the same for Cancel. current_ holds
 * the id in use, which the opener reads back.
 */
#include "spelling/shuangpin_dlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

#include "config/pinyin_scheme.h"
#include "platform/message_box.h"
#include "spelling/add_sp_schema_dlg.h"
#include "spelling/key_cell.h"

namespace spelling {

using config::Store;

CShuangPinDlg::CShuangPinDlg(config::SettingsObjects& settings, std::string current, QWidget* owner)
    : Dialog(KeyCellLayout("dlg_shuangpin"), owner),
      settings_(settings),
      table_(TheSchemeTable()),
      current_(std::move(current)) {
  if (!loaded()) return;
  combo_ = Control<QComboBox>("combo_pinyinschemes");
  btn_ok_ = Control<QAbstractButton>("btn_ok");
  btn_del_ = Control<QAbstractButton>("btn_del");
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] { OnSchemeSelected(); });
  OnClick("btn_ok", [this] { OnOk(); });
  OnClick("btn_add", [this] { OnAdd(); });
  OnClick("btn_del", [this] { OnDelete(); });
  OnClick("chk_use_quanpin", [this] { SetChanged(true); });
  OnInitDialog();
}

void CShuangPinDlg::OnInitDialog() {
  // The table is built from the stored settings only while it is empty, so schemes loaded by an
  // earlier opening are reused.
  if (table_.empty()) {
    BuildSchemeTable(table_, settings_.Config(Store::kPinyin),
                     settings_.Config(Store::kPinyinRules));
  }
  {
    // Filled without showing each selection on the way; the first item is selected by
    // adding it, the current one (when listed) afterwards.
    const QSignalBlocker blocker(combo_);
    for (const auto& [name, scheme] : table_) {
      combo_->addItem(QString::fromStdString(name));
      // When no scheme has the current id, the first item added stays selected.
      if (scheme.id == current_) combo_->setCurrentIndex(combo_->count() - 1);
    }
  }
  // Called directly because the blocker hid the index changes; it also enables OK, which
  // SetChanged(false) below undoes.
  OnSchemeSelected();
  Control<QAbstractButton>("chk_use_quanpin")
      ->setChecked(RememberedResetValue(settings_.Config(Store::kDefault)) == 1);
  SetChanged(false);
}

void CShuangPinDlg::SetChanged(bool changed) { btn_ok_->setEnabled(changed); }

void CShuangPinDlg::OnSchemeSelected() {
  const std::string name = combo_->currentText().toStdString();
  auto found = table_.find(name);
  // An empty combo or an unknown name leaves the picture and the buttons as they were.
  if (name.empty() || found == table_.end()) return;
  // Only user-defined schemes can be deleted.
  btn_del_->setEnabled(IsUserScheme(found->second.id));
  ShowKeyboard(root(), found->second);
  SetChanged(true);
}

// Gives 1 when the list changed or the scheme in use was replaced, even though nothing is applied
// now.
int CShuangPinDlg::ResultWithoutApply() const { return list_changed_ || current_replaced_ ? 1 : 2; }

void CShuangPinDlg::OnOk() {
  // A disabled OK ends with 2.
  if (!btn_ok_->isEnabled()) return done(2);
  const std::string name = combo_->currentText().toStdString();
  auto found = table_.find(name);
  // Choosing the scheme already in use applies nothing.
  if (combo_->currentIndex() < 0 || name.empty() || found == table_.end() ||
      found->second.id == current_) {
    return done(ResultWithoutApply());
  }
  const ShuangPinScheme& scheme = found->second;
  // Without a pinyin settings object the choice is still made current and the dialog ends with 1.
  if (config::CustomSettings* pinyin = settings_.Get(Store::kPinyin)) {
    config::ApplyPinyinScheme(*pinyin, scheme.id, UsesSemicolon(scheme));
  }
  current_ = scheme.id;
  done(1);
}

void CShuangPinDlg::OnCancel() {
  // After a delete took the scheme in use away, the opener must keep its replacement.
  done(current_replaced_ ? 1 : 2);
}

void CShuangPinDlg::OnAdd() {
  config::CustomSettings* pinyin = settings_.Get(Store::kPinyin);
  config::CustomSettings* rules = settings_.Get(Store::kPinyinRules);
  if (!pinyin || !rules) return;
  CAddNewSPSchema builder(*pinyin, *rules, table_, this);
  // A builder that fails to load or is cancelled leaves the list untouched.
  if (!builder.loaded() || builder.exec() != 1) return;
  list_changed_ = true;
  int appended = -1;
  for (const auto& [name, scheme] : table_) {
    const QString text = QString::fromStdString(name);
    // Names not yet in the combo belong to the new scheme; if several are found, the last one
    // appended is selected.
    if (combo_->findText(text) >= 0) continue;
    combo_->addItem(text);
    appended = combo_->count() - 1;
  }
  if (appended >= 0) {
    combo_->setCurrentIndex(appended);
    OnSchemeSelected();  // also when the index did not move
  }
  SetChanged(true);
}

void CShuangPinDlg::OnDelete() {
  // Nothing is deleted unless the user confirms with OK.
  if (platform::ShowMessage(kMsgConfirmDelete, kConfirmTitle, platform::MbIcon::kQuestion,
                            platform::MbButtons::kOkCancel, this) != platform::MbResult::kOk) {
    return;
  }
  const std::string name = combo_->currentText().toStdString();
  config::CustomSettings* pinyin = settings_.Get(Store::kPinyin);
  config::CustomSettings* rules = settings_.Get(Store::kPinyinRules);
  if (name.empty() || !pinyin || !rules) return;
  const std::string before = current_;
  // DeleteUserScheme may move current_ to another scheme when the deleted one was in use; the move
  // is recorded so that Cancel still ends with 1.
  if (!DeleteUserScheme(table_, name, *pinyin, *rules, &current_)) return;
  if (current_ != before) current_replaced_ = true;
  list_changed_ = true;
  SetChanged(true);
  combo_->removeItem(combo_->findText(QString::fromStdString(name)));
  // After the item is removed, the first scheme is selected and drawn.
  combo_->setCurrentIndex(0);
  OnSchemeSelected();
}

}  // namespace spelling
