// The double-pinyin dialog and the builder driven on the offscreen platform over the real
// engine and the shipped data: what they show, what their buttons store, and a scheme made
// in the builder typed after the settings window's save and deployment.
#include "spelling/shuangpin_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "config/pinyin_scheme.h"
#include "deployment/deployer.h"
#include "settings_ui/main_dlg.h"
#include "settings_ui/main_dlg_actions.h"
#include "spelling/add_sp_schema_dlg.h"
#include "spelling/key_cell.h"
#include "spelling/scheme_actions.h"
#include "spelling/scheme_builder.h"
#include "tests/spelling/sandbox.h"
#include "tests/spelling/schemes.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"

namespace spelling {
namespace {

using config::Store;
using platform::MbResult;
using testing_support::Button;

// Fixture for the dialog tests. Each test starts on a freshly reset and deployed sandbox with an
// empty global scheme table. TearDown empties the table again, so that schemes a test puts in it,
// such as the made-up ones of the free-id test, reach no later test.
class ShuangPinDlgTest : public testing::Test {
 protected:
  // The Qt application has to exist before any dialog is built. The sandbox is reset before the
  // deployment so that the deployer reads only the fresh data. A nonzero result from Deploy stops
  // the test before anything else runs.
  void SetUp() override {
    testing_support::EnsureQtApplication();
    Sandbox::Get().Reset();
    ASSERT_EQ(deployer_.Deploy(false), 0);
    TheSchemeTable().clear();
  }
  void TearDown() override { TheSchemeTable().clear(); }

  static QComboBox* Combo(ui_toolkit::Dialog& d, const char* name) {
    return d.Control<QComboBox>(name);
  }
  static void Select(ui_toolkit::Dialog& d, const char* combo, const char* text) {
    QComboBox* box = Combo(d, combo);
    // findText returns -1 when no item has exactly this text. A failed ASSERT inside this void
    // helper returns only from the helper, and the calling test goes on.
    const int index = box->findText(QString::fromUtf8(text));
    ASSERT_GE(index, 0) << text;
    box->setCurrentIndex(index);
  }
  // The texts of a key cell: "k s y1 y2".
  static std::string Cell(ui_toolkit::Dialog& d, const char* key) {
    auto* cell = d.Control<KeyCell>(key);
    std::string text;
    for (const char* name : {"k", "s", "y1", "y2"}) {
      // The separator goes before every label but the first, even an empty one, so a key with no
      // initial and no finals reads as its name followed by three spaces, e.g. ";   ".
      if (!text.empty()) text += ' ';
      text += cell->findChild<QLabel*>(name)->text().toStdString();
    }
    return text;
  }
  static std::vector<std::string> Items(ui_toolkit::Dialog& d, const char* combo) {
    std::vector<std::string> items;
    // Items are read in combo order, so comparing with a vector checks the order in which the
    // schemes are listed as well.
    for (int i = 0; i < Combo(d, combo)->count(); ++i) {
      items.push_back(Combo(d, combo)->itemText(i).toStdString());
    }
    return items;
  }
  static std::string CustomFile(const std::string& id) {
    std::error_code ec;
    fs::path path = Sandbox::Get().user_dir() / (id + ".custom.yaml");
    // This is the error_code form of exists, so a failing check counts as an absent file instead
    // of throwing. An absent custom file gives an empty string.
    return fs::exists(path, ec) ? testing_support::ReadFile(path) : std::string();
  }
  // The builder, opened from the dialog's 新增 and acted on by `act` while it runs.
  static void AddScheme(CShuangPinDlg& dialog, std::function<void(CAddNewSPSchema&)> act) {
    // The handler is registered before the click because the click opens the builder as a modal
    // window. `act` runs while the builder is shown, and it has to close the builder through OK or
    // Cancel.
    testing_support::WhenModalShown when([&](QWidget* window) {
      auto* builder = qobject_cast<CAddNewSPSchema*>(window);
      ASSERT_NE(builder, nullptr);
      act(*builder);
    });
    Button(dialog, "btn_add")->click();
    // Without this check, a builder that never opened would let every expectation inside `act`
    // pass unseen.
    EXPECT_TRUE(when.ran());
  }

  testing_support::ScopedTestEnv env_;
  // This records every message box instead of showing one. Tests read `shown` and script the
  // answers the boxes give through `answers`.
  testing_support::RecordingMessageBox boxes_;
  deployment::Deployer deployer_;
};

TEST_F(ShuangPinDlgTest, OpensOnTheSchemeInUseWithItsKeyboard) {
  config::SettingsObjects settings(kSchemeStores);
  CShuangPinDlg dialog(settings, "xiaohe_shuangpin");
  ASSERT_TRUE(dialog.loaded());
  EXPECT_EQ(dialog.windowTitle(), "双拼设置");
  EXPECT_EQ(Items(dialog, "combo_pinyinschemes"),
            (std::vector<std::string>{"小鹤双拼", "微软双拼", "拼音加加双拼", "智能ABC双拼",
                                      "自然码双拼"}));
  EXPECT_EQ(Combo(dialog, "combo_pinyinschemes")->currentText(), "小鹤双拼");
  // The cell reads as key, initial, first final and second final: K shows initial k with the
  // finals ing and uai.
  EXPECT_EQ(Cell(dialog, "K"), "K k ing uai");
  EXPECT_EQ(Cell(dialog, "V"), "V zh ui v");
  EXPECT_EQ(Cell(dialog, ";"), ";   ");
  // With the scheme in use still selected, OK is disabled. Delete is disabled too, because the
  // selection is a built-in scheme.
  EXPECT_FALSE(Button(dialog, "btn_ok")->isEnabled());
  EXPECT_FALSE(Button(dialog, "btn_del")->isEnabled());
  EXPECT_FALSE(dialog.Control<QWidget>("chk_use_quanpin")->isVisibleTo(&dialog));
  // The keys sit in keyboard rows: each row to the right of and below the one above.
  for (const auto& [upper, lower] : {std::pair{"Q", "A"}, std::pair{"A", "Z"}}) {
    QRect a = dialog.Control<KeyCell>(upper)->geometry();
    QRect b = dialog.Control<KeyCell>(lower)->geometry();
    EXPECT_GT(b.left(), a.left());
    EXPECT_GT(b.top(), a.bottom());
  }
  EXPECT_EQ(dialog.Control<KeyCell>("W")->property("id").toInt(), 102);
  EXPECT_EQ(dialog.Control<KeyCell>("M")->property("id").toInt(), 127);
  // Another scheme shows its own keys, and OK becomes possible.
  Select(dialog, "combo_pinyinschemes", "微软双拼");
  // The semicolon is empty under 小鹤双拼 but carries ing under 微软双拼.
  EXPECT_EQ(Cell(dialog, ";"), ";  ing ");
  EXPECT_EQ(Cell(dialog, "R"), "R r uan er");
  EXPECT_TRUE(Button(dialog, "btn_ok")->isEnabled());
}

TEST_F(ShuangPinDlgTest, OkAppliesTheChosenSchemeAndTheSchemeInUseWritesNothing) {
  {
    config::SettingsObjects settings(kSchemeStores);
    CShuangPinDlg dialog(settings, "xiaohe_shuangpin");
    Select(dialog, "combo_pinyinschemes", "微软双拼");
    // Selecting away and then back leaves the scheme in use chosen. OK then returns 2, the same
    // result as Cancel, and stores nothing.
    Select(dialog, "combo_pinyinschemes", "小鹤双拼");
    Button(dialog, "btn_ok")->click();
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_FALSE(settings.Get(Store::kPinyin)->Save());  // nothing to save
  }
  {
    config::SettingsObjects settings(kSchemeStores);
    CShuangPinDlg dialog(settings, "xiaohe_shuangpin");
    Select(dialog, "combo_pinyinschemes", "微软双拼");
    Button(dialog, "btn_cancel")->click();
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_EQ(dialog.current(), "xiaohe_shuangpin");
  }
  config::SettingsObjects settings(kSchemeStores);
  CShuangPinDlg dialog(settings, "xiaohe_shuangpin");
  Select(dialog, "combo_pinyinschemes", "微软双拼");
  // A different scheme makes OK return 1. It records the scheme in use, the last double-pinyin
  // scheme and a pinyin_rules override patch for that id.
  Button(dialog, "btn_ok")->click();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(dialog.current(), "weiruan_shuangpin");
  ASSERT_TRUE(settings.Get(Store::kPinyin)->Save());
  const std::string custom = CustomFile("pinyin");
  EXPECT_NE(custom.find("user_selected_pinyin_scheme: weiruan_shuangpin"), std::string::npos);
  EXPECT_NE(custom.find("last_shuangpin_scheme: weiruan_shuangpin"), std::string::npos);
  EXPECT_NE(custom.find("pinyin_rules:/weiruan_shuangpin_override?"), std::string::npos) << custom;
}

TEST_F(ShuangPinDlgTest, TheBuilderTellsWhatIsMissingAndStaysOpen) {
  config::SettingsObjects settings(kSchemeStores);
  CShuangPinDlg dialog(settings, "xiaohe_shuangpin");
  std::vector<std::string> messages;
  AddScheme(dialog, [&](CAddNewSPSchema& builder) {
    EXPECT_EQ(builder.windowTitle(), "新建双拼方案");
    EXPECT_EQ(Items(builder, "combo_syllable").size(), 32u);
    EXPECT_EQ(Combo(builder, "combo_pinyinschemes")->currentIndex(), -1);
    // The bare keyboard: nothing for zh, ch, sh yet.
    EXPECT_EQ(Cell(builder, "V"), "V   ");
    // This OK comes with no syllable assigned at all. It gives the first message, which names no
    // syllable.
    Button(builder, "btn_ok")->click();
    // A template, then a name taken by a built-in scheme.
    Select(builder, "combo_pinyinschemes", "自然码双拼");
    EXPECT_EQ(Cell(builder, "V"), "V zh ui v");
    // The surrounding spaces do not make the name new: this OK gives the name-conflict message.
    builder.Control<QLineEdit>("edit_disaname")->setText("  自然码双拼 ");
    Button(builder, "btn_ok")->click();
    // ang taken off the keyboard.
    Select(builder, "combo_syllable", "ang");
    EXPECT_EQ(Combo(builder, "combo_key")->currentText(), "H");
    EXPECT_EQ(Combo(builder, "combo_key")->itemText(0), "-");
    // Item 0, "-", takes ang off its key. H then keeps only its initial h, and the next OK names
    // ang as unset.
    Combo(builder, "combo_key")->setCurrentIndex(0);
    EXPECT_EQ(Cell(builder, "H"), "H h  ");
    builder.Control<QLineEdit>("edit_disaname")->setText("我的");
    Button(builder, "btn_ok")->click();
    // After each rejected OK the builder stays open, so all three messages come from one session.
    EXPECT_TRUE(builder.isVisible());
    Button(builder, "btn_cancel")->click();
  });
  for (const auto& shown : boxes_.shown) messages.push_back(shown.text);
  EXPECT_EQ(messages,
            (std::vector<std::string>{"部分音节尚未设置", "方案名不能为空且不能跟其他方案名冲突",
                                      "部分音节尚未设置: ang"}));
  EXPECT_EQ(boxes_.shown[0].title, "");
  // Cancelled: nothing was added.
  EXPECT_EQ(Combo(dialog, "combo_pinyinschemes")->count(), 5);
  EXPECT_FALSE(dialog.listChanged());
}

TEST_F(ShuangPinDlgTest, WhenEveryIdIsTakenTheBuilderSaysSoAndKeepsTheWork) {
  config::SettingsObjects settings(kSchemeStores);
  CShuangPinDlg dialog(settings, "xiaohe_shuangpin");
  // These fill the table with kMaxUserSchemes entries whose ids run from user_defined_sp1 to
  // user_defined_sp{kMaxUserSchemes}, so no user id is left for the builder.
  for (int n = 1; n <= kMaxUserSchemes; ++n) {
    ShuangPinScheme& scheme = TheSchemeTable()["方案" + std::to_string(n)];
    scheme.id = "user_defined_sp" + std::to_string(n);
  }
  AddScheme(dialog, [&](CAddNewSPSchema& builder) {
    Select(builder, "combo_pinyinschemes", "小鹤双拼");
    builder.Control<QLineEdit>("edit_disaname")->setText("再来一个");
    Button(builder, "btn_ok")->click();
    EXPECT_TRUE(builder.isVisible());
    // The rejected OK leaves the template's keyboard as the user set it.
    EXPECT_EQ(Cell(builder, "K"), "K k ing uai");
    Button(builder, "btn_cancel")->click();
  });
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, kMsgNoFreeSchemeId);
  EXPECT_FALSE(TheSchemeTable().count("再来一个"));
}

TEST_F(ShuangPinDlgTest, ASchemeMadeInTheBuilderIsChosenSavedDeployedAndTyped) {
  // The actions are reset and then installed, so double_pinyin is the hook registered by
  // InstallSchemeActions. The same reset at the end keeps it from reaching other tests.
  settings_ui::TheMainDlgActions() = {};
  InstallSchemeActions();
  {
    config::SettingsObjects settings(kSchemeStores);
    std::string current = "ziranma_shuangpin";
    // Two modal handlers are nested. The outer one gets the dialog that double_pinyin opens, and
    // the inner one, inside AddScheme, gets the builder that this dialog opens.
    testing_support::WhenModalShown in_dialog([&](QWidget* window) {
      auto* dialog = qobject_cast<CShuangPinDlg*>(window);
      ASSERT_NE(dialog, nullptr);
      AddScheme(*dialog, [&](CAddNewSPSchema& builder) {
        Select(builder, "combo_pinyinschemes", "小鹤双拼");
        // ing from K to the semicolon.
        Select(builder, "combo_syllable", "ing");
        Select(builder, "combo_key", ";");
        EXPECT_EQ(Cell(builder, ";"), ";  ing ");
        // With ing moved away, uai moves into K's first final slot and the second slot is left
        // empty.
        EXPECT_EQ(Cell(builder, "K"), "K k uai ");
        builder.Control<QLineEdit>("edit_disaname")->setText("我的双拼");
        Button(builder, "btn_ok")->click();
      });
      // The new scheme is listed, selected and shown; it can be deleted.
      EXPECT_EQ(Combo(*dialog, "combo_pinyinschemes")->currentText(), "我的双拼");
      EXPECT_EQ(Cell(*dialog, ";"), ";  ing ");
      EXPECT_TRUE(Button(*dialog, "btn_del")->isEnabled());
      EXPECT_TRUE(dialog->listChanged());
      Button(*dialog, "btn_ok")->click();
    });
    // The seam the settings window calls.
    EXPECT_EQ(settings_ui::TheMainDlgActions().double_pinyin(nullptr, settings, &current), 1);
    EXPECT_TRUE(in_dialog.ran());
    EXPECT_EQ(current, "user_defined_sp1");
    // The settings window's radio button asks the session's table about the semicolon.
    EXPECT_TRUE(config::TheSemicolonTest()(settings.Config(Store::kPinyinRules), current));
    ASSERT_TRUE(settings.Get(Store::kPinyin)->Save());
    ASSERT_TRUE(settings.Get(Store::kPinyinRules)->Save());
  }
  ASSERT_EQ(deployer_.Deploy(false), 0);
  EXPECT_TRUE(deployer_.deploy_errors().empty());
  // Under the new scheme "x;" is initial x plus ing from the semicolon, giving 行. The other inputs
  // use keys the template left unchanged.
  ExpectTyped({{"x;", "行"}, {"nihcuijp", "你好世界"}, {"vsgo", "中国"}});
  settings_ui::TheMainDlgActions() = {};
}

TEST_F(ShuangPinDlgTest, DeletingAsksFirstAndTheSchemeInUseIsReplaced) {
  {
    config::SettingsObjects settings(kSchemeStores);
    SchemeTable table = SchemesOf(settings);
    // Both schemes are stored straight into the settings, without the dialog. From the 自然码双拼
    // template they get the ids user_defined_sp1 and user_defined_sp2, which are checked at the
    // end. 甲, the first of them, is made the scheme in use.
    ShuangPinScheme working = BareKeyboard();
    TakeTemplate(working, table.at("自然码双拼"));
    for (const char* name : {"甲", "乙"}) {
      StoreNewScheme(working, name, table, *settings.Get(Store::kPinyin),
                     *settings.Get(Store::kPinyinRules));
    }
    config::ApplyPinyinScheme(*settings.Get(Store::kPinyin), "user_defined_sp1", false);
    ASSERT_TRUE(settings.Get(Store::kPinyin)->Save());
    ASSERT_TRUE(settings.Get(Store::kPinyinRules)->Save());
  }
  ASSERT_EQ(deployer_.Deploy(false), 0);

  config::SettingsObjects settings(kSchemeStores);
  CShuangPinDlg dialog(settings, "user_defined_sp1");
  EXPECT_EQ(Combo(dialog, "combo_pinyinschemes")->currentText(), "甲");
  EXPECT_TRUE(Button(dialog, "btn_del")->isEnabled());
  // Cancelled in the confirmation: nothing happens.
  boxes_.answers = {MbResult::kCancel, MbResult::kOk};
  Button(dialog, "btn_del")->click();
  // Seven schemes are listed, the five built-in ones plus 甲 and 乙.
  EXPECT_EQ(Combo(dialog, "combo_pinyinschemes")->count(), 7);
  Button(dialog, "btn_del")->click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].text, "确认删除此方案？");
  EXPECT_EQ(boxes_.shown[1].title, "确认");
  EXPECT_EQ(boxes_.shown[1].icon, platform::MbIcon::kQuestion);
  EXPECT_EQ(boxes_.shown[1].buttons, platform::MbButtons::kOkCancel);
  // The user schemes are listed before the built-in ones. With 甲 gone, 乙 is first and selected.
  EXPECT_EQ(Items(dialog, "combo_pinyinschemes"),
            (std::vector<std::string>{"乙", "小鹤双拼", "微软双拼", "拼音加加双拼", "智能ABC双拼",
                                      "自然码双拼"}));
  EXPECT_EQ(Combo(dialog, "combo_pinyinschemes")->currentIndex(), 0);
  // The scheme in use went: the first one left took its place, which Cancel keeps.
  EXPECT_EQ(dialog.current(), "user_defined_sp2");
  Button(dialog, "btn_cancel")->click();
  // Cancel still returns 1, because deleting the scheme in use already changed the settings.
  EXPECT_EQ(dialog.result(), 1);
  ASSERT_TRUE(settings.Get(Store::kPinyin)->Save());
  ASSERT_TRUE(settings.Get(Store::kPinyinRules)->Save());
  ASSERT_EQ(deployer_.Deploy(false), 0);
  EXPECT_TRUE(deployer_.deploy_errors().empty());
  ExpectTyped({{"vsgo", "中国"}});
  config::SettingsObjects after(kSchemeStores);
  const SchemeTable table = SchemesOf(after);
  EXPECT_FALSE(table.count("甲"));
  EXPECT_EQ(table.at("乙").id, "user_defined_sp2");
  // The lowest free id is handed out again: sp1 is free after the deletion, even though sp2
  // exists.
  EXPECT_EQ(NextUserSchemeId(table), "user_defined_sp1");
}

TEST_F(ShuangPinDlgTest, EveryControlHasAnAccessibleName) {
  config::SettingsObjects settings(kSchemeStores);
  CShuangPinDlg dialog(settings, "xiaohe_shuangpin");
  config::CustomSettings& pinyin = *settings.Get(Store::kPinyin);
  config::CustomSettings& rules = *settings.Get(Store::kPinyinRules);
  // The builder is built directly, not through 新增, so its children can be walked without a modal
  // loop.
  CAddNewSPSchema builder(pinyin, rules, TheSchemeTable());
  for (ui_toolkit::Dialog* d :
       {static_cast<ui_toolkit::Dialog*>(&dialog), static_cast<ui_toolkit::Dialog*>(&builder)}) {
    for (QWidget* w : d->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<KeyCell*>(w);
      // Only buttons, combos, line edits and key cells count as controls. Children whose object
      // names start with qt_ are skipped.
      if (!control || w->objectName().startsWith("qt_")) continue;
      EXPECT_FALSE(w->accessibleName().isEmpty())
          << d->layoutName().toStdString() << " " << w->objectName().toStdString();
    }
  }
  // A key cell's accessible name is the same text as its four labels.
  EXPECT_EQ(dialog.Control<KeyCell>("V")->accessibleName(), "V zh ui v");
}

}  // namespace
}  // namespace spelling
