// The dual bound pass and the bound tightening pass of the MIP presolve: columns locked one way
// moved as far as their rows allow, columns locked both ways bounded by the objective's side,
// equations blocking both, satisfied rows deleted with the bounds they rely on kept, integer
// columns tightened and fixed from their rows; random small MIPs reduced by the passes (forward
// and backward) keep their optimum and postsolve feasibly.
#include "mippresolve/mip_dual_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_bound_tightening.h"
#include "mippresolve/mip_divisibility_step.h"
#include "mippresolve/mip_two_row_integers.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

constexpr double kInf = 1e30;

struct DualBounds : DenseMipWork {
  void load_model(const DenseLp &dense_lp) {
    fresh();
    load(dense_lp);
    lp().col_class.assign(dense_lp.costs.size() + 1, 1);
    work.assign(3 * dense_lp.costs.size() + dense_lp.a.size() + 1, 0);
  }
  int dual(int backward = 0, double *kept_lower = nullptr, double *kept_upper = nullptr,
           int build_model = 0) {
    MipDualBoundsRequest request;
    request.backward = backward;
    request.kept_lower = kept_lower;
    request.kept_upper = kept_upper;
    request.build_model = build_model;
    request.work = work.data();
    request.work_length = static_cast<int>(work.size());
    return mippre_dual_bounds(&ctx(), &stack(), nullptr, &counters(), request);
  }
  int tighten() {
    MipBoundTighteningRequest request;
    request.work = work.data();
    request.work_length = static_cast<int>(work.size());
    return mippre_tighten_bounds(&ctx(), &stack(), nullptr, &counters(), request);
  }
  bool row_live(int i) { return (lp().row_flags[i] & kRowIgnored) == 0; }
  std::vector<int> work;
};

// Column 0 is x; the others have no cost so that only x's bounds are read.
TEST_F(DualBounds, OneSidedColumnsMoveAsFarAsTheirRowsHoldWhateverTheOthersDo) {
  struct Case {
    std::string name;
    DenseLp lp;
    double lower0, upper0;
    bool row0_live;
  };
  const std::vector<Case> cases = {
      {"continuous x + y <= 4, y in [0, 1], cost -1: lower bound 3",
       {{{1, 1}, {0, 1}}, "LL", {4, 5}, {-1, 0}, {0, 0}, {10, 1}, 1, "CC"},
       3,
       10,
       true},
      {"integer x + y <= 4.5: lower bound 3",
       {{{1, 1}, {0, 1}}, "LL", {4.5, 5}, {-1, 0}, {0, 0}, {10, 1}, 1, "IC"},
       3,
       10,
       true},
      {"y without an upper bound: nothing",
       {{{1, 1}, {0, 1}}, "LL", {4, 1e30}, {-1, 0}, {0, 0}, {10, kInf}, 1, "CC"},
       0,
       10,
       true},
      {"x - y >= 1 locks x down only, cost 1: upper bound 2",
       {{{1, -1}, {0, 1}}, "GL", {1, 5}, {1, 0}, {0, 0}, {10, 1}, 1, "CC"},
       0,
       2,
       true},
      {"x + y <= 20 holds over x's whole range but x + z <= 1 has z unbounded: the first row goes",
       {{{1, 1, 0}, {1, 0, 1}}, "LL", {20, 1}, {-1, 0, 0}, {0, 0, 0}, {10, 1, kInf}, 1, "CCC"},
       0,
       10,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    // Every move is a dual reduction and says so to the presolve's watch.
    std::vector<int> declared;
    ctx().watch.data = &declared;
    ctx().watch.dual_move = [](void *data, int j) {
      static_cast<std::vector<int> *>(data)->push_back(j);
    };
    const int result = dual();
    EXPECT_GE(result, 0);
    EXPECT_DOUBLE_EQ(ctx().lower[0], c.lower0);
    EXPECT_DOUBLE_EQ(ctx().upper[0], c.upper0);
    EXPECT_EQ(row_live(0), c.row0_live);
    const bool moved = c.lower0 != 0 || c.upper0 != 10;
    EXPECT_EQ(std::count(declared.begin(), declared.end(), 0) > 0, moved);
  }
}

// x in [0, 10] in x + y <= 10 (y in [0, 2]) and x + z >= 4 (z in [0, 3]); y and z cost nothing.
TEST_F(DualBounds, TwoSidedColumnsTakeTheThresholdOnTheObjectivesSide) {
  struct Case {
    std::string name;
    double cost;
    std::string types, e_row;
    std::vector<double> rhs;
    double lower0, upper0;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"cost 1: the G row holds from 4 on", 1, "CCCC", "", {10, 4}, 0, 4, false},
      {"cost -1: the L row holds up to 8", -1, "CCCC", "", {10, 4}, 8, 10, false},
      {"the L row holds up to 8, an integer threshold: lower bound 8",
       -1,
       "ICCC",
       "",
       {10, 4},
       8,
       10,
       false},
      {"cost 0: both, x goes at 4", 0, "CCCC", "", {10, 4}, 4, 4, true},
      {"integer, threshold 3.2: upper bound 4", 1, "ICCC", "", {10, 3.2}, 0, 4, false},
      {"integer, threshold 6.9: lower bound 6 (and the L row's room, 8.9, up to 9)",
       -1,
       "ICCC",
       "",
       {8.9, 4},
       6,
       9,
       false},
      {"an equation among x's rows blocks both", 1, "CCCC", "E", {10, 4}, 0, 10, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseLp lp{{{1, 1, 0, 0}, {1, 0, 1, 0}},
               "LG",
               c.rhs,
               {c.cost, 0, 0, 0},
               {0, 0, 0, 0},
               {10, 2, 3, 20},
               1,
               c.types};
    if (!c.e_row.empty()) {
      lp.a.push_back({1, 0, 0, 1});
      lp.types += "E";
      lp.rhs.push_back(12);
    }
    load_model(lp);
    // Only x is visited first; the others' later moves do not touch its bounds.
    EXPECT_GE(dual(), 0);
    EXPECT_EQ(ctx().col_status[0] < 0, c.removed);
    EXPECT_DOUBLE_EQ(ctx().lower[0], c.lower0);
    EXPECT_DOUBLE_EQ(ctx().upper[0], c.upper0);
  }
}

// x in [0, u], cost -1, in x + y <= 6 (y in [0, 2]) and x - z >= 1 (z in [0, 3]): x rises to 4
// and, when the first row keeps it within [4, 6] whatever y does and u reaches 6, some optimum
// has that row tight.
TEST_F(DualBounds, ARowThatKeepsAContinuousColumnInItsBoundsBecomesAnEquation) {
  struct Case {
    std::string name;
    double upper0;
    std::string types;
    int sense0;
  };
  const std::vector<Case> cases = {
      {"u 10: an equation", 10, "CCC", kSenseEqual},
      {"u 5: the row cannot always be made tight", 5, "CCC", kSenseLess},
      {"an integer x: left", 10, "ICC", kSenseLess},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(DenseLp{{{1, 1, 0}, {1, 0, -1}},
                       "LG",
                       {6, 1},
                       {-1, 0, 0},
                       {0, 0, 0},
                       {c.upper0, 2, 3},
                       1,
                       c.types});
    EXPECT_GE(dual(), 1);
    EXPECT_DOUBLE_EQ(ctx().lower[0], 4);
    EXPECT_EQ(lp().row_sense[0], c.sense0);
  }
}

// x in [0, 10] with cost -1 in x + y <= 8 (its only up-locking row; y in [0, uy], cost cy, in
// no other row) and x - z >= 1 (z in [0, 2]): from 3 on the second row always holds, and above
// 3 x only takes room in the first that y, when it pays at least as much per unit, would take.
TEST_F(DualBounds, AColumnTakingOverTheRoomOfTheSingleUpLockingRowLowersTheUpperBound) {
  struct Case {
    std::string name;
    double uy, cy;
    std::string types;
    double upper0;
  };
  const std::vector<Case> cases = {
      {"y takes all the room above 3", 5, -2, "CCC", 3},
      {"y takes 3 of the 5 units", 3, -2, "CCC", 5},
      {"y pays less than x: only the row's own bound", 5, -0.5, "CCC", 8},
      {"integer columns, unit for unit", 3, -2, "III", 5},
      {"an integer y does not stand in for a continuous x", 3, -2, "CIC", 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{{1, 1, 0}, {1, 0, -1}}, "LG", {8, 1}, {-1, c.cy, 0}, {0, 0, 0},
                        {10, c.uy, 2},           1,    c.types};
    load_model(model);
    const int result = dual();
    EXPECT_GE(result, 1);
    EXPECT_DOUBLE_EQ(ctx().upper[0], c.upper0);
    if (c.types == "III") {
      EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
    }
  }
}

// The deleted row relies on the upper bounds of its columns: the kept bounds take them.
TEST_F(DualBounds, ADeletedRowKeepsTheBoundsItReliesOn) {
  // x + y <= 20 with x in [0, 10], y in [0, 5] can never be violated; x + z <= 1 keeps x from
  // moving (z has no upper bound).
  const DenseLp lp{{{1, 1, 0}, {1, 0, 1}}, "LL", {20, 1}, {-1, 0, 0}, {0, 0, 0},
                   {10, 5, kInf},          1,    "CCC"};
  load_model(lp);
  std::vector<double> kept_lower = {-kInf, -kInf, -kInf}, kept_upper = {kInf, kInf, kInf};
  EXPECT_EQ(dual(0, kept_lower.data(), kept_upper.data()), 2);
  EXPECT_FALSE(row_live(0));
  EXPECT_DOUBLE_EQ(kept_upper[0], 10);
  EXPECT_DOUBLE_EQ(kept_upper[1], 5);
  EXPECT_DOUBLE_EQ(kept_upper[2], kInf);
}

// Continuous x0 in x0 + x1 + x2 = 5 and x0 + x1 - x2 <= 6, x1 in [0, 3], x2 in [0, 4]: the
// equation implies x0 in [-2, 5], so x0 (free, or within looser bounds) is a cheap implied-free
// candidate, and the continuous columns of its two rows keep their bounds (the kept arrays start
// at the looser bounds a propagation would relax back to). Nothing else in the model moves.
TEST_F(DualBounds, TheNeighboursOfAnImpliedFreeCandidateKeepTheirBounds) {
  struct Case {
    std::string name;
    double lower0, upper0;
    std::string types;
    int build_model;
    double kept;  // the kept arrays' start: -kept and +kept
    int result;
    std::vector<double> kept_lower, kept_upper;
  };
  const std::vector<Case> cases = {
      {"x0 free: x1 and x2 kept", -kInf, kInf, "CCC", 1, kInf, 1, {-kInf, 0, 0}, {kInf, 3, 4}},
      {"x0 in [-2, 5], implied: kept", -2, 5, "CCC", 1, kInf, 1, {-kInf, 0, 0}, {kInf, 3, 4}},
      {"x0 in [-1, 1], not implied: only the bounds of the second row, deleted as redundant",
       -1,
       1,
       "CCC",
       1,
       kInf,
       2,
       {-kInf, -kInf, 0},
       {1, 3, kInf}},
      {"x1 integer: x2 only", -kInf, kInf, "CIC", 1, kInf, 1, {-kInf, -kInf, 0}, {kInf, kInf, 4}},
      {"no reduced model built: nothing kept",
       -kInf,
       kInf,
       "CCC",
       0,
       kInf,
       0,
       {-kInf, -kInf, -kInf},
       {kInf, kInf, kInf}},
      {"kept bounds as tight already: no change",
       -kInf,
       kInf,
       "CCC",
       1,
       0,
       0,
       {0, 0, 0},
       {0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{{1, 1, 1}, {1, 1, -1}}, "EL", {5, 6}, {0, 0, 0}, {c.lower0, 0, 0},
                        {c.upper0, 3, 4},        1,    c.types};
    load_model(model);
    std::vector<double> kept_lower(3, -c.kept), kept_upper(3, c.kept);
    EXPECT_EQ(dual(0, kept_lower.data(), kept_upper.data(), c.build_model), c.result);
    EXPECT_EQ(kept_lower, c.kept_lower);
    EXPECT_EQ(kept_upper, c.kept_upper);
    EXPECT_EQ(ctx().lower[0], c.lower0);
    EXPECT_EQ(ctx().upper[0], c.upper0);
  }
}

// Integer x in [0, 5], cost 1, with y1, y2 in [0, 3] and z in [0, 1]:
//   T: x - y1 - y2 <= 0.5   (x at 1 needs y1 or y2 raised by a unit)
//   B: x + 2 y1 + 2 y2 + z >= b
// A unit of y1 or y2 relaxes B by 2, so x needs to cover b - 2 at most: x <= ceil(b - 2).
TEST_F(DualBounds, TwoRowIntegerColumnsAreBoundedThroughTheirSharedColumns) {
  struct Case {
    std::string name;
    std::vector<double> b_row;
    double b, upper0;
  };
  const std::vector<Case> cases = {
      {"b = 4: upper bound 2", {1, 2, 2, 1}, 4, 2},
      {"b = 4.5: upper bound 3", {1, 2, 2, 1}, 4.5, 3},
      {"one shared column only: left", {1, 2, 0, 1}, 4, 5},
      {"m covers b = 2 at x = 0: left (the bound stays)", {1, 2, 2, 1}, 2, 5},
      {"a column relaxing T tightens B: left", {1, 2, -1, 1}, 4, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp lp{{{1, -1, -1, 0}, c.b_row},
                     "LG",
                     {0.5, c.b},
                     {1, 1, 1, 0},
                     {0, 0, 0, 0},
                     {5, 3, 3, 1},
                     1,
                     "IIII"};
    load_model(lp);
    std::vector<int> marks(4, 0);
    const bool moved = mippre_two_row_integer_bounds(&ctx(), 0, 1, &marks);
    EXPECT_EQ(moved, c.upper0 < 5);
    EXPECT_DOUBLE_EQ(ctx().upper[0], c.upper0);
    EXPECT_EQ(marks, std::vector<int>(4, 0));
    load_model(lp);
    const int result = dual();
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
  }
}

// Integer x in [0, 3] with cost c, y1, y2, y3 integer in [0, 2]:
//   (2/3) x + 2 y1 + 2 y2 <= 4,  (2/3) x + k y1 + 2k y3 <= 6,  x + y2 >= 1,  x + y3 >= 1.
// The rows that raising x can violate hold it to steps of 3 below its upper bound (k = 2: both
// rows give the divisor 2); so x takes only 0 and 3 and becomes 3 x' with x' a 0-1 column.
TEST_F(DualBounds, AColumnHeldToWholeStepsBecomesAZeroOneColumn) {
  struct Case {
    std::string name;
    double k, cost;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"both rows give step 3", 2, -1, true},
      {"the second row gives step 6: left", 4, -1, false},
      {"the objective prefers x low: left", 2, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{
        {{2.0 / 3, 2, 2, 0}, {2.0 / 3, c.k, 0, 2 * c.k}, {1, 0, 1, 0}, {1, 0, 0, 1}},
        "LLGG",
        {4, 6, 1, 1},
        {c.cost, 1, 1, 1},
        {0, 0, 0, 0},
        {3, 2, 2, 2},
        1,
        "IIII"};
    load_model(model);
    EXPECT_EQ(
        mippre_divisibility_step(&ctx(), &stack(), &counters(), MipPresolveTolerances{}, 0, c.cost),
        c.replaced ? 1 : 0);
    EXPECT_DOUBLE_EQ(ctx().upper[0], c.replaced ? 1 : 3);
    if (c.replaced) {
      EXPECT_DOUBLE_EQ(lp().row_matrix->value[lp().row_matrix->start[0]], 2);
    }
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 0), "");
    load_model(model);
    const int result = dual();
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

TEST_F(DualBounds, TighteningFixesIntegerColumnsAndRemovesThem) {
  // 2x + y <= 1 over integers in [0, 3]: x goes to 0 and is removed, y's upper bound drops to 1.
  const DenseLp lp{{{2, 1}, {1, 1}}, "LG", {1, 0}, {1, 1}, {0, 0}, {3, 3}, 1, "II"};
  load_model(lp);
  const int result = tighten();
  EXPECT_EQ(result, 1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
}

// x >= 3 and x <= 3 + 1e-11 imply bounds within the zero tolerance of each other.
TEST_F(DualBounds, ImpliedBoundsThatMeetFixAContinuousColumnAtTheirMidpoint) {
  const DenseLp lp{{{1, 1}, {1, 0}}, "GL", {3, 3 + 1e-11}, {1, 0}, {0, 0}, {10, 0}, 1, "CC"};
  load_model(lp);
  EXPECT_EQ(tighten(), 1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_NEAR(ctx().lower[0], 3 + 5e-12, 1e-13);
}

TEST_F(DualBounds, AnInfeasibleRowIsReportedWhenTheImpliedBoundsCross) {
  const DenseLp lp{{{1, 1}, {1, 1}}, "GL", {5, 2}, {0, 0}, {0, 0}, {10, 1}, 1, "CC"};
  load_model(lp);
  EXPECT_EQ(tighten(), -1);
}

// A random pure integer MIP of a few short rows, general integers and binaries, either sense.
DenseLp random_mip(std::mt19937 &gen) {
  return random_small_mip(gen, {.zero_cost_one_in = 3,
                                .low_lower = -1,
                                .max_width = 4,
                                .binaries = false,
                                .slack_range = 3});
}

TEST_F(DualBounds, RandomSmallMipsKeepTheirOptimumForwardAndBackward) {
  std::mt19937 gen(20261221);
  int moved = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_mip(gen);
    load_model(model);
    int result = 0;
    for (int run = 0; run < 3 && result >= 0 && result <= 2; ++run) {
      const int r = trial % 2 ? tighten() : dual(run % 2 != trial % 4 / 2);
      result = r < 0 || r > 2 ? r : std::max(result, r);
      if (r == 0) break;
    }
    ASSERT_TRUE(result >= -1 && result <= 2) << result;
    moved += result > 0;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(moved, 100);
}

}  // namespace

namespace {

// Column 0 in exactly two rows, one of each lock kind, both holding columns 1 to 3 with random
// coefficients; a third row over columns 1 to 4 only.
DenseLp random_two_row_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), width(1, 4);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < 5; ++j) {
    lp.costs.push_back(coef(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(j == 0 ? 5 : width(gen));
    lp.var_types += 'I';
  }
  lp.types = gen() % 2 ? "LG" : "GL";
  const double sign = lp.types[0] == 'L' ? 1 : -1;
  lp.a = {{sign, 0, 0, 0, 0}, {sign, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
  for (int j = 1; j < 5; ++j) {
    for (int i = 0; i < 3; ++i)
      if (j < 4 || i == 2) lp.a[i][j] = coef(gen);
  }
  lp.types += gen() % 2 ? 'L' : 'G';
  for (int i = 0; i < 3; ++i) {
    double act = 0;
    for (int j = 0; j < 5; ++j) act += lp.a[i][j] * static_cast<double>(gen() % 3);
    lp.rhs.push_back(act + (gen() % 2 ? 0.5 : 0));
  }
  return lp;
}

TEST_F(DualBounds, RandomTwoRowIntegerColumnsKeepTheirOptimum) {
  std::mt19937 gen(20261222);
  int moved = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_two_row_mip(gen);
    load_model(model);
    std::vector<int> marks(5, 0);
    const double s = model.sense * model.costs[0];
    moved += mippre_two_row_integer_bounds(&ctx(), 0, s, &marks);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 0), "");
  }
  EXPECT_GT(moved, 10);
}

}  // namespace
