// The engine of the spelling tests: the shipped data as shared data and one user folder
// that every test empties first, and typing into a session over what was deployed there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "deployment/deployer.h"
#include "tests/support/run_program.h"
#include "tests/support/ui_support.h"

namespace spelling {

namespace fs = std::filesystem;

// The engine of this process over the shipped data, with one user folder that every test
// empties first (librime keeps the folders of its first set-up).
class Sandbox {
 public:
  static Sandbox& Get() {
    static Sandbox* sandbox = new Sandbox;  // lives as long as the engine
    return *sandbox;
  }
  const fs::path& user_dir() const { return user_dir_; }
  void Reset() {
    std::error_code ec;
    fs::remove_all(user_dir_, ec);
    fs::create_directories(user_dir_);
  }

 private:
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "tovir-spelling-").string() + "XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    user_dir_ = root_ / "user";
    fs::create_directories(root_ / "log");
    fs::create_directories(user_dir_);
    testing_support::ScopedEnvVar tmpdir("TMPDIR", (root_ / "log").string());
    if (!deployment::Deployer().Setup(user_dir_.string(), TOVIR_DATA_DIR)) {
      throw std::runtime_error("the engine cannot be set up");
    }
    atexit([] {
      std::error_code ec;
      fs::remove_all(Get().root_, ec);
    });
  }
  fs::path root_;
  fs::path user_dir_;
};

// The first candidates after typing `keys` into the pinyin schema.
inline std::vector<std::string> Type(const std::string& keys) {
  auto result =
      testing_support::RunProgram({TOVIR_TYPE_KEYS_PATH, Sandbox::Get().user_dir().string(),
                                   TOVIR_DATA_DIR, "vexo_pinyin", keys});
  std::vector<std::string> lines;
  std::string line;
  for (char c : result.out) {
    if (c != '\n') {
      line += c;
    } else {
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

// Each of `typed` (keys, word): the keys give the word among the first candidates.
inline void ExpectTyped(const std::vector<std::pair<const char*, const char*>>& typed) {
  for (const auto& [keys, word] : typed) {
    const auto candidates = Type(keys);
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), word), candidates.end())
        << keys << " should give " << word << ", gave " << testing::PrintToString(candidates);
  }
}

}  // namespace spelling
