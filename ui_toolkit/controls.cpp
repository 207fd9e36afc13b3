/*
 * Provides the skin-drawn controls that layouts create by class name, and registers their
 * factories with the layout loader. ImageButton, ImageView and AnimationView each keep a skin name
 * and a Skin built from it, and repaint through Skin::Draw with a state index: the button derives
 * the index from its enabled, down, checked and hover state, the view uses the state it was given,
 * and the animation uses a frame that a timer advances only while the control is shown.
 * SideTabWidget installs a SideTabBar that paints its own tabs, and copies each page's "iconIndex"
 * into the tab's data when the tab is inserted.
 */
#include "ui_toolkit/controls.h"

#include <QEnterEvent>
#include <QPaintEvent>
#include <QPainter>

#include "ui_toolkit/hotkey_edit.h"
#include "ui_toolkit/layout.h"
#include "ui_toolkit/resources.h"
#include "ui_toolkit/tile_view.h"

namespace ui_toolkit {

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

// The size hint comes from the skin's state size, so updateGeometry is needed for layouts to pick
// up a new skin.
void ImageButton::setSkinName(const QString& name) {
  skin_name_ = name;
  skin_ = Skin(name);
  updateGeometry();
  update();
}

// The width is the larger of the skin state width and the text width plus the skin's side margins
// plus 16; for example, with an 80x30 state, 90 px of text and margins of 4 and 4, the width is
// 90+8+16=114, giving 114x30.
QSize ImageButton::sizeHint() const {
  QSize size = skin_.StateSize();
  if (!text().isEmpty()) {
    QMargins m = skin_.info() ? skin_.info()->margins : QMargins();
    int text_width = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 16;
    size.setWidth(std::max(size.width(), text_width));
  }
  // Without a valid state size, for example when no skin is set, the hint falls back to 16x16.
  return size.isValid() ? size : QSize(16, 16);
}

// The order sets the precedence: disabled beats pushed, and pushed (down or checked) beats hover,
// so a checked button keeps its pushed image while the mouse is over it.
int ImageButton::skinState() const {
  if (!isEnabled()) return kSkinDisabled;
  if (isDown() || isChecked()) return kSkinPushed;
  if (hovered_) return kSkinHover;
  return kSkinNormal;
}

void ImageButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// The skin fills the whole control first; the text is then centred in the rect minus the skin's
// margins, in the palette's ButtonText colour from the Disabled group when the button is disabled.
void ImageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  skin_.Draw(painter, rect(), skinState());
  if (text().isEmpty()) return;
  QRect text_rect = rect();
  if (skin_.info()) text_rect = text_rect.marginsRemoved(skin_.info()->margins);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(text_rect, Qt::AlignCenter, text());
}

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::setSkinName(const QString& name) {
  skin_name_ = name;
  skin_ = Skin(name);
  updateGeometry();
  update();
}

void ImageView::setState(int state) {
  state_ = state;
  update();
}

QSize ImageView::sizeHint() const {
  QSize size = skin_.StateSize();
  return size.isValid() ? size : QSize(16, 16);
}

void ImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  skin_.Draw(painter, rect(), state_);
}

AnimationView::AnimationView(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(60);
  // Each tick advances the frame modulo the skin's state count; with 8 states, frame 7 wraps to 0,
  // and a skin with no states keeps the frame at 0.
  connect(&timer_, &QTimer::timeout, this, [this] {
    int frames = skin_.states();
    frame_ = frames > 0 ? (frame_ + 1) % frames : 0;
    update();
  });
}

void AnimationView::setSkinName(const QString& name) {
  skin_name_ = name;
  skin_ = Skin(name);
  // Restarting at frame 0 keeps the frame within the new skin's state count.
  frame_ = 0;
  updateGeometry();
  update();
}

QSize AnimationView::sizeHint() const {
  QSize size = skin_.StateSize();
  return size.isValid() ? size : QSize(16, 16);
}

void AnimationView::showEvent(QShowEvent* event) {
  // The timer runs only while the control is shown, so a hidden animation makes no ticks and no
  // repaints.
  timer_.start();
  QWidget::showEvent(event);
}

void AnimationView::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void AnimationView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Unlike ImageView, each frame is drawn at the skin's own state size, centred in the control,
  // and not stretched.
  QSize size = skin_.StateSize();
  QRect target(QPoint(0, 0), size);
  target.moveCenter(rect().center());
  skin_.Draw(painter, target, frame_);
}

LinkButton::LinkButton(QWidget* parent) : QPushButton(parent) {
  setProperty("class", "cls_btn_weblink");
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  // A link never becomes a dialog's default button: Enter goes to the dialog's own default.
  setAutoDefault(false);
}

namespace {
constexpr int kSideTabWidth = 140;
constexpr int kSideTabHeight = 40;
constexpr int kSideTabTextLeft = 70;
}  // namespace

SideTabBar::SideTabBar(QWidget* parent) : QTabBar(parent), icons_("skin.btn_sidebar_setting") {
  setDrawBase(false);
  setExpanding(false);
  setCursor(Qt::PointingHandCursor);
}

// The icon index is kept in the tab's data; a tab whose data was never set gives 0.
int SideTabBar::IconIndex(int tab) const { return tabData(tab).toInt(); }

void SideTabBar::SetIconIndex(int tab, int index) {
  setTabData(tab, index);
  update();
}

QSize SideTabBar::tabSizeHint(int) const { return QSize(kSideTabWidth, kSideTabHeight); }

void SideTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Resources::Color("tab.bar.bkgnd"));
  // The device pixel ratio becomes a percentage (1.5 gives 150), which goes with the icon index to
  // icons_.State.
  const int scale = qRound(devicePixelRatioF() * 100);
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i);
    const bool selected = i == currentIndex();
    if (selected) painter.fillRect(r, QColor(255, 255, 255, 48));
    const QPixmap icon = icons_.State(IconIndex(i), scale);
    if (!icon.isNull()) {
      const QSize size = icons_.StateSize();
      QRect target(QPoint(0, 0), size);
      // The icon is centred vertically and placed so that its right edge lies 8 px before the text
      // column; a 24 px icon is centred at left+70-8-12=50 and spans 38 to 62.
      target.moveCenter(QPoint(r.left() + kSideTabTextLeft - 8 - size.width() / 2, r.center().y()));
      painter.drawPixmap(target, icon);
    }
    painter.setPen(Resources::Color(selected ? "tab.bar.txt.select" : "tab.bar.txt.normal"));
    QFont font = painter.font();
    font.setBold(selected);
    painter.setFont(font);
    painter.drawText(r.adjusted(kSideTabTextLeft, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     tabText(i));
  }
}

SideTabWidget::SideTabWidget(QWidget* parent) : QTabWidget(parent), bar_(new SideTabBar(this)) {
  setTabBar(bar_);
  setTabPosition(QTabWidget::West);
  setDocumentMode(true);
  setStyleSheet(
      "QTabWidget::pane { border: none; background: #ffffff; }"
      "QTabWidget::tab-bar { left: 0px; }");
}

// The base insertion runs first so the tab exists; a page without "iconIndex" leaves the tab data
// unset, which gives icon index 0.
void SideTabWidget::tabInserted(int index) {
  QTabWidget::tabInserted(index);
  QVariant icon = widget(index)->property("iconIndex");
  if (icon.isValid()) bar_->SetIconIndex(index, icon.toInt());
}

void RegisterToolkitControls() {
  RegisterControlType("ImageButton", [](QWidget* parent) { return new ImageButton(parent); });
  RegisterControlType("ImageView", [](QWidget* parent) { return new ImageView(parent); });
  RegisterControlType("AnimationView", [](QWidget* parent) { return new AnimationView(parent); });
  RegisterControlType("LinkButton", [](QWidget* parent) { return new LinkButton(parent); });
  RegisterControlType("SideTabWidget", [](QWidget* parent) { return new SideTabWidget(parent); });
  RegisterControlType("HotkeyEdit", [](QWidget* parent) { return new HotkeyEdit(parent); });
  // TileView is registered under the lower-case name "symbolstileview", which is the name layouts
  // use for it.
  RegisterControlType("symbolstileview", [](QWidget* parent) { return new TileView(parent); });
}

}  // namespace ui_toolkit
