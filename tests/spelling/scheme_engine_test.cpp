// Double-pinyin schemes in the engine: a scheme chosen from the table, a scheme made by the
// builder and a deleted scheme, written through the custom settings as the dialogs write
// them, deployed with the shipped data and typed into a session.
#include <gtest/gtest.h>

#include <algorithm>

#include "config/pinyin_scheme.h"
#include "config/rime_config.h"
#include "config/setting_catalogue.h"
#include "deployment/deployer.h"
#include "spelling/scheme_builder.h"
#include "spelling/shuangpin_scheme.h"
#include "tests/spelling/sandbox.h"
#include "tests/spelling/schemes.h"
#include "tests/support/test_env.h"

namespace spelling {
namespace {

namespace fs = std::filesystem;
using config::Store;

class SchemeEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    Sandbox::Get().Reset();
    Deploy();
  }

  void Deploy() {
    ASSERT_EQ(deployer_.Deploy(false), 0);
    EXPECT_TRUE(deployer_.deploy_errors().empty())
        << testing::PrintToString(deployer_.deploy_errors());
  }

  // Saves what the dialogs customised, as the settings window does at confirm.
  static void Save(config::SettingsObjects& settings) {
    ASSERT_TRUE(settings.Get(Store::kPinyin)->Save());
    settings.Get(Store::kPinyinRules)->Save();  // false when it holds no change
  }

  // Makes a scheme from the template `model` as the builder does, with `change` applied,
  // and applies it as the double-pinyin dialog does. Returns its id.
  static std::string BuildAndApply(
      config::SettingsObjects& settings, SchemeTable& table, const std::string& model,
      const std::string& name,
      const std::function<void(ShuangPinScheme&)>& change = [](ShuangPinScheme&) {}) {
    ShuangPinScheme working = BareKeyboard();
    TakeTemplate(working, table.at(model));
    change(working);
    EXPECT_EQ(CheckScheme(working, name, table), "");
    const std::string id = StoreNewScheme(working, name, table, *settings.Get(Store::kPinyin),
                                          *settings.Get(Store::kPinyinRules));
    EXPECT_FALSE(id.empty());
    config::ApplyPinyinScheme(*settings.Get(Store::kPinyin), id,
                              UsesSemicolon(*FindSchemeById(table, id)));
    return id;
  }

  // BuildAndApply in a settings set of its own, saved as the settings window saves and
  // deployed. Returns the scheme as it was made.
  ShuangPinScheme BuildApplyAndDeploy(
      const std::string& model, const std::string& name,
      const std::function<void(ShuangPinScheme&)>& change = [](ShuangPinScheme&) {}) {
    ShuangPinScheme made;
    {
      config::SettingsObjects settings(kSchemeStores);
      SchemeTable table = SchemesOf(settings);
      BuildAndApply(settings, table, model, name, change);
      made = table.at(name);
      Save(settings);
    }
    Deploy();
    return made;
  }

  testing_support::ScopedTestEnv env_;
  deployment::Deployer deployer_;
};

TEST_F(SchemeEngineTest, BuiltInSchemesFromTheTableTypeTheirTwoKeyCodes) {
  const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> cases[] = {
      {"自然码双拼", {{"nihkuijx", "你好世界"}, {"vsgo", "中国"}, {"al", "爱"}}},
      {"微软双拼", {{"vsgo", "中国"}, {"ol", "爱"}, {"x;", "行"}}},
      {"智能ABC双拼", {{"asgo", "中国"}, {"xmxi", "学习"}}},
  };
  for (const auto& [name, typed] : cases) {
    SCOPED_TRACE(name);
    {
      config::SettingsObjects settings(kSchemeStores);
      SchemeTable table = SchemesOf(settings);
      const ShuangPinScheme& scheme = table.at(name);
      config::ApplyPinyinScheme(*settings.Get(Store::kPinyin), scheme.id, UsesSemicolon(scheme));
      Save(settings);
    }
    Deploy();
    ExpectTyped(typed);
  }
}

TEST_F(SchemeEngineTest, ASchemeMadeInTheBuilderTypesAfterItIsDeployed) {
  // 小鹤双拼 with ing moved from K to the semicolon.
  const ShuangPinScheme made = BuildApplyAndDeploy(
      "小鹤双拼", "我的双拼", [](ShuangPinScheme& s) { AssignPart(s, "ing", ";"); });
  const std::string id = made.id;
  EXPECT_EQ(id, "user_defined_sp1");
  ExpectTyped({{"x;", "行"},
               {"nihcuijp", "你好世界"},
               {"vsgo", "中国"},
               {"ad", "爱"},  // zero-initial mode 0: the code
               {"ai", "爱"},  // and the spelling
               {"xtxi", "学习"}});
  // K no longer types ing.
  const auto moved = Type("xk");
  EXPECT_EQ(std::find(moved.begin(), moved.end(), "行"), moved.end());

  // The deployed list names the scheme, and its deployed rules read back as what was made.
  config::SettingsObjects settings(kSchemeStores);
  SchemeTable table = SchemesOf(settings);
  ASSERT_TRUE(table.count("我的双拼"));
  const ShuangPinScheme& read = table.at("我的双拼");
  EXPECT_EQ(read.id, id);
  EXPECT_EQ(read.zero_initial_mode, 0);
  ExpectSameKeyboard(made, read);
  EXPECT_TRUE(SchemeUsesSemicolon(SchemeTable(), settings.Config(Store::kPinyinRules), id));
}

TEST_F(SchemeEngineTest, ASchemeWhoseSyllablesWithoutInitialStartWithO) {
  BuildApplyAndDeploy("智能ABC双拼", "O开头");
  ExpectTyped({{"ol", "爱"}, {"or", "而"}, {"asgo", "中国"}});
}

TEST_F(SchemeEngineTest, DeletingTheSchemeInUseLeavesASchemaThatDeploysAndTypes) {
  BuildApplyAndDeploy("自然码双拼", "将删除");
  ExpectTyped({{"vsgo", "中国"}});
  {
    config::SettingsObjects settings(kSchemeStores);
    SchemeTable table = SchemesOf(settings);
    std::string current = "user_defined_sp1";
    ASSERT_TRUE(DeleteUserScheme(table, "将删除", *settings.Get(Store::kPinyin),
                                 *settings.Get(Store::kPinyinRules), &current));
    // The first scheme of the table takes its place.
    EXPECT_EQ(current, "xiaohe_shuangpin");
    // The freed id is the next one given.
    EXPECT_EQ(NextUserSchemeId(table), "user_defined_sp1");
    Save(settings);
  }
  Deploy();
  ExpectTyped({{"nihcuijp", "你好世界"}});
  config::SettingsObjects settings(kSchemeStores);
  const config::ConfigRef pinyin = settings.Config(Store::kPinyin);
  std::string selected;
  pinyin.GetString("user_selected_pinyin_scheme", &selected);
  EXPECT_EQ(selected, "xiaohe_shuangpin");
  EXPECT_EQ(pinyin.ListSize("pinyin_schemes"), 6u);
  EXPECT_EQ(settings.Config(Store::kPinyinRules).ListSize("user_defined_sp1/__append"), 0u);
  EXPECT_EQ(SchemesOf(settings).size(), 5u);
}

TEST_F(SchemeEngineTest, DeletingASchemeNotInUseKeepsTheChoice) {
  {
    config::SettingsObjects settings(kSchemeStores);
    SchemeTable table = SchemesOf(settings);
    BuildAndApply(settings, table, "自然码双拼", "一");
    BuildAndApply(settings, table, "小鹤双拼", "二");
    std::string current = "user_defined_sp2";
    ASSERT_TRUE(DeleteUserScheme(table, "一", *settings.Get(Store::kPinyin),
                                 *settings.Get(Store::kPinyinRules), &current));
    EXPECT_EQ(current, "user_defined_sp2");
    // Built-in schemes are never deleted.
    EXPECT_FALSE(DeleteUserScheme(table, "小鹤双拼", *settings.Get(Store::kPinyin),
                                  *settings.Get(Store::kPinyinRules), &current));
    Save(settings);
  }
  Deploy();
  ExpectTyped({{"nihcuijp", "你好世界"}});
  config::SettingsObjects settings(kSchemeStores);
  SchemeTable table = SchemesOf(settings);
  ASSERT_EQ(table.size(), 6u);
  EXPECT_EQ(table.at("二").id, "user_defined_sp2");
  EXPECT_FALSE(table.count("一"));
}

}  // namespace
}  // namespace spelling
