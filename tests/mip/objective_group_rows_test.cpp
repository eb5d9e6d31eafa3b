// Objective-group row branching: an infeasible side leaves the row at the node with the other
// side, blocks never get a row, the rows and sides found at random roots hold every feasible
// point (a split's sides exactly once each, by enumeration), and whole searches with the stage
// on (alone, and with the fixing sets) end at the enumerated optimum in both senses.
#include "mip/branching/objective_group_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "model/cut_pool.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/random_packing_mip.h"
#include "tests/mip/search_run.h"
#include "tests/mip/solved_root_fixture.h"

namespace {

constexpr int kObjectiveRowBit = 0x20000;  // settings.prelevel_tree
constexpr int kFixingSetBit = 0x2000;

struct PoolRow {
  std::vector<int> cols;
  std::vector<double> coefs;
  char sense = 0;
  double rhs = 0;
  int8_t status = 0;
  double at(const std::vector<double> &x) const {
    double r = 0;
    for (size_t t = 0; t < cols.size(); ++t) r += coefs[t] * x[cols[t]];
    return r;
  }
};

struct ObjectiveRowTest : SolvedRootFixture {
  int pool_size() {
    int count = 0;
    cutpool_get_status(model, &count, nullptr);
    return count;
  }
  PoolRow row(int k) {
    PoolRow r;
    int n = 0, *cols = nullptr;
    double *coefs = nullptr;
    cutpool_get_cut(model, k, &r.status, &r.sense, nullptr, &n, &cols, &coefs, &r.rhs);
    r.cols.assign(cols, cols + n);
    r.coefs.assign(coefs, coefs + n);
    return r;
  }
  // The call for the first fractional integer column of the root's point.
  bool root_call(ObjectiveRowCall *call) {
    // The trials' time budget follows the longest relaxation: generous here, so that a loaded
    // machine cannot end a trial early.
    ctx.relax.root_relax_time = tstamp_from_ticks(1000000);
    const std::vector<double> &x = ctx.relax.snapshot.x;
    for (int p = 0; p < ctx.ipdata.int_col_count; ++p) {
      const int j = ctx.ipdata.int_col_list[p];
      const double f = x[j] - std::floor(x[j]);
      if (f < 1e-6 || f > 1 - 1e-6) continue;
      call->node = ctx.tree.cur_node;
      call->column = j;
      call->frac = f;
      call->objective = ctx.relax.snapshot.obj;
      call->x = x.data();
      call->root = true;
      return true;
    }
    return false;
  }
};

// Six binaries of one cost under 2 sum x <= 7 (sense -1: max sum x, or min -sum x): the root
// holds sum x at 3.5; the side sum x >= 4 is infeasible, so the row holds sum x <= 3 at the node.
DenseLp six_binaries(int sense, double cost, char type, double rhs) {
  DenseLp lp{
      {{2, 2, 2, 2, 2, 2}},      std::string(1, type),      {rhs}, std::vector<double>(6, cost),
      std::vector<double>(6, 0), std::vector<double>(6, 1), sense, "BBBBBB"};
  return lp;
}

TEST_F(ObjectiveRowTest, AFailedSideLeavesTheRowActiveWithTheOtherSide) {
  const struct {
    int sense;
    double cost;
    char type;
    double rhs;
    std::vector<double> coefs;  // every literal's coefficient
    char kept;                  // the side left at the node
    double kept_rhs;
  } cases[] = {
      // min -sum x: literals -x (R = -sum x at -3.5); R <= -4 fails, R >= -3 stays.
      {1, -1, 'L', 7, std::vector<double>(6, -1), 'G', -3},
      // max sum x: the same group in the internal sense.
      {-1, 1, 'L', 7, std::vector<double>(6, -1), 'G', -3},
      // min sum x with 2 sum x >= 7: literals +x (R at 3.5); R <= 3 fails, R >= 4 stays.
      {1, 1, 'G', 7, std::vector<double>(6, 1), 'G', 4},
  };
  bool first = true;
  for (const auto &c : cases) {
    if (first)
      start(six_binaries(c.sense, c.cost, c.type, c.rhs));
    else
      restart(six_binaries(c.sense, c.cost, c.type, c.rhs));
    first = false;
    ObjectiveRowCall call;
    ASSERT_TRUE(root_call(&call));
    const int before = pool_size();
    ObjectiveRowSplit split;
    int err = 0;
    ASSERT_EQ(node_try_objective_row(&ctx, call, &split, &err), kObjectiveRowTighten);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(pool_size(), before + 1);
    ASSERT_EQ(split.cut, before);
    const PoolRow r = row(split.cut);
    EXPECT_EQ(r.coefs, c.coefs);
    EXPECT_EQ(r.sense, c.kept);
    EXPECT_EQ(r.rhs, c.kept_rhs);
    EXPECT_NE(r.status, 0);  // active at the node
  }
}

TEST_F(ObjectiveRowTest, ABlockModelGetsNoRow) {
  start(six_binaries(1, -1, 'L', 7));
  ObjectiveRowCall call;
  ASSERT_TRUE(root_call(&call));
  ctx.blocks.block_count = 2;
  const int before = pool_size();
  ObjectiveRowSplit split;
  int err = 0;
  EXPECT_EQ(node_try_objective_row(&ctx, call, &split, &err), kObjectiveRowNone);
  EXPECT_EQ(pool_size(), before);
  EXPECT_EQ(split.cut, -1);
  ctx.blocks.block_count = 0;
}

// Random pure integer models whose costs take two or three magnitudes, at their solved roots:
// a split's sides together hold every feasible point, each exactly once, on either side of the
// row's value at the root; a row left at the node cuts away no feasible point better than the
// incumbent the trials may have found.
TEST_F(ObjectiveRowTest, RowsAtRandomRootsKeepEveryFeasiblePoint) {
  int splits = 0, tightenings = 0;
  bool first = true;
  for (int t = 0; t < 60; ++t) {
    DenseLp lp = oracle_random_mip(500 + t, 8, 0, 3);
    const double magnitudes[] = {2, 3, 5};
    for (size_t j = 0; j < lp.costs.size(); ++j) {
      const double m = magnitudes[(j + t) % (2 + t % 2)];
      lp.costs[j] = (j * 7 + t) % 3 == 0 ? m : -m;
    }
    lp.sense = t % 2 ? -1 : 1;
    if (enumerated_optimum(lp, lp.lower, lp.upper) >= 1e30) continue;
    if (first)
      start(lp);
    else
      restart(lp);
    first = false;
    ObjectiveRowCall call;
    if (!root_call(&call)) continue;
    ObjectiveRowSplit split;
    int err = 0;
    const int r = node_try_objective_row(&ctx, call, &split, &err);
    ASSERT_EQ(err, 0) << "case " << t;
    if (r == kObjectiveRowNone) {
      EXPECT_EQ(split.cut, -1);
      continue;
    }
    const PoolRow cut = row(split.cut);
    const double at_root = cut.at(ctx.relax.snapshot.x);
    const double cutoff = ctx.incumbent.incumbent_obj;
    if (r == kObjectiveRowBranch) {
      ++splits;
      if (!split.equal_l) {
        EXPECT_LT(split.rhs_l, at_root) << "case " << t;
        EXPECT_GT(split.rhs_g, at_root) << "case " << t;
      }
    } else {
      ++tightenings;
    }
    enumerate_feasible_points(
        lp, lp.lower, lp.upper, [&](const std::vector<double> &x, double obj) {
          const double v = cut.at(x);
          if (r == kObjectiveRowBranch) {
            const bool in_l = split.equal_l ? v == split.rhs_l : v <= split.rhs_l;
            const bool in_g = split.equal_g ? v == split.rhs_g : v >= split.rhs_g;
            EXPECT_TRUE(in_l != in_g) << "case " << t << " row value " << v;
          } else {
            const bool holds = cut.sense == 'L' ? v <= cut.rhs : v >= cut.rhs;
            EXPECT_TRUE(holds || obj >= cutoff - 1e-9) << "case " << t << " row value " << v;
          }
        });
  }
  EXPECT_GT(splits + tightenings, 0);
}

// Whole searches with the stage on (alone, and with the fixing sets), random MIPs in both senses.
// The searches run without root cuts: the rows must reach the relaxations all the same (they
// did not, and the children searched their parent's box again without end).
struct ObjectiveRowSearch : ModelFixture {
  int rows = 0;
  double search(const DenseLp &lp, int bits) {
    fresh();
    load_dense_lp(model, lp);
    return run_search(
        model, [bits](MipBnbContext &ctx) { ctx.settings.prelevel_tree |= bits; },
        [this](const MipBnbContext &ctx) {
          rows += ctx.stats.objective_row_branchings + ctx.stats.objective_row_tightenings;
          return incumbent_objective(ctx);
        });
  }
};

DenseLp few_magnitude_mip(int t) {
  DenseLp lp = oracle_random_mip(900 + t, 10, 0, 5);
  const double magnitudes[] = {1, 4, 7};
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    const double m = magnitudes[(j * 5 + t) % (1 + t % 3)];
    lp.costs[j] = (j + t) % 4 == 0 ? -m : m;
  }
  lp.sense = t % 2 ? -1 : 1;
  return lp;
}

class ObjectiveRowSearches : public ObjectiveRowSearch,
                             public ::testing::WithParamInterface<int> {};

// Few-magnitude MIPs, and set-packing models of two costs (whose near-integral binaries give the
// fixing sets their conflicts).
TEST_P(ObjectiveRowSearches, RandomMipsReachTheEnumeratedOptimum) {
  const int bits = GetParam();
  std::mt19937 gen(17);
  for (int t = 0; t < 48; ++t) {
    const DenseLp lp = t < 24 ? few_magnitude_mip(t) : random_packing_mip(gen);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    const double best = optimum * lp.sense;
    EXPECT_NEAR(search(lp, bits), best, 1e-6 * (1 + std::fabs(best))) << "case " << t;
  }
  EXPECT_GT(rows, 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, ObjectiveRowSearches,
                         ::testing::Values(kObjectiveRowBit, kObjectiveRowBit | kFixingSetBit));

}  // namespace
