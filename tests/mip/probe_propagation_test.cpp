// Propagation of a probed column: on random MIPs every bound a trial derives keeps every
// feasible point with the probed binary at its value, an infeasible verdict comes only when no
// such point exists, and the conflict edges recorded from such trials hold everywhere
// (enumeration); a column fixed in the model returns at once, unit partners of a class-6 row are
// left alone, a row a binary switches off forces its columns to 0, and a row side of 1e8 or more
// is not used.
#include "mip/propagation/probe_propagation.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/propagation/probe_conflict_edges.h"
#include "model/solver_model.h"
#include "tests/mip/probe_fixture.h"

namespace {

struct ColumnTrial {
  std::vector<double> lower, upper;  // tentative bounds
  std::vector<int> work;
  int result = 0;
};

// Fixes binary j at v and propagates it with the tentative bounds of the continuous columns.
ColumnTrial column_trial(ProbeFixture *f, int j, int v, int length_limit = 0) {
  MipBnbContext &ctx = f->ctx();
  ColumnTrial t;
  t.lower = ctx.node.col_lower, t.upper = ctx.node.col_upper;
  t.work.assign(f->mip.cols(), 0);
  f->set_int_bounds(j, v, v);
  ColumnPropagationInput in;
  in.graph = f->graph;
  in.work = t.work.data();
  in.tentative_lower = t.lower.data(), in.tentative_upper = t.upper.data();
  in.length_limit = length_limit;
  t.result = bandb_propagate_column(j, &ctx, in);
  return t;
}

// The trial's bounds as one-column cuts.
std::vector<OracleCut> trial_bound_cuts(const ProbeFixture &f, const ColumnTrial &t) {
  const MipBnbContext &ctx = f.mip.ctx;
  std::vector<OracleCut> cuts;
  for (int j = 0; j < f.mip.cols(); ++j) {
    const int q = bnb_int_index(&ctx, j);
    const double lo = q >= 0 ? ctx.ipdata.int_lower[q] : t.lower[j];
    const double up = q >= 0 ? ctx.ipdata.int_upper[q] : t.upper[j];
    cuts.push_back({{j}, {1}, 'G', lo});
    cuts.push_back({{j}, {1}, 'L', up});
  }
  return cuts;
}

// Undoes a trial: integer arrays back at the start, tentative bounds back at the global ones.
void undo_trial(ProbeFixture *f, ColumnTrial *t) {
  f->restore();
  MipBnbContext &ctx = f->ctx();
  for (int j = 0; j < f->mip.cols(); ++j) {
    if (bnb_int_index(&ctx, j) >= 0) continue;
    if (t->lower[j] != ctx.node.col_lower[j])
      bblpdata_lower_bound_changed(&ctx.lpdata, j, t->lower[j], ctx.node.col_lower[j]);
    if (t->upper[j] != ctx.node.col_upper[j])
      bblpdata_upper_bound_changed(&ctx.lpdata, j, t->upper[j], ctx.node.col_upper[j]);
  }
}

TEST(ProbePropagation, TrialsKeepEveryFeasiblePointAndTheirEdgesHold) {
  int tightened = 0, infeasible = 0, edges = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 5, seed % 2, 4);
    ProbeFixture f;
    f.build(lp);
    MipBnbContext &ctx = f.ctx();
    for (int q = 0; q < ctx.ipdata.int_col_count; ++q) {
      const int p = ctx.ipdata.int_col_list[q];
      if (f.start_lower[q] != 0 || f.start_upper[q] != 1) continue;
      for (int v = 0; v < 2; ++v) {
        ColumnTrial t = column_trial(&f, p, v);
        std::vector<double> box_lower = lp.lower, box_upper = lp.upper;
        box_lower[p] = box_upper[p] = v;
        const std::vector<OracleVerdict> verdicts =
            oracle_check_cuts(lp, trial_bound_cuts(f, t), box_lower, box_upper);
        if (t.result < 0) {
          ++infeasible;
          EXPECT_EQ(verdicts[0].feasible_points, 0) << "seed " << seed << " column " << p;
        } else {
          tightened += t.result > 0;
          for (const OracleVerdict &verdict : verdicts) {
            EXPECT_TRUE(verdict.error.empty()) << verdict.error;
            EXPECT_TRUE(verdict.valid) << "seed " << seed << " column " << p << " at " << v;
          }
          bandb_mark_probe_rows(&ctx, f.row_marks.data(), f.col_marks.data(), nullptr, 0, p);
          edges += bandb_record_probe_implications(&ctx, &f.graph, p, f.col_marks.data(),
                                                   f.row_marks.data(), f.start_lower.data(),
                                                   f.start_upper.data());
          bandb_clear_probe_marks(&ctx, f.row_marks.data(), f.col_marks.data(), nullptr, 0, p);
        }
        undo_trial(&f, &t);
      }
    }
    for (const OracleVerdict &v : oracle_check_cuts(lp, f.edge_cuts(), lp.lower, lp.upper))
      EXPECT_TRUE(v.valid) << "edge, seed " << seed;
  }
  EXPECT_GT(tightened, 20);
  EXPECT_GT(infeasible, 3);
  EXPECT_GT(edges, 5);
}

TEST(ProbePropagation, RowClassRules) {
  struct Case {
    const char *what;
    DenseLp lp;
    int row_class;  // forced on row 0, 0 keeps the classification's
    int probed, value;
    int result;
    std::vector<double> lower, upper;  // every column's bounds after the trial
  };
  const std::vector<Case> cases = {
      // x0 + x1 + 3 x2 <= 3: a class-6 row; x0 = 1 fixes x2 (not unit) to 0, leaves x1.
      {"unit partners of a class-6 row",
       {{{1, 1, 3}}, "L", {3}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       kRowOddBinaryForcing,
       0,
       1,
       2,
       {1, 0, 0},
       {1, 1, 0}},
      // c0 + c1 <= 5 y: y = 0 switches the continuous columns off.
      {"switched off",
       {{{1, 1, -5}}, "L", {0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 1}, 1, "CCB"},
       kRowBinarySwitch,
       2,
       0,
       2,
       {0, 0, 0},
       {0, 0, 0}},
      {"switched off with a positive lower bound",
       {{{1, 1, -5}}, "L", {0}, {0, 0, 0}, {1, 0, 0}, {5, 5, 1}, 1, "CCB"},
       kRowBinarySwitch,
       2,
       0,
       -1,
       {},
       {}},
      // x0 + 1e8 x1 + c2 <= 1e8 + 1: the minimum side's sum reaches 1e8, so nothing moves.
      {"side beyond 1e8",
       {{{1, 1e8, 1}}, "L", {1e8 + 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 4}, 1, "BBC"},
       kRowMixed,
       0,
       0,
       0,
       {0, 0, 0},
       {0, 1, 4}},
      // 2 x0 + x1 + c2 <= 2: x0 = 1 gives x1 <= 0 and c2 <= 0.
      {"general row",
       {{{2, 1, 1}}, "L", {2}, {0, 0, 0}, {0, 0, 0}, {1, 1, 4}, 1, "BBC"},
       kRowMixed,
       0,
       1,
       2,
       {1, 0, 0},
       {1, 0, 0}},
  };
  for (const Case &c : cases) {
    ProbeFixture f;
    f.build(c.lp);
    if (c.row_class) f.ctx().lpdata.row_class[0] = static_cast<char>(c.row_class);
    ColumnTrial t = column_trial(&f, c.probed, c.value);
    EXPECT_EQ(t.result < 0 ? -1 : t.result, c.result) << c.what;
    if (t.result < 0) continue;
    for (int j = 0; j < f.mip.cols(); ++j) {
      const int q = bnb_int_index(&f.ctx(), j);
      EXPECT_EQ(q >= 0 ? f.ctx().ipdata.int_lower[q] : t.lower[j], c.lower[j]) << c.what << j;
      EXPECT_EQ(q >= 0 ? f.ctx().ipdata.int_upper[q] : t.upper[j], c.upper[j]) << c.what << j;
    }
  }
}

TEST(ProbePropagation, AColumnFixedInTheModelReturnsAtOnce) {
  const DenseLp lp{{{2, 1}}, "L", {2}, {0, 0}, {1, 0}, {1, 1}, 1, "BB"};
  ProbeFixture f;
  f.build(lp);
  ColumnTrial t = column_trial(&f, 0, 1);
  EXPECT_EQ(t.result, 0);
  EXPECT_EQ(f.ctx().ipdata.int_upper[f.ctx().ipdata.int_map[1]], 1);
}

}  // namespace
