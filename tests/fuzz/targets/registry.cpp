// The registry hive file parser: a text it accepts is written back as a text that parses to
// the same hive, and writing that hive again gives the same text.
#include <string>

#include "platform/registry.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::RegistryHive hive;
  std::string error;
  if (!hive.Parse(fuzz::AsText(data, size), &error)) {
    fuzz::Check(!error.empty(), "a refused hive without a reason");
    return 0;
  }
  std::string written = hive.Serialize(platform::Hive::kCurrentUser);
  platform::RegistryHive again;
  fuzz::Check(again.Parse(written, &error), "a written hive does not parse");
  fuzz::Check(again.Serialize(platform::Hive::kCurrentUser) == written,
              "a written hive reads back different");
  return 0;
}
