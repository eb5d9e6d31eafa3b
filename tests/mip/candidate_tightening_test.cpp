// Candidate bound tightening before a branching: which candidates leave the lists, where the
// tightenings are kept (globally at the root, in the tree at a node), the reduced-cost round
// behind them, and on random small models that the tightening at the root keeps every integer
// point of the rows that beats the cutoff (enumeration).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "mip/branching/candidate_tightening.h"
#include "mip/branching/strong_child_eval.h"
#include "tests/mip/tree_fixture.h"
#include "tests/presolve/random_small_mip.h"

namespace {

// What the scripted implied-bound slot answers per column: a code and the bounds.
struct ScriptedBounds {
  int code = 0, lower = 0, upper = 0;
};
std::vector<ScriptedBounds> g_script;
int g_rc_fixing_calls = 0;

int scripted_bounds(const MipView &, PropagatorCall &call) {
  if (call.column >= static_cast<int>(g_script.size())) return 0;
  const ScriptedBounds &s = g_script[call.column];
  if (s.code & 1) call.implied_lower = s.lower;
  if (s.code & 2) call.implied_upper = s.upper;
  return s.code;
}

double g_rc_bound = 0;
const double *g_rc_costs = nullptr;

int counting_rc_fixing(const MipView &, PropagatorCall &call) {
  call.error = 0;
  ++g_rc_fixing_calls;
  g_rc_bound = call.bound;
  g_rc_costs = call.dj;
  return 0;
}

// x0 binary, x1 in [0, 5], x2 in [0, 8], x3 in [0, 30] integers; one loose row.
DenseLp tightening_lp() {
  return DenseLp{{{1, 1, 1, 1}}, "L", {100}, {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 5, 8, 30}, 1, "BIII"};
}

struct TighteningTest : TreeFixture {
  int root = -1;
  std::vector<int> cols, floors;
  std::vector<double> fracs;

  void SetUp() override {
    TreeFixture::SetUp();
    build(tightening_lp());
    root = add_node(-1);
    ctx.tree.root_node = root;
    ctx.propagation.slot(PropagatorId::kImpliedIntBounds) = scripted_bounds;
    ctx.propagation.slot(PropagatorId::kReducedCostFixing) = counting_rc_fixing;
    g_script.assign(4, ScriptedBounds{});
    g_rc_fixing_calls = 0;
  }
  void candidates(std::vector<int> c, std::vector<int> f) {
    cols = c;
    floors = f;
    fracs.assign(c.size(), 0.5);
  }
  int tighten(int node, int *count, int *asked) {
    int keep = 1;
    return node_tighten_candidates(&ctx, count, 0, nullptr, cols.data(), fracs.data(),
                                   floors.data(), &keep, node, asked, nullptr, nullptr);
  }
  BnbNode &node(int i) { return ctx.tree.pool.nodes[i]; }
};

TEST_F(TighteningTest, RangeTighteningRemovesOnlyCandidatesOutsideTheRange) {
  // x1 in [2, 5] (its floor 1 falls outside), x2 in [0, 6] (floor 3 inside), x3 fixed at 7.
  g_script[1] = {1, 2, 0};
  g_script[2] = {2, 0, 6};
  g_script[3] = {3, 7, 7};
  candidates({1, 2, 3}, {1, 3, 6});
  int count = 3, asked = 0;
  EXPECT_EQ(tighten(root, &count, &asked), 2);
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(cols[0], 2);
  EXPECT_EQ(floors[0], 3);
  // At the root every bound is global and nothing stays in the tree.
  EXPECT_EQ(ctx.node.col_lower[1], 2);
  EXPECT_EQ(ctx.node.col_upper[2], 6);
  EXPECT_EQ(ctx.ipdata.int_lower[int_pos(3)], 7);
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(3)], 7);
  EXPECT_EQ(ctx.tree.pool.used - ctx.tree.pool.free_count, 1);
  EXPECT_EQ(node(root).fix_head, -1);
}

TEST_F(TighteningTest, SingleCandidateStaysWithItsFloorMovedIntoTheRange) {
  const struct {
    ScriptedBounds script;
    int floor, want_floor, want_lower, want_upper;
  } cases[] = {
      {{1, 3, 0}, 1, 3, 3, 5},  // floor below the new lower bound
      {{2, 0, 2}, 4, 1, 0, 2},  // floor at or above the new upper bound
      {{3, 2, 4}, 3, 3, 2, 4},  // inside: unchanged
  };
  for (const auto &c : cases) {
    TearDown();
    SetUp();
    g_script[1] = c.script;
    candidates({1}, {c.floor});
    int count = 1, asked = 0;
    EXPECT_EQ(tighten(root, &count, &asked), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(floors[0], c.want_floor);
    EXPECT_EQ(ctx.ipdata.int_lower[int_pos(1)], c.want_lower);
    EXPECT_EQ(ctx.ipdata.int_upper[int_pos(1)], c.want_upper);
  }
}

TEST_F(TighteningTest, AtANodeABinaryGetsAFixingAndAGeneralIntegerANode) {
  const int a = add_node(root, int_upper(1, 4, 5));
  ctx.tree.cur_node = a;
  g_script[0] = {1, 1, 0};   // x0 fixed at 1 by implication
  g_script[3] = {2, 0, 20};  // x3 at most 20
  candidates({0, 3}, {0, 10});
  int count = 2, asked = 0;
  EXPECT_EQ(tighten(a, &count, &asked), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cols[0], 3);
  ASSERT_GE(node(a).fix_head, 0);
  EXPECT_EQ(ctx.tree.pool.bins[node(a).fix_head].code, 0);
  EXPECT_EQ(node(node(a).parent).change.index, 3);
  EXPECT_EQ(node(node(a).parent).change.kind, kChangeIntUpper);
  // The global bounds are the root's.
  EXPECT_EQ(ctx.node.col_lower[0], 0);
  EXPECT_EQ(ctx.node.col_upper[3], 30);
}

TEST_F(TighteningTest, CrossingBoundsMakeTheNodeInfeasible) {
  g_script[2] = {-1, 0, 0};
  candidates({1, 2}, {1, 1});
  int count = 2, asked = 0;
  EXPECT_EQ(tighten(root, &count, &asked), kTightenInfeasible);
  EXPECT_EQ(asked, 1);
}

TEST_F(TighteningTest, SecondListAndTheReducedCostRound) {
  g_script[1] = {3, 2, 2};  // x1 fixed, in the second list
  cols = {2, 3, 1};
  floors = {1, 1, 1};
  fracs = {0.5, 0.5, 0.5};
  int first = 2, second = 1, keep = 1, asked = 0;
  // A dual infeasibility of exactly min(1e-6, feas_tol): no reduced-cost round.
  ctx.settings.feas_tol = 1e-6;
  ctx.relax.snapshot.dinf = 1e-6;
  const std::vector<double> dj(4, 0);
  RcRecord rc;
  rc.rc = dj.data();
  rc.bound = 7;
  rc.valid = 1;
  ctx.relax.snapshot.dj.assign(4, 1);
  EXPECT_EQ(node_tighten_candidates(&ctx, &first, 2, &second, cols.data(), fracs.data(),
                                    floors.data(), &keep, root, &asked, nullptr, &rc),
            1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(keep, 0);
  EXPECT_EQ(asked, 0);  // the first list did not change
  EXPECT_EQ(g_rc_fixing_calls, 0);
  // Just below it the round runs once something was removed.
  g_script[2] = {3, 4, 4};
  ctx.relax.snapshot.dinf = 0.9e-6;
  EXPECT_EQ(node_tighten_candidates(&ctx, &first, 2, nullptr, cols.data(), fracs.data(),
                                    floors.data(), &keep, root, &asked, nullptr, &rc),
            1);
  EXPECT_EQ(g_rc_fixing_calls, 1);
  // The node's own reduced costs and bound, never the snapshot's (which below the root are the
  // root's, with no bound recorded).
  EXPECT_EQ(g_rc_costs, dj.data());
  EXPECT_EQ(g_rc_bound, rc.bound);
  // Reduced costs the caller does not vouch for are never used.
  g_script[3] = {3, 5, 5};
  rc.valid = 0;
  EXPECT_EQ(node_tighten_candidates(&ctx, &first, 2, nullptr, cols.data(), fracs.data(),
                                    floors.data(), &keep, root, &asked, nullptr, &rc),
            1);
  EXPECT_EQ(g_rc_fixing_calls, 1);
}

// The walk after the tightening may draw the cutoff through the snapshot's point only while
// that point is still in the node's box: a bound that cuts it off raises the node's relaxation
// value above the snapshot's objective, and the line through the stale value claimed a range
// empty that held the optimum.
struct SnapshotCase {
  const char *name;
  std::vector<double> x;  // the snapshot's point
  int column;             // the candidate the script tightens
  ScriptedBounds bounds;  // what the implied bounds give it
  int keep;               // the flag after the tightening
};

void PrintTo(const SnapshotCase &c, std::ostream *os) {
  *os << c.name;
}

struct TighteningKeepsThePointTest : TighteningTest, ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(TighteningKeepsThePointTest, TheWalkMayInterpolateOnlyThroughAPointStillInTheBox) {
  const SnapshotCase &c = GetParam();
  ctx.relax.snapshot.x = c.x;
  g_script[c.column] = c.bounds;
  candidates({c.column, c.column == 1 ? 2 : 1},
             {static_cast<int>(std::floor(c.x[c.column])),
              static_cast<int>(std::floor(c.x[c.column == 1 ? 2 : 1]))});
  int count = 2, asked = 0, keep = 1;
  ASSERT_GE(node_tighten_candidates(&ctx, &count, 0, nullptr, cols.data(), fracs.data(),
                                    floors.data(), &keep, root, &asked, nullptr, nullptr),
            0);
  EXPECT_EQ(keep, c.keep);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TighteningKeepsThePointTest,
    ::testing::Values(
        SnapshotCase{"nothing_moves", {0.5, 2.5, 3.5, 12.5}, 3, {0, 0, 0}, 1},
        SnapshotCase{"a_bound_beside_the_point", {0.5, 2.5, 3.5, 12.5}, 3, {2, 0, 20}, 1},
        SnapshotCase{"a_bound_through_the_point", {0.5, 2.5, 3.5, 25.5}, 3, {2, 0, 20}, 0},
        SnapshotCase{"a_binary_fixed_away_from_the_point", {0.93, 2.5, 3.5, 12.5}, 0, {1, 1, 0}, 0},
        SnapshotCase{"a_binary_fixed_at_the_point", {1, 2.5, 3.5, 12.5}, 0, {1, 1, 0}, 1},
        SnapshotCase{
            "a_lower_bound_within_the_tolerance", {0.5, 2.9999999, 3.5, 12.5}, 1, {1, 3, 0}, 1},
        SnapshotCase{"a_lower_bound_past_the_point", {0.5, 2.5, 3.5, 12.5}, 1, {1, 3, 0}, 0}),
    [](const ::testing::TestParamInfo<SnapshotCase> &info) {
      return std::string(info.param.name);
    });

// Every integer point of the rows (within the bounds) whose objective beats the cutoff.
std::vector<std::vector<int>> points_beating(const DenseLp &lp, double cutoff) {
  std::vector<std::vector<int>> out;
  const int n = static_cast<int>(lp.costs.size());
  std::vector<int> x(n);
  for (int j = 0; j < n; ++j) x[j] = static_cast<int>(lp.lower[j]);
  while (true) {
    bool feasible = true;
    for (size_t i = 0; i < lp.a.size() && feasible; ++i) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      const char t = lp.types[i];
      feasible = t == 'L'   ? act <= lp.rhs[i] + 1e-9
                 : t == 'G' ? act >= lp.rhs[i] - 1e-9
                            : std::fabs(act - lp.rhs[i]) < 1e-9;
    }
    double obj = 0;
    for (int j = 0; j < n; ++j) obj += lp.costs[j] * x[j];
    if (feasible && lp.sense * obj < cutoff) out.push_back(x);
    int j = 0;
    for (; j < n && x[j] == static_cast<int>(lp.upper[j]); ++j)
      x[j] = static_cast<int>(lp.lower[j]);
    if (j == n) break;
    ++x[j];
  }
  return out;
}

class RandomTighteningTest : public TreeFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RandomTighteningTest, RootTighteningKeepsEveryPointBeatingTheCutoff) {
  std::mt19937 gen(104729u * static_cast<unsigned>(GetParam()) + 1);
  RandomMipShape shape;
  shape.max_width = 4;
  shape.binaries = false;
  int tightened = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const DenseLp lp = random_small_mip(gen, shape);
    if (trial > 0) {
      TearDown();
      TreeFixture::SetUp();
    }
    build(lp);
    const int root = add_node(-1);
    ctx.tree.root_node = root;
    std::vector<std::vector<int>> all = points_beating(lp, 1e30);
    if (all.empty()) continue;
    // A cutoff between the best and the worst point, when they differ.
    double best = 1e30, worst = -1e30;
    for (const auto &x : all) {
      double obj = 0;
      for (size_t j = 0; j < x.size(); ++j) obj += lp.costs[j] * x[j];
      best = std::min(best, lp.sense * obj);
      worst = std::max(worst, lp.sense * obj);
    }
    if (trial % 2 && best < worst) {
      ctx.incumbent.incumbent_obj = (best + worst) / 2;
      ctx.outcome.mip_status = 3;
    }
    const std::vector<std::vector<int>> kept = points_beating(lp, ctx.incumbent.incumbent_obj);
    std::vector<int> cols, floors;
    for (int j = 0; j < 5; ++j) {
      if (lp.lower[j] == lp.upper[j]) continue;
      cols.push_back(j);
      floors.push_back(static_cast<int>(lp.lower[j]));
    }
    std::vector<double> fracs(cols.size(), 0.5);
    int count = static_cast<int>(cols.size()), asked = 0, keep = 1;
    const int r = node_tighten_candidates(&ctx, &count, 0, nullptr, cols.data(), fracs.data(),
                                          floors.data(), &keep, root, &asked, nullptr, nullptr);
    ASSERT_NE(r, kTightenOutOfMemory);
    if (r == kTightenInfeasible) {
      EXPECT_TRUE(kept.empty()) << trial;
      continue;
    }
    tightened += asked;
    for (const auto &x : kept)
      for (int j = 0; j < 5; ++j) {
        const int k = int_pos(j);
        EXPECT_GE(x[j], ctx.ipdata.int_lower[k]) << trial << " col " << j;
        EXPECT_LE(x[j], ctx.ipdata.int_upper[k]) << trial << " col " << j;
        EXPECT_GE(x[j], ctx.node.col_lower[j]) << trial << " col " << j;
        EXPECT_LE(x[j], ctx.node.col_upper[j]) << trial << " col " << j;
      }
  }
  EXPECT_GT(tightened, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTighteningTest, ::testing::Range(0, 4));

}  // namespace
