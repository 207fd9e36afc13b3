/*
 * Starts programs with posix_spawnp, which searches PATH and passes this process's environment,
 * and collects their exit status with waitpid. Spawn is the single starting point.
 * StartProcessWithChannel adds file actions that place one end of a socket pair on the child's
 * standard input and output. Each started child is reaped by WaitProcess, WaitProcessFor or
 * KillProcess, or by the background thread that StartDetached leaves behind.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// Starts the program found on the search path with `actions` (null for none).
std::optional<pid_t> Spawn(const std::vector<std::string>& argv,
                           const posix_spawn_file_actions_t* actions) {
  if (argv.empty()) return std::nullopt;
  std::vector<char*> args;
  // The pointers borrow argv's storage, which lives until Spawn returns; the list ends in a null
  // pointer as posix_spawnp requires.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ);
  // posix_spawnp reports an error as its return value, not through errno.
  if (rc != 0) return std::nullopt;
  return pid;
}

}  // namespace

std::optional<pid_t> StartProcess(const std::vector<std::string>& argv) {
  return Spawn(argv, nullptr);
}

int WaitProcess(pid_t pid) {
  int status = 0;
  pid_t rc;
  // Retries when a signal interrupts the wait; any other failure, such as a pid that is not a
  // child of this process, gives -1.
  do {
    rc = waitpid(pid, &status, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool StartDetached(const std::vector<std::string>& argv) {
  auto pid = StartProcess(argv);
  if (!pid) return false;
  // The thread only reaps the child so it does not linger as a zombie; the exit code is discarded.
  std::thread([p = *pid] { WaitProcess(p); }).detach();
  return true;
}

std::optional<ChildChannel> StartProcessWithChannel(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::nullopt;
  int ends[2];
  // SOCK_CLOEXEC keeps both ends out of any program spawned from here; only the dup2 copies in the
  // child survive exec.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies, so only standard input and output reach the
  // child.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::optional<pid_t> pid = Spawn(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The child's end is closed whether or not the spawn worked, so the parent holds only ends[0]
  // and sees end-of-file once the child's copies close.
  close(ends[1]);
  if (!pid) {
    close(ends[0]);
    return std::nullopt;
  }
  return ChildChannel{*pid, ends[0]};
}

bool SendAll(int channel, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE; after a short
    // write, the loop continues from `sent`.
    ssize_t n = send(channel, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<int> WaitProcessFor(pid_t pid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    pid_t rc = waitpid(pid, &status, WNOHANG);
    // A child ended by a signal gives -1, as in WaitProcess; rc == 0 means it still runs.
    if (rc == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (rc < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Polls every 5 ms, so an exit may be seen up to about that much late. A timeout of 0 or less
    // checks exactly once.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void KillProcess(pid_t pid) {
  kill(pid, SIGKILL);
  // Waiting after the kill reaps the child; the -1 that a killed process gives is dropped.
  WaitProcess(pid);
}

}  // namespace platform
