#include "platform/file_dialog.h"

namespace platform {
namespace {

// Without a display nobody can pick a file.
class NoFileDialogs : public IFileDialogs {
 public:
  std::optional<std::string> Show(const FileDialogRequest&) override { return std::nullopt; }
};

IFileDialogs* g_dialogs = nullptr;

}  // namespace

IFileDialogs& FileDialogs() {
  static NoFileDialogs none;
  return g_dialogs ? *g_dialogs : none;
}

void SetFileDialogs(IFileDialogs* dialogs) { g_dialogs = dialogs; }

}  // namespace platform
