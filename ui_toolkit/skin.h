// Drawing named skins, and the process-wide display scale that scale-aware skins follow.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "ui_toolkit/resources.h"

namespace ui_toolkit {

// The display scale in percent (100, 125, 150, 175, 200, 250 or 300); 100 until set.
int DisplayScale();
void SetDisplayScale(int percent);

// States of button-like skins, in the order of their images.
enum SkinState { kSkinNormal = 0, kSkinHover = 1, kSkinPushed = 2, kSkinDisabled = 3 };

class Skin {
 public:
  Skin() = default;
  // The named skin; an unknown name gives an empty skin (and a message on stderr).
  explicit Skin(const QString& name);

  bool empty() const { return info_ == nullptr; }
  const SkinInfo* info() const { return info_; }
  int states() const { return info_ ? info_->states : 0; }
  // The size of one state in device-independent pixels.
  QSize StateSize() const;
  // One state's part of the image for the skin's scale (a state the skin does not have
  // falls back to the first). `device_scale` is the painting device's pixel ratio in
  // percent: an image drawn for it is preferred when the skin has one.
  QPixmap State(int state, int device_scale = 100) const;
  // Draws the state into `target`, keeping the skin's margins unstretched.
  void Draw(QPainter& painter, const QRect& target, int state) const;

 private:
  QPixmap Image(int device_scale) const;
  const SkinInfo* info_ = nullptr;
};

}  // namespace ui_toolkit
