// The fuzzy pinyin dialog (模糊音设置): one check box per pair of sounds, written into the
// opener's pinyin settings when the user confirms a changed selection.
#pragma once

#include <cstdint>
#include <vector>

#include "config/rime_config.h"
#include "spelling/fuzzy_pinyin.h"
#include "ui_toolkit/dialog.h"

class QAbstractButton;
class QPushButton;

namespace spelling {

class CMohuyinDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  // `pinyin` is the opener's custom settings object of "pinyin"; it must outlive the
  // dialog. Ends with 1 when a changed selection was written into it, 2 otherwise.
  explicit CMohuyinDlg(config::CustomSettings* pinyin, QWidget* owner = nullptr);

  // The pairs the layout has, in ascending order of id.
  const std::vector<FuzzyPair>& pairs() const { return pairs_; }
  // The mask of the boxes checked now.
  std::uint32_t CheckedMask() const;

  // The confirm command (btn_ok).
  void Confirm();

 private:
  void OnInitDialog();

  config::CustomSettings* pinyin_;
  std::vector<FuzzyPair> pairs_;
  std::vector<QAbstractButton*> boxes_;  // beside pairs_
  QPushButton* ok_ = nullptr;
};

// Makes the settings window's and the wizard's 模糊音设置 button open this dialog.
void InstallFuzzyPinyinAction();

}  // namespace spelling
