/*
 * Loads the windows module beside the program at most once per process and hands out its two entry
 * points. RunWindows opens windows through it, and the message box shows on it when a display
 * exists, otherwise on the console. A load failure is kept and reported to every later caller.
 */
#include "app/windows_module.h"

#include <dlfcn.h>

#include <iostream>
#include <mutex>

#include "platform/display.h"
#include "platform/paths.h"

namespace app {
namespace {

struct LoadState {
  std::once_flag once;
  WindowsModule module;
  bool loaded = false;
  std::string error;
};

LoadState& State() {
  static LoadState* state = new LoadState;  // used until exit, also by late messages
  return *state;
}

void Load(LoadState& state) {
  std::string path = (platform::ProgramDir() / kWindowsModuleFile).string();
  // Never unloaded: Qt keeps its objects and threads until the process ends.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    // dlerror may give nothing, in which case the message names the path instead.
    state.error = reason ? reason : path + ": cannot be loaded";
    return;
  }
  state.module.run_ui = reinterpret_cast<int (*)(int)>(dlsym(handle, kRunUiEntry));
  state.module.message_boxes =
      reinterpret_cast<platform::IMessageBox* (*)()>(dlsym(handle, kMessageBoxesEntry));
  // Both entry points are needed; a file missing either one is refused, and loaded stays false.
  if (!state.module.run_ui || !state.module.message_boxes) {
    state.error = path + ": not a windows module of this program";
    return;
  }
  state.loaded = true;
}

}  // namespace

const WindowsModule* LoadWindowsModule(std::string* error) {
  LoadState& state = State();
  // call_once makes concurrent first callers wait for a single load. Its outcome, success or
  // error, is then reused without retrying.
  std::call_once(state.once, [&state] { Load(state); });
  if (!state.loaded && error) *error = state.error;
  return state.loaded ? &state.module : nullptr;
}

int RunWindows(int flags) {
  std::string error;
  const WindowsModule* module = LoadWindowsModule(&error);
  if (!module) {
    std::cerr << "tovirinput-deployer: the windows cannot be opened: " << error << '\n';
    return 1;
  }
  return module->run_ui(flags);
}

platform::MbResult WindowsModuleMessageBox::Show(const platform::MessageBoxRequest& request) {
  if (platform::HaveDisplay()) {
    if (const WindowsModule* module = LoadWindowsModule()) {
      return module->message_boxes()->Show(request);
    }
  }
  return platform::ConsoleMessageBox().Show(request);
}

}  // namespace app
