/*
 * Starts programs as child processes with fork and execv, wiring pipes to their standard streams.
 * RunProgram drains stdout and stderr with poll until both reach end of file or the deadline
 * passes, killing the child on timeout, then reaps it for its exit code. BackgroundProcess keeps a
 * child running and buffers its stdout, so WaitForLine can match whole lines across calls; Kill,
 * also run by the destructor, ends and reaps it.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0 once the deadline has passed, since a negative poll timeout would wait forever.
int MillisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Forks and execs argv with the given pipe ends as stdin, stdout and stderr.
pid_t Spawn(const std::vector<std::string>& argv, int in, int out, int err) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // argv[0] must be a path, as execv does not search PATH; the O_CLOEXEC pipe ends close at
    // exec, leaving only the dup2 copies on 0, 1 and 2.
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

// A trailing part without a line feed is dropped: "a\nb" gives {"a"}.
std::vector<std::string> OutputLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out.substr(start, end - start));
  }
  return lines;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, int timeout_ms) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_t pid = Spawn(argv, null_in, out[1], err[1]);
  // The parent must close its copies of the write ends, or read would never see end of file when
  // the child exits.
  close(null_in);
  close(out[1]);
  close(err[1]);
  ProgramResult result;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  bool killed = false;
  while (open_fds > 0) {
    // rc == 0 means the whole deadline passed without the child closing both streams.
    int rc = poll(fds, 2, MillisLeft(deadline));
    if (rc == 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      // End of file or an error retires that stream; its fd becomes -1, which poll ignores.
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  result.exit_code = Reap(pid);
  if (killed) result.exit_code = -1;
  return result;
}

ProgramResult RunDeployer(const std::vector<std::string>& args, int timeout_ms) {
  std::vector<std::string> argv = {TOVIR_DEPLOYER_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, timeout_ms);
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  int out[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = Spawn(argv, in[0], out[1], 2);
  close(in[0]);
  close(out[1]);
  out_fd_ = out[0];
  in_fd_ = in[1];
}

BackgroundProcess::~BackgroundProcess() { Kill(); }

// Buffered lines from earlier calls are checked first; unmatched lines are discarded, and text
// after a match stays for the next call.
bool BackgroundProcess::WaitForLine(const std::string& line, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    size_t newline;
    while ((newline = buffer_.find('\n')) != std::string::npos) {
      std::string got = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      if (got == line) return true;
    }
    pollfd fd = {out_fd_, POLLIN, 0};
    if (poll(&fd, 1, MillisLeft(deadline)) <= 0) return false;
    char buf[512];
    ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) return false;
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

// Handles are reset to -1, so a second call, as from the destructor after an explicit Kill, does
// nothing.
void BackgroundProcess::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(pid_);
    pid_ = -1;
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (in_fd_ >= 0) close(in_fd_);
  out_fd_ = in_fd_ = -1;
}

// process_ is declared before ready_, so the helper is started before WaitForLine runs.
MutexHolder::MutexHolder(const std::string& name)
    : process_({TOVIR_LOCK_HOLDER_PATH, name}), ready_(process_.WaitForLine("held")) {}

}  // namespace testing_support
