// The builder of a user-defined double-pinyin scheme "新建双拼方案": a name, a scheme to
// start from, and one key for each initial zh, ch, sh and each final, with a preview of the
// keyboard. OK checks the assignment, then stores the scheme's rules and the user scheme
// list in the custom settings objects it is given and adds the scheme to the table.
#pragma once

#include <string>

#include "config/rime_config.h"
#include "spelling/shuangpin_scheme.h"
#include "ui_toolkit/dialog.h"

class QComboBox;
class QLineEdit;

namespace spelling {

class CAddNewSPSchema : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  CAddNewSPSchema(config::CustomSettings& pinyin, config::CustomSettings& pinyin_rules,
                  SchemeTable& table, QWidget* owner = nullptr);

  const ShuangPinScheme& working() const { return working_; }

 private:
  void OnTemplateSelected();
  void OnPartSelected();
  void OnKeySelected();
  void OnOk();
  void ShowPreview();

  config::CustomSettings& pinyin_;
  config::CustomSettings& pinyin_rules_;
  SchemeTable& table_;
  ShuangPinScheme working_;
  QLineEdit* edit_name_;
  QComboBox* combo_template_;
  QComboBox* combo_part_;
  QComboBox* combo_key_;
};

}  // namespace spelling
