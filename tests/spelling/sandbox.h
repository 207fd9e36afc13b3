// The engine of the spelling tests: the shipped data as shared data and one user folder
// that every test empties first, and typing into a session over what was deployed there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/shipped_sandbox.h"

namespace spelling {

namespace fs = std::filesystem;

// The engine of this process over the shipped data, with one user folder that every test
// empties first; every spelling test of this executable shares it.
using Sandbox = testing_support::ShippedDataSandbox;

// The first candidates after typing `keys` into the pinyin schema.
inline std::vector<std::string> Type(const std::string& keys) {
  auto result =
      testing_support::RunProgram({TOVIR_TYPE_KEYS_PATH, Sandbox::Get().user_dir().string(),
                                   TOVIR_DATA_DIR, "vexo_pinyin", keys});
  return testing_support::OutputLines(result.out);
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
