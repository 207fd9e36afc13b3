// A process that installs the crash hand-off and then dies the way it is told:
//
//   tovir_crash_child MODE REPORTER [ARGUMENT...]
//
// REPORTER is the reporter's path, or "-" for the default one beside the executable.
// MODE: segv (a write to address 0x1234), abort, throw (an exception nobody catches),
// trap (a breakpoint), fpe (an integer division by zero), overflow (endless recursion),
// thread_segv (the fault on a second thread, whose id goes to stdout first), twice (two
// installations, their results on stdout, then a normal exit).
// With the prefix "previous_" the process first installs handlers of its own for SIGSEGV
// and SIGTRAP, which end it with exit code 42.
// When TOVIR_TICKER_FILE is set, a second thread keeps writing a growing count into that
// file, and the fault comes once the count has started.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "diagnostics/crash_handoff.h"

namespace {

std::atomic<bool> ticking{false};

void Tick(const char* file) {
  FILE* out = std::fopen(file, "w");
  if (out == nullptr) std::abort();
  for (unsigned long count = 1;; ++count) {
    std::rewind(out);
    std::fprintf(out, "%lu\n", count);
    std::fflush(out);
    ticking = true;
    usleep(1000);
  }
}

void PreviousHandler(int) { _exit(42); }

volatile int sink = 0;
volatile bool deeper = true;  // always true; the compiler cannot know
int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return (deeper ? Recurse(depth + 1) : 0) + frame[0];
}

void Fault(const std::string& mode) {
  if (mode == "segv") {
    *reinterpret_cast<volatile int*>(0x1234) = 1;
  } else if (mode == "abort") {
    std::abort();
  } else if (mode == "throw") {
    throw std::runtime_error("nobody catches this");
  } else if (mode == "trap") {
    raise(SIGTRAP);
  } else if (mode == "fpe") {
    volatile int zero = 0;
    volatile int seven = 7;  // 1 / x needs no division instruction, 7 / x does
    sink = seven / zero;
  } else if (mode == "overflow") {
    sink = Recurse(0);
  } else if (mode == "thread_segv") {
    std::thread([] {
      std::printf("%ld\n", static_cast<long>(syscall(SYS_gettid)));
      std::fflush(stdout);
      *reinterpret_cast<volatile int*>(0x1234) = 1;
    }).join();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  const char* reporter = std::strcmp(argv[2], "-") == 0 ? nullptr : argv[2];
  if (mode.rfind("previous_", 0) == 0) {
    mode = mode.substr(9);
    signal(SIGSEGV, PreviousHandler);
    signal(SIGTRAP, PreviousHandler);
  }
  auto& handoff = diagnostics::CrashHandOff::Instance();
  std::uint32_t first = handoff.Install(nullptr, "deployer", 0, reporter);
  if (mode == "twice") {
    std::uint32_t second = handoff.Install("other", "labels", 0, reporter);
    std::printf("%08x %08x\n", first, second);
    return 0;
  }
  if (first != 0) return 3;
  if (const char* ticker = std::getenv("TOVIR_TICKER_FILE")) {
    std::thread(Tick, ticker).detach();
    while (!ticking) usleep(1000);
  }
  Fault(mode);
  return 4;  // the fault did not happen
}
