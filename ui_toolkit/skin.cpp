/*
 * Draws named skins. Each Skin holds the SkinInfo pointer from Resources, whose map lives for the
 * process. A skin picks the image for a scale, cuts out one state's part and paints it into a
 * rectangle without stretching the margins. The process-wide display scale is kept in an atomic
 * and is read only by skins marked scaled.
 */
#include "ui_toolkit/skin.h"

#include <QtWidgets/qdrawutil.h>
#include <QPaintDevice>
#include <atomic>
#include <cmath>

namespace ui_toolkit {
namespace {

std::atomic<int> g_display_scale{100};

}  // namespace

int DisplayScale() { return g_display_scale.load(); }
void SetDisplayScale(int percent) { g_display_scale.store(percent); }

Skin::Skin(const QString& name) : info_(Resources::Skin(name)) {}

QPixmap Skin::Image(int device_scale) const {
  if (!info_) return {};
  // Scaled skins follow the process display scale; the others follow the painting device's ratio.
  int scale = info_->scaled ? DisplayScale() : device_scale;
  if (!info_->image_large.isEmpty() && scale > 100) {
    QPixmap large = Resources::Image(info_->image_large);
    // The large image is taken as drawn at twice the size, whatever the scale above 100.
    large.setDevicePixelRatio(2.0);
    return large;
  }
  return Resources::Image(info_->image, scale);
}

QSize Skin::StateSize() const {
  QPixmap image = Image(100);
  if (image.isNull()) return {};
  QSizeF size = image.deviceIndependentSize();
  // Example: a 120 x 30 image with 4 states gives a 30 x 30 state.
  return QSize(static_cast<int>(std::lround(size.width() / info_->states)),
               static_cast<int>(std::lround(size.height())));
}

QPixmap Skin::State(int state, int device_scale) const {
  QPixmap image = Image(device_scale);
  if (image.isNull()) return {};
  int states = info_->states > 0 ? info_->states : 1;
  if (state < 0 || state >= states) state = 0;
  // Widths here are device pixels. A 240 x 60 image at ratio 2 with 4 states gives 60-pixel parts,
  // and state 2 starts at x 120.
  int width = image.width() / states;
  QPixmap part = image.copy(state * width, 0, width, image.height());
  part.setDevicePixelRatio(image.devicePixelRatio());
  return part;
}

void Skin::Draw(QPainter& painter, const QRect& target, int state) const {
  if (!info_ || target.isEmpty()) return;
  qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // A device ratio of 1.5 asks for the image drawn for 150 %.
  QPixmap part = State(state, static_cast<int>(std::lround(ratio * 100)));
  if (part.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (info_->margins.isNull()) {
    painter.drawPixmap(target, part);
  } else {
    // The source margins are in the image's own pixels.
    qreal r = part.devicePixelRatio();
    const QMargins& m = info_->margins;
    QMargins source(qRound(m.left() * r), qRound(m.top() * r), qRound(m.right() * r),
                    qRound(m.bottom() * r));
    // The target margins stay in logical pixels while the source margins are scaled: a margin of 4
    // at ratio 2 cuts 8 image pixels.
    qDrawBorderPixmap(&painter, target, m, part, part.rect(), source);
  }
  painter.restore();
}

}  // namespace ui_toolkit
