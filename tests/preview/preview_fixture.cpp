/*
 * Builds one sandbox per test process, lazily on first use: a temporary root holding a user folder
 * and a TMPDIR folder, with the engine set up on that user folder over the shipped data and
 * everything compiled once. UserDir, TempFolder and StartPreview reach it through Sandbox::Get, so
 * whichever of them runs first pays for the setup. StartPreview, Await and TypePage wrap the
 * client's requests in one shared timeout. Await reports a missing reply as a not-ok snapshot
 * instead of throwing, so callers check ok either way.
 */
#include "tests/preview/preview_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "config/engine.h"
#include "deployment/deployer.h"

namespace fs = std::filesystem;

namespace preview_test {
namespace {

// Two minutes, shared by every Await, including opens that copy and compile the folder.
constexpr int kTimeoutMs = 120000;

struct Sandbox {
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "tovir-preview-test-").string() + "XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    user = root / "user";
    temp = root / "tmp";
    fs::create_directories(user);
    fs::create_directories(temp);
    // Scratch folders and the engines' logs go here.
    setenv("TMPDIR", temp.c_str(), 1);
    if (!config::SetupEngine(user.string(), TOVIR_DATA_DIR)) {
      throw std::runtime_error("the engine cannot be set up");
    }
    deployment::CompileAll();
    // The lambda captures nothing, so it finds root through Get when the process exits.
    atexit([] {
      std::error_code ec;
      fs::remove_all(Get().root, ec);
    });
  }
  static Sandbox& Get() {
    // A function-local static pointer: it is created on the first call and never destroyed, so
    // root is still valid when the atexit handler removes the files.
    static Sandbox* sandbox = new Sandbox;  // lives as long as the engine
    return *sandbox;
  }
  fs::path root, user, temp;
};

}  // namespace

const fs::path& UserDir() { return Sandbox::Get().user; }
const fs::path& TempFolder() { return Sandbox::Get().temp; }

std::map<std::string, FileState> FolderState(const fs::path& dir) {
  std::map<std::string, FileState> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // The mtime is kept in nanoseconds, so two snapshots compare equal only if no file was
    // rewritten, even one rewritten with the same content.
    const auto time = entry.last_write_time().time_since_epoch();
    out[entry.path().lexically_relative(dir).string()] = {
        content.str(), std::chrono::duration_cast<std::chrono::nanoseconds>(time).count()};
  }
  return out;
}

bool StartPreview(preview::PreviewClient& client, const std::vector<preview::CustomFile>& files,
                  bool keep_deployed) {
  preview::PreviewClient::Setup setup;
  setup.program = TOVIR_DEPLOYER_PATH;
  setup.user_dir = UserDir().string();
  setup.shared_dir = TOVIR_DATA_DIR;
  setup.keep_deployed = keep_deployed;
  setup.files = files;
  if (!client.Start(setup)) return false;
  preview::Snapshot opened = Await(client, preview::Request::Op::kOpen);
  EXPECT_TRUE(opened.ok) << opened.error;
  // The message streams only on failure, when the list is non-empty, so front() is read only then.
  EXPECT_TRUE(opened.deploy_errors.empty()) << opened.deploy_errors.front();
  return opened.ok;
}

preview::Snapshot Await(preview::PreviewClient& client, preview::Request::Op op) {
  std::vector<preview::Snapshot> replies = client.WaitFor(op, kTimeoutMs);
  // If the last reply is of another op, the wait ended without the one asked for, and that reply's
  // error is carried over.
  if (replies.empty() || replies.back().op != op) {
    preview::Snapshot none;
    none.ok = false;
    none.error = replies.empty() ? "no reply" : replies.back().error;
    return none;
  }
  return replies.back();
}

std::vector<std::string> TypePage(preview::PreviewClient& client, const std::string& keys) {
  // Clearing first makes the keys start a fresh composition instead of extending one left by an
  // earlier step.
  client.Clear();
  client.Keys(keys);
  preview::Snapshot typed = Await(client, preview::Request::Op::kKeys);
  EXPECT_TRUE(typed.ok) << typed.error;
  return Texts(typed);
}

std::vector<std::string> Texts(const preview::Snapshot& snapshot) {
  std::vector<std::string> out;
  for (const auto& c : snapshot.candidates) out.push_back(c.text);
  return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace preview_test
