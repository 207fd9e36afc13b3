// A small catalogue for the window tests, written as the program folder's
// "data/symbols.dat".
#pragma once

#include <filesystem>
#include <optional>

#include "platform/paths.h"
#include "tests/support/test_env.h"

namespace testing_support {

// Category "甲": α (0,0), β (2,0), Ω (0,1); category "乙": ① (0,0), ② (1,0). The names hold
// ASCII words, so a test can type a search.
inline constexpr char kFixtureCatalogue[] = R"({"符号": {
  "甲": {"a": {"name": "alpha 阿尔法", "value": "α", "xIndex": "0", "yIndex": "0"},
         "b": {"name": "beta 贝塔", "value": "β", "xIndex": "2", "yIndex": "0"},
         "o": {"name": "Omega 欧米伽", "value": "Ω", "xIndex": "0", "yIndex": "1"}},
  "乙": {"n1": {"name": "circled one 带圈数字1", "value": "①", "xIndex": "0", "yIndex": "0"},
         "n2": {"name": "circled two 带圈数字2", "value": "②", "xIndex": "1", "yIndex": "0"}}}})";

// A program folder of the test's own holding the fixture catalogue.
class FixtureProgramFolder {
 public:
  FixtureProgramFolder() {
    std::filesystem::create_directories(dir_.path() / "data");
    WriteFile(dir_.path() / "data" / "symbols.dat", kFixtureCatalogue);
    platform::SetProgramDirForTesting(dir_.path());
  }
  ~FixtureProgramFolder() { platform::SetProgramDirForTesting(std::nullopt); }

 private:
  TempDir dir_;
};

}  // namespace testing_support
