// The version of the input method service beside the program, which is also the version of
// the whole distribution.
#pragma once

#include <filesystem>
#include <string>

namespace base {

// File name of the input method service in the program folder.
inline constexpr const char kServiceExecutable[] = "TovirInputService.exe";

// The service's path: kServiceExecutable in the program folder.
std::filesystem::path ServicePath();

// The service's file version as "major.minor.build.revision"; empty when the file or its
// version resource is missing.
std::string ServiceVersionText();

}  // namespace base
