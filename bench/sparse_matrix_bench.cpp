// Hot operations on the sparse matrix record: the transpose (every row-wise copy of a model's
// matrix goes through it) and the duplicate-column search of presolve, on random matrices of
// 100,000 columns. Both should grow linearly with the number of entries.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/sparse_matrix.h"
#include "model/duplicate_columns.h"

namespace {

constexpr int kColumns = 100000;
constexpr int kRows = 50000;

// A column-wise matrix of random columns of 1 to 2 * density - 1 entries. One column in four
// repeats an earlier column (pattern and values) times a factor, so that the duplicate search
// finds real classes; the rest have random rows and values.
SparseMatrix *random_matrix(int columns, int rows, int density, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<int>> pattern(columns);
  std::vector<std::vector<double>> values(columns);
  long nnz = 0;
  for (int j = 0; j < columns; ++j) {
    if (j > 0 && rng() % 4 == 0) {
      const int source = static_cast<int>(rng() % j);
      const double factor = 1.0 + static_cast<double>(rng() % 3);
      pattern[j] = pattern[source];
      for (double v : values[source]) values[j].push_back(v * factor);
    } else {
      const int len = 1 + static_cast<int>(rng() % (2 * density - 1));
      for (int k = 0; k < len; ++k) {
        pattern[j].push_back(static_cast<int>(rng() % rows));
        values[j].push_back(1.0 + static_cast<double>(rng() % 1000) / 7.0);
      }
    }
    nnz += static_cast<long>(pattern[j].size());
  }
  SparseMatrix *m = lmatrix_create(columns, columns, static_cast<int>(nnz));
  int pos = 0;
  for (int j = 0; j < columns; ++j) {
    m->start[j] = pos;
    for (size_t k = 0; k < pattern[j].size(); ++k, ++pos) {
      m->index[pos] = pattern[j][k];
      m->value[pos] = values[j][k];
    }
  }
  m->start[columns] = pos;
  return m;
}

void BM_Transpose(benchmark::State &state) {
  const int density = static_cast<int>(state.range(0));
  SparseMatrix *a = random_matrix(kColumns, kRows, density, 12345);
  SparseMatrix *t = lmatrix_create(kRows, kRows, a->start[kColumns]);
  for (auto _ : state) benchmark::DoNotOptimize(lmatrix_transpose(a, t));
  state.SetItemsProcessed(state.iterations() * a->start[kColumns]);
  state.counters["entries"] = a->start[kColumns];
  lmatrix_free(&t);
  lmatrix_free(&a);
}
BENCHMARK(BM_Transpose)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_DuplicateColumns(benchmark::State &state) {
  const int density = static_cast<int>(state.range(0));
  const int check_values = static_cast<int>(state.range(1));
  SparseMatrix *a = random_matrix(kColumns, kRows, density, 54321);
  std::vector<int> work(lmatrix_duplicate_work_size(kRows, kColumns));
  std::vector<int> link(kColumns);
  int classes = 0;
  for (auto _ : state) {
    classes = lmatrix_find_duplicate_columns(a, kRows, work.data(), link.data(), nullptr,
                                             check_values, 1e-10);
    benchmark::DoNotOptimize(classes);
  }
  state.SetItemsProcessed(state.iterations() * a->start[kColumns]);
  state.counters["result"] = classes;
  lmatrix_free(&a);
}
BENCHMARK(BM_DuplicateColumns)
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
