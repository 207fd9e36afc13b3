/*
 * Reports on stderr a mode this build lacks and yields kExitNotAvailable.
 */
#include "base/exit_codes.h"

#include <iostream>

namespace base {

int NotAvailable(const char* what) {
  std::cerr << "tovirinput-deployer: " << what << " is not available in this build yet\n";
  return kExitNotAvailable;
}

}  // namespace base
