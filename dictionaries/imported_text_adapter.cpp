/*
 * Connects the settings window's imported word-list tree view to an ImportedTextList. The
 * constructor loads the list from the user directory and fills the view. Import and Remove change
 * the list through ImportWordList and ConfirmRemoveCell, then rebuild the view and enable the
 * window's confirm button. Apply later hands the list and a compile step to ImportedTextApply.
 * Long work runs through Busy(), which wraps the window's waiting dialog.
 */
#include "dictionaries/imported_text_adapter.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/file_dialog.h"
#include "settings_ui/waiting_dlg.h"
#include "ui_toolkit/controls.h"

namespace dictionaries {
namespace {

// Of() finds the adapter among the window's direct children by this name, so setObjectName in the
// constructor must use the same value.
constexpr char kObjectName[] = "py_imported_text_adapter";
enum Column { kColName, kColOp };

}  // namespace

// view_ is null when the window has no lv_py_txtimport child. Every use of the view checks for
// that, and the list is loaded either way.
CPyImportedTextAdapter::CPyImportedTextAdapter(QWidget* window, std::filesystem::path user_dir,
                                               std::string pinyin_schema_id,
                                               std::filesystem::path compile_program)
    : QObject(window),
      window_(window),
      view_(window->findChild<QTreeWidget*>("lv_py_txtimport")),
      user_dir_(std::move(user_dir)),
      schema_id_(std::move(pinyin_schema_id)),
      compile_program_(std::move(compile_program)) {
  setObjectName(kObjectName);
  if (view_) {
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionResizeMode(kColName, QHeaderView::Stretch);
    view_->header()->setSectionResizeMode(kColOp, QHeaderView::Fixed);
    view_->setColumnWidth(kColOp, 50);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  list_.Load(user_dir_);
  Refresh();
}

CPyImportedTextAdapter* CPyImportedTextAdapter::Of(QWidget* window) {
  return window
             ? window->findChild<CPyImportedTextAdapter*>(kObjectName, Qt::FindDirectChildrenOnly)
             : nullptr;
}

void CPyImportedTextAdapter::Refresh() {
  if (!view_) return;
  view_->clear();
  // Every row is rebuilt from scratch. Each delete link captures its index at build time, so the
  // view must be refreshed after any change to the list for that index to match the record.
  for (std::size_t i = 0; i < list_.current().size(); ++i) {
    const QString name = QString::fromStdString(list_.current()[i]);
    auto* item = new QTreeWidgetItem(view_);
    item->setText(kColName, name);
    item->setToolTip(kColName, name);
    auto* remove = new ui_toolkit::LinkButton;
    remove->setObjectName("op_del");
    remove->setText(QStringLiteral("删除"));
    remove->setAccessibleName(QStringLiteral("删除 ") + name);
    const int row = static_cast<int>(i);
    connect(remove, &QPushButton::clicked, this, [this, row] { Remove(row); });
    view_->setItemWidget(item, kColOp, remove);
  }
}

void CPyImportedTextAdapter::EnableConfirm() {
  // The button is looked up by name each time; if the window has no btn_ok, nothing happens.
  if (auto* ok = window_->findChild<QPushButton*>("btn_ok")) ok->setEnabled(true);
}

BusyRunner CPyImportedTextAdapter::Busy() const {
  // The window pointer is captured by value, so the runner does not refer to this adapter. The
  // waiting dialog's outcome is repacked as the WorkOutcome a BusyRunner returns.
  return [window = window_](std::function<int(std::string*)> work) {
    const settings_ui::BusyOutcome outcome = settings_ui::RunBusyOperation(window, std::move(work));
    return WorkOutcome{outcome.result, outcome.error};
  };
}

void CPyImportedTextAdapter::Import() {
  platform::FileDialogRequest request;
  request.owner = window_;
  request.default_suffix = "txt";
  request.filters = {{"文本文件(*.txt)", "*.txt"}, {"全部文件(*.*)", "*.*"}};
  const auto path = platform::FileDialogs().Show(request);
  // A cancelled file dialog gives no path. A failed import leaves the view and the confirm button
  // as they were.
  if (!path) return;
  if (!ImportWordList(list_, *path, schema_id_, Busy(), window_)) return;
  Refresh();
  if (view_) {
    // The imported list is shown last, so the final row is the new one.
    QTreeWidgetItem* last = view_->topLevelItem(view_->topLevelItemCount() - 1);
    view_->setCurrentItem(last);
    view_->scrollToItem(last);
  }
  EnableConfirm();
}

void CPyImportedTextAdapter::Remove(int row) {
  // Negative rows are ignored. When ConfirmRemoveCell returns false, nothing is redrawn and the
  // confirm button is untouched.
  if (row < 0 || !ConfirmRemoveCell(list_, static_cast<std::size_t>(row), window_)) return;
  Refresh();
  EnableConfirm();
}

int CPyImportedTextAdapter::Apply() {
  // The command closure holds its own copy of the program path.
  const std::filesystem::path program = compile_program_;
  return ImportedTextApply(
      list_, user_dir_, Busy(), [program] { return RunCompileCommand(program); }, window_);
}

}  // namespace dictionaries
