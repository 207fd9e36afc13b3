// Not a test: prints how long the preview takes from a setting's change to being ready
// again (the pending customisation gathered, sent, compiled in the scratch folder, a new
// session typed into), on the shipped data, for a few kinds of change.
//   bench_preview [RUNS]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/engine.h"
#include "config/pinyin_scheme.h"
#include "config/setting_catalogue.h"
#include "deployment/deployer.h"
#include "preview/pending.h"
#include "preview/preview_client.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using preview::Request;

namespace {

// Milliseconds from `since` to now as a fraction, on the steady clock so wall-clock adjustments
// cannot skew a run.
double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Samples for one kind of change: wall is the client-side time from the change to the apply reply,
// compile is the deploy_ms that reply reports.
struct Figures {
  std::vector<double> wall, compile;
};

// Takes the figures by value because it sorts them. The median is the element at size/2, so with
// the default 9 runs it is the fifth smallest, and with an even count it is the upper of the two
// middle ones.
void Print(const char* what, Figures f) {
  std::sort(f.wall.begin(), f.wall.end());
  std::sort(f.compile.begin(), f.compile.end());
  auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
  std::printf("%-34s median %7.1f ms  min %7.1f  max %7.1f   (compiling: median %6.1f ms)\n", what,
              median(f.wall), f.wall.front(), f.wall.back(), median(f.compile));
}

// First field of /proc/loadavg, the one-minute load average, printed so timings can be read
// against how busy the machine was; it is an empty string if the file cannot be read.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one;
}

}  // namespace

int main(int argc, char** argv) {
  // A count of zero, a negative count or one that does not parse becomes 1 through max. For
  // example "0" or "abc" gives 1 run, and no argument gives 9.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::string pattern = (fs::temp_directory_path() / "tovir-bench-preview-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path user = root / "user";
  fs::create_directories(user);
  fs::create_directories(root / "tmp");
  // Child processes inherit this, so the scratch folders the preview makes land under root and go
  // when root is removed at the end.
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  if (!config::SetupEngine(user.string(), TOVIR_DATA_DIR)) return 1;
  // Compiled once up front, so the timed open below starts from a deployed user folder.
  deployment::CompileAll();

  std::printf("preview on the shipped data, %d runs each; load average %s on %u cores\n", runs,
              LoadAverage().c_str(), std::thread::hardware_concurrency());
  config::SettingsObjects settings(config::kMainWindowStores);
  preview::PreviewClient client;
  preview::PreviewClient::Setup setup;
  setup.program = TOVIR_DEPLOYER_PATH;
  setup.user_dir = user.string();
  setup.shared_dir = TOVIR_DATA_DIR;
  Clock::time_point start = Clock::now();
  if (!client.Start(setup)) return 1;
  auto opened = client.WaitFor(Request::Op::kOpen, 120000);
  if (opened.empty() || !opened.back().ok) return 1;
  std::printf("%-34s %7.1f ms   (compiling: %6.1f ms)\n", "open (copy, deploy, session)", Ms(start),
              opened.back().deploy_ms);
  // Leaves "zongguo" composed, so every timed apply below also retypes an open composition in the
  // new session.
  client.Keys("zongguo");
  client.WaitFor(Request::Op::kKeys, 10000);

  // Each run alternates its change by the parity of i, so every apply differs from the one before.
  // On the first failed reply it prints "failed" and gives up that kind without figures; the
  // benchmark goes on with the next kind.
  auto measure = [&](const char* what, const std::function<void(int)>& change) {
    Figures figures;
    for (int i = 0; i < runs; ++i) {
      const Clock::time_point t = Clock::now();
      change(i);
      // Pending files are gathered anew from the settings objects on each run, so the timed span
      // covers gathering, sending, compiling and retyping.
      client.Apply(preview::PendingCustomFiles(settings));
      auto replies = client.WaitFor(Request::Op::kApply, 120000);
      if (replies.empty() || !replies.back().ok) {
        std::printf("%s: failed\n", what);
        return;
      }
      figures.wall.push_back(Ms(t));
      figures.compile.push_back(replies.back().deploy_ms);
    }
    Print(what, figures);
  };
  config::CustomSettings& pinyin = *settings.Get(config::Store::kPinyin);
  config::CustomSettings& defaults = *settings.Get(config::Store::kDefault);
  measure("fuzzy pair z=zh ticked/unticked", [&](int i) {
    config::Config patch = config::Config::Scratch();
    // Even runs append the z=zh rule; odd runs customise the append to an empty patch, which takes
    // it out again.
    if (i % 2 == 0) patch.SetString("__patch/@next", "pinyin_rules:/z_zh_bufen");
    pinyin.CustomizeItem("mohuyin_rules/__append", patch);
  });
  measure("double pinyin scheme changed", [&](int i) {
    config::ApplyPinyinScheme(pinyin, i % 2 ? "xiaohe_shuangpin" : "ziranma_shuangpin", false);
  });
  measure("candidate count 7/5",
          [&](int i) { defaults.CustomizeInt("menu/page_size", i % 2 ? 5 : 7); });
  measure("English punctuation on/off",
          [&](int i) { defaults.CustomizeInt("switches/@2/reset", i % 2 ? 0 : 1); });

  // A key typed into the preview: from the request to its reply with the new candidates.
  std::vector<double> keys;
  client.Clear();
  client.WaitFor(Request::Op::kClear, 10000);
  // Alternates typing s and BackSpace, so the composition does not grow over the 100*runs samples.
  for (int i = 0; i < 100 * runs; ++i) {
    const Clock::time_point t = Clock::now();
    client.Key(i % 2 ? 0xff08 : 's', 0);  // "s", then BackSpace
    client.WaitFor(Request::Op::kKey, 10000);
    keys.push_back(Ms(t));
  }
  std::sort(keys.begin(), keys.end());
  std::printf("%-34s median %7.3f ms  min %7.3f  max %7.3f\n", "key round trip",
              keys[keys.size() / 2], keys.front(), keys.back());

  // Closes the preview before its parent folder root is removed; any error from remove_all is
  // swallowed through ec.
  client.Close();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
