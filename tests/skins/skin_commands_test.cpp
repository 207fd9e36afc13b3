// The skin commands run as the file manager and the installer run them: as real processes,
// with a real service peer listening.
#include "skins/skin_commands.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <yaml-cpp/yaml.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "platform/desktop_windows.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "service_link/vexo_client.h"
#include "skin/package_writer.h"
#include "tests/skins/fixtures.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/service_peer.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedEnvVar;
using testing_support::ScopedTestEnv;
using testing_support::ServicePeer;
using testing_support::TestProgramFolder;

// Builds the skin.xml text of a package by pasting the three values straight into the value
// attributes without escaping. Tests can therefore pass XML entities such as "&#10;" and have the
// program's XML reader decode them, or pass a guid like "../../../escaped" unchanged.
std::string Header(const std::string& guid, const std::string& name, const std::string& time) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skin version=\"1.0\">\n"
         "  <name value=\"" +
         name + "\"/>\n  <time value=\"" + time +
         "\"/>\n"
         "  <guid value=\"" +
         guid + "\"/>\n</skin>\n";
}

// Creates the parent folders first, because targets such as env_.root()/"pkg" do not exist yet.
// Then writes a zip holding the header and a 2x2 PNG. The default time is the value several tests
// expect in the listed time column.
void MakePackage(const fs::path& path, const std::string& guid, const std::string& name,
                 const std::string& time = "2026-01-02") {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(skin_tools::WriteZip(path, {{"skin.xml", Header(guid, name, time)},
                                          {"bg.png", skin_tools::SolidPng(2, 2, 9, 9, 9)}}));
}

// One element of "skinlist": name, guid, path, time, type.
using Row = std::vector<std::string>;

// Reads skin_list.yaml and turns each "skinlist" entry into a Row, in file order. yaml-cpp throws
// on a missing file or a missing key, so a list without these five fields fails the calling test
// instead of yielding blanks.
std::vector<Row> SkinListRows(const fs::path& user_dir) {
  std::vector<Row> rows;
  YAML::Node root = YAML::LoadFile((user_dir / "skin_list.yaml").string());
  for (const auto& item : root["skinlist"]) {
    rows.push_back({item["name"].as<std::string>(), item["guid"].as<std::string>(),
                    item["path"].as<std::string>(), item["time"].as<std::string>(),
                    item["type"].as<std::string>()});
  }
  return rows;
}

// Each test gets a fresh ScopedTestEnv and a program folder under its root. builtin_dir is the
// "skin" folder beside the executable, where built-in packages sit; user_dir is the per-user data
// folder that installs write into.
class SkinCommandsTest : public ::testing::Test {
 protected:
  // env_.root() is valid here only because env_ is declared before program_, and members are
  // constructed in declaration order.
  SkinCommandsTest() : program_(env_.root() / "program") {}

  fs::path user_dir() const { return env_.user_data_dir(); }
  fs::path builtin_dir() const { return program_.dir() / "skin"; }

  // Keep this above program_: program_'s initialiser reads env_.root().
  ScopedTestEnv env_;
  TestProgramFolder program_;
};

// Covers the full install path. The copy is named by guid, the list holds built-in and user rows,
// all five current_skin fields are written, and the service hears two notices in a fixed order.
TEST_F(SkinCommandsTest, InstallCopiesListsMakesCurrentAndNotifiesTwice) {
  MakePackage(builtin_dir() / "ink.qzs", "{BUILTIN-1}", "水墨");
  fs::path package = env_.root() / "My Skins" / "blue.qzs";
  MakePackage(package, "{6F1A-BLUE}", "蓝色", "2026-12-01 10:00");
  ServicePeer peer;
  ASSERT_TRUE(peer.listening());

  // "/silent" follows the package path, as the file-type registration passes it, and suppresses
  // the success message.
  auto result = program_.Run({package.string(), "/silent"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");  // silent: no message

  // The copy takes its name from the guid plus ".qzs", not from the package's own name "blue.qzs".
  fs::path installed = user_dir() / "skin" / "{6F1A-BLUE}.qzs";
  ASSERT_TRUE(fs::exists(installed));
  EXPECT_EQ(ReadFile(installed), ReadFile(package));
  // Built-in rows come before installed ones; the last column is "1" for the built-in folder and
  // "2" for the user folder.
  EXPECT_EQ(SkinListRows(user_dir()),
            (std::vector<Row>{
                {"水墨", "{BUILTIN-1}", (builtin_dir() / "ink.qzs").string(), "2026-01-02", "1"},
                {"蓝色", "{6F1A-BLUE}", installed.string(), "2026-12-01 10:00", "2"}}));

  YAML::Node user = YAML::LoadFile((user_dir() / "user.yaml").string());
  EXPECT_EQ(user["current_skin"]["name"].as<std::string>(), "蓝色");
  EXPECT_EQ(user["current_skin"]["path"].as<std::string>(), installed.string());
  EXPECT_EQ(user["current_skin"]["guid"].as<std::string>(), "{6F1A-BLUE}");
  EXPECT_EQ(user["current_skin"]["time"].as<std::string>(), "2026-12-01 10:00");
  EXPECT_EQ(user["current_skin"]["type"].as<std::string>(), "2");

  // Waits until two messages have arrived, then checks that no third one came.
  ASSERT_TRUE(peer.WaitForMessages(2));
  auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].command(), vexo::kNotify);
  EXPECT_EQ(messages[0].parameter(), vexo::kSkinListRebuilt);
  // Only the length of the list-rebuilt notice is fixed here; its contents beyond command and
  // parameter are not inspected.
  EXPECT_EQ(messages[0].bytes.size(), 12u);
  EXPECT_EQ(messages[1].command(), vexo::kNotify);
  EXPECT_EQ(messages[1].parameter(), vexo::kCurrentSkinChanged);
  std::string payload(messages[1].bytes.begin(), messages[1].bytes.end());
  // Appending '\0' makes the match require the guid to end right there, so a longer string that
  // merely begins with the guid would fail.
  EXPECT_NE(payload.find(std::string("{6F1A-BLUE}") + '\0'), std::string::npos);
}

TEST_F(SkinCommandsTest, InstallWithoutSilentShowsTheMessage) {
  // Without a display the message goes to stderr, where the test can read it.
  env_.HideDisplay();
  fs::path package = env_.root() / "pkg" / "a.qzs";
  MakePackage(package, "G-A", "A");
  auto result = program_.Run({package.string()});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.err.find("皮肤文件安装成功"), std::string::npos) << result.err;
}

// On a desktop the install message is a box whose caption is empty, as the program's
// messages are, rather than named after the program.
TEST_F(SkinCommandsTest, InstallMessageOnADesktopHasAnEmptyCaption) {
  // Skipped rather than failed where no X server can be started.
  if (!testing_support::XvfbServer::Installed()) {
    GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  }
  testing_support::XvfbServer xvfb;
  ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
  // Points the program at the Xvfb display. The two cleared variables keep it from choosing
  // another Qt platform or a Wayland session over this display.
  ScopedEnvVar display("DISPLAY", xvfb.display());
  ScopedEnvVar no_platform("QT_QPA_PLATFORM", std::nullopt);
  ScopedEnvVar no_wayland("WAYLAND_DISPLAY", std::nullopt);
  fs::path package = env_.root() / "pkg" / "a.qzs";
  MakePackage(package, "G-A", "A");
  // Started in the background because the message box stays up until dismissed, so a blocking Run
  // would never return.
  testing_support::BackgroundProcess install({program_.executable().string(), package.string()});

  // The box, whatever it is called: shown and of the program's window class.
  std::optional<platform::DesktopWindow> box;
  // Polls every 20 ms for up to 15 s, since the window appears some time after the process starts.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!box && std::chrono::steady_clock::now() < deadline) {
    // Looks under both an empty title and the program's name, with the same window class. The box
    // is found whatever its caption is, and only the check below decides which caption is right;
    // the last shown match wins.
    for (const char* title : {"", "tovirinput-deployer"}) {
      for (auto w : platform::FindTopLevelWindows(title, "tovirinput-deployer")) {
        if (platform::IsWindowShown(w)) box = w;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(box) << "the install message did not appear";
  EXPECT_EQ(platform::WindowTitle(*box), "");
  // Nothing clicks the box, so the process is killed to end it.
  install.Kill();
}

// The built-in "{ABC}" and the user "{abc}" count as the same guid regardless of letter case. The
// built-in folder is scanned first, so its record is the one kept. The copy is still written under
// the package's own spelling.
TEST_F(SkinCommandsTest, FirstRecordOfAGuidWinsWhateverItsCase) {
  MakePackage(builtin_dir() / "ink.qzs", "{ABC}", "built-in");
  fs::path package = env_.root() / "pkg" / "same.qzs";
  MakePackage(package, "{abc}", "user copy");
  auto result = program_.Run({package.string(), "/silent"});
  EXPECT_EQ(result.exit_code, 0);
  // Installed, but the built-in record found first is the one listed.
  EXPECT_TRUE(fs::exists(user_dir() / "skin" / "{abc}.qzs"));
  auto rows = SkinListRows(user_dir());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "built-in");
  EXPECT_EQ(rows[0][4], "1");
}

TEST_F(SkinCommandsTest, ReadOnlyCopyIsReplacedByAWritableOne) {
  fs::path package = env_.root() / "pkg" / "a.qzs";
  MakePackage(package, "G-RO", "new");
  fs::path installed = user_dir() / "skin" / "G-RO.qzs";
  testing_support::WriteFile(installed, "old bytes");
  // Only read bits are left, so opening the old copy for writing in place would fail.
  fs::permissions(installed, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(program_.Run({package.string(), "/silent"}).exit_code, 0);
  EXPECT_EQ(ReadFile(installed), ReadFile(package));
  // After the install the owner may write the copy again, so a later reinstall is not blocked.
  EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_write, fs::perms::none);
}

// A guid with "../" parts would place the copy outside the skin folder. The run still exits 0, but
// nothing is written in the two places such a path could reach.
TEST_F(SkinCommandsTest, GuidThatLeavesTheSkinFolderIsRefused) {
  fs::path package = env_.root() / "pkg" / "evil.qzs";
  MakePackage(package, "../../../escaped", "evil");
  EXPECT_EQ(program_.Run({package.string(), "/silent"}).exit_code, 0);
  EXPECT_FALSE(fs::exists(env_.root() / "escaped.qzs"));
  EXPECT_FALSE(fs::exists(env_.data_home() / "escaped.qzs"));
  // No user.yaml means the run stopped before it set a current skin.
  EXPECT_FALSE(fs::exists(user_dir() / "user.yaml"));  // no current skin was set
}

// Nothing that is not a package file is installed: no copy, no list, no notification, and
// the command ends (a pipe would block a reader, a device would fill the disk).
TEST_F(SkinCommandsTest, WhatIsNoPackageFileIsNotInstalled) {
  // Four paths that are not regular package files: a missing one, a folder, a FIFO and a link to
  // an endless device.
  const fs::path pkg = env_.root() / "pkg";
  fs::create_directories(pkg);
  fs::create_directories(pkg / "folder.qzs");
  // Opening a FIFO for reading waits for a writer, so a program that opened it like a file would
  // hang. The larger limit given to Run at 202 bounds that wait.
  ASSERT_EQ(mkfifo((pkg / "pipe.qzs").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", pkg / "zero.qzs");
  for (const char* name : {"nowhere/x.qzs", "folder.qzs", "pipe.qzs", "zero.qzs"}) {
    SCOPED_TRACE(name);
    // A new peer for each case, so messages from one case cannot count for the next.
    ServicePeer peer;
    auto result = program_.Run({(pkg / name).string(), "/silent"}, 20000);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_FALSE(fs::exists(user_dir() / "skin_list.yaml"));
    EXPECT_FALSE(fs::exists(user_dir() / "user.yaml"));
    std::error_code ec;
    // is_empty with an error_code returns false for a missing folder, so the second test accepts a
    // skin folder that was never created.
    EXPECT_TRUE(fs::is_empty(user_dir() / "skin", ec) || !fs::exists(user_dir() / "skin"));
    EXPECT_TRUE(peer.Messages().empty());
  }
}

// No ServicePeer is listening here. The old file holds an extra key and a stale entry without a
// guid.
TEST_F(SkinCommandsTest, RebuildKeepsOtherKeysAndWorksWithoutService) {
  MakePackage(builtin_dir() / "one.qzs", "{ONE}", "one");
  MakePackage(user_dir() / "skin" / "two.qzs", "{TWO}", "two");
  // "{two}" matches "{TWO}" when case is ignored, so the two user packages yield one row. The
  // folder named like a package is not listed.
  MakePackage(user_dir() / "skin" / "Two-again.qzs", "{two}", "two again");
  fs::create_directories(user_dir() / "skin" / "folder.qzs");
  testing_support::WriteFile(user_dir() / "skin_list.yaml",
                             "keep: me\nskinlist:\n  - {name: stale}\n");
  EXPECT_EQ(program_.Run({"/rebuildskinlistfile"}).exit_code, 0);
  auto rows = SkinListRows(user_dir());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "{ONE}");
  // Both spellings are five characters long, so this accepts whichever one the rebuild met first.
  EXPECT_EQ(rows[1][1].size(), 5u);  // one of the two spellings, whichever came first
  YAML::Node root = YAML::LoadFile((user_dir() / "skin_list.yaml").string());
  EXPECT_EQ(root["keep"].as<std::string>(), "me");
}

// The command line a desktop launcher makes of a desktop entry's Exec key: the file's string
// escapes undone, the quoted arguments split, "%%" made "%" and field codes marked "<%f>".
std::vector<std::string> DesktopExecArgs(const fs::path& desktop_file) {
  std::vector<std::string> args;
  GKeyFile* file = g_key_file_new();
  gchar* exec = nullptr;
  gchar** argv = nullptr;
  gint argc = 0;
  // Each step must succeed before the next. g_key_file_get_string undoes the key file's escapes,
  // and g_shell_parse_argv splits the shell-style quoting. Any failure returns an empty vector.
  if (g_key_file_load_from_file(file, desktop_file.c_str(), G_KEY_FILE_NONE, nullptr) &&
      (exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr)) != nullptr &&
      g_shell_parse_argv(exec, &argc, &argv, nullptr)) {
    for (gint i = 0; i < argc; ++i) {
      std::string arg;
      // Handles '%' sequences one character at a time. For example, "a%%b" becomes "a%b", "%f"
      // becomes "<%f>", and a lone trailing '%' is dropped.
      for (const char* c = argv[i]; *c != '\0'; ++c) {
        if (*c != '%') {
          arg += *c;
        } else if (c[1] == '%') {
          // Keeps one '%' and steps over the second, so "%%f" gives "%f" and not a field code.
          arg += *c++;
        } else if (c[1] != '\0') {
          arg += std::string("<%") + *++c + ">";  // a field code the launcher fills in
        }
      }
      args.push_back(arg);
    }
  }
  // g_strfreev and g_free accept NULL, so this cleanup also holds when loading or parsing failed
  // part way.
  g_strfreev(argv);
  g_free(exec);
  g_key_file_free(file);
  return args;
}

// The folder name holds a space, '%', double quotes, '$', a backtick and a backslash. The Exec
// line must quote all of them so that the launcher's parse gives back the exact executable path.
TEST_F(SkinCommandsTest, RegisterAndUnregisterTheFileType) {
  auto registry = platform::Registry::Default();
  using platform::Hive;
  // A program folder whose name needs every kind of quoting a desktop entry has.
  TestProgramFolder program(env_.root() / "Prog 100% \"q\" $HOME `x` a\\b");
  EXPECT_EQ(program.Run({"/regskinfile", "/silent"}).exit_code, 0);
  std::string exe = program.executable().string();
  // Yields "<missing>" for an absent value, so a failed comparison shows that the value was absent
  // rather than an empty string.
  auto value = [&](const std::string& key, const std::string& name) {
    auto v = registry.GetValue(Hive::kClassesRoot, key, name);
    return v ? v->text : std::string("<missing>");
  };
  EXPECT_EQ(value(".qzs", ""), "TovirInputSkinFile");
  EXPECT_EQ(value("TovirInputSkinFile", ""), "墨川输入法皮肤文件");
  auto flags = registry.GetValue(Hive::kClassesRoot, "TovirInputSkinFile", "EditFlags");
  ASSERT_TRUE(flags);
  // EditFlags is checked as a dword value, not as text.
  EXPECT_EQ(flags->dword, 0x00010000u);
  EXPECT_EQ(value("TovirInputSkinFile\\DefaultIcon", ""), exe + ",0");
  EXPECT_EQ(value("TovirInputSkinFile\\Shell", ""), "Open");
  EXPECT_EQ(value("TovirInputSkinFile\\Shell\\Open", ""), "安装输入法皮肤(&I)");
  EXPECT_EQ(value("TovirInputSkinFile\\Shell\\Open\\Command", ""), exe + " \"%1\"");
  EXPECT_EQ(value("MIME\\Database\\Content Type\\application/TovirInputSkin", "Extension"), ".qzs");
  fs::path mime = env_.data_home() / "mime/packages" / skins::kSkinMimePackageFile;
  fs::path desktop = env_.data_home() / "applications" / skins::kSkinDesktopFile;
  EXPECT_NE(ReadFile(mime).find("<glob pattern=\"*.qzs\"/>"), std::string::npos);
  // Exactly two arguments, the unchanged executable path and a single-file field code, prove that
  // no part of the odd folder name was split or expanded.
  EXPECT_EQ(DesktopExecArgs(desktop), (std::vector<std::string>{exe, "<%f>"}));

  // Unregistering removes every registered key and both desktop files.
  EXPECT_EQ(program.Run({"/unregskinfile"}).exit_code, 0);
  for (const char* key :
       {".qzs", "TovirInputSkinFile", "MIME\\Database\\Content Type\\application/TovirInputSkin"}) {
    EXPECT_FALSE(registry.KeyExists(Hive::kClassesRoot, key)) << key;
  }
  EXPECT_FALSE(fs::exists(mime));
  EXPECT_FALSE(fs::exists(desktop));
}

// --- Several processes, killed saves, bad files ------------------------------------------

// The current skin of "user.yaml" as name, path, guid, time, type.
Row CurrentSkin(const fs::path& user_dir) {
  // Note the field order, which differs from Row in skin_list: path comes before guid here.
  YAML::Node skin = YAML::LoadFile((user_dir / "user.yaml").string())["current_skin"];
  return {skin["name"].as<std::string>(), skin["path"].as<std::string>(),
          skin["guid"].as<std::string>(), skin["time"].as<std::string>(),
          skin["type"].as<std::string>()};
}

// A file manager opening many selected packages starts one process per file, all at once.
TEST_F(SkinCommandsTest, ParallelInstallsLoseNothing) {
  constexpr int kProcesses = 16;
  const std::string kOtherKeys = "keep: me\nvar:\n  option: 42\n";
  std::vector<fs::path> packages;
  for (int i = 0; i < kProcesses; ++i) {
    packages.push_back(env_.root() / "pkg" / ("p" + std::to_string(i) + ".qzs"));
    MakePackage(packages.back(), "G" + std::to_string(i), "skin " + std::to_string(i));
  }
  // Two rounds, each starting with no skin folder and no list, and with a user.yaml that holds
  // only unrelated keys.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(user_dir() / "skin");
    fs::remove(user_dir() / "skin_list.yaml");
    testing_support::WriteFile(user_dir() / "user.yaml", kOtherKeys);
    std::vector<std::thread> threads;
    std::vector<testing_support::ProgramResult> results(kProcesses);
    for (int i = 0; i < kProcesses; ++i) {
      // i is captured by value and results by reference. Each thread writes only its own slot, so
      // no element is shared between threads.
      threads.emplace_back([&, i] {
        results[i] = program_.Run({packages[i].string(), "/silent"});
      });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result.exit_code, 0) << result.err;

    std::set<std::string> listed;
    for (const Row& row : SkinListRows(user_dir())) listed.insert(row[1]);
    // Sixteen distinct guids listed means no concurrent save overwrote another process's row.
    EXPECT_EQ(listed.size(), static_cast<size_t>(kProcesses));
    YAML::Node user = YAML::LoadFile((user_dir() / "user.yaml").string());
    EXPECT_EQ(user["keep"].as<std::string>(), "me");
    EXPECT_EQ(user["var"]["option"].as<int>(), 42);
    // The current skin is one install's, all five of its fields.
    Row current = CurrentSkin(user_dir());
    // Checks that all fields come from a single install and are not mixed from two. For guid "G7",
    // substr(1) gives "7", so the name must be "skin 7" and the path .../skin/G7.qzs.
    EXPECT_EQ(current[1], (user_dir() / "skin" / (current[2] + ".qzs")).string());
    EXPECT_EQ(current[0], "skin " + current[2].substr(1));
  }
}

// Runs the program with writes limited to `limit_kb` KiB per file: a write beyond it kills
// the program (SIGXFSZ) in the middle of writing, as a kill -9 would.
testing_support::ProgramResult RunWithFileSizeLimit(const TestProgramFolder& program, int limit_kb,
                                                    const std::vector<std::string>& args) {
  // ulimit -f counts 1024-byte blocks. "limited" becomes $0, so "$@" is the executable and its
  // arguments. exec lets the program replace bash, so the exit status is the program's own, and a
  // write past the limit raises SIGXFSZ, which ends it.
  std::vector<std::string> argv = {"/bin/bash", "-c",
                                   "ulimit -f " + std::to_string(limit_kb) + "; exec \"$@\"",
                                   "limited", program.executable().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing_support::RunProgram(argv);
}

// Collects names containing ".tmp.". The error_code form turns a missing folder into an empty list
// rather than an exception.
std::vector<std::string> LeftoversIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.find(".tmp.") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST_F(SkinCommandsTest, AKilledSaveLeavesTheOldFileAndTheNextRunItsLeftoversGone) {
  // Over 8 KiB of other settings: their save is what the limit cuts.
  std::string other_keys = "keep: me\nnotes:\n";
  // A line such as `  - "note number 0"` is 20 bytes, rising to 22 for three-digit numbers. The
  // 400 lines total 8690 bytes, well above the 4 KiB limit of the first run.
  for (int i = 0; i < 400; ++i) other_keys += "  - \"note number " + std::to_string(i) + "\"\n";
  testing_support::WriteFile(user_dir() / "user.yaml", other_keys);
  fs::path small = env_.root() / "pkg" / "small.qzs";
  MakePackage(small, "{SMALL}", "small");
  fs::path big = env_.root() / "pkg" / "big.qzs";
  fs::create_directories(big.parent_path());
  std::string noise;
  // Concatenated digits give at least 16384 bytes of entry data, twice the 8 KiB limit of the
  // second run.
  for (int i = 0; noise.size() < 16384; ++i) noise += std::to_string(i * 7919 % 10007);
  ASSERT_TRUE(skin_tools::WriteZip(big, {{"skin.xml", Header("{BIG}", "big", "t")},
                                         {"noise.bin", noise, false, {}, noise.size()}}));

  // Killed while saving user.yaml, then while copying a package larger than the limit.
  auto killed = RunWithFileSizeLimit(program_, 4, {small.string(), "/silent"});
  EXPECT_NE(killed.exit_code, 0);
  // The old file is byte for byte intact: the interrupted save left its temporary file behind
  // instead.
  EXPECT_EQ(ReadFile(user_dir() / "user.yaml"), other_keys);
  EXPECT_EQ(LeftoversIn(user_dir()).size(), 1u);
  // With 8 KiB the larger settings save would fit, but the big package copy is cut.
  killed = RunWithFileSizeLimit(program_, 8, {big.string(), "/silent"});
  EXPECT_NE(killed.exit_code, 0);
  EXPECT_FALSE(fs::exists(user_dir() / "skin" / "{BIG}.qzs"));
  EXPECT_EQ(LeftoversIn(user_dir() / "skin").size(), 1u);
  YAML::Node list = YAML::LoadFile((user_dir() / "skin_list.yaml").string());
  // The list from the first run still holds the small skin's row, complete.
  EXPECT_EQ(list["skinlist"].size(), 1u);  // the small one, whole

  // The next install goes through and takes away what the killed ones left.
  auto result = program_.Run({big.string(), "/silent"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFile(user_dir() / "skin" / "{BIG}.qzs"), ReadFile(big));
  EXPECT_EQ(CurrentSkin(user_dir())[2], "{BIG}");
  EXPECT_EQ(YAML::LoadFile((user_dir() / "user.yaml").string())["notes"].size(), 400u);
  EXPECT_EQ(LeftoversIn(user_dir()), std::vector<std::string>{});
  EXPECT_EQ(LeftoversIn(user_dir() / "skin"), std::vector<std::string>{});
}

// The registry hive and the desktop's files are written the same way; a registration
// removes what a killed one left (files of processes that no longer run).
TEST_F(SkinCommandsTest, RegistrationRemovesLeftoversOfKilledRegistrations) {
  ASSERT_EQ(program_.Run({"/regskinfile"}).exit_code, 0);
  // The pid of a process that has already exited, so files carrying it as a suffix belong to no
  // running writer.
  auto dead = platform::StartProcess({"true"});
  ASSERT_TRUE(dead);
  platform::WaitProcess(*dead);
  const std::string suffix = ".tmp." + std::to_string(*dead);
  std::vector<fs::path> planted = {
      (env_.data_home() / "mime" / "packages" / skins::kSkinMimePackageFile).string() + suffix,
      (env_.data_home() / "applications" / skins::kSkinDesktopFile).string() + suffix};
  // A leftover is planted beside every registry file except ".lock" files.
  for (const auto& entry : fs::directory_iterator(env_.config_home() / "TovirInput" / "registry")) {
    if (entry.path().extension() != ".lock") planted.push_back(entry.path().string() + suffix);
  }
  // Two desktop files plus at least one registry file.
  ASSERT_GE(planted.size(), 3u);
  // Uses this test's own pid, which is running, so the file must be treated as a write in progress
  // and kept.
  fs::path live = (env_.data_home() / "applications" / skins::kSkinDesktopFile).string() + ".tmp." +
                  std::to_string(getpid());  // a write still going on
  for (const auto& file : planted) testing_support::WriteFile(file, "half");
  testing_support::WriteFile(live, "half");
  EXPECT_EQ(program_.Run({"/regskinfile"}).exit_code, 0);
  for (const auto& file : planted) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::exists(live));
}

TEST_F(SkinCommandsTest, UserConfigurationsThatDoNotParseAreLeftAsTheyAre) {
  fs::path package = env_.root() / "pkg" / "a.qzs";
  MakePackage(package, "{A}", "a");
  for (const char* file : {"user.yaml", "skin_list.yaml"}) {
    for (const char* content : {"keep: me\nbroken: [unclosed\n", "- a list\n- not a map\n"}) {
      SCOPED_TRACE(std::string(file) + ": " + content);
      // Both files are removed on each round, so only the one being tested holds bad content.
      fs::remove(user_dir() / "user.yaml");
      fs::remove(user_dir() / "skin_list.yaml");
      testing_support::WriteFile(user_dir() / file, content);
      auto result = program_.Run({package.string(), "/silent"});
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(ReadFile(user_dir() / file), content);
      EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
      EXPECT_NE(result.err.find("left unchanged"), std::string::npos) << result.err;
      EXPECT_TRUE(fs::exists(user_dir() / "skin" / "{A}.qzs"));  // the install itself stands
    }
  }
}

// A configuration kept elsewhere through a link stays linked: the save goes to the file the
// link points to.
TEST_F(SkinCommandsTest, LinkedUserConfigurationStaysALink) {
  // user.yaml is a link to a file elsewhere. After the install the link must remain, and the
  // target must gain current_skin while keeping its other keys.
  fs::path kept = env_.root() / "dotfiles" / "user.yaml";
  testing_support::WriteFile(kept, "keep: me\n");
  fs::create_directories(user_dir());
  fs::create_symlink(kept, user_dir() / "user.yaml");
  fs::path package = env_.root() / "pkg" / "a.qzs";
  MakePackage(package, "{A}", "a");
  EXPECT_EQ(program_.Run({package.string(), "/silent"}).exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(user_dir() / "user.yaml"));
  YAML::Node user = YAML::LoadFile(kept.string());
  EXPECT_EQ(user["keep"].as<std::string>(), "me");
  EXPECT_EQ(user["current_skin"]["guid"].as<std::string>(), "{A}");
}

// Each folder name contains a command word only as part of a longer path component. The path must
// still be read as a package: installed, with the message shown, and with no file type registered.
TEST_F(SkinCommandsTest, CommandWordsCountOnlyAsWholeArguments) {
  env_.HideDisplay();
  for (const char* folder :
       {"silentbob/Downloads", "regskinfile_x", "x/unregskinfile", "a/rebuildskinlistfile"}) {
    SCOPED_TRACE(folder);
    // Emptied each round so every case proves its own copy.
    fs::remove_all(user_dir() / "skin");
    fs::path package = env_.root() / folder / "x.qzs";
    MakePackage(package, "{X}", "x");
    auto result = program_.Run({package.string()});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(fs::exists(user_dir() / "skin" / "{X}.qzs"));
    EXPECT_NE(result.err.find("皮肤文件安装成功"), std::string::npos) << result.err;
    EXPECT_FALSE(platform::Registry::Default().KeyExists(platform::Hive::kClassesRoot, ".qzs"));
  }
  // A whole "/silent" still silences, wherever it stands.
  fs::path package = env_.root() / "silent" / "y.qzs";
  MakePackage(package, "{Y}", "y");
  // "/silent" placed before the path still silences the message.
  auto result = program_.Run({"/silent", package.string()});
  EXPECT_TRUE(fs::exists(user_dir() / "skin" / "{Y}.qzs"));
  EXPECT_EQ(result.err, "");
}

// A package without skin.xml gives an empty guid, so the copy is named just ".qzs" and every text
// field is empty.
TEST_F(SkinCommandsTest, PackageWithoutHeaderIsInstalledListedAndCurrent) {
  fs::path package = env_.root() / "pkg" / "bare.qzs";
  fs::create_directories(package.parent_path());
  ASSERT_TRUE(skin_tools::WriteZip(package, {{"bg.png", skin_tools::SolidPng(2, 2, 1, 2, 3)}}));
  EXPECT_EQ(program_.Run({package.string(), "/silent"}).exit_code, 0);
  fs::path installed = user_dir() / "skin" / ".qzs";
  EXPECT_TRUE(fs::exists(installed));
  EXPECT_EQ(SkinListRows(user_dir()), (std::vector<Row>{{"", "", installed.string(), "", "2"}}));
  EXPECT_EQ(CurrentSkin(user_dir()), (Row{"", installed.string(), "", "", "2"}));
}

// "{abc-1}" and "{ABC-1}" are one guid. The second install replaces the first copy instead of
// adding one beside it, and its row takes the new spelling and name.
TEST_F(SkinCommandsTest, ReinstallingAGuidInAnotherCaseReplacesTheCopy) {
  fs::path lower = env_.root() / "pkg" / "lower.qzs";
  fs::path upper = env_.root() / "pkg" / "upper.qzs";
  MakePackage(lower, "{abc-1}", "old");
  MakePackage(upper, "{ABC-1}", "new");
  EXPECT_EQ(program_.Run({lower.string(), "/silent"}).exit_code, 0);
  EXPECT_EQ(program_.Run({upper.string(), "/silent"}).exit_code, 0);
  fs::path installed = user_dir() / "skin" / "{ABC-1}.qzs";
  EXPECT_EQ(skin_test::ListTree(user_dir() / "skin"), std::vector<std::string>{"{ABC-1}.qzs"});
  EXPECT_EQ(SkinListRows(user_dir()),
            (std::vector<Row>{{"new", "{ABC-1}", installed.string(), "2026-01-02", "2"}}));
  EXPECT_EQ(CurrentSkin(user_dir())[1], installed.string());
}

// A guid names the installed copy and is written into the skin list: one that cannot be a
// file name there is refused, and the user is told why.
TEST_F(SkinCommandsTest, GuidsThatCannotNameAFileAreRefusedWithAReason) {
  env_.HideDisplay();
  const std::string kWhy = "皮肤文件的标识含有不能用于文件名的字符，无法安装。";
  // Each guid contains a character that cannot stand in a file name there: a slash, a line feed
  // and a carriage return given as XML entities, a tab, DEL, and the UTF-8 bytes of U+0085.
  for (const char* guid : {"a/b", "a&#10;b&#13;c", "tab&#9;", "del\x7f", "c1\xc2\x85"}) {
    SCOPED_TRACE(guid);
    fs::path package = env_.root() / "pkg" / "bad.qzs";
    MakePackage(package, guid, "bad");
    // The reason is printed both with and without "/silent", and the success text never appears.
    for (bool silent : {true, false}) {
      std::vector<std::string> args = {package.string()};
      if (silent) args.push_back("/silent");
      auto result = program_.Run(args);
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_NE(result.err.find(kWhy), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find("皮肤文件安装成功"), std::string::npos);
    }
    std::error_code ec;
    // With an error_code, is_empty is false for a missing folder, so this also requires the skin
    // folder to exist, and to be empty.
    EXPECT_TRUE(fs::is_empty(user_dir() / "skin", ec)) << guid;
    EXPECT_FALSE(fs::exists(user_dir() / "user.yaml"));
  }
}

// Texts of a header go into the YAML files as they are and read back equal, even with line
// breaks and control characters; the files hold no raw control character a strict reader
// would refuse.
TEST_F(SkinCommandsTest, HeaderTextsReadBackEqual) {
  fs::path package = env_.root() / "pkg" / "odd.qzs";
  // The entities decode to a line feed, a carriage return, a tab and double quotes. DEL and U+0085
  // are passed as raw bytes.
  MakePackage(package, "{ODD}",
              "one&#10;two&#13;three&#9;four\x7f five\xc2\x85 六 &quot;q&quot; 'a'", "2026&#10;");
  ASSERT_EQ(program_.Run({package.string(), "/silent"}).exit_code, 0);
  const std::string name = "one\ntwo\rthree\tfour\x7f five\xc2\x85 六 \"q\" 'a'";
  EXPECT_EQ(SkinListRows(user_dir())[0][0], name);
  EXPECT_EQ(SkinListRows(user_dir())[0][3], "2026\n");
  EXPECT_EQ(CurrentSkin(user_dir())[0], name);
  for (const char* file : {"skin_list.yaml", "user.yaml"}) {
    std::string text = ReadFile(user_dir() / file);
    // Every byte must be a line feed, or at least 0x20 and not DEL. UTF-8 bytes of 0x80 and above
    // pass, so the check below looks for U+0085 separately.
    for (char c : text) {
      auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F)) << file << ": byte " << int(u);
    }
    EXPECT_EQ(text.find("\xc2\x85"), std::string::npos) << file;
  }
}

// Upper-case extensions are accepted both for the package argument and for packages found in the
// user skin folder. The copy is still written with ".qzs".
TEST_F(SkinCommandsTest, ExtensionInAnyLetterCase) {
  fs::path package = env_.root() / "pkg" / "BLUE.QZS";
  MakePackage(package, "{BLUE}", "blue");
  MakePackage(user_dir() / "skin" / "Dropped.Qzs", "{DROPPED}", "dropped");
  auto result = program_.Run({package.string(), "/silent"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::exists(user_dir() / "skin" / "{BLUE}.qzs"));
  std::set<std::string> listed;
  for (const Row& row : SkinListRows(user_dir())) listed.insert(row[1]);
  EXPECT_EQ(listed, (std::set<std::string>{"{BLUE}", "{DROPPED}"}));
}

TEST_F(SkinCommandsTest, OversizedPackageIsRefusedWithAMessage) {
  env_.HideDisplay();
  fs::path package = env_.root() / "pkg" / "huge.qzs";
  MakePackage(package, "{HUGE}", "huge");
  // Grows the file to 1 GiB by 1 << 30. The zip stays readable up to its original end, so only its
  // size can make the program refuse it.
  fs::resize_file(package, 1ull << 30);  // sparse: a few KiB on disk
  for (bool silent : {true, false}) {
    std::vector<std::string> args = {package.string()};
    if (silent) args.push_back("/silent");
    auto result = program_.Run(args);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.err.find("皮肤文件过大，无法安装。"), std::string::npos) << result.err;
  }
  std::error_code ec;
  // As at 522, the skin folder must exist and hold nothing.
  EXPECT_TRUE(fs::is_empty(user_dir() / "skin", ec));
  EXPECT_FALSE(fs::exists(user_dir() / "user.yaml"));
}

}  // namespace
