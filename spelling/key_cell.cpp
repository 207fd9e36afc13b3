/*
 * Builds the key cell widget: a grid of four named labels, with the key and its initial on the top
 * row and each final on a row of its own, and fills them from a key face. KeyCellLayout registers
 * the class with the layout loader before a layout that uses it is loaded. ShowKeyboard then finds
 * the cells under a root by key name.
 */
#include "spelling/key_cell.h"

#include <QGridLayout>
#include <QLabel>

#include "ui_toolkit/layout.h"

namespace spelling {

KeyCell::KeyCell(QWidget* parent) : QFrame(parent) {
  setProperty("class", "keycell");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(5, 2, 4, 2);
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(0);
  auto text = [this](const char* name, Qt::Alignment alignment) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setAlignment(alignment);
    return label;
  };
  grid->addWidget(text("k", Qt::AlignLeft | Qt::AlignVCenter), 0, 0);
  grid->addWidget(text("s", Qt::AlignRight | Qt::AlignVCenter), 0, 1);
  grid->addWidget(text("y1", Qt::AlignLeft | Qt::AlignVCenter), 1, 0, 1, 2);
  grid->addWidget(text("y2", Qt::AlignLeft | Qt::AlignVCenter), 2, 0, 1, 2);
  // The top row gets 3 parts of the height against 2 for each final row.
  grid->setRowStretch(0, 3);
  grid->setRowStretch(1, 2);
  grid->setRowStretch(2, 2);
}

void KeyCell::Show(const ShuangPinKey& face) {
  const std::pair<const char*, const std::string*> texts[] = {
      {"k", &face.k}, {"s", &face.s}, {"y1", &face.y1}, {"y2", &face.y2}};
  // The accessible name is the key followed by each non-empty other text; for example key "V",
  // initial "zh", finals "ui" and "" give "V zh ui".
  QString spoken = QString::fromStdString(face.k);
  for (const auto& [name, value] : texts) {
    // Searching only direct children finds the labels the constructor created with this cell as
    // parent.
    findChild<QLabel*>(name, Qt::FindDirectChildrenOnly)->setText(QString::fromStdString(*value));
    if (name != std::string_view("k") && !value->empty()) {
      spoken += ' ' + QString::fromStdString(*value);
    }
  }
  setAccessibleName(spoken);
}

QString KeyCellLayout(const char* name) {
  // The static initialiser runs the registration once per process, however many dialogs ask for a
  // layout.
  [[maybe_unused]] static const bool registered = [] {
    ui_toolkit::RegisterControlType("KeyCell", [](QWidget* parent) { return new KeyCell(parent); });
    return true;
  }();
  return name;
}

void ShowKeyboard(QWidget* root, const ShuangPinScheme& scheme) {
  for (const char* key : kKeyboardKeys) {
    // Keys that have no cell in the layout are skipped.
    if (auto* cell = root->findChild<KeyCell*>(key)) cell->Show(KeyFace(scheme, key));
  }
}

}  // namespace spelling
