#include "ui_toolkit/controls.h"

#include <QEnterEvent>
#include <QPaintEvent>
#include <QPainter>

#include "ui_toolkit/layout.h"
#include "ui_toolkit/tile_view.h"

namespace ui_toolkit {

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void ImageButton::setSkinName(const QString& name) {
  skin_name_ = name;
  skin_ = Skin(name);
  updateGeometry();
  update();
}

QSize ImageButton::sizeHint() const {
  QSize size = skin_.StateSize();
  if (!text().isEmpty()) {
    QMargins m = skin_.info() ? skin_.info()->margins : QMargins();
    int text_width = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 16;
    size.setWidth(std::max(size.width(), text_width));
  }
  return size.isValid() ? size : QSize(16, 16);
}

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
  connect(&timer_, &QTimer::timeout, this, [this] {
    int frames = skin_.states();
    frame_ = frames > 0 ? (frame_ + 1) % frames : 0;
    update();
  });
}

void AnimationView::setSkinName(const QString& name) {
  skin_name_ = name;
  skin_ = Skin(name);
  frame_ = 0;
  updateGeometry();
  update();
}

QSize AnimationView::sizeHint() const {
  QSize size = skin_.StateSize();
  return size.isValid() ? size : QSize(16, 16);
}

void AnimationView::showEvent(QShowEvent* event) {
  timer_.start();
  QWidget::showEvent(event);
}

void AnimationView::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void AnimationView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QSize size = skin_.StateSize();
  QRect target(QPoint(0, 0), size);
  target.moveCenter(rect().center());
  skin_.Draw(painter, target, frame_);
}

LinkButton::LinkButton(QWidget* parent) : QPushButton(parent) {
  setProperty("class", "cls_btn_weblink");
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
}

void RegisterToolkitControls() {
  RegisterControlType("ImageButton", [](QWidget* parent) { return new ImageButton(parent); });
  RegisterControlType("ImageView", [](QWidget* parent) { return new ImageView(parent); });
  RegisterControlType("AnimationView", [](QWidget* parent) { return new AnimationView(parent); });
  RegisterControlType("LinkButton", [](QWidget* parent) { return new LinkButton(parent); });
  RegisterControlType("symbolstileview", [](QWidget* parent) { return new TileView(parent); });
}

}  // namespace ui_toolkit
