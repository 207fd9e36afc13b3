#include "diagnostics/crash_handoff.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/utf16.h"
#include "platform/paths.h"

extern char** environ;

namespace diagnostics {
namespace {

// Everything the signal handler uses is prepared here beforehand: it allocates nothing,
// takes no lock of the C library and calls only async-signal-safe functions.

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr std::size_t kPathBytes = 4096;
// How long the faulting thread waits for the others to stop (they may have ended, or
// block the signal).
constexpr long kSuspendWaitMs = 2000;

struct ExceptionPointers {
  siginfo_t* info;
  void* context;
};

struct State {
  // Serialises installation, removal and the handler; holds the id of the thread that has
  // it, 0 when free.
  std::atomic<pid_t> owner{0};
  std::atomic<bool> installed{false};
  std::atomic<bool> disabled{false};
  struct sigaction previous[NSIG] = {};
  bool have_previous[NSIG] = {};
  alignas(8) std::uint8_t record[kCrashRecordSize] = {};
  char reporter[kPathBytes] = {};
  // Suspension of the other threads.
  int suspend_signal = 0;
  std::atomic<std::uint32_t> resume_generation{0};
  std::atomic<int> suspended{0};
};

State& S() {
  static State* state = new State;  // used by signal handlers until the very end
  return *state;
}

pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The lock: spins, sleeping a millisecond between tries. False when this thread already
// holds it (a fault inside the hand-off).
bool Lock() {
  pid_t self = ThreadId();
  for (;;) {
    pid_t expected = 0;
    if (S().owner.compare_exchange_strong(expected, self)) return true;
    if (expected == self) return false;
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}
void Unlock() { S().owner.store(0); }

void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Put64(std::uint8_t* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Decimal digits of `value` appended at `out`; the new end.
char* AppendNumber(char* out, unsigned long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}
char* AppendText(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

long Futex(std::atomic<std::uint32_t>* word, int op, std::uint32_t value) {
  return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), op, value, nullptr, nullptr, 0);
}

// The handler that holds a thread while the reporter runs.
void OnSuspendSignal(int, siginfo_t*, void*) {
  int saved = errno;
  std::uint32_t generation = S().resume_generation.load();
  S().suspended.fetch_add(1);
  while (S().resume_generation.load() == generation) {
    Futex(&S().resume_generation, FUTEX_WAIT_PRIVATE, generation);
  }
  S().suspended.fetch_sub(1);
  errno = saved;
}

// Signals every other thread of the process (a walk of /proc/self/task that stops at the
// first thread that cannot be signalled) and waits until they are held. The number of
// threads signalled.
int SuspendOtherThreads() {
  if (S().suspend_signal == 0) return 0;
  int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  pid_t self = ThreadId();
  pid_t process = getpid();
  int signalled = 0;
  alignas(8) char buffer[4096];
  bool stop = false;
  while (!stop) {
    long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n && !stop;) {
      auto* entry = reinterpret_cast<struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      pid_t tid = 0;
      const char* p = entry->d_name;
      if (*p < '0' || *p > '9') continue;
      for (; *p >= '0' && *p <= '9'; ++p) tid = tid * 10 + (*p - '0');
      if (tid == self) continue;
      if (syscall(SYS_tgkill, process, tid, S().suspend_signal) != 0) {
        stop = true;
        break;
      }
      ++signalled;
    }
  }
  close(dir);
  for (long waited = 0; S().suspended.load() < signalled && waited < kSuspendWaitMs; ++waited) {
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  return signalled;
}

void ResumeOtherThreads() {
  S().resume_generation.fetch_add(1);
  Futex(&S().resume_generation, FUTEX_WAKE_PRIVATE, 0x7FFFFFFF);
}

// Starts the reporter with the section's name and waits for it to end. False when it
// could not be started.
bool RunReporter(const char* section_name) {
  char argument[96];
  *AppendText(AppendText(argument, "--smname="), section_name) = '\0';
  char* const argv[] = {S().reporter, argument, nullptr};

  int status_pipe[2];  // the child's exec error, or end of file when exec succeeded
  int gate_pipe[2];    // the child waits on it until it may be traced
  if (pipe2(status_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(gate_pipe, O_CLOEXEC) != 0) {
    close(status_pipe[0]);
    close(status_pipe[1]);
    return false;
  }
  // A bare clone: fork() would run the C library's fork handlers, which take locks.
  long child = syscall(SYS_clone, SIGCHLD, 0, nullptr, nullptr, 0);
  if (child == 0) {
    // The reporter inherits no descriptor but the standard three.
    if (syscall(SYS_close_range, 3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
      for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    char go = 0;
    while (read(gate_pipe[0], &go, 1) < 0 && errno == EINTR) {
    }
    execve(argv[0], argv, environ);
    int error = errno;
    while (write(status_pipe[1], &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
  }
  close(gate_pipe[0]);
  close(status_pipe[1]);
  bool started = false;
  if (child > 0) {
    // Yama lets a process trace only its descendants unless told otherwise.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0);
    char go = 1;
    while (write(gate_pipe[1], &go, 1) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(status_pipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    started = got == 0;
    int wait_status = 0;
    while (waitpid(static_cast<pid_t>(child), &wait_status, 0) < 0 && errno == EINTR) {
    }
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);
  }
  close(gate_pipe[1]);
  close(status_pipe[0]);
  return started;
}

// The register values of the context block.
void FillContext(std::uint8_t* context, int signal, siginfo_t* info, void* ucontext,
                 const ExceptionPointers* pointers) {
  using namespace crash_record;
  std::memset(context, 0, kContextSize);
  Put32(context + kContextSignal, static_cast<std::uint32_t>(signal));
  Put32(context + kContextSignalCode, static_cast<std::uint32_t>(info->si_code));
  Put64(context + kContextFaultAddress, reinterpret_cast<std::uintptr_t>(info->si_addr));
  Put64(context + kContextPointers, reinterpret_cast<std::uintptr_t>(pointers));
#if defined(__x86_64__)
  if (ucontext != nullptr) {
    const auto* registers = static_cast<const ucontext_t*>(ucontext)->uc_mcontext.gregs;
    Put64(context + kContextInstruction, static_cast<std::uint64_t>(registers[REG_RIP]));
    Put64(context + kContextStack, static_cast<std::uint64_t>(registers[REG_RSP]));
    for (int i = 0; i < NGREG; ++i) {
      Put64(context + kContextRegisters + 8 * i, static_cast<std::uint64_t>(registers[i]));
    }
  }
#else
  (void)ucontext;
#endif
}

// The hand-off itself; true when the reporter ran.
bool HandOff(int signal, siginfo_t* info, void* ucontext, const ExceptionPointers* pointers) {
  using namespace crash_record;
  std::uint32_t code = CrashExceptionCode(signal, info->si_code);
  if (code == kExceptionBreakpoint || code == 0) return false;

  pid_t process = getpid();
  char section_name[64];
  *AppendNumber(AppendText(section_name, kCrashSectionPrefix),
                static_cast<unsigned long>(process)) = '\0';
  // The object "/<name>.<uid>" of shm_open, opened through its file system.
  char object[128];
  char* end = AppendText(object, "/dev/shm/");
  end = AppendText(end, section_name);
  *end++ = '.';
  *AppendNumber(end, getuid()) = '\0';

  int fd = open(object, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {  // left by a crashed process that had this id
    unlink(object);
    fd = open(object, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) return false;
  void* view = MAP_FAILED;
  if (ftruncate(fd, kCrashRecordSize) == 0) {
    view = mmap(nullptr, kCrashRecordSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (view == MAP_FAILED) {
    close(fd);
    unlink(object);
    return false;
  }

  SuspendOtherThreads();

  std::uint8_t* record = S().record;
  Put32(record + kFormat, kCrashRecordFormat);
  Put32(record + kExceptionAddress,
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info->si_addr)));
  Put32(record + kExceptionPointers,
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointers)));
  Put32(record + kExceptionCode, code);
  Put32(record + kProcessId, static_cast<std::uint32_t>(process));
  Put32(record + kThreadId, static_cast<std::uint32_t>(ThreadId()));
  FillContext(record + kContext, signal, info, ucontext, pointers);
  std::memcpy(view, record, kCrashRecordSize);

  bool ran = RunReporter(section_name);

  ResumeOtherThreads();
  munmap(view, kCrashRecordSize);
  close(fd);
  unlink(object);
  return ran;
}

// Hands the signal to the handler installed before, or to the default action.
void PassOn(int signal, siginfo_t* info, void* ucontext) {
  const struct sigaction& previous = S().previous[signal];
  bool function = S().have_previous[signal] &&
                  ((previous.sa_flags & SA_SIGINFO) != 0
                       ? previous.sa_sigaction != nullptr
                       : previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN);
  if (function) {
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
      previous.sa_sigaction(signal, info, ucontext);
    } else {
      previous.sa_handler(signal);
    }
    return;
  }
  // The default action: a fault repeats when the handler returns; a sent signal is raised
  // again and delivered once the handler has returned.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* ucontext) {
  int saved = errno;
  ExceptionPointers pointers{info, ucontext};
  bool reported = false;
  if (Lock()) {
    if (S().installed.load() && !S().disabled.load()) {
      reported = HandOff(signal, info, ucontext, &pointers);
    }
    Unlock();
  }
  if (reported) _exit(128 + signal);
  PassOn(signal, info, ucontext);
  errno = saved;
}

// A stack for the handler of the installing thread, so that a stack overflow there is
// reported too.
void InstallAlternateStack() {
  static std::uint8_t* stack = nullptr;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  constexpr std::size_t kSize = 64 * 1024;
  if (stack == nullptr) stack = new std::uint8_t[kSize];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = kSize;
  sigaltstack(&alternate, nullptr);
}

// Writes `text` as UTF-16 at `at`, cut to `units - 1` units (never inside a surrogate pair)
// and zero-terminated.
void PutText(std::uint8_t* at, std::string_view text, std::size_t units) {
  std::u16string wide = base::Utf8ToUtf16Lossy(text);
  std::size_t length = std::min(wide.size(), units - 1);
  if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 &&
      wide[length - 1] <= 0xDBFF) {
    --length;
  }
  std::memset(at, 0, units * 2);
  for (std::size_t i = 0; i < length; ++i) {
    at[2 * i] = static_cast<std::uint8_t>(wide[i]);
    at[2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
  }
}

}  // namespace

std::uint32_t CrashExceptionCode(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return kExceptionAccessViolation;
    case SIGBUS:
      return kExceptionInPageError;
    case SIGILL:
      return kExceptionIllegalInstruction;
    case SIGABRT:
      return kExceptionFatalAppExit;
    case SIGTRAP:
      return kExceptionBreakpoint;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV:
          return kExceptionIntDivideByZero;
        case FPE_INTOVF:
          return kExceptionIntOverflow;
        case FPE_FLTDIV:
          return kExceptionFltDivideByZero;
        case FPE_FLTOVF:
          return kExceptionFltOverflow;
        case FPE_FLTUND:
          return kExceptionFltUnderflow;
        case FPE_FLTRES:
          return kExceptionFltInexact;
        default:
          return kExceptionFltInvalid;
      }
    default:
      return 0;
  }
}

std::string CrashSectionName(long process_id) {
  return kCrashSectionPrefix + std::to_string(process_id);
}

void FillCrashRecordTexts(std::uint8_t* record, std::string_view command_line,
                          std::string_view first_label, std::string_view second_label) {
  using namespace crash_record;
  PutText(record + kCommandLine, command_line, kCommandLineUnits);
  PutText(record + kFirstLabel, first_label, kLabelUnits);
  PutText(record + kSecondLabel, second_label, kLabelUnits);
}

std::string ProcessCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!raw.empty() && raw.back() == '\0') raw.pop_back();
  for (char& c : raw) {
    if (c == '\0') c = ' ';
  }
  return raw;
}

CrashHandOff& CrashHandOff::Instance() {
  static CrashHandOff instance;  // its destructor removes the hand-off at exit
  return instance;
}

CrashHandOff::~CrashHandOff() { Remove(); }

std::uint32_t CrashHandOff::Install(const char* first_label, const char* second_label,
                                    std::uint32_t /*check_value*/, const char* reporter_path) {
  State& state = S();
  // Before the lock: the first use of these may allocate.
  std::string command_line = ProcessCommandLine();
  std::string reporter;
  if (reporter_path != nullptr) {
    reporter = reporter_path;
  } else if (const std::filesystem::path folder = platform::ProgramDir(); !folder.empty()) {
    reporter = (folder / kCrashReporterName).string();
  }

  if (!Lock()) return kCrashHandOffAlreadyInstalled;
  struct Unlocker {
    ~Unlocker() { Unlock(); }
  } unlocker;
  if (state.installed.load()) return kCrashHandOffAlreadyInstalled;
  if (reporter.empty() || reporter.size() >= kPathBytes) return kCrashHandOffNoReporterPath;

  std::memcpy(state.reporter, reporter.c_str(), reporter.size() + 1);
  std::memset(state.record, 0, sizeof state.record);
  FillCrashRecordTexts(state.record, command_line, first_label ? first_label : "",
                       second_label ? second_label : "");

  // The signal that holds the other threads: one of the real-time signals the C library
  // leaves to programs.
  state.suspend_signal = SIGRTMIN + 3;
  struct sigaction suspend {};
  suspend.sa_sigaction = OnSuspendSignal;
  suspend.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&suspend.sa_mask);
  if (sigaction(state.suspend_signal, &suspend, nullptr) != 0) state.suspend_signal = 0;

  InstallAlternateStack();
  for (int signal : kFatalSignals) {
    struct sigaction handler {};
    handler.sa_sigaction = OnFatalSignal;
    handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&handler.sa_mask);
    struct sigaction previous {};
    if (sigaction(signal, &handler, &previous) != 0) continue;
    if (previous.sa_sigaction != OnFatalSignal) {
      state.previous[signal] = previous;
      state.have_previous[signal] = true;
    }
  }
  state.disabled.store(false);
  state.installed.store(true);
  return 0;
}

void CrashHandOff::Remove() {
  State& state = S();
  if (!Lock()) return;
  state.disabled.store(true);
  if (state.installed.load()) {
    for (int signal : kFatalSignals) {
      struct sigaction current {};
      if (sigaction(signal, nullptr, &current) != 0 || current.sa_sigaction != OnFatalSignal) {
        continue;
      }
      struct sigaction restore {};
      restore.sa_handler = SIG_DFL;
      sigemptyset(&restore.sa_mask);
      sigaction(signal, state.have_previous[signal] ? &state.previous[signal] : &restore, nullptr);
    }
  }
  Unlock();
}

}  // namespace diagnostics
