// The tooltips of the symbols window's process: a symbol drawn large above its name, shown
// half a second after the mouse comes to rest on a control and almost at once when it moves
// on from one control to the next.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace symbols {

// Delays of the tip, in milliseconds.
inline constexpr int kTipShowDelay = 500;
inline constexpr int kTipQuickDelay = 10;  // just after a tip was hidden
inline constexpr int kTipQuickPeriod = 150;
inline constexpr int kTipDisplayTime = 5000;

// The parts of a tip's text: split at line feeds, empty parts dropped.
QStringList TipParts(const QString& text);
// The size of a tip's content: two parts are the symbol in `large` over its name in
// `small`, each wrapped in 500 px and centred, 2 px apart; any other text is measured whole
// in `large`.
QSize MeasureTip(const QString& text, const QFont& small, const QFont& large);
// `tip` moved left and up as far as needed to lie inside `area`.
QPoint KeepInside(const QRect& tip, const QRect& area);

class CSymbolTip : public QWidget {
  Q_OBJECT

 public:
  // `scale`: the display scale in percent. Its fonts are 16 and 32 px, its margin 5 px, grown
  // by what `scale` asks beyond the screen's own pixel ratio.
  explicit CSymbolTip(int scale);

  // The control the mouse is over and its text; nothing changes when it is the current one.
  void SetTool(QWidget* owner, const QString& text);
  // The mouse moved to `global` (screen coordinates).
  void MouseMoved(const QPoint& global);
  // Hides the tip (when shown) and forgets nothing else.
  void HideTip();

  const QString& text() const { return text_; }
  int showDelay() const { return show_delay_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowTip();

  QPointer<QWidget> owner_;
  QString text_;
  QFont small_;
  QFont large_;
  int margin_;
  int show_delay_ = kTipShowDelay;
  QTimer show_timer_;
  QTimer display_timer_;
  QTimer quick_timer_;
};

// Makes every tooltip of the process a CSymbolTip: watches the mouse over controls that
// have a tooltip text and keeps Qt's own tooltips from showing.
class CSymbolTipFactory : public QObject {
  Q_OBJECT

 public:
  // Installs the factory on the running application (once).
  static CSymbolTipFactory* Install(int scale);
  CSymbolTip* tip() { return &tip_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CSymbolTipFactory(int scale);
  CSymbolTip tip_;
};

}  // namespace symbols
