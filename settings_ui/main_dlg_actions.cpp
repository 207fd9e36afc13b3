#include "settings_ui/main_dlg_actions.h"

#include <filesystem>
#include <system_error>

namespace settings_ui {

MainDlgActions& TheMainDlgActions() {
  static MainDlgActions actions;
  return actions;
}

std::atomic<std::int64_t>& RecordedPhraseFileTime() {
  static std::atomic<std::int64_t> time{0};
  return time;
}

std::int64_t FileWriteTime(const std::string& path) {
  std::error_code ec;
  auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return 0;
  std::int64_t count = time.time_since_epoch().count();
  return count == 0 ? 1 : count;
}

}  // namespace settings_ui
