/*
 * Holds the deployer lock while the service is told of maintenance; Finish, called directly or
 * from the destructor, ends it once, releasing the lock first.
 */
#include "app/maintenance.h"

namespace app {

MaintenanceScope::MaintenanceScope(const std::string& busy_message) : lock_(busy_message) {
  if (!held()) {
    finished_ = true;
    return;
  }
  if (client_.Connect()) client_.StartMaintenance();
}

MaintenanceScope::~MaintenanceScope() { Finish(); }

void MaintenanceScope::Finish() {
  if (finished_) return;
  finished_ = true;
  lock_.Release();
  if (client_.Connect()) client_.EndMaintenance();
  client_.Close();
}

}  // namespace app
