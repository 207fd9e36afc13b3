// The skin commands run as the file manager and the installer run them: as real processes,
// with a real service peer listening.
#include "skins/skin_commands.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <yaml-cpp/yaml.h>

#include "platform/registry.h"
#include "service_link/vexo_client.h"
#include "skin/package_writer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/service_peer.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedTestEnv;
using testing_support::ServicePeer;
using testing_support::TestProgramFolder;

std::string Header(const std::string& guid, const std::string& name, const std::string& time) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skin version=\"1.0\">\n"
         "  <name value=\"" +
         name + "\"/>\n  <time value=\"" + time +
         "\"/>\n"
         "  <guid value=\"" +
         guid + "\"/>\n</skin>\n";
}

void MakePackage(const fs::path& path, const std::string& guid, const std::string& name,
                 const std::string& time = "2026-01-02") {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(skin_tools::WriteZip(path, {{"skin.xml", Header(guid, name, time)},
                                          {"bg.png", skin_tools::SolidPng(2, 2, 9, 9, 9)}}));
}

// One element of "skinlist": name, guid, path, time, type.
using Row = std::vector<std::string>;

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

class SkinCommandsTest : public ::testing::Test {
 protected:
  SkinCommandsTest() : program_(env_.root() / "program") {}

  fs::path user_dir() const { return env_.user_data_dir(); }
  fs::path builtin_dir() const { return program_.dir() / "skin"; }

  ScopedTestEnv env_;
  TestProgramFolder program_;
};

TEST_F(SkinCommandsTest, InstallCopiesListsMakesCurrentAndNotifiesTwice) {
  MakePackage(builtin_dir() / "ink.qzs", "{BUILTIN-1}", "水墨");
  fs::path package = env_.root() / "My Skins" / "blue.qzs";
  MakePackage(package, "{6F1A-BLUE}", "蓝色", "2026-12-01 10:00");
  ServicePeer peer;
  ASSERT_TRUE(peer.listening());

  auto result = program_.Run({package.string(), "/silent"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");  // silent: no message

  fs::path installed = user_dir() / "skin" / "{6F1A-BLUE}.qzs";
  ASSERT_TRUE(fs::exists(installed));
  EXPECT_EQ(ReadFile(installed), ReadFile(package));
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

  ASSERT_TRUE(peer.WaitForMessages(2));
  auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].command(), vexo::kNotify);
  EXPECT_EQ(messages[0].parameter(), vexo::kSkinListRebuilt);
  EXPECT_EQ(messages[0].bytes.size(), 12u);
  EXPECT_EQ(messages[1].command(), vexo::kNotify);
  EXPECT_EQ(messages[1].parameter(), vexo::kCurrentSkinChanged);
  std::string payload(messages[1].bytes.begin(), messages[1].bytes.end());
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
  fs::permissions(installed, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(program_.Run({package.string(), "/silent"}).exit_code, 0);
  EXPECT_EQ(ReadFile(installed), ReadFile(package));
  EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(SkinCommandsTest, GuidThatLeavesTheSkinFolderIsRefused) {
  fs::path package = env_.root() / "pkg" / "evil.qzs";
  MakePackage(package, "../../../escaped", "evil");
  EXPECT_EQ(program_.Run({package.string(), "/silent"}).exit_code, 0);
  EXPECT_FALSE(fs::exists(env_.root() / "escaped.qzs"));
  EXPECT_FALSE(fs::exists(env_.data_home() / "escaped.qzs"));
  EXPECT_FALSE(fs::exists(user_dir() / "user.yaml"));  // no current skin was set
}

// Nothing that is not a package file is installed: no copy, no list, no notification, and
// the command ends (a pipe would block a reader, a device would fill the disk).
TEST_F(SkinCommandsTest, WhatIsNoPackageFileIsNotInstalled) {
  const fs::path pkg = env_.root() / "pkg";
  fs::create_directories(pkg);
  fs::create_directories(pkg / "folder.qzs");
  ASSERT_EQ(mkfifo((pkg / "pipe.qzs").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", pkg / "zero.qzs");
  for (const char* name : {"nowhere/x.qzs", "folder.qzs", "pipe.qzs", "zero.qzs"}) {
    SCOPED_TRACE(name);
    ServicePeer peer;
    auto result = program_.Run({(pkg / name).string(), "/silent"}, 20000);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_FALSE(fs::exists(user_dir() / "skin_list.yaml"));
    EXPECT_FALSE(fs::exists(user_dir() / "user.yaml"));
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(user_dir() / "skin", ec) || !fs::exists(user_dir() / "skin"));
    EXPECT_TRUE(peer.Messages().empty());
  }
}

TEST_F(SkinCommandsTest, RebuildKeepsOtherKeysAndWorksWithoutService) {
  MakePackage(builtin_dir() / "one.qzs", "{ONE}", "one");
  MakePackage(user_dir() / "skin" / "two.qzs", "{TWO}", "two");
  MakePackage(user_dir() / "skin" / "Two-again.qzs", "{two}", "two again");
  fs::create_directories(user_dir() / "skin" / "folder.qzs");
  testing_support::WriteFile(user_dir() / "skin_list.yaml",
                             "keep: me\nskinlist:\n  - {name: stale}\n");
  EXPECT_EQ(program_.Run({"/rebuildskinlistfile"}).exit_code, 0);
  auto rows = SkinListRows(user_dir());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "{ONE}");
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
  if (g_key_file_load_from_file(file, desktop_file.c_str(), G_KEY_FILE_NONE, nullptr) &&
      (exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr)) != nullptr &&
      g_shell_parse_argv(exec, &argc, &argv, nullptr)) {
    for (gint i = 0; i < argc; ++i) {
      std::string arg;
      for (const char* c = argv[i]; *c != '\0'; ++c) {
        if (*c != '%') {
          arg += *c;
        } else if (c[1] == '%') {
          arg += *c++;
        } else if (c[1] != '\0') {
          arg += std::string("<%") + *++c + ">";  // a field code the launcher fills in
        }
      }
      args.push_back(arg);
    }
  }
  g_strfreev(argv);
  g_free(exec);
  g_key_file_free(file);
  return args;
}

TEST_F(SkinCommandsTest, RegisterAndUnregisterTheFileType) {
  auto registry = platform::Registry::Default();
  using platform::Hive;
  // A program folder whose name needs every kind of quoting a desktop entry has.
  TestProgramFolder program(env_.root() / "Prog 100% \"q\" $HOME `x` a\\b");
  EXPECT_EQ(program.Run({"/regskinfile", "/silent"}).exit_code, 0);
  std::string exe = program.executable().string();
  auto value = [&](const std::string& key, const std::string& name) {
    auto v = registry.GetValue(Hive::kClassesRoot, key, name);
    return v ? v->text : std::string("<missing>");
  };
  EXPECT_EQ(value(".qzs", ""), "TovirInputSkinFile");
  EXPECT_EQ(value("TovirInputSkinFile", ""), "墨川输入法皮肤文件");
  auto flags = registry.GetValue(Hive::kClassesRoot, "TovirInputSkinFile", "EditFlags");
  ASSERT_TRUE(flags);
  EXPECT_EQ(flags->dword, 0x00010000u);
  EXPECT_EQ(value("TovirInputSkinFile\\DefaultIcon", ""), exe + ",0");
  EXPECT_EQ(value("TovirInputSkinFile\\Shell", ""), "Open");
  EXPECT_EQ(value("TovirInputSkinFile\\Shell\\Open", ""), "安装输入法皮肤(&I)");
  EXPECT_EQ(value("TovirInputSkinFile\\Shell\\Open\\Command", ""), exe + " \"%1\"");
  EXPECT_EQ(value("MIME\\Database\\Content Type\\application/TovirInputSkin", "Extension"), ".qzs");
  fs::path mime = env_.data_home() / "mime/packages" / skins::kSkinMimePackageFile;
  fs::path desktop = env_.data_home() / "applications" / skins::kSkinDesktopFile;
  EXPECT_NE(ReadFile(mime).find("<glob pattern=\"*.qzs\"/>"), std::string::npos);
  EXPECT_EQ(DesktopExecArgs(desktop), (std::vector<std::string>{exe, "<%f>"}));

  EXPECT_EQ(program.Run({"/unregskinfile"}).exit_code, 0);
  for (const char* key :
       {".qzs", "TovirInputSkinFile", "MIME\\Database\\Content Type\\application/TovirInputSkin"}) {
    EXPECT_FALSE(registry.KeyExists(Hive::kClassesRoot, key)) << key;
  }
  EXPECT_FALSE(fs::exists(mime));
  EXPECT_FALSE(fs::exists(desktop));
}

}  // namespace
