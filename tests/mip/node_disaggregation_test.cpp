// Disaggregation of rows: each kind of candidate changes the row data, the working model and the
// classes together, and every changed row holds at every feasible point of the model it came
// from (enumeration); a fixed candidate is ignored, a row changes once per call, small changes
// do nothing, a coefficient brought below zero_tol leaves the row everywhere; an inserted
// coefficient keeps the row's columns ascending; a set-packing row contained in a changed one is
// made free (an equality never for an inequality); insertions that cannot get memory are
// skipped with their right-hand-side moves; below the root nothing is applied unless the
// candidates hold for the whole model.
#include "mip/propagation/node_disaggregation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/alloc.h"
#include "core/sparse_matrix.h"
#include "mip/context/node_pool.h"
#include "model/solver_model.h"
#include "tests/mip/probe_fixture.h"

namespace {

// Row r as the row data holds it now, as a cut for the oracle.
OracleCut row_cut(const MipBnbContext &ctx, int r) {
  const SparseMatrix *rows = ctx.lpdata.row_matrix;
  OracleCut cut;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    cut.cols.push_back(lmatrix_plain_index(rows->index[e]));
    cut.coefs.push_back(rows->value[e]);
  }
  const int s = ctx.lpdata.row_sense[r];
  cut.sense = s == kSenseLess ? 'L' : s == kSenseGreater ? 'G' : 'E';
  cut.rhs = ctx.node.row_rhs[r];
  return cut;
}

// The model's coefficient of column c in row r (0 when it has none).
double model_coef(const SolverModel *model, int r, int c) {
  const ModelLinearData &d = *model;
  for (int e = d.col_begin[c]; e < d.col_begin[c] + d.col_len[c]; ++e)
    if (d.a_rows[e] == r) return d.a_values[e];
  return 0;
}

double row_coef(const MipBnbContext &ctx, int r, int c) {
  const SparseMatrix *rows = ctx.lpdata.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    if (lmatrix_plain_index(rows->index[e]) == c) return rows->value[e];
  return 0;
}

struct Disaggregation {
  std::vector<int> row_work, col_work;
  DisaggregationOutcome out;
  int result = 0;
};

Disaggregation run(ProbeFixture *f, std::vector<DisaggCandidate> cands, int from_global = 0) {
  Disaggregation d;
  d.row_work.assign(f->mip.rows(), 0), d.col_work.assign(f->mip.cols(), 0);
  d.result = bandb_disaggregate_rows(&f->ctx(), static_cast<int>(cands.size()), cands.data(),
                                     d.row_work.data(), d.col_work.data(), 1, from_global, &d.out);
  return d;
}

// Every row of the row data holds at every feasible point of lp, and the row-wise copy, the
// column-wise copy and the model agree on every coefficient.
void expect_rows_valid_and_copies_agree(const ProbeFixture &f, const DenseLp &lp,
                                        const char *what) {
  const MipBnbContext &ctx = f.mip.ctx;
  std::vector<OracleCut> cuts;
  for (int r = 0; r < f.mip.rows(); ++r)
    if (ctx.lpdata.row_sense[r] != kSenseFree) cuts.push_back(row_cut(ctx, r));
  for (const OracleVerdict &v : oracle_check_cuts(lp, cuts, lp.lower, lp.upper)) {
    EXPECT_TRUE(v.error.empty()) << v.error;
    EXPECT_TRUE(v.valid) << what;
  }
  // The rows left in the relaxation admit no point that lp excludes.
  DenseLp now = lp;
  now.a.clear(), now.types.clear(), now.rhs.clear();
  for (const OracleCut &cut : cuts) {
    std::vector<double> row(lp.costs.size(), 0);
    for (size_t k = 0; k < cut.cols.size(); ++k) row[cut.cols[k]] = cut.coefs[k];
    now.a.push_back(row), now.types += cut.sense, now.rhs.push_back(cut.rhs);
  }
  std::vector<OracleCut> old_rows;
  for (size_t r = 0; r < lp.a.size(); ++r) {
    OracleCut cut{{}, {}, lp.types[r], lp.rhs[r]};
    for (size_t j = 0; j < lp.a[r].size(); ++j)
      if (lp.a[r][j] != 0) cut.cols.push_back(int(j)), cut.coefs.push_back(lp.a[r][j]);
    old_rows.push_back(cut);
  }
  for (const OracleVerdict &v : oracle_check_cuts(now, old_rows, lp.lower, lp.upper)) {
    EXPECT_TRUE(v.error.empty()) << v.error;
    EXPECT_TRUE(v.valid) << what << ": the changed rows admit a point the model excludes";
  }
  const SparseMatrix *cols = ctx.lpdata.col_matrix;
  for (int c = 0; c < f.mip.cols(); ++c) {
    int in_copy = 0;
    for (int e = cols->start[c]; e < cols->start[c + 1]; ++e) {
      const int r = lmatrix_plain_index(cols->index[e]);
      EXPECT_EQ(cols->value[e], row_coef(ctx, r, c)) << what;
      ++in_copy;
    }
    int in_rows = 0;
    for (int r = 0; r < f.mip.rows(); ++r) {
      EXPECT_EQ(model_coef(f.mip.model, r, c), row_coef(ctx, r, c)) << what;
      in_rows += row_coef(ctx, r, c) != 0;
    }
    EXPECT_EQ(in_copy, in_rows) << what;
  }
}

// Binaries x0, x1, x2: r0 2 x0 + x1 <= 2 (slack when x0 = 0), r1 x1 + x2 <= 2, r2 x0 + x2 <= 1,
// r3 x0 + x1 <= 1 + x2 (a general row).
DenseLp three_binaries() {
  return DenseLp{{{2, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, -1}},
                 "LLLL",
                 {2, 2, 1, 1},
                 {0, 0, 0},
                 {0, 0, 0},
                 {1, 1, 1},
                 1,
                 "BBB"};
}

TEST(NodeDisaggregation, EachKindOfCandidateChangesEveryCopyTogether) {
  struct Case {
    const char *what;
    std::vector<DisaggCandidate> cands;
    int result;
    int row;
    std::vector<double> coefs;  // of the row after the call, by column
    double rhs;
    int changed, removed;
  };
  const std::vector<Case> cases = {
      {"coefficient and rhs lowered", {{0, 0, -1, -1}}, 1, 0, {1, 1, 0}, 1, 1, 0},
      {"fixed column ignored", {{2, 1, 1, 0}}, 0, 1, {0, 1, 1}, 2, 0, 0},
      {"rhs alone within feas_tol", {{0, 0, 0, 1e-7}}, 0, 0, {2, 1, 0}, 2, 0, 0},
      {"rhs alone", {{0, 1, 0, 1}}, 1, 1, {0, 1, 1}, 3, 0, 0},
      {"change between zero_tol and 1e-4", {{0, 0, -5e-5, 0}}, 0, 0, {2, 1, 0}, 2, 0, 0},
      {"only the first candidate of a row",
       {{0, 0, -1, -1}, {1, 0, 1, 0}},
       1,
       0,
       {1, 1, 0},
       1,
       1,
       0},
      {"coefficient removed", {{2, 3, 1, 0}}, 1, 3, {1, 1, 0}, 1, 1, 1},
      {"coefficient inserted in order", {{0, 1, 2, 0}}, 1, 1, {2, 1, 1}, 2, 1, 0},
  };
  for (const Case &c : cases) {
    const DenseLp lp = three_binaries();
    ProbeFixture f;
    f.build(lp);
    if (std::string(c.what) == "fixed column ignored") {
      const int j = 2;
      const double zero = 0;
      ASSERT_EQ(ZKmodifyUpperBounds(f.mip.model, 1, &j, &zero), 0);
    }
    const Disaggregation d = run(&f, c.cands);
    EXPECT_EQ(d.out.error, 0) << c.what;
    EXPECT_EQ(d.result, c.result) << c.what;
    for (int j = 0; j < 3; ++j) EXPECT_EQ(row_coef(f.ctx(), c.row, j), c.coefs[j]) << c.what;
    EXPECT_EQ(f.ctx().node.row_rhs[c.row], c.rhs) << c.what;
    EXPECT_EQ(f.mip.model->rhs[c.row], c.rhs) << c.what;
    EXPECT_EQ(d.out.coefs_changed, c.changed) << c.what;
    EXPECT_EQ(d.out.coefs_removed, c.removed) << c.what;
    if (std::string(c.what) != "fixed column ignored")
      expect_rows_valid_and_copies_agree(f, lp, c.what);
  }
}

// r0 x0 + x1 + x2 <= 1 or = 1 and r2 x0 + x1 <= 1 (set packing), r1 x1 + x2 <= 1, into which
// x0 is inserted: r1 then has r0's support and leaves the relaxation, whether r0 is an
// inequality or an equality (which never goes for an inequality); r2, which no change names,
// stays.
TEST(NodeDisaggregation, APackingRowInsideAChangedOneIsMadeFree) {
  for (char type : {'L', 'E'}) {
    const DenseLp lp{{{1, 1, 1}, {0, 1, 1}, {1, 1, 0}},
                     std::string(1, type) + "LL",
                     {1, 1, 1},
                     {0, 0, 0},
                     {0, 0, 0},
                     {1, 1, 1},
                     1,
                     "BBB"};
    ProbeFixture f;
    f.build(lp);
    const Disaggregation d = run(&f, {{0, 1, 1, 0}});
    ASSERT_EQ(d.result, 1);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(row_coef(f.ctx(), 1, j), 1) << type;
    EXPECT_EQ(d.out.rows_dropped, 1) << type;
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(f.ctx().lpdata.row_sense[r] == kSenseFree, r == 1) << type << r;
      EXPECT_EQ(f.mip.model->con_types[r] == 'N', r == 1) << type << r;
    }
    expect_rows_valid_and_copies_agree(f, lp, "packing rows");
  }
}

// Candidates as probing finds them: for row a x <= b (a G row negated) and binary y whose
// setting to 0 leaves the row slack by s > 0 over the bounds, y's coefficient and b fall by s
// (inserted when the row lacks y). Random MIPs: every changed row holds at every feasible point
// and the rows admit no other points.
TEST(NodeDisaggregation, ProbingCandidatesKeepTheFeasiblePoints) {
  int changed = 0, inserted = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 6, seed % 3 == 0 ? 1 : 0, 4);
    std::vector<DisaggCandidate> cands;
    for (size_t r = 0; r < lp.a.size(); ++r) {
      const double o = lp.types[r] == 'G' ? -1 : 1;
      for (size_t y = 0; y < lp.costs.size(); ++y) {
        if (lp.var_types[y] == 'C' || lp.lower[y] != 0 || lp.upper[y] != 1) continue;
        double most = 0;
        for (size_t j = 0; j < lp.costs.size(); ++j)
          if (j != y) most += std::max(o * lp.a[r][j] * lp.lower[j], o * lp.a[r][j] * lp.upper[j]);
        const double s = o * lp.rhs[r] - most;
        if (s > 1e-3) cands.push_back({int(y), int(r), -o * s, -o * s});
      }
    }
    ProbeFixture f;
    f.build(lp);
    const Disaggregation d = run(&f, cands);
    EXPECT_EQ(d.out.error, 0);
    changed += d.out.coefs_changed;
    for (const DisaggCandidate &c : cands) inserted += lp.a[c.row][c.column] == 0;
    expect_rows_valid_and_copies_agree(f, lp, "probing candidates");
  }
  EXPECT_GT(changed, 10);
  EXPECT_GT(inserted, 3);
}

const MemHeap kRefusingResizes{std::malloc, std::calloc,
                               [](void *, size_t) -> void * { return nullptr; }};

// When the row copy cannot grow, the insertion and its right-hand-side move are skipped; the
// change of another row stays.
TEST(NodeDisaggregation, InsertionsWithoutMemorySkipTheirRightHandSides) {
  const DenseLp lp = three_binaries();
  ProbeFixture f;
  f.build(lp);
  const MemHeap *before = mem_set_heap(&kRefusingResizes);
  const Disaggregation d = run(&f, {{0, 0, -1, -1}, {0, 1, 2, 1}});
  mem_set_heap(before);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(d.out.error, 0);
  EXPECT_EQ(row_coef(f.ctx(), 0, 0), 1);
  EXPECT_EQ(row_coef(f.ctx(), 1, 0), 0);
  EXPECT_EQ(f.ctx().node.row_rhs[1], 2);
  EXPECT_EQ(f.mip.model->rhs[1], 2);
  expect_rows_valid_and_copies_agree(f, lp, "insertion skipped");
}

// Below the root (node 1, child of root node 0) the candidates change nothing unless they hold
// for the whole model.
TEST(NodeDisaggregation, BelowTheRootOnlyCandidatesOfTheGlobalBounds) {
  for (int from_global : {0, 1}) {
    const DenseLp lp = three_binaries();
    ProbeFixture f;
    f.build(lp);
    MipBnbContext &ctx = f.ctx();
    ASSERT_EQ(node_pool_init(&ctx.tree.pool, 4, 0, 0, ctx.ipdata.bin_count, f.mip.model), 0);
    ctx.tree.root_node = 0;
    ctx.tree.pool.nodes[0].parent = -1;
    ctx.tree.pool.nodes[1].parent = 0;
    f.mip.at_node(2, 1);
    const Disaggregation d = run(&f, {{0, 0, -1, -1}}, from_global);
    EXPECT_EQ(d.result, from_global);
    EXPECT_EQ(row_coef(ctx, 0, 0), from_global ? 1 : 2);
    node_pool_free(&ctx.tree.pool);
  }
}

}  // namespace
