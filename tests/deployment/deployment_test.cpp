// The deployment commands, run as real processes of the program on small engine data, with
// a real socket peer standing in for the input method service.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "deployment/deployer.h"
#include "deployment/instance_mutex.h"
#include "platform/named_mutex.h"
#include "service_link/vexo_client.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/pe_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/service_peer.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MutexHolder;
using testing_support::ReadFile;
using testing_support::ServicePeer;
using testing_support::TestProgramFolder;
using Bytes = std::vector<unsigned char>;

// These twelve-byte messages are compared with what the service peer receives: the first one at
// the start of each command, the second one at its end.
const Bytes kStartBytes = {0x09, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kEndBytes = {0x0A, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The exact stderr text for a refused /dict or /sync, since the hidden display sends message boxes
// to stderr.
const char kBusyLine[] = "墨川输入法: 系统忙，请稍候再试。 [OK]\n";

// What the service saw: every message, and whether the deployer mutex existed when it came.
struct Observed {
  // The peer callback appends under this lock, and the test takes it before it reads the list.
  std::mutex mutex;
  std::vector<std::pair<Bytes, bool>> messages;
};

void Observe(ServicePeer& peer, Observed& observed) {
  peer.OnMessage([&observed](const ServicePeer::Message& m) {
    // The mutex is sampled when the peer receives the message, so a message that arrives late may
    // see a state the sender had already left.
    bool held = platform::NamedMutex::Exists(deployment::kDeployerMutexName);
    std::lock_guard lock(observed.mutex);
    observed.messages.emplace_back(m.bytes, held);
  });
}

class DeploymentTest : public testing::Test {
 protected:
  // The program's messages go to its stderr instead of a window.
  DeploymentTest() { env_.HideDisplay(); }

  fs::path user_dir() const { return env_.user_data_dir(); }
  YAML::Node LoadYaml(const fs::path& relative) const {
    return YAML::LoadFile((user_dir() / relative).string());
  }

  testing_support::ScopedTestEnv env_;
  // The program copy lives under the test environment root, so it is discarded together with that
  // environment.
  TestProgramFolder program_{env_.root() / "program"};
};

struct CommandCase {
  const char* args;
  std::vector<std::string> files;   // made by the command, relative to the user folder
  std::vector<std::string> absent;  // not made by it
};

TEST_F(DeploymentTest, CommandsRunBetweenStartAndEndOfMaintenance) {
  // The synchronisation copies the user's customisations into the sync folder of this
  // installation.
  const std::string sync_copy = "sync/<installation_id>/default.custom.yaml";
  const std::vector<CommandCase> cases = {
      {"/deploy",
       {"build/tiny.schema.yaml", "build/tiny.table.bin", "build/tiny.prism.bin",
        "build/default.yaml", "build/pinyin.yaml", "build/tovirinput.yaml", "build/wubi.yaml",
        "build/pinyin_rules.yaml", "build/vexo_pinyin.schema.yaml", "installation.yaml"},
       {"sync"}},
      {"/dict", {"installation.yaml"}, {"build", "sync"}},
      {"/sync", {"installation.yaml", sync_copy}, {"build"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Each command starts from an empty user folder, so a file left by an earlier case cannot pass
    // the existence checks.
    fs::remove_all(user_dir());
    // A customisation file is needed so that /sync has something to copy into the sync folder.
    testing_support::WriteFile(user_dir() / "default.custom.yaml", "patch:\n  menu/page_size: 7\n");
    // The peer exists before the run so that the program finds a listening socket.
    ServicePeer peer;
    Observed observed;
    Observe(peer, observed);
    auto result = program_.Run({c.args});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "") << "the engine's log stays off the terminal";
    for (std::string file : c.files) {
      if (file == sync_copy) {
        // The "" fallback gives an empty id when the key is missing, which the next assertion
        // rejects.
        auto id = LoadYaml("installation.yaml")["installation_id"].as<std::string>("");
        ASSERT_FALSE(id.empty());
        file = "sync/" + id + "/default.custom.yaml";
      }
      EXPECT_TRUE(fs::exists(user_dir() / file)) << file;
    }
    for (const auto& file : c.absent) EXPECT_FALSE(fs::exists(user_dir() / file)) << file;
    std::lock_guard lock(observed.mutex);
    // Exactly two messages, in order: the start while the deployer mutex exists, then the end
    // after it is gone.
    ASSERT_EQ(observed.messages.size(), 2u);
    EXPECT_EQ(observed.messages[0].first, kStartBytes);
    EXPECT_TRUE(observed.messages[0].second) << "the mutex is held while the work starts";
    EXPECT_EQ(observed.messages[1].first, kEndBytes);
    EXPECT_FALSE(observed.messages[1].second) << "the mutex is gone before the end is told";
  }
}

// Deployment must succeed both when there is no socket file and when a socket file exists that
// nobody listens on.
TEST_F(DeploymentTest, DeploymentRunsWithoutAService) {
  ASSERT_EQ(program_.Run({"/deploy"}).exit_code, 0) << "no socket file";
  EXPECT_TRUE(fs::exists(user_dir() / "build" / "tiny.table.bin"));

  // A socket file left behind by a service that is gone.
  fs::remove_all(user_dir());
  auto path = vexo::PipePath();
  // PipePath returns an optional; without a path the stale-socket case cannot be set up.
  ASSERT_TRUE(path);
  ASSERT_TRUE(testing_support::LeaveStaleSocket(*path));
  ASSERT_EQ(program_.Run({"/deploy"}).exit_code, 0) << "nobody listening";
  EXPECT_TRUE(fs::exists(user_dir() / "build" / "tiny.table.bin"));
}

struct VersionCase {
  const char* name;
  std::function<void(const fs::path&)> put_service;
  std::string expected;
};

// The distribution version comes from the service executable beside the program. A missing file or
// a file that is not a valid PE gives an empty version, yet the deployment still exits 0.
TEST_F(DeploymentTest, TheDistributionIsNamedWithTheServiceVersion) {
  const std::vector<VersionCase> cases = {
      {"pe",
       [](const fs::path& p) {
         testing_support::WriteVersionedPe(p, {1, 0, 0, 271});
       },
       "1.0.0.271"},
      {"missing", [](const fs::path&) {}, ""},
      {"not a pe", [](const fs::path& p) { testing_support::WriteFile(p, "MZ but no more"); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(user_dir());
    auto service = program_.dir() / "TovirInputService.exe";
    // Removed first so that the file from the previous case cannot leak into the "missing" case.
    fs::remove(service);
    c.put_service(service);
    ASSERT_EQ(program_.Run({"/deploy"}).exit_code, 0);
    auto installation = LoadYaml("installation.yaml");
    EXPECT_EQ(installation["distribution_name"].as<std::string>(""), "墨川输入法");
    EXPECT_EQ(installation["distribution_code_name"].as<std::string>(""), "TovirInput");
    EXPECT_EQ(installation["distribution_version"].as<std::string>(""), c.expected);
  }
}

TEST_F(DeploymentTest, ARunningOperationRefusesTheCommands) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"/deploy", ""}, {"/dict", kBusyLine}, {"/sync", kBusyLine}};
  // The mutex is held by another owner for the whole test, so every command finds it taken.
  MutexHolder holder(deployment::kDeployerMutexName);
  ASSERT_TRUE(holder.ready());
  ServicePeer peer;
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    auto result = program_.Run({args});
    EXPECT_EQ(result.exit_code, 1);
    // /deploy is refused without any output, while /dict and /sync print the busy line.
    EXPECT_EQ(result.err, message);
    EXPECT_FALSE(fs::exists(user_dir() / "build"));
    EXPECT_FALSE(fs::exists(user_dir() / "installation.yaml"));
  }
  // A refused command sends neither a start message nor an end message to the service.
  EXPECT_TRUE(peer.Messages().empty());
}

// Other programs of the input method check the mutexes while commands run; however often
// they look, no run is refused for it.
TEST_F(DeploymentTest, ChecksOfTheMutexesNeverRefuseARun) {
  std::atomic<bool> stop{false};
  std::atomic<long> seen_held{0};
  // Polls both mutexes as fast as it can. Only sightings of the deployer mutex are counted; the
  // exclusive-mutex check only adds load.
  std::thread checker([&] {
    while (!stop) {
      if (platform::NamedMutex::Exists(deployment::kDeployerMutexName)) seen_held.fetch_add(1);
      platform::NamedMutex::Exists(deployment::kExclusiveMutexName);
    }
  });
  // A run holds the mutex for a few milliseconds only: on a busy machine the checker may miss
  // several, so the runs go on (at least ten) until it has seen one.
  for (int run = 0; run < 10 || (seen_held == 0 && run < 200); ++run) {
    auto result = program_.Run({"/dict"});
    EXPECT_EQ(result.exit_code, 0) << "run " << run << ": " << result.err;
    // Stops at the first failure instead of repeating up to 200 failing runs.
    if (result.exit_code != 0) break;
  }
  // The checker is stopped and joined before seen_held is read for the final check.
  stop = true;
  checker.join();
  EXPECT_GT(seen_held.load(), 0) << "the checks saw the runs hold the deployer mutex";
}

struct BusyCase {
  const char* name;
  std::function<int(deployment::Deployer&)> run;
  const char* message;  // null: none
};

// Deployer is called in process while another owner holds the mutex, and the recording box
// captures each message instead of showing it. Every case must return 1. A quiet deploy shows
// nothing; the other cases show exactly one box with no owner window.
TEST_F(DeploymentTest, BusyMessagesHaveNoOwnerTheProductTitleAndTheInformationIcon) {
  const std::vector<BusyCase> cases = {
      {"deploy quietly", [](auto& d) { return d.Deploy(false); }, nullptr},
      {"deploy after applying", [](auto& d) { return d.Deploy(true); }, "设置将在重启后生效。"},
      {"dict", [](auto& d) { return d.UpdateInstallation(); }, "系统忙，请稍候再试。"},
      {"sync", [](auto& d) { return d.SyncUserData(); }, "系统忙，请稍候再试。"},
  };
  MutexHolder holder(deployment::kDeployerMutexName);
  ASSERT_TRUE(holder.ready());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::RecordingMessageBox boxes;
    deployment::Deployer deployer;
    EXPECT_EQ(c.run(deployer), 1);
    if (!c.message) {
      EXPECT_TRUE(boxes.shown.empty());
      continue;
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    const auto& box = boxes.shown[0];
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.title, "墨川输入法");
    EXPECT_EQ(box.icon, platform::MbIcon::kInformation);
    EXPECT_EQ(box.buttons, platform::MbButtons::kOk);
    EXPECT_EQ(box.owner, nullptr);
  }
}

struct TransferCase {
  const char* name;
  const char* custom;  // the user's wubi customisation before the migration; null: none
  std::vector<std::string> args;
  bool changes;
  bool deploys;
};

TEST_F(DeploymentTest, TransferConfig02TurnsOffFourCodeUniqueCommitOnce) {
  // This customisation leaves the unique-commit key unset, so the migration has to add it; the
  // next one already sets it to false, so the migration must leave it alone.
  const char* kUnique = "patch:\n  translator/enable_user_dict: false\n";
  const char* kNotUnique = "patch:\n  menu/four_code_unique_commit: false\n";
  const std::vector<TransferCase> cases = {
      {"update now", kUnique, {"/transferconfig02", "--update_now", "1"}, true, true},
      {"later", kUnique, {"/transferconfig02"}, true, false},
      {"update now but already off",
       kNotUnique,
       {"/transferconfig02", "--update_now", "1"},
       false,
       false},
      {"never customised", nullptr, {"/transferconfig02", "--update_now", "1"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(user_dir());
    auto custom = user_dir() / "wubi.custom.yaml";
    if (c.custom) {
      testing_support::WriteFile(custom, c.custom);
      // The engine recompiles a configuration when a source's modification time, in whole
      // seconds, differs from the one recorded at the last build; the migration's rewrite
      // must not fall into the same second.
      fs::last_write_time(custom, fs::last_write_time(custom) - std::chrono::seconds(10));
    }
    // A first deployment builds the baseline compiled wubi.yaml, which the cases without a
    // redeploy compare against.
    ASSERT_EQ(program_.Run({"/deploy"}).exit_code, 0);
    const std::string custom_before = c.custom ? ReadFile(custom) : "";
    const std::string compiled_before = ReadFile(user_dir() / "build" / "wubi.yaml");

    ServicePeer peer;
    auto result = program_.Run(c.args);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");

    // A rewritten patch gets four_code_unique_commit false and auto_select true, and keeps the
    // entry the user already had.
    if (c.changes) {
      auto patch = LoadYaml("wubi.custom.yaml")["patch"];
      EXPECT_FALSE(patch["menu/four_code_unique_commit"].as<bool>(true));
      EXPECT_TRUE(patch["speller/auto_select"].as<bool>(false));
      EXPECT_FALSE(patch["translator/enable_user_dict"].as<bool>(true)) << "kept";
    } else if (c.custom) {
      EXPECT_EQ(ReadFile(custom), custom_before);
    } else {
      EXPECT_FALSE(fs::exists(custom));
    }

    auto messages = peer.Messages();
    // Only a change combined with "--update_now 1" redeploys, which the service sees as a start
    // message and an end message.
    if (c.deploys) {
      ASSERT_EQ(messages.size(), 2u);
      EXPECT_EQ(messages[0].bytes, kStartBytes);
      EXPECT_EQ(messages[1].bytes, kEndBytes);
      auto compiled = LoadYaml("build/wubi.yaml");
      EXPECT_FALSE(compiled["menu"]["four_code_unique_commit"].as<bool>(true));
      EXPECT_TRUE(compiled["speller"]["auto_select"].as<bool>(false));
    } else {
      EXPECT_TRUE(messages.empty());
      // With no redeploy, the compiled configuration stays byte for byte the same.
      EXPECT_EQ(ReadFile(user_dir() / "build" / "wubi.yaml"), compiled_before);
    }
  }
}

}  // namespace
