/*
 * Checks how SetUpFileDialog turns user dictionary requests into Qt's own file dialogs. Export
 * becomes a save dialog that asks before overwriting and import an open dialog for an existing
 * file. Both start on the desktop, or in the home folder when there is none. A second test checks
 * that the import guide resource parses into word list entries.
 */
#include "ui_toolkit/file_dialog_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <ctime>

#include "config/word_list.h"
#include "dictionaries/user_dicts.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"
#include "ui_toolkit/resources.h"

namespace {

TEST(FileDialogs, UserDictionaryExportAsAQtSaveDialog) {
  testing_support::EnsureQtApplication();
  testing_support::ScopedTestEnv env;
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  ASSERT_TRUE(QDir().mkpath(desktop));
  const dictionaries::UserDictNames names{"vexo_pinyin", "vexo_wubi"};
  std::tm day{};
  // std::tm counts years from 1900 and months from 0, so this is 1 March 2024, which shows up as
  // 2024-03-01 in the suggested file name.
  day.tm_year = 2024 - 1900;
  day.tm_mon = 2;
  day.tm_mday = 1;
  QFileDialog dialog;
  // The widget-based dialog is asked for so that the directory, filters and selection set by
  // SetUpFileDialog are read back from Qt's own dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  ui_toolkit::SetUpFileDialog(
      dialog, dictionaries::UserDictFileRequest("vexo_wubi", dictionaries::UserDictOp::kExport,
                                                names, day, nullptr));
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog.defaultSuffix(), "dict");
  EXPECT_EQ(dialog.nameFilters(),
            QStringList({"词库文件(*.dict;*.txt) (*.dict *.txt)", "全部文件(*.*) (*.*)"}));
  EXPECT_EQ(dialog.directory().absolutePath(), desktop);
  ASSERT_EQ(dialog.selectedFiles().size(), 1);
  // The suggested name is built from the wubi entry of the names pair, the word for a backup and
  // the date, with the default suffix.
  EXPECT_TRUE(dialog.selectedFiles()[0].endsWith("/五笔词库备份2024-03-01.dict"))
      << dialog.selectedFiles()[0].toStdString();

  QFileDialog open;
  open.setOption(QFileDialog::DontUseNativeDialog);
  ui_toolkit::SetUpFileDialog(
      open, dictionaries::UserDictFileRequest("vexo_pinyin", dictionaries::UserDictOp::kImport,
                                              names, day, nullptr));
  EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
  // Import offers only .dict files, where export also lists .txt.
  EXPECT_EQ(open.nameFilters(), QStringList({"词库文件(*.dict) (*.dict)", "全部文件(*.*) (*.*)"}));
  // Without a desktop folder the dialog opens in the home folder.
  ASSERT_TRUE(QDir(desktop).removeRecursively());
  QFileDialog without_desktop;
  without_desktop.setOption(QFileDialog::DontUseNativeDialog);
  ui_toolkit::SetUpFileDialog(without_desktop, platform::FileDialogRequest{});
  EXPECT_EQ(without_desktop.directory().absolutePath(), QDir::homePath());
}

// The import guide shown to the user describes what the word list reader accepts: its
// examples are entries, its explanations comments or skipped lines.
TEST(ImportGuide, ExamplesOfTheGuideAreEntries) {
  testing_support::EnsureQtApplication();
  const std::string guide = ui_toolkit::Resources::String("import_py_guide").toStdString();
  ASSERT_FALSE(guide.empty());
  const auto parsed = config::ParseWordList(guide);
  ASSERT_EQ(parsed.entries.size(), 4u);
  const char* words[] = {"词组", "组词", "词组", "组词"};
  const char* codes[] = {"ci zu", "zu ci", "ci zu", "zu ci"};
  // A missing weight reads as -1 and fails the check. The guide's two formats must each give the
  // same two words with the same syllables and weights.
  const int weights[] = {123, 321, 123, 321};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(parsed.entries[i].text, words[i]);
    EXPECT_EQ(config::JoinSyllables(parsed.entries[i].syllables), codes[i]);
    EXPECT_EQ(parsed.entries[i].weight.value_or(-1), weights[i]);
  }
}

}  // namespace
