// The presolve's matrix layer on a random LP of 1,000,000 nonzeros (100,000 columns of 10
// entries over 50,000 rows): entries deleted per second (columns leave their rows through the
// activity bookkeeping, then one compaction rebuilds both copies) and rows scanned per second
// (exact recomputation of every row's sums, and the implied bounds of every column).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "presolve/presolve_matrix.h"

namespace {

// Three benchmarks share the synthetic LP built by Lp, whose constructor fills the column copy,
// derives the row copy from it and then computes every row's sums, so timing starts from a
// complete state. The deletion benchmark keeps a second, untouched Lp from which it restores the
// column copy before each timed pass. The other two run repeatedly on one instance and time only
// the loop over rows or columns.
constexpr int kColumns = 100000;
constexpr int kRows = 50000;
constexpr int kPerColumn = 10;

// Owns the matrices inside lp, while the bounds, right-hand sides and column status live in
// separate vectors that are passed to the presolve calls by pointer. The fixed seed makes any two
// instances identical.
struct Lp {
  BbLpData lp{};
  std::vector<double> lower, upper, rhs;
  std::vector<int32_t> status;

  Lp() {
    const int nnz = kColumns * kPerColumn;
    lp.col_matrix = lmatrix_create(kColumns, kColumns, nnz);
    lp.row_matrix = lmatrix_create(kRows, kRows, nnz);
    std::mt19937 rng(7);
    SparseMatrix *c = lp.col_matrix;
    for (int j = 0; j < kColumns; ++j) {
      c->start[j] = j * kPerColumn;
      for (int k = 0; k < kPerColumn; ++k) {
        // Rows are drawn with replacement, so a column may name the same row twice; a row gets 20
        // entries on average.
        c->index[j * kPerColumn + k] = static_cast<int>(rng() % kRows);
        // Values run from 1 to 1 + 99/7, about 15.14, so no stored entry is zero.
        c->value[j * kPerColumn + k] = 1.0 + static_cast<double>(rng() % 100) / 7.0;
      }
    }
    // The closing start lets the last column's length be read as start[j + 1] - start[j], like the
    // others.
    c->start[kColumns] = nnz;
    lp.col_count = kColumns;
    lp.row_count = lp.row_capacity = kRows;
    lp.row_sense.assign(kRows, kSenseLess);
    lp.row_class.assign(kRows + 1, 0);
    lp.row_flags.assign(kRows + 1, 0);
    lp.term_count.assign(kRows, 0);
    lp.min_finite.assign(kRows, 0);
    lp.max_finite.assign(kRows, 0);
    lp.min_residual.assign(kRows, 0.0);
    lp.max_residual.assign(kRows, 0.0);
    lp.update_count.assign(kRows, 0);
    lp.col_flags.assign(kColumns + 1, 0);
    lp.col_class.assign(kColumns + 1, 0);
    // Must follow the filling of the column copy: until here the row matrix is only allocated.
    presolve_rebuild_rowwise(&lp);
    lower.assign(kColumns, 0.0);
    upper.assign(kColumns, 10.0);
    rhs.assign(kRows, 100.0);
    // A live column's status is its entry count, 10 here; the deletion benchmark writes -1 for a
    // removed column.
    status.assign(kColumns, kPerColumn);
    // Comes last because it reads the bounds, right-hand sides and statuses assigned just above.
    for (int i = 0; i < kRows; ++i) recompute(i);
  }
  void recompute(int i) {
    bblpdata_recompute_row(&lp, rhs.data(), lower.data(), upper.data(), nullptr, nullptr, nullptr,
                           i, status.data());
  }
  ~Lp() { bblpdata_free(&lp); }
};

// Removes every fifth column (each entry leaves its row's sums) and compacts both copies.
void BM_DeleteEntries(benchmark::State &state) {
  Lp base;
  Lp work;
  const SparseMatrix *bc = base.lp.col_matrix;
  const size_t nnz = static_cast<size_t>(bc->start[kColumns]);
  int64_t deleted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SparseMatrix *c = work.lp.col_matrix;
    // Compaction rewrites these arrays, so each pass copies the full column matrix back, closing
    // start included, with the timer paused.
    std::memcpy(c->start, bc->start, sizeof(int) * (kColumns + 1));
    std::memcpy(c->index, bc->index, sizeof(int) * nnz);
    std::memcpy(c->value, bc->value, sizeof(double) * nnz);
    work.status = base.status;
    state.ResumeTiming();
    // Visits 20,000 of the 100,000 columns, which is 200,000 entries a pass.
    for (int j = 0; j < kColumns; j += 5) {
      for (int p = c->start[j]; p < c->start[j + 1]; ++p)
        mippresl_activity_add_bounds(&work.lp, c->index[p], c->value[p], work.lower[j],
                                     work.upper[j], 1, 1);
      deleted += c->start[j + 1] - c->start[j];
      // Only marks the column; its entries stay in place until the compaction, so the starts read
      // by later steps of the loop still hold.
      work.status[j] = -1;
    }
    mippresl_compact_columns(&work.lp, work.status.data(), 1);
    benchmark::DoNotOptimize(c->start[kColumns]);
  }
  state.SetItemsProcessed(deleted);
  state.counters["entries_deleted_per_second"] =
      benchmark::Counter(static_cast<double>(deleted), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeleteEntries)->Unit(benchmark::kMillisecond);

// Recomputes every row's sums exactly.
void BM_ScanRows(benchmark::State &state) {
  Lp lp;
  int64_t rows = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) lp.recompute(i);
    rows += kRows;
    benchmark::DoNotOptimize(lp.lp.min_residual[0]);
  }
  state.SetItemsProcessed(rows);
  state.counters["rows_scanned_per_second"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanRows)->Unit(benchmark::kMillisecond);

// The quick implied bounds of every column from its rows' sums.
void BM_ImpliedBounds(benchmark::State &state) {
  Lp lp;
  int64_t columns = 0;
  double lo = 0, up = 0;
  for (auto _ : state) {
    for (int j = 0; j < kColumns; ++j)
      mippresl_implied_column_bounds(&lp.lp, nullptr, lp.lower.data(), lp.upper.data(),
                                     lp.rhs.data(), j, nullptr, &lo, &up);
    columns += kColumns;
    benchmark::DoNotOptimize(up);
  }
  state.SetItemsProcessed(columns);
}
BENCHMARK(BM_ImpliedBounds)->Unit(benchmark::kMillisecond);

}  // namespace
