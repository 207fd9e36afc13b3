// The phrase windows: the custom phrase dialog (自定义短语设置) with its phrase editor
// (添加自定义短语), the viewer of the predefined phrases (系统默认短语) and the text viewer
// (说明).
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "config/rime_config.h"
#include "dictionaries/phrases.h"
#include "ui_toolkit/dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;

namespace dictionaries {

inline constexpr const char kMsgConfirmDeleteRow[] = "确认删该条目？";
inline constexpr const char kMsgConfirmDeleteSelected[] = "确认删除选中条目？";
inline constexpr const char kMsgConfirmRestorePhrases[] =
    "恢复默认将会删除所有自定义的短语\n是否继续？";
inline constexpr const char kMsgPhraseFileNotWritten[] = "无法保存自定义短语文件：";
inline constexpr const char kMsgConfirmEditSource[] =
    "此功能需要保存修改并关闭自定义短语对话框\n是否保存并关闭？";

class CCustomPhraseDlg;

// Shows the records of a phrase list in a list view: with a switch and a delete link per
// row (the custom phrase dialog), or read-only (the predefined phrases).
class CUserPhraseAdapter {
 public:
  CUserPhraseAdapter(QTreeWidget* view, CCustomPhraseDlg* dialog);
  // Shows `records` again, keeping the scroll position.
  void Show(const std::vector<PhraseRecord>& records);

 private:
  QTreeWidget* view_;
  CCustomPhraseDlg* dialog_;
};

class CSysPhraseAdapter {
 public:
  explicit CSysPhraseAdapter(QTreeWidget* view) : view_(view) {}
  void Show(const std::vector<PhraseRecord>& records);

 private:
  QTreeWidget* view_;
};

// Adds one phrase (add mode: every accepted phrase goes to the parent dialog's list, and
// "确定并继续添加" keeps the editor open) or edits one (edit mode: the caller reads input()
// after a result of 1).
class CEditPhraseDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  enum class Mode { kAdd, kEdit };
  CEditPhraseDlg(Mode mode, const PhraseInput& input, CCustomPhraseDlg* parent);

  // What was accepted last (the phrase with real line breaks).
  const PhraseInput& input() const { return input_; }

 private:
  void OnInitDialog();
  void OnAbbreviationEdited();
  void OnPhraseEdited();
  void OnOk();
  void OnSaveAndNew();
  // Checks the fields; tells the user what is wrong and returns false.
  bool Validate();

  Mode mode_;
  PhraseInput input_;
  CCustomPhraseDlg* parent_;
  QLineEdit* abbreviation_ = nullptr;
  QComboBox* position_ = nullptr;
  QTextEdit* phrase_ = nullptr;
  QPushButton* ok_ = nullptr;
  bool initialised_ = false;
};

// Edits the user's phrase file (U/custom_phrase_user.txt) and the predefined-phrase wish.
// Ends with 1 when the user confirmed (the file is written then), 2 otherwise.
class CCustomPhraseDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  // `default_settings` receives the predefined-phrase wish on confirmation (it may be null:
  // then only the window's integer and the file are written); `wish` is the window's.
  CCustomPhraseDlg(const std::filesystem::path& user_dir, const std::filesystem::path& shared_dir,
                   config::CustomSettings* default_settings, int* wish, QWidget* owner = nullptr);

  const CustomPhraseList& list() const { return list_; }
  // The editor's add: appends the phrase, shows it selected at the end, enables 确定.
  void AddPhrase(const PhraseInput& input);
  // The row commands of the list.
  void SetRowEnabled(int row, bool enabled);
  void RemoveRow(int row, const char* question);
  void EditRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog();
  void Refresh();
  void UpdateAllBox();
  void Changed();
  // 确定: ends the dialog; false when the file could not be written (the dialog stays).
  bool OnOk();
  void OnRestore();
  void OnEditSource();
  void OnPredefined();

  std::filesystem::path user_dir_;
  std::filesystem::path shared_dir_;
  config::CustomSettings* default_settings_;
  int* wish_;
  CustomPhraseList list_;
  QTreeWidget* view_ = nullptr;
  QCheckBox* all_ = nullptr;
  QCheckBox* predefined_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::optional<CUserPhraseAdapter> adapter_;
};

// The phrases that ship with the input method, read-only.
class CPredefinedPhraseDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  CPredefinedPhraseDlg(const std::filesystem::path& user_dir,
                       const std::filesystem::path& shared_dir, QWidget* owner = nullptr);
};

// One read-only text; the guide's carriage returns are its line breaks.
class CNotepadDialog : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  explicit CNotepadDialog(const QString& text, QWidget* owner = nullptr);
};

}  // namespace dictionaries
