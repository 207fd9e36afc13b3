// The base of the program's windows: a dialog built from a named layout.
//
// The layout's top widget describes the window through its properties: "title" names the
// string used as window title, "toolWindow" (bool) makes a tool window, "resizable" (bool,
// false by default) allows resizing, "translucent" (bool) lets the desktop show through
// where nothing is drawn. The window has no system frame: a control named "caption" moves
// the window when dragged, and a label named "caption_title" shows the window title.
// Buttons with the "id" 2 and the close command (Escape, the window manager's close) call
// OnCancel().
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>

namespace ui_toolkit {

class Dialog : public QDialog {
  Q_OBJECT

 public:
  explicit Dialog(const QString& layout, QWidget* owner = nullptr);

  const QString& layoutName() const { return layout_; }
  // Whether the layout could be built.
  bool loaded() const { return root_ != nullptr; }
  // The layout's top widget.
  QWidget* root() const { return root_; }

  // The control named `name`, or nullptr.
  template <class T = QWidget>
  T* Find(const QString& name) const {
    return root_ ? root_->findChild<T*>(name) : nullptr;
  }
  // The control named `name`, which the layout must have: a window whose layout and code
  // disagree is a broken build, and the program stops with a message naming the control.
  template <class T = QWidget>
  T* Control(const QString& name) const {
    T* control = Find<T>(name);
    if (!control) MissingControl(name, T::staticMetaObject.className());
    return control;
  }
  // Runs `handler` when the button named `name` is clicked.
  void OnClick(const QString& name, std::function<void()> handler);
  // The close command: OnCancel().
  void reject() override;

 protected:
  // Id 2 and the close command: ends the dialog with 2.
  virtual void OnCancel();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  [[noreturn]] void MissingControl(const QString& name, const char* type) const;
  void ApplyWindowProperties();

  QString layout_;
  QWidget* root_ = nullptr;
  QWidget* caption_ = nullptr;
  QPoint drag_offset_;
  bool dragging_ = false;
};

}  // namespace ui_toolkit
