// One key of the keyboard picture of a double-pinyin scheme: the key, the initial it types
// and its finals, in the text controls "k", "s", "y1" and "y2". Layouts place the cells by
// the class name "KeyCell", each named after its key.
#pragma once

#include <QFrame>

#include "spelling/shuangpin_scheme.h"

namespace spelling {

class KeyCell : public QFrame {
  Q_OBJECT

 public:
  explicit KeyCell(QWidget* parent = nullptr);
  // Shows `face` and names the cell after it for assistive technology.
  void Show(const ShuangPinKey& face);
};

// The layout `name`, with "KeyCell" made known to the layout loader first (once): the
// layout argument of a dialog whose layout places key cells.
QString KeyCellLayout(const char* name);

// Shows every key of `scheme` in the key cells under `root`.
void ShowKeyboard(QWidget* root, const ShuangPinScheme& scheme);

}  // namespace spelling
