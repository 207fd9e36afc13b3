/*
 * Builds each program window from a named layout and wires the parts of it that have fixed
 * meanings. The constructor sets the frameless flags, loads the layout into the dialog and puts
 * its root in a box with no margins, then applies the root's window properties. After that it
 * shows the application icon in "caption_icon", watches "caption" for drags and connects buttons
 * with id 2 to OnCancel. If loading fails, the error is printed, root_ stays null and the dialog
 * stays empty. The close command and id 2 both end the dialog with the result 2.
 */
#include "ui_toolkit/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdlib>
#include <iostream>

#include "ui_toolkit/layout.h"
#include "ui_toolkit/resources.h"

namespace ui_toolkit {

namespace {

// Every window is frameless; the layout only chooses between a tool window and a dialog.
Qt::WindowFlags WindowFlagsFor(bool tool_window) {
  return Qt::FramelessWindowHint | (tool_window ? Qt::Tool : Qt::Dialog);
}

}  // namespace

Dialog::Dialog(const QString& layout, QWidget* owner) : QDialog(owner), layout_(layout) {
  // Changing a window's flags re-parents it, which styles every control under it again:
  // they are set while the window is still empty.
  setWindowFlags(WindowFlagsFor(LayoutRootProperty(layout, u"toolWindow") == "true"));
  QString error;
  root_ = LoadLayout(layout, this, &error);
  if (!root_) {
    std::cerr << "tovirinput-deployer: " << error.toStdString() << "\n";
    return;
  }
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(root_);
  // Because the flags were already taken from the layout before loading, the comparison in
  // ApplyWindowProperties normally finds them equal and does not set them again.
  ApplyWindowProperties();

  if (auto* icon = Find<QLabel>("caption_icon")) {
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(16, 16), icon->devicePixelRatioF()));
  }
  caption_ = Find<QWidget>("caption");
  if (caption_) caption_->installEventFilter(this);
  for (QAbstractButton* button : root_->findChildren<QAbstractButton*>()) {
    // Every button with id 2 anywhere under the root gets this connection, not only the first one.
    if (ControlId(button) == 2)
      connect(button, &QAbstractButton::clicked, this, [this] { OnCancel(); });
  }
}

void Dialog::ApplyWindowProperties() {
  const Qt::WindowFlags flags = WindowFlagsFor(root_->property("toolWindow").toBool());
  if (windowFlags() != flags) setWindowFlags(flags);
  if (root_->property("translucent").toBool()) {
    setAttribute(Qt::WA_TranslucentBackground);
    root_->setAttribute(Qt::WA_TranslucentBackground);
  }
  // The root keeps the size the layout gave it, and that size becomes the window size; it is fixed
  // unless "resizable" is true.
  QSize size = root_->size();
  if (root_->property("resizable").toBool()) {
    resize(size);
  } else {
    setFixedSize(size);
  }
  QString title = root_->property("title").toString();
  // "title" holds a resource string name, which is looked up; the resulting title change updates
  // "caption_title" through changeEvent.
  if (!title.isEmpty()) setWindowTitle(Resources::String(title));
}

void Dialog::OnClick(const QString& name, std::function<void()> handler) {
  auto* button = Control<QAbstractButton>(name);
  // Control stops the program when the button is missing, so connect always receives a real
  // button.
  connect(button, &QAbstractButton::clicked, this, [handler = std::move(handler)] { handler(); });
}

void Dialog::OnCancel() { done(2); }

void Dialog::reject() { OnCancel(); }

void Dialog::MissingControl(const QString& name, const char* type) const {
  std::cerr << "tovirinput-deployer: layout " << layout_.toStdString() << " has no " << type
            << " named " << name.toStdString() << "\n";
  std::abort();
}

void Dialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange) {
    if (auto* label = Find<QLabel>("caption_title")) label->setText(windowTitle());
  }
  QDialog::changeEvent(event);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
  // Events of any object other than the caption go straight to the base filter.
  if (watched != caption_) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      // The window manager moves the window when it can; otherwise follow the mouse.
      if (windowHandle() && windowHandle()->startSystemMove()) return true;
      dragging_ = true;
      // The offset keeps the grab point under the cursor: pressing at (500,300) on a window whose
      // frame starts at (400,280) gives (100,20), and moving the mouse to (520,310) moves the
      // window to (420,290).
      drag_offset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
      return true;
    }
    case QEvent::MouseMove:
      if (dragging_) {
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - drag_offset_);
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      // Any release ends a manual drag, and the event still reaches the base filter.
      dragging_ = false;
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ui_toolkit
