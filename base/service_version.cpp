/*
 * Locates the service executable in the program folder and formats its file version, giving empty
 * text when no version can be read.
 */
#include "base/service_version.h"

#include "platform/file_version.h"
#include "platform/paths.h"

namespace base {

std::filesystem::path ServicePath() { return platform::ProgramDir() / kServiceExecutable; }

std::string ServiceVersionText() {
  auto version = platform::ReadFileVersion(ServicePath());
  return version ? platform::FormatFileVersion(*version) : std::string();
}

}  // namespace base
