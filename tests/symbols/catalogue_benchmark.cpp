// The symbol catalogue's speed on the shipped data: loading data/symbols.dat, and one search
// over the whole catalogue for each keystroke of a few typed queries.
//
//   bench_symbols_catalogue [--benchmark_...]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "symbols/symbol_catalogue.h"

namespace {

const std::filesystem::path kShipped =
    std::filesystem::path(TOVIR_SOURCE_DIR) / "data" / "symbols.dat";

void BM_LoadCatalogue(benchmark::State& state) {
  symbols::SymbolCatalogue catalogue;
  for (auto _ : state) {
    catalogue.Load(kShipped);
    benchmark::DoNotOptimize(catalogue.size());
  }
  state.counters["symbols"] = static_cast<double>(catalogue.size());
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

// What the search box holds after each keystroke of these queries.
const char* const kTyped[] = {"a",      "al",       "alp", "alpha", "带", "带圈",
                              "带圈数", "带圈数字", "箭",  "箭头",  "x",  "≈"};

void BM_SearchPerKeystroke(benchmark::State& state) {
  static symbols::SymbolCatalogue catalogue = [] {
    symbols::SymbolCatalogue c;
    c.Load(kShipped);
    return c;
  }();
  std::u16string query = *symbols::Utf8ToUtf16(kTyped[state.range(0)]);
  size_t found = 0;
  for (auto _ : state) {
    found = catalogue.Search(query).size();
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(kTyped[state.range(0)]);
  state.counters["results"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchPerKeystroke)
    ->DenseRange(0, sizeof(kTyped) / sizeof(kTyped[0]) - 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
