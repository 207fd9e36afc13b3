// Stands in for the crash reporter: started as "tovir_stand_in_reporter --smname=NAME", it
// writes into the folder TOVIR_CRASH_OUT what it was handed:
//   argv     its arguments, one a line
//   record   the bytes of the section NAME
//   stopped  "1" when the count in TOVIR_TICKER_FILE (if set) stood still while it looked
//   memory   the signal number read from the crashed process's memory through the exception
//            pointers of the record, or "unreadable"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/crash_handoff.h"
#include "platform/shared_memory.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::uint64_t Get64(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

bool ReadRemote(pid_t pid, std::uint64_t address, void* into, std::size_t size) {
  iovec local{into, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = std::getenv("TOVIR_CRASH_OUT");
  if (out == nullptr) return 2;
  std::string folder = out;
  std::string args;
  for (int i = 0; i < argc; ++i) args += std::string(argv[i]) + "\n";
  WriteFile(folder + "/argv", args);

  const std::string prefix = "--smname=";
  if (argc < 2 || std::strncmp(argv[1], prefix.c_str(), prefix.size()) != 0) return 2;
  std::string object = platform::SharedObjectName(argv[1] + prefix.size());
  int fd = shm_open(object.c_str(), O_RDONLY, 0);
  if (fd < 0) return 3;
  struct stat info {};
  fstat(fd, &info);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(info.st_size));
  if (!record.empty() && read(fd, record.data(), record.size()) != info.st_size) return 3;
  close(fd);
  WriteFile(folder + "/record", std::string(record.begin(), record.end()));

  if (const char* ticker = std::getenv("TOVIR_TICKER_FILE")) {
    std::string before = ReadFile(ticker);
    usleep(300 * 1000);
    WriteFile(folder + "/stopped", before == ReadFile(ticker) ? "1" : "0");
  }

  using namespace diagnostics::crash_record;
  std::string memory = "unreadable";
  if (record.size() == diagnostics::kCrashRecordSize) {
    pid_t pid = getppid();
    std::uint64_t pointers[2] = {};
    siginfo_t remote_info{};
    if (ReadRemote(pid, Get64(record.data() + kContext + kContextPointers), pointers,
                   sizeof pointers) &&
        ReadRemote(pid, pointers[0], &remote_info, sizeof remote_info)) {
      memory = std::to_string(remote_info.si_signo);
    }
  }
  WriteFile(folder + "/memory", memory);
  return 0;
}
