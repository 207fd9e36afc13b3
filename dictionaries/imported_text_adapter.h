// The list of imported word lists on the settings window's dictionary page
// (lv_py_txtimport): importing a text file, deleting a row, and applying the list when the
// window confirms.
#pragma once

#include <QObject>
#include <filesystem>
#include <string>

#include "dictionaries/imported_text.h"

class QTreeWidget;
class QWidget;

namespace dictionaries {

class CPyImportedTextAdapter : public QObject {
  Q_OBJECT

 public:
  // Attaches to the settings window `window` (a child of it, found again with Of()) and
  // shows the list as loaded from `user_dir`. `compile_program` runs "compile_imports".
  CPyImportedTextAdapter(QWidget* window, std::filesystem::path user_dir,
                         std::string pinyin_schema_id, std::filesystem::path compile_program);
  // The adapter of the settings window `window`, or null.
  static CPyImportedTextAdapter* Of(QWidget* window);

  const ImportedTextList& list() const { return list_; }
  // "导入文本": lets the user pick a text file and imports it while the waiting dialog shows.
  void Import();
  // A row's "删除".
  void Remove(int row);
  // On confirmation of the window; the result of ImportedTextApply.
  int Apply();

 private:
  void Refresh();
  void EnableConfirm();
  BusyRunner Busy() const;

  QWidget* window_;
  QTreeWidget* view_;
  std::filesystem::path user_dir_;
  std::string schema_id_;
  std::filesystem::path compile_program_;
  ImportedTextList list_;
};

}  // namespace dictionaries
