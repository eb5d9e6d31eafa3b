// Shift-and-propagate rounding and its column moves: the rounded values of a fixing, the row
// queue and activity ranges it keeps, the raise test and the one-unit move of one-sided columns;
// the driver's refusals, its offers (only points that hold the model and beat the incumbent),
// and on random small MIPs from random points: every point it finds holds the model, the model
// and the branch-and-bound data are as they were after the call, and the searches that run it
// in their cut rounds end at the enumerated optimum.
#include "mip/heuristics/shift_heuristic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/mip_params.h"
#include "mip/heuristics/shift_moves.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/rounding_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/presolve/random_small_mip.h"

namespace {

struct ShiftTest : RoundingFixture {
  // Runs the driver from `x` with zero reduced costs at the context's bounds.
  int shift(const std::vector<double> &x, int *error, int iwork_len = -1) {
    const int n = ctx.lpdata.col_count, m = ctx.lpdata.row_count;
    std::vector<int> iwork(bnbheu_shift_int_work(n, m)), counts(m);
    std::vector<double> rc(n, 0.0);
    return bnbheu_shift_heuristic(&ctx, iwork.data(),
                                  iwork_len < 0 ? static_cast<int>(iwork.size()) : iwork_len, m,
                                  1e-6, counts.data(), ctx.node.col_lower.data(),
                                  ctx.node.col_upper.data(), x.data(), rc.data(), error);
  }

  // What a call must leave as it found: the row-wise copy (order and values), the bounds, the
  // integer bounds and the row activity sums.
  struct Snapshot {
    std::vector<int> index;
    std::vector<double> value, lower, upper;
    std::vector<int> int_lower, int_upper;
    std::vector<double> sums;
    bool operator==(const Snapshot &) const = default;
  };
  Snapshot state() const {
    Snapshot s;
    const SparseMatrix *rm = ctx.lpdata.row_matrix;
    const int nz = rm->start[rm->num_vectors];
    s.index.assign(rm->index, rm->index + nz);
    s.value.assign(rm->value, rm->value + nz);
    s.lower = ctx.node.col_lower;
    s.upper = ctx.node.col_upper;
    s.int_lower = ctx.ipdata.int_lower;
    s.int_upper = ctx.ipdata.int_upper;
    s.sums = activity();
    return s;
  }
};

TEST(ShiftMoves, RoundedValuesStayInTheBounds) {
  struct Case {
    double x, lb, ub, down, up;
  };
  const Case cases[] = {{2.4, 0, 5, 2, 3},   {7.2, 0, 5, 4, 5},  {-0.6, -3, 3, -1, 0},
                        {0.3, 0, 1, 0, 1},   {-4.5, -3, 3, -3, -2}, {5, 0, 5, 4, 5},
                        {-2.5, -9, 9, -3, -2}};
  for (const Case &c : cases) {
    EXPECT_EQ(bnbheu_shift_rounded_value(c.x, c.lb, c.ub, 0), c.down) << c.x;
    EXPECT_EQ(bnbheu_shift_rounded_value(c.x, c.lb, c.ub, 1), c.up) << c.x;
  }
}

// Row 0: 2 x0 + x1 <= 3; row 1: x0 - x2 >= 0; row 2: x0 + x1 + x2 = 2 (x integer in [0, 2]).
const DenseLp kThreeRows{{{2, 1, 0}, {1, 0, -1}, {1, 1, 1}},
                         "LGE",
                         {3, 0, 2},
                         {1, 1, 1},
                         {0, 0, 0},
                         {2, 2, 2},
                         1,
                         "III"};

TEST_F(ShiftTest, AFixingConsumesRoomQueuesRowsWhileOpenAndStopsAtAnUnsatisfiableRow) {
  build_classified(kThreeRows);
  ASSERT_FALSE(HasFatalFailure());
  const int m = 3;
  std::vector<double> lo = {-1, -2, -2}, hi = {3, 0, 2}, result(3, 1e30);
  const std::vector<double> x = {0.5, 0.5, 0.5};
  std::vector<int> queued(m, 0), queue(m, -1), scan(m, 7), counts = {2, 2, 0};
  ShiftRowQueue q;
  q.queued = queued.data();
  q.queue = queue.data();
  q.scan = scan.data();
  q.int_count = counts.data();
  q.tail = m - 1;
  q.open = 1;
  auto fix = [&](int j, int up) {
    bnbheu_shift_fix_column(&ctx, m, j, lo.data(), hi.data(), x.data(), result.data(), up, &q,
                            1e-6, ctx.node.col_lower.data(), ctx.node.col_upper.data());
  };
  // x0 up takes room from the high sides: row 0 (<=) and row 2 (=) need it and are queued,
  // row 1 (>=) does not; every high side follows.
  fix(0, 1);
  EXPECT_EQ(result[0], 1);
  EXPECT_EQ(q.tail, 1);
  EXPECT_EQ(queue[0], 0);
  EXPECT_EQ(queue[1], 2);
  EXPECT_EQ(queued, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(scan[0], 0);
  EXPECT_EQ(scan[2], -1) << "a row without integer entries has nothing to scan";
  EXPECT_EQ(hi, (std::vector<double>{1, -1, 1}));
  EXPECT_EQ(q.open, 1);
  // x1 up: rows 0 and 2 are queued already and keep just enough room.
  fix(1, 1);
  EXPECT_EQ(q.tail, 1);
  EXPECT_EQ(hi, (std::vector<double>{0, -1, 0}));
  EXPECT_EQ(q.open, 1);
  // x2 up: row 1 (coefficient -1, low side) is queued; row 2 has no room left for it.
  fix(2, 1);
  EXPECT_EQ(q.tail, 2);
  EXPECT_EQ(queue[2], 1);
  EXPECT_EQ(lo[1], -1);
  EXPECT_EQ(hi[2], -1);
  EXPECT_EQ(q.open, 0);
  // Closed: row 0, taken off the queue, is not queued again, but its range still follows.
  queued[0] = 0;
  fix(1, 1);
  EXPECT_EQ(queued[0], 0);
  EXPECT_EQ(q.tail, 2);
  EXPECT_EQ(hi[0], -1);
}

// Row 0: x0 + x1 <= 3; row 1: x0 - x1 = 0; row 2: x0 + 2 x2 >= 2.
const DenseLp kRaise{{{1, 1, 0}, {1, -1, 0}, {1, 0, 2}},
                     "LEG",
                     {3, 0, 2},
                     {1, 1, 1},
                     {0, 0, 0},
                     {3, 3, 3},
                     1,
                     "III"};

TEST_F(ShiftTest, TheRaiseTestReadsInequalitiesOnlyAndAMoveDownReleasesTheRowPartners) {
  build_classified(kRaise);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<double> x = {1, 1, 0.5};
  std::vector<double> res = {1, 0, 0};  // rhs - activity
  EXPECT_EQ(bnbheu_shift_can_raise(&ctx, x.data(), res.data(), 0, 3, 1e-6, 1), 1)
      << "x0 to 2: row 0 keeps 0, the equality row does not count";
  EXPECT_EQ(bnbheu_shift_can_raise(&ctx, x.data(), res.data(), 0, 3, 1e-6, 2), 0)
      << "x0 to 3 breaks row 0";
  EXPECT_EQ(bnbheu_shift_can_raise(&ctx, x.data(), res.data(), 2, 3, 1e-6, -5), 0);
  EXPECT_EQ(bnbheu_shift_can_raise(&ctx, x.data(), res.data(), 2, 2, 1e-6, -5), 1)
      << "rows at or beyond m are not read";
  // Lowering x0 works against row 2 (>=, coefficient 1): x2, its other column, goes to the
  // bound its class takes (class 4 column: upper bound).
  ASSERT_EQ(col_class(2), 4);
  bnbheu_shift_move_column(&ctx, x.data(), res.data(), 0, 0, 3, ctx.node.col_lower.data(),
                           ctx.node.col_upper.data());
  EXPECT_EQ(x, (std::vector<double>{0, 1, 3}));
  EXPECT_EQ(res, (std::vector<double>{2, 1, -4}));
}

// Row 0: x0 + x1 <= 4 (x0 class 3, cost -1); row 1: x2 - x1 >= 0 (x2 class 4, cost -1).
const DenseLp kOneSided{{{1, 1, 0}, {0, -1, 1}},
                        "LG",
                        {4, 0},
                        {-1, 0, -1},
                        {0, 0, 0},
                        {5, 5, 5},
                        1,
                        "III"};

TEST_F(ShiftTest, AOneSidedColumnMovesOneUnitByItsCostOnlyWhenNoRowBreaks) {
  for (int twin = 0; twin < 2; ++twin) {
    build_classified(twin ? maximisation_twin(kOneSided) : kOneSided);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(col_class(0), 3);
    ASSERT_EQ(col_class(2), 4);
    std::vector<double> x = {2, 2, 2}, res = {0, 0};
    // x0 moves down by its negative cost: row 0 gains room.
    bnbheu_shift_improve_column(&ctx, 0, x.data(), res.data(), 2);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(res[0], 1);
    // x2 would move down too, but row 1 would break.
    bnbheu_shift_improve_column(&ctx, 2, x.data(), res.data(), 2);
    EXPECT_EQ(x[2], 2);
    EXPECT_EQ(res[1], 0);
    // With x1 at 0 row 1 has the room.
    x[1] = 0;
    res = {3, -2};
    bnbheu_shift_improve_column(&ctx, 2, x.data(), res.data(), 2);
    EXPECT_EQ(x[2], 1);
    EXPECT_EQ(res[1], -1);
    // x1 has no cost: left alone; at its bound x0 does not move.
    bnbheu_shift_improve_column(&ctx, 1, x.data(), res.data(), 2);
    EXPECT_EQ(x[1], 0);
    x[0] = 0;
    bnbheu_shift_improve_column(&ctx, 0, x.data(), res.data(), 2);
    EXPECT_EQ(x[0], 0);
  }
}

// Row 0: x0 + x1 + x2 >= 2; row 1: x0 + x2 <= 1; row 2: 2 x1 + 3 x3 - x0 = 3 (x3 continuous).
const DenseLp kSmall{{{1, 1, 1, 0}, {1, 0, 1, 0}, {-1, 2, 0, 3}},
                     "GLE",
                     {2, 1, 3},
                     {1, 2, 1, 1},
                     {0, 0, 0, 0},
                     {1, 3, 1, 4},
                     1,
                     "BIBC"};

TEST_F(ShiftTest, AFoundPointIsOfferedOnlyWhenItBeatsTheIncumbent) {
  for (int twin = 0; twin < 2; ++twin) {
    build_classified(twin ? maximisation_twin(kSmall) : kSmall);
    ASSERT_FALSE(HasFatalFailure());
    const Snapshot before = state();
    int error = -1;
    EXPECT_EQ(shift({0.5, 0.7, 0.5, 0.6}, &error), 2);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(ctx.outcome.mip_status, 3);
    EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
    EXPECT_TRUE(before == state());
    const double found = ctx.incumbent.incumbent_user_obj;
    // The same point again is no improvement: found, not offered.
    EXPECT_EQ(shift({0.5, 0.7, 0.5, 0.6}, &error), 1);
    EXPECT_EQ(ctx.incumbent.incumbent_user_obj, found);
    EXPECT_TRUE(before == state());
  }
}

TEST_F(ShiftTest, AShortIntWorkIsRefusedAndAnIntegralPointIsOfferedAsItIs) {
  build_classified(kSmall);
  ASSERT_FALSE(HasFatalFailure());
  int error = -1;
  const int needed = bnbheu_shift_int_work(4, 3);
  EXPECT_EQ(needed, 13);
  EXPECT_EQ(shift({0.5, 0.7, 0.5, 0.6}, &error, needed - 1), 0);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  // x = (1, 1, 0, 2/3): feasible and integral already.
  EXPECT_EQ(shift({1, 1, 0, 2.0 / 3}, &error), 2);
  EXPECT_NEAR(ctx.incumbent.incumbent_user_obj, 1 + 2 + 2.0 / 3, 1e-9);
}

// Random small MIPs from random points in their bounds: whatever the heuristic finds holds the
// model (with no incumbent a found point is always taken, so a refused one would show as 1),
// and the call leaves the row copy, the bounds and the activity sums as they were.
TEST_F(ShiftTest, RandomModelsGetOnlyFeasiblePointsAndKeepTheirData) {
  std::mt19937 gen(20261229);
  RandomMipShape shape;
  shape.max_width = 4;
  int offered = 0;
  for (int trial = 0; trial < 150; ++trial) {
    DenseLp m = random_small_mip(gen, shape);
    if (trial % 3 == 0) m.var_types[trial % 5] = 'C';
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    const Snapshot before = state();
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> x(m.costs.size());
    for (size_t j = 0; j < x.size(); ++j) x[j] = m.lower[j] + u(gen) * (m.upper[j] - m.lower[j]);
    int error = -1;
    const int r = shift(x, &error);
    EXPECT_EQ(error, 0);
    EXPECT_NE(r, 1) << "trial " << trial << ": a found point was refused by the incumbent check";
    if (r == 2) {
      offered += 1;
      EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x)) << "trial " << trial;
    }
    EXPECT_TRUE(before == state()) << "trial " << trial;
  }
  EXPECT_GT(offered, 30);
}

// Whole searches with the root cut rounds on (where the heuristic runs) end at the enumerated
// optimum.
struct ShiftSearchTest : ModelFixture {};

TEST_F(ShiftSearchTest, RandomSearchesWithTheCutRoundsEndAtTheEnumeratedOptimum) {
  std::mt19937 gen(7341);
  RandomMipShape shape;
  shape.binaries = false;
  for (int trial = 0; trial < 40; ++trial) {
    const DenseLp lp = random_small_mip(gen, shape);
    if (trial > 0) fresh();
    load_dense_lp(model, lp);
    const int cut_level = model->mip_params->mip_cutlevel_top;
    const double got = run_search(
        model, [&](MipBnbContext &ctx) { ctx.settings.cut_level_top = cut_level; },
        [](const MipBnbContext &ctx) { return incumbent_objective(ctx); });
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    if (best >= 1e30)
      EXPECT_GE(got, 1e30) << "trial " << trial;
    else
      EXPECT_NEAR(got, lp.sense * best, 1e-6) << "trial " << trial;
  }
}

}  // namespace
