// The settings window driven in this process on the offscreen platform, over the real
// engine and the shipped engine data: what it shows, what its controls store, and what a
// confirm compiles.
#include "settings_ui/main_dlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "app/run_ui.h"
#include "base/command_line.h"
#include "config/engine.h"
#include "config/key_bindings.h"
#include "config/rime_config.h"
#include "deployment/deployer.h"
#include "dictionaries/phrases.h"
#include "platform/paths.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/pe_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/shipped_sandbox.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"
#include "ui_toolkit/controls.h"

namespace {

namespace fs = std::filesystem;
using settings_ui::CMainDlg;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The engine of this process: the shipped data and one user folder that every test empties
// first.
using Sandbox = testing_support::ShippedDataSandbox;

// Each test starts from the sandbox's user folder emptied, over the shipped data. boxes_ and
// shell_ record message boxes and opened targets instead of showing or opening them. The same
// deployer_ serves Deploy and every window a test opens.
class MainDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    Sandbox::Get().Reset();
  }
  // TheMainDlgActions is global, so dialog handlers a test installs are cleared here to keep them
  // away from later tests.
  void TearDown() override { settings_ui::TheMainDlgActions() = {}; }

  static fs::path UserDir() { return Sandbox::Get().user_dir(); }
  // A full deployment, as after a confirm.
  void Deploy() { ASSERT_EQ(deployer_.Deploy(false), 0); }
  // Writes a customisation of "default" (YAML lines under "patch:") and compiles it.
  void Customise(const std::string& id, const std::string& patch) {
    // The patch is compiled right away, so the window opened next reads data that already includes
    // it. The id names the file; for example, "wubi" writes wubi.custom.yaml.
    WriteFile(UserDir() / (id + ".custom.yaml"), "patch:\n" + patch);
    Deploy();
  }
  std::unique_ptr<CMainDlg> Open() {
    // EXPECT rather than ASSERT: a window that failed to load is reported, but it is still
    // returned for the test's later checks.
    auto window = std::make_unique<CMainDlg>(deployer_);
    EXPECT_TRUE(window->loaded());
    EXPECT_TRUE(window->settingsReady());
    return window;
  }
  static QAbstractButton* Button(CMainDlg& w, const char* name) {
    return w.Control<QAbstractButton>(name);
  }
  // A click as the user makes it, then the deferred calls it posted.
  static void Click(CMainDlg& w, const char* name) {
    // processEvents runs the deferred calls the click posted. Without it, states that those calls
    // set would not yet show.
    Button(w, name)->click();
    QApplication::processEvents();
  }
  static bool Checked(CMainDlg& w, const char* name) { return Button(w, name)->isChecked(); }
  static bool Enabled(CMainDlg& w, const char* name) {
    return w.Control<QWidget>(name)->isEnabled();
  }
  static QComboBox* Combo(CMainDlg& w, const char* name) { return w.Control<QComboBox>(name); }
  // A missing file gives an empty string, so the find() checks made on it report npos instead of
  // failing to read.
  static std::string CustomFile(const std::string& name) {
    std::error_code ec;
    fs::path path = UserDir() / (name + ".custom.yaml");
    return fs::exists(path, ec) ? ReadFile(path) : std::string();
  }
  // A value of a compiled configuration in the user folder's "build".
  static std::optional<int> CompiledInt(const std::string& id, const std::string& key) {
    // Returns nullopt when the key is absent. This tells "never written" apart from a stored 0.
    config::Config config = config::Config::Open(id);
    int value = 0;
    return config.GetInt(key, &value) ? std::optional<int>(value) : std::nullopt;
  }
  static std::optional<bool> CompiledBool(const std::string& id, const std::string& key) {
    config::Config config = config::Config::Open(id);
    bool value = false;
    return config.GetBool(key, &value) ? std::optional<bool>(value) : std::nullopt;
  }
  static std::optional<bool> UserBool(const std::string& key) {
    // Reads the run-time "user" configuration, not the compiled build data.
    config::Config user = config::Config::OpenUser("user");
    bool value = false;
    return user.GetBool(key, &value) ? std::optional<bool>(value) : std::nullopt;
  }
  // The page of candidates after typing `keys` into the pinyin schema: "page N" and the
  // candidates shown.
  static std::vector<std::string> TypeMenu(const std::string& keys) {
    // Runs the separate key-typing program over this user folder and the shipped data with the
    // vexo_pinyin schema. Each output line becomes one entry: first "page N", then the candidates.
    // An empty result therefore means nothing was composed.
    auto result = testing_support::RunProgram(
        {TOVIR_TYPE_KEYS_PATH, UserDir().string(), TOVIR_DATA_DIR, "vexo_pinyin", keys, "--menu"});
    return testing_support::OutputLines(result.out);
  }

  testing_support::ScopedTestEnv env_;
  testing_support::RecordingMessageBox boxes_;
  testing_support::RecordingShell shell_;
  deployment::Deployer deployer_;
};

// --- What the window shows -------------------------------------------------------------

TEST_F(MainDlgTest, AnEmptyUserFolderShowsTheDefaults) {
  // The state each box shows when the user folder is empty. The confirm button starts disabled
  // because nothing has changed yet.
  auto w = Open();
  const std::pair<const char*, bool> boxes[] = {
      {"radio_simple", true},
      {"radio_tradition", false},
      {"radio_cn", true},
      {"radio_half", true},
      {"radio_pinyin", true},
      {"radio_wubi", false},
      {"radio_quanpin", true},
      {"chk_hunshu", false},
      {"chk_4codeunique", true},
      {"chk_5codecommit", true},
      {"chk_hide_statusbar", false},
      {"chk_hide_languagebar", false},
      {"chk_cn_use_halfpunc", false},
      {"chk_punc_pair", false},
      {"radio_hor", true},
      {"chk_follow_caret", true},
      {"chk_fontname", false},
      {"chk_fontsize", false},
      {"chk_enable_py_userdict", true},
      {"chk_enable_wb_userdict", true},
      {"chk_cloud_translator", false},
      {"chk_error_clip", false},
      {"chk_custom_phrase", true},
      {"chk_user_experience_program", false},
      // No switch-key strings at all: the Ctrl rule comes first.
      {"radio_cnen_ctrl", true},
      {"chk_commit_when_cn2en", true},
  };
  for (const auto& [name, checked] : boxes) EXPECT_EQ(Checked(*w, name), checked) << name;
  EXPECT_EQ(Combo(*w, "combo_candinum")->currentText(), "5");
  EXPECT_EQ(Combo(*w, "combo_candinum")->count(), 7);
  EXPECT_EQ(Combo(*w, "combo_fontsize")->currentText(), "16");
  EXPECT_EQ(Combo(*w, "combo_fontsize")->count(), 12);
  // The font-size combo and the font face combo stay disabled while their check boxes are off.
  EXPECT_FALSE(Enabled(*w, "combo_fontsize"));
  EXPECT_FALSE(Enabled(*w, "combo_fontcn"));
  EXPECT_FALSE(Enabled(*w, "btn_shuangpin"));
  EXPECT_TRUE(Enabled(*w, "btn_customphrase"));
  EXPECT_TRUE(Enabled(*w, "chk_commit_when_cn2en"));
  EXPECT_FALSE(Enabled(*w, "btn_ok"));
  EXPECT_EQ(w->windowTitle(), "属性设置");
  EXPECT_EQ(w->size(), QSize(691, 410));
}

// After a deployment of the shipped data, the shipped switch keys select the Shift radio instead
// of the Ctrl one.
TEST_F(MainDlgTest, ShippedDataShowsItsSwitchKeysAndBindings) {
  Deploy();
  auto w = Open();
  EXPECT_TRUE(Checked(*w, "radio_cnen_shift"));
  EXPECT_TRUE(Checked(*w, "chk_commit_when_cn2en"));
  for (const char* on : {"toggle_ascii_punct", "toggle_full_shape", "paging_with_minus_equal",
                         "paging_with_brackets", "paging_with_comma_period", "radio_23_none",
                         "radio_wubipinyin_none"}) {
    EXPECT_TRUE(Checked(*w, on)) << on;
  }
  EXPECT_FALSE(Checked(*w, "paging_with_tab"));
  // Bits 0-4 and the two "none" radios (310, 313).
  EXPECT_EQ(w->loadedBindingMask(), 0x1Fu | 1u << 9 | 1u << 12);
  EXPECT_EQ(w->schemaIds().pinyin, "vexo_pinyin");
  EXPECT_EQ(w->schemaIds().wubi, "vexo_wubi");
}

// A customisation patch for one configuration id, then the checked and enabled states the window
// must show after it is deployed.
struct StoredCase {
  const char* name;
  const char* id;
  const char* patch;
  std::vector<std::pair<const char*, bool>> checked;
  std::vector<std::pair<const char*, bool>> enabled;
};

class StoredValueTest : public MainDlgTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValueTest, ShowsAsTheCatalogueSays) {
  const auto& c = GetParam();
  Customise(c.id, c.patch);
  auto w = Open();
  for (const auto& [name, on] : c.checked) EXPECT_EQ(Checked(*w, name), on) << name;
  for (const auto& [name, on] : c.enabled) EXPECT_EQ(Enabled(*w, name), on) << name;
}

// Each case deploys its patch before opening the window. As the names say, a reset other than
// exactly 1 (here 2) leaves the half-punctuation box off. A code length of 5 leaves the fifth-code
// box off. Switch-key strings select the radio whose key does something other than noop.
// Control_L: clear unchecks the commit box, and all four noop disables it.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueTest,
    testing::Values(
        StoredCase{"HalfPunctuationOnlyWhenExactlyOne",
                   "default",
                   "  \"switches/@2/reset\": 2\n  \"switches/@4/reset\": 3\n",
                   {{"chk_cn_use_halfpunc", false}, {"radio_tradition", true}},
                   {}},
        StoredCase{"FifthCodeOnlyForLengthFour",
                   "wubi",
                   "  \"speller/max_code_length\": 5\n  \"speller/auto_select\": false\n",
                   {{"chk_5codecommit", false}, {"chk_4codeunique", false}},
                   {}},
        StoredCase{"NoPhrasesAtAll",
                   "default",
                   "  \"switches/@6/reset\": 0\n  \"switches/@7/reset\": 0\n",
                   {{"chk_custom_phrase", false}},
                   {{"btn_customphrase", false}}},
        StoredCase{"FontSizeZeroIsOff",
                   "tovirinput",
                   "  \"style/font_point\": 0\n  \"style/horizontal\": false\n",
                   {{"chk_fontsize", false}, {"radio_ver", true}, {"radio_hor", false}},
                   {{"combo_fontsize", false}}},
        StoredCase{"SwitchKeysCtrlLeftWithClear",
                   "default",
                   "  ascii_composer/switch_key:\n    Control_L: clear\n    Control_R: noop\n"
                   "    Shift_L: commit_code\n    Shift_R: commit_code\n",
                   {{"radio_cnen_ctrl_l", true}, {"chk_commit_when_cn2en", false}},
                   {{"chk_commit_when_cn2en", true}}},
        StoredCase{"SwitchKeysRightShift",
                   "default",
                   "  ascii_composer/switch_key:\n    Control_L: noop\n    Control_R: noop\n"
                   "    Shift_L: noop\n    Shift_R: commit_code\n",
                   {{"radio_cnen_shift_r", true}, {"chk_commit_when_cn2en", true}},
                   {{"chk_commit_when_cn2en", true}}},
        StoredCase{"SwitchKeysAllNoop",
                   "default",
                   "  ascii_composer/switch_key:\n    Control_L: noop\n    Control_R: noop\n"
                   "    Shift_L: noop\n    Shift_R: noop\n",
                   {{"radio_cnen_none", true}},
                   {{"chk_commit_when_cn2en", false}}},
        StoredCase{"DoublePinyinChosen",
                   "pinyin",
                   "  user_selected_pinyin_scheme: xiaohe_shuangpin\n",
                   {{"radio_shuangpin", true}, {"radio_quanpin", false}},
                   {{"btn_shuangpin", true}}}),
    [](const auto& p) { return std::string(p.param.name); });

// Values that match no combo entry (15 and 12) select nothing, showing index -1. A confirm that
// changes something else leaves both values as they were stored.
TEST_F(MainDlgTest, FontSizeAndCandidateCountWithoutAnEntryShowNoSelection) {
  Customise("tovirinput", "  \"style/font_point\": 15\n");
  Customise("default", "  \"menu/page_size\": 12\n");
  auto w = Open();
  EXPECT_TRUE(Checked(*w, "chk_fontsize"));
  EXPECT_EQ(Combo(*w, "combo_fontsize")->currentIndex(), -1);
  EXPECT_EQ(Combo(*w, "combo_candinum")->currentIndex(), -1);
  // Nothing is written for them unless the user picks an entry.
  Click(*w, "chk_cloud_translator");
  w->Confirm();
  EXPECT_EQ(CompiledInt("default", "menu/page_size"), 12);
  EXPECT_EQ(CompiledInt("tovirinput", "style/font_point"), 15);
}

// Selecting a page moves its tab's icon up by one and moves the previously selected tab's icon
// back down. For example, page_gaoji takes tab 3 from 6 to 7 and tab 0 from 1 to 0.
TEST_F(MainDlgTest, TabIconsFollowTheSelectedPage) {
  auto w = Open();
  auto* tabs = w->Control<ui_toolkit::SideTabWidget>("tab_main");
  auto icons = [&] {
    std::vector<int> out;
    for (int i = 0; i < tabs->count(); ++i) out.push_back(tabs->sideBar()->IconIndex(i));
    return out;
  };
  EXPECT_EQ(icons(), (std::vector<int>{1, 2, 4, 6, 8}));
  ASSERT_TRUE(w->SelectPage("page_gaoji"));
  EXPECT_EQ(icons(), (std::vector<int>{0, 2, 4, 7, 8}));
  ASSERT_TRUE(w->SelectPage("page_about"));
  EXPECT_EQ(icons(), (std::vector<int>{0, 2, 4, 6, 9}));
}

// The version is read from a PE file written into a temporary program folder. The program folder
// is reset right after Open, because only loading reads it.
TEST_F(MainDlgTest, TheVersionLineNamesTheServiceVersion) {
  testing_support::TempDir program;
  platform::SetProgramDirForTesting(program.path());
  testing_support::WriteVersionedPe(program.path() / "TovirInputService.exe", {1, 0, 0, 271});
  auto w = Open();
  platform::SetProgramDirForTesting(std::nullopt);
  EXPECT_EQ(w->Control<QLabel>("txt_version")->text(), "版本号：1.0.0.271");
  EXPECT_EQ(w->version(), "1.0.0.271");
}

// The wizard's view: fewer controls and four settings objects, over the same table.
class FewControls : public config::IControls {
 public:
  explicit FewControls(std::map<std::string, bool> checked) : checked_(std::move(checked)) {}
  bool Has(std::string_view name) const override { return checked_.count(std::string(name)); }
  bool IsChecked(std::string_view name) const override {
    auto it = checked_.find(std::string(name));
    return it != checked_.end() && it->second;
  }
  void SetChecked(std::string_view name, bool on) override {
    if (Has(name)) checked_[std::string(name)] = on;
  }
  bool IsEnabled(std::string_view) const override { return true; }
  void SetEnabled(std::string_view, bool) override {}
  void SetItems(std::string_view, const std::vector<Item>&) override {}
  int Selection(std::string_view) const override { return -1; }
  void Select(std::string_view, int) override {}
  int ItemCount(std::string_view) const override { return 0; }
  Item ItemAt(std::string_view, int) const override { return {}; }
  void* Owner() const override { return nullptr; }

 private:
  std::map<std::string, bool> checked_;
};

// The wizard's set of stores holds no wubi object. LoadCatalogue still sets the mode radios from
// "default" and radio_hor from the shown style. Rows for wubi are skipped.
TEST_F(MainDlgTest, TheTableServesAWindowWithFewerControlsAndObjects) {
  Customise("default", "  \"mode/wubi\": true\n");
  Customise("wubi", "  \"speller/auto_select\": false\n");
  config::SettingsObjects settings(config::kWizardStores);
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ(settings.Get(config::Store::kWubi), nullptr);
  FewControls controls({{"radio_pinyin", true},
                        {"radio_wubi", false},
                        {"radio_hor", false},
                        {"radio_ver", false},
                        {"chk_4codeunique", true}});
  config::LoadedValues loaded;
  config::LoadCatalogue(controls, settings, &loaded);
  EXPECT_TRUE(controls.IsChecked("radio_wubi"));
  EXPECT_FALSE(controls.IsChecked("radio_pinyin"));
  EXPECT_TRUE(controls.IsChecked("radio_hor"));
  // Its configuration is not held: the row is skipped and the control keeps its state.
  EXPECT_TRUE(controls.IsChecked("chk_4codeunique"));
  controls.SetChecked("radio_ver", true);
  // ChangeRow returns true for a name the table knows and false for one it does not know, such as
  // btn_ok.
  EXPECT_TRUE(config::ChangeRow("radio_ver", controls, settings));
  EXPECT_TRUE(config::ChangeRow("chk_4codeunique", controls, settings));
  EXPECT_FALSE(config::ChangeRow("btn_ok", controls, settings));
  // Only the tovirinput object is saved, so wubi.custom.yaml keeps the text Customise wrote.
  settings.Get(config::Store::kTovirinput)->Save();
  EXPECT_NE(CustomFile("tovirinput").find("style/horizontal\": false"), std::string::npos)
      << CustomFile("tovirinput");
  EXPECT_NE(CustomFile("wubi").find("auto_select\": false"), std::string::npos)
      << "untouched: " << CustomFile("wubi");
}

// --- Changes and the confirm -----------------------------------------------------------

TEST_F(MainDlgTest, SettingsOfSeveralPagesReachTheCompiledData) {
  // The clicks span several pages. Each one shows up below as a compiled value. For example,
  // radio_tradition sets switches/@4/reset to 1, and unchecking chk_5codecommit sets
  // speller/max_code_length to 0.
  Deploy();
  auto w = Open();
  for (const char* name :
       {"radio_tradition", "radio_wubi", "chk_hunshu", "chk_5codecommit", "radio_ver",
        "chk_enable_py_userdict", "chk_cloud_translator", "chk_user_experience_program"}) {
    Click(*w, name);
  }
  Combo(*w, "combo_candinum")->setCurrentText("7");
  EXPECT_TRUE(Enabled(*w, "btn_ok"));
  w->Confirm();
  // A confirm sets the result to 1; a cancel sets it to 2, as in the next test.
  EXPECT_EQ(w->result(), 1);
  EXPECT_TRUE(w->applied());
  EXPECT_EQ(CompiledInt("default", "switches/@4/reset"), 1);
  EXPECT_EQ(CompiledBool("default", "mode/wubi"), true);
  EXPECT_EQ(CompiledBool("default", "mode/wubi_pinyin"), true);
  EXPECT_EQ(CompiledInt("default", "menu/page_size"), 7);
  EXPECT_EQ(CompiledBool("default", "translator/enable_cloud"), true);
  EXPECT_EQ(CompiledInt("wubi", "speller/max_code_length"), 0);
  EXPECT_EQ(CompiledBool("tovirinput", "style/horizontal"), false);
  EXPECT_EQ(CompiledBool("tovirinput", "options/user_experience_program"), true);
  EXPECT_EQ(CompiledBool("vexo_pinyin.schema", "translator/enable_user_dict"), false);
  // The schema takes its menu from "default": seven candidates on a page.
  auto menu = TypeMenu("shi");
  ASSERT_FALSE(menu.empty());
  // The "page" line plus seven candidates.
  EXPECT_EQ(menu.size(), 1u + 7u);
}

TEST_F(MainDlgTest, CancelWritesNothing) {
  Deploy();
  // The compiled file's time is captured so the check below can show that a cancel triggers no new
  // deployment.
  auto before = fs::last_write_time(UserDir() / "build" / "default.yaml");
  auto w = Open();
  Click(*w, "radio_tradition");
  Click(*w, "chk_hide_statusbar");
  Click(*w, "toggle_full_shape");
  Click(*w, "btn_cancel");
  EXPECT_EQ(w->result(), 2);
  for (const char* id : {"default", "tovirinput", "pinyin", "wubi", "user"}) {
    EXPECT_FALSE(fs::exists(UserDir() / (std::string(id) + ".custom.yaml"))) << id;
  }
  // Run-time values were not written to user.yaml either.
  EXPECT_EQ(ReadFile(UserDir() / "user.yaml").find("status_bar"), std::string::npos);
  EXPECT_EQ(fs::last_write_time(UserDir() / "build" / "default.yaml"), before);
}

TEST_F(MainDlgTest, ConfirmWithOkDisabledDoesNothing) {
  auto w = Open();
  w->show();
  // Clicking the disabled confirm button does nothing. The direct Confirm() call is refused too,
  // since nothing has changed: the window stays open and neither a customisation nor a build
  // folder appears.
  Click(*w, "btn_ok");
  w->Confirm();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->applied());
  EXPECT_FALSE(fs::exists(UserDir() / "default.custom.yaml"));
  EXPECT_FALSE(fs::exists(UserDir() / "build"));
}

TEST_F(MainDlgTest, ChangingBackStillEnablesConfirm) {
  auto w = Open();
  // Changing a setting and changing it back still counts as a change. The confirm then writes the
  // reset value 0 explicitly.
  Click(*w, "radio_tradition");
  Click(*w, "radio_simple");
  EXPECT_TRUE(Enabled(*w, "btn_ok"));
  w->Confirm();
  EXPECT_NE(CustomFile("default").find("switches/@4/reset\": 0"), std::string::npos)
      << CustomFile("default");
}

TEST_F(MainDlgTest, BothBarsCannotBeHidden) {
  auto w = Open();
  Click(*w, "chk_hide_statusbar");
  EXPECT_TRUE(boxes_.shown.empty());
  // Hiding the language bar as well would hide both bars. The click is refused with an information
  // box owned by the window, and that box is unchecked again. The earlier status-bar choice stands
  // and still enables the confirm.
  Click(*w, "chk_hide_languagebar");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "状态栏和语言栏不能同时都隐藏");
  EXPECT_EQ(boxes_.shown[0].title, "");
  EXPECT_EQ(boxes_.shown[0].icon, platform::MbIcon::kInformation);
  EXPECT_EQ(boxes_.shown[0].owner, w.get());
  EXPECT_TRUE(Checked(*w, "chk_hide_statusbar"));
  EXPECT_FALSE(Checked(*w, "chk_hide_languagebar"));
  EXPECT_TRUE(Enabled(*w, "btn_ok"));
  // Not following the caret is the fixed position. Run-time values go to "user", and only
  // those that changed.
  Click(*w, "chk_follow_caret");
  w->Confirm();
  EXPECT_EQ(UserBool("status_bar/hide_statusbar"), true);
  // hide_languagebar ended where it started, so nothing is written for it. Only changed run-time
  // values reach "user".
  EXPECT_EQ(UserBool("status_bar/hide_languagebar"), std::nullopt);
  EXPECT_EQ(UserBool("panel/fixed_pos"), true);
}

TEST_F(MainDlgTest, FontSizeAndFontBoxes) {
  auto w = Open();
  Click(*w, "chk_fontsize");
  EXPECT_TRUE(Enabled(*w, "combo_fontsize"));
  // The combo accepts the typed value "24", which is then compiled as the font point.
  Combo(*w, "combo_fontsize")->setCurrentText("24");
  // Checking the font box with nothing selected stores empty faces: the box shows
  // unchecked next time.
  Combo(*w, "combo_fontcn")->setCurrentIndex(-1);
  Combo(*w, "combo_fonten")->setCurrentIndex(-1);
  Click(*w, "chk_fontname");
  EXPECT_TRUE(Enabled(*w, "combo_fontcn"));
  w->Confirm();
  EXPECT_EQ(CompiledInt("tovirinput", "style/font_point"), 24);
  auto again = Open();
  EXPECT_TRUE(Checked(*again, "chk_fontsize"));
  EXPECT_EQ(Combo(*again, "combo_fontsize")->currentText(), "24");
  EXPECT_FALSE(Checked(*again, "chk_fontname"));
  Click(*again, "chk_fontsize");
  EXPECT_FALSE(Enabled(*again, "combo_fontsize"));
  again->Confirm();
  // Turning the size box off stores 0. That matches the FontSizeZeroIsOff case, which shows 0 as
  // unchecked.
  EXPECT_EQ(CompiledInt("tovirinput", "style/font_point"), 0);
}

TEST_F(MainDlgTest, ChosenFontFacesAreStoredAndShownAgain) {
  auto w = Open();
  QComboBox* cn = Combo(*w, "combo_fontcn");
  QComboBox* en = Combo(*w, "combo_fonten");
  // The face combos are filled from the fonts the offscreen platform reports. With none available,
  // there is nothing to store.
  if (cn->count() == 0 || en->count() == 0) GTEST_SKIP() << "the screen offers no fonts";
  Click(*w, "chk_fontname");
  cn->setCurrentIndex(cn->count() - 1);
  en->setCurrentIndex(0);
  const QString cn_face = cn->currentText(), en_face = en->currentText();
  w->Confirm();
  auto again = Open();
  EXPECT_TRUE(Checked(*again, "chk_fontname"));
  EXPECT_EQ(Combo(*again, "combo_fontcn")->currentText(), cn_face);
  EXPECT_EQ(Combo(*again, "combo_fonten")->currentText(), en_face);
}

// With user_need_sys_phrase at 0, turning the custom-phrase box off and on again still counts as a
// change. The confirm writes the two resets shown below.
TEST_F(MainDlgTest, CustomPhrasesFollowThePredefinedPhraseWish) {
  Customise("default", "  \"tempvar/user_need_sys_phrase\": 0\n");
  auto w = Open();
  Click(*w, "chk_custom_phrase");  // off
  EXPECT_FALSE(Enabled(*w, "btn_customphrase"));
  Click(*w, "chk_custom_phrase");  // on again
  EXPECT_TRUE(Enabled(*w, "btn_customphrase"));
  w->Confirm();
  EXPECT_EQ(CompiledInt("default", "switches/@6/reset"), 0);
  EXPECT_EQ(CompiledInt("default", "switches/@7/reset"), 1);
}

// Choosing double pinyin sets ziranma_shuangpin as the scheme at once, before any scheme dialog.
// The confirm writes both the chosen scheme and a reference to that scheme's override in
// pinyin_rules.
TEST_F(MainDlgTest, DoublePinyinAppliesTheDefaultSchemeFirst) {
  Deploy();
  auto w = Open();
  Click(*w, "radio_shuangpin");
  EXPECT_TRUE(Enabled(*w, "btn_shuangpin"));
  EXPECT_EQ(w->doublePinyinScheme(), "ziranma_shuangpin");
  w->Confirm();
  const std::string pinyin = CustomFile("pinyin");
  EXPECT_NE(pinyin.find("user_selected_pinyin_scheme: ziranma_shuangpin"), std::string::npos)
      << pinyin;
  EXPECT_NE(pinyin.find("pinyin_rules:/ziranma_shuangpin_override?"), std::string::npos) << pinyin;
}

// --- Switch keys, key bindings, punctuation ---------------------------------------------

struct SwitchUpdateCase {
  // The clicks to make after a deployment of shipped data, then the action string each of the four
  // keys must hold in the compiled "default".
  const char* name;
  std::vector<const char*> clicks;
  const char* control_l;
  const char* control_r;
  const char* shift_l;
  const char* shift_r;
  bool commit_enabled;
};

class SwitchKeyUpdateTest : public MainDlgTest,
                            public testing::WithParamInterface<SwitchUpdateCase> {};

TEST_P(SwitchKeyUpdateTest, StoresTheFourStrings) {
  const auto& c = GetParam();
  Deploy();
  auto w = Open();
  for (const char* name : c.clicks) Click(*w, name);
  EXPECT_EQ(Enabled(*w, "chk_commit_when_cn2en"), c.commit_enabled);
  EXPECT_TRUE(Enabled(*w, "btn_ok"));
  w->Confirm();
  const std::pair<const char*, const char*> expected[] = {{"Control_L", c.control_l},
                                                          {"Control_R", c.control_r},
                                                          {"Shift_L", c.shift_l},
                                                          {"Shift_R", c.shift_r}};
  config::Config compiled = config::Config::Open("default");
  for (const auto& [key, value] : expected) {
    std::string stored;
    EXPECT_TRUE(compiled.GetString(std::string("ascii_composer/switch_key/") + key, &stored));
    EXPECT_EQ(stored, value) << key;
  }
}

// With the commit box unchecked, the chosen key stores "clear" instead of "commit_code". Choosing
// no key sets all four keys to noop and disables the commit box. Choosing a key again enables the
// box, and the box keeps its checked state.
INSTANTIATE_TEST_SUITE_P(
    Clicks, SwitchKeyUpdateTest,
    testing::Values(
        SwitchUpdateCase{"RightShiftClearing",
                         {"chk_commit_when_cn2en", "radio_cnen_shift_r"},
                         "noop",
                         "noop",
                         "noop",
                         "clear",
                         true},
        SwitchUpdateCase{
            "NoneDisablesTheCommitBox", {"radio_cnen_none"}, "noop", "noop", "noop", "noop", false},
        SwitchUpdateCase{"LeftCtrlAfterNoneEnablesItAgain",
                         {"radio_cnen_none", "radio_cnen_ctrl_l"},
                         "commit_code",
                         "noop",
                         "noop",
                         "noop",
                         true}),
    [](const auto& p) { return std::string(p.param.name); });

// Checking a confirm box unchecks its paging partner, and the reverse holds too. Unchecking a box
// leaves its partner as it is.
TEST_F(MainDlgTest, PagingAndConfirmBoxesExcludeEachOther) {
  Deploy();
  auto w = Open();
  ASSERT_TRUE(Checked(*w, "paging_with_brackets"));
  Click(*w, "confirm_with_brackets");
  EXPECT_FALSE(Checked(*w, "paging_with_brackets"));
  Click(*w, "confirm_with_brackets");  // unchecking leaves the partner alone
  EXPECT_FALSE(Checked(*w, "paging_with_brackets"));
  EXPECT_FALSE(Checked(*w, "confirm_with_brackets"));
  Click(*w, "paging_with_minus_equal");  // unchecked
  Click(*w, "confirm_with_minus_equal");
  Click(*w, "paging_with_minus_equal");
  EXPECT_FALSE(Checked(*w, "confirm_with_minus_equal"));
  EXPECT_TRUE(Enabled(*w, "btn_ok"));
}

// The patch lists the shipped bindings and then the two clicked ones, in the table's id order.
// Separate user_key_bindings entries record each binding's state. The "none" radio is never
// written, and it reads back unchecked once a binding is chosen.
TEST_F(MainDlgTest, KeyBindingPatchListsTheChosenBindingsInIdOrder) {
  Deploy();
  auto w = Open();
  Click(*w, "select_with_ctrl_lr");
  Click(*w, "toggle_schema");
  w->Confirm();
  const std::string file = CustomFile("default");
  std::vector<std::string> listed;
  // Captures each binding name that follows a "key_bindings:/" reference in the customisation.
  std::regex reference("key_bindings:/([a-z_]+)");
  for (auto it = std::sregex_iterator(file.begin(), file.end(), reference);
       it != std::sregex_iterator(); ++it) {
    listed.push_back((*it)[1]);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"toggle_ascii_punct", "toggle_full_shape",
                                              "paging_with_minus_equal", "paging_with_brackets",
                                              "paging_with_comma_period", "select_with_ctrl_lr",
                                              "toggle_schema"}))
      << file;
  EXPECT_NE(file.find("user_key_bindings/paging_with_tab\": false"), std::string::npos) << file;
  EXPECT_NE(file.find("user_key_bindings/toggle_schema\": true"), std::string::npos) << file;
  EXPECT_EQ(file.find("radio_23_none"), std::string::npos) << file;
  auto again = Open();
  EXPECT_TRUE(Checked(*again, "select_with_ctrl_lr"));
  EXPECT_FALSE(Checked(*again, "radio_23_none"));
  EXPECT_TRUE(Checked(*again, "toggle_schema"));
}

// A confirm whose changes touch no binding writes neither key_binder nor user_key_bindings, so the
// shipped bindings stay in force.
TEST_F(MainDlgTest, ConfirmWithoutTouchingTheBindingsWritesNone) {
  Deploy();
  auto w = Open();
  Click(*w, "chk_error_clip");
  w->Confirm();
  const std::string file = CustomFile("default");
  EXPECT_NE(file.find("translator/enable_correction"), std::string::npos) << file;
  EXPECT_EQ(file.find("key_binder"), std::string::npos) << file;
  EXPECT_EQ(file.find("user_key_bindings"), std::string::npos) << file;
}

// With every shipped binding unchecked, each non-"none" row is written as false. "=" stops turning
// the page, while Page_Down still does. Reopening shows the "none" radio checked.
TEST_F(MainDlgTest, UncheckingEveryBindingTurnsTheShippedOnesOff) {
  Deploy();
  // With the shipped bindings "=" turns the page.
  ASSERT_EQ(TypeMenu("ni="), TypeMenu("ni{Page_Down}"));
  ASSERT_EQ(TypeMenu("ni=").at(0), "page 1");
  auto w = Open();
  for (const char* name : {"toggle_ascii_punct", "toggle_full_shape", "paging_with_minus_equal",
                           "paging_with_brackets", "paging_with_comma_period"}) {
    Click(*w, name);
  }
  w->Confirm();
  for (const auto& b : config::kBindingControls) {
    if (b.none) continue;
    EXPECT_NE(CustomFile("default").find(std::string("user_key_bindings/") + b.name + "\": false"),
              std::string::npos)
        << b.name;
  }
  auto menu = TypeMenu("ni=");
  // The output may be empty, so at(0) is only read when there is a line.
  EXPECT_TRUE(menu.empty() || menu.at(0) != "page 1") << "= still pages";
  EXPECT_EQ(TypeMenu("ni{Page_Down}").at(0), "page 1");
  auto again = Open();
  EXPECT_FALSE(Checked(*again, "paging_with_minus_equal"));
  EXPECT_TRUE(Checked(*again, "radio_23_none"));
}

// Toggling pairing twice ends where it started, so no punctuator patch is written. The braces
// destroy that window before the second one opens.
TEST_F(MainDlgTest, PunctuationPairingPatchOnlyWhenItChanged) {
  Deploy();
  {
    auto w = Open();
    Click(*w, "chk_punc_pair");
    Click(*w, "chk_punc_pair");
    Click(*w, "chk_error_clip");
    w->Confirm();
    EXPECT_EQ(CustomFile("default").find("punctuator"), std::string::npos);
  }
  auto w = Open();
  Click(*w, "chk_punc_pair");
  Click(*w, "radio_tradition");
  w->Confirm();
  // The patch lands on top of the window's own customisations.
  const std::string file = CustomFile("default");
  EXPECT_NE(file.find("punctuation:/full_shape_pair"), std::string::npos) << file;
  EXPECT_NE(file.find("punctuation:/half_shape_pair"), std::string::npos) << file;
  EXPECT_NE(file.find("switches/@4/reset"), std::string::npos) << file;
  // The pairing state is also kept under tempvar so the window can read it back.
  EXPECT_NE(file.find("tempvar/select_punc_pair\": 1"), std::string::npos) << file;
}

// --- Deployment -------------------------------------------------------------------------

TEST_F(MainDlgTest, AConfirmWithinTheSecondOfTheLastBuildStillTakesEffect) {
  // The engine decides whether to rebuild by comparing the custom file's time with the stamp it
  // recorded, in whole seconds. A second confirm within the same second must still be compiled,
  // and the custom file must end up newer than the recorded stamp.
  Deploy();
  // The engine compares modification times in whole seconds. Start at the beginning of a
  // second so that both confirms fall within it; try again when the machine was too slow.
  bool same_second = false;
  for (int attempt = 0; attempt < 5 && !same_second; ++attempt) {
    auto now = std::chrono::system_clock::now();
    // Waits until the next whole second starts, which leaves the most time for both confirms to
    // land in it.
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now));
    auto first = Open();
    Combo(*first, "combo_candinum")->setCurrentText("7");
    first->Confirm();
    ASSERT_EQ(CompiledInt("default", "menu/page_size"), 7);
    auto recorded = CompiledInt("default", "__build_info/timestamps/default.custom");
    auto second = Open();
    Combo(*second, "combo_candinum")->setCurrentText("8");
    // This is checked before the second confirm: the current second equals the stamp the first
    // build recorded. Otherwise the attempt proves nothing and the loop retries.
    same_second = recorded && std::time(nullptr) == *recorded;
    second->Confirm();
    if (!same_second) continue;
    EXPECT_EQ(CompiledInt("default", "menu/page_size"), 8);
    struct stat st {};
    ASSERT_EQ(stat((UserDir() / "default.custom.yaml").c_str(), &st), 0);
    EXPECT_GT(st.st_mtime, *recorded);
  }
  if (!same_second) GTEST_SKIP() << "no two confirms within one second on this machine";
}

// A broken customisation of another configuration makes the deployment fail. The error box owned
// by the window starts with kMsgDeployFailed and quotes the engine's line naming the file.
TEST_F(MainDlgTest, AFailedDeploymentIsShownWithTheEngineLines) {
  Deploy();
  WriteFile(UserDir() / "pinyin_rules.custom.yaml", "patch:\n  broken: [unclosed\n");
  auto w = Open();
  Click(*w, "radio_tradition");
  w->Confirm();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  const auto& box = boxes_.shown[0];
  EXPECT_EQ(box.icon, platform::MbIcon::kError);
  EXPECT_EQ(box.owner, w.get());
  EXPECT_EQ(box.text.rfind(settings_ui::kMsgDeployFailed, 0), 0u) << box.text;
  EXPECT_NE(
      box.text.find((UserDir() / "pinyin_rules.custom.yaml").string() + ": Error parsing YAML"),
      std::string::npos)
      << box.text;
  // The rest was deployed all the same.
  EXPECT_EQ(CompiledInt("default", "switches/@4/reset"), 1);
}

TEST_F(MainDlgTest, AGoodDeploymentShowsNoMessage) {
  auto w = Open();
  Click(*w, "radio_tradition");
  w->Confirm();
  // A successful deployment leaves deploy_errors empty, so no box is shown.
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(deployer_.deploy_errors().empty());
}

// --- Buttons of other features ------------------------------------------------------------

TEST_F(MainDlgTest, FeaturesNotBuiltYetSaySo) {
  // Without handlers in TheMainDlgActions, each button shows kMsgNotAvailableYet owned by the
  // window. None of these clicks enables the confirm.
  Deploy();
  auto w = Open();
  for (const char* name :
       {"btn_mohuyin", "btn_customphrase", "btn_setdefaultime", "btn_sysdict_restore",
        "btn_pyuserexport", "btn_wbuserclear", "btn_py_import_txt", "import_py_demo"}) {
    boxes_.shown.clear();
    Click(*w, name);
    ASSERT_EQ(boxes_.shown.size(), 1u) << name;
    EXPECT_EQ(boxes_.shown[0].text, settings_ui::kMsgNotAvailableYet) << name;
    EXPECT_EQ(boxes_.shown[0].owner, w.get()) << name;
  }
  EXPECT_FALSE(Enabled(*w, "btn_ok"));
  EXPECT_FALSE(Enabled(*w, "chk_ime_hotkey"));
}

TEST_F(MainDlgTest, DialogsThatChangedSomethingEnableConfirm) {
  int opened = 0;
  // The handler returns 2 the first time and 1 the second. Only the second result counts as a
  // change.
  settings_ui::TheMainDlgActions().fuzzy_pinyin = [&](QWidget* owner, config::SettingsObjects& s) {
    ++opened;
    EXPECT_NE(owner, nullptr);
    EXPECT_NE(s.Get(config::Store::kPinyin), nullptr);
    return opened == 1 ? 2 : 1;
  };
  auto w = Open();
  Click(*w, "btn_mohuyin");
  EXPECT_FALSE(Enabled(*w, "btn_ok")) << "a cancelled dialog changes nothing";
  Click(*w, "btn_mohuyin");
  EXPECT_TRUE(Enabled(*w, "btn_ok"));
}

TEST_F(MainDlgTest, AnEditedPhraseFileEnablesConfirm) {
  const fs::path phrases = UserDir() / "custom_phrase_user.txt";
  WriteFile(phrases, "词组\tci zu\n");
  // The handler opens the phrase file through the shell and returns 2. The window then watches the
  // file's time instead of taking 2 as a change.
  settings_ui::TheMainDlgActions().custom_phrases = [&](QWidget*, config::SettingsObjects&, int*) {
    dictionaries::OpenPhraseFileInEditor(UserDir());  // as the dialog does
    return 2;
  };
  auto w = Open();
  Click(*w, "btn_customphrase");
  EXPECT_TRUE(testing_support::ProcessEventsUntil([&] { return shell_.Opened().size() == 1; }));
  EXPECT_TRUE(w->phraseWatchActive());
  EXPECT_FALSE(Enabled(*w, "btn_ok"));
  // Moving the file's time 2 seconds forward simulates an edit. Within 3 seconds the watch enables
  // the confirm, stops itself, and forgets the remembered time.
  fs::last_write_time(phrases, fs::last_write_time(phrases) + std::chrono::seconds(2));
  EXPECT_TRUE(testing_support::ProcessEventsUntil([&] { return Enabled(*w, "btn_ok"); }, 3000));
  EXPECT_FALSE(w->phraseWatchActive());
  EXPECT_FALSE(dictionaries::RememberedPhraseFileTime());
}

// shell_ records the two targets in click order. The license opens as a file in the program
// folder.
TEST_F(MainDlgTest, AboutPageLinks) {
  auto w = Open();
  Click(*w, "link_vt_help");
  Click(*w, "license_rime");
  ASSERT_EQ(shell_.Opened().size(), 2u);
  EXPECT_EQ(shell_.Opened()[0], "https://www.tovirinput.example/terms.html");
  EXPECT_EQ(shell_.Opened()[1], (platform::ProgramDir() / "thirdpartylicense.txt").string());
}

TEST_F(MainDlgTest, EveryControlHasAnAccessibleName) {
  auto w = Open();
  for (auto* button : w->findChildren<QAbstractButton*>()) {
    // Children named with a "qt_" prefix are internal to Qt, not controls of the window.
    if (button->objectName().startsWith("qt_")) continue;
    EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
  }
  for (auto* combo : w->findChildren<QComboBox*>()) {
    EXPECT_FALSE(combo->accessibleName().isEmpty()) << combo->objectName().toStdString();
  }
}

TEST_F(MainDlgTest, AStartWithoutArgumentsOpensTheWindowOnTheAskedPage) {
  // An empty command line opens the window on page_normal; "--page" picks the page. The handler
  // closes the modal window with cancel so that RunUi returns.
  for (const char* line : {"", "/install --page page_gaoji"}) {
    base::SetTheCommandLine(base::ParseCommandLine(line));
    QString title, page;
    testing_support::WhenModalShown act([&](QWidget* window) {
      title = window->windowTitle();
      page = window->findChild<QTabWidget*>("tab_main")->currentWidget()->objectName();
      window->findChild<QAbstractButton*>("btn_cancel")->click();
    });
    EXPECT_EQ(app::RunUi(0), 0) << line;
    EXPECT_TRUE(act.ran()) << line;
    EXPECT_EQ(title, "属性设置");
    EXPECT_EQ(page, *line ? "page_gaoji" : "page_normal");
  }
  // The command line is global, so it is cleared for later tests.
  base::SetTheCommandLine({});
}

// "/deploy" prints the engine's lines on stderr; its exit code stays that of the deployment.
TEST(DeployCommandTest, PrintsTheEngineErrorsAndKeepsItsExitCode) {
  testing_support::ScopedTestEnv env;
  // The display is hidden so that "/deploy" runs without any window. The program runs from a test
  // program folder over this environment's user data.
  env.HideDisplay();
  testing_support::TempDir dir;
  testing_support::TestProgramFolder program(dir.path() / "program");
  WriteFile(env.user_data_dir() / "default.custom.yaml", "patch:\n  menu: [unclosed\n");
  auto result = program.Run({"/deploy"});
  // Exit code 0 despite the broken YAML: the error lines go to stderr, and the exit code is the
  // deployment's own.
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find((env.user_data_dir() / "default.custom.yaml").string() +
                            ": Error parsing YAML"),
            std::string::npos)
      << result.err;
}

}  // namespace
