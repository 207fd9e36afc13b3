// Replacing a file's content so that readers see either the old or the new file.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Writes `content` to a temporary file beside `path`, flushes it to disk and renames it
// over `path`. On failure the old file is untouched and the temporary file is removed.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace platform
