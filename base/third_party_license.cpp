#include "base/third_party_license.h"

#include "platform/paths.h"
#include "platform/shell.h"

namespace base {

void OpenThirdPartyLicense() {
  platform::Shell().Open((platform::ProgramDir() / kThirdPartyLicenseFile).string());
}

}  // namespace base
