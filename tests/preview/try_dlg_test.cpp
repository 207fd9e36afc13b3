// The preview box in the settings window, driven in this process on the offscreen
// platform: it opens from 试一试, follows a pending setting, types into its line, and
// leaves nothing behind after 取消.
#include "preview/try_dlg.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "deployment/deployer.h"
#include "platform/paths.h"
#include "settings_ui/main_dlg.h"
#include "tests/preview/preview_fixture.h"
#include "tests/support/ui_support.h"

namespace {

namespace fs = std::filesystem;
using preview::EngineKeyOf;

constexpr int kWaitMs = 60000;

void Type(preview::CTryDlg& box, const QString& text) {
  auto* line = box.Control<QLineEdit>("edit_try");
  for (QChar c : text) {
    const int key = c.toUpper().unicode();  // Qt's codes of ASCII keys
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(line, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(line, &release);
  }
}

TEST(TryDlgTest, SettingsWindowPreviewFollowsThePendingCountAndCancelLeavesNoTrace) {
  testing_support::EnsureQtApplication();
  preview_test::UserDir();  // the engine of this process is set up on the user folder
  platform::SetProgramDirForTesting(fs::path(TOVIR_DEPLOYER_PATH).parent_path());
  const auto before = preview_test::FolderState(preview_test::UserDir());

  deployment::Deployer deployer;
  settings_ui::CMainDlg window(deployer);
  ASSERT_TRUE(window.loaded());
  window.show();
  window.Control<QAbstractButton>("btn_try")->click();
  preview::CTryDlg* box = window.previewBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  ASSERT_TRUE(box->WaitIdle(kWaitMs));
  const fs::path scratch = box->client().scratch();
  EXPECT_TRUE(fs::is_directory(scratch));

  // 候选词个数 7, not confirmed.
  auto* count = window.Control<QComboBox>("combo_candinum");
  count->setCurrentIndex(count->findText("7"));
  EXPECT_TRUE(box->client().updating());
  ASSERT_TRUE(box->WaitIdle(kWaitMs));
  Type(*box, "shi");
  ASSERT_TRUE(box->WaitIdle(kWaitMs));
  ASSERT_EQ(box->shown().candidates.size(), 7u);
  const std::string first = box->shown().candidates.front().text;

  // Space commits the first candidate into the line; a key the engine leaves alone (an
  // upper-case letter with nothing composed) reaches the line itself.
  Type(*box, " ");
  ASSERT_TRUE(box->WaitIdle(kWaitMs));
  Type(*box, "A");
  ASSERT_TRUE(box->WaitIdle(kWaitMs));
  EXPECT_EQ(box->Control<QLineEdit>("edit_try")->text().toStdString(), first + "A");
  EXPECT_TRUE(box->shown().candidates.empty());

  window.Control<QAbstractButton>("btn_cancel")->click();
  EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(box->client().running());
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_EQ(preview_test::FolderState(preview_test::UserDir()), before);
  platform::SetProgramDirForTesting(std::nullopt);
}

// The key-binding patch is rebuilt at confirm only; the preview builds it from the
// controls as they stand.
TEST(TryDlgTest, KeyBindingChoicesReachThePreviewBeforeTheConfirm) {
  testing_support::EnsureQtApplication();
  preview_test::UserDir();
  platform::SetProgramDirForTesting(fs::path(TOVIR_DEPLOYER_PATH).parent_path());
  deployment::Deployer deployer;
  settings_ui::CMainDlg window(deployer);
  ASSERT_TRUE(window.loaded());
  window.Control<QAbstractButton>("btn_try")->click();
  preview::CTryDlg* box = window.previewBox();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->WaitIdle(kWaitMs));
  auto* comma_period = window.Control<QAbstractButton>("paging_with_comma_period");
  for (int round = 0; round < 2; ++round) {
    comma_period->click();
    ASSERT_TRUE(box->WaitIdle(kWaitMs));
    const bool on = comma_period->isChecked();
    SCOPED_TRACE(on ? "period pages" : "period does not page");
    box->Control<QAbstractButton>("btn_try_clear")->click();
    Type(*box, "shi.");
    ASSERT_TRUE(box->WaitIdle(kWaitMs));
    EXPECT_EQ(box->shown().page, on ? 1 : 0);
    EXPECT_EQ(box->shown().candidates.empty(), !on);
  }
  // Escape ends the composition; with nothing composed it closes the box, which ends the
  // preview.
  const fs::path scratch = box->client().scratch();
  auto* line = box->Control<QLineEdit>("edit_try");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(line, &escape);
  ASSERT_TRUE(box->WaitIdle(kWaitMs));
  EXPECT_TRUE(box->shown().candidates.empty());
  EXPECT_TRUE(box->client().running());
  QApplication::sendEvent(line, &escape);
  box->WaitIdle(kWaitMs);
  QApplication::processEvents();
  EXPECT_FALSE(box->client().running());
  EXPECT_FALSE(fs::exists(scratch));
  window.Control<QAbstractButton>("btn_cancel")->click();
  platform::SetProgramDirForTesting(std::nullopt);
}

// An engine that dies is reported on the status line; the box holds nothing of it after.
TEST(TryDlgTest, ALostEngineIsReportedAndLeavesNothingBehind) {
  testing_support::EnsureQtApplication();
  preview::CTryDlg::Options options;
  options.program = TOVIR_DEPLOYER_PATH;
  options.user_dir = preview_test::UserDir().string();
  options.shared_dir = TOVIR_DATA_DIR;
  options.deployed_state = true;
  preview::CTryDlg box(std::move(options));
  ASSERT_TRUE(box.loaded());
  box.show();
  ASSERT_TRUE(box.Start());
  ASSERT_TRUE(box.WaitIdle(kWaitMs));
  const fs::path scratch = box.client().scratch();
  kill(box.client().engine_pid(), SIGKILL);
  Type(box, "a");
  // The box learns of the loss from its channel: from the key's unanswered request, or,
  // when the key could no longer be sent, from the channel's end once events run.
  box.WaitIdle(kWaitMs);
  testing_support::ProcessEventsUntil([&] { return !box.client().running(); }, kWaitMs);
  EXPECT_FALSE(box.client().running());
  EXPECT_TRUE(box.WaitIdle(0)) << "a request still waits for the lost engine";
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_TRUE(box.Control<QLabel>("txt_try_status")->text().startsWith("预览已停止："));
  // Typing goes on into the line alone.
  Type(box, "b");
  EXPECT_EQ(box.Control<QLineEdit>("edit_try")->text(), "b");
}

TEST(TryDlgTest, KeysReachTheEngineAsKeysymsWithItsModifierMask) {
  struct Case {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    int code;  // 0: not passed on
    int mask;
  };
  const Case cases[] = {
      {QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z", 'z', 0},
      {QEvent::KeyPress, Qt::Key_Z, Qt::ShiftModifier, "Z", 'Z', 1},
      {QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03", 'c', 4},
      {QEvent::KeyPress, Qt::Key_Semicolon, Qt::NoModifier, ";", ';', 0},
      {QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", 0x20, 0},
      {QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b", 0xff08, 0},
      {QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, "", 0xff56, 0},
      {QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", 0xff0d, 0},
      // A modifier's own bit is not part of its mask; its release is passed on.
      {QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "", 0xffe1, 0},
      {QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, "", 0xffe1, 1 << 30},
      {QEvent::KeyRelease, Qt::Key_Control, Qt::ShiftModifier, "", 0xffe3, 1 | 1 << 30},
      // Other releases and keys without a keysym stay here.
      {QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, "z", 0, 0},
      {QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, "", 0, 0},
      {QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "中", 0, 0},
  };
  for (const Case& c : cases) {
    QKeyEvent event(c.type, c.key, c.modifiers, c.text);
    auto key = EngineKeyOf(event);
    SCOPED_TRACE(c.key);
    if (c.code == 0) {
      EXPECT_FALSE(key);
      continue;
    }
    ASSERT_TRUE(key);
    EXPECT_EQ(key->code, c.code);
    EXPECT_EQ(key->mask, c.mask);
  }
}

}  // namespace
