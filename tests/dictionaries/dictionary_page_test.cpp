// The settings window's dictionary page with the dictionary features installed, over the
// real engine and the shipped data: word lists imported through the page reach the typing,
// user dictionaries go out to a file and come back, the custom phrase dialog's changes are
// deployed, and the page's other buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <ctime>
#include <filesystem>

#include "config/engine.h"
#include "config/rime_config.h"
#include "deployment/deployer.h"
#include "dictionaries/dictionary_actions.h"
#include "dictionaries/phrase_dlgs.h"
#include "platform/file_dialog.h"
#include "service_link/vexo_client.h"
#include "settings_ui/main_dlg.h"
#include "tests/support/run_program.h"
#include "tests/support/service_peer.h"
#include "tests/support/shipped_sandbox.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"

namespace {

using testing_support::Click;

namespace fs = std::filesystem;
using platform::MbResult;
using settings_ui::CMainDlg;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A word the shipped dictionary does not have, and its pinyin.
constexpr char kNewWord[] = "犇羴鱻";
// The pinyin of kNewWord typed as one run of keys.
constexpr char kNewWordKeys[] = "benshanxian";

// The engine of this process over the shipped data; the data home of each test is the
// sandbox's, so the "compile_imports" child finds the same user folder.
using Sandbox = testing_support::ShippedDataSandbox;

// Each test starts from a reset sandbox with the dictionary actions installed and one deployment
// done. Type and Commit run a separate typing program on the same user folder, so they see only
// what the window has deployed.
class DictionaryPageTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    Sandbox::Get().Reset();
    // Installs the page's dictionary actions with the deployer program's path; TearDown clears
    // them so that no window in a later test uses them.
    dictionaries::InstallMainDlgActions(TOVIR_DEPLOYER_PATH);
    ASSERT_EQ(deployer_.Deploy(false), 0);
  }
  void TearDown() override { settings_ui::TheMainDlgActions() = {}; }

  static fs::path UserDir() { return Sandbox::Get().user_dir(); }
  // Opens the settings window on this test's deployer, expects it to have loaded, and shows the
  // dictionary page.
  std::unique_ptr<CMainDlg> Open() {
    auto window = std::make_unique<CMainDlg>(deployer_);
    EXPECT_TRUE(window->loaded());
    EXPECT_TRUE(window->settingsReady());
    window->SelectPage("page_dict");
    return window;
  }
  // The OK button turns enabled when the page holds a change that needs the window's confirmation.
  static bool OkEnabled(CMainDlg& w) { return w.Control<QPushButton>("btn_ok")->isEnabled(); }
  static std::vector<std::string> ImportedRows(CMainDlg& w) {
    std::vector<std::string> rows;
    auto* list = w.Control<QTreeWidget>("lv_py_txtimport");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      rows.push_back(list->topLevelItem(i)->text(0).toStdString());
    }
    return rows;
  }
  // The candidates of the first page after typing `keys` into the pinyin schema.
  static std::vector<std::string> Type(const std::string& keys) {
    // Each call is a new process over the sandbox user folder; lines starting with "page " are
    // dropped so that only candidates remain.
    const auto result = testing_support::RunProgram(
        {TOVIR_TYPE_KEYS_PATH, UserDir().string(), TOVIR_DATA_DIR, "vexo_pinyin", keys, "--menu"});
    std::vector<std::string> lines = testing_support::OutputLines(result.out);
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("page "); });
    return lines;
  }
  static bool Offered(const std::string& keys, const std::string& word) {
    const auto page = Type(keys);
    return std::find(page.begin(), page.end(), word) != page.end();
  }
  // Types `keys` and picks `word` from the first page with its number key.
  static bool Commit(const std::string& keys, const std::string& word) {
    const auto page = Type(keys);
    const auto found = std::find(page.begin(), page.end(), word);
    if (found == page.end()) return false;
    // The number key is the one-based position, so the third candidate is picked by typing the
    // keys followed by 3.
    Type(keys + std::to_string(found - page.begin() + 1));
    return true;
  }

  testing_support::ScopedTestEnv env_;
  testing_support::ScopedEnvVar data_home_{"XDG_DATA_HOME", Sandbox::Get().data_home().string()};
  // Records each message box shown and answers it from `answers`; the file dialog recorder keeps
  // each request and answers with `answer`.
  testing_support::RecordingMessageBox boxes_;
  testing_support::RecordingFileDialogs dialogs_;
  deployment::Deployer deployer_;
};

TEST_F(DictionaryPageTest, AnImportedWordListIsTypedAfterConfirmAndGoneAfterItsDeletion) {
  // The word is not offered before the import, so any later offer comes from the imported list.
  ASSERT_FALSE(Offered(kNewWordKeys, kNewWord));
  const fs::path binary = env_.home() / "坏.txt";
  // Eight bytes beginning with a binary file header, which the engine refuses as not text.
  WriteFile(binary, std::string("\x7F"
                                "ELF\x00\x00\x01\x02",
                                8));
  const fs::path good = env_.home() / "新词.txt";
  // One comment line, then one entry of word, spaced pinyin and weight separated by tabs.
  WriteFile(good, std::string("# 我的词\n") + kNewWord + "\tben shan xian\t100\n");
  {
    auto w = Open();
    // The window prepared the imports folder with the placeholder dictionary.
    EXPECT_TRUE(ReadFile(UserDir() / "imports" / "pinyin_imports.dict.yaml")
                    .find("syllabary: vexo_pinyin.syllabary.txt") != std::string::npos);
    EXPECT_TRUE(ImportedRows(*w).empty());

    // A file that is no text: the engine's reason, nothing added.
    dialogs_.answer = binary.string();
    Click(*w, "btn_py_import_txt");
    ASSERT_EQ(dialogs_.requests.size(), 1u);
    const platform::FileDialogRequest& request = dialogs_.requests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.owner, w.get());
    EXPECT_EQ(request.default_suffix, "txt");
    EXPECT_EQ(request.filters, (std::vector<std::pair<std::string, std::string>>{
                                   {"文本文件(*.txt)", "*.txt"}, {"全部文件(*.*)", "*.*"}}));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "导入失败，错误信息：\n文件不是文本文件");
    EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kError);
    EXPECT_TRUE(ImportedRows(*w).empty());
    EXPECT_FALSE(OkEnabled(*w));

    dialogs_.answer = good.string();
    boxes_.shown.clear();
    Click(*w, "btn_py_import_txt");
    EXPECT_TRUE(boxes_.shown.empty());
    // The row is the file name without its extension, and it becomes the current item.
    EXPECT_EQ(ImportedRows(*w), std::vector<std::string>{"新词"});
    auto* list = w->Control<QTreeWidget>("lv_py_txtimport");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(OkEnabled(*w));
    // A list of the same name in another case is refused.
    const fs::path same = env_.home() / "新词" / "新词.TXT";
    fs::create_directories(same.parent_path());
    WriteFile(same, "词组\tci zu\n");
    dialogs_.answer = same.string();
    Click(*w, "btn_py_import_txt");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "相同名字词库已经存在！");
    EXPECT_EQ(ImportedRows(*w).size(), 1u);

    // Nothing reaches the engine before the window is confirmed.
    EXPECT_FALSE(fs::exists(UserDir() / "build" / "pinyin_imports.table.bin"));
    w->Confirm();
    EXPECT_EQ(w->result(), 1);
  }
  // Confirming compiled the imported list into the build folder, and the new word now leads the
  // first page.
  ASSERT_TRUE(fs::exists(UserDir() / "build" / "pinyin_imports.table.bin"));
  const auto page = Type(kNewWordKeys);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page[0], kNewWord);

  {
    auto w = Open();
    ASSERT_EQ(ImportedRows(*w), std::vector<std::string>{"新词"});
    boxes_.shown.clear();
    // Answering No to the warning keeps the row; answering Yes removes it and enables OK.
    boxes_.answers = {MbResult::kNo};
    Click(*w, "op_del");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "是否删除此词库？");
    EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kWarning);
    EXPECT_EQ(ImportedRows(*w).size(), 1u);
    boxes_.answers = {MbResult::kYes};
    Click(*w, "op_del");
    EXPECT_TRUE(ImportedRows(*w).empty());
    EXPECT_TRUE(OkEnabled(*w));
    w->Confirm();
  }
  // Once the deletion is confirmed, both the compiled table and the word are gone.
  EXPECT_FALSE(fs::exists(UserDir() / "build" / "pinyin_imports.table.bin"));
  EXPECT_FALSE(Offered(kNewWordKeys, kNewWord));
  auto w = Open();
  EXPECT_TRUE(ImportedRows(*w).empty());
}

TEST_F(DictionaryPageTest, ALearnedWordSurvivesExportClearAndImport) {
  const auto before = Type("lishi");
  ASSERT_GE(before.size(), 4u);
  // The fourth candidate of lishi, committed three times, rises to the top of the page.
  const std::string learned = before[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Commit("lishi", learned)) << i;
  ASSERT_EQ(Type("lishi")[0], learned);

  auto w = Open();
  testing_support::ServicePeer service;
  const fs::path backup = env_.home() / "备份.dict";
  // The save dialog's answer is the backup path.
  dialogs_.answer = backup.string();
  Click(*w, "btn_pyuserexport");
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  {
    const platform::FileDialogRequest& request = dialogs_.requests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.owner, w.get());
    EXPECT_EQ(request.default_suffix, "dict");
    char date[16];
    const std::time_t now = std::time(nullptr);
    // The default name carries today's local date as YYYY-MM-DD; the 16-byte buffer holds its ten
    // characters and the terminator.
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
    EXPECT_EQ(request.file_name, std::string("拼音词库备份") + date);
    EXPECT_EQ(request.filters.at(0).first, "词库文件(*.dict)");
  }
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "操作成功");
  EXPECT_EQ(boxes_.shown[0].owner, w.get());
  ASSERT_TRUE(fs::exists(backup));

  boxes_.shown.clear();
  boxes_.answers = {MbResult::kYes};
  Click(*w, "btn_pyuserclear");
  // The clear button asks first, in a box titled 确认, takes Yes from `answers` and then reports
  // success; after that the learned word no longer leads.
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].title, "确认");
  EXPECT_EQ(boxes_.shown[1].text, "操作成功");
  EXPECT_NE(Type("lishi")[0], learned);

  boxes_.shown.clear();
  // Import reads back the backup just written, so the learned word leads again.
  Click(*w, "btn_pyuserimport");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "操作成功");
  EXPECT_EQ(Type("lishi")[0], learned);

  // The service heard of each of the three operations, before and after.
  ASSERT_TRUE(service.WaitForMessages(6));
  const auto messages = service.Messages();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // Even indices are start messages and odd ones end messages, one pair for each of export,
    // clear and import.
    EXPECT_EQ(messages[i].command(), i % 2 ? vexo::kEndMaintenance : vexo::kStartMaintenance) << i;
  }

  // The wubi buttons work on the wubi dictionary, which has learned nothing.
  boxes_.shown.clear();
  dialogs_.answer = (env_.home() / "wubi.dict").string();
  Click(*w, "btn_wbuserexport");
  // The wubi export uses its own default name and filter, and it fails because the wubi dictionary
  // has nothing learned to export.
  EXPECT_TRUE(dialogs_.requests.back().file_name.starts_with("五笔词库备份"));
  EXPECT_EQ(dialogs_.requests.back().filters.at(0).first, "词库文件(*.dict;*.txt)");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "导出失败!");
  // Nothing of this needs the window's confirmation.
  EXPECT_FALSE(OkEnabled(*w));
}

TEST_F(DictionaryPageTest, CustomPhrasesEditedFromTheWindowAreTypedAfterConfirm) {
  auto w = Open();
  bool acted = false;
  // Runs when the custom phrase dialog opens modally; it adds one phrase for tvrx, unchecks the
  // predefined phrases and confirms the dialog.
  testing_support::WhenModalShown act([&](QWidget* modal) {
    auto* dialog = dynamic_cast<dictionaries::CCustomPhraseDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    acted = true;
    dialog->AddPhrase({"tvrx", "墨川输入法", 1});
    // The predefined phrases are switched off with the hidden box.
    dialog->Control<QAbstractButton>("chk_predefined_phrase")->click();
    Click(*dialog, "btn_ok");
  });
  Click(*w, "btn_customphrase");
  ASSERT_TRUE(acted);
  EXPECT_TRUE(OkEnabled(*w));
  // Confirming deploys the phrase, so tvrx offers it first, and the compiled default config
  // records the unchecked box as user_need_sys_phrase 0.
  w->Confirm();
  const auto page = Type("tvrx");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page[0], "墨川输入法");
  config::Config compiled = config::Config::Open("default");
  int need = -1;
  ASSERT_TRUE(compiled.GetInt("tempvar/user_need_sys_phrase", &need));
  EXPECT_EQ(need, 0);
}

TEST_F(DictionaryPageTest, SystemWordsAndTheImportGuide) {
  auto w = Open();
  WriteFile(UserDir() / "purifier.txt", "删掉的词\n");
  // Cancel keeps purifier.txt; OK removes it and then shows a second box with the success text.
  boxes_.answers = {MbResult::kCancel};
  Click(*w, "btn_sysdict_restore");
  EXPECT_TRUE(fs::exists(UserDir() / "purifier.txt"));
  boxes_.answers = {MbResult::kOk};
  boxes_.shown.clear();
  Click(*w, "btn_sysdict_restore");
  EXPECT_FALSE(fs::exists(UserDir() / "purifier.txt"));
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].text, "将恢复已删除的系统词，确定继续吗？");
  EXPECT_EQ(boxes_.shown[1].text, "系统词库恢复成功");

  QString title, first_line;
  // Reads the guide's title and the first line of its text box, then closes it.
  testing_support::WhenModalShown act([&](QWidget* modal) {
    title = modal->windowTitle();
    first_line = modal->findChild<QTextEdit*>("output_info")->toPlainText().section('\n', 0, 0);
    Click(*modal, "btn_close");
  });
  Click(*w, "import_py_demo");
  EXPECT_EQ(title, "说明");
  EXPECT_EQ(first_line, "#待导入的文本请参照以下两种格式");
  // Neither restoring system words nor viewing the guide leaves the page needing confirmation.
  EXPECT_FALSE(OkEnabled(*w));
}

}  // namespace
