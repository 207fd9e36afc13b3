// Running the program (and helper programs) as real processes from tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int exit_code = -1;  // 0..255 as the system reports it; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs argv to its end with stdin closed, collecting stdout and stderr. The environment is
// the test's own (see ScopedTestEnv). Gives up and kills the program after `timeout_ms`.
ProgramResult RunProgram(const std::vector<std::string>& argv, int timeout_ms = 60000);

// The complete lines of a program's output, without their line feeds.
std::vector<std::string> OutputLines(const std::string& out);

// Runs the built tovirinput-deployer with these arguments.
ProgramResult RunDeployer(const std::vector<std::string>& args, int timeout_ms = 60000);

// A helper process that runs until stopped; its stdout can be waited on line by line.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // Waits until the process prints `line` on stdout; false on timeout or exit.
  bool WaitForLine(const std::string& line, int timeout_ms = 10000);
  // Ends the process (SIGKILL) and reaps it.
  void Kill();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int in_fd_ = -1;
  std::string buffer_;
};

// Holds the named mutex `name` in another process until the object goes away.
class MutexHolder {
 public:
  explicit MutexHolder(const std::string& name);
  bool ready() const { return ready_; }

 private:
  BackgroundProcess process_;
  bool ready_;
};

}  // namespace testing_support
