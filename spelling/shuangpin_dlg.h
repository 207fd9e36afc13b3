// The double-pinyin dialog "双拼设置": the scheme list, the keyboard of the chosen scheme,
// deleting user-defined schemes and opening the builder of new ones. It writes only into
// the custom settings objects its opener lends it.
#pragma once

#include <string>

#include "config/setting_catalogue.h"
#include "spelling/shuangpin_scheme.h"
#include "ui_toolkit/dialog.h"

class QAbstractButton;
class QComboBox;

namespace spelling {

inline constexpr const char kMsgConfirmDelete[] = "确认删除此方案？";
inline constexpr const char kConfirmTitle[] = "确认";

class CShuangPinDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  // `settings` holds the pinyin, default and pinyin_rules objects; `current` is the id of
  // the scheme in use.
  CShuangPinDlg(config::SettingsObjects& settings, std::string current, QWidget* owner = nullptr);

  // The scheme in use: the one applied by OK, or the one that took a deleted scheme's place.
  const std::string& current() const { return current_; }
  bool listChanged() const { return list_changed_; }

 protected:
  void OnCancel() override;

 private:
  void OnInitDialog();
  void OnSchemeSelected();
  void OnOk();
  void OnAdd();
  void OnDelete();
  void SetChanged(bool changed);
  // What the dialog ends with when nothing is applied now.
  int ResultWithoutApply() const;

  config::SettingsObjects& settings_;
  SchemeTable& table_;
  std::string current_;
  bool list_changed_ = false;
  // A delete replaced the scheme in use: the opener has a new scheme to keep.
  bool current_replaced_ = false;
  QComboBox* combo_;
  QAbstractButton* btn_ok_;
  QAbstractButton* btn_del_;
};

}  // namespace spelling
