#include "settings_ui/wizard_dlg.h"

#include <QComboBox>

#include "platform/message_box.h"
#include "settings_ui/main_dlg.h"
#include "settings_ui/main_dlg_actions.h"

namespace settings_ui {
namespace {

using config::Store;

constexpr char kLayout[] = "dlg_cfgwizard";

}  // namespace

CWizardDlg::CWizardDlg(deployment::Deployer& deployer, QWidget* owner)
    : ui_toolkit::Dialog(kLayout, owner),
      deployer_(deployer),
      settings_(config::kWizardStores),
      controls_(root()) {
  if (!loaded()) return;
  OnInitDialog();
  ConnectCommands();
}

CWizardDlg::~CWizardDlg() { settings_.ReleaseAll(); }

void CWizardDlg::OnInitDialog() {
  deferred_.Setup(this);
  // The rows the wizard has, shown or hidden: the status bar, input mode and hybrid input,
  // the initial switch states and the orientation.
  config::LoadCatalogue(controls_, settings_, &loaded_);
  scheme_id_ = config::LoadDoublePinyin(controls_, settings_);
  config::LoadCandidateCount(controls_, settings_);
  modified_ = false;
}

void CWizardDlg::ConnectCommands() {
  OnClick("btn_ok", [this] { Confirm(); });

  // The plain rows; the hidden status bar box is written at confirm, so its click only
  // marks the change.
  for (const config::SettingRow& row : config::kCatalogue) {
    for (const char* name : {row.control, row.off_control}) {
      if (!name || !controls_.Has(name)) continue;
      OnClick(name, [this, name] {
        config::ChangeRow(name, controls_, settings_);
        modified_ = true;
      });
    }
  }
  connect(Control<QComboBox>("combo_candinum"), &QComboBox::currentIndexChanged, this, [this] {
    config::ChangeCandidateCount(controls_, settings_);
    modified_ = true;
  });
  OnClick("radio_quanpin", [this] {
    config::ChooseFullPinyin(controls_, settings_);
    modified_ = true;
  });
  OnClick("radio_shuangpin", [this] {
    // The wizard does not look at the scheme's own keys: no semicolon rule here.
    config::ChooseDoublePinyin(controls_, settings_, &scheme_id_, false);
    modified_ = true;
  });

  // The dialogs of the spelling features.
  OnClick("btn_shuangpin", [this] {
    auto& open = TheMainDlgActions().double_pinyin;
    if (!open) return ShowNotAvailable(this);
    if (open(this, settings_, &scheme_id_) == 1) modified_ = true;
  });
  OnClick("btn_mohuyin", [this] {
    auto& open = TheMainDlgActions().fuzzy_pinyin;
    if (!open) return ShowNotAvailable(this);
    if (open(this, settings_) == 1) modified_ = true;
  });
}

void CWizardDlg::Confirm() {
  if (!modified_) return done(2);
  config::SaveUserRows(controls_, loaded_);
  for (Store store : config::kWizardStores) {
    if (config::CustomSettings* object = settings_.Get(store)) object->Save();
  }
  applied_ = true;
  settings_.ReleaseAll();
  deployer_.Deploy(true);
  if (!deployer_.deploy_errors().empty()) {
    std::string text = kMsgDeployFailed;
    for (const std::string& line : deployer_.deploy_errors()) text += "\n" + line;
    platform::ShowMessage(text, "", platform::MbIcon::kError, platform::MbButtons::kOk, this);
  }
  done(1);
}

}  // namespace settings_ui
