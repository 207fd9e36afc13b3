// A private home for one test: HOME, the XDG folders and TMPDIR point into a fresh temporary
// folder for the object's life, so the program's registry, data and locks are the test's.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace testing_support {

class ScopedTestEnv {
 public:
  ScopedTestEnv();
  ~ScopedTestEnv();
  ScopedTestEnv(const ScopedTestEnv&) = delete;
  ScopedTestEnv& operator=(const ScopedTestEnv&) = delete;

  const std::filesystem::path& root() const { return root_; }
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

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace testing_support
