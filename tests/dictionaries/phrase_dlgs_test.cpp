// The phrase windows driven on the offscreen platform: the custom phrase dialog's list and
// commands, the phrase editor's typing rules and checks, the viewers.
#include "dictionaries/phrase_dlgs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>

#include "dictionaries/phrases.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"
#include "ui_toolkit/resources.h"

namespace {

namespace fs = std::filesystem;
using dictionaries::CCustomPhraseDlg;
using dictionaries::CEditPhraseDlg;
using dictionaries::PhraseRecord;
using platform::MbButtons;
using platform::MbResult;
using testing_support::Click;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Each test gets two fresh temporary folders: one is passed to the dialogs as the user folder and
// the other as the shared folder. It also gets a message-box recorder. Tests set `answers` on the
// recorder before a box is expected and read `shown` afterwards to check its text, title, icon,
// buttons and owner.
class PhraseDlgTest : public testing::Test {
 protected:
  // Widgets can only be built once a QApplication exists, so one is ensured before every test
  // body.
  void SetUp() override { testing_support::EnsureQtApplication(); }

  fs::path user_dir() const { return user_.path(); }
  fs::path shared_dir() const { return shared_.path(); }
  // Seeds the user's phrase file with the same writer the dialog uses on 确定. A failed ASSERT here
  // returns only from this helper, so the calling test goes on and fails at its later checks.
  void WritePhrases(const std::vector<PhraseRecord>& records) {
    ASSERT_TRUE(dictionaries::WriteUserPhrases(user_dir(), records));
  }
  // The dialog gets the caller's `wish` int. Its start value decides whether the predefined box
  // starts checked, and 确定 writes the box back into it (see the restore and predefined-box tests).
  // `loaded()` is only EXPECTed, so the dialog is returned even when loading fails.
  std::unique_ptr<CCustomPhraseDlg> Open(int* wish) {
    auto dialog =
        std::make_unique<CCustomPhraseDlg>(user_dir(), shared_dir(), nullptr, wish, nullptr);
    EXPECT_TRUE(dialog->loaded());
    return dialog;
  }
  static QTreeWidget* List(CCustomPhraseDlg& d) { return d.Control<QTreeWidget>("lv_userphrase"); }
  // The row's control named `name` (item_check, op_del).
  template <class T>
  static T* RowControl(CCustomPhraseDlg& d, int row, const char* name) {
    QTreeWidget* list = List(d);
    // The delete link lives in column 4 and the check box in column 0, chosen purely by the name
    // asked for. A cell widget may be the control itself or a container holding it, so both are
    // tried. A row with no widget in that column gives nullptr.
    const int column = std::string_view(name) == "op_del" ? 4 : 0;
    QWidget* cell = list->itemWidget(list->topLevelItem(row), column);
    if (!cell) return nullptr;
    if (cell->objectName() == name) return qobject_cast<T*>(cell);
    return cell->findChild<T*>(name);
  }
  // Renders each row as "[x] abbr | phrase | position", taking the mark from the row's check box
  // and the text from columns 1 to 3. For example, record {"xx", "a\\nb", -3} renders as "[ ] xx |
  // a\\nb | 3": the column shows the size of the position and the sign becomes the unchecked box.
  // The box pointer is used unchecked, so every row needs an item_check widget.
  static std::vector<std::string> Rows(CCustomPhraseDlg& d) {
    std::vector<std::string> rows;
    QTreeWidget* list = List(d);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      const bool on = RowControl<QCheckBox>(d, i, "item_check")->isChecked();
      rows.push_back((on ? "[x] " : "[ ] ") + item->text(1).toStdString() + " | " +
                     item->text(2).toStdString() + " | " + item->text(3).toStdString());
    }
    return rows;
  }
  // The tests use this as the dialogs' "something changed" signal: 确定 starts disabled and turns on
  // after an edit, a delete, a switch or a restore.
  static bool OkEnabled(QWidget& d) { return d.findChild<QPushButton*>("btn_ok")->isEnabled(); }

  testing_support::TempDir user_;
  testing_support::TempDir shared_;
  testing_support::RecordingMessageBox boxes_;
};

// The seeded -3 comes back as an unchecked row showing 3. With a wish of 0, the hidden predefined
// box starts unchecked.
TEST_F(PhraseDlgTest, OpensWithTheFileTheWishAndConfirmDisabled) {
  WritePhrases({{"nh", "你好", 1}, {"xx", "a\\nb", -3}});
  int wish = 0;
  auto d = Open(&wish);
  EXPECT_EQ(d->windowTitle(), "自定义短语设置");
  EXPECT_EQ(Rows(*d), (std::vector<std::string>{"[x] nh | 你好 | 1", "[ ] xx | a\\nb | 3"}));
  EXPECT_FALSE(d->Control<QCheckBox>("chk_all_sel")->isChecked());
  EXPECT_FALSE(d->Control<QCheckBox>("chk_predefined_phrase")->isChecked());
  EXPECT_TRUE(d->Control<QCheckBox>("chk_predefined_phrase")->isHidden());
  EXPECT_FALSE(OkEnabled(*d));
  // 取消 ends with 2 and writes nothing.
  const auto before = fs::last_write_time(user_dir() / "custom_phrase_user.txt");
  Click(*d, "btn_cancel");
  EXPECT_EQ(d->result(), 2);
  EXPECT_EQ(fs::last_write_time(user_dir() / "custom_phrase_user.txt"), before);
}

// A row's box flips the sign of the stored position (3 to -3 and back). The header box is checked
// only while every row is on. Clicking the header box switches all rows off at once.
TEST_F(PhraseDlgTest, RowSwitchesAndTheHeaderBox) {
  WritePhrases({{"ab", "甲", 3}, {"cd", "乙", 1}});
  int wish = 1;
  auto d = Open(&wish);
  auto* all = d->Control<QCheckBox>("chk_all_sel");
  EXPECT_TRUE(all->isChecked());
  RowControl<QCheckBox>(*d, 0, "item_check")->click();
  EXPECT_FALSE(all->isChecked());
  EXPECT_TRUE(OkEnabled(*d));
  EXPECT_EQ(d->list().records()[0].position, -3);
  RowControl<QCheckBox>(*d, 0, "item_check")->click();
  EXPECT_EQ(d->list().records()[0].position, 3);
  EXPECT_TRUE(all->isChecked());
  all->click();
  EXPECT_EQ(Rows(*d), (std::vector<std::string>{"[ ] ab | 甲 | 3", "[ ] cd | 乙 | 1"}));
  Click(*d, "btn_ok");
  EXPECT_EQ(d->result(), 1);
  // Saved lines are phrase, abbreviation, position with tabs and CRLF, and a switched-off row is
  // stored with a negative position.
  EXPECT_TRUE(
      ReadFile(user_dir() / "custom_phrase_user.txt").ends_with("甲\tab\t-3\r\n乙\tcd\t-1\r\n"));
}

// Both the row link and the Delete key ask first. Answering Cancel keeps all three rows and leaves
// 确定 disabled.
TEST_F(PhraseDlgTest, DeletingAsksFirst) {
  WritePhrases({{"ab", "甲", 1}, {"cd", "乙", 2}, {"ef", "丙", 3}});
  int wish = 1;
  auto d = Open(&wish);
  boxes_.answers = {MbResult::kCancel};
  Click(*d, "op_del");  // the first row's link
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "确认删该条目？");
  EXPECT_EQ(boxes_.shown[0].title, "确认");
  EXPECT_EQ(boxes_.shown[0].buttons, MbButtons::kOkCancel);
  EXPECT_EQ(boxes_.shown[0].owner, d.get());
  EXPECT_EQ(d->list().records().size(), 3u);
  EXPECT_FALSE(OkEnabled(*d));

  boxes_.answers = {MbResult::kOk};
  RowControl<QPushButton>(*d, 1, "op_del")->click();
  // Lets queued events run before the rows are read back.
  QApplication::processEvents();
  EXPECT_EQ(Rows(*d), (std::vector<std::string>{"[x] ab | 甲 | 1", "[x] ef | 丙 | 3"}));
  EXPECT_TRUE(OkEnabled(*d));

  // The Delete key removes the selected row after its own question.
  QTreeWidget* list = List(*d);
  // The Delete key acts on the current row and asks a question different from the link's.
  list->setCurrentItem(list->topLevelItem(1));
  boxes_.shown.clear();
  boxes_.answers = {MbResult::kOk};
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "确认删除选中条目？");
  EXPECT_EQ(boxes_.shown[0].title, "确认");
  EXPECT_EQ(Rows(*d), (std::vector<std::string>{"[x] ab | 甲 | 1"}));
  // Without a selection the key asks nothing.
  list->clearSelection();
  boxes_.shown.clear();
  QTest::keyClick(list, Qt::Key_Delete);
  // No selection, so the key shows no box at all.
  EXPECT_TRUE(boxes_.shown.empty());
}

// Click on btn_add stays inside the editor's modal loop. WhenModalShown runs the lambda on the
// editor window while that loop is active, and `acted` proves it ran.
TEST_F(PhraseDlgTest, AddingThroughTheEditorWithSaveAndNew) {
  int wish = 1;
  auto d = Open(&wish);
  bool acted = false;
  testing_support::WhenModalShown act([&](QWidget* w) {
    acted = true;
    EXPECT_EQ(w->windowTitle(), "添加自定义短语");
    auto* abbr = w->findChild<QLineEdit*>("edit_abbr");
    auto* pos = w->findChild<QComboBox*>("combo_pos");
    auto* phrase = w->findChild<QTextEdit*>("rich_phrase");
    EXPECT_EQ(abbr->placeholderText(), "此处填入缩写");
    // Nine positions, where index i stores position i + 1. Index 2 here becomes the 3 in
    // `expected`.
    EXPECT_EQ(pos->count(), 9);
    EXPECT_EQ(pos->currentIndex(), 0);
    EXPECT_FALSE(OkEnabled(*w));
    EXPECT_TRUE(w->findChild<QPushButton*>("btn_saveandnew")->isVisibleTo(w));
    // Digits and '-' are dropped as they are typed, so "a1b-C" leaves "abC" with the cursor after
    // it. A non-empty abbreviation alone enables 确定.
    QTest::keyClicks(abbr, "a1b-C");
    EXPECT_EQ(abbr->text(), "abC");
    EXPECT_EQ(abbr->cursorPosition(), 3);
    EXPECT_TRUE(OkEnabled(*w));
    phrase->setPlainText("ab\ncd");
    pos->setCurrentIndex(2);
    // Save-and-new stores the first phrase and keeps the editor open for the next one.
    Click(*w, "btn_saveandnew");
    // Still open, emptied, back at position 1 and 确定 disabled.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(abbr->text().isEmpty());
    EXPECT_TRUE(phrase->toPlainText().isEmpty());
    EXPECT_EQ(pos->currentIndex(), 0);
    EXPECT_FALSE(OkEnabled(*w));
    QTest::keyClicks(abbr, "xy");
    // Leading spaces and trailing line breaks are trimmed, so this stores "第二".
    phrase->setPlainText("  第二\n\n");
    Click(*w, "btn_ok");
  });
  Click(*d, "btn_add");
  EXPECT_TRUE(acted);
  // The real line break is stored as the two characters backslash and n. New rows are appended in
  // entry order, and the last one added becomes the current row.
  const std::vector<PhraseRecord> expected = {{"abC", "ab\\ncd", 3}, {"xy", "第二", 1}};
  EXPECT_EQ(d->list().records(), expected);
  EXPECT_EQ(List(*d)->currentItem(), List(*d)->topLevelItem(1));
  EXPECT_TRUE(OkEnabled(*d));
  Click(*d, "btn_ok");
  // The header block ends with an empty line, and the new rows follow it in list order.
  EXPECT_TRUE(ReadFile(user_dir() / "custom_phrase_user.txt")
                  .ends_with("\r\n\r\nab\\ncd\tabC\t3\r\n第二\txy\t1\r\n"));
}

// Each refused case shows one box with an empty title and a single OK button. The editor's result
// stays 0 (still open) and no row is added. The accepted case shows nothing, ends with 1 and
// appends exactly one row.
TEST_F(PhraseDlgTest, TheEditorRefusesWhatCannotBeStored) {
  int wish = 1;
  auto d = Open(&wish);
  struct Case {
    const char* name;
    QString abbr;
    QString phrase;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"no abbreviation", "", "词", "缩写不能为空"},
      {"only spaces and line breaks", "ab", "  \n\n", "短语不能为空"},
      {"1001 characters", "ab", QString(1001, QChar(0x8bcd)), "短语长度超过限制"},
      {"1000 characters", "ab", QString(1000, QChar(0x8bcd)), nullptr},
  };
  for (const auto& c : cases) {
    boxes_.shown.clear();
    // Built with the dialog as parent, and an accepted editor adds its record to that dialog's
    // list, as the row counts below show.
    CEditPhraseDlg editor(CEditPhraseDlg::Mode::kAdd, {}, d.get());
    editor.findChild<QLineEdit*>("edit_abbr")->setText(c.abbr);
    editor.findChild<QTextEdit*>("rich_phrase")->setPlainText(c.phrase);
    const std::size_t rows = d->list().records().size();
    Click(editor, "btn_ok");
    if (c.message) {
      ASSERT_EQ(boxes_.shown.size(), 1u) << c.name;
      EXPECT_EQ(boxes_.shown[0].text, c.message) << c.name;
      EXPECT_EQ(boxes_.shown[0].title, "") << c.name;
      EXPECT_EQ(boxes_.shown[0].buttons, MbButtons::kOk) << c.name;
      EXPECT_EQ(editor.result(), 0) << c.name << ": the editor stays open";
      EXPECT_EQ(d->list().records().size(), rows) << c.name;
    } else {
      EXPECT_TRUE(boxes_.shown.empty()) << c.name;
      EXPECT_EQ(editor.result(), 1) << c.name;
      EXPECT_EQ(d->list().records().size(), rows + 1) << c.name;
    }
  }
}

// The text box cuts input at 30000 characters. This is separate from the 1000-character check that
// 确定 applies.
TEST_F(PhraseDlgTest, ThePhraseBoxHoldsThirtyThousandCharacters) {
  int wish = 1;
  auto d = Open(&wish);
  CEditPhraseDlg editor(CEditPhraseDlg::Mode::kAdd, {}, d.get());
  auto* phrase = editor.findChild<QTextEdit*>("rich_phrase");
  phrase->setPlainText(QString(30001, 'a'));
  EXPECT_EQ(phrase->toPlainText().size(), 30000);
  phrase->setPlainText(QString(30000, 'b'));
  EXPECT_EQ(phrase->toPlainText().size(), 30000);
}

// Double-clicking opens the editor in edit mode with no save-and-new button. The stored
// backslash-n shows as a real line break, position -2 shows as "2", and 确定 waits for a change.
TEST_F(PhraseDlgTest, EditingARowKeepsItsSwitch) {
  WritePhrases({{"ab", "甲\\n乙", -2}});
  int wish = 1;
  auto d = Open(&wish);
  bool acted = false;
  testing_support::WhenModalShown act([&](QWidget* w) {
    acted = true;
    EXPECT_FALSE(w->findChild<QPushButton*>("btn_saveandnew")->isVisibleTo(w));
    EXPECT_EQ(w->findChild<QLineEdit*>("edit_abbr")->text(), "ab");
    EXPECT_EQ(w->findChild<QTextEdit*>("rich_phrase")->toPlainText(), "甲\n乙");
    EXPECT_EQ(w->findChild<QComboBox*>("combo_pos")->currentText(), "2");
    EXPECT_FALSE(OkEnabled(*w));
    w->findChild<QTextEdit*>("rich_phrase")->setPlainText("丙\n丁");
    // Index 4 means position 5. The row was off, so the sign is kept and -5 is stored.
    w->findChild<QComboBox*>("combo_pos")->setCurrentIndex(4);
    Click(*w, "btn_ok");
  });
  QTreeWidget* list = List(*d);
  // The signal is emitted directly, which needs no item geometry on the offscreen platform.
  emit list->itemDoubleClicked(list->topLevelItem(0), 1);
  EXPECT_TRUE(acted);
  const std::vector<PhraseRecord> expected = {{"ab", "丙\\n丁", -5}};
  EXPECT_EQ(d->list().records(), expected);
  EXPECT_TRUE(OkEnabled(*d));
}

// Answering No keeps the list. Answering Yes empties the list and checks the predefined box. Only
// 确定 then writes the bare header and sets `wish` to 1.
TEST_F(PhraseDlgTest, RestoringDefaultsAsksThenEmptiesTheListAndWantsThePredefinedPhrases) {
  WritePhrases({{"ab", "甲", 1}});
  int wish = 0;
  auto d = Open(&wish);
  boxes_.answers = {MbResult::kNo};
  Click(*d, "btn_restore");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "恢复默认将会删除所有自定义的短语\n是否继续？");
  EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kWarning);
  EXPECT_EQ(boxes_.shown[0].buttons, MbButtons::kYesNo);
  EXPECT_EQ(d->list().records().size(), 1u);
  EXPECT_FALSE(OkEnabled(*d));

  boxes_.answers = {MbResult::kYes};
  Click(*d, "btn_restore");
  EXPECT_EQ(List(*d)->topLevelItemCount(), 0);
  EXPECT_TRUE(d->Control<QCheckBox>("chk_predefined_phrase")->isChecked());
  // Nothing is written before 确定.
  EXPECT_FALSE(ReadFile(user_dir() / "custom_phrase_user.txt").ends_with("\r\n\r\n"));
  Click(*d, "btn_ok");
  EXPECT_EQ(d->result(), 1);
  EXPECT_EQ(wish, 1);
  EXPECT_EQ(ReadFile(user_dir() / "custom_phrase_user.txt"),
            "# Rime table\r\n# coding: utf-8\r\n#@/db_name  custom_phrase_user.txt\r\n"
            "#@/db_type\ttabledb\r\n# no comment\r\n\r\n");
}

// The box is hidden but still clickable. Unchecking it counts as a change and stores 0 into `wish`
// on 确定.
TEST_F(PhraseDlgTest, TheHiddenPredefinedBoxIsStoredIntoTheWish) {
  int wish = 1;
  auto d = Open(&wish);
  auto* box = d->Control<QCheckBox>("chk_predefined_phrase");
  EXPECT_TRUE(box->isChecked());
  box->click();
  EXPECT_TRUE(OkEnabled(*d));
  Click(*d, "btn_ok");
  EXPECT_EQ(wish, 0);
}

// RecordingShell captures requests to open a file. ForgetPhraseFileTime clears the remembered
// write time so the first checks start from none.
TEST_F(PhraseDlgTest, EditingTheFileInTheUsersEditor) {
  testing_support::RecordingShell shell;
  dictionaries::ForgetPhraseFileTime();
  const fs::path file = user_dir() / "custom_phrase_user.txt";
  int wish = 1;
  {
    auto d = Open(&wish);
    boxes_.answers = {MbResult::kNo};
    Click(*d, "btn_editsource");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "此功能需要保存修改并关闭自定义短语对话框\n是否保存并关闭？");
    EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kInformation);
    EXPECT_EQ(d->result(), 0);
    // Answering No neither closes the dialog nor creates the file.
    EXPECT_FALSE(fs::exists(file));

    // Nothing changed: the dialog ends with 2, the file is made with its header and opened.
    boxes_.answers = {MbResult::kYes};
    Click(*d, "btn_editsource");
    // With no edits the dialog ends as cancelled (2). The file is still created with its header,
    // and its write time is remembered for later change checks.
    EXPECT_EQ(d->result(), 2);
    EXPECT_EQ(ReadFile(file),
              "# Rime table\r\n# coding: utf-8\r\n#@/db_name  custom_phrase_user.txt\r\n"
              "#@/db_type\ttabledb\r\n# no comment\r\n\r\n");
    EXPECT_TRUE(dictionaries::RememberedPhraseFileTime());
    EXPECT_EQ(dictionaries::RememberedPhraseFileTime(), dictionaries::FileWriteTime(file));
  }
  // The dialog is destroyed at the end of the block, and the open request must still arrive
  // afterwards. The events are pumped until it does.
  EXPECT_TRUE(testing_support::ProcessEventsUntil([&] { return shell.Opened().size() == 1; }));
  EXPECT_EQ(shell.Opened()[0], file.string());

  // With a change the phrases are saved first and the dialog ends with 1.
  auto d = Open(&wish);
  EXPECT_FALSE(dictionaries::RememberedPhraseFileTime()) << "forgotten at every opening";
  // AddPhrase counts as a change, so the dialog saves before opening the file and ends with 1.
  d->AddPhrase({"tv", "墨川", 2});
  boxes_.answers = {MbResult::kYes};
  Click(*d, "btn_editsource");
  EXPECT_EQ(d->result(), 1);
  EXPECT_TRUE(ReadFile(file).ends_with("墨川\ttv\t2\r\n"));
  EXPECT_TRUE(testing_support::ProcessEventsUntil([&] { return shell.Opened().size() == 2; }));
}

// The viewer shows abbreviation, phrase and position columns and leaves the escaped line break as
// text. With no user copy, it reads the shared folder's copy.
TEST_F(PhraseDlgTest, ThePredefinedPhrasesAreShownAsStored) {
  WriteFile(shared_dir() / "custom_phrase.txt",
            "# the program's copy\r\n\r\n换行\\n两行\tzz\t2\r\n");
  int wish = 1;
  auto d = Open(&wish);
  bool acted = false;
  testing_support::WhenModalShown act([&](QWidget* w) {
    acted = true;
    EXPECT_EQ(w->windowTitle(), "系统默认短语");
    auto* list = w->findChild<QTreeWidget*>("lv_sysphrase");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "zz");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "换行\\n两行");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "2");
    EXPECT_EQ(list->headerItem()->text(1), "自定义短语");
    Click(*w, "btn_cancel");
  });
  Click(*d, "btn_predefined_phrase");
  EXPECT_TRUE(acted);

  // The user's own copy comes first.
  WriteFile(user_dir() / "custom_phrase.txt", "# mine\n\n我的\twd\t-1\n");
  dictionaries::CPredefinedPhraseDlg viewer(user_dir(), shared_dir());
  auto* list = viewer.Control<QTreeWidget>("lv_sysphrase");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "我的");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "1");
}

TEST_F(PhraseDlgTest, TheTextViewerShowsTheImportGuideLineByLine) {
  dictionaries::CNotepadDialog viewer(ui_toolkit::Resources::String("import_py_guide"));
  EXPECT_EQ(viewer.windowTitle(), "说明");
  auto* text = viewer.Control<QTextEdit>("output_info");
  EXPECT_TRUE(text->isReadOnly());
  const QStringList lines = text->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines[0], "#待导入的文本请参照以下两种格式");
  EXPECT_EQ(lines[8], "词组\tci zu\t123(词频可有可无)");
  EXPECT_EQ(lines[14], "zu'ci 组词 321");
}

// Every child widget of the four windows is walked, hidden ones included, and internal "qt_"
// widgets are skipped. Only buttons, combo boxes, line edits, text edits and trees must carry an
// accessible name.
TEST_F(PhraseDlgTest, EveryControlHasAnAccessibleName) {
  WritePhrases({{"ab", "甲", 1}});
  int wish = 1;
  auto d = Open(&wish);
  CEditPhraseDlg editor(CEditPhraseDlg::Mode::kAdd, {}, d.get());
  dictionaries::CPredefinedPhraseDlg viewer(user_dir(), shared_dir());
  dictionaries::CNotepadDialog notepad("text");
  for (QWidget* window : std::initializer_list<QWidget*>{d.get(), &editor, &viewer, &notepad}) {
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (control->objectName().startsWith("qt_")) continue;
      if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control) &&
          !qobject_cast<QLineEdit*>(control) && !qobject_cast<QTextEdit*>(control) &&
          !qobject_cast<QTreeWidget*>(control)) {
        continue;
      }
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
  }
}

}  // namespace
