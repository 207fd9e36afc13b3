// The engine of a preview test process: the shipped data as shared data and one deployed
// user folder that no test writes to (the preview must not), and a preview client on it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "preview/preview_client.h"

namespace preview_test {

// The user folder of this process, deployed once over the shipped data, with the engine
// of this process set up on it (so that settings objects can be made).
const std::filesystem::path& UserDir();
// The folder scratch folders are made in (TMPDIR of this process).
const std::filesystem::path& TempFolder();

// Every file under `dir` with its content and modification time in nanoseconds.
struct FileState {
  std::string content;
  long long mtime_ns = 0;
  bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> FolderState(const std::filesystem::path& dir);

// Starts a preview on the user folder with these pending files and waits for it to open.
bool StartPreview(preview::PreviewClient& client, const std::vector<preview::CustomFile>& files,
                  bool keep_deployed = false);
// The reply to the last request of kind `op`; a failed reply when none came in time.
preview::Snapshot Await(preview::PreviewClient& client, preview::Request::Op op);
// The candidates of the current page after typing `keys` into a cleared composition.
std::vector<std::string> TypePage(preview::PreviewClient& client, const std::string& keys);

std::vector<std::string> Texts(const preview::Snapshot& snapshot);
bool Contains(const std::vector<std::string>& list, const std::string& item);

}  // namespace preview_test
