// The settings window (属性设置): the settings of the catalogue on five pages, saved and
// deployed when the user confirms.
#pragma once

#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/setting_catalogue.h"
#include "deployment/deployer.h"
#include "preview/try_dlg.h"
#include "settings_ui/deferred_calls.h"
#include "settings_ui/main_dlg_actions.h"
#include "settings_ui/widget_controls.h"
#include "ui_toolkit/dialog.h"

class QTabWidget;
class QPushButton;

namespace settings_ui {

// The tab-icon rule: icon indexes come in pairs, even for a page that is not selected and
// the next odd one for the selected page.
std::vector<int> TabIconsAfterSelection(const std::vector<int>& icons, int selected);

// The period of the phrase-file watch.
inline constexpr int kPhraseWatchMs = 500;

// The message after a deployment that failed, followed by the engine's lines.
inline constexpr const char kMsgDeployFailed[] = "部署时出现错误，部分设置未能生效：";

class CMainDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  // Creates and loads the six custom settings objects, then initialises the window.
  explicit CMainDlg(deployment::Deployer& deployer, QWidget* owner = nullptr);
  ~CMainDlg() override;

  // Whether the levers module let the window make its settings objects.
  bool settingsReady() const { return settings_.ok(); }
  config::SettingsObjects& settings() { return settings_; }
  config::IControls& controls() { return controls_; }
  bool applied() const { return applied_; }
  const std::string& version() const { return version_; }
  const std::string& doublePinyinScheme() const { return scheme_id_; }
  const config::SchemaIds& schemaIds() const { return schema_ids_; }
  std::uint32_t loadedBindingMask() const { return loaded_mask_; }
  bool phraseWatchActive() const { return phrase_watch_.isActive(); }

  // Shows the page named `page` ("page_gaoji"); false when there is none.
  bool SelectPage(const QString& page);

  // The confirm command (btn_ok): nothing while btn_ok is disabled.
  void Confirm();

  // The preview box (btn_try "试一试"): opened beside the window, typing with the
  // window's pending settings; null until first opened.
  void OpenPreview();
  preview::CTryDlg* previewBox() const { return try_.get(); }
  // The customisation files a confirm would save now, for the preview.
  std::vector<preview::CustomFile> PendingFiles() const;

 protected:
  void OnCancel() override;

 private:
  void OnInitDialog();
  void LoadSettings();
  void ConnectCommands();
  void Changed();
  void OnTabChanged(int index);
  void OnCustomPhrases();
  void OnPhraseWatch();
  void SaveAndRelease();

  deployment::Deployer& deployer_;
  config::SettingsObjects settings_;
  WidgetControls controls_;
  DeferredCallQueue deferred_;
  QTimer phrase_watch_;
  QPushButton* ok_ = nullptr;
  QTabWidget* tabs_ = nullptr;

  config::LoadedValues loaded_;
  std::uint32_t loaded_mask_ = 0;
  bool applied_ = false;
  std::string version_;
  std::string scheme_id_;
  config::SchemaIds schema_ids_;
  int phrase_wish_ = 1;
  std::unique_ptr<preview::CTryDlg> try_;
};

}  // namespace settings_ui
