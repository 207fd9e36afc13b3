/*
 * Checks the program's built-in resources through Resources and the layout loader: named strings
 * and colours, @color substitution in style text, every image with its scale variants, and skins
 * cut into states and picked by scale. It also checks that every layout builds with the skins its
 * controls name, that root properties read before building agree with the built root, and how
 * controls are found by id. Font choice and the default font are checked too. The fixture makes
 * sure a QApplication exists, and the scale cases set the global display scale and put it back to
 * 100.
 */
#include "ui_toolkit/resources.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMetaProperty>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/ui_support.h"
#include "ui_toolkit/application.h"
#include "ui_toolkit/controls.h"
#include "ui_toolkit/layout.h"
#include "ui_toolkit/skin.h"

namespace {

using ui_toolkit::Resources;

class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override { testing_support::EnsureQtApplication(); }
};

TEST_F(ResourcesTest, NamedStringsCarryTheWindowsTexts) {
  const std::pair<const char*, const char*> strings[] = {
      {"title", "属性设置"},
      {"about_title", "关于墨川输入法"},
      {"cfgwizard", "设置向导"},
      {"versiontxt", "版本号："},
  };
  // Each name maps to one fixed text; the feedback link below keeps three %s slots for its ver, id
  // and product parameters.
  for (auto [name, text] : strings) EXPECT_EQ(Resources::String(name), text) << name;
  QString feedback = Resources::String("feedbackurl");
  EXPECT_TRUE(feedback.startsWith("https://")) << feedback.toStdString();
  EXPECT_TRUE(feedback.endsWith("/feedback.html?ver=%s&id=%s&product=%s"))
      << feedback.toStdString();
  EXPECT_TRUE(Resources::String("userexperienceurl").startsWith("https://"));

  // The word-list guide: lines separated by carriage returns, tabs kept.
  QStringList guide = Resources::String("import_py_guide").split('\r');
  ASSERT_EQ(guide.size(), 15);
  EXPECT_EQ(guide[0], "#待导入的文本请参照以下两种格式");
  EXPECT_EQ(guide[2], "#拼音之间可用空格（Space）或所有格符（'）或（`）分割 ");
  EXPECT_EQ(guide[4], "  --制表符（Tab）分割");
  // The part before the first example is empty.
  EXPECT_EQ(guide[7], "");
  EXPECT_EQ(guide[8], "词组\tci zu\t123(词频可有可无)");
  EXPECT_EQ(guide[14], "zu'ci 组词 321");
}

TEST_F(ResourcesTest, NamedColours) {
  const std::pair<const char*, const char*> colors[] = {
      {"txt.default", "#333333"},        {"txt.disabled", "#e0e0e0"},
      {"txt.feedback", "#3485ff"},       {"txt.normal", "#408af7"},
      {"txt.hover", "#ffffff"},          {"txt.paragraph", "#010101"},
      {"tab.bar.txt.normal", "#e0e0e0"}, {"tab.bar.txt.select", "#ffffff"},
      {"tab.bar.bkgnd", "#3485ff"},      {"tab.page.bkgnd", "#ffffff"},
      {"link.color", "#3296fa"},         {"symbol_tt_brush", "#e4e7ee"},
      {"symbol_tt_border", "#49adea"},   {"symbol_tt_text", "#007fcf"},
  };
  // QColor::name() gives lower-case #rrggbb, so the table is written that way.
  for (auto [name, hex] : colors) EXPECT_EQ(Resources::Color(name).name(), hex) << name;
  // Plain colour words also give valid colours.
  for (const char* name : {"red", "green", "blue", "white", "gray"}) {
    EXPECT_TRUE(Resources::Color(name).isValid()) << name;
  }
  // FillColors replaces each @color/name with its hex value; a name it does not know becomes
  // transparent rather than staying in the style text.
  EXPECT_EQ(Resources::FillColors("a { color: @color/link.color; } b { color: @color/nope; }"),
            "a { color: #3296fa; } b { color: transparent; }");
}

TEST_F(ResourcesTest, EveryImageOfTheProgramIsThere) {
  QStringList images = {"setting_frame",
                        "setting_close",
                        "btn_sidebar_setting",
                        "transparent",
                        "setting_button1",
                        "setting_button2",
                        "setting_button3",
                        "settting_rest",
                        "import_button",
                        "clear_button",
                        "export_button",
                        "btn_customer_feedback",
                        "setting_group_bkgnd",
                        "setting_radio",
                        "combo_scroll",
                        "combo_header",
                        "combo_dropbtn",
                        "combo_list_bg",
                        "combo_list_ncbg",
                        "setting_checkbox",
                        "setting_frame2",
                        "bg_shadow",
                        "about_banner",
                        "about_banner2",
                        "img_home_line_normal",
                        "img_busy",
                        "lcex_header",
                        "colorbtn",
                        "trashbin",
                        "trashbin_2x",
                        "grid_button",
                        "tab_button"};
  for (QString scaled :
       {"symbols_close", "symbols_minimize", "symbols_search_icon", "symbols_search_close"}) {
    images << scaled;
    // A variant's name is the base name, '#', then the percentage, as in symbols_close#150.
    for (int scale : {125, 150, 175, 200}) images << scaled + "#" + QString::number(scale);
  }
  // 32 plain names plus the four scale-aware ones, each with its four variants: 32 + 4 × 5 = 52.
  ASSERT_EQ(images.size(), 52);
  for (const QString& name : images) {
    EXPECT_FALSE(Resources::Image(name).isNull()) << name.toStdString();
  }
  // A scale variant is drawn bigger by its scale.
  EXPECT_EQ(Resources::Image("symbols_close#150").height(),
            Resources::Image("symbols_close").height() * 3 / 2);
  QIcon icon = Resources::Icon();
  for (int size : {16, 24, 32}) {
    // The program icon yields a pixmap of exactly each asked width.
    EXPECT_EQ(icon.pixmap(size).width(), size) << size;
  }
}

TEST_F(ResourcesTest, EverySkinCutsAnExistingImageIntoWholeStates) {
  for (const QString& name : Resources::SkinNames()) {
    const ui_toolkit::SkinInfo* skin = Resources::Skin(name);
    ASSERT_NE(skin, nullptr);
    QPixmap image = Resources::Image(skin->image);
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    // A skin's image holds its states side by side, so its width must split evenly by the state
    // count. Each state must then be wide and tall enough for both of its margins.
    EXPECT_EQ(image.width() % skin->states, 0) << name.toStdString();
    QSize state(image.width() / skin->states, image.height());
    EXPECT_LE(skin->margins.left() + skin->margins.right(), state.width()) << name.toStdString();
    EXPECT_LE(skin->margins.top() + skin->margins.bottom(), state.height()) << name.toStdString();
  }
  for (const char* name :
       {"skin.combo_scroll", "skin.btn_sidebar_setting", "skin.img_busy", "skin.setting_frame2",
        "skin.symbols_search_icon", "skin.symbols_search_close", "skin.symbols_close",
        "skin.symbols_minimize", "skin.grid_button", "skin.trashbin", "skin.tab_button",
        "skin.colorbtn", "skin.symboltab"}) {
    EXPECT_NE(Resources::Skin(name), nullptr) << name;
  }
}

// One skin lookup: the display scale set for it, the device scale passed to State, and the
// expected width of the returned state in image pixels.
struct SkinScaleCase {
  const char* name;
  const char* skin;
  int display_scale;
  int device_scale;
  int state_pixels;  // width of one state in the image's own pixels
};

class SkinScaleTest : public ResourcesTest, public testing::WithParamInterface<SkinScaleCase> {};

TEST_P(SkinScaleTest, PicksTheImageDrawnForTheScale) {
  const auto& c = GetParam();
  // The display scale is global, so it is put back to 100 right after State and before the checks,
  // and later tests start at 100 whatever the result.
  ui_toolkit::SetDisplayScale(c.display_scale);
  ui_toolkit::Skin skin(c.skin);
  QPixmap state = skin.State(1, c.device_scale);
  ui_toolkit::SetDisplayScale(100);
  EXPECT_EQ(state.width(), c.state_pixels);
  // Whatever image is taken, the state keeps its size on the screen.
  EXPECT_EQ(qRound(state.width() / state.devicePixelRatio()), skin.StateSize().width());
}

// symbols_close follows the display scale and ignores the device: 24 pixels at 100, 36 at 150, and
// 48 at 250, where it takes the 200 variant. trashbin follows the device, 17 pixels or 34 on a 200
// device. setting_close gives 60 pixels on a 200 device and 30 on a 125 one, and setting_radio
// stays at 16.
INSTANTIATE_TEST_SUITE_P(
    Scales, SkinScaleTest,
    testing::Values(SkinScaleCase{"ScaleAwareAt100", "skin.symbols_close", 100, 100, 24},
                    SkinScaleCase{"ScaleAwareAt150", "skin.symbols_close", 150, 100, 36},
                    SkinScaleCase{"ScaleAwareIgnoresTheDevice", "skin.symbols_close", 100, 200, 24},
                    SkinScaleCase{"ScaleAwareAt250TakesThe200", "skin.symbols_close", 250, 100, 48},
                    SkinScaleCase{"TrashbinAt100", "skin.trashbin", 100, 100, 17},
                    SkinScaleCase{"TrashbinAbove100", "skin.trashbin", 100, 200, 34},
                    SkinScaleCase{"PlainSkinOnADoubleDevice", "skin.setting_close", 100, 200, 60},
                    SkinScaleCase{"PlainSkinWithoutAVariant", "skin.setting_radio", 100, 200, 16},
                    SkinScaleCase{"PlainSkinOnA125Device", "skin.setting_close", 100, 125, 30}),
    [](const auto& p) { return std::string(p.param.name); });

// Every layout builds, and every control the layouts name a skin for finds it.
TEST_F(ResourcesTest, EveryLayoutBuildsWithItsSkins) {
  QStringList layouts = Resources::LayoutNames();
  EXPECT_TRUE(layouts.contains("dlg_about"));
  EXPECT_TRUE(layouts.contains("dlg_waiting"));
  for (const QString& name : layouts) {
    QString error;
    // LoadLayout with no parent returns a top widget that the unique_ptr owns, or nullptr with the
    // reason in error.
    std::unique_ptr<QWidget> root(ui_toolkit::LoadLayout(name, nullptr, &error));
    ASSERT_NE(root, nullptr) << error.toStdString();
    EXPECT_EQ(root->objectName(), name);
    for (QWidget* w : root->findChildren<QWidget*>()) {
      // Controls name their skin in a "skin" property; those without one are skipped.
      QString skin = w->property("skin").toString();
      if (!skin.isEmpty()) {
        EXPECT_NE(Resources::Skin(skin), nullptr)
            << name.toStdString() << "/" << w->objectName().toStdString();
      }
    }
  }
  QString error;
  // An unknown layout gives nullptr and a message naming it.
  EXPECT_EQ(ui_toolkit::LoadLayout("dlg_nothing", nullptr, &error), nullptr);
  EXPECT_EQ(error, "no layout named dlg_nothing");
}

// The window properties read from a layout before it is built (a window's flags are set
// while it is still empty) are those of the built top control, for every layout.
TEST_F(ResourcesTest, RootPropertiesReadBeforeBuildingMatchTheBuiltLayout) {
  int tool_windows = 0;
  for (const QString& name : Resources::LayoutNames()) {
    std::unique_ptr<QWidget> root(ui_toolkit::LoadLayout(name, nullptr));
    ASSERT_NE(root, nullptr) << name.toStdString();
    for (const char* property : {"toolWindow", "title", "resizable"}) {
      const QVariant built = root->property(property);
      // A property the built root lacks reads as an invalid QVariant, and LayoutRootProperty must
      // then give an empty string.
      EXPECT_EQ(ui_toolkit::LayoutRootProperty(name, QString::fromLatin1(property)),
                built.isValid() ? built.toString() : QString())
          << name.toStdString() << " " << property;
    }
    if (root->property("toolWindow").toBool()) ++tool_windows;
  }
  // At least one layout must be a tool window, so the toolWindow comparison is not made only
  // between empty values.
  EXPECT_GT(tool_windows, 0);
  EXPECT_EQ(ui_toolkit::LayoutRootProperty("XML_MAINWND", u"title"), "title");
  // An unknown layout gives an empty string, as an absent property does.
  EXPECT_EQ(ui_toolkit::LayoutRootProperty("dlg_nothing", u"title"), "");
}

// Building layouts loads no Designer plugin, and so none of the Qt modules those bring.
TEST_F(ResourcesTest, LayoutsLoadNoDesignerPlugin) {
  for (const QString& name : Resources::LayoutNames()) {
    std::unique_ptr<QWidget> root(ui_toolkit::LoadLayout(name, nullptr));
    ASSERT_NE(root, nullptr) << name.toStdString();
  }
  // /proc/self/maps lists each file mapped into this process on its own line, so a loaded plugin
  // or Qt module shows up by its path; this is Linux's process file system.
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps.is_open());
  bool saw_uitools = false;
  for (std::string line; std::getline(maps, line);) {
    // UiTools is expected among the mappings, which shows that the list names libraries at all and
    // gives meaning to the absence of the unwanted ones.
    saw_uitools = saw_uitools || line.find("libQt6UiTools") != std::string::npos;
    for (const char* unwanted : {"/designer/", "libQt6Quick", "libQt6Qml", "libQt6Network"}) {
      EXPECT_EQ(line.find(unwanted), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(saw_uitools) << "the mapping list names the libraries";
}

TEST_F(ResourcesTest, LayoutsMarkControlsByNumber) {
  std::unique_ptr<QWidget> about(ui_toolkit::LoadLayout("dlg_about", nullptr));
  ASSERT_NE(about, nullptr);
  // Both close buttons of the About layout carry id 2, so the range 2 to 2 finds exactly those
  // two.
  auto cancel_ids = ui_toolkit::ControlsInIdRange(about.get(), 2, 2);
  QStringList names;
  for (QWidget* w : cancel_ids) names << w->objectName();
  names.sort();
  EXPECT_EQ(names, (QStringList{"btn_cancel", "btn_close"}));
  // No control of the About layout has id 101.
  EXPECT_EQ(ui_toolkit::ControlById(about.get(), 101), nullptr);
  // Controls are built as the program's own classes, which qobject_cast confirms.
  EXPECT_NE(qobject_cast<ui_toolkit::ImageButton*>(about->findChild<QWidget*>("btn_feedback")),
            nullptr);
  EXPECT_NE(qobject_cast<ui_toolkit::LinkButton*>(about->findChild<QWidget*>("license_rime")),
            nullptr);
}

// One system: the families it has installed, the fallback families passed in, and the family
// ChooseFontFamily must return.
struct FontCase {
  const char* name;
  QStringList available;
  QStringList fallbacks;
  QString chosen;
};

class FontChoiceTest : public testing::TestWithParam<FontCase> {};

TEST_P(FontChoiceTest, TakesTheFirstFaceTheSystemHas) {
  const QStringList faces = {"Microsoft YaHei", "Noto Sans CJK SC", "WenQuanYi Micro Hei"};
  // The preferred faces are tried in order against the installed ones, ignoring case and returning
  // the installed spelling. Failing those, the AnyChineseFace case gets its installed fallback,
  // and with neither the result is empty.
  EXPECT_EQ(ui_toolkit::ChooseFontFamily(faces, GetParam().available, GetParam().fallbacks),
            GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, FontChoiceTest,
    testing::Values(FontCase{"Windows",
                             {"Arial", "Microsoft YaHei", "Noto Sans CJK SC"},
                             {},
                             "Microsoft YaHei"},
                    FontCase{"Debian",
                             {"DejaVu Sans", "Noto Sans CJK SC", "WenQuanYi Micro Hei"},
                             {},
                             "Noto Sans CJK SC"},
                    FontCase{"OtherCase", {"noto sans cjk sc"}, {}, "noto sans cjk sc"},
                    FontCase{"AnyChineseFace",
                             {"DejaVu Sans", "AR PL UMing CN"},
                             {"AR PL UMing CN"},
                             "AR PL UMing CN"},
                    FontCase{"NoneAtAll", {"DejaVu Sans"}, {}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ResourcesTest, TheDefaultFontWritesChineseAtTwelvePixels) {
  QFont font = QApplication::font();
  // The application font is set in pixels, 12 of them, in a family that covers Simplified Chinese.
  EXPECT_EQ(font.pixelSize(), 12);
  EXPECT_TRUE(
      QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::SimplifiedChinese))
      << font.family().toStdString();
}

}  // namespace
