// Replacing a file's content so that readers see either the old or the new file.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Writes `content` to a temporary file "<path>.tmp.<pid>" beside `path`, flushes it to disk
// and renames it over `path`. The new file gets `mode` (less the umask). On failure the old
// file is untouched and the temporary file is removed.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         unsigned mode = 0600);

// The temporary file WriteFileAtomically uses for `path` in this process.
std::filesystem::path TemporaryFileFor(const std::filesystem::path& path);

// Removes what a write killed before its rename left behind: the files "<path>.tmp.<pid>"
// whose process no longer runs.
void RemoveLeftoverTemporaries(const std::filesystem::path& path);
// The same for every "<name>.tmp.<pid>" in `folder`.
void RemoveLeftoverTemporariesIn(const std::filesystem::path& folder);

}  // namespace platform
