// The first-run wizard (设置向导): the first choices of a new user (pinyin or wubi, hybrid
// input, full or double pinyin, fuzzy pinyin, the candidate list's orientation and length)
// on the settings window's catalogue. Changes are kept in its four custom settings objects
// and a modified flag; a confirm after a change saves them and deploys, a confirm without
// one just closes the wizard.
#pragma once

#include <string>

#include "config/setting_catalogue.h"
#include "deployment/deployer.h"
#include "settings_ui/deferred_calls.h"
#include "settings_ui/widget_controls.h"
#include "ui_toolkit/dialog.h"

namespace settings_ui {

class CWizardDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  // Creates and loads the custom settings objects of "tovirinput", "pinyin",
  // "pinyin_rules" and "default", then initialises the window. Ends with 1 when the
  // settings were saved and deployed, 2 when it closed without writing anything.
  explicit CWizardDlg(deployment::Deployer& deployer, QWidget* owner = nullptr);
  ~CWizardDlg() override;

  // Whether the levers module let the wizard make its settings objects.
  bool settingsReady() const { return settings_.ok(); }
  config::SettingsObjects& settings() { return settings_; }
  bool modified() const { return modified_; }
  bool applied() const { return applied_; }
  const std::string& doublePinyinScheme() const { return scheme_id_; }

  // The confirm command (btn_ok).
  void Confirm();

 private:
  void OnInitDialog();
  void ConnectCommands();

  deployment::Deployer& deployer_;
  config::SettingsObjects settings_;
  WidgetControls controls_;
  DeferredCallQueue deferred_;
  config::LoadedValues loaded_;
  std::string scheme_id_;
  bool modified_ = false;
  bool applied_ = false;
};

}  // namespace settings_ui
