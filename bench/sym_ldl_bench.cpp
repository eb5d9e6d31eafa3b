// The LDL' factorization of a dense symmetric positive definite matrix, which the ordering leaves
// wholly to the trailing dense block factored in panels: factorizations per second by order.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "sampling/sym_ldl.h"

namespace {

void BM_DenseTail(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  CholFactor f;
  linalg_chol_init(&f);
  const int nnz = n * (n + 1) / 2;
  linalg_mat_init(&f, 0, n, nnz);
  f.dim = n;
  f.num_entries = nnz;
  int k = 0;
  for (int j = 0; j < n; ++j) {
    f.col_starts[j] = k;
    for (int i = j; i < n; ++i) f.row_indices[k++] = i;
  }
  f.col_starts[n] = k;
  hipo_mindeg_order(&f);
  // A diagonally dominant matrix: off-diagonal entries in [-1, 1], diagonal n.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> values(static_cast<size_t>(f.num_entries));
  for (int j = 0; j < n; ++j) {
    values[f.col_starts[j]] = n;
    for (int q = f.col_starts[j] + 1; q < f.col_starts[j + 1]; ++q) values[q] = value(gen);
  }
  for (auto _ : state) {
    std::memcpy(f.values, values.data(), values.size() * sizeof(double));
    int indefinite = 0, replaced = 0;
    hipo_chol_factor(&f, &indefinite, &replaced, 1e-12);
    benchmark::DoNotOptimize(f.values[0]);
  }
  linalg_chol_free(&f);
}
BENCHMARK(BM_DenseTail)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
