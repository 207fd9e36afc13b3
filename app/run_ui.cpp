// Opening the window a start asks for.
#include "app/run_ui.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "app/about_dlg.h"
#include "app/dispatch.h"
#include "app/display_scale.h"
#include "base/command_line.h"
#include "base/exit_codes.h"
#include "base/paths.h"
#include "config/engine.h"
#include "deployment/deployer.h"
#include "dictionaries/dictionary_actions.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "preview/try_dlg.h"
#include "settings_ui/main_dlg.h"
#include "settings_ui/wizard_dlg.h"
#include "spelling/mohuyin_dlg.h"
#include "spelling/scheme_actions.h"
#include "symbols/symbol_tip.h"
#include "symbols/symbols_dlg.h"
#include "ui_toolkit/application.h"
#include "ui_toolkit/resources.h"
#include "ui_toolkit/skin.h"
#include "windows_ime/main_dlg_entries.h"

namespace app {
namespace {

// Title of the symbols window.
constexpr char kSymbolsTitle[] = "符号大全";

int RunAbout() {
  const QString title = ui_toolkit::Resources::String("about_title");
  if (ui_toolkit::ActivateRunningWindow(title)) return 0;
  CAboutDlg about;
  if (!about.loaded()) return 1;
  about.exec();
  return 0;
}

// A "--scale" option sizes the symbols window for that scale whatever the screen's own
// resolution: Qt scales the window's content and size by that factor alone (not by the
// factor times the screen's ratio), and the images are then picked for it. Must run before
// the Qt application exists.
void ScaleWindowsForOption(const base::CommandLine& line) {
  std::optional<int> scale = ScaleFromOption(line.Option("--scale"));
  if (!scale) return;
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  setenv("QT_SCALE_FACTOR", std::to_string(*scale / 100.0).c_str(), 1);
}

int RunSymbols() {
  // Qt follows the screen's resolution by itself, so there is no awareness to declare.
  if (ui_toolkit::RaiseRunningWindow(kSymbolsTitle)) return 0;
  // Without the engine the window still works; the recently used list is then not kept.
  deployment::Deployer().Setup();
  int scale = SelectScale();
  symbols::CSymbolTipFactory::Install(scale);
  ui_toolkit::SetDisplayScale(scale);
  symbols::CSymbolsDlg window;
  if (!window.loaded()) return 1;
  window.exec();
  return 0;
}

// The preview box on the deployed state: an engine on a copy of the user data folder,
// started from this program; this process itself needs no engine.
int RunTry() {
  const QString title = ui_toolkit::Resources::String("try_title");
  if (ui_toolkit::RaiseRunningWindow(title)) return 0;
  preview::CTryDlg::Options options;
  options.program = platform::ExecutablePath();
  options.user_dir = base::UserDataDir();
  options.shared_dir = base::SharedDataDir();
  options.deployed_state = true;
  preview::CTryDlg window(std::move(options));
  if (!window.loaded()) return 1;
  window.Start();
  window.exec();
  return 0;
}

// Message when the engine has no levers module: no setting can be read or written.
constexpr char kMsgNoLevers[] = "输入法引擎缺少设置模块（levers），无法打开属性设置。";

// The settings windows read and write through the engine that the deployment family set
// up; without it (or its levers module) they say so and open nothing.
bool SettingsEngineReady() {
  if (config::EngineIsSetUp() && config::Levers()) return true;
  platform::ShowMessage(kMsgNoLevers, "", platform::MbIcon::kError);
  return false;
}

// The dialogs and system actions the settings windows open, which other parts provide.
void InstallSettingsActions() {
  spelling::InstallFuzzyPinyinAction();
  spelling::InstallSchemeActions();
  dictionaries::InstallMainDlgActions();
  windows_ime::InstallMainDlgActions();
}

int RunWizard() {
  if (!SettingsEngineReady()) return base::kExitEngineMissing;
  InstallSettingsActions();
  deployment::Deployer deployer;
  settings_ui::CWizardDlg window(deployer);
  if (!window.loaded()) return 1;
  window.exec();
  return 0;
}

int RunSettingsWindow() {
  if (!SettingsEngineReady()) return base::kExitEngineMissing;
  InstallSettingsActions();
  deployment::Deployer deployer;
  settings_ui::CMainDlg window(deployer);
  if (!window.loaded()) return 1;
  // "--page page_gaoji" opens the window on that page.
  const std::string page = base::TheCommandLine().Option("--page");
  if (!page.empty()) window.SelectPage(QString::fromStdString(page));
  window.exec();
  return 0;
}

}  // namespace

int SelectScale() {
  int dpi = 96;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Qt reports resolution per device-independent pixel; the screen's is that times the
    // pixel ratio.
    dpi = static_cast<int>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
  }
  return app::SelectScale(base::TheCommandLine(), dpi);
}

int RunUi(int flags) {
  if (!platform::HaveDisplay()) {
    std::cerr << "tovirinput-deployer: there is no display to show the window on\n";
    return 1;
  }
  // Relative paths of the windows' work start in the program folder.
  std::error_code ec;
  std::filesystem::current_path(platform::ProgramDir(), ec);

  const base::CommandLine& line = base::TheCommandLine();
  const bool symbols = line.command == "symbols" || line.command == "/symbols";
  if (symbols) ScaleWindowsForOption(line);
  ui_toolkit::Application application;
  if (line.command == "/about") return RunAbout();
  if (line.command == "/cfgwizard") return RunWizard();
  if (symbols) return RunSymbols();
  if (line.command == "/try") return RunTry();
  if (flags & kRunUiActivate) {
    ui_toolkit::ActivateRunningWindow(ui_toolkit::Resources::String("title"));
    return 0;
  }
  return RunSettingsWindow();
}

}  // namespace app
