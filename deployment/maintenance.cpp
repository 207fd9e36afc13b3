/*
 * Brackets an engine data operation: the constructor starts it and the destructor falls back on
 * Finish(), which a caller may also call earlier.
 */
#include "deployment/maintenance.h"

namespace deployment {

MaintenanceScope::MaintenanceScope(const std::optional<std::string>& busy_message)
    : lock_(busy_message) {
  if (held() && client_.Connect()) client_.StartMaintenance();
}

MaintenanceScope::~MaintenanceScope() { Finish(); }

void MaintenanceScope::Finish() {
  // After an early Finish() the lock is no longer held, so the destructor does nothing.
  if (!held()) return;
  lock_.Release();
  if (client_.Connect()) client_.EndMaintenance();
  client_.Close();
}

}  // namespace deployment
