// The preview over the real engine in a child process, on the shipped data: what it types
// with pending settings, and that it leaves the user's folder alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "config/pinyin_scheme.h"
#include "config/setting_catalogue.h"
#include "platform/process.h"
#include "preview/pending.h"
#include "preview/preview_client.h"
#include "preview/protocol.h"
#include "preview/scratch_folder.h"
#include "tests/preview/preview_fixture.h"

namespace {

namespace fs = std::filesystem;
using config::Store;
using preview::PreviewClient;
using preview::Request;
using preview::Snapshot;
using namespace preview_test;

// What the fuzzy pinyin dialog writes when the pair z=zh is ticked.
void TickZZh(config::SettingsObjects& settings) {
  config::CustomSettings* pinyin = settings.Get(Store::kPinyin);
  ASSERT_NE(pinyin, nullptr);
  pinyin->CustomizeBool("user_mohuyin_settings/z_zh_bufen", true);
  config::Config patch = config::Config::Scratch();
  patch.SetString("__patch/@next", "pinyin_rules:/z_zh_bufen");
  pinyin->CustomizeItem("mohuyin_rules/__append", patch);
}

TEST(PreviewTest, PendingFuzzyPairTypesInThePreviewAndNeverReachesTheUserFolder) {
  const auto before = FolderState(UserDir());
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, {}));
  const fs::path scratch = client.scratch();
  EXPECT_TRUE(fs::is_directory(scratch));

  // Strict spelling first, with the composition left open.
  client.Clear();
  client.Keys("zongguo");
  Snapshot typed = Await(client, Request::Op::kKeys);
  ASSERT_TRUE(typed.ok) << typed.error;
  EXPECT_FALSE(Contains(Texts(typed), "中国"));

  // Ticked, not confirmed: the open composition is typed again with the pair.
  config::SettingsObjects settings(config::kMainWindowStores);
  ASSERT_TRUE(settings.ok());
  TickZZh(settings);
  client.Apply(preview::PendingCustomFiles(settings));
  Snapshot applied = Await(client, Request::Op::kApply);
  ASSERT_TRUE(applied.ok) << applied.error;
  EXPECT_TRUE(applied.deployed);
  EXPECT_TRUE(applied.deploy_errors.empty());
  ASSERT_FALSE(applied.candidates.empty());
  EXPECT_EQ(applied.candidates.front().text, "中国");
  EXPECT_EQ(TypePage(client, "zongguo").front(), "中国");

  // Unticked again: the user's own (empty) customisation is back in the preview.
  settings.Get(Store::kPinyin)->CustomizeItem("mohuyin_rules/__append", config::Config::Scratch());
  client.Apply(preview::PendingCustomFiles(settings));
  ASSERT_TRUE(Await(client, Request::Op::kApply).ok);
  EXPECT_FALSE(Contains(TypePage(client, "zongguo"), "中国"));

  // The user's folder and compiled data are exactly as they were.
  EXPECT_EQ(FolderState(UserDir()), before);

  client.Close();
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_FALSE(client.running());
}

TEST(PreviewTest, DoublePinyinSchemeTypesWithTwoKeyCodes) {
  config::SettingsObjects settings(config::kMainWindowStores);
  config::ApplyPinyinScheme(*settings.Get(Store::kPinyin), "ziranma_shuangpin", false);
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, preview::PendingCustomFiles(settings)));
  // zh = v, ong = s, g, uo = o.
  EXPECT_EQ(TypePage(client, "vsgo").front(), "中国");

  PreviewClient full_pinyin;
  ASSERT_TRUE(StartPreview(full_pinyin, {}));
  EXPECT_FALSE(Contains(TypePage(full_pinyin, "vsgo"), "中国"));
}

TEST(PreviewTest, CandidateCountIsThePageSize) {
  config::SettingsObjects settings(config::kMainWindowStores);
  settings.Get(Store::kDefault)->CustomizeInt("menu/page_size", 7);
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, preview::PendingCustomFiles(settings)));
  EXPECT_EQ(TypePage(client, "shi").size(), 7u);

  // Back to the shipped count without reopening.
  config::SettingsObjects unchanged(config::kMainWindowStores);
  client.Apply(preview::PendingCustomFiles(unchanged));
  ASSERT_TRUE(Await(client, Request::Op::kApply).ok);
  EXPECT_EQ(TypePage(client, "shi").size(), 5u);
}

TEST(PreviewTest, KeysPageSelectAndCommit) {
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, {}, /*keep_deployed=*/true));
  const std::vector<std::string> first = TypePage(client, "shi");
  ASSERT_EQ(first.size(), 5u);

  client.Key(0xff56, 0);  // Page_Down
  Snapshot next = Await(client, Request::Op::kKey);
  EXPECT_TRUE(next.taken);
  EXPECT_EQ(next.page, 1);
  ASSERT_FALSE(next.candidates.empty());
  EXPECT_NE(next.candidates.front().text, first.front());

  client.Select(0);
  Snapshot chosen = Await(client, Request::Op::kSelect);
  EXPECT_EQ(chosen.commit, next.candidates.front().text);
  EXPECT_TRUE(chosen.preedit.empty());
  EXPECT_TRUE(chosen.candidates.empty());

  // A key the engine does not take with nothing composed goes to the application.
  client.Key(0xff08, 0);  // BackSpace
  EXPECT_FALSE(Await(client, Request::Op::kKey).taken);
}

TEST(PreviewTest, SwitchesSchemas) {
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, {}, /*keep_deployed=*/true));
  client.SelectSchema("vexo_wubi");
  Snapshot wubi = Await(client, Request::Op::kSchema);
  ASSERT_TRUE(wubi.ok) << wubi.error;
  EXPECT_EQ(wubi.schema_id, "vexo_wubi");
  EXPECT_EQ(wubi.schema_name, "墨川五笔");
  EXPECT_EQ(wubi.schemas.size(), 2u);
  EXPECT_FALSE(TypePage(client, "gg").empty());

  client.SelectSchema("no_such_schema");
  Snapshot refused = Await(client, Request::Op::kSchema);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.schema_id, "vexo_wubi");
}

// The phrase dialog writes the user's phrase file itself; the preview takes it at the next
// update, and drops it again when it is gone.
TEST(PreviewTest, PhraseFileOfTheUserFolderFollowsIntoThePreview) {
  const fs::path phrases = UserDir() / "custom_phrase_user.txt";
  ASSERT_FALSE(fs::exists(phrases));
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, {}, /*keep_deployed=*/true));
  EXPECT_FALSE(Contains(TypePage(client, "tvxq"), "墨川输入法"));

  {
    std::ofstream out(phrases);
    out << "墨川输入法\ttvxq\t1\n";
  }
  client.Apply({});
  ASSERT_TRUE(Await(client, Request::Op::kApply).ok);
  EXPECT_EQ(TypePage(client, "tvxq").front(), "墨川输入法");

  fs::remove(phrases);
  client.Apply({});
  ASSERT_TRUE(Await(client, Request::Op::kApply).ok);
  EXPECT_FALSE(Contains(TypePage(client, "tvxq"), "墨川输入法"));
  EXPECT_FALSE(fs::exists(client.scratch() / "custom_phrase_user.txt"));
}

TEST(PreviewTest, RefusesFileNamesOutsideTheScratchFolder) {
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, {}, /*keep_deployed=*/true));
  const fs::path outside = client.scratch().parent_path() / "evil.custom.yaml";
  for (const char* name : {"../evil.custom.yaml", "/tmp/evil.custom.yaml", "default.yaml",
                           ".custom.yaml", "sub/x.custom.yaml"}) {
    client.Apply({{name, "patch: {}\n"}});
    Snapshot refused = Await(client, Request::Op::kApply);
    EXPECT_FALSE(refused.ok) << name;
  }
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(client.scratch() / "default.yaml"));
}

TEST(PreviewTest, EngineAnswersMalformedLinesAndKeepsServing) {
  auto child = platform::StartProcessWithChannel({TOVIR_DEPLOYER_PATH, "/try", "--serve"});
  ASSERT_TRUE(child);
  const std::string lines = std::string("not json\n") + "{\"op\":\"key\",\"code\":\"x\"}\n" +
                            "[1,2]\n" + "{\"op\":\"dance\"}\n" + "{\"op\":\"clear\",\"id\":5}\n";
  ASSERT_TRUE(platform::SendAll(child->channel, lines));
  shutdown(child->channel, SHUT_WR);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(child->channel, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  EXPECT_EQ(platform::WaitProcessFor(child->pid, 10000), 0);
  close(child->channel);

  preview::LineBuffer replies;
  replies.Append(out.data(), out.size());
  std::vector<Snapshot> got;
  while (auto line = replies.Next()) {
    std::string error;
    auto s = preview::DecodeSnapshot(*line, &error);
    ASSERT_TRUE(s) << error;
    got.push_back(*s);
  }
  ASSERT_EQ(got.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(got[i].ok) << i;
  // A well-formed request before the preview is open is answered as such.
  EXPECT_EQ(got[4].id, 5);
  EXPECT_FALSE(got[4].ok);
  EXPECT_EQ(got[4].error, "the preview is not open");
}

TEST(PreviewTest, ALostEngineIsReportedAndItsScratchFolderRemoved) {
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, {}, /*keep_deployed=*/true));
  const fs::path scratch = client.scratch();
  ASSERT_GT(client.engine_pid(), 0);
  kill(client.engine_pid(), SIGKILL);
  client.Keys("a");
  std::vector<Snapshot> replies = client.WaitFor(Request::Op::kKeys, 10000);
  ASSERT_FALSE(replies.empty());
  EXPECT_FALSE(replies.back().ok);
  EXPECT_FALSE(client.running());
  EXPECT_FALSE(fs::exists(scratch));
}

TEST(PreviewTest, StartClearsScratchFoldersOfEndedProcessesOnly) {
  // A process id that is not running: a child that has been waited for.
  auto ended = platform::StartProcess({"true"});
  ASSERT_TRUE(ended);
  platform::WaitProcess(*ended);
  const fs::path abandoned =
      TempFolder() / (std::string(preview::kScratchPrefix) + std::to_string(*ended) + "-abc123");
  const fs::path alive =
      TempFolder() / (std::string(preview::kScratchPrefix) + std::to_string(getppid()) + "-abc123");
  fs::create_directories(abandoned / "build");
  fs::create_directories(alive);
  PreviewClient client;
  ASSERT_TRUE(StartPreview(client, {}, /*keep_deployed=*/true));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(alive));
  fs::remove_all(alive);
}

}  // namespace

namespace {

TEST(PendingTest, OnlyChangedObjectsAndTheConfirmStepsPatches) {
  preview_test::UserDir();  // the engine of this process is set up
  config::SettingsObjects settings(config::kMainWindowStores);
  ASSERT_TRUE(settings.ok());
  EXPECT_TRUE(preview::PendingCustomFiles(settings).empty());

  settings.Get(config::Store::kPinyinSchema)->CustomizeBool("translator/enable_user_dict", false);
  auto files = preview::PendingCustomFiles(settings);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "vexo_pinyin.custom.yaml");
  EXPECT_NE(files[0].text.find("\"translator/enable_user_dict\": false"), std::string::npos)
      << files[0].text;

  // Punctuation pairing changed: "default" carries the patch its confirm step writes.
  preview::WindowExtras extras;
  extras.punctuation_pairing = true;
  files = preview::PendingCustomFiles(settings, extras);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "default.custom.yaml");
  EXPECT_NE(files[0].text.find("punctuation:/full_shape_pair"), std::string::npos) << files[0].text;
  EXPECT_NE(files[0].text.find("punctuation:/half_shape_pair"), std::string::npos);
}

}  // namespace
