// Prints the time and peak memory of importing a generated 100 000-line word list and
// compiling it with "compile_imports", beside librime's own rime_deployer compiling the
// same entries as a plain dictionary, in the same run.
// Usage: bench_word_list_import [lines]
#include <rime/dict/table.h>
#include <rime_api.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "config/engine_additions.h"
#include "dictionaries/imported_text.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// exit_code stays -1 when the program could not be started or did not exit normally.
struct Measure {
  int exit_code = -1;
  double seconds = 0;
  double peak_mb = 0;
};

// wait4 reaps the child and fills in its own resource usage; ru_maxrss is in kilobytes on Linux,
// so dividing by 1024 gives megabytes. Elapsed time runs from the given start to the moment of
// reaping.
Measure Finish(pid_t pid, std::chrono::steady_clock::time_point start) {
  Measure m;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) m.exit_code = WEXITSTATUS(status);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_mb = usage.ru_maxrss / 1024.0;
  return m;
}

// posix_spawn takes argv[0] as a path without searching PATH, so programs are given by full path;
// if spawning fails, the default Measure is returned with 0 seconds.
Measure RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  return Finish(pid, start);
}

// The import as the settings window's worker runs it, in a process of its own so that its
// peak memory is its own.
Measure RunImport(const fs::path& user, const fs::path& shared, const fs::path& list) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  // In the child: the two strings stay alive while traits holds pointers into them.
  if (pid == 0) {
    const std::string user_text = user.string(), shared_text = shared.string();
    RIME_STRUCT(RimeTraits, traits);
    traits.user_data_dir = user_text.c_str();
    traits.shared_data_dir = shared_text.c_str();
    traits.app_name = "rime.tovir-bench";
    traits.min_log_level = 3;
    rime_get_api()->setup(&traits);
    rime_get_api()->deployer_initialize(&traits);
    int count = -1;
    try {
      // Any exception leaves count at -1, which counts as a failure.
      count = config::LeversAdditions()->import_text_dict("bench", list.c_str(), "vexo_pinyin");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "import failed: %s\n", e.what());
    }
    std::fprintf(stderr, "imported entries: %d\n", count);
    // Exit status 0 only when at least one entry was imported; _exit skips the exit handlers and
    // static destructors the child shares with the parent.
    _exit(count > 0 ? 0 : 1);
  }
  return Finish(pid, start);
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  testing_support::ScopedTestEnv env;
  const fs::path user = env.user_data_dir();
  const fs::path shared = TOVIR_DATA_DIR;

  // Nothing is generated if the test home cannot be deployed.
  if (RunProgram({TOVIR_DEPLOYER_PATH, "/deploy"}).exit_code != 0) {
    std::fprintf(stderr, "deployment failed\n");
    return 1;
  }
  // Entries over the syllables of the pinyin dictionary.
  rime::Syllabary syllabary;
  {
    rime::Table table((shared / "build" / "luna_pinyin.table.bin").string());
    if (!table.Load() || !table.GetSyllabary(&syllabary)) return 1;
  }
  // Pinyin syllables only (the table also holds a few codes that are not pinyin).
  std::vector<std::string> syllables;
  for (const auto& s : syllabary) {
    if (s.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
      syllables.push_back(s);
    }
  }
  // A fixed seed makes every run generate the same word list, so runs can be compared.
  std::mt19937 random(42);
  std::string entries;
  for (int i = 0; i < lines; ++i) {
    // Each word is 2 to 4 characters long, with one random syllable per character.
    const int length = 2 + static_cast<int>(random() % 3);
    std::string word, code;
    for (int k = 0; k < length; ++k) {
      const char32_t c = 0x4E00 + random() % 0x5000;
      // Encodes the code point as three UTF-8 bytes; for example 0x4E00 gives 0xE4, 0xB8, 0x80.
      word += static_cast<char>(0xE0 | (c >> 12));
      word += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      word += static_cast<char>(0x80 | (c & 0x3F));
      if (k) code += ' ';
      code += syllables[random() % syllables.size()];
    }
    // Weights run from 1 to 10000.
    entries += word + "\t" + code + "\t" + std::to_string(1 + random() % 10000) + "\n";
  }
  const fs::path list = env.home() / "bench.txt";
  std::ofstream(list, std::ios::binary) << entries;

  dictionaries::PrepareImportsWorkspace(user, "vexo_pinyin");
  // The schema lists the "bench" pack, so the compile that follows builds it from what the import
  // wrote.
  std::ofstream(dictionaries::ImportsSchemaFile(user))
      << dictionaries::ImportsSchemaText({"bench"});
  const Measure import = RunImport(user, shared, list);
  const Measure compile = RunProgram({TOVIR_DEPLOYER_PATH, "compile_imports"});

  // The same entries as a plain dictionary, compiled by librime's own tool.
  const fs::path plain = env.root() / "plain";
  fs::create_directories(plain / "user");
  std::ofstream(plain / "bench.schema.yaml")
      << "schema:\n  schema_id: bench\ntranslator:\n  dictionary: bench\n";
  std::ofstream(plain / "bench.dict.yaml", std::ios::binary)
      << "# Rime dict\n---\nname: bench\nversion: '1'\nsort: by_weight\n"
         "use_preset_vocabulary: false\n...\n\n"
      << entries;
  // The same entries in a plain dictionary, compiled by librime's deployer from a folder of their
  // own.
  const Measure stock =
      RunProgram({"/usr/bin/rime_deployer", "--compile", (plain / "bench.schema.yaml").string(),
                  (plain / "user").string(), plain.string()});

  std::printf("word list: %d lines, %.1f MB\n", lines, entries.size() / 1048576.0);
  std::printf("import (import_text_dict):      %6.3f s  peak %6.1f MB  exit %d\n", import.seconds,
              import.peak_mb, import.exit_code);
  std::printf("compile (compile_imports):      %6.3f s  peak %6.1f MB  exit %d\n", compile.seconds,
              compile.peak_mb, compile.exit_code);
  std::printf("import + compile:               %6.3f s  peak %6.1f MB\n",
              import.seconds + compile.seconds, std::max(import.peak_mb, compile.peak_mb));
  std::printf("rime_deployer --compile (plain): %6.3f s  peak %6.1f MB  exit %d\n", stock.seconds,
              stock.peak_mb, stock.exit_code);
  // When rime_deployer could not be started its time is 0, so the ratios are skipped.
  if (stock.seconds > 0) {
    std::printf("time ratio (import + compile) / rime_deployer: %.2f\n",
                (import.seconds + compile.seconds) / stock.seconds);
    std::printf("peak memory ratio: %.2f\n",
                std::max(import.peak_mb, compile.peak_mb) / stock.peak_mb);
  }
  // Succeeds only when all three programs exited with 0.
  return import.exit_code == 0 && compile.exit_code == 0 && stock.exit_code == 0 ? 0 : 1;
}
