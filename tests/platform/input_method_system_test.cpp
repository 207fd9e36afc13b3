/*
 * Checks that a keyboard layout loads only from exactly eight hexadecimal digits, in either case,
 * and that only a load that succeeds creates the KeyboardLayouts key under the system record key
 * in the current-user hive.
 */
#include "platform/input_method_system.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/support/test_env.h"

namespace {

using testing_support::ScopedTestEnv;

// A layout is named by exactly eight hexadecimal digits; anything else loads nothing and
// records nothing.
TEST(InputMethodSystemTest, LoadKeyboardLayoutTakesOnlyEightHexDigits) {
  // Upper digits of zero give a handle that repeats the lower half: "00000804" loads as
  // 0x08040804. Every other case expects 0 and no record.
  struct {
    const char* name;
    std::uint32_t handle;
  } cases[] = {
      {"E0200804", 0xE0200804u},
      {"e0200804", 0xE0200804u},
      {"00000804", 0x08040804u},
      {"00000000", 0},
      {"E020080", 0},
      {"E02008040", 0},
      {"0x200804", 0},
      {"E020080G", 0},
      {"+0200804", 0},
      {"-0200804", 0},
      {" 0200804", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    ScopedTestEnv env;
    EXPECT_EQ(platform::LoadKeyboardLayout(c.name, platform::kKlfReorder), c.handle) << c.name;
    const bool recorded = platform::Registry::Default().KeyExists(
        platform::Hive::kCurrentUser,
        std::string(platform::kSystemRecordKey) + "\\KeyboardLayouts");
    EXPECT_EQ(recorded, c.handle != 0) << c.name;
  }
}

}  // namespace
