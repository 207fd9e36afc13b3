/*
 * Replaces Qt's tooltips in the process with one shared frameless window. CSymbolTipFactory
 * watches every widget's events: it swallows QEvent::ToolTip, passes enter and move events of
 * widgets with tooltip text to SetTool and MouseMoved, and hides the tip on leave, click and wheel
 * events. CSymbolTip's single-shot timers delay showing until the mouse rests, hide a shown tip
 * after kTipDisplayTime, and end the short quick period that follows a hide.
 */
#include "symbols/symbol_tip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "ui_toolkit/resources.h"

namespace symbols {
namespace {

constexpr int kWrapWidth = 500;
constexpr int kPartGap = 2;
constexpr int kCursorGap = 24;

// Qt already draws device-independent pixels at the screen's pixel ratio: sizes grow only
// by what the chosen scale asks beyond it (a "--scale" above the screen's).
double ExtraScale(int scale) {
  double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  // Example: scale 150 on a screen with ratio 1.0 gives 1.5, so the 16 px font becomes 24 px and
  // the 5 px margin 8; scale 200 on a ratio 2.0 screen gives 1.0 and nothing grows.
  return std::max(1.0, scale / (100.0 * ratio));
}

QFont TipFont(int pixels, int scale) {
  QFont font = QApplication::font();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * ExtraScale(scale)))));
  return font;
}

QRect Measure(const QString& text, const QFont& font) {
  // The rectangle is 500 px wide and zero high, so lines wider than kWrapWidth wrap at word breaks
  // and the returned height grows with the line count.
  return QFontMetrics(font).boundingRect(QRect(0, 0, kWrapWidth, 0),
                                         Qt::AlignHCenter | Qt::TextWordWrap, text);
}

}  // namespace

QStringList TipParts(const QString& text) { return text.split('\n', Qt::SkipEmptyParts); }

QSize MeasureTip(const QString& text, const QFont& small, const QFont& large) {
  QStringList parts = TipParts(text);
  if (parts.size() != 2) return Measure(text, large).size();
  QRect symbol = Measure(parts[0], large);
  QRect name = Measure(parts[1], small);
  return QSize(std::max(symbol.width(), name.width()), symbol.height() + name.height() + kPartGap);
}

QPoint KeepInside(const QRect& tip, const QRect& area) {
  QPoint at = tip.topLeft();
  // Only overflow past the right and bottom edges is corrected: a tip 11 px beyond area.right()
  // moves 11 px left, while a tip past the left or top edge stays where it is.
  if (tip.right() > area.right()) at.rx() -= tip.right() - area.right();
  if (tip.bottom() > area.bottom()) at.ry() -= tip.bottom() - area.bottom();
  return at;
}

CSymbolTip::CSymbolTip(int scale)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      small_(TipFont(16, scale)),
      large_(TipFont(32, scale)),
      margin_(static_cast<int>(std::lround(5 * ExtraScale(scale)))) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName("提示");
  show_timer_.setSingleShot(true);
  display_timer_.setSingleShot(true);
  quick_timer_.setSingleShot(true);
  connect(&show_timer_, &QTimer::timeout, this, [this] { ShowTip(); });
  connect(&display_timer_, &QTimer::timeout, this, [this] { HideTip(); });
  // Hiding a shown tip starts quick_timer_ for kTipQuickPeriod; until it fires the next tip waits
  // only kTipQuickDelay, so moving from control to control shows tips almost at once.
  connect(&quick_timer_, &QTimer::timeout, this, [this] { show_delay_ = kTipShowDelay; });
}

void CSymbolTip::SetTool(QWidget* owner, const QString& text) {
  if (owner == owner_ && text == text_) return;
  owner_ = owner;
  text_ = text;
  // A tip that is already shown is re-measured and redrawn for the new text at its current
  // position, not hidden.
  if (isVisible()) ShowTip();
}

void CSymbolTip::MouseMoved(const QPoint& global) {
  bool inside = owner_ && owner_->isVisible() &&
                QRect(owner_->mapToGlobal(QPoint(0, 0)), owner_->size()).contains(global);
  if (!inside) {
    HideTip();
    return;
  }
  // A shown tip stays put. Otherwise it is placed 24 px below the cursor, and each move restarts
  // the timer, so it appears only once the mouse rests for show_delay_.
  if (isVisible() || text_.isEmpty()) return;
  move(global + QPoint(0, kCursorGap));
  show_timer_.start(show_delay_);
}

void CSymbolTip::HideTip() {
  show_timer_.stop();
  if (!isVisible()) return;
  display_timer_.stop();
  hide();
  show_delay_ = kTipQuickDelay;
  quick_timer_.start(kTipQuickPeriod);
}

void CSymbolTip::ShowTip() {
  if (text_.isEmpty()) return;
  QSize content = MeasureTip(text_, small_, large_);
  QRect box(pos(), content + QSize(2 * margin_, 2 * margin_));
  // Uses the screen under the tip's corner, else the primary one; with no screen at all the box is
  // not clamped.
  QScreen* screen = QGuiApplication::screenAt(box.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) box.moveTopLeft(KeepInside(box, screen->availableGeometry()));
  setGeometry(box);
  show();
  update();
  display_timer_.start(kTipDisplayTime);
}

void CSymbolTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ui_toolkit::Resources::Color("symbol_tt_brush"));
  painter.setPen(ui_toolkit::Resources::Color("symbol_tt_border"));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(ui_toolkit::Resources::Color("symbol_tt_text"));
  QRect inner = rect().adjusted(margin_, margin_, -margin_, -margin_);
  QStringList parts = TipParts(text_);
  if (parts.size() != 2) {
    painter.setFont(small_);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text_);
    return;
  }
  QRect symbol = Measure(parts[0], large_);
  painter.setFont(large_);
  painter.drawText(QRect(inner.left(), inner.top(), inner.width(), symbol.height()),
                   Qt::AlignHCenter | Qt::TextWordWrap, parts[0]);
  painter.setFont(small_);
  painter.drawText(QRect(inner.left(), inner.top() + symbol.height() + kPartGap, inner.width(),
                         inner.height() - symbol.height() - kPartGap),
                   Qt::AlignHCenter | Qt::TextWordWrap, parts[1]);
}

CSymbolTipFactory::CSymbolTipFactory(int scale) : tip_(scale) {}

CSymbolTipFactory* CSymbolTipFactory::Install(int scale) {
  // Created once: later calls return the same factory and ignore `scale`. Parenting it to qApp
  // ties its lifetime to the application.
  static CSymbolTipFactory* factory = nullptr;
  if (!factory) {
    factory = new CSymbolTipFactory(scale);
    factory->setParent(qApp);
    qApp->installEventFilter(factory);
  }
  return factory;
}

bool CSymbolTipFactory::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget == &tip_) return false;
  switch (event->type()) {
    case QEvent::ToolTip:
      return true;  // the tip below stands in for Qt's own
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::MouseMove: {
      // Widgets without tooltip text leave the tip alone; the leave event of the owner or
      // MouseMoved's bounds check hides it.
      if (widget->toolTip().isEmpty()) break;
      tip_.SetTool(widget, widget->toolTip());
      tip_.MouseMoved(QCursor::pos());
      break;
    }
    case QEvent::Leave:
    case QEvent::HoverLeave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
      if (widget == tip_.parentWidget() || !widget->toolTip().isEmpty()) tip_.HideTip();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace symbols
