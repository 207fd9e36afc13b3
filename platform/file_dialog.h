// The system's open and save file dialogs.
//
// The program asks for files through FileDialogs(). The UI installs a window-based
// implementation; without one every dialog counts as cancelled. Tests install one that
// records the request and answers with a path.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct FileDialogRequest {
  void* owner = nullptr;       // the owning window
  bool save = false;           // a save dialog (asks before overwriting) instead of an open one
  std::string initial_dir;     // empty: the user's desktop folder
  std::string file_name;       // the name offered at first
  std::string default_suffix;  // added when the user types a name without one, e.g. "dict"
  // Description and patterns ("*.dict;*.txt") of each filter, in order.
  std::vector<std::pair<std::string, std::string>> filters;
};

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> Show(const FileDialogRequest& request) = 0;
};

IFileDialogs& FileDialogs();
// Puts `dialogs` in place (not owned); nullptr restores the one that always cancels.
void SetFileDialogs(IFileDialogs* dialogs);

}  // namespace platform
