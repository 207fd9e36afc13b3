/*
 * Builds the settings window from a layout and fills its controls from the custom settings
 * objects. Each control is wired to a handler that writes the change back into those objects and
 * then calls Changed, which enables OK and refreshes a visible preview. Dialogs and dictionary
 * work come through TheMainDlgActions, and an empty entry shows a not-available box. Confirm
 * saves, releases the stores, deploys and ends with 1; cancel ends with 2. The loaded values and
 * binding mask recorded at load time let saving and the preview write patches only for settings
 * that really changed.
 */
#include "settings_ui/main_dlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/service_version.h"
#include "base/third_party_license.h"
#include "config/engine.h"
#include "config/key_bindings.h"
#include "diagnostics/feedback.h"
#include "dictionaries/phrases.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "preview/pending.h"
#include "ui_toolkit/controls.h"
#include "ui_toolkit/hotkey_edit.h"
#include "ui_toolkit/layout.h"
#include "ui_toolkit/resources.h"

namespace settings_ui {
namespace {

using config::Store;

constexpr char kLayout[] = "XML_MAINWND";
// Bounds of the control-id range whose buttons take part in the key-binding exclusion rule in
// ConnectCommands.
constexpr int kFirstExclusionId = 301;
constexpr int kLastExclusionId = 320;

// Family names the screen offers for any of the writing systems, sorted by UTF-16 code
// unit without duplicates; vertical faces ("@...") are left out.
std::vector<std::string> FontFamilies(std::initializer_list<QFontDatabase::WritingSystem> systems) {
  std::set<QString> names;
  for (auto system : systems) {
    for (const QString& family : QFontDatabase::families(system)) {
      if (!family.startsWith('@')) names.insert(family);
    }
  }
  std::vector<std::string> out;
  for (const QString& name : names) out.push_back(name.toStdString());
  return out;
}

// Controls of the dictionary page whose work belongs to the dictionary features.
constexpr const char* kDictionaryControls[] = {
    "btn_sysdict_restore", "btn_pyuserimport",  "btn_pyuserexport",
    "btn_pyuserclear",     "btn_wbuserimport",  "btn_wbuserexport",
    "btn_wbuserclear",     "btn_py_import_txt", "import_py_demo"};

}  // namespace

std::vector<int> TabIconsAfterSelection(const std::vector<int>& icons, int selected) {
  std::vector<int> out;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    // Halving drops the selection bit, so 6 and 7 both give pair 3; for example, icons {4, 7, 2}
    // with page 0 selected become {5, 6, 2}.
    int k = icons[i] / 2;
    out.push_back(static_cast<int>(i) == selected ? 2 * k + 1 : 2 * k);
  }
  return out;
}

CMainDlg::CMainDlg(deployment::Deployer& deployer, QWidget* owner)
    : ui_toolkit::Dialog(kLayout, owner),
      deployer_(deployer),
      settings_(config::kMainWindowStores),
      controls_(root()) {
  // A layout that failed to load leaves no controls, so the timer, the handlers and the settings
  // are not set up at all.
  if (!loaded()) return;
  phrase_watch_.setInterval(kPhraseWatchMs);
  connect(&phrase_watch_, &QTimer::timeout, this, [this] { OnPhraseWatch(); });
  OnInitDialog();
}

CMainDlg::~CMainDlg() {
  try_.reset();  // the preview reads the settings objects
  settings_.ReleaseAll();
}

void CMainDlg::OnInitDialog() {
  // Set up first, so that the switch-key handlers' posts reach this window's thread.
  deferred_.Setup(this);
  tabs_ = Control<QTabWidget>("tab_main");
  ok_ = Control<QPushButton>("btn_ok");

  std::error_code ec;
  // The version label is filled only when the service path exists (a filesystem error counts as
  // absent); otherwise version_ stays empty and the feedback page is opened with an empty version.
  if (std::filesystem::exists(base::ServicePath(), ec)) {
    version_ = base::ServiceVersionText();
    Control<QLabel>("txt_version")
        ->setText(ui_toolkit::Resources::String("versiontxt") + QString::fromStdString(version_));
  }
  auto* imported = Control<QTreeWidget>("lv_py_txtimport");
  imported->setColumnWidth(0, 230);
  imported->setColumnWidth(1, 50);
  schema_ids_ = config::LoadSchemaIds(settings_);
  if (auto& prepare = TheMainDlgActions().prepare_imported_text) prepare(this);

  // Loading runs before any handler is connected, so filling the controls triggers no Changed, and
  // OK starts disabled until the user edits something.
  LoadSettings();
  ConnectCommands();
  ok_->setEnabled(false);
}

void CMainDlg::LoadSettings() {
  // The plain rows in the window's order, with the other settings where they belong.
  for (const config::SettingRow& row : config::kCatalogue) {
    // LoadRow records the loaded values in loaded_; its chk_punc_pair entry is what PendingFiles
    // and SaveAndRelease compare with the box to decide on the punctuation patch.
    config::LoadRow(row, controls_, settings_, &loaded_);
    const std::string_view control = row.control;
    if (control == "radio_tradition") {
      config::LoadCustomPhrases(controls_, settings_);
      // The phrase wish is kept for ChangeCustomPhrases and the custom-phrases dialog, which may
      // update it.
      phrase_wish_ = config::LoadPredefinedPhraseWish(settings_);
      config::LoadCandidateCount(controls_, settings_);
    } else if (control == "chk_error_clip") {
      config::LoadFontSize(controls_, settings_);
      // The two family lists differ in writing systems: the first adds Latin faces to the
      // simplified Chinese ones, and the second adds traditional Chinese ones.
      config::LoadFonts(
          controls_, settings_,
          FontFamilies({QFontDatabase::Latin, QFontDatabase::SimplifiedChinese}),
          FontFamilies({QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese}));
    }
  }
  // Switch keys and key bindings are read from the default store only.
  const config::ConfigRef defaults = settings_.Config(Store::kDefault);
  config::LoadSwitchKeys(controls_, defaults);
  // The mask at load time is kept so that SaveAndRelease writes a key-binding patch only when the
  // controls' mask differs from it.
  loaded_mask_ = config::LoadKeyBindings(controls_, defaults);
  scheme_id_ = config::LoadDoublePinyin(controls_, settings_);

  auto* hotkey_box = Control<QAbstractButton>("chk_ime_hotkey");
  auto* hotkey_field = Control<QWidget>("hotkey_ime");
  // Without a loader, both hotkey controls are disabled, with the not-available text as their
  // tooltip, so the user cannot edit a hotkey that was never loaded.
  if (auto& load = TheMainDlgActions().load_switch_hotkey) {
    load(this);
  } else {
    const QString not_yet = QString::fromUtf8(kMsgNotAvailableYet);
    hotkey_box->setEnabled(false);
    hotkey_box->setToolTip(not_yet);
    hotkey_field->setEnabled(false);
    hotkey_field->setToolTip(not_yet);
  }
}

void CMainDlg::ConnectCommands() {
  OnClick("btn_ok", [this] { Confirm(); });
  OnClick("btn_try", [this] { OpenPreview(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });

  // The plain rows.
  for (const config::SettingRow& row : config::kCatalogue) {
    // A row may name a second control in off_control, and both share one handler that passes
    // ChangeRow the clicked name. Null names and names absent from this layout are skipped.
    for (const char* name : {row.control, row.off_control}) {
      if (!name || !controls_.Has(name)) continue;
      OnClick(name, [this, name] {
        config::ChangeRow(name, controls_, settings_);
        // These two boxes also go through EnforceBarRule after their row has been changed.
        if (std::string_view(name) == "chk_hide_statusbar" ||
            std::string_view(name) == "chk_hide_languagebar") {
          config::EnforceBarRule(name, controls_);
        }
        Changed();
      });
    }
  }
  // The settings beside the table.
  OnClick("chk_fontname", [this] {
    config::ChangeFontBox(controls_, settings_);
    Changed();
  });
  OnClick("chk_fontsize", [this] {
    config::ChangeFontSizeBox(controls_, settings_);
    Changed();
  });
  // Connects a combo's index change to its change step followed by Changed. SetItems and Select in
  // WidgetControls block signals, so only the user's choices reach it.
  auto on_selection = [this](const char* name, std::function<void()> change) {
    connect(Control<QComboBox>(name), &QComboBox::currentIndexChanged, this,
            [this, change = std::move(change)] {
              change();
              Changed();
            });
  };
  on_selection("combo_candinum", [this] { config::ChangeCandidateCount(controls_, settings_); });
  on_selection("combo_fontsize", [this] { config::ChangeFontSizeList(controls_, settings_); });
  on_selection("combo_fontcn",
               [this] { config::ChangeFontList("combo_fontcn", controls_, settings_); });
  on_selection("combo_fonten",
               [this] { config::ChangeFontList("combo_fonten", controls_, settings_); });
  OnClick("chk_custom_phrase", [this] {
    config::ChangeCustomPhrases(controls_, settings_, phrase_wish_);
    Changed();
  });
  OnClick("radio_quanpin", [this] {
    config::ChooseFullPinyin(controls_, settings_);
    Changed();
  });
  OnClick("radio_shuangpin", [this] {
    config::ChooseDoublePinyin(controls_, settings_, &scheme_id_, true);
    Changed();
  });

  // Switch keys: the update runs once the click has settled the radios.
  std::vector<const char*> switch_controls(config::kSwitchKeyRadios.begin(),
                                           config::kSwitchKeyRadios.end());
  switch_controls.push_back(config::kCommitBox);
  for (const char* name : switch_controls) {
    OnClick(name, [this] {
      // Posting defers the update until the click has been handled, so UpdateSwitchKeys reads the
      // radios' final states. When Get gives no default store, only Changed runs.
      deferred_.Post([this] {
        if (config::CustomSettings* defaults = settings_.Get(Store::kDefault)) {
          config::UpdateSwitchKeys(controls_, *defaults);
        }
        Changed();
      });
    });
  }
  // Key bindings.
  for (QWidget* widget :
       ui_toolkit::ControlsInIdRange(root(), kFirstExclusionId, kLastExclusionId)) {
    // Only buttons in the id range take part, and other widgets there are skipped; the rule is
    // chosen by the clicked button's object name.
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button) continue;
    connect(button, &QAbstractButton::clicked, this, [this, button] {
      config::ApplyExclusionRule(button->objectName().toStdString(), controls_);
      Changed();
    });
  }

  // The switch hotkey.
  connect(Control<ui_toolkit::HotkeyEdit>("hotkey_ime"), &ui_toolkit::HotkeyEdit::hotkeyChanged,
          this, [this] { Changed(); });
  OnClick("chk_ime_hotkey", [this] {
    auto* field = Control<QWidget>("hotkey_ime");
    const bool on = controls_.IsChecked("chk_ime_hotkey");
    // The field follows the box: it is enabled and focused when the box is checked, and disabled
    // otherwise.
    field->setEnabled(on);
    if (on) field->setFocus();
    Changed();
  });

  // Dialogs and actions of other features.
  OnClick("btn_mohuyin", [this] {
    auto& open = TheMainDlgActions().fuzzy_pinyin;
    if (!open) return ShowNotAvailable(this);
    // Only a dialog result of 1 enables OK; any other result leaves the window unchanged.
    if (open(this, settings_) == 1) Changed();
  });
  OnClick("btn_shuangpin", [this] {
    auto& open = TheMainDlgActions().double_pinyin;
    if (!open) return ShowNotAvailable(this);
    if (open(this, settings_, &scheme_id_) == 1) Changed();
  });
  OnClick("btn_customphrase", [this] { OnCustomPhrases(); });
  OnClick("btn_setdefaultime", [this] {
    auto& make_default = TheMainDlgActions().set_default_input_method;
    if (!make_default) return ShowNotAvailable(this);
    make_default(this);
  });
  // Each control passes its own name, so one action serves all nine. The window does not call
  // Changed after them.
  for (const char* name : kDictionaryControls) {
    OnClick(name, [this, name] {
      auto& act = TheMainDlgActions().dictionary;
      if (!act) return ShowNotAvailable(this);
      act(this, name, schema_ids_);
    });
  }

  // The about page.
  OnClick("license_rime", [] { base::OpenThirdPartyLicense(); });
  OnClick("license_other", [] { base::OpenThirdPartyLicense(); });
  OnClick("btn_feedback", [this] {
    diagnostics::OpenFeedbackPage(ui_toolkit::Resources::String("feedbackurl").toStdString(),
                                  version_);
  });
  OnClick("link_vt_help", [] {
    platform::Shell().Open(ui_toolkit::Resources::String("userexperienceurl").toStdString());
  });
}

bool CMainDlg::SelectPage(const QString& page) {
  auto* widget = Find<QWidget>(page);
  // Find gives null for an unknown name, and indexOf gives -1 for a widget that is not a page of
  // the tab widget; both cases return false.
  int index = widget ? tabs_->indexOf(widget) : -1;
  if (index < 0) return false;
  tabs_->setCurrentIndex(index);
  return true;
}

void CMainDlg::Changed() {
  ok_->setEnabled(true);
  // Only a visible preview is refreshed; a hidden one gets the orientation again when OpenPreview
  // reopens it.
  if (try_ && try_->isVisible()) {
    try_->SetHorizontal(controls_.IsChecked("radio_hor"));
    try_->SettingsChanged();
  }
}

std::vector<preview::CustomFile> CMainDlg::PendingFiles() const {
  preview::WindowExtras extras;
  extras.controls = &controls_;
  extras.loaded_binding_mask = loaded_mask_;
  const bool paired = controls_.IsChecked("chk_punc_pair");
  // The pairing is set only when the box differs from its loaded value. For example, a loaded 0
  // with the box checked sets true, while a loaded 1 with the box checked leaves it unset.
  if (paired != (loaded_.Get("chk_punc_pair") != 0)) extras.punctuation_pairing = paired;
  return preview::PendingCustomFiles(settings_, extras);
}

void CMainDlg::OpenPreview() {
  // The preview box is created once and kept. A box whose layout failed to load is dropped, so the
  // next click tries again.
  if (!try_) {
    preview::CTryDlg::Options options;
    options.program = platform::ProgramDir() / "tovirinput-deployer";
    options.user_dir = config::EngineUserDataDir();
    options.shared_dir = config::EngineSharedDataDir();
    // This calls PendingFiles at each request, so the preview follows edits made after it was
    // opened.
    options.pending = [this] { return PendingFiles(); };
    try_ = std::make_unique<preview::CTryDlg>(std::move(options), this);
    if (!try_->loaded()) {
      try_.reset();
      return;
    }
  }
  try_->SetHorizontal(controls_.IsChecked("radio_hor"));
  try_->PlaceBeside(this);
  try_->show();
  try_->raise();
  try_->activateWindow();
  // The engine is started only when it is not already running, so reopening keeps a running
  // session.
  if (!try_->client().running()) try_->Start();
}

void CMainDlg::OnTabChanged(int index) {
  auto* bar = static_cast<ui_toolkit::SideTabWidget*>(tabs_)->sideBar();
  std::vector<int> icons;
  // Icon indexes are read for every tab, recomputed so that only the current page has its odd
  // icon, and written back.
  for (int i = 0; i < bar->count(); ++i) icons.push_back(bar->IconIndex(i));
  icons = TabIconsAfterSelection(icons, index);
  for (int i = 0; i < bar->count(); ++i) bar->SetIconIndex(i, icons[static_cast<std::size_t>(i)]);
}

void CMainDlg::OnCustomPhrases() {
  auto& open = TheMainDlgActions().custom_phrases;
  if (!open) return ShowNotAvailable(this);
  // The remembered phrase-file time is cleared before the dialog and checked after it. If one is
  // remembered then, the watch starts and polls every kPhraseWatchMs.
  dictionaries::ForgetPhraseFileTime();
  if (open(this, settings_, &phrase_wish_) == 1) Changed();
  if (dictionaries::RememberedPhraseFileTime()) phrase_watch_.start();
}

void CMainDlg::OnPhraseWatch() {
  const std::filesystem::path user_dir = config::EngineUserDataDir();
  // The watch stops when the user phrase file has no write time. It also stops once the file has
  // changed, which counts as a change for OK.
  if (!dictionaries::FileWriteTime(user_dir / dictionaries::kUserPhraseFile)) {
    phrase_watch_.stop();
    return;
  }
  if (dictionaries::PhraseFileChanged(user_dir)) {
    dictionaries::ForgetPhraseFileTime();
    phrase_watch_.stop();
    Changed();
  }
}

void CMainDlg::Confirm() {
  if (!ok_->isEnabled()) return;
  phrase_watch_.stop();
  if (try_) {
    try_->StopPreview();
    try_->hide();
  }
  // User rows are saved while loaded_ still holds the values from load time, before the stores are
  // saved and released.
  config::SaveUserRows(controls_, loaded_);
  SaveAndRelease();
  // SaveAndRelease has just set applied_, so the deployer is always passed true here.
  deployer_.Deploy(applied_);
  // Deployment errors do not keep the window open: they are listed under kMsgDeployFailed, one per
  // line, and the window still ends with 1.
  if (!deployer_.deploy_errors().empty()) {
    std::string text = kMsgDeployFailed;
    for (const std::string& line : deployer_.deploy_errors()) text += "\n" + line;
    platform::ShowMessage(text, "", platform::MbIcon::kError, platform::MbButtons::kOk, this);
  }
  done(1);
}

void CMainDlg::SaveAndRelease() {
  // With the default store come two patches, each written only on a real change: key bindings when
  // the mask differs from the loaded one, and punctuation pairing when the box differs from its
  // loaded value.
  if (config::CustomSettings* defaults = settings_.Get(Store::kDefault)) {
    if (config::BindingMask(controls_) != loaded_mask_) {
      config::WriteKeyBindingPatch(controls_, *defaults);
    }
    if (auto& save = TheMainDlgActions().save_switch_hotkey) save(this);
    defaults->Save();
    const bool paired = controls_.IsChecked("chk_punc_pair");
    if (paired != (loaded_.Get("chk_punc_pair") != 0)) {
      config::WritePunctuationPatch(paired);
    }
  }
  for (Store store : {Store::kTovirinput, Store::kPinyin, Store::kWubi, Store::kPinyinRules,
                      Store::kPinyinSchema}) {
    // Stores that Get does not give are skipped.
    if (config::CustomSettings* object = settings_.Get(store)) object->Save();
  }
  applied_ = true;
  ok_->setEnabled(false);
  // The imported word lists are applied after every store has been saved and before the stores are
  // released.
  if (auto& apply = TheMainDlgActions().apply_imported_text) apply(this);
  for (Store store : {Store::kTovirinput, Store::kPinyin, Store::kDefault, Store::kPinyinRules,
                      Store::kWubi, Store::kPinyinSchema}) {
    settings_.Release(store);
  }
}

void CMainDlg::OnCancel() {
  phrase_watch_.stop();
  // Nothing of the preview stays behind: its engine stops and its scratch folder goes.
  if (try_) {
    try_->StopPreview();
    try_->hide();
  }
  // Ends with 2 without saving anything.
  done(2);
}

}  // namespace settings_ui
