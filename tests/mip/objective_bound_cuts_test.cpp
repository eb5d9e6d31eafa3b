// Cuts from the objective's lattice: the hull walk of the worked example, the objective's
// analysis, and the generator on a two-magnitude objective (hull facet, class bounds, the cut
// rewritten in place on the next call, nothing below the root), every cut checked by the
// validity oracle against the points that beat the incumbent.
#include "mip/cuts/objective_bound_cuts.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/cuts/objective_cuts.h"
#include "model/cut_pool.h"
#include "tests/mip/cut_relax_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

using Facets = std::vector<std::vector<double>>;

Facets facets(double h, double i, double budget, int x_inc, int y_inc) {
  Facets out;
  for (const LatticeFacet &f : divbandb_lattice_facets(h, i, budget, 1e-5, x_inc, y_inc))
    out.push_back({static_cast<double>(f.p), static_cast<double>(f.q), f.c});
  return out;
}

// H = 3, I = 2, budget 7: the points (0, 3), (1, 2), (2, 0) on the upper edge give X + Y <= 3 and
// 2X + Y <= 4; with the magnitudes swapped the walk runs along Y and gives the mirror facets.
TEST(LatticeFacets, WalkTheUpperEdgeOfTheHull) {
  EXPECT_EQ(facets(3, 2, 7, -1, -1), (Facets{{1, 1, 3}, {2, 1, 4}}));
  EXPECT_EQ(facets(2, 3, 7, -1, -1), (Facets{{1, 1, 3}, {1, 2, 4}}));
  // The incumbent's point (1, 2) is no improvement: the edge passes below it.
  EXPECT_EQ(facets(3, 2, 7, 1, 2), (Facets{{3, 2, 6}}));
  EXPECT_TRUE(facets(3, 2, -1, -1, -1).empty());
}

// Four binaries of cost 3 (class X: y0..y3) and four of cost 2 (class Y: y4..y7), minimised
// with 3 sum x + 2 sum y >= 8.5, so 8.5 is a valid bound; the user's cutoff 9 is the budget.
DenseLp two_magnitudes() {
  return DenseLp{{{3, 3, 3, 3, 2, 2, 2, 2}},
                 "G",
                 {8.5},
                 {3, 3, 3, 3, 2, 2, 2, 2},
                 std::vector<double>(8, 0.0),
                 std::vector<double>(8, 1.0),
                 1,
                 "BBBBBBBB"};
}

struct LatticeCase {
  const char *what;
  std::vector<double> point;
  double step;
  int slot;  // the remembered slot of the cut
  double a, b, rhs;
  char sense;
};

struct BoundCutTest : ::testing::Test {
  TinyMip mip;
  int count = 0, lp_status = -1, node_done = -1;

  void SetUp() override { ASSERT_NO_FATAL_FAILURE(reset()); }
  void reset() {
    ASSERT_EQ(build_with_relaxation(&mip, two_magnitudes()), 0);
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
    mip.ctx.bounds.best_bound = 8.5;
    mip.ctx.incumbent.usecutoffobj = 1;
    mip.ctx.incumbent.cutoffobj = 9;
    count = 0;
  }
  int call(int resolve = 0) {
    return divbandb_objective_bound_cuts(&mip.ctx, resolve, 10, &count, &lp_status, &node_done,
                                         kCutLevelObjective);
  }
  // Every point of objective at most `budget` satisfies every cut of the pool.
  void expect_improving_points_kept(double budget = 9) {
    DenseLp improving = two_magnitudes();
    improving.a.push_back(improving.costs);
    improving.types += "L";
    improving.rhs.push_back(budget);
    for (const OracleVerdict &v : oracle_check_cuts(improving, oracle_pool_cuts(mip.model),
                                                    improving.lower, improving.upper))
      EXPECT_TRUE(v.valid && v.error.empty()) << v.error << " excess " << v.excess;
  }
};

TEST_F(BoundCutTest, ObjectiveAnalysisFindsTheTwoMagnitudes) {
  divbandb_analyse_objective(&mip.ctx);
  const BnbObjectiveCuts &oc = mip.ctx.objective_cuts;
  EXPECT_TRUE(oc.integral && oc.bounded);
  EXPECT_EQ(oc.coef_a, 3);
  EXPECT_EQ(oc.coef_b, 2);
}

// Budget 9: the hull of 3X + 2Y <= 9 has the facets X + Y <= 4 and 3X + 2Y <= 9. With a positive
// objective step the hull is not walked and the class bounds come instead: X <= 3 at X = 3.2;
// at X = 0.3 with Y = 4 no point with X = 0 reaches the bound 8.5, so X >= 1.
TEST_F(BoundCutTest, HullFacetOrClassBoundCutsOffThePoint) {
  const LatticeCase cases[] = {
      {"hull facet", {0.5, 0, 0, 0, 1, 1, 1, 0.6}, 0, 0, 1, 1, 4, 'L'},
      {"upper class bound", {1, 1, 1, 0.2, 0, 0, 0, 0}, 1, 2, 1, 0, 3, 'L'},
      {"lower class bound", {0.3, 0, 0, 0, 1, 1, 1, 1}, 1, 1, 1, 0, 1, 'G'},
  };
  for (const LatticeCase &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(reset());
    mip.ctx.relax.snapshot.x = c.point;
    mip.ctx.bounds.obj_step = c.step;
    EXPECT_EQ(call(), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(mip.ctx.cuts.remembered_cuts[kRememberedBoundCutFirst + c.slot], 1);
    const OracleCut cut = oracle_pool_cuts(mip.model)[0];
    std::vector<double> expected;
    for (int j = 0; j < 8; ++j)
      if ((j < 4 ? c.a : c.b) != 0) expected.push_back(j < 4 ? c.a : c.b);
    EXPECT_EQ(cut.coefs, expected);
    EXPECT_EQ(cut.sense, c.sense);
    EXPECT_EQ(cut.rhs, c.rhs);
    EXPECT_GT(oracle_violation(cut, c.point), 0);
    expect_improving_points_kept();
  }
}

// The next call with a changed budget rewrites the remembered cut in place.
TEST_F(BoundCutTest, RememberedCutIsRewrittenInPlace) {
  mip.ctx.relax.snapshot.x = {0.5, 0, 0, 0, 1, 1, 1, 0.6};
  ASSERT_EQ(call(), 0);
  ASSERT_EQ(count, 1);
  // Budget 8.9: the points (0, 4), (2, 1) give the one facet 3X + 2Y <= 8.
  mip.ctx.incumbent.cutoffobj = 8.9;
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(count, 1);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].coefs, (std::vector<double>{3, 3, 3, 3, 2, 2, 2, 2}));
  EXPECT_EQ(cuts[0].rhs, 8);
  expect_improving_points_kept(8.9);
}

TEST_F(BoundCutTest, NothingBelowTheRootOrWithoutABudget) {
  mip.ctx.relax.snapshot.x = {0.5, 0, 0, 0, 1, 1, 1, 0.6};
  mip.ctx.incumbent.usecutoffobj = 0;
  EXPECT_EQ(call(), 0);  // no incumbent, no cutoff
  EXPECT_EQ(count, 0);
  mip.ctx.incumbent.usecutoffobj = 1;
  mip.at_node(1, 0);
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(count, 0);
  mip.at_node(0, -1);
  mip.ctx.objective_cuts.optimality_cuts_off = 1;
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(count, 0);
}

// Every budget from 8 to 14 and points all over the box: whatever the generator stores keeps
// every point within the budget.
TEST_F(BoundCutTest, EveryStoredCutKeepsTheImprovingPoints) {
  uint32_t state = 7;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    ASSERT_NO_FATAL_FAILURE(reset());
    mip.ctx.incumbent.cutoffobj = 8 + trial % 7;
    mip.ctx.bounds.obj_step = trial % 2;
    for (double &v : mip.ctx.relax.snapshot.x) {
      state = state * 1103515245u + 12345u;
      v = ((state >> 16) % 11) / 10.0;
    }
    EXPECT_EQ(call(), 0);
    DenseLp improving = two_magnitudes();
    improving.a.push_back(improving.costs);
    improving.types += "L";
    improving.rhs.push_back(mip.ctx.incumbent.cutoffobj);
    for (const OracleVerdict &v : oracle_check_cuts(improving, oracle_pool_cuts(mip.model),
                                                    improving.lower, improving.upper))
      EXPECT_TRUE(v.valid) << v.error << " excess " << v.excess;
  }
}

}  // namespace
