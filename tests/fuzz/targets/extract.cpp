// Extraction of a package into a folder: whatever the package holds, nothing is written
// outside the target folder, and what is written inside is plain folders and files.
//
// The first input byte picks the entry path to extract; the rest is the package. The target
// folder lies in a sandbox folder that is also the working directory, so a file written by
// a relative path outside the target shows up in the sandbox too.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "skins/package.h"
#include "skins/smart_object.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Sandbox() {
  static const fs::path sandbox = [] {
    fs::path made = fuzz::ScratchFolder() / "sandbox";
    fs::create_directories(made);
    fuzz::Check(chdir(made.c_str()) == 0, "cannot enter the sandbox");
    return made;
  }();
  return sandbox;
}

// Every path below the sandbox, with what it is, checked; the target emptied.
void CheckAndClear(const fs::path& sandbox, const fs::path& target) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(sandbox, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path& path = it->path();
    auto relative = path.lexically_relative(target);
    fuzz::Check(!relative.empty() && *relative.begin() != "..", "written outside the target");
    auto status = fs::symlink_status(path);
    fuzz::Check(fs::is_directory(status) || fs::is_regular_file(status),
                "extraction made something other than a folder or a file");
    if (fs::is_regular_file(status)) {
      fuzz::Check(fs::file_size(path) <= skins::kMaxEntrySize, "a file beyond the entry limit");
    }
  }
  fuzz::Check(!error, "cannot walk the sandbox");
  fs::remove_all(target);
  fuzz::Check(fs::is_empty(sandbox), "something is left in the sandbox");
  // The sandbox's parent holds only the sandbox.
  for (const auto& entry : fs::directory_iterator(sandbox.parent_path())) {
    fuzz::Check(entry.path() == sandbox, "written beside the sandbox");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kPaths[] = {"", "images", "\\a\\b", "skin.xml"};
  if (size < 1) return 0;
  const char* path = kPaths[data[0] % std::size(kPaths)];
  const fs::path& sandbox = Sandbox();
  fs::path target = sandbox / "target";
  skins::CSmartPtr<skins::IDBParser> parser;
  if (skins::Succeeded(skins::CreateParser(data + 1, size - 1, parser.Receive()))) {
    parser->Extract(path, target.c_str());
  }
  CheckAndClear(sandbox, target);
  return 0;
}
