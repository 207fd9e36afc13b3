/*
 * Gives each test private folders and recording hooks. ScopedTestEnv makes a temporary root,
 * points HOME, the XDG folders and TMPDIR into it and saves each old value in saved_; HideDisplay
 * adds the display variables to the same map, and the destructor restores every saved variable
 * before deleting the root.
 */
#include "tests/support/test_env.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

std::filesystem::path MakeTempDir(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

ScopedTestEnv::ScopedTestEnv() : root_(MakeTempDir("tovir-test-")) {
  const std::map<std::string, std::filesystem::path> values = {
      {"HOME", home()},
      {"XDG_DATA_HOME", data_home()},
      {"XDG_CONFIG_HOME", config_home()},
      {"XDG_RUNTIME_DIR", runtime_dir()},
      {"TMPDIR", temp_dir()},
  };
  for (const auto& [name, path] : values) {
    const char* old = getenv(name.c_str());
    // An unset variable is saved as nullopt so it is unset again, not set empty.
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    setenv(name.c_str(), path.c_str(), 1);
  }
}

void ScopedTestEnv::HideDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* old = getenv(name);
    // emplace keeps an entry already saved, so a second call still restores the original value.
    saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
    unsetenv(name);
  }
}

ScopedTestEnv::~ScopedTestEnv() {
  for (const auto& [name, value] : saved_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::error_code ec;
  // Owner access is added back to the root first, in case a test removed it, so remove_all can
  // enter.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

TempDir::TempDir() : path_(MakeTempDir("tovir-tmp-")) {}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

platform::MbResult RecordingMessageBox::Show(const platform::MessageBoxRequest& request) {
  shown.push_back(request);
  // Queued answers are taken first in, first out, then the default for the request's buttons.
  if (answers.empty()) return platform::DefaultAnswer(request.buttons);
  auto answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

std::string ReadFile(const std::filesystem::path& path) {
  // A missing file yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

}  // namespace testing_support
