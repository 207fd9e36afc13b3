/*
 * Checks how the program picks a mode from its command line and what Dispatch then does for that
 * mode. SelectMode and IsKnownToken are tested directly on parsed lines. Dispatch is tested
 * through a Recorder whose ModeHandlers callbacks log a tag and return a chosen number. The tests
 * then compare the order of calls and the exit code. They also check two side effects: the
 * deployment-family modes register the crash reporter, run engine setup and respect the exclusive
 * instance mutex, and whether start-up created the user data folder.
 */
#include "app/dispatch.h"

#include <gtest/gtest.h>

#include "base/exit_codes.h"
#include "deployment/instance_mutex.h"
#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace {

using app::Mode;

// One row of the mode table: a raw command-line text and the mode SelectMode must return for it.
struct ModeCase {
  std::string text;
  Mode mode;
};

class SelectModeTest : public ::testing::TestWithParam<ModeCase> {};

// The text is streamed into the failure message so that a failing row names its own line.
TEST_P(SelectModeTest, FirstMatchingRuleWins) {
  EXPECT_EQ(app::SelectMode(base::ParseCommandLine(GetParam().text)), GetParam().mode)
      << GetParam().text;
}

// The rows show that matching is case-sensitive ("/Deploy" and "/TRY" are unrecognised) and that
// an empty line belongs to the deployment family. They also fix the order of the rules: the config
// command beats the migration, the migration beats the skin test, and the skin test beats the
// deployment commands ("/deploy /regskinfile" is a skin command).
INSTANTIATE_TEST_SUITE_P(
    Lines, SelectModeTest,
    ::testing::Values(
        ModeCase{"", Mode::kDeploymentFamily}, ModeCase{"/Deploy", Mode::kUnrecognised},
        ModeCase{"--scale 150", Mode::kUnrecognised}, ModeCase{"deploy", Mode::kUnrecognised},
        ModeCase{"setcfg --x 1", Mode::kConfigCommand}, ModeCase{"getcfg", Mode::kConfigCommand},
        ModeCase{"/setcfg", Mode::kConfigCommand}, ModeCase{"/getcfg", Mode::kConfigCommand},
        // The configuration command is tested before the migration.
        ModeCase{"setcfg /transferconfig02", Mode::kConfigCommand},
        ModeCase{"compile_imports", Mode::kCompileImports}, ModeCase{"/about", Mode::kWindow},
        ModeCase{"symbols", Mode::kWindow}, ModeCase{"/symbols --scale 150", Mode::kWindow},
        ModeCase{"/try", Mode::kWindow}, ModeCase{"/try --serve", Mode::kPreviewEngine},
        ModeCase{"/try --scale 150", Mode::kWindow}, ModeCase{"try", Mode::kUnrecognised},
        ModeCase{"/TRY", Mode::kUnrecognised}, ModeCase{"/deploy", Mode::kDeploymentFamily},
        ModeCase{"/deploy --x", Mode::kDeploymentFamily},
        ModeCase{"/utildict", Mode::kDeploymentFamily}, ModeCase{"/dict", Mode::kDeploymentFamily},
        ModeCase{"/sync", Mode::kDeploymentFamily}, ModeCase{"/install", Mode::kDeploymentFamily},
        ModeCase{"/cfgwizard", Mode::kDeploymentFamily},
        ModeCase{"/transferconfig02 --update_now 1", Mode::kTransferConfig},
        // Skin packages and commands, wherever they stand in the line.
        ModeCase{"/home/me/My Skins/blue.qzs /silent", Mode::kSkinCommand},
        ModeCase{"C:\\skins\\blue.qzs", Mode::kSkinCommand},
        // The extension in any letter case, as the desktop's file type matches it.
        ModeCase{"/home/me/BLUE.QZS", Mode::kSkinCommand},
        ModeCase{"/home/me/blue.Qzs /silent", Mode::kSkinCommand},
        ModeCase{"/regskinfile", Mode::kSkinCommand},
        ModeCase{"/unregskinfile", Mode::kSkinCommand},
        ModeCase{"/rebuildskinlistfile", Mode::kSkinCommand},
        ModeCase{"/deploy /regskinfile", Mode::kSkinCommand},
        // A name with ".qzs" but neither ":" nor "/" is no package path.
        ModeCase{"blue.qzs", Mode::kUnrecognised},
        // The migration wins over the skin test.
        ModeCase{"/regskinfile /transferconfig02", Mode::kTransferConfig},
        // Only the whole word starts the migration, not a path that holds it.
        ModeCase{"/home/me/transferconfig02/blue.qzs", Mode::kSkinCommand},
        ModeCase{"/deploy /transferconfig02x", Mode::kDeploymentFamily}));

// Matching is exact: case, a trailing blank or an empty string all fail. The skin commands such as
// "/regskinfile" are not among the sixteen, although SelectMode still routes them.
TEST(DispatchTest, KnownTokensAreExactlyTheSixteen) {
  const char* known[] = {"/about",         "/transferconfig02", "setcfg",    "getcfg",   "/setcfg",
                         "/getcfg",        "/deploy",           "/utildict", "/dict",    "/sync",
                         "/install",       "/cfgwizard",        "symbols",   "/symbols", "/try",
                         "compile_imports"};
  for (const char* token : known) EXPECT_TRUE(app::IsKnownToken(token)) << token;
  for (const char* token : {"/ABOUT", "about", "/deploy ", "", "/regskinfile", "--scale"}) {
    EXPECT_FALSE(app::IsKnownToken(token)) << token;
  }
}

// Handlers that record what the dispatch asked of them.
struct Recorder {
  // Tags in the order the handlers ran; handlers that take an argument put it in the tag, e.g.
  // "run_ui:1" or "deploy:msg".
  std::vector<std::string> calls;
  // Returned by setup_engine; setting it false drives Dispatch into its engine-missing exit.
  bool setup_ok = true;
  // Returned by every recording handler, so a test can tell a passed-through result from a code
  // Dispatch chooses itself.
  int result = 0;

  app::ModeHandlers Handlers() {
    app::ModeHandlers h;
    h.config_command = [this] { return Record("config"); };
    h.compile_imports = [this] { return Record("compile_imports"); };
    h.run_ui = [this](int flags) { return Record("run_ui:" + std::to_string(flags)); };
    h.skin_command = [this](const base::CommandLine& line) {
      // Adding 7 makes this handler's return differ from result, so a 0 from Dispatch in the skin
      // test shows the handler's value is not passed on.
      return Record("skin:" + line.text) + 7;
    };
    h.transfer_config02 = [this] { return Record("transfer"); };
    // Returns nothing; the module name in the tag shows which reporter the mode registered.
    h.register_crash_reporter = [this](const char* module) {
      calls.push_back(std::string("crash:") + module);
    };
    h.setup_engine = [this] {
      calls.push_back("setup");
      return setup_ok;
    };
    h.deploy = [this](bool busy) { return Record(busy ? "deploy:msg" : "deploy"); };
    h.update_installation = [this] { return Record("dict"); };
    h.sync_user_data = [this] { return Record("sync"); };
    h.preview_engine = [this] { return Record("preview_engine"); };
    return h;
  }
  int Record(const std::string& call) {
    calls.push_back(call);
    return result;
  }
};

struct FamilyCase {
  std::string text;
  std::vector<std::string> calls;
};

class DeploymentFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

// With result 5, each row ends with 5 when a mode handler ran. "/utildict" calls no handler after
// setup, so Dispatch's own 0 comes out instead. For example, "/utildict --x" gives the calls
// crash, setup and the code 0.
TEST_P(DeploymentFamilyTest, ComparesTheWholeLine) {
  testing_support::ScopedTestEnv env;
  Recorder recorder;
  recorder.result = 5;
  int code = app::Dispatch(base::ParseCommandLine(GetParam().text), recorder.Handlers());
  EXPECT_EQ(recorder.calls, GetParam().calls);
  // Any text containing "/utildict" counts, which covers the "/utildict --x" row.
  bool utildict = GetParam().text.find("/utildict") != std::string::npos;
  EXPECT_EQ(code, utildict ? 0 : 5);
  // Start-up made the user data folder.
  EXPECT_TRUE(std::filesystem::is_directory(env.user_data_dir()));
}

// Only the exact lines "/deploy", "/dict" and "/sync" reach their own handlers. The empty line,
// "/install", "/cfgwizard" and those three with extra options open the settings window with flags
// 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, DeploymentFamilyTest,
    ::testing::Values(FamilyCase{"/deploy", {"crash:deployer", "setup", "deploy"}},
                      FamilyCase{"/utildict", {"crash:deployer", "setup"}},
                      FamilyCase{"/utildict --x", {"crash:deployer", "setup"}},
                      FamilyCase{"/dict", {"crash:deployer", "setup", "dict"}},
                      FamilyCase{"/sync", {"crash:deployer", "setup", "sync"}},
                      FamilyCase{"/install", {"crash:deployer", "setup", "run_ui:0"}},
                      FamilyCase{"", {"crash:deployer", "setup", "run_ui:0"}},
                      FamilyCase{"/cfgwizard", {"crash:deployer", "setup", "run_ui:0"}},
                      // Not exactly "/deploy": the settings window.
                      FamilyCase{"/deploy --now", {"crash:deployer", "setup", "run_ui:0"}},
                      FamilyCase{"/dict --x", {"crash:deployer", "setup", "run_ui:0"}}));

TEST(DispatchTest, OtherModesSkipTheInstanceMutexAndStartUp) {
  testing_support::ScopedTestEnv env;
  // Another holder keeps the exclusive mutex for the whole test, so any mode that waited on or
  // checked it would behave differently.
  testing_support::MutexHolder holder(deployment::kExclusiveMutexName);
  ASSERT_TRUE(holder.ready());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/setcfg --x 1", "config"},
      {"compile_imports", "compile_imports"},
      {"/about", "run_ui:0"},
      {"/symbols --scale 150", "run_ui:0"},
      {"/try", "run_ui:0"},
      {"/try --serve", "preview_engine"},
      {"/transferconfig02 --update_now 1", "transfer"},
  };
  // A fresh Recorder per row, so each row's calls list holds exactly one tag: no crash reporter,
  // no setup.
  for (const auto& [text, call] : cases) {
    Recorder recorder;
    recorder.result = 3;
    EXPECT_EQ(app::Dispatch(base::ParseCommandLine(text), recorder.Handlers()), 3) << text;
    EXPECT_EQ(recorder.calls, std::vector<std::string>{call}) << text;
  }
  // No user data folder after all rows shows that start-up never ran for these modes.
  EXPECT_FALSE(std::filesystem::exists(env.user_data_dir()));
}

// The skin command receives the unsplit original text, runs without engine setup, and Dispatch
// returns 0 although the handler returned 7.
TEST(DispatchTest, SkinCommandGetsTheWholeLineAndAlwaysEndsWithZero) {
  testing_support::ScopedTestEnv env;
  Recorder recorder;
  const std::string text = "/home/me/My Skins/blue.qzs /silent";
  EXPECT_EQ(app::Dispatch(base::ParseCommandLine(text), recorder.Handlers()), 0);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"crash:deployer", "skin:" + text}));
  EXPECT_TRUE(std::filesystem::is_directory(env.user_data_dir()));
}

// With the mutex already held, Dispatch returns 1. "/deploy" and the empty line open the window
// with flags 1, while "/cfgwizard" calls nothing after the crash reporter; setup_engine never
// runs.
TEST(DispatchTest, SecondInstanceActivatesTheFirstOrGivesUp) {
  testing_support::ScopedTestEnv env;
  testing_support::MutexHolder holder(deployment::kExclusiveMutexName);
  ASSERT_TRUE(holder.ready());
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"/deploy", {"crash:deployer", "run_ui:1"}},
      {"", {"crash:deployer", "run_ui:1"}},
      {"/cfgwizard", {"crash:deployer"}},
  };
  for (const auto& [text, calls] : cases) {
    Recorder recorder;
    EXPECT_EQ(app::Dispatch(base::ParseCommandLine(text), recorder.Handlers()), 1) << text;
    EXPECT_EQ(recorder.calls, calls) << text;
  }
}

TEST(DispatchTest, MissingHandlersNeverReportSuccess) {
  testing_support::ScopedTestEnv env;
  // A default ModeHandlers with no callbacks set; every mode, including the skin path, must return
  // kExitNotAvailable rather than 0.
  app::ModeHandlers none;
  for (const char* text : {"/setcfg", "compile_imports", "/about", "/transferconfig02", "/deploy",
                           "/utildict", "", "/x/blue.qzs"}) {
    EXPECT_EQ(app::Dispatch(base::ParseCommandLine(text), none), base::kExitNotAvailable) << text;
  }
  Recorder recorder;
  // A failing engine setup makes even "/utildict", which otherwise ends with 0, return
  // kExitEngineMissing.
  recorder.setup_ok = false;
  EXPECT_EQ(app::Dispatch(base::ParseCommandLine("/utildict"), recorder.Handlers()),
            base::kExitEngineMissing);
}

}  // namespace
