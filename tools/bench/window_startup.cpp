// Starts a program and reports how long it takes until it maps a top-level window, and its
// peak memory once the window has been shown for a moment.
//
//   window_startup PROGRAM [ARGUMENTS...]
// prints "shown_ms=<milliseconds> cpu_ms=<CPU time until shown> peak_kb=<kilobytes>" and exits 0,
// or exits 1 when no window appears within 20 s. Needs $DISPLAY (a bare X server: top-level windows
// are children of the root window).
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// CPU time (user + system) the process has used so far, in milliseconds; -1 when unknown.
double CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // Fields after the command name (which may hold blanks) start after the last ')'.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_startup PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  bool shown = false;
  auto deadline = start + std::chrono::seconds(20);
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) shown = true;
    }
    if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  auto shown_at = std::chrono::steady_clock::now();
  double cpu_ms = shown ? CpuMs(pid) : -1;
  int code = 1;
  if (shown) {
    // Let it paint and settle before reading the peak.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    long peak = PeakKb(pid);
    double ms = std::chrono::duration<double, std::milli>(shown_at - start).count();
    std::printf("shown_ms=%.1f cpu_ms=%.0f peak_kb=%ld\n", ms, cpu_ms, peak);
    code = 0;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return code;
}
