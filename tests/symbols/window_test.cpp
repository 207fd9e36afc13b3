// The symbols window on the offscreen platform: tabs and grid, search texts, the recently
// used row, the stored position, and the tooltip's measure.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <memory>

#include "symbols/symbol_tip.h"
#include "symbols/symbols_dlg.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"
#include "tests/symbols/fixture_catalogue.h"
#include "ui_toolkit/layout.h"

namespace {

using symbols::CSymbolsDlg;
using symbols::ScreenPoint;

// One row of the start-position table: the point read back from storage, or none, and the top-left
// corner the window must get.
struct PositionCase {
  const char* name;
  std::optional<ScreenPoint> saved;
  QPoint expected;
};

class InitialPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(InitialPositionTest, OnlyOntoAScreenThatExists) {
  // Two screens side by side; the primary's work area leaves a task bar at the bottom.
  QList<QRect> screens{QRect(0, 0, 1000, 800), QRect(1000, 0, 800, 600)};
  // The fallback (200, 145) centres the 600 by 470 window in the work area: (1000 - 600) / 2 = 200
  // and (760 - 470) / 2 = 145. A saved point is kept only when some screen contains it. So (1500,
  // 700) fails because the second screen ends at y = 600, and (-10, 50) lies left of x = 0.
  EXPECT_EQ(
      symbols::InitialPosition(GetParam().saved, screens, QRect(0, 0, 1000, 760), QSize(600, 470)),
      GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Points, InitialPositionTest,
    testing::Values(PositionCase{"OnThePrimary", ScreenPoint{40, 50}, QPoint(40, 50)},
                    PositionCase{"OnTheSecond", ScreenPoint{1500, 100}, QPoint(1500, 100)},
                    PositionCase{"BelowTheSecond", ScreenPoint{1500, 700}, QPoint(200, 145)},
                    PositionCase{"LeftOfAll", ScreenPoint{-10, 50}, QPoint(200, 145)},
                    PositionCase{"NothingSaved", std::nullopt, QPoint(200, 145)}),
    [](const auto& p) { return std::string(p.param.name); });

// Each test shows a real symbols window. SetUp makes sure a QApplication exists and resets the
// shared engine sandbox, whose user folder holds the history file the window reads and writes.
class SymbolsWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    testing_support::EngineSandbox::Get().Reset();
  }
  // The window is shown and the event loop is spun until it is visible, so tests can read its
  // position and visibility at once; destroying the returned pointer ends the window.
  std::unique_ptr<CSymbolsDlg> Open() {
    auto window = std::make_unique<CSymbolsDlg>();
    EXPECT_TRUE(window->loaded());
    window->show();
    testing_support::ProcessEventsUntil([&] { return window->isVisible(); });
    return window;
  }
  // Cells are looked up by index in the named tile view; an index past the last cell gives
  // nullptr, and so does a cell without a symbol button.
  static QAbstractButton* Cell(CSymbolsDlg& w, const char* view, int index) {
    QWidget* cell = w.Control<ui_toolkit::TileView>(view)->CellAt(index);
    return cell ? cell->findChild<QAbstractButton*>("btn_symbol") : nullptr;
  }
  // The recent row's buttons carry the control ids 101, 102 and on, so i = 0 is id 101 and i = 5
  // is id 106.
  static QAbstractButton* Recent(CSymbolsDlg& w, int i) {
    return qobject_cast<QAbstractButton*>(ui_toolkit::ControlById(w.root(), 101 + i));
  }
  static void ClickAndRun(QAbstractButton* button) {
    button->click();
    // The delivery runs from the event loop after the click.
    QApplication::processEvents();
    QApplication::processEvents();
  }
  // Tests write this file before calling Open, so the new window starts from its contents.
  std::filesystem::path HistoryFile() const {
    return testing_support::EngineSandbox::Get().user_dir() / "symbol_history.yaml";
  }

  testing_support::FixtureProgramFolder program_;
};

TEST_F(SymbolsWindowTest, TabsAndGridFollowTheCatalogue) {
  auto w = Open();
  auto* tabs = w->Control<QListWidget>("tab_symbol");
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->item(0)->text(), "甲");
  EXPECT_EQ(tabs->currentRow(), 0);
  // The tooltip is the symbol, a newline, then its name; MeasureTip below sizes these two parts in
  // different fonts.
  EXPECT_EQ(Cell(*w, "tv_symbols", 0)->text(), "α");
  EXPECT_EQ(Cell(*w, "tv_symbols", 0)->toolTip(), "α\nalpha 阿尔法");
  // Index 1 is a placeholder cell: it shows area_no and hides area_symbol, and the symbols around
  // it stay at indexes 0 and 2.
  QWidget* gap = w->Control<ui_toolkit::TileView>("tv_symbols")->CellAt(1);
  EXPECT_TRUE(gap->findChild<QWidget*>("area_symbol")->isHidden());
  EXPECT_FALSE(gap->findChild<QWidget*>("area_no")->isHidden());
  EXPECT_EQ(Cell(*w, "tv_symbols", 2)->text(), "β");
  EXPECT_EQ(Cell(*w, "tv_symbols", 12)->text(), "Ω") << "Ω sits on the second row";

  // Changing the tab row refills the same grid; the second tab holds two cells, so index 2 is
  // empty.
  tabs->setCurrentRow(1);
  EXPECT_EQ(Cell(*w, "tv_symbols", 1)->text(), "②");
  EXPECT_EQ(w->Control<ui_toolkit::TileView>("tv_symbols")->CellAt(2), nullptr);
}

TEST_F(SymbolsWindowTest, SearchShowsTheResultsAndTheirCount) {
  auto w = Open();
  auto* edit = w->Control<QLineEdit>("edit_search");
  auto* result = w->Control<QLabel>("txt_result");
  auto* browse = w->Control<QWidget>("panel_1");
  auto* found = w->Control<QWidget>("panel_2");

  // A search with no match switches from panel_1 to panel_2, reports the miss in the result label
  // and leaves the result list empty.
  edit->setText("nothing like it");
  EXPECT_EQ(result->text(), "没有找到对应的符号");
  EXPECT_TRUE(found->isVisible());
  EXPECT_FALSE(browse->isVisible());
  EXPECT_EQ(w->results().GetCount(), 0);

  edit->setText("带圈");
  EXPECT_EQ(result->text(), "找到了 2 个结果");
  EXPECT_EQ(Cell(*w, "tv_results", 0)->text(), "①");

  edit->setText("omega");
  EXPECT_EQ(result->text(), "没有找到对应的符号") << "search minds the case";
  edit->setText("Omega");
  EXPECT_EQ(result->text(), "找到了 1 个结果");

  // The search field's close button clears the text, which brings back the browsing panel and
  // hides the result label.
  w->Control<QAbstractButton>("search_close")->click();
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_TRUE(browse->isVisible());
  EXPECT_FALSE(found->isVisible());
  EXPECT_FALSE(result->isVisible());
}

TEST_F(SymbolsWindowTest, RecentRowMovesUsedSymbolsToTheFrontAndClears) {
  auto w = Open();
  // The history holds short keys, newest first: α then β gives "b,a". The last clicked symbol is
  // also copied to the clipboard.
  ClickAndRun(Cell(*w, "tv_symbols", 0));
  ClickAndRun(Cell(*w, "tv_symbols", 2));
  EXPECT_EQ(symbols::JoinHistory(w->recent()), "b,a");
  EXPECT_EQ(Recent(*w, 0)->text(), "β");
  EXPECT_EQ(Recent(*w, 1)->toolTip(), "α\nalpha 阿尔法");
  EXPECT_EQ(QApplication::clipboard()->text(), "β");

  // A symbol that is already in the row is copied again but not moved to the front.
  ClickAndRun(Recent(*w, 1));
  EXPECT_EQ(symbols::JoinHistory(w->recent()), "b,a") << "the row keeps its order";
  EXPECT_EQ(QApplication::clipboard()->text(), "α");
  ClickAndRun(Recent(*w, 5));  // an empty button does nothing
  EXPECT_EQ(QApplication::clipboard()->text(), "α");

  w->Control<QAbstractButton>("btn_clear")->click();
  EXPECT_TRUE(w->recent().empty());
  EXPECT_TRUE(Recent(*w, 0)->text().isEmpty());
}

TEST_F(SymbolsWindowTest, ListAndPositionOutliveTheWindow) {
  // "o,,gone,a" loads as "o,a": the empty entry and the unknown key drop out.
  testing_support::WriteFile(HistoryFile(), "history: \"o,,gone,a\"\nlastx: 30\nlasty: 40\n");
  {
    auto w = Open();
    EXPECT_EQ(w->pos(), QPoint(30, 40));
    EXPECT_EQ(symbols::JoinHistory(w->recent()), "o,a");
    // Using β, moving the window and then closing with btn_close stores both. The inner scope
    // destroys this window before the second Open reads them back.
    ClickAndRun(Cell(*w, "tv_symbols", 2));
    w->move(70, 80);
    w->Control<QAbstractButton>("btn_close")->click();
  }
  auto w = Open();
  EXPECT_EQ(w->pos(), QPoint(70, 80));
  EXPECT_EQ(symbols::JoinHistory(w->recent()), "b,o,a");
}

TEST_F(SymbolsWindowTest, ClosingWhileMinimisedKeepsTheStoredPosition) {
  testing_support::WriteFile(HistoryFile(), "history: \"\"\nlastx: 30\nlasty: 40\n");
  {
    auto w = Open();
    w->move(70, 80);
    // Closing in the minimised state leaves the stored 30, 40 in place rather than the move to 70,
    // 80.
    w->setWindowState(Qt::WindowMinimized);
    w->Control<QAbstractButton>("btn_close")->click();
  }
  EXPECT_EQ(Open()->pos(), QPoint(30, 40));
}

TEST_F(SymbolsWindowTest, APositionOffEveryScreenIsCentred) {
  // x = 30000 lies on no screen, so the window is centred in the primary screen's work area.
  testing_support::WriteFile(HistoryFile(), "lastx: 30000\nlasty: 40\n");
  auto w = Open();
  QRect centred(QPoint(0, 0), w->size());
  centred.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  EXPECT_EQ(w->pos(), centred.topLeft());
}

// A part of a tip as the tip measures it: wrapped in 500 px, centred.
QSize Part(const QFont& font, const QString& text) {
  // The zero height of the rectangle lets the text grow downwards as it wraps, so the size
  // returned is what the text needs within 500 px.
  return QFontMetrics(font)
      .boundingRect(QRect(0, 0, 500, 0), Qt::AlignHCenter | Qt::TextWordWrap, text)
      .size();
}

TEST(SymbolTipTest, ASymbolAndItsNameAreMeasuredInTheirFonts) {
  testing_support::EnsureQtApplication();
  QFont small = QApplication::font(), large = QApplication::font();
  small.setPixelSize(16);
  large.setPixelSize(32);
  QSize symbol = Part(large, "Ω"), name = Part(small, "Omega 欧米伽");
  // The two parts are stacked: the width is that of the wider part, and the height is both heights
  // plus 2 pixels between them.
  QSize two = symbols::MeasureTip("Ω\nOmega 欧米伽", small, large);
  EXPECT_EQ(two,
            QSize(std::max(symbol.width(), name.width()), symbol.height() + name.height() + 2));
  // Leading, doubled and trailing newlines give empty parts, which are skipped, so this text
  // measures like the two-part one.
  EXPECT_EQ(symbols::MeasureTip("\nΩ\n\nOmega 欧米伽\n", small, large), two) << "empty parts drop";
  // Any other text is one block in the large font.
  EXPECT_EQ(symbols::MeasureTip("关闭", small, large), Part(large, "关闭"));
  // Three parts are not a symbol and a name, so the whole text is measured as one block in the
  // large font.
  EXPECT_EQ(symbols::MeasureTip("a\nb\nc", small, large), Part(large, "a\nb\nc"));
}

TEST(SymbolTipTest, StaysInsideTheWorkArea) {
  QRect area(0, 0, 1000, 700);
  EXPECT_EQ(symbols::KeepInside(QRect(100, 100, 50, 40), area), QPoint(100, 100));
  // The 50 by 40 tip at (980, 690) would end at (1030, 730). It is pushed back to 1000 - 50 = 950
  // and 700 - 40 = 660, while a tip that fits keeps its point.
  EXPECT_EQ(symbols::KeepInside(QRect(980, 690, 50, 40), area), QPoint(950, 660));
}

}  // namespace
