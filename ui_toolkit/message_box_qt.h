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

// Whether a display is there to show windows on.
bool HaveDisplay();

// Puts the Qt message boxes in place when a display is there.
void InstallMessageBoxes();

}  // namespace ui_toolkit
