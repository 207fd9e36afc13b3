// The user's mouse and keyboard on the X display, through XTest on a connection of its own.
#pragma once

class QWidget;

namespace testing_support {

class XUser {
 public:
  XUser();
  ~XUser();
  XUser(const XUser&) = delete;
  XUser& operator=(const XUser&) = delete;

  // Moves the pointer to the middle of `widget` and clicks the left button.
  void Click(QWidget* widget);
  // Types ASCII letters.
  void Type(const char* ascii);
  // Puts the pointer where no window is.
  void Park();

 private:
  void* display_;
};

}  // namespace testing_support
