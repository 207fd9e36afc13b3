// The dictionary features on the real engine over the shipped data: imported word lists
// compiled by the program's own "compile_imports" and offered while typing, user
// dictionaries exported, cleared and imported back, the predefined-phrase wish.
#include <gtest/gtest.h>
#include <rime/dict/user_db.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "config/engine_additions.h"
#include "config/rime_config.h"
#include "config/word_list.h"
#include "dictionaries/imported_text.h"
#include "dictionaries/phrases.h"
#include "dictionaries/user_dicts.h"
#include "service_link/vexo_client.h"
#include "tests/dictionaries/dict_engine.h"
#include "tests/support/run_program.h"
#include "tests/support/service_peer.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using dict_test::Engine;
using dict_test::Session;

// A word the shipped dictionary does not have, and its pinyin.
constexpr char kNewWord[] = "犇羴鱻";
constexpr char kNewWordKeys[] = "benshanxian";

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Binary mode writes the bytes exactly as given, with no newline translation; the temporary stream
// is flushed and closed at the end of the statement, so the file is complete before the next line
// reads it.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A test's own home with the default user folder deployed over the shipped data.
class DictionaryEngineTest : public ::testing::Test {
 protected:
  // The user folder must exist before the engine is built on it. A failed deploy stops the test
  // here, so every test body starts from a deployed default folder.
  void SetUp() override {
    fs::create_directories(user_dir());
    engine_ = std::make_unique<Engine>(user_dir());
    ASSERT_TRUE(engine_->Deploy());
  }
  // Resets the engine explicitly, so it is gone before the recording message box and the scoped
  // environment are destroyed.
  void TearDown() override { engine_.reset(); }
  fs::path user_dir() const { return env_.user_data_dir(); }
  // Runs the deployer binary's compile command as a separate program; true means it succeeded.
  bool Compile() { return dictionaries::RunCompileCommand(TOVIR_DEPLOYER_PATH); }

  // Declared first, so the test home exists before the message-box recorder and the engine, and
  // outlives both.
  testing_support::ScopedTestEnv env_;
  // Records each message box shown (text, title, icon) in shown, and answers questions from the
  // answers queued before the call.
  testing_support::RecordingMessageBox boxes_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(DictionaryEngineTest, ImportedWordIsOfferedAndDeletingTheListTakesItAway) {
  // The engine runs only between Start and Stop; files are changed only while it is stopped.
  engine_->Start();
  {
    Session session;
    ASSERT_TRUE(session.selected());
    // Proves the word is absent beforehand, so finding it later can only come from the import.
    ASSERT_FALSE(Contains(session.Candidates(kNewWordKeys), kNewWord));
  }
  engine_->Stop();
  // The workspace is prepared before the list is loaded or imported into.
  dictionaries::PrepareImportsWorkspace(user_dir(), "vexo_pinyin");
  const fs::path list_file = env_.home() / "新词.txt";
  // Mixes a tab-separated word, pinyin and weight line with space-separated pinyin-first lines,
  // one of whose words starts with "#".
  WriteFile(list_file, std::string("#我的词\n") + kNewWord +
                           "\tben shan xian\t100\nzu'ci 组词 3\nni'hao #你好\n");

  dictionaries::ImportedTextList list;
  list.Load(user_dir());
  ASSERT_TRUE(list.current().empty());
  // The cell name is the file name without its directory and last extension, so the list gains
  // "新词".
  ASSERT_TRUE(dictionaries::ImportWordList(list, list_file.string(), "vexo_pinyin",
                                           dictionaries::RunOnWorker, nullptr));
  EXPECT_EQ(list.current(), std::vector<std::string>{"新词"});
  EXPECT_TRUE(boxes_.shown.empty());
  {
    // The peer stands in for the service for the whole apply, so the two maintenance messages can
    // be checked in order: start before the compile, end after it.
    testing_support::ServicePeer service;
    // Apply returns 0 when the list changed and work was attempted, both here and when the compile
    // fails in a later test; an unchanged list returns 1.
    ASSERT_EQ(dictionaries::ImportedTextApply(
                  list, user_dir(), dictionaries::RunOnWorker, [&] { return Compile(); }, nullptr),
              0);
    ASSERT_TRUE(service.WaitForMessages(2));
    EXPECT_EQ(service.Messages()[0].command(), vexo::kStartMaintenance);
    EXPECT_EQ(service.Messages()[1].command(), vexo::kEndMaintenance);
  }
  EXPECT_TRUE(boxes_.shown.empty());
  ASSERT_TRUE(fs::exists(user_dir() / "build" / "pinyin_imports.table.bin"));
  // Deploys again so the engine picks up the newly built imports table.
  ASSERT_TRUE(engine_->Deploy());
  engine_->Start();
  {
    Session session;
    const auto candidates = session.Candidates(kNewWordKeys);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates[0], kNewWord);
    // A word may begin with "#" in the pinyin-first format.
    EXPECT_TRUE(Contains(session.Candidates("nihao"), "#你好"));
  }
  engine_->Stop();

  // The window opens again: the list is read back; deleting it removes the table.
  dictionaries::ImportedTextList reopened;
  // A fresh list read from disk, as when the settings window opens again.
  reopened.Load(user_dir());
  ASSERT_EQ(reopened.current(), std::vector<std::string>{"新词"});
  // The answer is queued before the call, so the confirmation question is answered Yes.
  boxes_.answers = {platform::MbResult::kYes};
  ASSERT_TRUE(dictionaries::ConfirmRemoveCell(reopened, 0, nullptr));
  bool compiled = false;
  // The lambda only records whether a compile was asked for: with the list now empty, apply
  // deletes the table without compiling.
  ASSERT_EQ(dictionaries::ImportedTextApply(
                reopened, user_dir(), dictionaries::RunOnWorker, [&] { return compiled = true; },
                nullptr),
            0);
  EXPECT_FALSE(compiled);
  EXPECT_FALSE(fs::exists(user_dir() / "build" / "pinyin_imports.table.bin"));
  engine_->Start();
  {
    Session session;
    EXPECT_FALSE(Contains(session.Candidates(kNewWordKeys), kNewWord));
  }
  engine_->Stop();
  dictionaries::ImportedTextList after;
  after.Load(user_dir());
  EXPECT_TRUE(after.current().empty());
}

TEST_F(DictionaryEngineTest, BadWordListsLeaveImportsAsTheyWere) {
  dictionaries::PrepareImportsWorkspace(user_dir(), "vexo_pinyin");
  const fs::path good = env_.home() / "good.txt";
  // No weight column: the import also accepts word and pinyin alone.
  WriteFile(good, std::string(kNewWord) + "\tben shan xian\n");
  dictionaries::ImportedTextList list;
  list.Load(user_dir());
  ASSERT_TRUE(dictionaries::ImportWordList(list, good.string(), "vexo_pinyin",
                                           dictionaries::RunOnWorker, nullptr));
  // The cell file of the good list is kept byte for byte, so the failed imports below can be shown
  // to leave it untouched.
  const fs::path cell = user_dir() / "imports" / "good.cell.txt";
  std::ifstream in(cell);
  const std::string before((std::istreambuf_iterator<char>(in)), {});

  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"binary",
       std::string("\x7F"
                   "ELF\x00\x00\x01\x02",
                   8),
       "导入失败，错误信息：\n文件不是文本文件"},
      {"gb18030", "\xB4\xCA\xD7\xE9\tci zu\n",
       "导入失败，错误信息：\n无法识别文件编码，请将文件转换为 UTF-8 或 UTF-16 编码"},
      {"no usable line", "hello world again and again\n词\tqqq\n",
       "导入失败，错误信息：\n文件中没有可导入的词条（共 2 行格式不符或拼音无法识别）"},
  };
  // Each case puts a file named "Good" in its own folder and uses a new empty list. Every case
  // must fail with exactly one error box carrying its own message, and must add nothing to the
  // list.
  for (const auto& c : cases) {
    // The same name as the imported list, written as another file: it must not replace it.
    const fs::path dir = env_.home() / c.name;
    fs::create_directories(dir);
    WriteFile(dir / "Good.txt", c.bytes);
    list = dictionaries::ImportedTextList();
    boxes_.shown.clear();
    EXPECT_FALSE(dictionaries::ImportWordList(list, (dir / "Good.txt").string(), "vexo_pinyin",
                                              dictionaries::RunOnWorker, nullptr))
        << c.name;
    ASSERT_EQ(boxes_.shown.size(), 1u) << c.name;
    EXPECT_EQ(boxes_.shown[0].text, c.message) << c.name;
    EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kError) << c.name;
    EXPECT_TRUE(list.current().empty()) << c.name;
  }
  // A list larger than the limit is refused before it is read.
  const fs::path huge = env_.home() / "huge.txt";
  {
    // Seeking to the limit and writing one byte makes a file one byte over the limit without
    // writing its contents.
    std::ofstream out(huge, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(config::kMaxWordListBytes));
    out.put('\n');
  }
  boxes_.shown.clear();
  // The list here is the empty one from the last case; the refusal is about size only.
  EXPECT_FALSE(dictionaries::ImportWordList(list, huge.string(), "vexo_pinyin",
                                            dictionaries::RunOnWorker, nullptr));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "导入失败，错误信息：\n文件过大（不能超过 64 MB）");

  std::ifstream again(cell);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
  EXPECT_FALSE(fs::exists(user_dir() / "imports" / "huge.cell.txt"));
}

TEST_F(DictionaryEngineTest, SameNameIgnoringCaseIsRefused) {
  dictionaries::ImportedTextList list;
  list.Load(user_dir());
  // Added in memory only. The import below names a file that does not exist, yet the only message
  // is the duplicate-name one, so the name is checked, ignoring case, before the file is opened.
  list.Add("words");
  EXPECT_FALSE(dictionaries::ImportWordList(list, "/nowhere/Words.txt", "vexo_pinyin",
                                            dictionaries::RunOnWorker, nullptr));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "相同名字词库已经存在！");
  EXPECT_EQ(list.current().size(), 1u);
}

TEST_F(DictionaryEngineTest, ListIsEmptyWithoutTableAndUnchangedListTouchesNothing) {
  {
    // The user config lists a cell, but no imports table has been built.
    config::Config cells = config::Config::OpenUser("pinyin_imports.cell");
    ASSERT_TRUE(cells.ok());
    cells.CreateList("cells");
    cells.SetString("cells/@0", "old");
  }
  dictionaries::ImportedTextList list;
  list.Load(user_dir());
  // The list reads as empty because there is no table behind it, and it is unchanged.
  EXPECT_TRUE(list.current().empty());
  EXPECT_FALSE(list.changed());
  // Unchanged list: apply returns 1 and writes no schema file.
  EXPECT_EQ(dictionaries::ImportedTextApply(
                list, user_dir(), dictionaries::RunOnWorker, [] { return true; }, nullptr),
            1);
  EXPECT_FALSE(fs::exists(dictionaries::ImportsSchemaFile(user_dir())));
}

TEST_F(DictionaryEngineTest, FailedCompileRestoresTheListAndKeepsTheTable) {
  fs::create_directories(user_dir() / "build");
  // A known table text, so it can be checked that a failed compile leaves the table as it was.
  WriteFile(user_dir() / "build" / "pinyin_imports.table.bin", "previous table");
  {
    config::Config cells = config::Config::OpenUser("pinyin_imports.cell");
    cells.CreateList("cells");
    cells.SetString("cells/@0", "old");
  }
  dictionaries::PrepareImportsWorkspace(user_dir(), "vexo_pinyin");
  dictionaries::ImportedTextList list;
  list.Load(user_dir());
  // With the table present the cell named in the config now loads.
  ASSERT_EQ(list.current(), std::vector<std::string>{"old"});
  list.Add("new: one");  // a cell that was never imported: the compile fails
  ASSERT_EQ(dictionaries::ImportedTextApply(
                list, user_dir(), dictionaries::RunOnWorker, [&] { return Compile(); }, nullptr),
            0);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "合并导入文本失败！");
  EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kError);
  std::ifstream table(user_dir() / "build" / "pinyin_imports.table.bin");
  // The old table survives the failed compile.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(table)), {}), "previous table");
  dictionaries::ImportedTextList reloaded;
  reloaded.Load(user_dir());
  // The stored list is restored to what it was before the apply.
  EXPECT_EQ(reloaded.current(), std::vector<std::string>{"old"});
  // The schema keeps the new list, its odd name quoted for YAML.
  std::ifstream schema(dictionaries::ImportsSchemaFile(user_dir()));
  const std::string schema_text((std::istreambuf_iterator<char>(schema)), {});
  // A name holding ": " would read as a YAML mapping, so it is written in quotes.
  EXPECT_TRUE(schema_text.ends_with("  packs:\n    - old\n    - \"new: one\"\n")) << schema_text;
}

TEST_F(DictionaryEngineTest, UserDictionaryRoundTripsThroughExportClearAndImport) {
  const std::string dict = "vexo_pinyin";
  engine_->Start();
  std::string learned;
  {
    Session session;
    // The fourth candidate is chosen three times, so the user dictionary learns it and ranks it
    // first.
    const auto before = session.Candidates("lishi");
    ASSERT_GE(before.size(), 4u);
    learned = before[3];
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session.Choose("lishi", learned), learned);
    ASSERT_EQ(session.Candidates("lishi")[0], learned);
  }
  engine_->Stop();

  // Dictionary names come from the deployed config; both are checked before anything is exported.
  const dictionaries::UserDictNames names = dictionaries::ReadUserDictNames();
  ASSERT_EQ(names.pinyin, dict);
  ASSERT_EQ(names.wubi, "vexo_wubi");
  // Each file dialog returns the path in answer while it holds one.
  testing_support::RecordingFileDialogs dialogs;
  const fs::path backup = env_.home() / "拼音词库备份.dict";
  dialogs.answer = backup.string();
  dictionaries::ExportOrImportUserDict(dict, dictionaries::UserDictOp::kExport, names, nullptr);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "操作成功");
  ASSERT_TRUE(fs::exists(backup));

  boxes_.shown.clear();
  // The clear asks first, so Yes is queued; two boxes follow: the question and the success
  // message.
  boxes_.answers = {platform::MbResult::kYes};
  dictionaries::ClearUserDictionary(dict, nullptr);
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].text, dictionaries::kMsgConfirmClear);
  EXPECT_EQ(boxes_.shown[0].title, "确认");
  EXPECT_EQ(boxes_.shown[1].text, "操作成功");
  {
    // The dictionary is still a user dictionary of that name, with nothing in it.
    std::unique_ptr<rime::Db> db(rime::UserDb::Require("userdb")->Create(dict));
    ASSERT_TRUE(db->OpenReadOnly());
    std::string type;
    EXPECT_TRUE(db->MetaFetch("/db_type", &type));
    EXPECT_EQ(type, "userdb");
    std::string key, value;
    // Any record left prints its key in the failure message.
    EXPECT_FALSE(db->QueryAll()->GetNextRecord(&key, &value)) << key;
    db->Close();
  }
  engine_->Start();
  {
    Session session;
    EXPECT_NE(session.Candidates("lishi")[0], learned);
  }
  engine_->Stop();

  boxes_.shown.clear();
  // The dialog still answers with the backup path written by the export.
  dictionaries::ExportOrImportUserDict(dict, dictionaries::UserDictOp::kImport, names, nullptr);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "操作成功");
  engine_->Start();
  {
    Session session;
    EXPECT_EQ(session.Candidates("lishi")[0], learned);
  }
  engine_->Stop();
}

TEST_F(DictionaryEngineTest, UserDictionaryFailuresAndTheBusyMutex) {
  const dictionaries::UserDictNames names = dictionaries::ReadUserDictNames();
  testing_support::RecordingFileDialogs dialogs;
  // Exporting an empty dictionary writes nothing: a failure.
  dialogs.answer = (env_.home() / "empty.dict").string();
  dictionaries::ExportOrImportUserDict(names.pinyin, dictionaries::UserDictOp::kExport, names,
                                       nullptr);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "导出失败!");
  EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kError);
  // Importing a file that is not there.
  boxes_.shown.clear();
  dialogs.answer = (env_.home() / "missing.dict").string();
  dictionaries::ExportOrImportUserDict(names.wubi, dictionaries::UserDictOp::kImport, names,
                                       nullptr);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "文件不存在");
  // A cancelled dialog does nothing and tells the service nothing.
  testing_support::ServicePeer service;
  boxes_.shown.clear();
  // No answer means the dialog is cancelled: the import does nothing and shows no box.
  dialogs.answer.reset();
  dictionaries::ExportOrImportUserDict(names.pinyin, dictionaries::UserDictOp::kImport, names,
                                       nullptr);
  // Answering No to the clear question shows only the question.
  boxes_.answers = {platform::MbResult::kNo};
  dictionaries::ClearUserDictionary(names.pinyin, nullptr);
  EXPECT_EQ(boxes_.shown.size(), 1u);  // only the question
  EXPECT_EQ(service.accepted(), 0);
  // Clearing while a deployment runs: the busy message, nothing cleared.
  testing_support::MutexHolder holder("TovirInputDeployerMutex");
  ASSERT_TRUE(holder.ready());
  boxes_.shown.clear();
  boxes_.answers = {platform::MbResult::kYes};
  dictionaries::ClearUserDictionary(names.pinyin, nullptr);
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].text, "系统忙，请稍候再试。");
  EXPECT_EQ(boxes_.shown[1].title, "墨川输入法");
  EXPECT_EQ(service.accepted(), 0);
}

TEST_F(DictionaryEngineTest, PredefinedPhraseWishIsCustomised) {
  // Starts at 1 so the test shows the call setting it to 0.
  int wish = 1;
  {
    config::CustomSettings settings("default");
    settings.Load();
    // Stores "not wanted" into the custom settings and reports it through wish; settings are saved
    // before deploying.
    dictionaries::StorePredefinedPhraseWish(settings, false, &wish);
    ASSERT_TRUE(settings.Save());
  }
  EXPECT_EQ(wish, 0);
  // The deploy compiles default with the customisation, so both compiled values read back as 0.
  ASSERT_TRUE(engine_->Deploy());
  config::Config compiled = config::Config::Open("default");
  int need = -1, reset = -1;
  ASSERT_TRUE(compiled.GetInt("tempvar/user_need_sys_phrase", &need));
  ASSERT_TRUE(compiled.GetInt("switches/@6/reset", &reset));
  EXPECT_EQ(need, 0);
  EXPECT_EQ(reset, 0);
}

TEST(ImportsWorkspace, SchemaAndPlaceholderTexts) {
  // Packs are written in the order given, one per line, ending with a newline.
  EXPECT_EQ(dictionaries::ImportsSchemaText({"a", "词库"}),
            "# Rime schema\nschema:\n  schema_id: pinyin_imports\n\ntranslator:\n"
            "  dictionary: pinyin_imports\n  packs:\n    - a\n    - 词库\n");
  // The argument names the syllabary file; the text ends with a single entry and no trailing
  // newline.
  EXPECT_EQ(dictionaries::PlaceholderDictText("abc"),
            "# Rime dict\n---\nname: pinyin_imports\nversion: '1.0'\nsort: original\n"
            "use_preset_vocabulary: false\nuse_preset_syllabary: true\n"
            "syllabary: abc.syllabary.txt\n...\n\na\ta\t1");
  // Only the directory and the last extension are dropped, so "my.words.txt" gives "my.words".
  EXPECT_EQ(dictionaries::CellNameOf("/home/me/Desktop/Words.txt"), "Words");
  EXPECT_EQ(dictionaries::CellNameOf("/home/me/my.words.txt"), "my.words");
}

}  // namespace

namespace {

TEST_F(DictionaryEngineTest, UserPhrasesWrittenByTheProgramAreOffered) {
  // Records are code, phrase and position; a negative position is a switched-off phrase. Line
  // breaks are stored escaped.
  ASSERT_TRUE(dictionaries::WriteUserPhrases(
      user_dir(), {{"tvrx", dictionaries::EscapeLineBreaks("墨川\n输入法"), 1},
                   {"tvrx", "第二个", 2},
                   {"tvry", "关掉的", -1}}));
  ASSERT_TRUE(engine_->Deploy());
  engine_->Start();
  Session session;
  // Each switched-on phrase at its position, its stored "\\n" a line break again.
  const auto candidates = session.Candidates("tvrx");
  ASSERT_GE(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], "墨川\n输入法");
  EXPECT_EQ(candidates[1], "第二个");
  // A switched-off phrase is kept in the file but not offered.
  EXPECT_FALSE(Contains(session.Candidates("tvry"), "关掉的"));
}

}  // namespace

namespace {

TEST_F(DictionaryEngineTest, CustomPhraseDialogListReachesFileAndSettings) {
  dictionaries::CustomPhraseList list;
  // The second argument is the stored wish; 0 means the predefined phrases are not wanted.
  list.Load(user_dir(), 0);
  EXPECT_TRUE(list.records().empty());
  EXPECT_FALSE(list.predefined_wanted());
  list.Add({"ab", "ab\ncd", 3});
  list.Add({"x", "叉", 1});
  // Switches off the first row before it is edited.
  list.SetEnabled(0, false);
  // Editing a switched-off row keeps it off.
  EXPECT_EQ(list.EditInput(0).phrase, "ab\ncd");
  EXPECT_EQ(list.EditInput(0).position, 3);
  // The edit replaces code, phrase and position, but the row stays switched off.
  list.ApplyEdit(0, {"abc", "ab\nc", 4});
  int wish = 0;
  {
    config::CustomSettings settings("default");
    settings.Load();
    ASSERT_TRUE(list.Confirm(user_dir(), settings, &wish));
    ASSERT_TRUE(settings.Save());
  }
  EXPECT_EQ(wish, 0);
  // Switched-off rows are stored with their position negated: position 4, off, is written as -4;
  // the line break is stored escaped.
  const std::vector<dictionaries::PhraseRecord> expected = {{"abc", "ab\\nc", -4}, {"x", "叉", 1}};
  EXPECT_EQ(dictionaries::ReadUserPhrases(user_dir()), expected);

  // Checking the row again writes the position back; restoring defaults empties the file
  // and wants the predefined phrases again.
  dictionaries::CustomPhraseList again;
  again.Load(user_dir(), wish);
  // Switching every row on turns the stored -4 back into position 4.
  again.SetAllEnabled(true);
  EXPECT_EQ(again.records()[0].position, 4);
  // Empties the list and wants the predefined phrases again, so Confirm sets wish to 1 and writes
  // an empty phrase file.
  again.RestoreDefaults();
  {
    config::CustomSettings settings("default");
    settings.Load();
    ASSERT_TRUE(again.Confirm(user_dir(), settings, &wish));
    ASSERT_TRUE(settings.Save());
  }
  EXPECT_EQ(wish, 1);
  EXPECT_TRUE(dictionaries::ReadUserPhrases(user_dir()).empty());
  ASSERT_TRUE(engine_->Deploy());
  config::Config compiled = config::Config::Open("default");
  int need = -1;
  ASSERT_TRUE(compiled.GetInt("tempvar/user_need_sys_phrase", &need));
  EXPECT_EQ(need, 1);
}

}  // namespace
