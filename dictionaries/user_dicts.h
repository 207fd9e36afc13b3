// Backup, restore and clearing of the two user dictionaries (pinyin and wubi) from the
// dictionary page of the settings window.
#pragma once

#include <ctime>
#include <string>

#include "platform/file_dialog.h"

namespace dictionaries {

inline constexpr const char kMsgOperationDone[] = "操作成功";
inline constexpr const char kMsgFileMissing[] = "文件不存在";
inline constexpr const char kMsgFailed[] = "%s失败!";
inline constexpr const char kMsgFailedWithError[] = "%s失败，错误信息：\n%s";
inline constexpr const char kVerbExport[] = "导出";
inline constexpr const char kVerbImport[] = "导入";
inline constexpr const char kVerbClear[] = "清空";
inline constexpr const char kMsgConfirmClear[] =
    "此操作将清空用户词库\n如有需要请先备份\n\n是否继续清空词库？";
inline constexpr const char kConfirmTitle[] = "确认";

// The user dictionaries' names: "schema/pinyin" and "schema/wubi" of the deployed "default"
// configuration (the schema ids, which name their user dictionaries).
struct UserDictNames {
  std::string pinyin;
  std::string wubi;
};
UserDictNames ReadUserDictNames();

enum class UserDictOp { kExport, kImport };

// The file dialog of an export or import of `dict`: the pinyin filter when `dict` is the
// pinyin dictionary, the wubi one otherwise; an export offers "<拼音|五笔>词库备份" with the
// date `today` ("%Y-%m-%d").
platform::FileDialogRequest UserDictFileRequest(const std::string& dict, UserDictOp op,
                                                const UserDictNames& names, const std::tm& today,
                                                void* owner);

// The failure message of an export or import that returned `result` (below 1), with the
// engine's error text when it threw one.
std::string FailureText(const char* verb, const std::string& error);

// Lets the user pick a file and exports `dict` into it or imports it into `dict`, under the
// deployer mutex with the service told before and after; tells the user how it went.
void ExportOrImportUserDict(const std::string& dict, UserDictOp op, const UserDictNames& names,
                            void* owner);

// Asks, then empties `dict` under the deployer mutex, the service told before and after;
// tells the user whether the dictionary could be emptied.
void ClearUserDictionary(const std::string& dict, void* owner);

}  // namespace dictionaries
