/*
 * Connects the settings window's dictionary hooks to the dictionary features by filling the shared
 * MainDlgActions with lambdas: the custom phrase dialog, the dictionary page's controls, and
 * preparing and applying imported word lists. The prepare hook creates a CPyImportedTextAdapter
 * for the owner window; the apply hook and the import button later look it up through
 * CPyImportedTextAdapter::Of(owner) and do nothing when that yields null. UserDir and SharedDir
 * use the engine's folders and fall back to the base paths when the engine reports an empty one.
 */
#include "dictionaries/dictionary_actions.h"

#include <optional>
#include <string_view>

#include "base/paths.h"
#include "config/engine.h"
#include "dictionaries/imported_text_adapter.h"
#include "dictionaries/phrase_dlgs.h"
#include "dictionaries/user_dicts.h"
#include "settings_ui/main_dlg.h"
#include "settings_ui/main_dlg_actions.h"
#include "ui_toolkit/resources.h"

namespace dictionaries {
namespace {

// The dictionary page's controls and what they do with the schema ids.
void OnDictionaryControl(QWidget* owner, std::string_view control, const config::SchemaIds& ids) {
  // The buttons below point into this object, which lives until the function returns.
  const UserDictNames names{ids.pinyin, ids.wubi};
  struct UserDictButton {
    std::string_view control;
    const std::string* dict;
    std::optional<UserDictOp> op;  // nothing: clear
  };
  const UserDictButton buttons[] = {
      {"btn_pyuserexport", &names.pinyin, UserDictOp::kExport},
      {"btn_pyuserimport", &names.pinyin, UserDictOp::kImport},
      {"btn_pyuserclear", &names.pinyin, std::nullopt},
      {"btn_wbuserexport", &names.wubi, UserDictOp::kExport},
      {"btn_wbuserimport", &names.wubi, UserDictOp::kImport},
      {"btn_wbuserclear", &names.wubi, std::nullopt},
  };
  // The first entry whose control matches handles it and ends the call. For example,
  // "btn_wbuserclear" matches the sixth entry, whose op is empty, so ClearUserDictionary runs on
  // names.wubi.
  for (const UserDictButton& button : buttons) {
    if (button.control != control) continue;
    if (button.op) {
      ExportOrImportUserDict(*button.dict, *button.op, names, owner);
    } else {
      ClearUserDictionary(*button.dict, owner);
    }
    return;
  }
  // Reached only when none of the six buttons matched; an unknown control does nothing.
  if (control == "btn_sysdict_restore") {
    RestoreSystemWords(UserDir(), owner);
  } else if (control == "btn_py_import_txt") {
    if (CPyImportedTextAdapter* adapter = CPyImportedTextAdapter::Of(owner)) adapter->Import();
  } else if (control == "import_py_demo") {
    CNotepadDialog guide(ui_toolkit::Resources::String("import_py_guide"), owner);
    // The guide dialog runs only if its text loaded.
    if (guide.loaded()) guide.exec();
  }
}

}  // namespace

std::filesystem::path UserDir() {
  const std::string dir = config::EngineUserDataDir();
  // An empty engine folder means the engine has none, so the base path is used.
  return dir.empty() ? std::filesystem::path(base::UserDataDir()) : std::filesystem::path(dir);
}

std::filesystem::path SharedDir() {
  const std::string dir = config::EngineSharedDataDir();
  return dir.empty() ? std::filesystem::path(base::SharedDataDir()) : std::filesystem::path(dir);
}

void InstallMainDlgActions(const std::filesystem::path& compile_program) {
  settings_ui::MainDlgActions& actions = settings_ui::TheMainDlgActions();
  // Returns the dialog's exec result, or 2 when the dialog failed to load; `wish` is handed
  // through to the dialog.
  actions.custom_phrases = [](QWidget* owner, config::SettingsObjects& settings, int* wish) {
    CCustomPhraseDlg dialog(UserDir(), SharedDir(), settings.Get(config::Store::kDefault), wish,
                            owner);
    return dialog.loaded() ? dialog.exec() : 2;
  };
  actions.dictionary = [](QWidget* owner, const std::string& control,
                          const config::SchemaIds& ids) {
    OnDictionaryControl(owner, control, ids);
  };
  // The path is captured by value, so the hook keeps its own copy after InstallMainDlgActions
  // returns.
  actions.prepare_imported_text = [compile_program](QWidget* owner) {
    std::string pinyin;
    // The open main window's schema id is preferred; other owners fall back to the stored user
    // dictionary names.
    if (auto* window = qobject_cast<settings_ui::CMainDlg*>(owner)) {
      pinyin = window->schemaIds().pinyin;
    } else {
      pinyin = ReadUserDictNames().pinyin;
    }
    // The adapter is not kept here; the other hooks find it again through Of(owner).
    new CPyImportedTextAdapter(owner, UserDir(), pinyin, compile_program);
    PrepareImportsWorkspace(UserDir(), pinyin);
  };
  actions.apply_imported_text = [](QWidget* owner) {
    if (CPyImportedTextAdapter* adapter = CPyImportedTextAdapter::Of(owner)) adapter->Apply();
  };
}

}  // namespace dictionaries
