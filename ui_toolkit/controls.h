// The toolkit's own control types. Layouts name them by class ("ImageButton", ...) and
// give them their skin through the "skin" property.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include "ui_toolkit/skin.h"

namespace ui_toolkit {

// A button drawn by its skin (normal, hover, pushed, disabled), with its text centred
// inside the skin's margins.
class ImageButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(QString skin READ skinName WRITE setSkinName)

 public:
  explicit ImageButton(QWidget* parent = nullptr);
  QString skinName() const { return skin_name_; }
  void setSkinName(const QString& name);
  QSize sizeHint() const override;
  // The skin state the button shows now.
  int skinState() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString skin_name_;
  Skin skin_;
  bool hovered_ = false;
};

// A still image: one state of its skin, drawn over the whole control.
class ImageView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString skin READ skinName WRITE setSkinName)
  Q_PROPERTY(int state READ state WRITE setState)

 public:
  explicit ImageView(QWidget* parent = nullptr);
  QString skinName() const { return skin_name_; }
  void setSkinName(const QString& name);
  int state() const { return state_; }
  void setState(int state);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString skin_name_;
  Skin skin_;
  int state_ = 0;
};

// An animation: the states of its skin shown one after another, centred, every
// `interval` milliseconds while the control is visible.
class AnimationView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString skin READ skinName WRITE setSkinName)
  Q_PROPERTY(int interval READ interval WRITE setInterval)

 public:
  explicit AnimationView(QWidget* parent = nullptr);
  QString skinName() const { return skin_name_; }
  void setSkinName(const QString& name);
  int interval() const { return timer_.interval(); }
  void setInterval(int ms) { timer_.setInterval(ms); }
  int frame() const { return frame_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QString skin_name_;
  Skin skin_;
  QTimer timer_;
  int frame_ = 0;
};

// A text link ("cls_btn_weblink"): a flat button in the link colour with a hand cursor.
// It opens on a click (or Space while it has the focus), never on Enter.
class LinkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit LinkButton(QWidget* parent = nullptr);
};

// The tabs of a side tab bar: 140 by 40, the icon (one state of the skin
// "skin.btn_sidebar_setting", chosen by the tab's icon index) at the left, the text 70
// pixels from the left edge.
class SideTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit SideTabBar(QWidget* parent = nullptr);
  int IconIndex(int tab) const;
  void SetIconIndex(int tab, int index);

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
  void paintEvent(QPaintEvent* event) override;

 private:
  Skin icons_;
};

// A tab control with its tabs on the left, drawn by SideTabBar. A page may carry its
// first icon index in the integer property "iconIndex".
class SideTabWidget : public QTabWidget {
  Q_OBJECT

 public:
  explicit SideTabWidget(QWidget* parent = nullptr);
  SideTabBar* sideBar() const { return bar_; }

 protected:
  void tabInserted(int index) override;

 private:
  SideTabBar* bar_;
};

// Registers the control types above with the layout loader.
void RegisterToolkitControls();

}  // namespace ui_toolkit
