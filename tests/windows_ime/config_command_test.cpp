// "/setcfg" and "getcfg" run as processes, as the installer runs them: exit codes, what
// reaches the customisation files and the compiled data, and what the registry store holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "deployment/instance_mutex.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/run_program.h"
#include "tests/windows_ime/registry_fixture.h"
#include "windows_ime/input_method_profile.h"
#include "windows_ime/switch_hotkey.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kHkcu;
using testing_support::ReadFile;
using testing_support::TestProgramFolder;

constexpr int kMinusOne = 255;  // -1 as the system reports an exit code

class ConfigCommandTest : public testing_support::RegistryTest {
 protected:
  // Any output on stderr fails the test, and the message names the command. The exit code is
  // returned for the caller to check.
  int Run(const std::vector<std::string>& args) {
    auto result = program_.Run(args);
    EXPECT_EQ(result.err, "") << args[0];
    return result.exit_code;
  }
  fs::path UserDir() const { return env_.user_data_dir(); }
  std::string File(const std::string& name) const {
    // The error_code form of exists does not throw. The "<missing>" text lets a test tell an
    // absent file apart from an empty one.
    std::error_code ec;
    return fs::exists(UserDir() / name, ec) ? ReadFile(UserDir() / name) : "<missing>";
  }
  // Every file of the user data folder and the registry store with its content.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const fs::path& root : {UserDir(), env_.config_home()}) {
      // A root that does not exist gives an end iterator through ec instead of throwing, so it
      // adds no entries. Keys are full paths, so comparing two snapshots catches files that were
      // added, removed or changed.
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it);
           it.increment(ec)) {
        if (it->is_regular_file()) files[it->path().string()] = ReadFile(it->path());
      }
    }
    return files;
  }
  // Runs as the installer would on Windows 7.
  void RunProcessesAs(const char* version) {
    // Writes the system version value into the fixture's HKLM store, which the processes started
    // afterwards read.
    SetSz(testing_support::kHklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
          "CurrentVersion", version);
  }
  bool OurInputMethodIsFirst() {
    // The "00000000" subkey is the first entry of the language's sort order.
    const std::string key = windows_ime::SortOrderKey(windows_ime::kLanguageId) + "\\00000000";
    return Sz(kHkcu, key, "CLSID") == base::GuidToText(windows_ime::kTextServiceClsid);
  }

  TestProgramFolder program_{env_.root() / "program"};
};

TEST_F(ConfigCommandTest, WubiModeIsSavedAndDeployedAndEndsTheCommand) {
  // Saves the mode to default.custom.yaml and deploys it into build/default.yaml. A "--defaultime"
  // followed by other options does not touch the preload or the sort order.
  EXPECT_EQ(Run({"/setcfg", "--wubipinyin", "wubi", "--defaultime", "1"}), 0);
  EXPECT_NE(File("default.custom.yaml").find("mode/wubi\": true"), std::string::npos)
      << File("default.custom.yaml");
  EXPECT_NE(File("build/default.yaml").find("wubi: true"), std::string::npos)
      << File("build/default.yaml");
  // The default input method is not changed.
  EXPECT_FALSE(reg().KeyExists(kHkcu, "Keyboard Layout\\Preload"));
  EXPECT_FALSE(reg().KeyExists(kHkcu, windows_ime::SortOrderKey(windows_ime::kLanguageId)));

  // Shows that the command is also accepted without the leading slash, and that switching back
  // deploys "wubi: false".
  EXPECT_EQ(Run({"setcfg", "--wubipinyin", "pinyin"}), 0);
  EXPECT_NE(File("build/default.yaml").find("wubi: false"), std::string::npos)
      << File("build/default.yaml");
}

TEST_F(ConfigCommandTest, AnOtherWubiValueStillDeploys) {
  // A mode value that is neither "wubi" nor "pinyin" writes no mode entry, yet the data is still
  // deployed.
  EXPECT_EQ(Run({"/setcfg", "--wubipinyin", "both"}), 0);
  EXPECT_EQ(File("default.custom.yaml").find("mode/wubi"), std::string::npos);
  EXPECT_NE(File("build/default.yaml"), "<missing>");
}

TEST_F(ConfigCommandTest, DefaultImeThenTheOptionWithoutDeployment) {
  // "--defaultime 1" makes ours the first input method and leaves a single Preload entry. The
  // option is saved but not deployed, since build/tovirinput.yaml stays missing.
  EXPECT_EQ(Run({"/setcfg", "--defaultime", "1", "--user_experience_program", "1"}), 0);
  EXPECT_TRUE(OurInputMethodIsFirst());
  EXPECT_EQ(Preload(), (std::vector<std::string>{"1=00000804"}));
  EXPECT_NE(File("tovirinput.custom.yaml").find("options/user_experience_program\": true"),
            std::string::npos)
      << File("tovirinput.custom.yaml");
  EXPECT_EQ(File("build/tovirinput.yaml"), "<missing>");
}

TEST_F(ConfigCommandTest, DefaultImeNeedsTheValueOne) {
  // Only the value "1" sets the default input method. Any other value is ignored, and the command
  // still exits 0.
  EXPECT_EQ(Run({"/setcfg", "--defaultime", "yes"}), 0);
  EXPECT_FALSE(reg().KeyExists(kHkcu, windows_ime::SortOrderKey(windows_ime::kLanguageId)));
}

TEST_F(ConfigCommandTest, ClearHotkeyOfAnUnregisteredInputMethodFailsBeforeTheOption) {
  RunProcessesAs("6.1");
  // Without a registered entry, "--clearhotkey" exits with -1 before the later option is handled,
  // so no customisation file is written.
  EXPECT_EQ(Run({"/setcfg", "--clearhotkey", "--user_experience_program", "1"}), kMinusOne);
  EXPECT_EQ(File("tovirinput.custom.yaml"), "<missing>");
}

TEST_F(ConfigCommandTest, ClearHotkeyRemovesTheInputMethodsEntries) {
  const std::string ours = std::string(windows_ime::kDirectSwitchKey) + "\\00001000";
  const std::string other = std::string(windows_ime::kDirectSwitchKey) + "\\00001001";
  // Two entries are added under the direct-switch key, one for our text service and profile and
  // one for another service. Only ours is expected to disappear.
  AddTsf(0x1000, base::GuidToText(windows_ime::kTextServiceClsid),
         base::GuidToText(windows_ime::kLanguageProfileGuid), 0xC002, 0x41);
  AddTsf(0x1001, base::GuidToText(testing_support::kOtherClsid),
         base::GuidToText(testing_support::kOtherProfile), 0xC002, 0x42);
  EXPECT_EQ(Run({"/setcfg", "--clearhotkey"}), 0);
  EXPECT_FALSE(reg().KeyExists(kHkcu, ours));
  EXPECT_TRUE(reg().KeyExists(kHkcu, other));
}

TEST_F(ConfigCommandTest, ExperienceProgramWithoutAValueIsFalse) {
  // A flag given without a value is saved as false.
  EXPECT_EQ(Run({"/setcfg", "--user_experience_program"}), 0);
  EXPECT_NE(File("tovirinput.custom.yaml").find("options/user_experience_program\": false"),
            std::string::npos)
      << File("tovirinput.custom.yaml");
}

TEST_F(ConfigCommandTest, ExperienceProgramDeploysWhenAskedToUpdateNow) {
  // "--update_now 1" is what makes the option reach the compiled data; without it the build file
  // stays missing.
  EXPECT_EQ(Run({"/setcfg", "--user_experience_program", "1", "--update_now", "1"}), 0);
  EXPECT_NE(File("build/tovirinput.yaml").find("user_experience_program: true"), std::string::npos)
      << File("build/tovirinput.yaml");
}

TEST_F(ConfigCommandTest, ARunningDeploymentRefusesButTheSettingIsSaved) {
  // While another holder owns the deployer mutex, the command exits 1. The setting is still saved,
  // but nothing is compiled.
  testing_support::MutexHolder holder(deployment::kDeployerMutexName);
  ASSERT_TRUE(holder.ready());
  EXPECT_EQ(Run({"/setcfg", "--wubipinyin", "wubi"}), 1);
  EXPECT_NE(File("default.custom.yaml").find("mode/wubi\": true"), std::string::npos);
  EXPECT_EQ(File("build/default.yaml"), "<missing>");
}

TEST_F(ConfigCommandTest, GetcfgAndAnEmptySetcfgChangeNothing) {
  // The first run lets the engine create its start-up files, so the snapshot taken next only
  // catches changes made by the commands in the loop.
  ASSERT_EQ(Run({"getcfg"}), 0);  // the engine's own start-up files, once
  const auto before = Snapshot();
  // getcfg given setcfg's options, a setcfg with no options, and a setcfg with stray words must
  // all exit 0 and leave every file and registry value unchanged.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"getcfg", "--wubipinyin", "wubi", "--defaultime", "1"},
           {"/getcfg", "--user_experience_program", "1"},
           {"/setcfg"},
           {"setcfg", "stray", "words"}}) {
    EXPECT_EQ(Run(args), 0) << args[0];
    EXPECT_EQ(Snapshot(), before) << args[0];
  }
}

}  // namespace
