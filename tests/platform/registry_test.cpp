/*
 * Tests the registry that keeps each hive in its own text file under the config folder. Values of
 * every type survive a save and a read by a new Registry, key and value names match regardless of
 * case, and enumeration order is fixed. A hive file that is damaged or holds a key deeper than 512
 * levels reads as empty and is never written over, even by the deployer. Saves leave no .tmp.
 * files behind, and two processes writing at once lose no value.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

using platform::Hive;
using platform::RegType;
using platform::RegValue;
using testing_support::ReadFile;
using testing_support::ScopedTestEnv;
using testing_support::WriteFile;

TEST(RegistryTest, EveryTypeSurvivesASaveAndAFreshRead) {
  ScopedTestEnv env;
  // Values that stress the text format: quotes, backslashes, a newline and a tab in a string,
  // non-ASCII text, bytes up to 0xFF, an empty blob and an empty list, list items that are empty,
  // hold a comma or a control character, and the unnamed default value.
  const std::vector<std::pair<std::string, RegValue>> values = {
      {"Text", RegValue::Sz("/home/用户/rime \"quoted\" \\ back\nline\ttab")},
      {"Expand", RegValue::ExpandSz("%APPDATA%\\TovirInput")},
      {"Number", RegValue::Dword(0xDEADBEEF)},
      {"Blob", RegValue::Binary({0x00, 0x01, 0xFF, 0x7F})},
      {"EmptyBlob", RegValue::Binary({})},
      {"List", RegValue::MultiSz({"a", "", "b,c", "\x01"})},
      {"EmptyList", RegValue::MultiSz({})},
      {"", RegValue::Sz("default value")},
  };
  auto registry = platform::Registry::Default();
  for (const auto& [name, value] : values) {
    ASSERT_TRUE(registry.SetValue(Hive::kCurrentUser, "Software\\TovirInput", name, value));
  }
  // A separate Registry over the same folder, so what it reads has to come from the files there.
  auto reread = platform::Registry(registry.folder());
  for (const auto& [name, value] : values) {
    auto got = reread.GetValue(Hive::kCurrentUser, "Software\\TovirInput", name);
    ASSERT_TRUE(got.has_value()) << name;
    EXPECT_EQ(*got, value) << name;
  }
  // The hive file is human-readable text in the documented place.
  std::string text = ReadFile(env.config_home() / "TovirInput/registry/HKEY_CURRENT_USER.reg");
  EXPECT_NE(text.find("[Software\\TovirInput]\n"), std::string::npos) << text;
  // A dword is written as eight lower-case hex digits: 0xDEADBEEF becomes dword:deadbeef.
  EXPECT_NE(text.find("\"Number\"=dword:deadbeef\n"), std::string::npos) << text;
  // The value with an empty name is written as @.
  EXPECT_NE(text.find("@=sz:\"default value\"\n"), std::string::npos) << text;
}

TEST(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirFirstCase) {
  ScopedTestEnv env;
  auto registry = platform::Registry::Default();
  ASSERT_TRUE(registry.SetValue(Hive::kCurrentUser, "Software\\TovirInput", "RimeUserDir",
                                RegValue::Sz("/a")));
  // Differs from the first write only in case, so it replaces that value rather than adding one;
  // stored names keep the case of their first write.
  ASSERT_TRUE(registry.SetValue(Hive::kCurrentUser, "SOFTWARE\\tovirinput", "rimeuserdir",
                                RegValue::Sz("/b")));
  auto got = registry.GetValue(Hive::kCurrentUser, "software\\TOVIRINPUT", "RIMEUSERDIR");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, "/b");
  // The lookup of "software" matches "Software", and the subkey keeps its first spelling.
  EXPECT_EQ(registry.SubKeyNames(Hive::kCurrentUser, "software"),
            std::vector<std::string>{"TovirInput"});
  auto values = registry.Values(Hive::kCurrentUser, "Software\\TovirInput");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].first, "RimeUserDir");
  // Hives are separate files.
  EXPECT_FALSE(registry.KeyExists(Hive::kLocalMachine, "Software\\TovirInput"));
}

TEST(RegistryTest, EnumerationOrderIsStable) {
  ScopedTestEnv env;
  auto registry = platform::Registry::Default();
  for (const char* key : {"Zeta", "alpha", "Beta"}) {
    ASSERT_TRUE(registry.CreateKey(Hive::kClassesRoot, std::string("Root\\") + key));
  }
  for (const char* name : {"second", "First", "third"}) {
    ASSERT_TRUE(registry.SetValue(Hive::kClassesRoot, "Root", name, RegValue::Dword(1)));
  }
  // Subkeys come back sorted without regard to case (alpha, Beta, Zeta), while values keep the
  // order they were first set in.
  EXPECT_EQ(registry.SubKeyNames(Hive::kClassesRoot, "Root"),
            (std::vector<std::string>{"alpha", "Beta", "Zeta"}));
  std::vector<std::string> names;
  for (const auto& [name, value] : registry.Values(Hive::kClassesRoot, "Root")) {
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"second", "First", "third"}));
}

TEST(RegistryTest, DeleteTreeAndDeleteValue) {
  ScopedTestEnv env;
  auto registry = platform::Registry::Default();
  ASSERT_TRUE(registry.SetValue(Hive::kClassesRoot, ".qzs", "", RegValue::Sz("Skin")));
  ASSERT_TRUE(
      registry.SetValue(Hive::kClassesRoot, "Skin\\shell\\open\\command", "", RegValue::Sz("x")));
  // "skin" matches the key created as "Skin", and its subkeys go with it.
  EXPECT_TRUE(registry.DeleteTree(Hive::kClassesRoot, "skin"));
  EXPECT_FALSE(registry.KeyExists(Hive::kClassesRoot, "Skin\\shell"));
  EXPECT_FALSE(registry.KeyExists(Hive::kClassesRoot, "Skin"));
  // Deleting the default value of .qzs, named here as .QZS, leaves the key itself in place.
  EXPECT_TRUE(registry.DeleteValue(Hive::kClassesRoot, ".QZS", ""));
  EXPECT_TRUE(registry.KeyExists(Hive::kClassesRoot, ".qzs"));
  EXPECT_FALSE(registry.GetValue(Hive::kClassesRoot, ".qzs", ""));
  // A key that does not exist makes DeleteTree return false.
  EXPECT_FALSE(registry.DeleteTree(Hive::kClassesRoot, "Missing"));
}

TEST(RegistryTest, MalformedHiveIsNeverOverwritten) {
  ScopedTestEnv env;
  auto registry = platform::Registry::Default();
  auto file = registry.HiveFile(Hive::kCurrentUser);
  // The string lacks its closing quote, so the file does not parse.
  const std::string damaged = "[Software\\TovirInput]\n\"RimeUserDir\"=sz:\"unterminated\n";
  WriteFile(file, damaged);
  // A hive that does not parse reads as holding no values.
  EXPECT_FALSE(registry.GetValue(Hive::kCurrentUser, "Software\\TovirInput", "RimeUserDir"));
  // SetValue refuses rather than replace the damaged file with a new one; its bytes stay exactly
  // as written.
  EXPECT_FALSE(
      registry.SetValue(Hive::kCurrentUser, "Software\\TovirInput", "Other", RegValue::Dword(1)));
  EXPECT_EQ(ReadFile(file), damaged);
}

TEST(RegistryTest, KeyNamesThatWouldBreakTheFileAreRefused) {
  ScopedTestEnv env;
  auto registry = platform::Registry::Default();
  ASSERT_TRUE(registry.SetValue(Hive::kCurrentUser, "Software\\TovirInput", "RimeUserDir",
                                RegValue::Sz("/srv/rime")));
  const std::string before = ReadFile(registry.HiveFile(Hive::kCurrentUser));
  // Newline, tab, carriage return and DEL in a key name are refused by both SetValue and
  // CreateKey, and the file stays byte for byte as before.
  for (const char* key : {"Software\\Bad\nKey", "Software\\Tab\tKey", "Line\rEnd", "Del\x7f"}) {
    EXPECT_FALSE(registry.SetValue(Hive::kCurrentUser, key, "v", RegValue::Dword(1))) << key;
    EXPECT_FALSE(registry.CreateKey(Hive::kCurrentUser, key)) << key;
  }
  EXPECT_EQ(ReadFile(registry.HiveFile(Hive::kCurrentUser)), before);
  auto kept = registry.GetValue(Hive::kCurrentUser, "Software\\TovirInput", "RimeUserDir");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text, "/srv/rime");
}

// A key path of `depth` components, each "k".
std::string DeepPath(size_t depth) {
  // DeepPath(3) is k\k\k: one "k", then depth − 1 more, each after a backslash, 2·depth − 1
  // characters in all.
  std::string path = "k";
  path.reserve(depth * 2);
  for (size_t i = 1; i < depth; ++i) path += "\\k";
  return path;
}

// A well-formed hive file but for the depth of its one key.
std::string DeepHive(size_t depth) {
  // One key holding one dword, so only the depth decides whether Parse accepts the file.
  return "; TovirInput registry hive\n[" + DeepPath(depth) + "]\n\"v\"=dword:00000001\n";
}

TEST(RegistryTest, KeysLieAtMost512LevelsDeep) {
  ScopedTestEnv env;
  platform::RegistryHive hive;
  // 512 levels is the deepest allowed; at 513, set, create and lookup all fail.
  ASSERT_TRUE(hive.SetValue(DeepPath(512), "v", RegValue::Dword(7)));
  EXPECT_FALSE(hive.SetValue(DeepPath(513), "v", RegValue::Dword(7)));
  EXPECT_FALSE(hive.CreateKey(DeepPath(513)));
  EXPECT_FALSE(hive.KeyExists(DeepPath(513)));
  // Empty components do not count as levels.
  EXPECT_TRUE(hive.CreateKey("\\" + DeepPath(512) + "\\"));

  // The deepest key survives a save and a fresh read.
  std::string text = hive.Serialize(Hive::kCurrentUser);
  platform::RegistryHive reread;
  std::string error;
  // Parse must accept what Serialize wrote for the deepest key, and writing it again must give the
  // same text.
  ASSERT_TRUE(reread.Parse(text, &error)) << error;
  EXPECT_EQ(reread.GetValue(DeepPath(512), "v"), RegValue::Dword(7));
  EXPECT_EQ(reread.Serialize(Hive::kCurrentUser), text);

  // A file with a deeper key is refused as a whole, however deep it goes.
  for (size_t depth : {513, 200000}) {
    platform::RegistryHive deep;
    error.clear();
    // One level over and far over are refused with the same message, and a refused parse keeps not
    // even the first key.
    EXPECT_FALSE(deep.Parse(DeepHive(depth), &error)) << depth;
    EXPECT_NE(error.find("more than 512 levels deep"), std::string::npos) << error;
    EXPECT_FALSE(deep.KeyExists("k")) << "nothing of the refused file is kept";
  }

  // The registry keeps its promise for such a file: its values read as absent and it is
  // never overwritten.
  auto registry = platform::Registry::Default();
  const std::string deep = DeepHive(513);
  // Over a file with a 513-level key, the registry finds no keys and refuses a write to an
  // unrelated key, so the file is not rewritten.
  WriteFile(registry.HiveFile(Hive::kCurrentUser), deep);
  EXPECT_FALSE(registry.KeyExists(Hive::kCurrentUser, "k"));
  EXPECT_FALSE(registry.SetValue(Hive::kCurrentUser, "Software", "x", RegValue::Dword(1)));
  EXPECT_EQ(ReadFile(registry.HiveFile(Hive::kCurrentUser)), deep);
}

// Every command reads the registry: a hive with a very deep key must not bring the program
// down, nor make a command rewrite it at a size that grows with the square of its depth.
TEST(RegistryTest, TheProgramRefusesDeepHivesAndCarriesOn) {
  ScopedTestEnv env;
  env.HideDisplay();
  auto registry = platform::Registry::Default();
  std::filesystem::create_directories(registry.folder());
  // The current-user file nests 200000 levels and the classes file 50000, both far over the limit.
  const std::string user = DeepHive(200000), classes = DeepHive(50000);
  WriteFile(registry.HiveFile(Hive::kCurrentUser), user);
  WriteFile(registry.HiveFile(Hive::kClassesRoot), classes);
  for (const char* command : {"/regskinfile", "/rebuildskinlistfile"}) {
    auto result = testing_support::RunDeployer({command}, 20000);
    EXPECT_EQ(result.exit_code, 0) << command << ": " << result.err;
    EXPECT_NE(result.err.find("HKEY_CURRENT_USER.reg is malformed (line 2: key more than 512"),
              std::string::npos)
        << result.err;
  }
  // Both files keep their exact bytes: the commands carry on without saving over a refused hive.
  EXPECT_EQ(ReadFile(registry.HiveFile(Hive::kCurrentUser)), user);
  EXPECT_EQ(ReadFile(registry.HiveFile(Hive::kClassesRoot)), classes) << "refused, not rewritten";
  // The user data folder is the default one, as the registry named none.
  EXPECT_TRUE(std::filesystem::is_directory(env.user_data_dir()));
}

TEST(RegistryTest, SavesLeaveNoTemporaryFiles) {
  ScopedTestEnv env;
  auto registry = platform::Registry::Default();
  for (int i = 0; i < 3; ++i) {
    // Three saves in a row; afterwards no name in the registry folder may contain ".tmp.".
    ASSERT_TRUE(registry.SetValue(Hive::kCurrentUser, "K", "v", RegValue::Dword(i)));
  }
  for (const auto& entry : std::filesystem::directory_iterator(registry.folder())) {
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
  }
}

TEST(RegistryTest, TwoWritingProcessesLoseNothing) {
  ScopedTestEnv env;
  // Writer a runs in the background while writer b runs to the end; each sets 150 dwords named by
  // its prefix and index under Software\Race.
  testing_support::BackgroundProcess a({TOVIR_REGISTRY_WRITER_PATH, "a", "150"});
  auto b = testing_support::RunProgram({TOVIR_REGISTRY_WRITER_PATH, "b", "150"});
  ASSERT_EQ(b.exit_code, 0) << b.err;
  // Wait for the first writer by polling its last value (it runs concurrently).
  auto registry = platform::Registry::Default();
  // Polls every 20 ms, up to 600 times (12 s), until a149, a's last value, appears.
  for (int i = 0; i < 600 && !registry.GetValue(Hive::kCurrentUser, "Software\\Race", "a149");
       ++i) {
    usleep(20000);
  }
  auto values = registry.Values(Hive::kCurrentUser, "Software\\Race");
  // Exactly 300 values, 150 from each writer, means neither writer's saves dropped the other's.
  EXPECT_EQ(values.size(), 300u);
  for (int i = 0; i < 150; ++i) {
    for (const char* prefix : {"a", "b"}) {
      auto got =
          registry.GetValue(Hive::kCurrentUser, "Software\\Race", prefix + std::to_string(i));
      ASSERT_TRUE(got) << prefix << i;
      // Each value holds its own index, so a149 holds 149.
      EXPECT_EQ(got->dword, static_cast<uint32_t>(i));
    }
  }
}

}  // namespace
