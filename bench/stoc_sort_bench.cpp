// Speed of the stochastic core's sorts on keys with few distinct values, as the stage numbers of
// a core's rows and columns are: 10^5 rows over 3 stages (and 10^6 over 10), the rows' indices
// carried along, and a column's entries sorted by row with all rows equal. Each should take a few
// milliseconds (n log n); a sort that puts equal keys on one side takes seconds.
//
// Run: build/bench/stoc_sort_bench
#include <benchmark/benchmark.h>

#include <numeric>
#include <random>
#include <vector>

#include "model/stoc_sort.h"

namespace {

std::vector<int> stage_keys(int n, int stages) {
  std::mt19937 gen(5489u);
  std::uniform_int_distribution<int> stage(0, stages - 1);
  std::vector<int> keys(static_cast<size_t>(n));
  for (int &k : keys) k = stage(gen);
  return keys;
}

void BM_StackSortRowsByStage(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> keys = stage_keys(n, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> k = keys, rows(keys.size());
    std::iota(rows.begin(), rows.end(), 0);
    state.ResumeTiming();
    spex_stack_sort_ints_by_int_key(rows.data(), k.data(), n);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_StackSortRowsByStage)
    ->Args({100000, 3})
    ->Args({1000000, 10})
    ->Unit(benchmark::kMillisecond);

void BM_SortByIntKeyAllEqual(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> keys(static_cast<size_t>(n), 4), second(static_cast<size_t>(n), 1);
    std::vector<double> values(static_cast<size_t>(n), 1.0);
    state.ResumeTiming();
    spex_sort_by_int_key(values.data(), keys.data(), second.data(), 0, n - 1);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_SortByIntKeyAllEqual)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
