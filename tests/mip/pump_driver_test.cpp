// The root pump: its start objective in both forms; on random covering models every point it
// makes holds the model and the model is the same after the call (objective, columns, rows,
// bounds, cut pool, basis); an unbounded first round is repaired by one objective cut that is
// gone afterwards; and whole searches with the pump at their root end at the enumerated optimum.
#include "mip/heuristics/pump_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/timestamp.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip/root_pump_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/validity_oracle.h"
#include "zunka.h"

namespace {

struct PumpDriverTest : RootPumpFixture {
  std::vector<double> start_objective(const double *point, const double *costs, int *mode) {
    std::vector<double> objective(lp.costs.size(), -7);
    bnbheu_pump_start_objective(&ctx, point, objective.data(), costs, mode);
    return objective;
  }
};

// Rows x_a + x_b + x_c >= 1 over binaries with positive costs.
DenseLp random_covering(uint32_t seed, int rows, int cols) {
  uint32_t state = seed * 2246822519u + 3u;
  const auto draw = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  DenseLp m;
  m.a.assign(rows, std::vector<double>(cols, 0));
  for (auto &row : m.a)
    for (int k = 0; k < 3; ++k) row[draw(cols)] = 1;
  m.types.assign(rows, 'G');
  m.rhs.assign(rows, 1);
  for (int j = 0; j < cols; ++j) m.costs.push_back(1 + draw(9));
  m.lower.assign(cols, 0);
  m.upper.assign(cols, 1);
  m.var_types.assign(cols, 'B');
  return m;
}

// Covering columns can always be raised (class 4): each is pushed up by one minus its
// fractional part, on top of its cost.
TEST_F(PumpDriverTest, MovableColumnsTakeTheFractionalPartObjective) {
  const DenseLp m{{{1, 1, 0}, {0, 1, 1}}, "GG", {1, 1}, {2, 3, 5}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  ASSERT_NO_FATAL_FAILURE(use(m));
  for (int j = 0; j < 3; ++j) ASSERT_EQ(col_class(j), kColLockedDown) << j;
  const std::vector<double> x{0.5, 0.25, 1.0};
  int mode = -1;
  EXPECT_EQ(start_objective(x.data(), lp.costs.data(), &mode), (std::vector<double>{2.5, 3.75, 6}));
  EXPECT_EQ(mode, 1);
  // Without a point the rows give the objective (x_j -= a / max |a| in a >= row), then the
  // costs.
  EXPECT_EQ(start_objective(nullptr, lp.costs.data(), &mode), (std::vector<double>{1, 1, 4}));
  EXPECT_EQ(mode, 0);
}

// An equality packing row pushes its leading member on and the members below half off; a
// knapsack row pushes its columns toward slack scaled by its largest coefficient. The costs
// stay out: a column of the equality is not movable.
TEST_F(PumpDriverTest, RowsGiveTheObjectiveOtherwise) {
  const DenseLp m{{{1, 1, 1, 0}, {2, 0, 0, 4}},
                  "EL",
                  {1, 5},
                  {1, 2, 3, 4},
                  {0, 0, 0, 0},
                  {1, 1, 1, 1},
                  1,
                  "BBBB"};
  ASSERT_NO_FATAL_FAILURE(use(m));
  ctx.lpdata.row_class[0] = kRowSetPacking;
  ctx.lpdata.row_class[1] = kRowBinaryKnapsack;
  const std::vector<double> x{0.6, 0.3, 0.1, 0.5};
  int mode = -1;
  EXPECT_EQ(start_objective(x.data(), lp.costs.data(), &mode),
            (std::vector<double>{-0.5, 1, 1, 1}));
  EXPECT_EQ(mode, 0);
  // The reversed orientation reads the complements: x0 leads (0.8), the others lie below half.
  ctx.lpdata.row_class[0] = kRowSetPackingReversed;
  const std::vector<double> y{0.2, 0.7, 0.9, 0.5};
  EXPECT_EQ(start_objective(y.data(), nullptr, &mode), (std::vector<double>{1.5, -1, -1, 1}));
  // A row no slack can help (always satisfiable) is skipped.
  ctx.lpdata.row_flags[1] |= kRowAlwaysSatisfiable;
  EXPECT_EQ(start_objective(nullptr, nullptr, &mode), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(PumpDriverTest, RandomCoveringModelsComeBackAsTheyWere) {
  int found_count = 0;
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    ASSERT_NO_FATAL_FAILURE(use(random_covering(seed, 8, 10)));
    ASSERT_NO_FATAL_FAILURE(solve_root());
    const ModelPrint before = print_of(model);
    const double heuristic_time = tstamp_seconds(ctx.stats.heuristic_time);
    int found = -1;
    ASSERT_EQ(bnbheu_root_pump(&ctx, &found, -1, 1), 0);
    EXPECT_TRUE(print_of(model) == before);
    EXPECT_GE(tstamp_seconds(ctx.stats.heuristic_time), heuristic_time);
    EXPECT_EQ(found, ctx.incumbent.incumbent_obj < 1e30 ? 1 : 0);
    if (found != 1) continue;
    ++found_count;
    EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
    EXPECT_NEAR(ctx.incumbent.incumbent_obj, dense_objective(lp, ctx.incumbent.incumbent_x), 1e-6);
  }
  EXPECT_GT(found_count, 15);
}

// min -x0 + x1 / 2 over 2 x0 + x1 <= 10, x0 - 4 x2 >= -5, x0 a free integer, x1 >= 0 and x2 free
// continuous: the rows' start objective 0.75 x0 falls without end, so one "OBJ" cut
// -x0 + x1 / 2 <= B + max(100, 5 |B|) bounds the second round, whose integral point x0 = -(that
// right-hand side) becomes the incumbent. The cut is gone after the call.
TEST_F(PumpDriverTest, AnUnboundedFirstRoundIsBoundedByOneObjectiveCut) {
  const struct { double best_bound, rhs; } cases[] = {{-10, 90}, {-20, 80}, {-30, 120}, {5, 105}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.best_bound);
    const DenseLp m{{{2, 1, 0}, {1, 0, -4}}, "LG", {10, -5}, {-1, 0.5, 0}, {-1e30, 0, -1e30},
                    {1e30, 1e30, 1e30},      1,    "ICC"};
    ASSERT_NO_FATAL_FAILURE(use(m));
    ASSERT_NO_FATAL_FAILURE(solve_root());
    ctx.bounds.best_bound = c.best_bound;
    const ModelPrint before = print_of(model);
    int found = -1;
    ASSERT_EQ(bnbheu_root_pump(&ctx, &found, -1, 1), 0);
    EXPECT_TRUE(print_of(model) == before);
    ASSERT_EQ(found, 1);
    EXPECT_NEAR(ctx.incumbent.incumbent_x[0], -c.rhs, 1e-6);
    EXPECT_NEAR(ctx.incumbent.incumbent_obj, c.rhs, 1e-6);
  }
}

// Whole searches with the pump at their root (the default) and without it end at the
// enumerated optimum.
TEST_F(PumpDriverTest, RandomMipsEndAtTheirOptimum) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    for (const int fp_mode : {1, 0}) {
      fresh();
      load_dense_lp(model, lp);
      const double found = run_search(
          model,
          [fp_mode](MipBnbContext &ctx) {
            ctx.settings.fp_mode = fp_mode;
            ctx.model->mip_active = 1;  // as inside an integer solve
          },
          incumbent_objective);
      if (optimum < 1e30) {
        EXPECT_NEAR(found * lp.sense, optimum, 1e-6) << "fp_mode " << fp_mode;
      } else {
        EXPECT_EQ(found, 1e30);
      }
    }
  }
}

// Whole solves with the pump and without it agree, the root cut rounds off. An early pump
// incumbent lets the root's reduced costs fix columns solve after solve (seed 48 solves its root
// five times, each with fewer free columns); such re-solves are progress, not a node that gets
// nowhere, and the solve ends at its optimum instead of with numerical trouble.
struct PumpWholeSolve : PresolveLevelSolve {
  LevelSolved solve_pumped(const DenseLp &lp, int fp_mode) {
    LevelSolved out;
    fresh();
    load_dense_lp(model, lp);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_FP_MODE, fp_mode), 0);
    EXPECT_EQ(ZKsolveMIP(model, &out.status), 0) << "fp_mode " << fp_mode;
    if (out.status != 1) return out;
    out.x.resize(lp.costs.size());
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &out.objective), 0);
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, out.x.data()), 0);
    return out;
  }
};

TEST_F(PumpWholeSolve, SolvesWithThePumpAgreeWithTheSolvesWithout) {
  for (uint32_t seed = 33; seed <= 56; ++seed) {
    SCOPED_TRACE(seed);
    DenseLp lp = oracle_random_mip(seed, 11, seed % 2 ? 0 : 3, 7);
    if (seed % 4 < 2) {  // the same model as a maximisation
      lp.sense = -1;
      for (double &c : lp.costs) c = -c;
    }
    const LevelSolved plain = solve_pumped(lp, 0);
    const LevelSolved pumped = solve_pumped(lp, 1);
    ASSERT_EQ(pumped.status, plain.status);
    if (plain.status != 1) continue;
    EXPECT_NEAR(pumped.objective, plain.objective, 1e-6 * (1 + std::fabs(plain.objective)));
    EXPECT_EQ(mip_point_violation(lp, pumped.x), "");
  }
}

}  // namespace
