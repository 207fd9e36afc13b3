/*
 * Draws the four message box icons as vector shapes instead of bitmaps. MessageIcon picks a kind
 * from the style's standard pixmap value and wraps a MessageIconEngine for it in a QIcon. The
 * engine centres a square in each requested rectangle, scales a 32-unit grid onto it and lets
 * PaintOnGrid draw the glyph, so every size and pixel density is drawn sharp. Pixmap requests are
 * painted the same way onto a transparent pixmap.
 */
#include "ui_toolkit/message_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui_toolkit {
namespace {

enum class Kind { kInformation, kWarning, kError, kQuestion };

// The program's blue, and the usual warning and error colours.
constexpr QRgb kBlue = 0xff3485ff;
constexpr QRgb kAmber = 0xfff5a623;
constexpr QRgb kRed = 0xffe5383b;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kDark = 0xff333333;

// Draws the glyph on a 32 x 32 grid; the painter is scaled to the target.
void PaintOnGrid(QPainter& p, Kind kind) {
  p.setPen(Qt::NoPen);
  if (kind == Kind::kWarning) {
    QPainterPath triangle;
    triangle.moveTo(16, 2.5);
    triangle.lineTo(30.5, 28.5);
    triangle.lineTo(1.5, 28.5);
    triangle.closeSubpath();
    // Stroking the filled triangle with a 3-unit, round-joined pen rounds its corners and widens
    // it by 1.5 units on each side.
    p.setPen(QPen(QColor::fromRgba(kAmber), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor::fromRgba(kAmber));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kDark));
    p.drawRoundedRect(QRectF(14.5, 10, 3, 11), 1.5, 1.5);
    p.drawEllipse(QPointF(16, 24.5), 1.8, 1.8);
    return;
  }
  // Every kind but the warning is a disc, red for errors and blue otherwise, with a white glyph on
  // it.
  const QRgb disc = kind == Kind::kError ? kRed : kBlue;
  p.setBrush(QColor::fromRgba(disc));
  p.drawEllipse(QRectF(1, 1, 30, 30));
  p.setBrush(QColor::fromRgba(kWhite));
  switch (kind) {
    case Kind::kInformation:
      p.drawEllipse(QPointF(16, 9.5), 2, 2);
      p.drawRoundedRect(QRectF(14.5, 13.5, 3, 11), 1.5, 1.5);
      break;
    case Kind::kError: {
      p.setPen(QPen(QColor::fromRgba(kWhite), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(11, 11), QPointF(21, 21));
      p.drawLine(QPointF(21, 11), QPointF(11, 21));
      break;
    }
    case Kind::kQuestion: {
      QPainterPath hook;
      hook.moveTo(11.5, 12);
      hook.arcTo(QRectF(11.5, 7.5, 9, 9), 180, -270);  // over the top, ending below the centre
      // The stem runs down from the arc's end at (16, 16.5) to (16, 19), leaving a gap above the
      // dot, whose top is at 21.7.
      hook.lineTo(16, 19);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor::fromRgba(kWhite), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(hook);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(kWhite));
      p.drawEllipse(QPointF(16, 23.5), 1.8, 1.8);
      break;
    }
    case Kind::kWarning:
      break;
  }
}

class MessageIconEngine : public QIconEngine {
 public:
  explicit MessageIconEngine(Kind kind) : kind_(kind) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // Worked example: a 48 x 32 rectangle gives side 32, a shift of 8 to the right and a scale of
    // 1, so the glyph is centred and never stretched.
    const qreal side = qMin(rect.width(), rect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    painter->scale(side / 32, side / 32);
    // Disabled icons are the same glyph at 40 % opacity; the other modes and the state all look
    // alike.
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    PaintOnGrid(*painter, kind_);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The pixmap is cleared first so that the corners outside the glyph stay transparent.
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return out;
  }

  // QIcon copies its engine through clone, and the kind is all the copy needs.
  QIconEngine* clone() const override { return new MessageIconEngine(kind_); }
  QString key() const override { return QStringLiteral("tovir-message"); }

 private:
  Kind kind_;
};

}  // namespace

QIcon MessageIcon(QStyle::StandardPixmap which) {
  switch (which) {
    case QStyle::SP_MessageBoxInformation:
      return QIcon(new MessageIconEngine(Kind::kInformation));
    case QStyle::SP_MessageBoxWarning:
      return QIcon(new MessageIconEngine(Kind::kWarning));
    case QStyle::SP_MessageBoxCritical:
      return QIcon(new MessageIconEngine(Kind::kError));
    case QStyle::SP_MessageBoxQuestion:
      return QIcon(new MessageIconEngine(Kind::kQuestion));
    // Other standard pixmaps give a null QIcon.
    default:
      return {};
  }
}

}  // namespace ui_toolkit
