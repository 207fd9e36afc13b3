// Starts a program and reports how long it takes until it maps a top-level window, and its
// peak memory once the window has been shown for a moment.
//
//   window_startup PROGRAM [ARGUMENTS...]
// prints "shown_ms=<milliseconds> peak_kb=<kilobytes>" and exits 0, or exits 1 when no
// window appears within 20 s. Needs $DISPLAY (a bare X server: top-level windows are
// children of the root window).
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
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
  int code = 1;
  if (shown) {
    // Let it paint and settle before reading the peak.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    long peak = PeakKb(pid);
    double ms = std::chrono::duration<double, std::milli>(shown_at - start).count();
    std::printf("shown_ms=%.1f peak_kb=%ld\n", ms, peak);
    code = 0;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return code;
}
