// The fuzzy pinyin dialog driven in this process on the offscreen platform, over the real
// engine and the shipped engine data: what it shows, what a confirm customises, and what
// typing gives once the settings window has saved and deployed the choice.
#include "spelling/mohuyin_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "config/rime_config.h"
#include "deployment/deployer.h"
#include "settings_ui/main_dlg.h"
#include "settings_ui/main_dlg_actions.h"
#include "spelling/fuzzy_pinyin.h"
#include "tests/spelling/sandbox.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"

namespace {

using testing_support::Button;
using testing_support::Click;

namespace fs = std::filesystem;
using spelling::CMohuyinDlg;
using spelling::PairBit;
using testing_support::ReadFile;
using testing_support::ShippedDataSandbox;
using testing_support::WriteFile;

class MohuyinDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    ShippedDataSandbox::Get().Reset();
    // Each test is a fresh process as far as the remembered selection goes.
    spelling::RememberedFuzzyMask() = spelling::kMaskUnread;
  }
  void TearDown() override { settings_ui::TheMainDlgActions() = {}; }

  static fs::path UserDir() { return ShippedDataSandbox::Get().user_dir(); }
  void Deploy() { ASSERT_EQ(deployer_.Deploy(false), 0); }
  // Stores a pinyin customisation (YAML lines under "patch:") and deploys it.
  void Customise(const std::string& patch) {
    WriteFile(UserDir() / "pinyin.custom.yaml", "patch:\n" + patch);
    Deploy();
  }
  // The pinyin settings object as a window holds it.
  static std::unique_ptr<config::CustomSettings> LoadPinyin() {
    auto pinyin = std::make_unique<config::CustomSettings>("pinyin");
    EXPECT_TRUE(pinyin->ok());
    pinyin->Load();
    return pinyin;
  }
  static std::string CustomFile() {
    std::error_code ec;
    fs::path path = UserDir() / "pinyin.custom.yaml";
    return fs::exists(path, ec) ? ReadFile(path) : std::string();
  }
  // The rule sets listed in the saved "__patch" list, in order.
  static std::vector<std::string> ListedRuleSets(const std::string& file) {
    std::vector<std::string> listed;
    std::regex reference("pinyin_rules:/([a-z_]+)");
    for (auto it = std::sregex_iterator(file.begin(), file.end(), reference);
         it != std::sregex_iterator(); ++it) {
      listed.push_back((*it)[1]);
    }
    return listed;
  }
  static bool Offers(const std::string& keys, const std::string& word) {
    auto candidates = spelling::Type(keys);
    return std::find(candidates.begin(), candidates.end(), word) != candidates.end();
  }

  testing_support::ScopedTestEnv env_;
  testing_support::RecordingMessageBox boxes_;
  deployment::Deployer deployer_;
};

TEST_F(MohuyinDlgTest, ThePairsAreTheLayoutsBoxesInIdOrder) {
  Deploy();
  auto pinyin = LoadPinyin();
  CMohuyinDlg dialog(pinyin.get());
  ASSERT_TRUE(dialog.loaded());
  EXPECT_EQ(dialog.windowTitle(), "模糊音设置");
  std::vector<std::string> names;
  int last_id = 0;
  for (const auto& pair : dialog.pairs()) {
    EXPECT_GT(pair.id, last_id);
    last_id = pair.id;
    names.push_back(pair.name);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"z_zh_bufen", "l_n_bufen", "an_ang_bufen", "ian_iang_bufen",
                                      "c_ch_bufen", "f_hu_buhun", "en_eng_bufen", "uan_uang_bufen",
                                      "s_sh_bufen", "r_l_bufen", "in_ing_bufen"}));
  for (auto* button : dialog.findChildren<QAbstractButton*>()) {
    EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
  }
}

TEST_F(MohuyinDlgTest, TheFirstOpeningReadsTheStoredPairsAndLaterOnesTheRememberedMask) {
  Customise(
      "  user_mohuyin_settings/l_n_bufen: true\n"
      "  user_mohuyin_settings/in_ing_bufen: true\n");
  const std::uint32_t stored = PairBit(102) | PairBit(111);
  {
    auto pinyin = LoadPinyin();
    CMohuyinDlg dialog(pinyin.get());
    EXPECT_EQ(dialog.CheckedMask(), stored);
    EXPECT_TRUE(Button(dialog, "l_n_bufen")->isChecked());
    EXPECT_FALSE(Button(dialog, "z_zh_bufen")->isChecked());
    EXPECT_FALSE(Button(dialog, "btn_ok")->isEnabled());
    EXPECT_EQ(spelling::RememberedFuzzyMask(), stored);
  }
  // The stored state goes away; an opening in the same process still shows what it
  // remembered, without reading.
  ShippedDataSandbox::Get().Reset();
  Deploy();
  auto pinyin = LoadPinyin();
  CMohuyinDlg again(pinyin.get());
  EXPECT_EQ(again.CheckedMask(), stored);
}

TEST_F(MohuyinDlgTest, NothingStoredShowsEveryBoxUncheckedAndRemembersZero) {
  // A configuration without any of the keys (not even the shipped defaults).
  auto scratch = config::Config::Scratch();
  const std::vector<spelling::FuzzyPair> pairs = {{101, "z_zh_bufen"}, {106, "f_hu_buhun"}};
  EXPECT_EQ(spelling::OpeningFuzzyMask(scratch, pairs), 0u);
  EXPECT_EQ(spelling::RememberedFuzzyMask(), 0u);
}

TEST_F(MohuyinDlgTest, ConfirmListsTheChosenPairsInIdOrderWhateverTheClickOrder) {
  Deploy();
  auto pinyin = LoadPinyin();
  CMohuyinDlg dialog(pinyin.get());
  Click(dialog, "f_hu_buhun");
  EXPECT_TRUE(Button(dialog, "btn_ok")->isEnabled());
  Click(dialog, "z_zh_bufen");
  Click(dialog, "btn_ok");
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(spelling::RememberedFuzzyMask(), PairBit(101) | PairBit(106));
  // The dialog saves nothing itself.
  EXPECT_EQ(CustomFile(), "");
  ASSERT_TRUE(pinyin->Save());
  const std::string file = CustomFile();
  EXPECT_EQ(ListedRuleSets(file), (std::vector<std::string>{"z_zh_bufen", "f_hu_buhun"})) << file;
  for (const char* on : {"z_zh_bufen", "f_hu_buhun"}) {
    EXPECT_NE(file.find(std::string("user_mohuyin_settings/") + on + "\": true"), std::string::npos)
        << file;
  }
  for (const char* off : {"l_n_bufen", "in_ing_bufen", "r_l_bufen"}) {
    EXPECT_NE(file.find(std::string("user_mohuyin_settings/") + off + "\": false"),
              std::string::npos)
        << file;
  }
}

struct UnchangedCase {
  const char* name;
  std::vector<const char*> clicks;  // boxes clicked, in order
  const char* ending;               // the control that ends the dialog
};

class MohuyinUnchangedTest : public MohuyinDlgTest,
                             public testing::WithParamInterface<UnchangedCase> {};

// Ways out that end with 2 and write nothing: the opener has nothing to save.
TEST_P(MohuyinUnchangedTest, EndsWithTwoAndCustomisesNothing) {
  const auto& c = GetParam();
  Customise("  user_mohuyin_settings/s_sh_bufen: true\n");
  const std::string before = CustomFile();
  auto pinyin = LoadPinyin();
  CMohuyinDlg dialog(pinyin.get());
  for (const char* name : c.clicks) Click(dialog, name);
  if (std::string(c.ending) == "btn_ok" && !Button(dialog, "btn_ok")->isEnabled()) {
    dialog.Confirm();  // the command as it would come with the button disabled
  } else {
    Click(dialog, c.ending);
  }
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(spelling::RememberedFuzzyMask(), PairBit(109));
  pinyin->Save();
  EXPECT_EQ(CustomFile(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, MohuyinUnchangedTest,
    testing::Values(
        UnchangedCase{"ConfirmAtOnce", {}, "btn_ok"},
        UnchangedCase{"CheckedAndUncheckedAgain", {"c_ch_bufen", "c_ch_bufen"}, "btn_ok"},
        UnchangedCase{"UncheckedAndCheckedAgain", {"s_sh_bufen", "s_sh_bufen"}, "btn_ok"},
        UnchangedCase{"CancelAfterAChange", {"c_ch_bufen"}, "btn_cancel"},
        UnchangedCase{"CloseAfterAChange", {"r_l_bufen"}, "btn_close"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MohuyinDlgTest, UncheckingEveryPairLeavesASchemaThatDeploysWithStrictSpelling) {
  Customise(
      "  user_mohuyin_settings/l_n_bufen: true\n"
      "  mohuyin_rules/__append:\n"
      "    __patch: [\"pinyin_rules:/l_n_bufen\"]\n");
  ASSERT_TRUE(Offers("lihao", "你好")) << "the stored pair is on before the dialog";
  auto pinyin = LoadPinyin();
  {
    CMohuyinDlg dialog(pinyin.get());
    Click(dialog, "l_n_bufen");
    Click(dialog, "btn_ok");
    EXPECT_EQ(dialog.result(), 1);
  }
  EXPECT_EQ(spelling::RememberedFuzzyMask(), 0u);
  ASSERT_TRUE(pinyin->Save());
  pinyin.reset();
  const std::string file = CustomFile();
  EXPECT_TRUE(ListedRuleSets(file).empty()) << file;
  EXPECT_NE(file.find("user_mohuyin_settings/l_n_bufen\": false"), std::string::npos) << file;
  Deploy();
  EXPECT_TRUE(deployer_.deploy_errors().empty());
  EXPECT_FALSE(Offers("lihao", "你好"));
  EXPECT_TRUE(Offers("nihao", "你好"));
}

// The whole road: the settings window's 模糊音设置 opens the dialog, a pair is chosen there,
// the window's confirm saves and deploys, and the engine takes the fuzzy spelling.
TEST_F(MohuyinDlgTest, APairChosenInTheDialogReachesTheEngine) {
  Deploy();
  ASSERT_FALSE(Offers("zongguo", "中国"));
  spelling::InstallFuzzyPinyinAction();
  settings_ui::CMainDlg window(deployer_);
  ASSERT_TRUE(window.loaded());
  testing_support::WhenModalShown choose([](QWidget* dialog) {
    Click(*dialog, "z_zh_bufen");
    Click(*dialog, "btn_ok");
  });
  Click(window, "btn_mohuyin");
  ASSERT_TRUE(choose.ran());
  EXPECT_TRUE(Button(window, "btn_ok")->isEnabled());
  window.Confirm();
  EXPECT_EQ(window.result(), 1);
  EXPECT_TRUE(deployer_.deploy_errors().empty());

  EXPECT_TRUE(Offers("zongguo", "中国"));
  EXPECT_TRUE(Offers("zhongguo", "中国"));
  // Pairs not chosen stay strict.
  EXPECT_FALSE(Offers("lihao", "你好"));
  EXPECT_TRUE(Offers("nihao", "你好"));
}

}  // namespace
