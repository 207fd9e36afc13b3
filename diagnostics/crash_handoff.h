// The crash hand-off: when the program dies of a fatal signal, it stops its other threads,
// writes a record of the fault into a shared section of its own and starts the crash
// reporter with the section's name, waits for the reporter to finish and then ends.
//
// The reporter is a separate program, "bugreport.exe" in the program's folder unless
// another path is installed. It is started as
//     <reporter path> --smname=<section name>
// where the section name is "vivozodivaz_" followed by the decimal process id. The section
// is the POSIX shared-memory object "/<section name>.<uid>" (the naming of every shared
// object of this user, platform/shared_memory.h), mode 0600, exactly kCrashRecordSize bytes,
// and exists only while the reporter runs. Other threads are held in a signal handler until
// the reporter has exited, and the reporter is allowed to trace the process (Yama), so it
// can read the crashed process's memory. A process whose hand-off succeeded ends with exit
// status 128 + the signal number, without a core dump.
//
// The record (little-endian):
//   0     4  format number, 2
//   4     4  fault address (si_addr), low 32 bits
//   8     4  address of the handler's exception pointers (siginfo_t*, ucontext_t*), low 32
//   12    4  exception code: the signal told as the Windows exception it stands for
//            (CrashExceptionCode)
//   16    4  process id
//   20    4  thread id (gettid) of the faulting thread
//   24  716  the processor context, as this platform has it (addresses are 64 bits wide
//            here, so the full values are in this block):
//              +0  u32 signal number     +4  i32 si_code
//              +8  u64 fault address     +16 u64 address of the exception pointers
//              +24 u64 instruction ptr   +32 u64 stack pointer
//              +40 u64[23] general registers in the kernel's order (x86-64; zero elsewhere)
//   740 8192 the process's command line (its arguments joined by blanks), UTF-16,
//            zero-terminated, cut to 4095 units
//   8932 13392 zero
//   22324 128 first label, UTF-16, zero-terminated, at most 63 units
//   22452 128 second label, same form ("deployer" in this program)
//
// Breakpoint traps (SIGTRAP) are not reported. When the section cannot be made or the
// reporter cannot be started, the signal goes to the handler that was installed before
// (or to the system's default action).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace diagnostics {

inline constexpr std::uint32_t kCrashHandOffAlreadyInstalled = 0x810A0001;
inline constexpr std::uint32_t kCrashHandOffNoReporterPath = 0x810A0002;

inline constexpr char kCrashReporterName[] = "bugreport.exe";
inline constexpr char kCrashSectionPrefix[] = "vivozodivaz_";

// The record's size and layout.
inline constexpr std::size_t kCrashRecordSize = 22580;
inline constexpr std::uint32_t kCrashRecordFormat = 2;
namespace crash_record {
inline constexpr std::size_t kFormat = 0;
inline constexpr std::size_t kExceptionAddress = 4;
inline constexpr std::size_t kExceptionPointers = 8;
inline constexpr std::size_t kExceptionCode = 12;
inline constexpr std::size_t kProcessId = 16;
inline constexpr std::size_t kThreadId = 20;
inline constexpr std::size_t kContext = 24;
inline constexpr std::size_t kContextSize = 716;
inline constexpr std::size_t kCommandLine = 740;
inline constexpr std::size_t kCommandLineUnits = 4096;  // terminator included
inline constexpr std::size_t kFirstLabel = 22324;
inline constexpr std::size_t kSecondLabel = 22452;
inline constexpr std::size_t kLabelUnits = 64;  // terminator included
// Within the context block.
inline constexpr std::size_t kContextSignal = 0;
inline constexpr std::size_t kContextSignalCode = 4;
inline constexpr std::size_t kContextFaultAddress = 8;
inline constexpr std::size_t kContextPointers = 16;
inline constexpr std::size_t kContextInstruction = 24;
inline constexpr std::size_t kContextStack = 32;
inline constexpr std::size_t kContextRegisters = 40;
}  // namespace crash_record

// Windows exception codes the signals are told as.
inline constexpr std::uint32_t kExceptionBreakpoint = 0x80000003;
inline constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kExceptionInPageError = 0xC0000006;
inline constexpr std::uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr std::uint32_t kExceptionFltDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kExceptionFltInexact = 0xC000008F;
inline constexpr std::uint32_t kExceptionFltInvalid = 0xC0000090;
inline constexpr std::uint32_t kExceptionFltOverflow = 0xC0000091;
inline constexpr std::uint32_t kExceptionFltUnderflow = 0xC0000093;
inline constexpr std::uint32_t kExceptionFatalAppExit = 0x40000015;  // abort()

// The exception code of a fatal signal with its si_code; 0 for a signal that is not one of
// SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP.
std::uint32_t CrashExceptionCode(int signal, int code);

// "vivozodivaz_" + the process id.
std::string CrashSectionName(long process_id);

// Writes the texts of the record: the command line and the two labels (UTF-8 in, UTF-16
// out; bytes that are not UTF-8 become U+FFFD, and a cut never splits a surrogate pair).
void FillCrashRecordTexts(std::uint8_t* record, std::string_view command_line,
                          std::string_view first_label, std::string_view second_label);

// The process's command line: its arguments (program included) joined by single blanks.
std::string ProcessCommandLine();

// The process-wide hand-off.
class CrashHandOff {
 public:
  static CrashHandOff& Instance();

  // Installs the signal handlers. Labels may be null (empty). A non-zero check value is
  // accepted and ignored. Without a reporter path, the reporter is kCrashReporterName in
  // the executable's folder. 0 on success; kCrashHandOffAlreadyInstalled for a second call
  // (nothing changes); kCrashHandOffNoReporterPath when no path was given and the
  // executable's path has no folder, or the path is longer than the system takes.
  std::uint32_t Install(const char* first_label, const char* second_label,
                        std::uint32_t check_value, const char* reporter_path);
  // Disables the hand-off and puts the earlier handlers back. Runs at exit.
  void Remove();

 private:
  CrashHandOff() = default;
  ~CrashHandOff();
};

}  // namespace diagnostics
