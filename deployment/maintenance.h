// The frame of every operation that rewrites engine data: the deployer lock, and the
// service told before and after.
#pragma once

#include <optional>
#include <string>

#include "deployment/instance_mutex.h"
#include "service_link/vexo_client.h"

namespace deployment {

// Takes the deployer lock (see DeployerLock for `busy_message`); when it is held, connects
// to the service and sends START_MAINTENANCE. Finish() closes the deployer mutex first and
// then sends END_MAINTENANCE (connecting again when the first attempt failed), so that the
// service no longer sees the operation running when it hears the end. The destructor
// finishes an unfinished scope.
class MaintenanceScope {
 public:
  explicit MaintenanceScope(const std::optional<std::string>& busy_message);
  ~MaintenanceScope();
  MaintenanceScope(const MaintenanceScope&) = delete;
  MaintenanceScope& operator=(const MaintenanceScope&) = delete;

  // Whether the lock is held and the operation may run; false again after Finish().
  bool held() const { return lock_.held(); }
  // Does nothing when the lock is not held (never was, or the scope finished already).
  void Finish();

 private:
  DeployerLock lock_;
  vexo::Client client_;
};

}  // namespace deployment
