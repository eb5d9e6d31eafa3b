// The duplicate passes of the LP presolve on small LPs worked out by hand (merged, dominated and
// fixed columns, dropped, fixing and rewritten rows, with their records), and their grouping
// checked against a brute-force search on the public netlib LPs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "presolve/lp_pass_support.h"
#include "presolve/lp_passes.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/stack_records.h"
#include "tests/presolve/work_copy.h"
#include "tests/support/public_lps.h"
#include "tests/support/test_heap.h"

namespace {

constexpr double kInf = 1e30;
using Kinds = std::vector<int>;

struct Duplicates : PublicLpFixture {
  void TearDown() override {
    work.reset();
    PublicLpFixture::TearDown();
  }
  void load(const DenseLp &lp) {
    work.reset();
    fresh();
    load_dense_lp(model, lp);
    work = std::make_unique<WorkCopy>();
    work->build(model);
  }
  LpPresolveContext *ctx() { return &work->ctx; }
  PresolveCounters *counters() { return &work->counters; }
  std::vector<StackRecord> records() const { return stack_records(work->stack); }
  Kinds kinds() const { return record_kinds(work->stack); }
  int columns() { return geneli_duplicate_columns(ctx(), counters()); }
  int rows() { return geneli_duplicate_rows(ctx(), counters()); }
  std::vector<std::pair<int, double>> row_entries(int i) {
    std::vector<std::pair<int, double>> out;
    lp_pass::for_row(ctx(), i, [&](int k, double v) { out.emplace_back(k, v); });
    return out;
  }
  // The row's incremental sums agree with a recomputation.
  void expect_sums_exact(int i) {
    BbLpData &lp = ctx()->lp;
    const double smin = lp.min_residual[i], smax = lp.max_residual[i];
    const int terms = lp.term_count[i], g = lp.min_finite[i], e = lp.max_finite[i];
    lp_pass::recompute_row(ctx(), i);
    EXPECT_EQ(terms, lp.term_count[i]) << "row " << i;
    EXPECT_EQ(g, lp.min_finite[i]) << "row " << i;
    EXPECT_EQ(e, lp.max_finite[i]) << "row " << i;
    EXPECT_NEAR(smin, lp.min_residual[i], 1e-9) << "row " << i;
    EXPECT_NEAR(smax, lp.max_residual[i], 1e-9) << "row " << i;
  }
  std::unique_ptr<WorkCopy> work;
};

// Columns 4 and 7 are equal; the others are all of different patterns.
DenseLp twin_columns() {
  return {{{1, 0, 0, 0, 1, 1, 0, 1},
           {0, 1, 0, 0, 0, 1, 1, 0},
           {0, 0, 1, 0, 0, 1, 1, 0},
           {0, 0, 0, 1, 2, 0, 1, 2}},
          "LLLL",
          {10, 10, 10, 10},
          {1, 1, 1, 1, 3, 1, 1, 3},
          {0, 0, 0, 0, 0, 0, 0, 1},
          {1, 1, 1, 1, 5, 1, 1, 2}};
}

TEST_F(Duplicates, EqualColumnsWithEqualCostsMerge) {
  load(twin_columns());
  const int cols = counters()->cols, nnz = counters()->nnz;
  EXPECT_EQ(columns(), kPassChanged);
  const auto recs = records();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].ints, (std::vector<int32_t>{4, 7, kRecParallelColumn}));
  EXPECT_EQ(recs[0].doubles, (std::vector<double>{3, 0, 5, 1, 2, 1}));
  EXPECT_EQ(ctx()->col_status[4], -1);
  EXPECT_EQ(ctx()->lower[7], 1);
  EXPECT_EQ(ctx()->upper[7], 7);
  EXPECT_EQ(counters()->cols, cols - 1);
  EXPECT_EQ(counters()->nnz, nnz - 2);
  expect_sums_exact(0);
  expect_sums_exact(3);
}

TEST_F(Duplicates, MergedBoundsFollowTheFactor) {
  struct Case {
    const char *name;
    double coef_j;  // column j is coef_j times column k
    double lj, uj, lk, uk;
    double new_l, new_u;
  };
  const Case cases[] = {
      {"t = -2", -2, 0, 3, 1, 4, 1 - 2 * 3, 4 - 2 * 0},
      {"t = 2", 2, 0, 3, 1, 4, 1, 4 + 2 * 3},
      {"t = 1, j unbounded above", 1, 0, kInf, 1, 4, 1, kInf},
      {"t = -1, j unbounded above", -1, 0, kInf, 1, 4, -kInf, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Column 0 is j, column 1 is k; cost of k is 1, so j's cost c_j = t.
    load({{{c.coef_j, 1, 1}, {2 * c.coef_j, 2, 0}},
          "LL",
          {10, 10},
          {c.coef_j, 1, 0},
          {c.lj, c.lk, 0},
          {c.uj, c.uk, 1}});
    EXPECT_EQ(columns(), kPassChanged);
    EXPECT_EQ(ctx()->col_status[0], -1);
    EXPECT_EQ(ctx()->lower[1], c.new_l);
    EXPECT_EQ(ctx()->upper[1], c.new_u);
    expect_sums_exact(0);
    expect_sums_exact(1);
  }
}

TEST_F(Duplicates, ClassesOfOneEntryColumnsAreTreatedBelowTwenty) {
  for (int n : {19, 20}) {
    SCOPED_TRACE(n);
    DenseLp lp{{std::vector<double>(n, 1.0)},
               "L",
               {5},
               std::vector<double>(n, 1.0),
               std::vector<double>(n, 0.0),
               std::vector<double>(n, 1.0)};
    load(lp);
    const int rc = columns();
    if (n == 20) {
      EXPECT_EQ(rc, kPassNoChange);
      EXPECT_TRUE(kinds().empty());
    } else {
      EXPECT_EQ(rc, kPassChanged);
      EXPECT_EQ(kinds(), Kinds(18, kRecParallelColumn));
    }
  }
}

TEST_F(Duplicates, CheaperColumnFixesTheDominatedOne) {
  struct Case {
    const char *name;
    double lower_v;
    int result;
    Kinds kinds;
  };
  const Case cases[] = {
      {"v bounded below", 0, kPassChanged, {kRecColumnAtValue}},
      {"v unbounded below", -kInf, kPassUnbounded, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // h (column 0) costs 1, v (column 1) costs 2, both (1, 1) in the two rows.
    load({{{1, 1, 1}, {1, 1, 0}}, "LL", {10, 10}, {1, 2, 0}, {0, c.lower_v, 0}, {kInf, 8, 1}});
    EXPECT_EQ(columns(), c.result);
    EXPECT_EQ(kinds(), c.kinds);
    if (c.result != kPassChanged) continue;
    EXPECT_EQ(ctx()->col_status[1], -1);
    EXPECT_EQ(ctx()->upper[1], 0);
    EXPECT_EQ(ctx()->lower[0], 0);
    EXPECT_EQ(ctx()->upper[0], kInf);
  }
}

TEST_F(Duplicates, ParallelRowsAreDroppedOrProveInfeasibility) {
  struct Case {
    const char *name;
    DenseLp lp;
    int result;
    Kinds kinds;
  };
  // Columns 0 and 1 are x and y; column 2 (s) appears only in row 1.
  const Case cases[] = {
      {"x + y = 2, 2x + 2y = 4",
       {{{1, 1}, {2, 2}}, "EE", {2, 4}, {1, 1}, {0, 0}, {5, 5}},
       kPassChanged,
       {kRecRowRemoved}},
      {"x + y = 2, 2x + 2y = 5",
       {{{1, 1}, {2, 2}}, "EE", {2, 5}, {1, 1}, {0, 0}, {5, 5}},
       kPassInfeasible,
       {}},
      {"x + y = 2, x + y + s = 3, s in [0, 4]",
       {{{1, 1, 0}, {1, 1, 1}}, "EE", {2, 3}, {1, 1, 0}, {0, 0, 0}, {5, 5, 4}},
       kPassChanged,
       {kRecRowCombination, kRecColumnAtValue, kRecRowRemoved}},
      {"x + y = 2, x + y + s = 3, s in [2, 4]",
       {{{1, 1, 0}, {1, 1, 1}}, "EE", {2, 3}, {1, 1, 0}, {0, 0, 2}, {5, 5, 4}},
       kPassInfeasible,
       {kRecRowCombination}},
      {"inequalities stay",
       {{{1, 1}, {2, 2}}, "LL", {2, 4}, {1, 1}, {0, 0}, {5, 5}},
       kPassNoChange,
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    const int rows_before = counters()->rows;
    EXPECT_EQ(rows(), c.result);
    if (c.result == kPassInfeasible) continue;
    EXPECT_EQ(kinds(), c.kinds);
    EXPECT_EQ(counters()->rows, rows_before - (c.result == kPassChanged ? 1 : 0));
  }
}

TEST_F(Duplicates, RowPairFixesItsSingletonColumn) {
  load({{{1, 1, 0}, {1, 1, 1}}, "EE", {2, 3}, {1, 1, 0}, {0, 0, 0}, {5, 5, 4}});
  ASSERT_EQ(rows(), kPassChanged);
  const auto recs = records();
  ASSERT_EQ(recs.size(), 3u);
  // Kind 13: no copied columns; the other row, the row that goes, column s.
  const int deleted = recs[2].ints[0];
  const int kept = 1 - deleted;
  EXPECT_EQ(recs[0].ints, (std::vector<int32_t>{0, kept, deleted, 2, kRecRowCombination}));
  EXPECT_EQ(recs[0].doubles, std::vector<double>{1});
  // Kind 3 of s at 1, listing the deleted row with coefficient -1.
  EXPECT_EQ(recs[1].ints.front(), deleted);
  EXPECT_EQ(recs[1].doubles.front(), -1);
  EXPECT_EQ(recs[1].doubles.back(), 1);
  EXPECT_EQ(ctx()->col_status[2], -1);
  EXPECT_EQ(ctx()->lower[2], 1);
  EXPECT_EQ(ctx()->upper[2], 1);
}

TEST_F(Duplicates, TwoSingletonColumnsBecomeALink) {
  // x + y + s1 = 4 and x + y + s2 = 6, s1 and s2 free.
  load({{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "EE",
        {4, 6},
        {1, 1, 0, 0},
        {0, 0, -kInf, -kInf},
        {5, 5, kInf, kInf}});
  ASSERT_EQ(rows(), kPassChanged);
  const auto recs = records();
  ASSERT_EQ(recs.size(), 1u);
  ASSERT_EQ(recs[0].kind, kRecRowCombination);
  const int link = recs[0].ints[3];
  const int ref = recs[0].ints[2];
  EXPECT_EQ(recs[0].ints[0], ref == 0 ? 2 : 3) << "the reference row's singleton is copied";
  // The link row is the reference minus the other: s_ref - s_link = rhs_ref - rhs_link.
  const int s_ref = ref == 0 ? 2 : 3;
  double coef_ref = 0, coef_link = 0;
  const auto entries = row_entries(link);
  for (const auto &[k, v] : entries) (k == s_ref ? coef_ref : coef_link) = v;
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(coef_ref, 1);
  EXPECT_EQ(coef_link, -1);
  EXPECT_EQ(ctx()->rhs[link], ref == 0 ? -2 : 2);
  EXPECT_EQ(ctx()->col_status[s_ref], 2);
  EXPECT_EQ(ctx()->col_status[0], 1);
}

TEST_F(Duplicates, LinkClosingOnAPointFixesBothColumns) {
  struct Case {
    const char *name;
    double lower_s2;
    int result;
  };
  // x + y + s1 = 4 and x + y + s2 = 6 link s1 - s2 = -2; s1 in [0, 1], s2 in [lower_s2, 5].
  const Case cases[] = {
      {"s2 in [3, 5]: s1 = 1, s2 = 3", 3, kPassChanged},
      {"s2 in [4, 5]: no value meets the link", 4, kPassInfeasible},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load({{{1, 1, 1, 0}, {1, 1, 0, 1}},
          "EE",
          {4, 6},
          {1, 1, 0, 0},
          {0, 0, 0, c.lower_s2},
          {5, 5, 1, 5}});
    EXPECT_EQ(rows(), c.result);
    if (c.result != kPassChanged) continue;
    EXPECT_EQ(kinds(), (Kinds{kRecRowCombination, kRecForcingRow, kRecColumnAtValue,
                              kRecColumnAtValue, kRecRowRemoved}));
    EXPECT_EQ(ctx()->col_status[2], -1);
    EXPECT_EQ(ctx()->col_status[3], -1);
    EXPECT_DOUBLE_EQ(ctx()->lower[2], 1);
    EXPECT_DOUBLE_EQ(ctx()->lower[3], 3);
    const int kept = lp_pass::row_dead(ctx(), 0) ? 1 : 0;
    EXPECT_TRUE(lp_pass::row_dead(ctx(), 1 - kept));
    EXPECT_DOUBLE_EQ(ctx()->rhs[kept], 3);
    EXPECT_EQ(row_entries(kept), (std::vector<std::pair<int, double>>{{0, 1}, {1, 1}}));
  }
}

TEST_F(Duplicates, NoSingletonIsFixedAfterARowWasRewritten) {
  // Rows 0/1 (x + y = 1, x + y + s1 + s2 = 3) rewrite one of them; rows 2/3 (z + w = 2,
  // z + w + s3 = 3) would fix s3 but are left alone in the same call.
  load(
      {{{1, 1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 1}},
       "EEEE",
       {1, 3, 2, 3},
       {1, 1, 0, 0, 1, 1, 0},
       {0, 0, 0, 0, 0, 0, 0},
       {5, 5, 5, 5, 5, 5, 5}});
  ASSERT_EQ(rows(), kPassChanged);
  EXPECT_EQ(kinds(), Kinds{kRecRowCombination});
  EXPECT_EQ(ctx()->col_status[6], 1);
  EXPECT_EQ(ctx()->lp.row_flags[2] & kRowIgnored, 0);
  EXPECT_EQ(ctx()->lp.row_flags[3] & kRowIgnored, 0);
}

TEST_F(Duplicates, RowsAreBackInColumnOrderWhenNothingCombines) {
  // Column 0 is a singleton of row 0 and moves last while the pass groups the rows.
  load({{{1, 1, 1, 0}, {0, 1, 0, 1}}, "EE", {3, 2}, {1, 1, 1, 1}, {0, 0, 0, 0}, {5, 5, 5, 5}});
  EXPECT_EQ(rows(), kPassNoChange);
  const SparseMatrix *rw = ctx()->lp.row_matrix;
  for (int i = 0; i < 2; ++i)
    for (int p = rw->start[i] + 1; p < rw->start[i + 1]; ++p)
      EXPECT_LT(rw->index[p - 1], rw->index[p]) << "row " << i;
  EXPECT_EQ(rw->index[rw->start[0]], 0);
}

TEST_F(Duplicates, CopiesLeaveThePassInStepWhetherOrNotARowMoved) {
  struct Case {
    const char *name;
    DenseLp lp;
  };
  // Rows of one pattern apart from their singleton columns but not parallel, so nothing
  // combines: in the first the singleton of row 0 (column 0) stands first and moves last while
  // the pass groups; in the second the singletons (columns 2 and 3) stand last already.
  const Case cases[] = {
      {"singleton first",
       {{{1, 1, 2, 0}, {0, 1, 1, 1}}, "EE", {3, 2}, {1, 1, 1, 1}, {0, 0, 0, 0}, {5, 5, 5, 5}}},
      {"singletons last",
       {{{1, 2, 1, 0}, {1, 1, 0, 1}}, "EE", {3, 2}, {1, 1, 1, 1}, {0, 0, 0, 0}, {5, 5, 5, 5}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    EXPECT_EQ(rows(), kPassNoChange);
    const SparseMatrix *rw = ctx()->lp.row_matrix, *cw = ctx()->lp.col_matrix;
    std::vector<std::vector<std::pair<int, double>>> from_rows(4), from_columns(4);
    for (int i = 0; i < 2; ++i)
      for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
        if (p > rw->start[i]) {
          EXPECT_LT(rw->index[p - 1], rw->index[p]) << "row " << i;
        }
        from_rows[rw->index[p]].emplace_back(i, rw->value[p]);
      }
    for (int j = 0; j < 4; ++j)
      for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
        from_columns[j].emplace_back(cw->index[p], cw->value[p]);
    EXPECT_EQ(from_rows, from_columns);
  }
}

TEST_F(Duplicates, FailedPushIsReportedAsOutOfMemory) {
  struct Case {
    const char *name;
    DenseLp lp;
    bool rows;
  };
  const Case cases[] = {
      {"column merge", twin_columns(), false},
      {"dominated column",
       {{{1, 1, 1}, {1, 1, 0}}, "LL", {10, 10}, {1, 2, 0}, {0, 0, 0}, {kInf, 8, 1}},
       false},
      {"duplicate row", {{{1, 1}, {2, 2}}, "EE", {2, 4}, {1, 1}, {0, 0}, {5, 5}}, true},
      {"singleton fixed",
       {{{1, 1, 0}, {1, 1, 1}}, "EE", {2, 3}, {1, 1, 0}, {0, 0, 0}, {5, 5, 4}},
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Refuse the n-th request of the heap and every later one, for n = 1, 2, ... until the pass
    // runs through: each run either changes nothing and pushes nothing (the grouping found no
    // memory) or reports the failed push; none claims "nothing done" after a change.
    bool refused_push = false;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      load(c.lp);
      // An empty stack: every record has to grow it.
      mippresl_free_stack(&work->stack);
      ASSERT_EQ(mippresl_create_stack(&work->stack, 0), 1);
      int rc;
      int requests;
      {
        RefusingHeap heap(n, true);
        rc = c.rows ? rows() : columns();
        requests = RefusingHeap::requests();
      }
      if (rc == kPassChanged) break;
      ASSERT_LT(n, 50);
      refused_push = refused_push || rc == kPassNoMemory;
      if (rc == kPassNoChange) {
        EXPECT_TRUE(kinds().empty());
        EXPECT_EQ(work->stack.int_top, 0);
      } else {
        EXPECT_EQ(rc, kPassNoMemory);
      }
      ASSERT_GE(requests, n);
    }
    EXPECT_TRUE(refused_push);
  }
}

// A brute-force search for parallel vectors: same index sequence, values proportional.
bool parallel(const std::vector<std::pair<int, double>> &a,
              const std::vector<std::pair<int, double>> &b) {
  if (a.empty() || a.size() != b.size()) return false;
  const double r = a[0].second / b[0].second;
  for (size_t q = 0; q < a.size(); ++q) {
    if (a[q].first != b[q].first) return false;
    if (std::fabs(a[q].second - r * b[q].second) > 1e-9 * std::max(1.0, std::fabs(a[q].second)))
      return false;
  }
  return true;
}

// Each listed vector's class as the smallest member of its class (classes of two or more).
std::map<int, int> class_heads(const std::vector<std::vector<int>> &classes) {
  std::map<int, int> head;
  for (const auto &members : classes) {
    const int h = *std::min_element(members.begin(), members.end());
    for (int k : members) head[k] = h;
  }
  return head;
}

std::vector<std::vector<int>> brute_force_classes(
    const std::vector<std::vector<std::pair<int, double>>> &vectors,
    const std::vector<bool> &candidate) {
  const int n = static_cast<int>(vectors.size());
  std::vector<int> owner(n, -1);
  std::vector<std::vector<int>> out;
  for (int j = 0; j < n; ++j) {
    if (!candidate[j] || owner[j] >= 0) continue;
    std::vector<int> members{j};
    for (int k = j + 1; k < n; ++k)
      if (candidate[k] && owner[k] < 0 && parallel(vectors[k], vectors[j])) members.push_back(k);
    if (members.size() < 2) continue;
    for (int k : members) owner[k] = j;
    out.push_back(members);
  }
  return out;
}

TEST_F(Duplicates, GroupingFindsTheParallelVectorsOfNetlib) {
  int found_cols = 0, found_rows = 0;
  for (const NetlibLp &lp : kNetlib) {
    SCOPED_TRACE(lp.file);
    read(lp.file);
    work = std::make_unique<WorkCopy>();
    work->build(model);
    const BbLpData &data = ctx()->lp;
    const SparseMatrix *cw = data.col_matrix;
    std::vector<std::vector<std::pair<int, double>>> cols(data.col_count);
    std::vector<bool> col_candidate(data.col_count);
    for (int j = 0; j < data.col_count; ++j) {
      for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
        cols[j].emplace_back(cw->index[p], cw->value[p]);
      col_candidate[j] = !cols[j].empty();
    }
    std::vector<std::vector<int>> classes;
    ASSERT_TRUE(geneli_parallel_column_classes(ctx(), &classes));
    EXPECT_EQ(class_heads(classes), class_heads(brute_force_classes(cols, col_candidate)));
    found_cols += static_cast<int>(classes.size());

    // Rows compared without the entries of columns that appear only there; every row is taken
    // as an equation, as it is once the inequalities have their slack columns.
    std::fill(ctx()->lp.row_sense.begin(), ctx()->lp.row_sense.end(), kSenseEqual);
    std::vector<std::vector<std::pair<int, double>>> rows(data.row_count);
    std::vector<bool> row_candidate(data.row_count);
    const SparseMatrix *rw = data.row_matrix;
    for (int i = 0; i < data.row_count; ++i) {
      for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
        if (ctx()->col_status[rw->index[p]] != 1) rows[i].emplace_back(rw->index[p], rw->value[p]);
      std::sort(rows[i].begin(), rows[i].end());
      row_candidate[i] = !rows[i].empty();
    }
    std::vector<int> singletons;
    ASSERT_TRUE(geneli_parallel_row_classes(ctx(), &singletons, &classes));
    EXPECT_EQ(class_heads(classes), class_heads(brute_force_classes(rows, row_candidate)));
    found_rows += static_cast<int>(classes.size());
  }
  EXPECT_GT(found_cols, 0);
  EXPECT_GT(found_rows, 0);
}

}  // namespace
