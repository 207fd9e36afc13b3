// A tile view: a scrolling grid of equal cells whose content an adapter supplies. Only the
// cells of the rows in sight exist; scrolling hands them to the adapter again for the items
// that come into sight, so a view of thousands of items costs no more than a screenful.
//
// Layouts name it "symbolstileview"; its properties "cellWidth", "cellHeight" and "columns"
// (0: as many as the width holds) give the grid.
#pragma once

#include <QAbstractScrollArea>
#include <vector>

namespace ui_toolkit {

class TileAdapter {
 public:
  virtual ~TileAdapter() = default;
  // Number of items.
  virtual int GetCount() const = 0;
  // Makes the controls of one cell, as a child of `parent`.
  virtual QWidget* CreateCell(QWidget* parent) = 0;
  // Shows item `index` in `cell` (made by CreateCell).
  virtual void ShowCell(int index, QWidget* cell) = 0;
};

class TileView : public QAbstractScrollArea {
  Q_OBJECT
  Q_PROPERTY(int cellWidth READ cellWidth WRITE setCellWidth)
  Q_PROPERTY(int cellHeight READ cellHeight WRITE setCellHeight)
  Q_PROPERTY(int columns READ columns WRITE setColumns)

 public:
  explicit TileView(QWidget* parent = nullptr);

  int cellWidth() const { return cell_width_; }
  void setCellWidth(int width);
  int cellHeight() const { return cell_height_; }
  void setCellHeight(int height);
  int columns() const { return columns_; }
  void setColumns(int columns);

  // The adapter stays the caller's; null empties the view.
  void SetAdapter(TileAdapter* adapter);
  // The adapter's items changed: shows them again.
  void NotifyDataSetChanged();
  void ScrollToTop();
  // The cell showing item `index` now, or null when it is out of sight.
  QWidget* CellAt(int index) const;
  // The number of columns in use.
  int ColumnCount() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Relayout();

  TileAdapter* adapter_ = nullptr;
  int cell_width_ = 34;
  int cell_height_ = 34;
  int columns_ = 0;
  std::vector<QWidget*> cells_;
  std::vector<int> shown_;  // item index of each cell, -1 when hidden
};

}  // namespace ui_toolkit
