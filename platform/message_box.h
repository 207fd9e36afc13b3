// Message boxes: the one way the program tells the user something.
//
// The program shows every message through MessageBoxes(). The UI installs a window-based
// implementation when a display is there; without one the text goes to stderr and the
// default answer is taken. Tests install one that records what was shown and answers as
// a person would.
#pragma once

#include <string>

namespace platform {

enum class MbIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class MbButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
// Answers carry the numbers of the Windows dialog results.
enum class MbResult { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

struct MessageBoxRequest {
  void* owner = nullptr;  // the owning window, or nullptr for a message without owner
  std::string text;
  std::string title;
  MbIcon icon = MbIcon::kNone;
  MbButtons buttons = MbButtons::kOk;
};

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  virtual MbResult Show(const MessageBoxRequest& request) = 0;
};

// The answer a box gives when nobody can answer: its first button.
MbResult DefaultAnswer(MbButtons buttons);

// Writes the message to stderr and takes the default answer.
class ConsoleMessageBox : public IMessageBox {
 public:
  MbResult Show(const MessageBoxRequest& request) override;
};

IMessageBox& MessageBoxes();
// Puts `boxes` in place (not owned); nullptr restores the console implementation.
void SetMessageBoxes(IMessageBox* boxes);

// Shorthand for MessageBoxes().Show(...).
MbResult ShowMessage(const std::string& text, const std::string& title, MbIcon icon,
                     MbButtons buttons = MbButtons::kOk, void* owner = nullptr);

}  // namespace platform
