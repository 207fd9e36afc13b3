// Test helper: holds the named mutex given as its argument, prints "held" (or "busy" /
// "failed") and then waits until it is killed or its stdin closes.
#include <unistd.h>

#include <cstdio>

#include "platform/named_mutex.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  platform::NamedMutex mutex;
  switch (mutex.Create(argv[1])) {
    case platform::NamedMutex::Outcome::kCreated:
      std::puts("held");
      break;
    case platform::NamedMutex::Outcome::kAlreadyExists:
      std::puts("busy");
      return 1;
    case platform::NamedMutex::Outcome::kFailed:
      std::puts("failed");
      return 1;
  }
  std::fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  return 0;
}
