// The program started as a real process, as installers and other programs start it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "deployment/instance_mutex.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunDeployer;

const std::vector<std::string> kFamilyCommands = {"/deploy", "/dict", "/sync"};

// A person who guesses a command wrong gets the usage on stderr; callers still see -10.
TEST(ProcessTest, UnrecognisedFirstTokensPrintUsageAndEndWithMinusTen) {
  testing_support::ScopedTestEnv env;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"/Deploy"}, {"--scale", "150"}, {"deploy"}, {"blue.qzs"}, {"--help"}}) {
    auto result = RunDeployer(args);
    EXPECT_EQ(result.exit_code, 246) << args[0];  // -10 in eight bits
    EXPECT_EQ(result.out, "") << args[0];
    EXPECT_TRUE(result.err.starts_with("Usage: tovirinput-deployer")) << args[0];
    EXPECT_NE(result.err.find("\n  /deploy "), std::string::npos) << args[0];
  }
  // Nothing was set up: no user data folder, no registry.
  EXPECT_FALSE(std::filesystem::exists(env.user_data_dir()));
  EXPECT_FALSE(std::filesystem::exists(env.config_home() / "TovirInput"));
}

TEST(ProcessTest, SecondInstanceOfTheFamilyIsRefused) {
  testing_support::ScopedTestEnv env;
  testing_support::MutexHolder holder(deployment::kExclusiveMutexName);
  ASSERT_TRUE(holder.ready());
  for (const char* command : {"/deploy", "/cfgwizard", "/dict", "/sync"}) {
    auto result = RunDeployer({command});
    EXPECT_EQ(result.exit_code, 1) << command;
  }
  // None of them reached the engine.
  EXPECT_FALSE(std::filesystem::exists(env.user_data_dir() / "build"));
  EXPECT_FALSE(std::filesystem::exists(env.user_data_dir() / "installation.yaml"));
}

struct RuntimeCase {
  const char* name;
  std::function<void(const fs::path& root)> lay_out;  // makes XDG_RUNTIME_DIR's target
  std::string message;  // after "tovirinput-deployer: ", with <root> for the test's folder
};

std::string Expand(std::string text, const fs::path& root) {
  const std::string mark = "<root>";
  for (size_t at; (at = text.find(mark)) != std::string::npos;) {
    text.replace(at, mark.size(), root.string());
  }
  return text;
}

// A stale session folder: the commands are refused, and say why and what to do.
TEST(ProcessTest, AnUnusableRuntimeFolderIsExplained) {
  const std::vector<RuntimeCase> cases = {
      {"missing", [](const fs::path&) {},
       "the runtime folder \"<root>/gone/TovirInput\" cannot be made: XDG_RUNTIME_DIR names "
       "\"<root>/gone\", which does not exist. Start the program from a session whose runtime "
       "folder exists (usually \"/run/user/" +
           std::to_string(geteuid()) + "\"), or unset XDG_RUNTIME_DIR to use \"/tmp/TovirInput-" +
           std::to_string(geteuid()) + "\" instead.\n"},
      {"a file", [](const fs::path& root) { testing_support::WriteFile(root / "gone", "x"); },
       "which is not a folder."},
      {"a file inside",
       [](const fs::path& root) { testing_support::WriteFile(root / "gone" / "TovirInput", "x"); },
       "the runtime folder \"<root>/gone/TovirInput\" is not a folder. Remove it and start "
       "again.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScopedTestEnv env;  // puts XDG_RUNTIME_DIR back when it goes
    c.lay_out(env.root());
    setenv("XDG_RUNTIME_DIR", (env.root() / "gone").c_str(), 1);
    for (const auto& command : kFamilyCommands) {
      auto result = RunDeployer({command});
      EXPECT_EQ(result.exit_code, 1) << command;
      EXPECT_TRUE(result.err.starts_with("tovirinput-deployer: the runtime folder "))
          << command << ": " << result.err;
      EXPECT_NE(result.err.find(Expand(c.message, env.root())), std::string::npos)
          << command << ": " << result.err;
    }
    EXPECT_FALSE(fs::exists(env.user_data_dir() / "build"));
    EXPECT_FALSE(fs::exists(env.user_data_dir() / "installation.yaml"));
  }
}

// Runs each command once in a private mount namespace whose /tmp is a fresh one where
// `lay_out` has made what it likes; `keep` (where the test's environment lives) stays
// reachable. Needs root; the machine's /tmp is not touched. Sets `unavailable` when the
// system does not let the test make such a namespace (as inside a chroot, whose root is not
// a mount point).
std::vector<testing_support::ProgramResult> RunWithPrivateTmp(
    const fs::path& keep, const std::function<void()>& lay_out,
    const std::vector<std::string>& commands, bool* unavailable) {
  *unavailable = false;
  const fs::path results = keep / "results";
  pid_t pid = fork();
  if (pid == 0) {
    // The folders the runs need (the test's own, and the program's, which a checkout under
    // /tmp puts there too) are opened inside the new namespace, before /tmp is covered, so
    // that they can be bound back in from there.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      perror("private mount namespace");
      _exit(3);
    }
    const fs::path folders[] = {keep, fs::path(TOVIR_DEPLOYER_PATH).parent_path()};
    std::vector<std::string> sources;
    for (const fs::path& folder : folders) {
      int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) {
        perror("opening a folder to keep");
        _exit(4);
      }
      sources.push_back("/proc/self/fd/" + std::to_string(fd));
    }
    if (mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
      perror("private /tmp");
      _exit(3);
    }
    for (size_t i = 0; i < sources.size(); ++i) {
      std::error_code ec;
      fs::create_directories(folders[i], ec);
      if (mount(sources[i].c_str(), folders[i].c_str(), nullptr, MS_BIND, nullptr) != 0) {
        perror("binding a folder back");
        _exit(4);
      }
    }
    lay_out();
    std::ofstream out(results, std::ios::binary);
    for (const auto& command : commands) {
      auto result = RunDeployer({command});
      out << result.exit_code << ' ' << result.err.size() << ' ' << result.err;
    }
    out.close();
    _exit(out ? 0 : 5);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::vector<testing_support::ProgramResult> runs;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
    *unavailable = true;
    return runs;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the child with a private /tmp ended with status " << status;
    return runs;
  }
  std::istringstream in(testing_support::ReadFile(results));
  testing_support::ProgramResult run;
  size_t size = 0;
  while (in >> run.exit_code >> size && in.get()) {
    run.err.resize(size);
    in.read(run.err.data(), static_cast<std::streamsize>(size));
    runs.push_back(run);
  }
  return runs;
}

// Without XDG_RUNTIME_DIR the folder is made in /tmp, where another user may have made it
// first: it is refused, and the user is told how to get past it.
TEST(ProcessTest, AForeignRuntimeFolderInTmpIsExplained) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a /tmp of its own";
  const std::string uid = std::to_string(geteuid());
  const fs::path folder = "/tmp/TovirInput-" + uid;
  const std::string advice =
      " Have it removed (by its owner or an administrator), or set XDG_RUNTIME_DIR to a "
      "private folder of yours, usually \"/run/user/" +
      uid + "\".\n";
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] {
         fs::create_directory(folder);
         if (chown(folder.c_str(), 4242, 4242) != 0) std::abort();
       },
       "tovirinput-deployer: the runtime folder \"" + folder.string() +
           "\" belongs to another user (uid 4242), so it cannot hold this user's private "
           "files." +
           advice},
      {[&] {
         fs::create_directory("/tmp/elsewhere");
         fs::create_directory_symlink("/tmp/elsewhere", folder);
       },
       "tovirinput-deployer: the runtime folder \"" + folder.string() +
           "\" is a symbolic link; a private folder must be a real folder." + advice},
  };
  for (const auto& [lay_out, message] : cases) {
    testing_support::ScopedTestEnv env;
    unsetenv("XDG_RUNTIME_DIR");
    bool unavailable = false;
    auto runs = RunWithPrivateTmp(env.root(), lay_out, kFamilyCommands, &unavailable);
    if (unavailable) GTEST_SKIP() << "this system does not let the test give itself a /tmp";
    ASSERT_EQ(runs.size(), kFamilyCommands.size()) << "the private /tmp could not be made";
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].exit_code, 1) << kFamilyCommands[i];
      EXPECT_EQ(runs[i].err, message) << kFamilyCommands[i];
    }
    EXPECT_FALSE(fs::exists(env.user_data_dir() / "build"));
  }
}

}  // namespace
