// The program's message boxes as the user sees them, on the offscreen platform.
#include "ui_toolkit/message_box_qt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/ui_support.h"

namespace {

using platform::MbButtons;
using platform::MbResult;
using testing_support::WhenModalShown;

// One button set: the texts expected on its buttons, the text of the one to click, and the answer
// Show must return.
struct ButtonCase {
  MbButtons buttons;
  std::vector<QString> texts;  // in the order they stand in the box
  const char* clicked;         // the button clicked
  MbResult answer;
};

// Standard buttons read in Chinese, in Qt's own words (with their keyboard mnemonics), and
// the box takes the program's font.
TEST(MessageBoxTest, StandardButtonsReadInChineseAndAnswer) {
  testing_support::EnsureQtApplication();
  const std::vector<ButtonCase> cases = {
      {MbButtons::kOk, {"确定"}, "确定", MbResult::kOk},
      {MbButtons::kOkCancel, {"确定", "取消"}, "取消", MbResult::kCancel},
      {MbButtons::kYesNo, {"是(&Y)", "否(&N)"}, "否(&N)", MbResult::kNo},
      {MbButtons::kYesNoCancel, {"是(&Y)", "否(&N)", "取消"}, "是(&Y)", MbResult::kYes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicked);
    std::vector<QString> texts;
    QString font_family;
    // Show blocks until the box closes, so the box is inspected and answered in this callback,
    // which runs once the box is shown.
    WhenModalShown act([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      font_family = box->font().family();
      QAbstractButton* target = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        texts.push_back(button->text());
        // Buttons are matched by their exact text, mnemonic included. If none matches, the box is
        // rejected so that Show still returns and the mismatch shows up in the comparison below.
        if (button->text() == c.clicked) target = button;
      }
      if (target) {
        QTest::mouseClick(target, Qt::LeftButton);
      } else {
        box->reject();
      }
    });
    platform::MessageBoxRequest request;
    request.text = "皮肤文件安装成功";
    request.icon = platform::MbIcon::kInformation;
    request.buttons = c.buttons;
    MbResult answer = ui_toolkit::TheQtMessageBoxes().Show(request);
    ASSERT_TRUE(act.ran());
    // Both lists are sorted, so only which texts appear counts, not where the style places the
    // buttons.
    std::sort(texts.begin(), texts.end());
    auto expected = c.texts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(answer, c.answer);
    // The box must take the application's font family rather than a font of its own.
    EXPECT_EQ(font_family, QApplication::font().family());
  }
}

// Each kind of message shows the program's own icon, not the toolkit's bitmap.
TEST(MessageBoxTest, IconsAreTheProgramsOwn) {
  testing_support::EnsureQtApplication();
  // The Fusion style draws the toolkit's standard icons to compare against. The unique_ptr owns it
  // because QStyleFactory::create hands the new style to the caller.
  std::unique_ptr<QStyle> toolkit(QStyleFactory::create("Fusion"));
  ASSERT_NE(toolkit, nullptr);
  const std::pair<platform::MbIcon, QStyle::StandardPixmap> cases[] = {
      {platform::MbIcon::kInformation, QStyle::SP_MessageBoxInformation},
      {platform::MbIcon::kWarning, QStyle::SP_MessageBoxWarning},
      {platform::MbIcon::kError, QStyle::SP_MessageBoxCritical},
      {platform::MbIcon::kQuestion, QStyle::SP_MessageBoxQuestion},
  };
  std::vector<QImage> shown;
  for (const auto& [icon, toolkit_icon] : cases) {
    SCOPED_TRACE(static_cast<int>(icon));
    QImage image;
    WhenModalShown act([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      // Both images are brought to one pixel format, so QImage's equality compares their pixels.
      image = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      box->reject();
    });
    platform::MessageBoxRequest request;
    request.text = "text";
    request.icon = icon;
    request.buttons = MbButtons::kYesNoCancel;
    ui_toolkit::TheQtMessageBoxes().Show(request);
    ASSERT_TRUE(act.ran());
    ASSERT_FALSE(image.isNull());
    // The toolkit's icon is rendered at the size of the shown one, so the two can be compared
    // pixel for pixel.
    QImage theirs = toolkit->standardIcon(toolkit_icon)
                        .pixmap(image.size())
                        .toImage()
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_NE(image, theirs) << "the toolkit's own icon";
    // Each icon is also compared with those of the kinds before it, so no two kinds may share an
    // image.
    for (const QImage& other : shown) EXPECT_NE(image, other) << "two kinds look the same";
    shown.push_back(image);
  }
}

}  // namespace
