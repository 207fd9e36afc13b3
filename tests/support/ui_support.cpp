/*
 * Qt test helpers: one lasting application object, a timer that acts on the next modal dialog,
 * event pumping until a condition holds, scoped environment variables, a private Xvfb display and
 * button lookup by object name. WhenModalShown acts only while an event loop runs;
 * ProcessEventsUntil runs events itself. XvfbServer forks Xvfb, reads its display number through a
 * pipe and publishes the display only once its socket accepts connections.
 */
#include "tests/support/ui_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "ui_toolkit/application.h"

namespace testing_support {

void EnsureQtApplication() {
  static ui_toolkit::Application* application = new ui_toolkit::Application;  // kept to exit
  (void)application;
}

// ran_ is shared with the lambda, so it stays valid if this object dies first.
WhenModalShown::WhenModalShown(std::function<void(QWidget*)> action, int timeout_ms)
    : ran_(std::make_shared<bool>(false)) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, clock, timeout_ms, ran = ran_, action = std::move(action)] {
                     QWidget* modal = QApplication::activeModalWidget();
                     // The timer stops before action runs, so a nested event loop inside action
                     // cannot fire it again.
                     if (modal && modal->isVisible()) {
                       timer->stop();
                       timer->deleteLater();
                       *ran = true;
                       action(modal);
                     } else if (clock->elapsed() > timeout_ms) {
                       timer->stop();
                       timer->deleteLater();
                     }
                   });
  timer->start();
}

bool ProcessEventsUntil(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  // A condition already true returns at once; each round runs events for up to 10 ms, then sleeps
  // 2 ms.
  while (!done()) {
    if (clock.elapsed() > timeout_ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

ScopedEnvVar::ScopedEnvVar(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* old = getenv(name)) saved_ = old;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnvVar::~ScopedEnvVar() {
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

// Checks only three fixed folders, while the constructor finds Xvfb through PATH.
bool XvfbServer::Installed() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (access((std::string(dir) + "Xvfb").c_str(), X_OK) == 0) return true;
  }
  return false;
}

XvfbServer::XvfbServer() {
  // Xvfb picks a free display itself and writes its number to the descriptor we give.
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // fds[1] is not close-on-exec, so Xvfb inherits it to write the number.
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    // -noreset: the server would otherwise reset whenever its last client leaves, refusing
    // connections meanwhile.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
           "1024x768x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd pfd = {fds[0], POLLIN, 0};
  // Stops at a line feed, end of file, or 10 s without data.
  while (poll(&pfd, 1, 10000) > 0) {
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) return;
  // The number can come before the server takes connections: wait until it does.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Display N listens on /tmp/.X11-unix/XN; retries run about 5 s, 10 ms apart, before leaving
  // display_ empty.
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
  for (int attempt = 0; attempt < 500; ++attempt) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (ok) {
      display_ = ":" + number;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

QAbstractButton* Button(QWidget& window, const char* name) {
  auto* button = window.findChild<QAbstractButton*>(name);
  // A missing button is a non-fatal failure naming it, and the caller gets nullptr.
  EXPECT_NE(button, nullptr) << name;
  return button;
}

void Click(QWidget& window, const char* name) {
  if (QAbstractButton* button = Button(window, name)) button->click();
  QApplication::processEvents();
}

}  // namespace testing_support
