// Runs a program to its end and reports its wall time, its CPU time (user + system) and
// its peak memory.
//
//   run_measured PROGRAM [ARGUMENTS...]
// prints "wall_ms=<ms> cpu_ms=<ms> peak_kb=<kB> exit=<code>"; the program's own output goes
// to /dev/null. Exits 1 when the program cannot be started.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: run_measured PROGRAM [ARGUMENTS...]\n");
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 1;
  double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::printf("wall_ms=%.2f cpu_ms=%.2f peak_kb=%ld exit=%d\n", wall, cpu, usage.ru_maxrss, code);
  return code == 127 ? 1 : 0;
}
