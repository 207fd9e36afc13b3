// The symbols window on a private X server with a real text editor in front: a click types
// the symbol into the editor, which keeps the keyboard; and a second "/symbols" brings the
// first window back without taking the keyboard.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/desktop_windows.h"
#include "symbols/symbols_dlg.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"
#include "tests/symbols/fixture_catalogue.h"
#include "tests/symbols/x_user.h"
#include "tests/ui_toolkit/x_client.h"
#include "ui_toolkit/layout.h"

namespace {

using platform::DesktopWindow;
using testing_support::ProcessEventsUntil;

std::optional<testing_support::XvfbServer>* g_xvfb = nullptr;

bool WaitFor(const std::function<bool()>& done, int timeout_ms = 15000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class SymbolsOnXTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!*g_xvfb) GTEST_SKIP() << "Xvfb is not installed or did not start";
    testing_support::EngineSandbox::Get().Reset();
    text_file_ = temp_.path() / "editor.txt";
    editor_ = std::make_unique<testing_support::BackgroundProcess>(
        std::vector<std::string>{TOVIR_TINY_EDITOR_PATH, text_file_.string()});
    ASSERT_TRUE(editor_->WaitForLine("ready", 15000)) << "the editor did not take the keyboard";
    auto found = platform::FindTopLevelWindow("tiny editor");
    ASSERT_TRUE(found);
    editor_window_ = *found;
    ASSERT_EQ(platform::ForegroundWindow(), editor_window_);

    window_ = std::make_unique<symbols::CSymbolsDlg>();
    ASSERT_TRUE(window_->loaded());
    window_->move(300, 200);  // beside the editor, which sits at the top left
    window_->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window_->isVisible(); }));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return platform::IsWindowShown(static_cast<DesktopWindow>(window_->winId())); }));
    user_.Park();
    ProcessEventsUntil([] { return false; }, 200);
  }
  void TearDown() override {
    window_.reset();
    // The window is gone from the display only once Qt has sent its destruction; later tests
    // start the program, which must not find this one as its running instance.
    ProcessEventsUntil(
        [] { return platform::FindTopLevelWindows("符号大全", "tovirinput-deployer").empty(); });
    if (editor_) editor_->Kill();
  }

  std::string EditorText() const { return testing_support::ReadFile(text_file_); }
  // Waits until the editor's text is `text`, serving the clipboard meanwhile.
  bool EditorShows(const std::string& text) {
    return ProcessEventsUntil([&] { return EditorText() == text; }, 10000);
  }
  QAbstractButton* GridButton(ui_toolkit::TileView* view, int index) {
    QWidget* cell = view->CellAt(index);
    return cell ? cell->findChild<QAbstractButton*>("btn_symbol") : nullptr;
  }
  QAbstractButton* RecentButton(int i) {
    return qobject_cast<QAbstractButton*>(ui_toolkit::ControlById(window_->root(), 101 + i));
  }
  std::string RecentKeys() { return symbols::JoinHistory(window_->recent()); }

  testing_support::ScopedTestEnv env_;
  testing_support::FixtureProgramFolder program_;
  testing_support::TempDir temp_;
  std::filesystem::path text_file_;
  std::unique_ptr<testing_support::BackgroundProcess> editor_;
  DesktopWindow editor_window_ = 0;
  std::unique_ptr<symbols::CSymbolsDlg> window_;
  testing_support::XUser user_;
};

TEST_F(SymbolsOnXTest, AClickTypesIntoTheEditorWhichKeepsTheKeyboard) {
  auto* grid = window_->Control<ui_toolkit::TileView>("tv_symbols");
  user_.Click(GridButton(grid, 0));  // α
  ASSERT_TRUE(EditorShows("α")) << "editor holds: " << EditorText();
  EXPECT_EQ(platform::ForegroundWindow(), editor_window_);
  EXPECT_EQ(window_->target(), editor_window_);
  EXPECT_EQ(RecentKeys(), "a");
  EXPECT_EQ(RecentButton(0)->text(), "α");

  user_.Click(GridButton(grid, 2));  // β
  ASSERT_TRUE(EditorShows("αβ")) << "editor holds: " << EditorText();
  EXPECT_EQ(RecentKeys(), "b,a") << "the symbol moves to the front";
  EXPECT_EQ(QApplication::clipboard()->text(), "β");

  // From the recently used row: typed, and the row keeps its order.
  user_.Click(RecentButton(1));  // α
  ASSERT_TRUE(EditorShows("αβα")) << "editor holds: " << EditorText();
  EXPECT_EQ(RecentKeys(), "b,a");
  EXPECT_EQ(platform::ForegroundWindow(), editor_window_);

  // A placeholder cell shows nothing and types nothing.
  QWidget* gap = grid->CellAt(1);
  ASSERT_TRUE(gap);
  EXPECT_FALSE(gap->findChild<QWidget*>("area_symbol")->isVisible());
  user_.Click(gap);
  ProcessEventsUntil([] { return false; }, 500);
  EXPECT_EQ(EditorText(), "αβα");
}

TEST_F(SymbolsOnXTest, AfterTypingASearchTheEditorGetsTheKeyboardBackForThePaste) {
  auto* edit = window_->Control<QLineEdit>("edit_search");
  user_.Click(edit);
  ASSERT_TRUE(ProcessEventsUntil([&] { return edit->hasFocus(); }))
      << "the search box takes the keyboard when clicked";
  user_.Type("circled");
  ASSERT_TRUE(ProcessEventsUntil([&] { return edit->text() == "circled"; }));
  EXPECT_EQ(window_->Control<QLabel>("txt_result")->text(), "找到了 2 个结果");
  EXPECT_EQ(window_->target(), editor_window_);

  auto* results = window_->Control<ui_toolkit::TileView>("tv_results");
  user_.Click(GridButton(results, 1));  // ②, the second in key order
  ASSERT_TRUE(EditorShows("②")) << "editor holds: " << EditorText();
  EXPECT_EQ(platform::ForegroundWindow(), editor_window_);
  EXPECT_FALSE(edit->hasFocus());
  EXPECT_EQ(RecentKeys(), "n2");
}

// The program itself: one window, and a second start brings it back without the keyboard.
TEST(SymbolsInstanceTest, ASecondStartRaisesTheFirstWindowWithoutTakingTheKeyboard) {
  if (!*g_xvfb) GTEST_SKIP() << "Xvfb is not installed or did not start";
  testing_support::ScopedTestEnv env;
  testing_support::BackgroundProcess first({TOVIR_DEPLOYER_PATH, "/symbols"});
  std::vector<DesktopWindow> found;
  ASSERT_TRUE(WaitFor([&] {
    found = platform::FindTopLevelWindows("符号大全", "tovirinput-deployer");
    return found.size() == 1 && platform::IsWindowShown(found[0]);
  })) << "the symbols window did not appear";
  testing_support::OtherXClient user;
  ASSERT_TRUE(user.connected());
  DesktopWindow elsewhere = user.FocusOwnWindow();
  user.Hide(found[0]);
  ASSERT_TRUE(WaitFor([&] { return !platform::IsWindowShown(found[0]); }));

  auto second = testing_support::RunDeployer({"/symbols"}, 20000);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(platform::FindTopLevelWindows("符号大全", "tovirinput-deployer"), found);
  EXPECT_TRUE(platform::IsWindowShown(found[0]));
  EXPECT_EQ(platform::ForegroundWindow(), elsewhere) << "the keyboard stays where it was";
  EXPECT_EQ(kill(first.pid(), 0), 0) << "the first instance keeps running";
  first.Kill();
}

// "--scale" sizes the window for that scale on a screen of 96 DPI: 600 x 471 grows with it.
TEST(SymbolsInstanceTest, TheScaleOptionSizesTheWindow) {
  if (!*g_xvfb) GTEST_SKIP() << "Xvfb is not installed or did not start";
  struct Case {
    std::vector<std::string> arguments;
    int width, height;
  };
  for (const Case& c :
       {Case{{"/symbols"}, 600, 471}, Case{{"/symbols", "--scale", "160"}, 900, 706},
        Case{{"/symbols", "--scale", "99"}, 600, 471}}) {
    SCOPED_TRACE(c.arguments.back());
    testing_support::ScopedTestEnv env;
    std::vector<std::string> command{TOVIR_DEPLOYER_PATH};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    testing_support::BackgroundProcess program(command);
    // The windows of this program that are on the screen (the first window, if any, is hidden).
    auto shown = [] {
      std::vector<DesktopWindow> out;
      for (DesktopWindow w : platform::FindTopLevelWindows("符号大全", "tovirinput-deployer")) {
        if (platform::IsWindowShown(w)) out.push_back(w);
      }
      return out;
    };
    std::vector<DesktopWindow> found;
    ASSERT_TRUE(WaitFor([&] { return (found = shown()).size() == 1; }))
        << "the symbols window did not appear";
    testing_support::OtherXClient user;
    auto [width, height] = user.Size(found[0]);
    EXPECT_EQ(width, c.width);
    EXPECT_NEAR(height, c.height, 1);
    program.Kill();
    ASSERT_TRUE(WaitFor([&] { return shown().empty(); }));
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::optional<testing_support::XvfbServer> xvfb;
  g_xvfb = &xvfb;
  if (testing_support::XvfbServer::Installed()) {
    xvfb.emplace();
    if (!xvfb->running()) xvfb.reset();
  }
  if (xvfb) {
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    testing_support::EnsureQtApplication();
  }
  int result = RUN_ALL_TESTS();
  return result;
}
