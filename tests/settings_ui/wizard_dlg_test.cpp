// The first-run wizard driven in this process on the offscreen platform, over the real
// engine and the shipped engine data, with a stand-in service that sees every deployment.
#include "settings_ui/wizard_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <filesystem>
#include <optional>
#include <string>

#include "app/run_ui.h"
#include "base/command_line.h"
#include "config/rime_config.h"
#include "deployment/deployer.h"
#include "service_link/vexo_client.h"
#include "settings_ui/main_dlg_actions.h"
#include "spelling/fuzzy_pinyin.h"
#include "spelling/mohuyin_dlg.h"
#include "tests/support/run_program.h"
#include "tests/support/service_peer.h"
#include "tests/support/shipped_sandbox.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"

namespace {

using testing_support::Button;
using testing_support::Click;

namespace fs = std::filesystem;
using settings_ui::CWizardDlg;
using testing_support::ReadFile;
using testing_support::ShippedDataSandbox;
using testing_support::WriteFile;

// Each test starts from a freshly reset sandbox and an unread fuzzy-pinyin mask. It then deploys,
// so compiled data exists before any wizard opens.
class WizardDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    ShippedDataSandbox::Get().Reset();
    // The remembered mask is reset so that a value cached by an earlier test cannot leak into this
    // one.
    spelling::RememberedFuzzyMask() = spelling::kMaskUnread;
    Deploy();
  }
  // Clears the main-dialog actions, such as the fuzzy-pinyin action one test installs, so later
  // tests start without them.
  void TearDown() override { settings_ui::TheMainDlgActions() = {}; }

  static fs::path UserDir() { return ShippedDataSandbox::Get().user_dir(); }
  // A deployment before the wizard opens; the service's messages so far are not the
  // wizard's.
  void Deploy() {
    // A failed ASSERT here returns only from Deploy, but it still fails the test.
    ASSERT_EQ(deployment::Deployer().Deploy(false), 0);
    // Service messages up to this index belong to earlier deployments, and the service checks
    // below count only messages after it.
    heard_before_ = service_.Messages().size();
  }
  // Writes customisations (YAML lines under "patch:") and deploys them; the service has
  // seen nothing yet afterwards.
  void Customise(const std::string& id, const std::string& patch) {
    // Callers pass patch lines indented by two spaces, so they nest under "patch:".
    WriteFile(UserDir() / (id + ".custom.yaml"), "patch:\n" + patch);
    Deploy();
  }
  std::unique_ptr<CWizardDlg> Open() {
    // The wizard shares the fixture's deployer_ and does not create its own.
    auto wizard = std::make_unique<CWizardDlg>(deployer_);
    EXPECT_TRUE(wizard->loaded());
    EXPECT_TRUE(wizard->settingsReady());
    return wizard;
  }
  static bool Checked(QWidget& w, const char* name) { return Button(w, name)->isChecked(); }
  static std::string CustomFile(const std::string& name) {
    std::error_code ec;
    fs::path path = UserDir() / (name + ".custom.yaml");
    // A missing custom file reads as an empty string, so the tests that expect nothing written
    // compare against "".
    return fs::exists(path, ec) ? ReadFile(path) : std::string();
  }
  static std::optional<bool> CompiledBool(const std::string& id, const std::string& key) {
    config::Config config = config::Config::Open(id);
    bool value = false;
    // Returns nullopt when the key is absent from the compiled config, which keeps "absent" apart
    // from "false".
    return config.GetBool(key, &value) ? std::optional<bool>(value) : std::nullopt;
  }
  static std::optional<std::string> CompiledString(const std::string& id, const std::string& key) {
    config::Config config = config::Config::Open(id);
    std::string value;
    return config.GetString(key, &value) ? std::optional<std::string>(value) : std::nullopt;
  }
  static std::optional<bool> UserBool(const std::string& key) {
    config::Config user = config::Config::OpenUser("user");
    bool value = false;
    return user.GetBool(key, &value) ? std::optional<bool>(value) : std::nullopt;
  }
  // The first candidate after typing `keys` into the pinyin schema.
  static std::string FirstCandidate(const std::string& keys) {
    // Runs the separate key-typing program on the sandbox's user and shared folders with the
    // vexo_pinyin schema.
    auto result = testing_support::RunProgram({TOVIR_TYPE_KEYS_PATH, UserDir().string(),
                                               ShippedDataSandbox::SharedDir().string(),
                                               "vexo_pinyin", keys});
    // If the output has no newline, find gives npos and substr keeps the whole output.
    return result.out.substr(0, result.out.find('\n'));
  }
  // Whether the service was told of a deployment (maintenance started and ended).
  bool ServiceSawADeployment() {
    // Waits, with a limit of 2000, for two messages past the baseline, and requires the first of
    // them to be the start of maintenance.
    if (!service_.WaitForMessages(heard_before_ + 2, 2000)) return false;
    return service_.Messages()[heard_before_].command() == vexo::kStartMaintenance;
  }
  bool ServiceHeardNothingNew() const { return service_.Messages().size() == heard_before_; }

  // env_ is declared first, so it is constructed before the other members and destroyed after
  // them.
  testing_support::ScopedTestEnv env_;
  testing_support::ServicePeer service_;
  // boxes_.shown collects each message box raised during a test, together with its text and owner.
  testing_support::RecordingMessageBox boxes_;
  deployment::Deployer deployer_;
  std::size_t heard_before_ = 0;
};

TEST_F(WizardDlgTest, AnEmptyUserFolderShowsTheDefaultsAndHidesTheRest) {
  auto w = Open();
  EXPECT_EQ(w->windowTitle(), "设置向导");
  // The wizard is never shown, so the visibility checks below use isVisibleTo(w) rather than
  // isVisible.
  EXPECT_EQ(w->size(), QSize(519, 498));
  for (const auto& [name, checked] : {std::pair{"radio_pinyin", true},
                                      {"radio_wubi", false},
                                      {"chk_hunshu", false},
                                      {"radio_quanpin", true},
                                      {"radio_hor", true},
                                      {"radio_cn", true},
                                      {"radio_half", true},
                                      {"chk_hide_statusbar", false},
                                      {"chk_cn_use_halfpunc", false}}) {
    EXPECT_EQ(Checked(*w, name), checked) << name;
  }
  // The double-pinyin scheme button is disabled while full pinyin is selected; selecting 双拼
  // enables it.
  EXPECT_FALSE(Button(*w, "btn_shuangpin")->isEnabled());
  auto* count = w->findChild<QComboBox*>("combo_candinum");
  // The candidate count combo has 7 entries, and 5 is selected when nothing is stored.
  EXPECT_EQ(count->count(), 7);
  EXPECT_EQ(count->currentText(), "5");
  for (const char* hidden : {"radio_cn", "radio_en", "radio_half", "radio_full",
                             "chk_hide_statusbar", "chk_cn_use_halfpunc"}) {
    EXPECT_FALSE(Button(*w, hidden)->isVisibleTo(w.get())) << hidden;
  }
  for (const char* shown : {"radio_wubi", "chk_hunshu", "radio_shuangpin", "btn_mohuyin",
                            "radio_ver", "btn_ok", "btn_close"}) {
    EXPECT_TRUE(Button(*w, shown)->isVisibleTo(w.get())) << shown;
  }
  EXPECT_FALSE(w->modified());
  // Every button, and the combo after the loop, must carry an accessible name.
  for (auto* button : w->findChildren<QAbstractButton*>()) {
    EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
  }
  EXPECT_FALSE(count->accessibleName().isEmpty());
}

TEST_F(WizardDlgTest, StoredSettingsAreShown) {
  // These two files are written without a deploy; the Customise call below deploys them together
  // with the pinyin patch.
  WriteFile(UserDir() / "tovirinput.custom.yaml", "patch:\n  style/horizontal: false\n");
  WriteFile(UserDir() / "default.custom.yaml",
            "patch:\n  mode/wubi: true\n  mode/wubi_pinyin: true\n  menu/page_size: 8\n");
  Customise("pinyin",
            "  user_selected_pinyin_scheme: xiaohe_shuangpin\n"
            "  last_shuangpin_scheme: weiruan_shuangpin\n");
  auto w = Open();
  EXPECT_TRUE(Checked(*w, "radio_wubi"));
  EXPECT_TRUE(Checked(*w, "chk_hunshu"));
  EXPECT_TRUE(Checked(*w, "radio_ver"));
  EXPECT_TRUE(Checked(*w, "radio_shuangpin"));
  EXPECT_TRUE(Button(*w, "btn_shuangpin")->isEnabled());
  // The scheme comes from user_selected_pinyin_scheme, not from last_shuangpin_scheme.
  EXPECT_EQ(w->doublePinyinScheme(), "xiaohe_shuangpin");
  EXPECT_EQ(w->findChild<QComboBox*>("combo_candinum")->currentText(), "8");
  EXPECT_FALSE(w->modified());
}

// Opening the wizard and confirming at once, or closing it after changes: nothing is
// written and the service hears of no deployment.
TEST_F(WizardDlgTest, ConfirmWithoutAChangeClosesWithoutWritingOrDeploying) {
  {
    auto w = Open();
    Click(*w, "btn_ok");
    // Result 2 means the wizard closed without applying, whether by an unchanged confirm or by
    // closing after changes; result 1 means it applied.
    EXPECT_EQ(w->result(), 2);
    EXPECT_FALSE(w->applied());
  }
  {
    auto w = Open();
    Click(*w, "radio_ver");
    Click(*w, "chk_hunshu");
    EXPECT_TRUE(w->modified());
    Click(*w, "btn_close");
    EXPECT_EQ(w->result(), 2);
    EXPECT_FALSE(w->applied());
  }
  // A deployment tells the service before it starts, so it would have heard by now.
  EXPECT_TRUE(ServiceHeardNothingNew());
  // None of the four custom files exists afterwards.
  for (const char* id : {"tovirinput", "default", "pinyin", "pinyin_rules"}) {
    EXPECT_EQ(CustomFile(id), "") << id;
  }
}

TEST_F(WizardDlgTest, VerticalCandidatesAreSavedAndDeployed) {
  auto w = Open();
  Click(*w, "radio_ver");
  EXPECT_TRUE(w->modified());
  Click(*w, "btn_ok");
  EXPECT_EQ(w->result(), 1);
  EXPECT_TRUE(w->applied());
  EXPECT_TRUE(ServiceSawADeployment());
  EXPECT_EQ(CompiledBool("tovirinput", "style/horizontal"), false);
  EXPECT_TRUE(boxes_.shown.empty());
  // The objects were released at confirm.
  EXPECT_EQ(w->settings().Get(config::Store::kTovirinput), nullptr);
  EXPECT_EQ(w->settings().Get(config::Store::kPinyinRules), nullptr);
}

TEST_F(WizardDlgTest, ModeHybridInputAndCandidateCountReachTheCompiledData) {
  auto w = Open();
  Click(*w, "radio_wubi");
  Click(*w, "chk_hunshu");
  // Setting the text selects the "9" entry, which must reach menu/page_size after deployment.
  w->findChild<QComboBox*>("combo_candinum")->setCurrentText("9");
  Click(*w, "btn_ok");
  EXPECT_EQ(w->result(), 1);
  EXPECT_EQ(CompiledBool("default", "mode/wubi"), true);
  EXPECT_EQ(CompiledBool("default", "mode/wubi_pinyin"), true);
  config::Config defaults = config::Config::Open("default");
  int page_size = 0;
  EXPECT_TRUE(defaults.GetInt("menu/page_size", &page_size));
  EXPECT_EQ(page_size, 9);
}

// The hidden status bar box shows what is stored; as nothing can change it, a confirm
// does not write it back.
TEST_F(WizardDlgTest, TheHiddenStatusBarBoxIsLoadedButNotWritten) {
  {
    // The block ends this Config's lifetime before the wizard opens.
    config::Config user = config::Config::OpenUser("user");
    ASSERT_TRUE(user.SetBool("status_bar/hide_statusbar", true));
  }
  auto w = Open();
  EXPECT_TRUE(Checked(*w, "chk_hide_statusbar"));
  Click(*w, "radio_ver");
  // Someone else changes the stored value meanwhile: the wizard leaves it alone.
  {
    config::Config user = config::Config::OpenUser("user");
    ASSERT_TRUE(user.SetBool("status_bar/hide_statusbar", false));
  }
  Click(*w, "btn_ok");
  EXPECT_EQ(w->result(), 1);
  // The stored value stays as the outside writer left it, false, and is not the true the wizard
  // loaded.
  EXPECT_EQ(UserBool("status_bar/hide_statusbar"), false);
}

// One double-pinyin scenario: the stored pinyin lines, the rules lines, and the scheme the wizard
// must select and deploy.
struct DoublePinyinCase {
  const char* name;
  const char* stored;    // pinyin customisation lines
  const char* rules;     // pinyin_rules customisation lines
  const char* expected;  // the scheme the wizard applies
};

class WizardDoublePinyinTest : public WizardDlgTest,
                               public testing::WithParamInterface<DoublePinyinCase> {};

// 双拼 applies the last double-pinyin scheme, "ziranma_shuangpin" when there is none, and
// never the semicolon variant of a user-defined scheme.
TEST_P(WizardDoublePinyinTest, ChoosingDoublePinyinAppliesTheLastScheme) {
  const auto& c = GetParam();
  // The rules patch is written without a deploy; in the case that sets it, the following Customise
  // deploys both files.
  if (*c.rules)
    WriteFile(UserDir() / "pinyin_rules.custom.yaml", std::string("patch:\n") + c.rules);
  if (*c.stored) Customise("pinyin", c.stored);
  auto w = Open();
  Click(*w, "radio_shuangpin");
  EXPECT_TRUE(w->modified());
  EXPECT_TRUE(Button(*w, "btn_shuangpin")->isEnabled());
  EXPECT_EQ(w->doublePinyinScheme(), c.expected);
  Click(*w, "btn_ok");
  EXPECT_EQ(w->result(), 1);
  EXPECT_EQ(CompiledString("pinyin", "user_selected_pinyin_scheme"), c.expected);
  // The pinyin custom file must never mention weiruan_shuangpin_override.
  EXPECT_EQ(CustomFile("pinyin").find("weiruan_shuangpin_override"), std::string::npos)
      << CustomFile("pinyin");
}

// With nothing stored, the scheme falls back to ziranma_shuangpin, while a stored user scheme is
// kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Schemes, WizardDoublePinyinTest,
    testing::Values(DoublePinyinCase{"NoneBefore", "", "", "ziranma_shuangpin"},
                    // A user-defined scheme that puts a final on ";".
                    DoublePinyinCase{
                        "UserSchemeOnTheSemicolon", "  last_shuangpin_scheme: user_semicolon\n",
                        "  user_semicolon/__append: [\"xform/^ing$/;/\"]\n", "user_semicolon"}),
    [](const auto& p) { return std::string(p.param.name); });

// Checks the deployed scheme end to end by typing four keys through the real engine.
TEST_F(WizardDlgTest, DoublePinyinChosenInTheWizardTypesTwoKeyCodes) {
  auto w = Open();
  Click(*w, "radio_shuangpin");
  Click(*w, "btn_ok");
  ASSERT_EQ(w->result(), 1);
  // 自然码双拼: zh on v, ong on s, uo on o.
  EXPECT_EQ(FirstCandidate("vsgo"), "中国");
}

TEST_F(WizardDlgTest, TheFuzzyPinyinDialogMarksTheWizardOnlyWhenItChangedSomething) {
  // Installs the action that btn_mohuyin triggers; TearDown removes it again.
  spelling::InstallFuzzyPinyinAction();
  auto w = Open();
  {
    // Changing a box and then cancelling must leave the wizard unmodified.
    testing_support::WhenModalShown cancel([](QWidget* dialog) {
      Click(*dialog, "z_zh_bufen");
      Click(*dialog, "btn_cancel");
    });
    Click(*w, "btn_mohuyin");
    ASSERT_TRUE(cancel.ran());
    EXPECT_FALSE(w->modified());
  }
  {
    testing_support::WhenModalShown choose([](QWidget* dialog) {
      Click(*dialog, "z_zh_bufen");
      Click(*dialog, "btn_ok");
    });
    Click(*w, "btn_mohuyin");
    ASSERT_TRUE(choose.ran());
    EXPECT_TRUE(w->modified());
  }
  Click(*w, "btn_ok");
  EXPECT_EQ(w->result(), 1);
  EXPECT_EQ(CompiledBool("pinyin", "user_mohuyin_settings/z_zh_bufen"), true);
  // With z/zh fuzziness deployed, "zongguo" reaches the same first candidate as "zhongguo" would.
  EXPECT_EQ(FirstCandidate("zongguo"), "中国");
}

TEST_F(WizardDlgTest, DialogsNotBuiltYetSaySo) {
  auto w = Open();
  Click(*w, "radio_shuangpin");
  // The scheme button raises exactly one message box, with kMsgNotAvailableYet as its text and the
  // wizard as its owner.
  Click(*w, "btn_shuangpin");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, settings_ui::kMsgNotAvailableYet);
  EXPECT_EQ(boxes_.shown[0].owner, w.get());
}

TEST_F(WizardDlgTest, TheWizardStartOpensTheWizard) {
  // The /cfgwizard command line makes RunUi open the wizard as a modal, which the callback then
  // closes.
  base::SetTheCommandLine(base::ParseCommandLine("/cfgwizard"));
  QString title;
  testing_support::WhenModalShown close([&](QWidget* window) {
    title = window->windowTitle();
    Click(*window, "btn_close");
  });
  EXPECT_EQ(app::RunUi(0), 0);
  // The command line is cleared before the checks run.
  base::SetTheCommandLine({});
  EXPECT_TRUE(close.ran());
  EXPECT_EQ(title, "设置向导");
}

}  // namespace
