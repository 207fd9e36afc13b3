/*
 * Lays a grid of recycled cell widgets over a scroll area's viewport. The adapter makes cells on
 * demand and fills them. Relayout maps each cell slot to an item from the scroll offset, moves the
 * cell there, and asks the adapter to fill it only when its item changes, recording that item in
 * shown_. Size, data and scroll changes all end in Relayout.
 */
#include "ui_toolkit/tile_view.h"

#include <QScrollBar>
#include <algorithm>

namespace ui_toolkit {

TileView::TileView(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
}

void TileView::setCellWidth(int width) {
  // Kept at 1 or more because ColumnCount divides by the width and Relayout divides by the height.
  cell_width_ = std::max(1, width);
  Relayout();
}

void TileView::setCellHeight(int height) {
  cell_height_ = std::max(1, height);
  Relayout();
}

void TileView::setColumns(int columns) {
  columns_ = std::max(0, columns);
  Relayout();
}

int TileView::ColumnCount() const {
  if (columns_ > 0) return columns_;
  // Example: a 150-pixel viewport with 34-pixel cells holds 4 columns; at least one column is used
  // however narrow the view is.
  return std::max(1, viewport()->width() / cell_width_);
}

void TileView::SetAdapter(TileAdapter* adapter) {
  for (QWidget* cell : cells_) delete cell;
  cells_.clear();
  shown_.clear();
  adapter_ = adapter;
  NotifyDataSetChanged();
}

void TileView::NotifyDataSetChanged() {
  int count = adapter_ ? adapter_->GetCount() : 0;
  int columns = ColumnCount();
  // Rows round up: 10 items in 4 columns need 3. With 34-pixel rows and an 80-pixel viewport, the
  // scroll range is then 0 to 22.
  int rows = (count + columns - 1) / columns;
  verticalScrollBar()->setSingleStep(cell_height_);
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, rows * cell_height_ - viewport()->height()));
  // -2 matches no item and differs from the hidden mark -1, so Relayout refills every cell it
  // places.
  std::fill(shown_.begin(), shown_.end(), -2);  // every cell is shown afresh
  Relayout();
}

void TileView::ScrollToTop() {
  verticalScrollBar()->setValue(0);
  Relayout();
}

QWidget* TileView::CellAt(int index) const {
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (shown_[i] == index && index >= 0) return cells_[i];
  }
  return nullptr;
}

void TileView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  NotifyDataSetChanged();
}

void TileView::scrollContentsBy(int, int) { Relayout(); }

void TileView::Relayout() {
  if (!adapter_) return;
  int columns = ColumnCount();
  int count = adapter_->GetCount();
  int offset = verticalScrollBar()->value();
  int first_row = offset / cell_height_;
  // Two extra rows cover the partly visible rows at the top and bottom edges.
  int visible_rows = viewport()->height() / cell_height_ + 2;
  size_t needed = static_cast<size_t>(visible_rows * columns);
  // Cells are only ever added here; when fewer are needed, the extra ones are hidden below rather
  // than deleted.
  while (cells_.size() < needed) {
    QWidget* cell = adapter_->CreateCell(viewport());
    cell->resize(cell_width_, cell_height_);
    cells_.push_back(cell);
    shown_.push_back(-2);
  }
  for (size_t i = 0; i < cells_.size(); ++i) {
    int slot = static_cast<int>(i);
    int row = first_row + slot / columns;
    // Example: offset 50 with height 34 gives first row 1; slot 5 of 4 columns is then row 2 and
    // item 9, placed at y 68 - 50 = 18.
    int index = row * columns + slot % columns;
    QWidget* cell = cells_[i];
    if (slot >= static_cast<int>(needed) || index >= count) {
      cell->hide();
      shown_[i] = -1;
      continue;
    }
    cell->move((slot % columns) * cell_width_, row * cell_height_ - offset);
    // A cell is filled again only when its item changed since the last pass, so scrolling within a
    // row reuses what is already shown.
    if (shown_[i] != index) {
      adapter_->ShowCell(index, cell);
      shown_[i] = index;
    }
    cell->show();
  }
}

}  // namespace ui_toolkit
