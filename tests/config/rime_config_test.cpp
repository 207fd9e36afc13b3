// Engine set-up and the configuration owners, on the real engine with small test data.
#include "config/rime_config.h"

#include <gtest/gtest.h>

#include <functional>

#include "config/engine.h"
#include "deployment/deployer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using config::Config;
using config::CustomSettings;
using testing_support::EngineSandbox;
using testing_support::ReadFile;

// Fixture for tests on the real engine: before each test, SetUp calls Reset() on the sandbox
// returned by EngineSandbox::Get(), and each test gets its own ScopedTestEnv.
class RimeConfigTest : public testing::Test {
 protected:
  void SetUp() override { engine_.Reset(); }

  // Declared first: the engine keeps the folders it was first set up with.
  EngineSandbox& engine_ = EngineSandbox::Get();
  // env_ supplies root(), used below to name a folder outside the sandbox.
  testing_support::ScopedTestEnv env_;
};

TEST_F(RimeConfigTest, DeploymentCompilesTheSmallData) {
  // The test asserts that Deploy(false) returns 0, then checks that the build folder holds both
  // the tiny dictionary's compiled tables and the deployed configuration files.
  ASSERT_EQ(deployment::Deployer().Deploy(false), 0);
  for (const char* file :
       {"tiny.schema.yaml", "tiny.table.bin", "tiny.prism.bin", "default.yaml", "pinyin.yaml",
        "tovirinput.yaml", "wubi.yaml", "pinyin_rules.yaml", "vexo_pinyin.schema.yaml"}) {
    EXPECT_TRUE(fs::exists(engine_.user_dir() / "build" / file)) << file;
  }
  // wubi is read after deployment; its menu/four_code_unique_commit must be present and true.
  Config wubi = Config::Open("wubi");
  ASSERT_TRUE(wubi.ok());
  bool unique = false;
  EXPECT_TRUE(wubi.GetBool("menu/four_code_unique_commit", &unique));
  EXPECT_TRUE(unique);
}

// One customisation written through the program's owners, and how to see it in the
// deployed configuration.
struct Customisation {
  const char* name;
  // Returns true when the customisation was both applied and saved.
  std::function<bool()> write;
  const char* config_id;
  // Runs on the configuration loaded after deployment through a CustomSettings of config_id.
  std::function<void(const config::ConfigRef&)> check;
};

// Builds an in-memory configuration from YAML text; a parse failure is recorded as a test failure,
// but the scratch object is still returned.
Config ScratchFrom(const std::string& yaml) {
  Config value = Config::Scratch();
  EXPECT_TRUE(value.LoadString(yaml));
  return value;
}

bool Customize(const char* id, const std::function<bool(CustomSettings&)>& change) {
  CustomSettings settings(id);
  // The result of Load is ignored because the first customisation of an id has no file to load
  // yet.
  settings.Load();
  // && short-circuits, so Save runs only when change succeeded.
  return change(settings) && settings.Save();
}

TEST_F(RimeConfigTest, CustomisationsReachTheDeployedConfigurations) {
  const std::vector<Customisation> cases = {
      {"int",
       [] {
         return Customize("tovirinput",
                          [](auto& s) { return s.CustomizeInt("style/font_point", 14); });
       },
       "tovirinput",
       [](const auto& c) {
         int value = 0;
         EXPECT_TRUE(c.GetInt("style/font_point", &value));
         EXPECT_EQ(value, 14);
       }},
      // A second object of the same configuration keeps what the first one saved.
      {"bool in the same file",
       [] {
         return Customize("tovirinput",
                          [](auto& s) { return s.CustomizeBool("style/horizontal", true); });
       },
       "tovirinput",
       [](const auto& c) {
         bool value = false;
         EXPECT_TRUE(c.GetBool("style/horizontal", &value));
         EXPECT_TRUE(value);
       }},
      {"utf-8 string",
       [] {
         return Customize("tovirinput", [](auto& s) {
           return s.CustomizeString("style/chinese_font_face", "微软雅黑");
         });
       },
       "tovirinput",
       [](const auto& c) {
         std::string value;
         EXPECT_TRUE(c.GetString("style/chinese_font_face", &value));
         EXPECT_EQ(value, "微软雅黑");
       }},
      {"schema configuration",
       [] {
         return Customize("vexo_pinyin.schema", [](auto& s) {
           return s.CustomizeBool("translator/enable_user_dict", false);
         });
       },
       "vexo_pinyin.schema",
       [](const auto& c) {
         bool value = true;
         EXPECT_TRUE(c.GetBool("translator/enable_user_dict", &value));
         EXPECT_FALSE(value);
       }},
      {"include item",
       [] {
         // The item is an include reference, so after deployment punctuator/full_shape holds the
         // entries of punctuation's full_shape_pair.
         Config include = ScratchFrom("__include: punctuation:/full_shape_pair");
         return Customize(
             "default", [&](auto& s) { return s.CustomizeItem("punctuator/full_shape", include); });
       },
       "default",
       [](const auto& c) {
         std::string value;
         EXPECT_TRUE(c.GetString("punctuator/full_shape/,", &value));
         EXPECT_EQ(value, "，");
       }},
      {"patch list item",
       [] {
         Config patch = Config::Scratch();
         // @next appends one reference to the __patch list that is applied to symbols.
         patch.SetString("__patch/@next", "punctuation:/full_shape_pair");
         return Customize("pinyin", [&](auto& s) { return s.CustomizeItem("symbols", patch); });
       },
       "pinyin",
       [](const auto& c) {
         std::string value;
         EXPECT_TRUE(c.GetString("symbols/.", &value));
         EXPECT_EQ(value, "。");
       }},
      {"patched value",
       [] {
         // PatchConfigValue returns 0 on success; for text it cannot parse it returns -1, as a
         // later test shows.
         return config::PatchConfigValue("default", "punctuator/half_shape",
                                         "__include: punctuation:/full_shape_pair") == 0;
       },
       "default",
       [](const auto& c) {
         std::string value;
         EXPECT_TRUE(c.GetString("punctuator/half_shape/.", &value));
         EXPECT_EQ(value, "。");
       }},
  };
  // All writes come first and a single deployment follows, so the checks also show that later
  // writes to the same id kept the earlier ones.
  for (const auto& c : cases) EXPECT_TRUE(c.write()) << c.name;
  ASSERT_EQ(deployment::Deployer().Deploy(false), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The configuration is loaded again after deployment and read through settings.config().
    CustomSettings settings(c.config_id);
    EXPECT_TRUE(settings.Load());
    c.check(settings.config());
  }
  // Both the settings and the patch writer kept the earlier customisations of "default".
  CustomSettings defaults("default");
  defaults.Load();
  // Only presence is checked: full_shape came from the settings case and half_shape from
  // PatchConfigValue.
  std::string full, half;
  EXPECT_TRUE(defaults.config().GetString("punctuator/full_shape/,", &full));
  EXPECT_TRUE(defaults.config().GetString("punctuator/half_shape/,", &half));
}

TEST_F(RimeConfigTest, ReadsLeavePresetDefaultsForMissingKeysAndOtherTypes) {
  ASSERT_EQ(deployment::Deployer().Deploy(false), 0);
  CustomSettings wubi("wubi");
  // Load fails when there is no customisation file, yet config() still reads the deployed preset.
  EXPECT_FALSE(wubi.Load());  // no customisation file yet
  auto c = wubi.config();
  int max_code_length = 4;
  EXPECT_TRUE(c.GetInt("speller/max_code_length", &max_code_length));
  EXPECT_EQ(max_code_length, 4);
  int missing = 7;
  // A failed read leaves the output variable unchanged, so the caller's initial value acts as the
  // default.
  EXPECT_FALSE(c.GetInt("speller/no_such_key", &missing));
  EXPECT_EQ(missing, 7);
  std::string text = "preset";
  EXPECT_FALSE(c.GetString("speller", &text));  // a map, not a string
  EXPECT_EQ(text, "preset");
  bool unique = false;
  EXPECT_TRUE(c.GetBool("menu/four_code_unique_commit", &unique));
  EXPECT_TRUE(unique);
  // Reading does not create the customisation file.
  EXPECT_FALSE(fs::exists(engine_.user_dir() / "wubi.custom.yaml"));
}

TEST_F(RimeConfigTest, PatchWithUnparsableTextLeavesTheCustomisationAlone) {
  // A first, valid patch creates the file whose bytes the bad patches below must leave unchanged.
  ASSERT_EQ(config::PatchConfigValue("default", "punctuator/full_shape",
                                     "__include: punctuation:/full_shape_pair"),
            0);
  auto file = engine_.user_dir() / "default.custom.yaml";
  std::string before = ReadFile(file);
  ASSERT_NE(before.find("punctuation:/full_shape_pair"), std::string::npos);
  // Malformed YAML: an unclosed bracket, an unclosed brace, an unclosed quote, and a map followed
  // by a list item.
  for (const char* bad : {"[unclosed", "key: {a: 1", "\"unterminated", "a: b\n c: d\n- e"}) {
    EXPECT_EQ(config::PatchConfigValue("default", "punctuator/half_shape", bad), -1) << bad;
    // Compared byte for byte: a failed patch must not rewrite the file at all.
    EXPECT_EQ(ReadFile(file), before) << bad;
  }
}

TEST_F(RimeConfigTest, UserConfigurationListsKeepEveryRecord) {
  const std::vector<std::vector<std::string>> records = {
      {"默认", "{6F3C1E1A-0000-4000-8000-000000000001}", "/skins/a.qzs", "1700000000", "0"},
      {"Ink", "{6F3C1E1A-0000-4000-8000-000000000002}", "/skins/b.qzs", "1700000001", "1"},
  };
  const char* keys[] = {"name", "guid", "path", "time", "type"};
  {
    Config skins = Config::OpenUser("skin_list");
    ASSERT_TRUE(skins.ok());
    ASSERT_TRUE(skins.CreateList("skinlist"));
    for (const auto& record : records) {
      // @next starts a new record with its name, and @last then fills the other four keys of that
      // same record.
      ASSERT_TRUE(skins.SetString("skinlist/@next/name", record[0]));
      for (int k = 1; k < 5; ++k) {
        ASSERT_TRUE(skins.SetString(std::string("skinlist/@last/") + keys[k], record[k]));
      }
    }
  }  // closing stores the file
  ASSERT_TRUE(fs::exists(engine_.user_dir() / "skin_list.yaml"));
  Config skins = Config::OpenUser("skin_list");
  // Reopening reads the stored file; each record must come back in order with all five keys.
  ASSERT_EQ(skins.ListSize("skinlist"), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (int k = 0; k < 5; ++k) {
      std::string value;
      EXPECT_TRUE(skins.GetString("skinlist/@" + std::to_string(i) + "/" + keys[k], &value));
      EXPECT_EQ(value, records[i][k]);
    }
  }
}

TEST_F(RimeConfigTest, TheEngineStaysWithItsFirstFolders) {
  // Setting up again with the same folders succeeds, other folders are refused, and the user
  // folder stays the one first set up.
  EXPECT_TRUE(
      deployment::Deployer().Setup(engine_.user_dir().string(), engine_.shared_dir().string()));
  EXPECT_FALSE(deployment::Deployer().Setup((env_.root() / "elsewhere").string(),
                                            engine_.shared_dir().string()));
  EXPECT_EQ(config::EngineUserDataDir(), engine_.user_dir().string());
}

}  // namespace
