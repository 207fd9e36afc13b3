/*
 * Edits working_, a scheme that starts as a bare keyboard, through three combo boxes and redraws
 * its preview after each change. Choosing a template copies a table scheme in, choosing a part
 * lists the keys it may take, and choosing a key assigns it. OK checks the name and scheme, then
 * stores them.
 */
#include "spelling/add_sp_schema_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/message_box.h"
#include "spelling/key_cell.h"
#include "spelling/scheme_builder.h"

namespace spelling {
namespace {

// The first item of the key list: the part goes on no key.
constexpr char kNoKey[] = "-";

}  // namespace

CAddNewSPSchema::CAddNewSPSchema(config::CustomSettings& pinyin,
                                 config::CustomSettings& pinyin_rules, SchemeTable& table,
                                 QWidget* owner)
    : Dialog(KeyCellLayout("dlg_shuangpin_add"), owner),
      pinyin_(pinyin),
      pinyin_rules_(pinyin_rules),
      table_(table) {
  // If the layout did not load, no controls are looked up and no handler is connected.
  if (!loaded()) return;
  edit_name_ = Control<QLineEdit>("edit_disaname");
  combo_template_ = Control<QComboBox>("combo_pinyinschemes");
  combo_part_ = Control<QComboBox>("combo_syllable");
  combo_key_ = Control<QComboBox>("combo_key");

  for (const auto& entry : table_) combo_template_->addItem(QString::fromStdString(entry.first));
  // Index -1 leaves the list without a selection, so nothing is applied until the user picks.
  combo_template_->setCurrentIndex(-1);
  for (const std::string& part : PartChoices()) combo_part_->addItem(QString::fromStdString(part));
  combo_part_->setCurrentIndex(-1);
  working_ = BareKeyboard();
  ShowPreview();

  connect(combo_template_, &QComboBox::currentIndexChanged, this, [this] { OnTemplateSelected(); });
  connect(combo_part_, &QComboBox::currentIndexChanged, this, [this] { OnPartSelected(); });
  connect(combo_key_, &QComboBox::currentIndexChanged, this, [this] { OnKeySelected(); });
  OnClick("btn_ok", [this] { OnOk(); });
}

void CAddNewSPSchema::ShowPreview() { ShowKeyboard(root(), working_); }

void CAddNewSPSchema::OnTemplateSelected() {
  const std::string name = combo_template_->currentText().toStdString();
  auto found = table_.find(name);
  if (name.empty() || found == table_.end()) return;
  {
    // The blockers keep the reset from running the part and key handlers.
    const QSignalBlocker part_blocker(combo_part_);
    const QSignalBlocker key_blocker(combo_key_);
    combo_part_->setCurrentIndex(-1);
    combo_key_->clear();
  }
  TakeTemplate(working_, found->second);
  ShowPreview();
}

void CAddNewSPSchema::OnPartSelected() {
  // Blocked so that refilling the key list does not call OnKeySelected and reassign the part.
  const QSignalBlocker blocker(combo_key_);
  combo_key_->clear();
  const std::string part = combo_part_->currentText().toStdString();
  if (part.empty()) return;
  combo_key_->addItem(kNoKey);
  for (const std::string& key : OfferedKeys(working_, part)) {
    combo_key_->addItem(QString::fromStdString(key));
  }
  auto holder = working_.parts.find(part);
  const bool assigned = holder != working_.parts.end() && !holder->second.empty();
  // Shows the part's current key, or no selection when it has none; findText gives -1 when that
  // key is not in the offered list.
  combo_key_->setCurrentIndex(
      assigned ? combo_key_->findText(QString::fromStdString(holder->second)) : -1);
}

void CAddNewSPSchema::OnKeySelected() {
  const std::string part = combo_part_->currentText().toStdString();
  const int index = combo_key_->currentIndex();
  if (index < 0 || combo_part_->currentIndex() < 0 || part.empty()) return;
  // Index 0 is the "-" item and clears the part's key.
  AssignPart(working_, part, index == 0 ? std::string() : combo_key_->currentText().toStdString());
  ShowPreview();
}

void CAddNewSPSchema::OnOk() {
  auto tell = [this](const std::string& message) {
    platform::ShowMessage(message, "", platform::MbIcon::kInformation, platform::MbButtons::kOk,
                          this);
  };
  const std::string name = edit_name_->text().trimmed().toStdString();
  const std::string problem = CheckScheme(working_, name, table_);
  if (!problem.empty()) return tell(problem);
  // An empty result from StoreNewScheme means no scheme id was free, and the dialog stays open.
  if (StoreNewScheme(working_, name, table_, pinyin_, pinyin_rules_).empty()) {
    return tell(kMsgNoFreeSchemeId);
  }
  // Closes the dialog only once the scheme has been stored.
  done(1);
}

}  // namespace spelling
