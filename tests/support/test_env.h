// A private home for one test: HOME, the XDG folders and TMPDIR point into a fresh temporary
// folder for the object's life, so the program's registry, data and locks are the test's.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/shell.h"

namespace testing_support {

class ScopedTestEnv {
 public:
  ScopedTestEnv();
  ~ScopedTestEnv();
  ScopedTestEnv(const ScopedTestEnv&) = delete;
  ScopedTestEnv& operator=(const ScopedTestEnv&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Takes the display away until the object goes: programs started now have none, so
  // their messages go to stderr.
  void HideDisplay();
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path data_home() const { return root_ / "data"; }
  std::filesystem::path config_home() const { return root_ / "config"; }
  std::filesystem::path runtime_dir() const { return root_ / "runtime"; }
  // TMPDIR: the engine's log files of the test's processes end up here.
  std::filesystem::path temp_dir() const { return root_ / "tmp"; }
  // The default user data directory under this environment.
  std::filesystem::path user_data_dir() const { return data_home() / "TovirInput"; }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh empty temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Records every message and answers with queued answers (else the default answer).
class RecordingMessageBox : public platform::IMessageBox {
 public:
  RecordingMessageBox() { platform::SetMessageBoxes(this); }
  ~RecordingMessageBox() override { platform::SetMessageBoxes(nullptr); }
  platform::MbResult Show(const platform::MessageBoxRequest& request) override;

  std::vector<platform::MessageBoxRequest> shown;
  std::vector<platform::MbResult> answers;
};

// Records what the program asks the desktop to open instead of opening it; opening
// succeeds unless `open_works` is cleared. The program may ask from any thread.
class RecordingShell : public platform::IShell {
 public:
  RecordingShell() { platform::SetShell(this); }
  ~RecordingShell() override { platform::SetShell(nullptr); }
  bool Open(const std::string& target) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(target);
    return open_works;
  }
  bool Start(const std::string& program, const std::string& argument) override {
    std::lock_guard lock(mutex_);
    started_.push_back(program + " " + argument);
    return true;
  }
  std::vector<std::string> Opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  std::vector<std::string> Started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }
  void ClearOpened() {
    std::lock_guard lock(mutex_);
    opened_.clear();
  }
  std::atomic<bool> open_works = true;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::vector<std::string> started_;
};

// Records every file dialog the program asks for and answers each with `answer` (nothing:
// the user cancelled).
class RecordingFileDialogs : public platform::IFileDialogs {
 public:
  RecordingFileDialogs() { platform::SetFileDialogs(this); }
  ~RecordingFileDialogs() override { platform::SetFileDialogs(nullptr); }
  std::optional<std::string> Show(const platform::FileDialogRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  std::vector<platform::FileDialogRequest> requests;
  std::optional<std::string> answer;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace testing_support
