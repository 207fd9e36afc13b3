#include "platform/message_box.h"

#include <iostream>

namespace platform {
namespace {

IMessageBox* g_boxes = nullptr;

const char* ButtonsText(MbButtons buttons) {
  switch (buttons) {
    case MbButtons::kOk:
      return "[OK]";
    case MbButtons::kOkCancel:
      return "[OK] [Cancel]";
    case MbButtons::kYesNo:
      return "[Yes] [No]";
    case MbButtons::kYesNoCancel:
      return "[Yes] [No] [Cancel]";
  }
  return "";
}

}  // namespace

MbResult DefaultAnswer(MbButtons buttons) {
  return buttons == MbButtons::kOk || buttons == MbButtons::kOkCancel ? MbResult::kOk
                                                                      : MbResult::kYes;
}

MbResult ConsoleMessageBox::Show(const MessageBoxRequest& request) {
  std::cerr << (request.title.empty() ? std::string() : request.title + ": ") << request.text << ' '
            << ButtonsText(request.buttons) << std::endl;
  return DefaultAnswer(request.buttons);
}

IMessageBox& MessageBoxes() {
  static ConsoleMessageBox console;
  return g_boxes ? *g_boxes : console;
}

void SetMessageBoxes(IMessageBox* boxes) { g_boxes = boxes; }

MbResult ShowMessage(const std::string& text, const std::string& title, MbIcon icon,
                     MbButtons buttons, void* owner) {
  return MessageBoxes().Show(MessageBoxRequest{owner, text, title, icon, buttons});
}

}  // namespace platform
