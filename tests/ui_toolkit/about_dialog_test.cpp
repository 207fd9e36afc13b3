// The About dialog and the window start-up, driven in this process on the offscreen
// platform.
#include "app/about_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "app/dispatch.h"
#include "app/run_ui.h"
#include "base/command_line.h"
#include "base/exit_codes.h"
#include "config/engine.h"
#include "diagnostics/machine_identity.h"
#include "platform/paths.h"
#include "tests/support/pe_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"
#include "ui_toolkit/skin.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PeVersion;
using testing_support::WhenModalShown;

// A program folder of the test's own, with or without the service executable in it.
class ServiceFile {
 public:
  ServiceFile() : path_(folder_.path() / "TovirInputService.exe") {
    platform::SetProgramDirForTesting(folder_.path());
  }
  ~ServiceFile() { platform::SetProgramDirForTesting(std::nullopt); }
  void WriteVersion(PeVersion version) { testing_support::WriteVersionedPe(path_, version); }
  void WriteText(const std::string& text) { testing_support::WriteFile(path_, text); }

 private:
  testing_support::TempDir folder_;
  fs::path path_;
};

class AboutDialogTest : public testing::Test {
 protected:
  void SetUp() override { testing_support::EnsureQtApplication(); }
  testing_support::ScopedTestEnv env_;
  testing_support::RecordingShell shell_;
  ServiceFile service_;
};

QString Text(const app::CAboutDlg& dialog, const char* label) {
  return dialog.Control<QLabel>(label)->text();
}

struct VersionCase {
  const char* name;
  std::optional<PeVersion> pe;       // a service with this version
  std::optional<std::string> other;  // a service file that is no program
  const char* line;
  const char* version;
};

class AboutVersionTest : public AboutDialogTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(AboutVersionTest, ShowsTheServiceVersion) {
  const auto& c = GetParam();
  if (c.pe) service_.WriteVersion(*c.pe);
  if (c.other) service_.WriteText(*c.other);
  app::CAboutDlg dialog;
  EXPECT_EQ(Text(dialog, "txt_version"), QString(c.line));
  EXPECT_EQ(dialog.version(), c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Services, AboutVersionTest,
    testing::Values(
        VersionCase{"Versioned", PeVersion{1, 0, 0, 271}, std::nullopt, "版本号：1.0.0.271",
                    "1.0.0.271"},
        VersionCase{"HighParts", PeVersion{65535, 2, 30000, 4}, std::nullopt,
                    "版本号：65535.2.30000.4", "65535.2.30000.4"},
        VersionCase{"Missing", std::nullopt, std::nullopt, "版本号：1.1.1", ""},
        // Present but without a version resource: the prefix alone, as the service is there.
        VersionCase{"NotAProgram", std::nullopt, "MZ but not really", "版本号：", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AboutDialogTest, TheLayoutAsTheUserSeesIt) {
  app::CAboutDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "关于墨川输入法");
  EXPECT_EQ(dialog.size(), QSize(436, 390));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "not resizable";
  EXPECT_TRUE(dialog.windowFlags() & Qt::Tool);
  EXPECT_EQ(Text(dialog, "caption_title"), "关于墨川输入法");
  EXPECT_EQ(Text(dialog, "txt_name"), "墨川输入法");
  EXPECT_EQ(Text(dialog, "txt_line1"), "通过全新的界面、输入法程序架构和云输入");
  EXPECT_EQ(Text(dialog, "txt_line2"), "在librime的基础上开发了此输入法");
  EXPECT_EQ(dialog.Control<QAbstractButton>("license_rime")->text(), "librime");
  EXPECT_EQ(dialog.Control<QAbstractButton>("license_other")->text(), "开源项目");
  EXPECT_EQ(dialog.Control<QAbstractButton>("btn_cancel")->text(), "关闭");
  // The caption's close button shows only an image; screen readers still name it.
  EXPECT_EQ(dialog.Control<QAbstractButton>("btn_close")->accessibleName(), "关闭");
}

TEST_F(AboutDialogTest, LinksOpenTheLicenceTextsAndFeedbackCarriesTheVersion) {
  service_.WriteVersion({1, 0, 0, 271});
  app::CAboutDlg dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const std::string license = (platform::ProgramDir() / "thirdpartylicense.txt").string();
  const std::string feedback =
      "https://feedback.tovirinput.example/feedback.html?ver=1.0.0.271&id=" +
      diagnostics::GetMachineId() + "&product=TovirInput";
  const std::pair<const char*, std::string> clicks[] = {
      {"license_rime", license}, {"license_other", license}, {"btn_feedback", feedback}};
  for (const auto& [control, opened] : clicks) {
    shell_.ClearOpened();
    QTest::mouseClick(dialog.Control<QAbstractButton>(control), Qt::LeftButton);
    EXPECT_EQ(shell_.Opened(), std::vector<std::string>{opened}) << control;
  }
  EXPECT_TRUE(dialog.isVisible()) << "links keep the dialog open";
}

TEST_F(AboutDialogTest, BothCloseButtonsAndEscapeEndTheDialog) {
  for (const char* how : {"btn_close", "btn_cancel", "escape"}) {
    app::CAboutDlg dialog;
    WhenModalShown act([&](QWidget* modal) {
      if (std::string(how) == "escape") {
        QTest::keyClick(modal, Qt::Key_Escape);
      } else {
        QTest::mouseClick(dialog.Control<QAbstractButton>(how), Qt::LeftButton);
      }
    });
    EXPECT_EQ(dialog.exec(), 2) << how;
    EXPECT_TRUE(act.ran()) << how;
  }
}

// Enter and Escape close the dialog wherever the keyboard focus is; a link opens only when
// it is clicked.
TEST_F(AboutDialogTest, EnterAndEscapeCloseWithoutOpeningALink) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    for (const char* focus : {"", "license_rime", "license_other", "btn_feedback", "btn_cancel"}) {
      SCOPED_TRACE(testing::Message() << "key " << key << ", focus on " << focus);
      shell_.ClearOpened();
      app::CAboutDlg dialog;
      WhenModalShown act([&](QWidget* modal) {
        // The focus moves only within the active window, which the platform makes it a
        // moment after it is shown.
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        if (*focus) {
          auto* control = dialog.Control<QWidget>(focus);
          control->setFocus(Qt::TabFocusReason);
          EXPECT_TRUE(control->hasFocus());
        }
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : modal, key);
        // A dialog the key left open ends with 99 instead of waiting for ever.
        QTimer::singleShot(300, modal, [modal] {
          if (modal->isVisible()) static_cast<QDialog*>(modal)->done(99);
        });
      });
      EXPECT_EQ(dialog.exec(), 2);
      EXPECT_TRUE(act.ran());
      EXPECT_EQ(shell_.Opened(), std::vector<std::string>{});
    }
  }
}

struct RunUiOutcome {
  int result = 0;
  QString title;
  QString version_line;
};

RunUiOutcome RunUi(const char* line, int flags) {
  base::SetTheCommandLine(base::ParseCommandLine(line));
  RunUiOutcome outcome;
  WhenModalShown inspect(
      [&](QWidget* window) {
        outcome.title = window->windowTitle();
        if (auto* label = window->findChild<QLabel*>("txt_version")) {
          outcome.version_line = label->text();
        }
        // The About dialog's "关闭", or the symbols window's close button.
        auto* close = window->findChild<QAbstractButton*>("btn_cancel");
        if (!close) close = window->findChild<QAbstractButton*>("btn_close");
        QTest::mouseClick(close, Qt::LeftButton);
      },
      2000);
  outcome.result = app::RunUi(flags);
  base::SetTheCommandLine({});
  return outcome;
}

TEST_F(AboutDialogTest, AboutStartShowsTheDialogAndEndsWithZero) {
  service_.WriteVersion({1, 0, 0, 271});
  RunUiOutcome outcome = RunUi("/about", 0);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.title, "关于墨川输入法");
  EXPECT_EQ(outcome.version_line, "版本号：1.0.0.271");
}

struct WindowChoiceCase {
  const char* name;
  const char* line;
  int flags;
  int result;
  const char* title;
};

class RunUiChoiceTest : public AboutDialogTest,
                        public testing::WithParamInterface<WindowChoiceCase> {};

// Each start opens its window.
TEST_P(RunUiChoiceTest, OpensTheWindowOfTheStart) {
  const auto& c = GetParam();
  RunUiOutcome outcome = RunUi(c.line, c.flags);
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(outcome.title, c.title);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunUiChoiceTest,
                         // Another instance runs: only its window is brought forward.
                         testing::Values(WindowChoiceCase{"Activate", "", app::kRunUiActivate, 0,
                                                          ""}),
                         [](const auto& p) { return std::string(p.param.name); });

// The settings window and the wizard read and write through the engine: without it (or
// without its levers module) the start says so and ends with the engine's exit code, opening
// nothing.
TEST_F(AboutDialogTest, TheSettingsWindowNeedsTheEngine) {
  // The symbols window sets the engine up in this process; this test must come first.
  if (config::EngineIsSetUp()) GTEST_SKIP() << "an earlier test set the engine up";
  testing_support::RecordingMessageBox boxes;
  // Should a window open after all, it is closed again (and the test fails below).
  QObject guard;
  QTimer::singleShot(3000, &guard, [] {
    if (QWidget* window = QApplication::activeModalWidget()) window->close();
  });
  // The settings window, and the first-run wizard on the same settings.
  for (const char* line : {"", "/cfgwizard"}) {
    boxes.shown.clear();
    base::SetTheCommandLine(base::ParseCommandLine(line));
    EXPECT_EQ(app::RunUi(0), base::kExitEngineMissing) << line;
    base::SetTheCommandLine({});
    ASSERT_EQ(boxes.shown.size(), 1u) << line;
    EXPECT_NE(boxes.shown[0].text.find("levers"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].icon, platform::MbIcon::kError);
  }
}

TEST_F(AboutDialogTest, TheSymbolsStartOpensTheSymbolsWindowAtTheScaleItChose) {
  RunUiOutcome outcome = RunUi("/symbols --scale 160", 0);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.title, "符号大全");
  EXPECT_EQ(ui_toolkit::DisplayScale(), 150);
  ui_toolkit::SetDisplayScale(100);
}

struct ProcessCase {
  const char* name;
  std::vector<std::string> args;
  bool display;
  int exit_code;
  const char* message;
};

class WindowProcessTest : public testing::TestWithParam<ProcessCase> {};

// As a separate process: the exit code and what the user is told on stderr.
TEST_P(WindowProcessTest, ExitCodeAndMessage) {
  const auto& c = GetParam();
  testing_support::ScopedTestEnv env;
  std::optional<testing_support::ScopedEnvVar> no_display, no_platform;
  if (!c.display) {
    no_display.emplace("DISPLAY", std::nullopt);
    no_platform.emplace("QT_QPA_PLATFORM", std::nullopt);
  }
  testing_support::ScopedEnvVar no_wayland("WAYLAND_DISPLAY", std::nullopt);
  auto result = testing_support::RunDeployer(c.args, 20000);
  EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Starts, WindowProcessTest,
                         testing::Values(ProcessCase{"AboutWithoutDisplay",
                                                     {"/about"},
                                                     false,
                                                     1,
                                                     "there is no display to show the window on"},
                                         ProcessCase{"SymbolsWithoutDisplay",
                                                     {"/symbols"},
                                                     false,
                                                     1,
                                                     "there is no display to show the window on"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
