// Helpers the fuzz targets share. A finding is a crash: Check aborts with the broken
// invariant, so that libFuzzer (and the replay driver) report the input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// Aborts with `what` on stderr when `condition` does not hold.
void Check(bool condition, const char* what);

// A folder of this process under the system's temporary folder, made on first use and
// removed at exit.
const std::filesystem::path& ScratchFolder();

// Points HOME and the XDG folders at folders under ScratchFolder, so that whatever a target
// touches of the user's files stays in the scratch folder.
void IsolateUserFolders();

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
