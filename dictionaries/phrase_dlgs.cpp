/*
 * Implements the phrase windows. CCustomPhraseDlg keeps a CustomPhraseList and shows it through
 * CUserPhraseAdapter, whose check boxes and delete links call the dialog's row commands by row
 * index. CEditPhraseDlg validates one phrase with CheckPhraseInput and either passes it to the
 * parent's AddPhrase (add mode) or leaves it in input() for the caller's ApplyEdit (edit mode).
 * Every list change redraws the whole view and enables 确定, whose enabled state doubles as the
 * unsaved-changes flag. CPredefinedPhraseDlg and CNotepadDialog only fill a read-only control in
 * their constructors.
 */
#include "dictionaries/phrase_dlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstdlib>

#include "dictionaries/user_dicts.h"
#include "platform/message_box.h"
#include "ui_toolkit/controls.h"

namespace dictionaries {
namespace {

using platform::MbButtons;
using platform::MbIcon;
using platform::MbResult;

// The editor's position combo box offers 1 to kPositions.
constexpr int kPositions = 9;
// The characters the phrase box holds.
constexpr int kPhraseBoxLimit = 30000;

// Columns of the custom phrase list.
enum UserColumn { kColCheck, kColAbbr, kColPhrase, kColPos, kColOp };
// Columns of the predefined phrase list.
enum SysColumn { kSysAbbr, kSysPhrase, kSysPos };

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// A disabled phrase is stored with a negative position, so only the magnitude is shown: -3 and 3
// both display as 3.
QString PositionText(int position) { return QString::number(std::abs(position)); }

}  // namespace

// --- Lists ---------------------------------------------------------------------------------

CUserPhraseAdapter::CUserPhraseAdapter(QTreeWidget* view, CCustomPhraseDlg* dialog)
    : view_(view), dialog_(dialog) {
  QHeaderView* header = view_->header();
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  view_->setColumnWidth(kColCheck, 30);
  view_->setColumnWidth(kColAbbr, 120);
  view_->setColumnWidth(kColPhrase, 236);
  // A little wider than 50, so the column's title shows whole at every scale.
  view_->setColumnWidth(kColPos, 60);
  view_->setColumnWidth(kColOp, 34);
  // Only the phrase column stretches. Widening the window widens phrases and keeps the other four
  // columns at the widths set above.
  for (int column : {kColCheck, kColAbbr, kColPos, kColOp}) {
    header->setSectionResizeMode(column, QHeaderView::Fixed);
  }
  header->setSectionResizeMode(kColPhrase, QHeaderView::Stretch);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Phrases are changed only through the editor opened by a double-click, never inline.
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CUserPhraseAdapter::Show(const std::vector<PhraseRecord>& records) {
  // clear() resets the scroll bar, so its value is saved here and restored after the rows are
  // rebuilt.
  const int scrolled = view_->verticalScrollBar()->value();
  view_->clear();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const PhraseRecord& record = records[i];
    // The check box and delete link capture this index. It stays valid because every list change
    // calls Refresh, which rebuilds all rows.
    const int row = static_cast<int>(i);
    auto* item = new QTreeWidgetItem(view_);
    item->setText(kColAbbr, Qs(record.abbreviation));
    item->setText(kColPhrase, Qs(record.phrase));
    item->setToolTip(kColPhrase, Qs(record.phrase));
    item->setText(kColPos, PositionText(record.position));

    auto* check = new QCheckBox;
    check->setObjectName("item_check");
    check->setAccessibleName(QStringLiteral("启用 ") + Qs(record.abbreviation));
    // Checked means enabled, that is, a positive position.
    check->setChecked(record.position >= 1);
    // dialog_ is the connection context, so these handlers are disconnected when the dialog is
    // destroyed.
    QObject::connect(check, &QCheckBox::clicked, dialog_,
                     [this, row](bool on) { dialog_->SetRowEnabled(row, on); });
    // Centred in its cell.
    auto* cell = new QWidget;
    auto* box = new QHBoxLayout(cell);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(check, 0, Qt::AlignCenter);
    view_->setItemWidget(item, kColCheck, cell);

    auto* remove = new ui_toolkit::LinkButton;
    remove->setObjectName("op_del");
    remove->setText(QStringLiteral("删除"));
    remove->setAccessibleName(QStringLiteral("删除 ") + Qs(record.abbreviation));
    QObject::connect(remove, &QPushButton::clicked, dialog_,
                     [this, row] { dialog_->RemoveRow(row, kMsgConfirmDeleteRow); });
    view_->setItemWidget(item, kColOp, remove);
  }
  view_->verticalScrollBar()->setValue(scrolled);
}

void CSysPhraseAdapter::Show(const std::vector<PhraseRecord>& records) {
  // The layout is set on every Show, since this adapter has no constructor work.
  view_->header()->setStretchLastSection(false);
  view_->setColumnWidth(kSysAbbr, 120);
  view_->setColumnWidth(kSysPhrase, 255);
  view_->setColumnWidth(kSysPos, 60);
  view_->header()->setSectionResizeMode(kSysPhrase, QHeaderView::Stretch);
  view_->clear();
  // Items are created without a parent and added in one call, instead of one insertion per record.
  QList<QTreeWidgetItem*> items;
  for (const PhraseRecord& record : records) {
    auto* item = new QTreeWidgetItem;
    item->setText(kSysAbbr, Qs(record.abbreviation));
    item->setText(kSysPhrase, Qs(record.phrase));  // as stored: "\n" stays two characters
    item->setToolTip(kSysPhrase, Qs(record.phrase));
    item->setText(kSysPos, PositionText(record.position));
    items.push_back(item);
  }
  view_->addTopLevelItems(items);
}

// --- The phrase editor ------------------------------------------------------------------

CEditPhraseDlg::CEditPhraseDlg(Mode mode, const PhraseInput& input, CCustomPhraseDlg* parent)
    : ui_toolkit::Dialog("dlg_editphrase", parent), mode_(mode), input_(input), parent_(parent) {
  // When the dialog form did not load, no control is looked up. Callers check loaded() before
  // exec().
  if (!loaded()) return;
  abbreviation_ = Control<QLineEdit>("edit_abbr");
  position_ = Control<QComboBox>("combo_pos");
  phrase_ = Control<QTextEdit>("rich_phrase");
  ok_ = Control<QPushButton>("btn_ok");
  // These handlers fire while OnInitDialog fills the fields. initialised_ keeps them from enabling
  // 确定, and the combo box handler's enabling is undone at the end of OnInitDialog.
  connect(abbreviation_, &QLineEdit::textChanged, this, [this] { OnAbbreviationEdited(); });
  connect(phrase_, &QTextEdit::textChanged, this, [this] { OnPhraseEdited(); });
  connect(position_, &QComboBox::currentIndexChanged, this, [this] { ok_->setEnabled(true); });
  OnClick("btn_ok", [this] { OnOk(); });
  OnClick("btn_saveandnew", [this] { OnSaveAndNew(); });
  OnInitDialog();
}

void CEditPhraseDlg::OnInitDialog() {
  // Each item's data is its position. The sign is dropped so a disabled phrase still finds its
  // position; an unknown one falls back to index 0, which is position 1.
  for (int i = 1; i <= kPositions; ++i) position_->addItem(QString::number(i), i);
  const int wanted = position_->findData(std::abs(input_.position));
  position_->setCurrentIndex(wanted >= 0 ? wanted : 0);
  // Saving and starting a new phrase applies only while adding.
  if (mode_ == Mode::kEdit) Control<QWidget>("btn_saveandnew")->hide();
  abbreviation_->setText(Qs(input_.abbreviation));
  phrase_->setPlainText(Qs(input_.phrase));
  abbreviation_->setFocus();
  ok_->setEnabled(false);
  initialised_ = true;
}

void CEditPhraseDlg::OnAbbreviationEdited() {
  const std::string typed = abbreviation_->text().toStdString();
  // Only ASCII letters are kept. Typing "ab1c" sets the text to "abc"; that re-enters this
  // handler, which finds nothing to remove and enables 确定.
  const std::string letters = FilterAbbreviation(typed);
  if (letters != typed) {
    abbreviation_->setText(Qs(letters));  // comes back here with nothing to remove
    abbreviation_->setCursorPosition(static_cast<int>(abbreviation_->text().size()));
    return;
  }
  if (initialised_) ok_->setEnabled(true);
}

void CEditPhraseDlg::OnPhraseEdited() {
  // The box holds at most kPhraseBoxLimit characters, like a text box with a fixed buffer:
  // what goes beyond is cut off.
  const QString text = phrase_->toPlainText();
  // Pasting 30005 characters keeps the first 30000. The second pass through this handler enables
  // 确定.
  if (text.size() > kPhraseBoxLimit) {
    phrase_->setPlainText(text.left(kPhraseBoxLimit));  // comes back here within the limit
    phrase_->moveCursor(QTextCursor::End);
    return;
  }
  if (initialised_) ok_->setEnabled(true);
}

bool CEditPhraseDlg::Validate() {
  // currentIndex is 0-based, and CheckPhraseInput adds 1. No selection (-1) therefore becomes
  // position 0 and is reported as an error.
  const PhraseCheck check =
      CheckPhraseInput(abbreviation_->text().toStdString(), phrase_->toPlainText().toStdString(),
                       position_->currentIndex());
  if (!check.input) {
    platform::ShowMessage(check.error, "", MbIcon::kNone, MbButtons::kOk, this);
    return false;
  }
  input_ = *check.input;
  return true;
}

void CEditPhraseDlg::OnOk() {
  // A disabled 确定 means nothing was edited. The dialog ends with 2 without validating, so callers
  // apply nothing.
  if (!ok_->isEnabled()) {
    done(2);
    return;
  }
  if (!Validate()) return;
  // In edit mode the caller reads input() after a result of 1.
  if (mode_ == Mode::kAdd) parent_->AddPhrase(input_);
  done(1);
}

void CEditPhraseDlg::OnSaveAndNew() {
  // The fields are cleared before ok_ is disabled, because clearing fires the edit handlers and
  // they enable it.
  if (mode_ != Mode::kAdd || !Validate()) return;
  parent_->AddPhrase(input_);
  abbreviation_->clear();
  phrase_->clear();
  input_ = PhraseInput{};
  position_->setCurrentIndex(0);
  ok_->setEnabled(false);
  abbreviation_->setFocus();
}

// --- The custom phrase dialog ------------------------------------------------------------

CCustomPhraseDlg::CCustomPhraseDlg(const std::filesystem::path& user_dir,
                                   const std::filesystem::path& shared_dir,
                                   config::CustomSettings* default_settings, int* wish,
                                   QWidget* owner)
    : ui_toolkit::Dialog("dlg_customphrase", owner),
      user_dir_(user_dir),
      shared_dir_(shared_dir),
      default_settings_(default_settings),
      wish_(wish) {
  if (!loaded()) return;
  view_ = Control<QTreeWidget>("lv_userphrase");
  all_ = Control<QCheckBox>("chk_all_sel");
  predefined_ = Control<QCheckBox>("chk_predefined_phrase");
  ok_ = Control<QPushButton>("btn_ok");
  // The adapter needs the tree view, so it is created only after the controls are looked up.
  adapter_.emplace(view_, this);

  // The header's check box sits over the first column's header.
  QHeaderView* header = view_->header();
  // The box is placed in the header's viewport and centred in the first column's header area. For
  // example, a 30-pixel column and a 16-pixel box give x = 7.
  all_->setParent(header->viewport());
  const QSize size = all_->sizeHint();
  all_->move((view_->columnWidth(0) - size.width()) / 2,
             (header->sizeHint().height() - size.height()) / 2);
  all_->show();
  // Toggling all changes every record's sign, so the whole list is redrawn.
  connect(all_, &QCheckBox::clicked, this, [this](bool on) {
    list_.SetAllEnabled(on);
    Refresh();
    Changed();
  });
  connect(predefined_, &QCheckBox::clicked, this, [this](bool on) {
    list_.set_predefined_wanted(on);
    Changed();
  });
  connect(view_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { EditRow(view_->indexOfTopLevelItem(item)); });
  // The filter handles the Delete key on the list (see eventFilter).
  view_->installEventFilter(this);
  OnClick("btn_ok", [this] { OnOk(); });
  OnClick("btn_add", [this] {
    // In add mode the editor calls AddPhrase itself for each accepted phrase, so the exec() result
    // is not needed.
    CEditPhraseDlg editor(CEditPhraseDlg::Mode::kAdd, PhraseInput{}, this);
    if (editor.loaded()) editor.exec();
  });
  OnClick("btn_restore", [this] { OnRestore(); });
  OnClick("btn_editsource", [this] { OnEditSource(); });
  OnClick("btn_predefined_phrase", [this] { OnPredefined(); });
  OnInitDialog();
}

void CCustomPhraseDlg::OnInitDialog() {
  // Resets the modification time remembered when the phrase file was last opened in an editor.
  ForgetPhraseFileTime();
  // With no window integer, the predefined phrases count as wanted.
  list_.Load(user_dir_, wish_ ? *wish_ : 1);
  // The box stays hidden, but OnOk still reads its state, and OnRestore sets it.
  predefined_->setVisible(false);
  predefined_->setChecked(list_.predefined_wanted());
  Refresh();
  // Loading is not a change, so 确定 starts disabled.
  ok_->setEnabled(false);
}

void CCustomPhraseDlg::Refresh() {
  adapter_->Show(list_.records());
  UpdateAllBox();
}

void CCustomPhraseDlg::UpdateAllBox() { all_->setChecked(AllPhrasesEnabled(list_.records())); }

void CCustomPhraseDlg::Changed() { ok_->setEnabled(true); }

void CCustomPhraseDlg::AddPhrase(const PhraseInput& input) {
  list_.Add(input);
  Refresh();
  Changed();
  // AddPhrase appends, so the last row is the new phrase.
  QTreeWidgetItem* last = view_->topLevelItem(view_->topLevelItemCount() - 1);
  view_->setCurrentItem(last);
  view_->scrollToItem(last);
}

void CCustomPhraseDlg::SetRowEnabled(int row, bool enabled) {
  if (row < 0) return;
  // Only the record's sign changes. The clicked box already shows the new state, so the rows are
  // not rebuilt, but the header box must follow.
  list_.SetEnabled(static_cast<std::size_t>(row), enabled);
  UpdateAllBox();
  Changed();
}

void CCustomPhraseDlg::RemoveRow(int row, const char* question) {
  // Out-of-range rows are rejected before the question is shown.
  if (row < 0 || static_cast<std::size_t>(row) >= list_.records().size()) return;
  if (platform::ShowMessage(question, kConfirmTitle, MbIcon::kNone, MbButtons::kOkCancel, this) !=
      MbResult::kOk) {
    return;
  }
  list_.Remove(static_cast<std::size_t>(row));
  Refresh();
  Changed();
}

void CCustomPhraseDlg::EditRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= list_.records().size()) return;
  CEditPhraseDlg editor(CEditPhraseDlg::Mode::kEdit, list_.EditInput(static_cast<std::size_t>(row)),
                        this);
  // Any result but 1, including 2 from an unedited 确定, leaves the record as it was.
  if (!editor.loaded() || editor.exec() != 1) return;
  list_.ApplyEdit(static_cast<std::size_t>(row), editor.input());
  Refresh();
  Changed();
}

bool CCustomPhraseDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    QTreeWidgetItem* item = view_->currentItem();
    // Only a current item that is also selected is removed. Otherwise the key goes to the base
    // filter.
    if (item && item->isSelected()) {
      RemoveRow(view_->indexOfTopLevelItem(item), kMsgConfirmDeleteSelected);
      return true;
    }
  }
  return ui_toolkit::Dialog::eventFilter(watched, event);
}

bool CCustomPhraseDlg::OnOk() {
  // Nothing changed: the dialog ends with 2 and writes nothing.
  if (!ok_->isEnabled()) {
    done(2);
    return true;
  }
  // The hidden box carries the wish loaded in OnInitDialog or set by OnRestore.
  list_.set_predefined_wanted(predefined_->isChecked());
  bool written;
  // With settings, Confirm stores the wish in them and in the window integer, then writes the
  // file. Without settings, only the integer and the file are written.
  if (default_settings_) {
    written = list_.Confirm(user_dir_, *default_settings_, wish_);
  } else {
    if (wish_) *wish_ = list_.predefined_wanted() ? 1 : 0;
    written = WriteUserPhrases(user_dir_, list_.records());
  }
  if (!written) {
    // The phrases stay in the dialog, so the user can try again or copy them.
    platform::ShowMessage(
        std::string(kMsgPhraseFileNotWritten) + (user_dir_ / kUserPhraseFile).string(), "",
        MbIcon::kError, MbButtons::kOk, this);
    return false;
  }
  done(1);
  return true;
}

void CCustomPhraseDlg::OnRestore() {
  if (platform::ShowMessage(kMsgConfirmRestorePhrases, "", MbIcon::kWarning, MbButtons::kYesNo,
                            this) != MbResult::kYes) {
    return;
  }
  // Removes every custom phrase and wants the predefined ones again. Nothing reaches disk until
  // 确定.
  list_.RestoreDefaults();
  predefined_->setChecked(true);
  Refresh();
  Changed();
}

void CCustomPhraseDlg::OnEditSource() {
  if (platform::ShowMessage(kMsgConfirmEditSource, "", MbIcon::kInformation, MbButtons::kYesNo,
                            this) != MbResult::kYes) {
    return;
  }
  // OnOk runs first so the file holds the current list before the editor opens it. If there were
  // no changes, the dialog ends with 2 and the existing file is opened. If the write fails, the
  // file is not opened and the dialog stays.
  if (!OnOk()) return;
  OpenPhraseFileInEditor(user_dir_);
}

void CCustomPhraseDlg::OnPredefined() {
  CPredefinedPhraseDlg viewer(user_dir_, shared_dir_, this);
  if (viewer.loaded()) viewer.exec();
}

// --- Viewers ---------------------------------------------------------------------------------

CPredefinedPhraseDlg::CPredefinedPhraseDlg(const std::filesystem::path& user_dir,
                                           const std::filesystem::path& shared_dir, QWidget* owner)
    : ui_toolkit::Dialog("dlg_predefined_phrase", owner) {
  if (!loaded()) return;
  // A temporary adapter is enough, since it only lays out and fills the view once.
  CSysPhraseAdapter(Control<QTreeWidget>("lv_sysphrase"))
      .Show(ReadPredefinedPhrases(user_dir, shared_dir));
}

CNotepadDialog::CNotepadDialog(const QString& text, QWidget* owner)
    : ui_toolkit::Dialog("dlg_notepad", owner) {
  if (!loaded()) return;
  QString shown = text;
  // "\r\n" is replaced first so it becomes one line break, not two; any lone '\r' left then
  // becomes '\n'.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  Control<QTextEdit>("output_info")->setPlainText(shown);
}

}  // namespace dictionaries
