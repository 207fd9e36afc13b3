/*
 * Checks the crash hand-off end to end: each TEST_F spawns the crash child with a mode and a
 * reporter path, waits for it, and then inspects the files the reporter wrote under the
 * TOVIR_CRASH_OUT folder. The reporter receives only a --smname argument naming a shared-memory
 * section, and it copies that section's bytes to a file named record. Get32 and Text16 decode that
 * file at the field offsets of crash_record. The environment set in SetUp reaches the reporter
 * because Run passes environ to the child. The plain TESTs cover naming, the signal-to-code
 * mapping and UTF-16 text filling without spawning anything.
 */
#include "diagnostics/crash_handoff.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shared_memory.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace diagnostics {
namespace {

namespace fs = std::filesystem;
using namespace crash_record;
using testing_support::ReadFile;

// Reads four bytes at `at` as a little-endian unsigned value, shifting the last byte in first so
// it ends on top; bytes 34 12 00 00 give 0x1234. At least four bytes must follow `at`.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// UTF-16 text of the record at `at`, up to its terminator, as UTF-16 units.
std::u16string Text16(const std::string& bytes, std::size_t at, std::size_t units) {
  std::u16string text;
  for (std::size_t i = 0; i < units; ++i) {
    // Each unit is two bytes, low byte first, so bytes 61 00 give u'a'; reading stops at the first
    // zero unit or after `units` units, whichever comes first.
    auto unit = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[at + 2 * i]) |
                                      static_cast<std::uint8_t>(bytes[at + 2 * i + 1]) << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// Outcome of one child run: the spawned pid, the raw waitpid status to be decoded with the W*
// macros, and everything the child wrote to stdout.
struct Crash {
  pid_t pid = -1;
  int status = 0;
  std::string out;
};

class CrashHandOffTest : public ::testing::Test {
 protected:
  // Every reporter run inherits TOVIR_CRASH_OUT and writes there; TOVIR_TICKER_FILE is cleared so
  // that only the test that sets it gets a stopped file.
  void SetUp() override {
    out_ = env_.root() / "reporter";
    fs::create_directories(out_);
    setenv("TOVIR_CRASH_OUT", out_.c_str(), 1);
    unsetenv("TOVIR_TICKER_FILE");
  }
  void TearDown() override {
    unsetenv("TOVIR_CRASH_OUT");
    unsetenv("TOVIR_TICKER_FILE");
  }

  // Runs the crashing child to its end; its stdout in `out`.
  Crash Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {TOVIR_CRASH_CHILD_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv holds pointers into the strings of `all`, so `all` must stay alive and unchanged until
    // posix_spawn has used them.
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    fs::path stdout_file = env_.root() / "child.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout, file descriptor 1, goes to child.out, truncated on each run so that
    // output from a previous run never shows up in `out`.
    posix_spawn_file_actions_addopen(&actions, 1, stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    Crash crash;
    EXPECT_EQ(posix_spawn(&crash.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Blocks until the child has ended; only then is its stdout file complete for ReadFile.
    EXPECT_EQ(waitpid(crash.pid, &crash.status, 0), crash.pid);
    crash.out = ReadFile(stdout_file);
    return crash;
  }

  // The section the child with this process id would have had.
  static fs::path SectionObject(pid_t pid) {
    // Drops the first character of the shared-object name and looks for the rest under /dev/shm,
    // where Linux shows POSIX shared memory objects; for pid 4321 the section is vivozodivaz_4321.
    return fs::path("/dev/shm") / platform::SharedObjectName(CrashSectionName(pid)).substr(1);
  }

  static std::string Reporter() { return TOVIR_STAND_IN_REPORTER_PATH; }

  testing_support::ScopedTestEnv env_;
  fs::path out_;
};

TEST(CrashHandOffNames, SectionNameIsThePrefixAndTheProcessId) {
  EXPECT_EQ(CrashSectionName(4321), "vivozodivaz_4321");
}

TEST(CrashHandOffNames, SignalsAreToldAsTheExceptionsTheyStandFor) {
  // A signal with no fault meaning, SIGTERM sent with kill, must map to code 0.
  struct {
    int signal, code;
    std::uint32_t expected;
  } cases[] = {
      {SIGSEGV, SEGV_MAPERR, kExceptionAccessViolation},
      {SIGBUS, BUS_ADRERR, kExceptionInPageError},
      {SIGILL, ILL_ILLOPN, kExceptionIllegalInstruction},
      {SIGFPE, FPE_INTDIV, kExceptionIntDivideByZero},
      {SIGFPE, FPE_FLTOVF, kExceptionFltOverflow},
      {SIGABRT, SI_TKILL, kExceptionFatalAppExit},
      {SIGTRAP, TRAP_BRKPT, kExceptionBreakpoint},
      {SIGTERM, SI_USER, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CrashExceptionCode(c.signal, c.code), c.expected) << c.signal << " " << c.code;
  }
}

TEST(CrashHandOffRecord, TextsAreUtf16AndCutWithoutSplittingACharacter) {
  // The buffer starts filled with 0xEE so the checks can see which bytes the fill turned to zero.
  std::vector<std::uint8_t> bytes(kCrashRecordSize, 0xEE);
  // 4094 units, then a character of two units that would end past the limit.
  std::string line = std::string(4094, 'a') + "\xF0\x9F\x98\x80" + "tail";
  // The four-byte UTF-8 character would become a surrogate pair at units 4094 and 4095, so the
  // whole pair is dropped rather than split, and the line ends after the 4094 a's; the second
  // label of 70 L's plus a stray byte is cut to 63 units.
  FillCrashRecordTexts(bytes.data(), line, "", std::string(70, 'L') + "\xFF");
  std::string record(bytes.begin(), bytes.end());
  EXPECT_EQ(Text16(record, kCommandLine, kCommandLineUnits), std::u16string(4094, u'a'));
  EXPECT_EQ(Text16(record, kFirstLabel, kLabelUnits), u"");
  EXPECT_EQ(Text16(record, kSecondLabel, kLabelUnits), std::u16string(63, u'L'));

  // A refill over the same buffer: the invalid byte 0xFF becomes U+FFFD, and the CJK character
  // stays a single unit.
  FillCrashRecordTexts(bytes.data(), "x\xFFy \xE4\xB8\xAD", "a", "deployer");
  record.assign(bytes.begin(), bytes.end());
  EXPECT_EQ(Text16(record, kCommandLine, kCommandLineUnits), u"x\uFFFDy \u4E2D");
  EXPECT_EQ(Text16(record, kFirstLabel, kLabelUnits), u"a");
  // Everything after the terminator is zero, the old bytes included.
  EXPECT_EQ(record[kSecondLabel + 2 * 8], 0);
  EXPECT_EQ(record[kCommandLine + 2 * 4095 + 1], 0);
}

TEST_F(CrashHandOffTest, AccessViolationHandsTheRecordToTheReporter) {
  fs::path ticker = env_.root() / "ticker";
  setenv("TOVIR_TICKER_FILE", ticker.c_str(), 1);
  // Segv mode with one argument that contains a space; the ticker file lets the reporter check
  // whether the other thread kept counting.
  Crash crash = Run({"segv", Reporter(), "an argument"});
  ASSERT_TRUE(WIFEXITED(crash.status)) << crash.status;
  EXPECT_EQ(WEXITSTATUS(crash.status), 128 + SIGSEGV);

  // The reporter gets exactly one argument: --smname with the section name for the child's pid.
  EXPECT_EQ(ReadFile(out_ / "argv"),
            Reporter() + "\n--smname=vivozodivaz_" + std::to_string(crash.pid) + "\n");
  std::string record = ReadFile(out_ / "record");
  ASSERT_EQ(record.size(), kCrashRecordSize);
  EXPECT_EQ(Get32(record, kFormat), 2u);
  // The child faults at address 0x1234, and the same address must also show in the context's
  // fault-address field.
  EXPECT_EQ(Get32(record, kExceptionAddress), 0x1234u);
  EXPECT_EQ(Get32(record, kExceptionCode), kExceptionAccessViolation);
  EXPECT_EQ(Get32(record, kProcessId), static_cast<std::uint32_t>(crash.pid));
  EXPECT_EQ(Get32(record, kThreadId), static_cast<std::uint32_t>(crash.pid));  // the main thread
  EXPECT_EQ(Get32(record, kContext + kContextSignal), static_cast<std::uint32_t>(SIGSEGV));
  EXPECT_EQ(Get32(record, kContext + kContextFaultAddress), 0x1234u);
  // Both pointer fields must hold the same value; the reporter follows this pointer into the
  // crashed process to read its signal number into the memory file.
  EXPECT_EQ(Get32(record, kExceptionPointers), Get32(record, kContext + kContextPointers));
  // The command line is the child's arguments joined with single spaces, with the space inside "an
  // argument" left unquoted.
  std::string line = std::string(TOVIR_CRASH_CHILD_PATH) + " segv " + Reporter() + " an argument";
  EXPECT_EQ(Text16(record, kCommandLine, kCommandLineUnits),
            std::u16string(line.begin(), line.end()));
  EXPECT_EQ(Text16(record, kFirstLabel, kLabelUnits), u"");
  EXPECT_EQ(Text16(record, kSecondLabel, kLabelUnits), u"deployer");
  for (std::size_t i = 8932; i < 8932 + 13392; ++i) ASSERT_EQ(record[i], 0) << i;

  // The other thread stood still while the reporter ran, the reporter could read the
  // process's memory, and the section went with the hand-off.
  EXPECT_EQ(ReadFile(out_ / "stopped"), "1");
  EXPECT_EQ(ReadFile(out_ / "memory"), std::to_string(SIGSEGV));
  EXPECT_FALSE(fs::exists(SectionObject(crash.pid)));
}

TEST_F(CrashHandOffTest, EachKindOfFaultIsReportedWithItsCode) {
  // abort and throw both end in SIGABRT and so share the fatal-app-exit code.
  struct {
    const char* mode;
    int signal;
    std::uint32_t code;
  } cases[] = {
      {"abort", SIGABRT, kExceptionFatalAppExit},
      {"throw", SIGABRT, kExceptionFatalAppExit},
      {"fpe", SIGFPE, kExceptionIntDivideByZero},
      {"overflow", SIGSEGV, kExceptionAccessViolation},
  };
  for (const auto& c : cases) {
    // Removes the previous case's record, so that if a reporter never runs, the size check fails
    // instead of passing on stale bytes.
    fs::remove(out_ / "record");
    Crash crash = Run({c.mode, Reporter()});
    ASSERT_TRUE(WIFEXITED(crash.status)) << c.mode << " " << crash.status;
    EXPECT_EQ(WEXITSTATUS(crash.status), 128 + c.signal) << c.mode;
    std::string record = ReadFile(out_ / "record");
    ASSERT_EQ(record.size(), kCrashRecordSize) << c.mode;
    EXPECT_EQ(Get32(record, kExceptionCode), c.code) << c.mode;
    EXPECT_EQ(Get32(record, kProcessId), static_cast<std::uint32_t>(crash.pid)) << c.mode;
  }
}

TEST_F(CrashHandOffTest, FaultOnAnotherThreadNamesThatThread) {
  Crash crash = Run({"thread_segv", Reporter()});
  ASSERT_TRUE(WIFEXITED(crash.status)) << crash.status;
  std::string record = ReadFile(out_ / "record");
  ASSERT_EQ(record.size(), kCrashRecordSize);
  // The child prints the id of the thread it faulted on; the record must name that thread and not
  // the main thread, whose id is the pid.
  std::uint32_t thread = Get32(record, kThreadId);
  EXPECT_NE(thread, static_cast<std::uint32_t>(crash.pid));
  EXPECT_EQ(std::to_string(thread) + "\n", crash.out);
}

TEST_F(CrashHandOffTest, LongCommandLineIsCutTo4095Units) {
  std::string long_argument(5000, 'x');
  // Path, mode, reporter and 5000 x's together run past 4095 units, so the cut falls inside the
  // x's and the last kept unit is an x.
  Crash crash = Run({"segv", Reporter(), long_argument});
  ASSERT_TRUE(WIFEXITED(crash.status)) << crash.status;
  std::string record = ReadFile(out_ / "record");
  ASSERT_EQ(record.size(), kCrashRecordSize);
  std::u16string line = Text16(record, kCommandLine, kCommandLineUnits);
  EXPECT_EQ(line.size(), 4095u);
  EXPECT_EQ(line.back(), u'x');
}

TEST_F(CrashHandOffTest, BreakpointGoesToThePreviousHandlerWithoutTheReporter) {
  // In previous_trap mode the child has its own SIGTRAP handler, which ends it with status 42; the
  // missing argv file shows that no reporter was started.
  Crash crash = Run({"previous_trap", Reporter()});
  ASSERT_TRUE(WIFEXITED(crash.status)) << crash.status;
  EXPECT_EQ(WEXITSTATUS(crash.status), 42);
  EXPECT_FALSE(fs::exists(out_ / "argv"));
  // Without a handler of its own the process dies of the trap, unreported.
  crash = Run({"trap", Reporter()});
  ASSERT_TRUE(WIFSIGNALED(crash.status)) << crash.status;
  EXPECT_EQ(WTERMSIG(crash.status), SIGTRAP);
  EXPECT_FALSE(fs::exists(out_ / "argv"));
}

TEST_F(CrashHandOffTest, MissingReporterPassesTheFaultOnAndLeavesNoSection) {
  // A reporter path inside a folder that does not exist.
  std::string missing = (env_.root() / "no" / kCrashReporterName).string();
  // The child's earlier SIGSEGV handler still runs and exits with 42, and no section is left
  // behind afterwards.
  Crash crash = Run({"previous_segv", missing});
  ASSERT_TRUE(WIFEXITED(crash.status)) << crash.status;
  EXPECT_EQ(WEXITSTATUS(crash.status), 42);
  EXPECT_FALSE(fs::exists(SectionObject(crash.pid)));

  crash = Run({"segv", missing});
  ASSERT_TRUE(WIFSIGNALED(crash.status)) << crash.status;
  EXPECT_EQ(WTERMSIG(crash.status), SIGSEGV);
  EXPECT_FALSE(fs::exists(SectionObject(crash.pid)));
  // The default reporter beside the child is missing too.
  crash = Run({"abort", "-"});
  ASSERT_TRUE(WIFSIGNALED(crash.status)) << crash.status;
  EXPECT_EQ(WTERMSIG(crash.status), SIGABRT);
}

TEST_F(CrashHandOffTest, SecondInstallationIsRefused) {
  // The child installs the hand-off twice and prints the results in hexadecimal; the whole line is
  // compared as it stands.
  Crash crash = Run({"twice", Reporter()});
  ASSERT_TRUE(WIFEXITED(crash.status)) << crash.status;
  EXPECT_EQ(WEXITSTATUS(crash.status), 0);
  EXPECT_EQ(crash.out, "00000000 810a0001\n");
}

}  // namespace
}  // namespace diagnostics
