// Test helper: writes COUNT dword values named "<prefix><i>" under one key, each through
// its own read-change-save cycle: tovir_registry_writer PREFIX COUNT.
#include <cstdlib>
#include <string>

#include "platform/registry.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string prefix = argv[1];
  int count = std::atoi(argv[2]);
  auto registry = platform::Registry::Default();
  for (int i = 0; i < count; ++i) {
    if (!registry.SetValue(platform::Hive::kCurrentUser, "Software\\Race",
                           prefix + std::to_string(i), platform::RegValue::Dword(i))) {
      return 1;
    }
  }
  return 0;
}
