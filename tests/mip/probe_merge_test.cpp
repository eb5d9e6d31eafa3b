// The merge of a binary's two probing trials and the cuts of their implications: on random
// MIPs every merged bound and every implication holds at every feasible point (enumeration); a
// column one trial tightened keeps its bound, a binary both trials fix the same way is fixed and
// counted, no implication is listed for a binary; the cut of each kind and side of an
// implication, added only above its violation threshold, and local below the root.
#include "mip/propagation/probe_merge.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/context/cut_contract.h"
#include "mip/propagation/probe_implication_cuts.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip/probe_fixture.h"

namespace {

// The inequality an implication states: x >= l + (v - l) y (or x <= u + (v - u) y) with y the
// binary's literal for the record's side, over the global bounds l, u.
OracleCut implication_cut(const DenseLp &lp, const ProbeImplication &r) {
  const bool raise = r.kind == kProbeRaisesLower;
  const double b = raise ? lp.lower[r.column] : lp.upper[r.column];
  const double d = r.value - b;
  OracleCut cut;
  cut.sense = raise ? 'G' : 'L';
  cut.cols = {r.column, r.binary};
  // side 1: x - d y ><= b; side 0: x + d y ><= b + d.
  cut.coefs = {1, r.side == 1 ? -d : d};
  cut.rhs = r.side == 1 ? b : b + d;
  return cut;
}

struct MergeRun {
  std::vector<int> cols;
  std::vector<double> pairs;
  std::vector<ProbeImplication> implications;
  int implication_count = 0;
  int changes = 0;
};

// Probes p at 1 then at 0 from the fixture's start bounds and merges them at point x. Returns
// false when a trial was infeasible (nothing is merged then).
bool probe_and_merge(ProbeFixture *f, int p, const std::vector<double> &x, MergeRun *run) {
  MipBnbContext &ctx = f->ctx();
  const int n = f->mip.cols();
  run->cols.assign(n, 0), run->pairs.assign(2 * n, 0);
  run->implications.resize(4 * n);
  ProbeTrialList list{0, run->cols.data(), run->pairs.data()};
  ProbeMergeCall call;
  call.list = &list;
  call.snapshot_lower = f->start_lower.data(), call.snapshot_upper = f->start_upper.data();
  call.changes = &run->changes;
  call.probed = p;
  call.x = x.data();
  call.implications = run->implications.data();
  call.implication_count = &run->implication_count;
  call.implication_capacity = static_cast<int>(run->implications.size());
  const bool feasible_at_1 = f->trial(p, 1) >= 0;
  call.record_mode = 1;
  if (feasible_at_1) {
    EXPECT_EQ(bandb_merge_probing_bounds(&ctx, call), 0);
  }
  f->restore();
  const bool feasible_at_0 = f->trial(p, 0) >= 0;
  call.record_mode = 0;
  if (feasible_at_1 && feasible_at_0) {
    EXPECT_EQ(bandb_merge_probing_bounds(&ctx, call), 0);
  }
  f->restore();
  return feasible_at_1 && feasible_at_0;
}

std::vector<OracleCut> int_bound_cuts(const MipBnbContext &ctx, int cols) {
  std::vector<OracleCut> cuts;
  for (int j = 0; j < cols; ++j) {
    const int p = bnb_int_index(&ctx, j);
    if (p < 0) continue;
    cuts.push_back({{j}, {1}, 'G', double(ctx.ipdata.int_lower[p])});
    cuts.push_back({{j}, {1}, 'L', double(ctx.ipdata.int_upper[p])});
  }
  return cuts;
}

TEST(ProbeMerge, MergedBoundsAndImplicationsHoldAtEveryFeasiblePoint) {
  int merged = 0, implications = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 6, 0, 4);
    for (int at_upper = 0; at_upper < 2; ++at_upper) {
      ProbeFixture f;
      f.build(lp);
      MipBnbContext &ctx = f.ctx();
      // The point: every column at one of its bounds, the binaries at one half.
      std::vector<double> x(lp.lower.size());
      for (size_t j = 0; j < x.size(); ++j) {
        x[j] = at_upper ? lp.upper[j] : lp.lower[j];
        if (lp.upper[j] - lp.lower[j] == 1) x[j] = 0.5;
      }
      std::vector<OracleCut> cuts;
      for (int q = 0; q < ctx.ipdata.int_col_count; ++q) {
        const int p = ctx.ipdata.int_col_list[q];
        if (f.start_lower[q] != 0 || f.start_upper[q] != 1) continue;
        MergeRun run;
        if (!probe_and_merge(&f, p, x, &run)) continue;
        merged += run.changes;
        for (int k = 0; k < run.implication_count; ++k)
          cuts.push_back(implication_cut(lp, run.implications[k]));
      }
      implications += static_cast<int>(cuts.size());
      for (const OracleCut &cut : int_bound_cuts(ctx, f.mip.cols())) cuts.push_back(cut);
      for (const OracleVerdict &v : oracle_check_cuts(lp, cuts, lp.lower, lp.upper)) {
        EXPECT_TRUE(v.error.empty()) << v.error;
        EXPECT_TRUE(v.valid) << "seed " << seed;
      }
    }
  }
  EXPECT_GT(merged, 3);
  EXPECT_GT(implications, 3);
}

// x0 the probed binary; x1 >= x0 and x1 >= 1 - x0 fix binary x1 at 1 in both trials; x2 >= 3 x0
// (x2 in [0, 3]) fixes x2 at 3 in the trial at 1 only.
TEST(ProbeMerge, BothTrialsFixAColumnOneTrialOnlyKeepsItsBounds) {
  const DenseLp lp{{{-1, 1, 0}, {1, 1, 0}, {-3, 0, 1}},
                   "GGG",
                   {0, 1, 0},
                   {0, 0, 0},
                   {0, 0, 0},
                   {1, 1, 3},
                   1,
                   "BBI"};
  ProbeFixture f;
  f.build(lp);
  MipBnbContext &ctx = f.ctx();
  const int fixed_before = ctx.node.fixed_count;
  MergeRun run;
  ASSERT_TRUE(probe_and_merge(&f, 0, {0.5, 0.5, 0}, &run));
  const int p1 = ctx.ipdata.int_map[1], p2 = ctx.ipdata.int_map[2];
  EXPECT_EQ(ctx.ipdata.int_lower[p1], 1);
  EXPECT_EQ(ctx.node.col_lower[1], 1);
  EXPECT_EQ(f.mip.model->lower[1], 1);
  EXPECT_EQ(ctx.node.fixed_count, fixed_before + 1);
  EXPECT_EQ(ctx.ipdata.int_lower[p2], 0);
  EXPECT_EQ(ctx.ipdata.int_upper[p2], 3);
  EXPECT_EQ(run.changes, 1);
  // Only x2 has an implication: with x0 at 1 it is 3.
  ASSERT_EQ(run.implication_count, 1);
  const ProbeImplication &r = run.implications[0];
  EXPECT_EQ(r.binary, 0);
  EXPECT_EQ(r.column, 2);
  EXPECT_EQ(r.side, 1);
  EXPECT_EQ(r.kind, kProbeRaisesLower);
  EXPECT_EQ(r.value, 3);
}

// x continuous in [0, 10] (column 0), y binary (column 1): the cut of each kind and side, at a
// point that violates it by 0.1 or by less than the threshold.
TEST(ProbeMerge, ImplicationCutsOfEachKindAndSide) {
  struct Case {
    const char *what;
    ProbeImplication r;
    std::vector<double> x;
    std::vector<double> coefs;  // of x and y
    char sense;
    double rhs;
  };
  const std::vector<Case> cases = {
      {"lower at 1", {1, 0, 1, kProbeRaisesLower, 4}, {1.9, 0.5}, {1, -4}, 'G', 0},
      {"lower at 0", {1, 0, 0, kProbeRaisesLower, 4}, {1.9, 0.5}, {1, 4}, 'G', 4},
      {"upper at 1", {1, 0, 1, kProbeLowersUpper, 6}, {8.1, 0.5}, {1, 4}, 'L', 10},
      {"upper at 0", {1, 0, 0, kProbeLowersUpper, 6}, {8.1, 0.5}, {1, -4}, 'L', 6},
      {"too little violation", {1, 0, 1, kProbeRaisesLower, 4}, {1.996, 0.5}, {}, 'G', 0},
      {"value at the bound", {1, 0, 1, kProbeRaisesLower, 0}, {0, 0.5}, {}, 'G', 0},
  };
  for (int depth : {0, 2}) {
    for (const Case &c : cases) {
      const DenseLp lp{{{1, -10}}, "L", {0}, {0, 0}, {0, 0}, {10, 1}, 1, "CB"};
      ProbeFixture f;
      f.build(lp);
      f.mip.at_node(depth, 1);
      EXPECT_EQ(bandb_add_disagg_cuts(&f.ctx(), 1, &c.r, c.x.data()), c.coefs.empty() ? 0 : 1)
          << c.what;
      const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
      if (c.coefs.empty()) {
        EXPECT_TRUE(cuts.empty()) << c.what;
        continue;
      }
      ASSERT_EQ(cuts.size(), 1u) << c.what;
      EXPECT_EQ(cuts[0].cols, (std::vector<int>{0, 1})) << c.what;
      EXPECT_EQ(cuts[0].coefs, c.coefs) << c.what;
      EXPECT_EQ(cuts[0].sense, c.sense) << c.what;
      EXPECT_EQ(cuts[0].rhs, c.rhs) << c.what;
      EXPECT_EQ((cuts[0].flags & kCutFlagLocal) != 0, depth > 0) << c.what;
    }
  }
}

}  // namespace
