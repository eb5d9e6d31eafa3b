// The dual fixing pass of binaries of one row: a column whose objective prefers the value that
// tightens its only row is fixed there when its partners (heavier literals that cost at least
// as much and loosen their other rows when off) and the row's room allow it; random small MIPs
// reduced by the pass keep their optimum and postsolve feasibly. The unit binaries of an
// odd-binary row are tied to its odd binary where the row is an equation or they may turn on
// freely.
#include "mippresolve/mip_sign_dual_fixing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_pass_loop.h"
#include "mippresolve/mip_two_row_dual_fixing.h"
#include "tests/presolve/gub_pass_fixture.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/presolve_stop.h"
#include "tests/presolve/random_odd_binary_row.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/presolve/random_two_row_binaries.h"

namespace {

// Over classified rows, as the driver runs the pass; -1 when the classification finds a row
// that cannot hold.
struct SignDualFixing : GubPassFixture {
  int run(const DenseLp &model) {
    if (!load_model(model)) return -1;
    return mipdup_pass_dual_fixing(&ctx(), &stack(), nullptr, &counters());
  }
  // The value column j was fixed at, or -1 while it is in the model.
  double fixed_at(int j) { return ctx().col_status[j] < 0 ? ctx().lower[j] : -1; }
};

// Column 0 is x, in row 0 only; y (1) and z (2) also lie in row 1, w (3) only there.
TEST_F(SignDualFixing, ABinaryIsFixedWhereItsPartnersAndItsRowAllowIt) {
  struct Case {
    std::string name;
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> rhs, costs;
    int sense;
    double x;  // -1: x stays
  };
  const std::vector<Case> cases = {
      {"packing row, x cheapest: fixed at 1",
       {{1, 1, 1, 0}, {0, 1, 1, 1}},
       "LL",
       {1, 1},
       {-3, -1, -2, 0},
       1,
       1},
      {"packing row, y cheaper than x: nothing",
       {{1, 1, 1, 0}, {0, 1, 1, 1}},
       "LL",
       {1, 1},
       {-1, -3, -2, 0},
       1,
       -1},
      {"y must stay up in row 1 (a covering row): no partner, nothing",
       {{1, 1, 1, 0}, {0, 1, 1, 1}},
       "LG",
       {1, 1},
       {-3, -1, -2, 0},
       1,
       -1},
      {"maximisation of the same costs negated: fixed at 1",
       {{1, 1, 1, 0}, {0, 1, 1, 1}},
       "LL",
       {1, 1},
       {3, 1, 2, 0},
       -1,
       1},
      {"complemented x in a greater-or-equal row, cost 1: fixed at 0",
       {{1, -1, -1, 0}, {0, 1, 1, 1}},
       "GL",
       {0, 1},
       {1, -1, -0.5, 0},
       1,
       0},
      {"knapsack 3x + 4y + 2z <= 5: z is no partner but x fits beside it",
       {{3, 4, 2, 0}, {0, 1, 1, 1}},
       "LL",
       {5, 1},
       {-2, -1, -1, 0},
       1,
       1},
      {"knapsack 3x + 2y + 4z <= 4: y is too light and takes the room x needs",
       {{3, 2, 4, 0}, {0, 1, 1, 1}},
       "LL",
       {4, 1},
       {-2, -1, -1, 0},
       1,
       -1},
      {"knapsack 3x + 2y + 2z <= 4: two light binaries together pay more than x",
       {{3, 2, 2, 0}, {0, 1, 1, 1}},
       "LL",
       {4, 2},
       {-3, -2, -2, 0},
       1,
       -1},
      {"packing equation, x cheapest: fixed at 1 whatever the sign of its cost",
       {{1, 1, 1, 0}, {0, 1, 1, 1}},
       "EL",
       {1, 1},
       {2, 3, 2, 0},
       1,
       1},
      {"packing equation, y cheaper than x: nothing",
       {{1, 1, 1, 0}, {0, 1, 1, 1}},
       "EL",
       {1, 1},
       {2, 1, 2, 0},
       1,
       -1},
      {"packing equation whose y must stay up in row 1: nothing",
       {{1, 1, 1, 0}, {0, 1, 1, 1}},
       "EG",
       {1, 1},
       {-3, -1, -2, 0},
       1,
       -1},
      {"packing equation (1 - x) + y + z = 1, 1 - x cheapest: x fixed at 0",
       {{-1, 1, 1, 0}, {0, 1, 1, 1}},
       "EL",
       {0, 1},
       {1, 2, 2, 0},
       1,
       0},
      {"an equation of other weights is not read",
       {{1, 2, 1, 0}, {0, 1, 1, 1}},
       "EL",
       {3, 1},
       {-3, -1, -2, 0},
       1,
       -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{c.a, c.types, c.rhs, c.costs, {0, 0, 0, 0}, {1, 1, 1, 1}, c.sense, "BBBB"};
    const int result = run(model);
    EXPECT_EQ(result, c.x < 0 ? 0 : 1);
    EXPECT_EQ(fixed_at(0), c.x);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

// Two binaries of one packing row, alone and alike: the first is fixed, which leaves the second
// no room.
TEST_F(SignDualFixing, TwinColumnsAreNotBothFixedOn) {
  const DenseLp model{{{1, 1}}, "L", {1}, {-1, -1}, {0, 0}, {1, 1}, 1, "BB"};
  EXPECT_EQ(run(model), 1);
  EXPECT_EQ(fixed_at(0), 1);
  EXPECT_EQ(fixed_at(1), -1);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 1), "");
}

// -2x - y <= -258860873 with y from 258860868: x = 0, which its cost prefers, leaves the row up
// to 5 short, so x stays, however small that is beside the right-hand side; with y from
// 258860873 the row holds at x = 0 and x goes there.
TEST_F(SignDualFixing, ARowOfHugeTermsIsHeldToTheAbsoluteTolerance) {
  for (const double y_lower : {258860868.0, 258860873.0}) {
    SCOPED_TRACE(y_lower);
    const DenseLp model{{{-2, -1}},     "L", {-258860873}, {2, 0}, {0, y_lower},
                        {1, 258860880}, 1,   "BI"};
    const int result = run(model);
    EXPECT_EQ(fixed_at(0), y_lower == 258860873.0 ? 0 : -1);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

// x (column 0) in a x + y + z + w <= 3 only; y, z, w (1 to 3) cost -2 each and lie in row 1
// too. With a = 2 one unit fits beside x: x = 1 is no worse when x's cost is at most -4 (the
// two units it turns off), unless row 1 keeps a unit from turning off; with a = 3 none fits.
TEST_F(SignDualFixing, ABinaryIsFixedOnWhenItsGainCoversTheUnitsThatMakeWay) {
  struct Case {
    std::string name;
    double a, x_cost;
    std::vector<double> other;
    char type;
    double x;  // -1: x stays
  };
  const std::vector<Case> cases = {
      {"cost -5: fixed at 1", 2, -5, {0, 1, 1, 1}, 'L', 1},
      {"cost -4, a tie: fixed at 1", 2, -4, {0, 1, 1, 1}, 'L', 1},
      {"cost -3: nothing", 2, -3, {0, 1, 1, 1}, 'L', -1},
      {"row 1 a covering row of the units: nothing", 2, -5, {0, 1, 1, 1}, 'G', -1},
      {"3 x: no unit fits beside x, cost -5: nothing", 3, -5, {0, 1, 1, 1}, 'L', -1},
      {"3 x, cost -6: fixed at 1", 3, -6, {0, 1, 1, 1}, 'L', 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{{c.a, 1, 1, 1}, c.other},
                        std::string("L") + c.type,
                        {3, c.type == 'G' ? 1.0 : 3.0},
                        {c.x_cost, -2, -2, -2},
                        {0, 0, 0, 0},
                        {1, 1, 1, 1},
                        1,
                        "BBBB"};
    const int result = run(model);
    EXPECT_EQ(fixed_at(0), c.x);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

// x (column 0) in two cover rows over y and z (columns 1 and 2), which also lie in the trivial
// row y + z + w >= 0 that leaves them free to turn on.
TEST_F(SignDualFixing, ABinaryOfTwoCoverRowsIsFixedWhenOthersCoverThemForLess) {
  struct Case {
    std::string name;
    std::vector<double> first, second, costs;
    double first_rhs, second_rhs;
    double x;  // -1: x stays
  };
  const std::vector<Case> cases = {
      {"x + y >= 1, x + z >= 1, x costs 3, y and z 1: x is 0",
       {1, 1, 0, 0},
       {1, 0, 1, 0},
       {3, 1, 1, 0},
       1,
       1,
       0},
      {"x costs 1.5: nothing", {1, 1, 0, 0}, {1, 0, 1, 0}, {1.5, 1, 1, 0}, 1, 1, -1},
      {"x + y >= 1, x + y + z >= 1: y covers both for 1",
       {1, 1, 0, 0},
       {1, 1, 1, 0},
       {1, 1, 2, 0},
       1,
       1,
       0},
      {"(1 - x) + y >= 1, (1 - x) + z >= 1, x gains 3: x is 1",
       {-1, 1, 0, 0},
       {-1, 0, 1, 0},
       {-3, 1, 1, 0},
       0,
       0,
       1},
      {"x + y >= 1 and (1 - x) + z >= 1: x off loosens the second, y covers the first: x is 0",
       {1, 1, 0, 0},
       {-1, 0, 1, 0},
       {3, 1, 1, 0},
       1,
       0,
       0},
      {"as before, x costs 0.5: nothing", {1, 1, 0, 0}, {-1, 0, 1, 0}, {0.5, 1, 1, 0}, 1, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{c.first, c.second, {0, 1, 1, 1}},
                        "GGG",
                        {c.first_rhs, c.second_rhs, 0},
                        c.costs,
                        {0, 0, 0, 0},
                        {1, 1, 1, 1},
                        1,
                        "BBBB"};
    const int result = run(model);
    EXPECT_EQ(fixed_at(0), c.x);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

// x (column 0) in two rows of other shapes: a variable-bound row, a row of weights that one
// binary covers alone, a packing row that x's move puts its complement on.
TEST_F(SignDualFixing, ABinaryOfTwoRowsIsFixedWhereOtherBinariesRepairItsRows) {
  struct Case {
    std::string name;
    DenseLp model;
    double x;  // -1: x stays
  };
  const std::string rows = "GGG";
  const std::vector<Case> cases = {
      {"x + y >= 1, x <= 3 z: y covers the first for 1, x off loosens the second: x is 0",
       {{{1, 1, 0, 0}, {-1, 0, 3, 0}, {0, 1, 1, 1}},
        rows,
        {1, 0, 0},
        {3, 1, 1, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       0},
      {"x + 3 y >= 1 and x + z >= 1: y alone holds the first, z the second, for 2: x is 0",
       {{{1, 3, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 1}},
        rows,
        {1, 1, 0},
        {2.5, 1, 1, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       0},
      {"x + y + z + w >= 2 and x + z >= 1: no binary alone holds the first: nothing",
       {{{1, 1, 1, 1}, {1, 0, 1, 0}, {0, 1, 1, 1}},
        rows,
        {2, 1, 0},
        {5, 1, 1, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       -1},
      {"x + y >= 1 and (1 - x) + z <= 1: x off puts 1 - x on, z turns off for free: x is 0",
       {{{1, 1, 0, 0}, {-1, 0, 1, 0}, {0, 1, 0, 1}},
        "GLG",
        {1, 0, 0},
        {2, 1, 1, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       0},
      {"as before, z's gain of 3 lost on turning it off outweighs x's cost: nothing",
       {{{1, 1, 0, 0}, {-1, 0, 1, 0}, {0, 1, 0, 1}},
        "GLG",
        {1, 0, 0},
        {2, 1, -3, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       -1},
      {"as before, z may not turn off (z + w >= 1): nothing",
       {{{1, 1, 0, 0}, {-1, 0, 1, 0}, {0, 0, 1, 1}},
        "GLG",
        {1, 0, 1},
        {2, 1, 1, 5},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.model);
    EXPECT_EQ(fixed_at(0), c.x);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.model, result), "");
  }
}

// The sweeps over the binaries ask before each column whether the presolve must stop: once its
// time limit has passed the pass ends with 5, when the callback asks to stop with 4, and no
// column is fixed that the sweep would fix otherwise: x, the cheapest of a packing row, in the
// sign sweep, x of two rows that y and z repair in the two-row sweep (which the long rows of a
// knapsack make dear).
TEST_F(SignDualFixing, SweepsStopBeforeAColumnWhenThePresolveMustStop) {
  const DenseLp one_row{{{1, 1, 1, 0}, {0, 1, 1, 1}},
                        "LL",
                        {1, 1},
                        {-3, -1, -2, 0},
                        {0, 0, 0, 0},
                        {1, 1, 1, 1},
                        1,
                        "BBBB"};
  const DenseLp two_rows{{{1, 1, 0, 0}, {-1, 0, 3, 0}, {0, 1, 1, 1}},
                         "GGG",
                         {1, 0, 0},
                         {3, 1, 1, 0},
                         {0, 0, 0, 0},
                         {1, 1, 1, 1},
                         1,
                         "BBBB"};
  const struct Sweep {
    const char *what;
    const DenseLp *model;
    bool two_row_alone;
    double x;  // x's value when the sweep runs through
  } sweeps[] = {{"sign sweep", &one_row, false, 1}, {"two-row sweep", &two_rows, true, 0}};
  const struct Stop {
    const char *what;
    double time_limit;
    bool callback_stops;
    int result;
  } stops[] = {{"neither", -1, false, kPassChanged},
               {"time limit passed", 0, false, kPassTimeLimit},
               {"callback", -1, true, kPassStopped}};
  for (const Sweep &w : sweeps) {
    for (const Stop &c : stops) {
      SCOPED_TRACE(std::string(w.what) + ", " + c.what);
      const PresolveStop stop(c.callback_stops);
      ASSERT_TRUE(stop.ready());
      ASSERT_TRUE(load_model(*w.model));
      stop.arm(&counters(), c.time_limit);
      const int result = w.two_row_alone
                             ? mipdup_fix_two_row_binaries(&ctx(), &stack(), nullptr, &counters(),
                                                           mipdup_count_locks(&ctx()))
                             : mipdup_pass_dual_fixing(&ctx(), &stack(), nullptr, &counters());
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(fixed_at(0), c.result == kPassChanged ? w.x : -1);
    }
  }
}

TEST_F(SignDualFixing, RandomTwoRowBinariesKeepTheirOptimum) {
  std::mt19937 gen(20261229);
  int changed = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_two_row_binaries(gen);
    const int result = run(model);
    ASSERT_TRUE(result >= -1 && result <= 1) << result;
    changed += result == 1;
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 400);
}

TEST_F(SignDualFixing, RandomCoverRowsKeepTheirOptimum) {
  std::mt19937 gen(301303);
  int changed = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_cover_rows(gen);
    const int result = run(model);
    ASSERT_TRUE(result >= -1 && result <= 1) << result;
    changed += result == 1;
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 300);
}

// Column 0 is x, 1 to 3 the units y1, y2, y3, column 4 an integer w in [0, 2]; row 0 the
// odd-binary row, row 1 a row over the units and w. x's literal is the cheapest to turn on, so
// that no unit is fixed on first.
TEST_F(SignDualFixing, TheUnitsOfAnOddBinaryRowAreTiedToItsBinary) {
  struct Case {
    std::string name;
    std::vector<double> odd, other;
    std::string types;
    std::vector<double> rhs, costs;
    bool linked;
  };
  const std::vector<Case> cases = {
      {"3 x + y1 + y2 + y3 = 3: each unit is 1 - x",
       {3, 1, 1, 1, 0},
       {0, 1, 1, 0, -1},
       "EL",
       {3, 1},
       {1, 2, -1, 3, 1},
       true},
      {"3 x + y1 + y2 + y3 <= 3, units free to turn on",
       {3, 1, 1, 1, 0},
       {0, -1, -1, 0, 1},
       "LL",
       {3, 0},
       {-5, -2, 0, -1, -1},
       true},
      {"the same, y2 costs to turn on: nothing",
       {3, 1, 1, 1, 0},
       {0, -1, -1, 0, 1},
       "LL",
       {3, 0},
       {-5, -2, 1, -1, -1},
       false},
      {"the same, row 1 bars y1 on: nothing",
       {3, 1, 1, 1, 0},
       {0, 1, -1, 0, 1},
       "LL",
       {3, 1},
       {-5, -2, 0, -1, -1},
       false},
      {"3 (1 - x) + y1 + (1 - y2) + y3 <= 3 as a greater-or-equal row: y1 = y3 = x, y2 = 1 - x",
       {3, -1, 1, -1, 0},
       {0, -1, 1, 0, 1},
       "GL",
       {1, 1},
       {5, -2, 1, -1, -1},
       true},
      {"2 x + y1 + y2 + y3 = 3 is no odd-binary row",
       {2, 1, 1, 1, 0},
       {0, 1, 1, 0, -1},
       "EL",
       {3, 1},
       {1, 2, -1, 3, 1},
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{c.odd, c.other}, c.types,         c.rhs, c.costs,
                        {0, 0, 0, 0, 0},  {1, 1, 1, 1, 2}, 1,     "BBBBI"};
    const int result = run(model);
    EXPECT_EQ(ctx().col_status[1] < 0 && ctx().col_status[2] < 0 && ctx().col_status[3] < 0,
              c.linked);
    if (c.linked) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(lp().row_flags[0] & kRowIgnored);
    }
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

TEST_F(SignDualFixing, RandomOddBinaryRowsKeepTheirOptimum) {
  std::mt19937 gen(301306);
  int linked = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_odd_binary_row(gen);
    const int result = run(model);
    ASSERT_TRUE(result >= -1 && result <= 1) << result;
    linked += result == 1 && ctx().col_status[1] < 0 && ctx().col_status[2] < 0 &&
              (lp().row_flags[0] & kRowIgnored);
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(linked, 300);
}

// Five binaries: x (column 0) only in a knapsack row sum w_j x_j <= R, the others also in one
// more row of random signs and sense, costs mostly negative.
DenseLp random_knapsack_singleton(std::mt19937 &gen) {
  std::uniform_int_distribution<int> weight(1, 4), room(2, 8), coef(-3, 3), cost(-4, 2);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  std::vector<double> knapsack(5), other(5, 0.0);
  for (int j = 0; j < 5; ++j) {
    knapsack[j] = gen() % 4 ? weight(gen) : -weight(gen);
    if (j > 0) other[j] = coef(gen);
    lp.costs.push_back(lp.sense * cost(gen));
  }
  lp.a = {knapsack, other};
  lp.types = gen() % 3 ? "LL" : "LG";
  lp.rhs = {static_cast<double>(room(gen)), static_cast<double>(coef(gen))};
  lp.lower.assign(5, 0);
  lp.upper.assign(5, 1);
  lp.var_types = "BBBBB";
  return lp;
}

// Mixed models, models of binaries only, and knapsack rows of a single-row binary, where the
// weights and costs of partners decide.
TEST_F(SignDualFixing, RandomModelsKeepTheirOptimum) {
  std::mt19937 gen(20261228);
  RandomMipShape mixed, binaries;
  mixed.half_unit_width = true;
  binaries.low_lower = 0;
  binaries.max_width = 1;
  int changed = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = trial % 3 == 2 ? random_knapsack_singleton(gen)
                                         : random_small_mip(gen, trial % 3 ? binaries : mixed);
    const int result = run(model);
    ASSERT_TRUE(result >= -1 && result <= 1) << result;
    changed += result == 1;
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 300);
}

}  // namespace
