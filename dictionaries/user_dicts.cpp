/*
 * Backs up, restores and empties the user dictionaries through the engine's levers API, after the
 * user has picked a file or confirmed. Each operation first takes a deployment::MaintenanceScope
 * and stops without a message of its own when the scope is not held. It then makes one engine
 * call, calls Finish() on the scope, and only after that shows the success or failure box.
 * FailureText builds every failure message, and the dictionary names from ReadUserDictNames decide
 * which filter and backup name the file dialog offers.
 */
#include "dictionaries/user_dicts.h"

#include <filesystem>
#include <stdexcept>

#include "base/shared_ops.h"
#include "config/engine.h"
#include "config/engine_additions.h"
#include "config/rime_config.h"
#include "deployment/instance_mutex.h"
#include "deployment/maintenance.h"
#include "platform/message_box.h"

namespace dictionaries {

using platform::MbButtons;
using platform::MbIcon;

// When the "default" configuration cannot be opened, both names stay empty and the caller gets
// them that way.
UserDictNames ReadUserDictNames() {
  UserDictNames names;
  config::Config settings = config::Config::Open("default");
  if (settings.ok()) {
    settings.GetString("schema/pinyin", &names.pinyin);
    settings.GetString("schema/wubi", &names.wubi);
  }
  return names;
}

platform::FileDialogRequest UserDictFileRequest(const std::string& dict, UserDictOp op,
                                                const UserDictNames& names, const std::tm& today,
                                                void* owner) {
  // Any dict that is not the pinyin name, wubi or another, gets the "*.dict;*.txt" filter and the
  // 五笔 backup name.
  const bool pinyin = dict == names.pinyin;
  platform::FileDialogRequest request;
  request.owner = owner;
  request.save = op == UserDictOp::kExport;
  request.default_suffix = "dict";
  if (pinyin) {
    request.filters = {{"词库文件(*.dict)", "*.dict"}, {"全部文件(*.*)", "*.*"}};
  } else {
    request.filters = {{"词库文件(*.dict;*.txt)", "*.dict;*.txt"}, {"全部文件(*.*)", "*.*"}};
  }
  if (op == UserDictOp::kExport) {
    // "%Y-%m-%d" takes 10 characters plus the terminator for a four-digit year, so 16 bytes are
    // enough. The pinyin name is then 拼音词库备份 followed by YYYY-MM-DD.
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &today);
    request.file_name = std::string(pinyin ? "拼音词库备份" : "五笔词库备份") + date;
  }
  return request;
}

std::string FailureText(const char* verb, const std::string& error) {
  // An empty error gives "<verb>失败!"; otherwise the engine's text follows on the next line after
  // the verb.
  return error.empty() ? base::FormatText(kMsgFailed, verb)
                       : base::FormatText(kMsgFailedWithError, verb, error.c_str());
}

void ExportOrImportUserDict(const std::string& dict, UserDictOp op, const UserDictNames& names,
                            void* owner) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const auto path =
      platform::FileDialogs().Show(UserDictFileRequest(dict, op, names, today, owner));
  if (!path) return;
  std::error_code ec;
  // Only an import needs an existing file, since an export may name a new one. A check that fails
  // with an error code also counts as missing.
  if (op == UserDictOp::kImport && !std::filesystem::exists(*path, ec)) {
    platform::ShowMessage(kMsgFileMissing, "", MbIcon::kError, MbButtons::kOk, owner);
    return;
  }
  deployment::MaintenanceScope scope(deployment::kMsgSystemBusy);
  if (!scope.held()) return;
  // The result stays -1 when no levers API is available or the call throws, so both cases report
  // failure. A returned 0 is also a failure, and only a thrown exception supplies error text.
  int result = -1;
  std::string error;
  if (RimeLeversApi* levers = config::Levers()) {
    try {
      result = op == UserDictOp::kExport ? levers->export_user_dict(dict.c_str(), path->c_str())
                                         : levers->import_user_dict(dict.c_str(), path->c_str());
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  scope.Finish();
  if (result < 1) {
    platform::ShowMessage(FailureText(op == UserDictOp::kExport ? kVerbExport : kVerbImport, error),
                          "", MbIcon::kError, MbButtons::kOk, owner);
  } else {
    platform::ShowMessage(kMsgOperationDone, "", MbIcon::kInformation, MbButtons::kOk, owner);
  }
}

void ClearUserDictionary(const std::string& dict, void* owner) {
  if (platform::ShowMessage(kMsgConfirmClear, kConfirmTitle, MbIcon::kWarning, MbButtons::kYesNo,
                            owner) != platform::MbResult::kYes) {
    return;
  }
  // The service lets go of the dictionary before it is emptied: a dictionary the service
  // holds open cannot be emptied, and that failure is reported instead of a success.
  deployment::MaintenanceScope scope(deployment::kMsgSystemBusy);
  if (!scope.held()) return;
  const int removed = config::LeversAdditions()->clear_user_dict(dict.c_str());
  scope.Finish();
  // Only a negative return is a failure; clearing a dictionary that removes 0 entries still
  // reports success.
  if (removed < 0) {
    platform::ShowMessage(FailureText(kVerbClear, ""), "", MbIcon::kError, MbButtons::kOk, owner);
  } else {
    platform::ShowMessage(kMsgOperationDone, "", MbIcon::kInformation, MbButtons::kOk, owner);
  }
}

}  // namespace dictionaries
