// The shipped data deployed as a first deployment on a fresh user folder: what a user can
// type, and the nodes the settings windows read.
#include <gtest/gtest.h>

#include "tests/data/engine_fixture.h"

namespace data_test {
namespace {

// The whole suite shares one user folder, created and deployed once here, and every test reads
// that same deployment; a test that writes into the folder must undo its writes so later tests
// still see the shipped state.
class ShippedDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Held by pointer so that it is made and destroyed inside the suite hooks, because only one
    // user folder may be alive at a time.
    folder_ = new UserFolder;
    // The result is kept rather than asserted, so that each test's SetUp can check it and every
    // test fails on its own when the deployment failed.
    deployed_ = folder_->Deploy();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // A failed ASSERT in SetUp skips the test body, so no test runs against an undeployed folder.
  void SetUp() override { ASSERT_TRUE(deployed_); }

  static UserFolder* folder_;
  static bool deployed_;
};

UserFolder* ShippedDataTest::folder_ = nullptr;
bool ShippedDataTest::deployed_ = false;

TEST_F(ShippedDataTest, TypedCodesOfferTheirWordsOnTheFirstPage) {
  struct Case {
    const char* schema;
    const char* keys;
    const char* word;
  };
  const Case cases[] = {
      {"vexo_pinyin", "nihao", "你好"},
      {"vexo_pinyin", "zhongguo", "中国"},
      {"vexo_pinyin", "zg", "中国"},           // abbreviated full pinyin
      {"vexo_pinyin", "mcsrf", "墨川输入法"},  // predefined phrase of the program's folder
      {"vexo_wubi", "wqvb", "你好"},
      {"vexo_wubi", "khlg", "中国"},
      {"vexo_wubi", "zhao", "好"},  // z: pinyin lookup in the wubi schema
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.schema) + " " + c.keys);
    // A fresh session per case, so neither the selected schema nor the last composition carries
    // over to the next case.
    Session session(*folder_, c.schema);
    ASSERT_TRUE(session.selected());
    session.Type(c.keys);
    EXPECT_TRUE(Contains(session.PageCandidates(), c.word));
  }
}

TEST_F(ShippedDataTest, FirstCandidateOfTheFirstSyllablesIsTheCommonWord) {
  Session pinyin(*folder_, "vexo_pinyin");
  pinyin.Type("nihao");
  ASSERT_FALSE(pinyin.PageCandidates().empty());
  // PageCandidates reads the current context on each call, so calling it twice returns the same
  // page.
  EXPECT_EQ(pinyin.PageCandidates().front(), "你好");
  Session wubi(*folder_, "vexo_wubi");
  wubi.Type("wqvb");
  ASSERT_FALSE(wubi.PageCandidates().empty());
  EXPECT_EQ(wubi.PageCandidates().front(), "你好");
}

TEST_F(ShippedDataTest, PhraseFilesOfTheUserFolderAreOffered) {
  // The user's phrase file as the custom phrase dialog writes it (CR LF line ends; a
  // negative position switches a phrase off), and a predefined phrase file of the user's
  // own, which replaces the program's copy.
  testing_support::WriteFile(folder_->path() / "custom_phrase_user.txt",
                             "# Rime table\r\n# coding: utf-8\r\n"
                             "#@/db_name  custom_phrase_user.txt\r\n#@/db_type\ttabledb\r\n"
                             "# no comment\r\n\r\n"
                             "墨川测试短语\tmcdy\t1\r\n关闭的短语\tgbdy\t-1\r\n");
  // No deployment follows these writes, so the cases expect the sessions below to read the files
  // as written. This user copy replaces the program's, so the program's phrase 墨川输入法 for "mcsrf"
  // is expected to be gone.
  testing_support::WriteFile(folder_->path() / "custom_phrase.txt",
                             "# Rime table\n# coding: utf-8\n\n用户自带短语\tyhzd\t1\n");
  struct Case {
    const char* keys;
    const char* phrase;
    bool offered;
  };
  // "gbdy" has position -1 and so is off; "mcsrf" is false because the program's phrase file is no
  // longer read.
  const Case cases[] = {{"mcdy", "墨川测试短语", true},
                        {"gbdy", "关闭的短语", false},
                        {"yhzd", "用户自带短语", true},
                        {"mcsrf", "墨川输入法", false}};
  for (const char* schema : {"vexo_pinyin", "vexo_wubi"}) {
    Session session(*folder_, schema);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(schema) + " " + c.keys);
      session.Clear();
      session.Type(c.keys);
      // A unique four-code phrase in wubi is committed at once.
      std::string committed = session.TakeCommit();
      // The commit is taken first: in vexo_wubi a unique four-code phrase such as "mcdy" commits
      // at once and leaves no page, so either outcome counts as offered.
      bool offered = committed == c.phrase || Contains(session.PageCandidates(), c.phrase);
      EXPECT_EQ(offered, c.offered);
    }
  }
  // EXPECT failures do not end the test, so these removals always run and the files never reach
  // later tests.
  std::filesystem::remove(folder_->path() / "custom_phrase_user.txt");
  std::filesystem::remove(folder_->path() / "custom_phrase.txt");
}

TEST_F(ShippedDataTest, SessionsStartInChineseSimplifiedHalfWidthMode) {
  Session session(*folder_, "vexo_pinyin");
  EXPECT_FALSE(session.Option("ascii_mode"));
  EXPECT_FALSE(session.Option("full_shape"));
  EXPECT_FALSE(session.Option("ascii_punct"));
  EXPECT_TRUE(session.Option("zh_simp"));
  EXPECT_FALSE(session.Option("zh_trad"));
  EXPECT_TRUE(session.Option("sys_phrase"));
  EXPECT_TRUE(session.Option("user_phrase"));
  session.Type("guojia");
  EXPECT_TRUE(Contains(session.PageCandidates(), "国家"));
  session.Clear();
  session.Type("(");
  // With ascii_punct off, "(" commits the full-width "（" directly instead of showing candidates.
  EXPECT_EQ(session.TakeCommit(), "（");
}

TEST_F(ShippedDataTest, DefaultNamesBothSchemasWhichNameTheirUserDictionaries) {
  Settings settings("default");
  // Settings("default") exposes the compiled default configuration through config().
  char pinyin[128] = {};
  char wubi[128] = {};
  ASSERT_TRUE(Api()->config_get_string(settings.config(), "schema/pinyin", pinyin, sizeof pinyin));
  ASSERT_TRUE(Api()->config_get_string(settings.config(), "schema/wubi", wubi, sizeof wubi));
  EXPECT_STREQ(pinyin, "vexo_pinyin");
  // The pinyin schema also loads the table of imported word lists.
  EXPECT_EQ(Compiled("vexo_pinyin.schema").String("translator/packs/@0"), "pinyin_imports");
  // The wubi schema id comes from the data; each schema must name itself and its user dictionary
  // with that same id.
  for (const char* id : {pinyin, wubi}) {
    SCOPED_TRACE(id);
    Compiled schema(std::string(id) + ".schema");
    ASSERT_TRUE(schema.opened());
    EXPECT_EQ(schema.String("schema/schema_id"), id);
    EXPECT_EQ(schema.String("translator/user_dict"), id);
    Session session(*folder_, id);
    EXPECT_TRUE(session.selected());
  }
}

TEST_F(ShippedDataTest, DefaultSwitchesCarryIntegerResetsWhereTheWindowsWriteThem) {
  Settings settings("default");
  for (int index : {0, 1, 2, 4, 6, 7, 8}) {
    SCOPED_TRACE(index);
    // Starting at -1 keeps a failed read from passing the 0-or-1 check below.
    int value = -1;
    EXPECT_TRUE(Api()->config_get_int(
        settings.config(), ("switches/@" + std::to_string(index) + "/reset").c_str(), &value));
    EXPECT_TRUE(value == 0 || value == 1);
  }
}

TEST_F(ShippedDataTest, RecompiledFilesCarryTheirVersionKey) {
  for (const char* id :
       {"pinyin", "tovirinput", "wubi", "pinyin_rules", "vexo_pinyin.schema", "default"}) {
    SCOPED_TRACE(id);
    Compiled config(id);
    ASSERT_TRUE(config.opened());
    // Each configuration the program recompiles must carry "config_version", whatever its value.
    EXPECT_TRUE(config.String("config_version").has_value());
  }
}

TEST_F(ShippedDataTest, EverySchemeOfTheListHasARuleSetAndTheBuiltInOnesAreListed) {
  Settings pinyin("pinyin");
  Settings rules("pinyin_rules");
  std::vector<std::string> keys;
  RimeConfigIterator iterator;
  ASSERT_TRUE(Api()->config_begin_list(&iterator, pinyin.config(), "pinyin_schemes"));
  while (Api()->config_next(&iterator)) {
    // The iterator's path names the list item, and "/key" and "/name" are appended to it to read
    // that item's fields.
    std::string path = iterator.path;
    const char* key = Api()->config_get_cstring(pinyin.config(), (path + "/key").c_str());
    const char* name = Api()->config_get_cstring(pinyin.config(), (path + "/name").c_str());
    ASSERT_TRUE(key && name);
    EXPECT_STRNE(name, "");
    SCOPED_TRACE(key);
    // Each listed scheme key must have a non-empty "__append" rule list of the same name in
    // pinyin_rules.
    EXPECT_GT(Api()->config_list_size(rules.config(), (std::string(key) + "/__append").c_str()),
              0u);
    keys.push_back(key);
  }
  Api()->config_end(&iterator);
  for (const char* id : {"xiaohe_shuangpin", "ziranma_shuangpin", "weiruan_shuangpin",
                         "zhinengabc_shuangpin", "pinyinjiajia_shuangpin"}) {
    EXPECT_TRUE(Contains(keys, id)) << id;
  }
  char selected[256] = {};
  ASSERT_TRUE(Api()->config_get_string(pinyin.config(), "user_selected_pinyin_scheme", selected,
                                       sizeof selected));
  // A first deployment selects full pinyin.
  EXPECT_STREQ(selected, "quanpin");
}

}  // namespace
}  // namespace data_test
