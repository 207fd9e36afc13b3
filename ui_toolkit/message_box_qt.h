// Message boxes as Qt dialogs.
#pragma once

#include "platform/message_box.h"

namespace ui_toolkit {

// Shows each message as a modal Qt message box over its owner window (a QWidget*). When
// the process has no Qt application yet, one is made for the message. Without a display
// the console implementation answers instead.
class QtMessageBox : public platform::IMessageBox {
 public:
  platform::MbResult Show(const platform::MessageBoxRequest& request) override;
};

// The process's Qt message boxes (one object, never freed).
QtMessageBox& TheQtMessageBoxes();

}  // namespace ui_toolkit
