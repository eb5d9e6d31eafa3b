// The one check a candidate point passes before it may become the incumbent: a table of points
// on one small model, each accepted or refused for the right reason, and the incumbent update
// refusing a point that fails it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/incumbent.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

//   min x0 + x1 + x2
//   s.t. x0 + 2 x1      <= 4
//        x0 -   x1      >= -1
//        x0 +   x1 + x2  = 3
//                    x2     free row, never checked
//   x0 in [0, 3] and x1 in [0, 2] integer, x2 in [0, 5] continuous
DenseLp small_mip() {
  return DenseLp{{{1, 2, 0}, {1, -1, 0}, {1, 1, 1}, {0, 0, 1}},
                 "LGEN",
                 {4, -1, 3, -100},
                 {1, 1, 1},
                 {0, 0, 0},
                 {3, 2, 5},
                 1,
                 "IIC"};
}

using Verdict = CandidateVerdict;

struct CandidateCheckTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    load_dense_lp(model, small_mip());
  }
};

TEST_F(CandidateCheckTest, PointsAreAcceptedOrRefusedForTheirFault) {
  const CandidateTolerances tol{1e-6, 1e-6};
  struct Case {
    const char *what;
    std::vector<double> x;
    Verdict verdict;
  };
  const Case cases[] = {
      {"feasible", {1, 1, 1}, Verdict::kFeasible},
      {"feasible at its bounds", {3, 0, 0}, Verdict::kFeasible},
      {"integers within the integrality tolerance", {1 + 5e-7, 1, 1 - 5e-7}, Verdict::kFeasible},
      {"integer column off by more than the tolerance",
       {1 + 2e-6, 1, 1 - 2e-6},
       Verdict::kNotIntegral},
      {"fractional integer column", {1.5, 1, 0.5}, Verdict::kNotIntegral},
      {"less-than row violated", {2, 2, 0}, Verdict::kRowViolated},
      {"greater-than row violated", {0, 2, 1}, Verdict::kRowViolated},
      {"equality violated within the tolerance", {1, 1, 1 + 5e-7}, Verdict::kFeasible},
      {"equality violated beyond the tolerance", {1, 1, 1 + 2e-6}, Verdict::kRowViolated},
      {"upper bound passed", {4, 0, -1}, Verdict::kBoundViolated},
      {"lower bound passed within the tolerance", {3, 0, -5e-7}, Verdict::kFeasible},
      {"lower bound passed beyond the tolerance", {3, 0, -2e-6}, Verdict::kBoundViolated},
  };
  for (const Case &c : cases) {
    PointCheck check;
    EXPECT_EQ(bandb_check_candidate(model, c.x.data(), tol, &check), c.verdict) << c.what;
  }
}

// Values far beyond the integrality tolerance's reach: at 2e10 a double's step is 3.8e-6, so a
// whole value from a relaxation lies a step or two off, and a row over such a column is off by
// as much. Within the precision of the arithmetic the point is whole and holds its rows; a
// fraction beyond it, or a violation beyond it, is still refused, and below about 1e8 the
// tolerances stand as they are.
//   x0 - x1 = 0,  x0 + x2 <= 2e10 + 3,  x0, x1 integer in [0, 3e10], x2 in [0, 5]
TEST_F(ModelFixture, HugeValuesAreJudgedAtTheirOwnPrecision) {
  load_dense_lp(model, DenseLp{{{1, -1, 0}, {1, 0, 1}},
                               "EL",
                               {0, 2e10 + 3},
                               {1, 1, 0},
                               {0, 0, 0},
                               {3e10, 3e10, 5},
                               1,
                               "IIC"});
  const CandidateTolerances tol{1e-6, 1e-6};
  const double w = 2e10 + 1, step = std::nextafter(w, 3e10) - w;
  struct Case {
    const char *what;
    std::vector<double> x;
    CandidateVerdict verdict;
  };
  const Case cases[] = {
      {"whole", {w, w, 2}, CandidateVerdict::kFeasible},
      {"a step of the doubles off whole", {w + step, w, 2}, CandidateVerdict::kFeasible},
      {"a step off whole each way", {w - step, w + step, 2}, CandidateVerdict::kFeasible},
      {"fraction beyond the precision", {w + 1e-3, w + 1e-3, 2}, CandidateVerdict::kNotIntegral},
      {"row broken beyond the precision", {w, w, 2 + 1e-3}, CandidateVerdict::kRowViolated},
  };
  for (const Case &c : cases) {
    PointCheck check;
    EXPECT_EQ(bandb_check_candidate(model, c.x.data(), tol, &check), c.verdict) << c.what;
  }
}

// A binary within the integrality tolerance that opens a big-M row is no integer solution: at
// its integer the row breaks.
//   min -x, x - 1e6 y <= 0, x in [0, 10], y binary
TEST_F(ModelFixture, CandidateIntegersMustHoldTheRowsAtTheirIntegers) {
  load_dense_lp(model, DenseLp{{{1, -1e6}}, "L", {0}, {-1, 0}, {0, 0}, {10, 1}, 1, "CB"});
  const CandidateTolerances tol{1e-6, 1e-6};
  struct Case {
    const char *what;
    std::vector<double> x;
    Verdict verdict;
  };
  const Case cases[] = {
      {"the binary at 1e-7 opens the row", {0.1, 1e-7}, Verdict::kFailsAtIntegers},
      {"the binary on", {10, 1}, Verdict::kFeasible},
      {"the binary just below 1 holds the row", {10, 1 - 1e-7}, Verdict::kFeasible},
      {"what the binary opens is within the tolerance", {5e-7, 1e-12}, Verdict::kFeasible},
  };
  for (const Case &c : cases) {
    PointCheck check;
    EXPECT_EQ(bandb_check_candidate(model, c.x.data(), tol, &check), c.verdict) << c.what;
  }
}

// An integer column that its bounds fix has no integer but the one they fix: what the relaxation
// leaves it off that value is noise on a bound, judged as any column's, and the rows are measured
// at the point. A free integer column at the same value is still put at its integer.
//   min -x, 200 x - 1000 y <= 0 (x <= 5 y, the shape a node's strengthened variable-bound row
//   takes), x in [0, 5], y integer in [0, 0] (fixed) or [0, 1]
TEST_F(ModelFixture, AFixedIntegerOffItsValueByNoiseIsNoFraction) {
  const double y = 4.0 / 3 * 1e-9, x = 5 * y;  // the row holds; at y = 0 it breaks by 1.33e-6
  const struct {
    const char *what;
    double y_upper;
    Verdict verdict;
  } cases[] = {
      {"y fixed at 0", 0, Verdict::kFeasible},
      {"y free", 1, Verdict::kFailsAtIntegers},
  };
  for (const auto &c : cases) {
    fresh();
    load_dense_lp(model,
                  DenseLp{{{200, -1000}}, "L", {0}, {-1, 0}, {0, 0}, {5, c.y_upper}, 1, "CI"});
    const double point[2] = {x, y};
    PointCheck check;
    EXPECT_EQ(bandb_check_candidate(model, point, CandidateTolerances{1e-6, 1e-7}, &check),
              c.verdict)
        << c.what;
  }
}

// Big-M models whose binaries switch columns through x_k <= M_k y_k with M_k up to 1e6.
// Without top cuts the first one's tree strengthened y_2's row to 200 x_2 - 1000 y_2 <= 0 at a
// node that then fixed y_2 at 0, where the relaxation left y_2 at 1.3e-9 (x_2 at five times
// that): the check refused the node's point at its integers, the node was closed, and -15 was
// reported optimal instead of -18. The second one ended at -78 instead of -85 under the default
// settings the same way.
TEST_F(ModelFixture, AFixedBinaryOffItsValueKeepsTheOptimumOfItsNode) {
  const struct {
    const char *file;
    int top_cut_level;  // -1 the default
    double optimum;
  } cases[] = {
      {"big_m_top_cuts_off_wrong_optimum.mps", 0, -18},
      {"big_m_default_wrong_optimum.mps", -1, -85},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    fresh();
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) + "/mps/random_mip/" + c.file;
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    if (c.top_cut_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, c.top_cut_level), 0);
    }
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-6);
  }
}

// A random model with free continuous columns whose presolve (level 0x10408a) leaves their bounds
// a few 1e-8 outside the original ones: the relaxation after the root cuts is integral, but at
// its point a row breaks by 2e-7, more than the check's feasibility tolerance. The check refused
// the point, and the root still closed on it, with no incumbent, as if the model were
// infeasible; the optimum is 26.5, which the default settings find.
TEST_F(ModelFixture, ARefusedIntegralPointAfterTheRootCutsLeavesTheRootOpen) {
  const struct {
    const char *what;
    int presolve_level;  // -1 the default
  } cases[] = {{"presolve level 0x10408a", 0x10408a}, {"defaults", -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                             "/mps/random_mip/cut_resolve_refused_point_false_infeasible.mps";
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    }
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, 26.5, 1e-6 * 26.5);
  }
}

// Two binaries that the relaxation holds within the integrality tolerance (0.9999999 and 1e-7)
// while linked continuous columns need the second one open: y5 = y6, 1e-3 x1 <= y5 <= 1e4 x1,
// 1e-3 x2 <= y6 <= 1e4 x2, x1 + x2 + x3 = 1. At their integers (1, 0) the point breaks y5 = y6
// by 1e-3, so the check refuses it; nothing is fractional, and the node was closed with its
// subtree, the model called infeasible. Such a node is branched on its integers off their
// values. The fixture minimises x2 - x1 (optimum 0 at x3 = 1); the model built here maximises
// 2 x1 - x2 + x3 (optimum 1 at x3 = 1).
TEST_F(ModelFixture, ARefusedIntegralPointIsBranchedOnItsIntegersOffTheirValues) {
  const DenseLp maximised{{{1, 1, 1, 0, 0},
                           {0, 0, 0, 1, -1},
                           {-1e-3, 0, 0, 1, 0},
                           {-1e4, 0, 0, 1, 0},
                           {0, -1e-3, 0, 0, 1},
                           {0, -1e4, 0, 0, 1}},
                          "EEGLGL",
                          {1, 0, 0, 0, 0, 0},
                          {2, -1, 1, 0, 0},
                          {0, 0, 0, 0, 0},
                          {1, 1, 1, 1e4, 1e4},
                          -1,
                          "BBBCC"};
  const struct {
    const char *what;
    bool fixture;
    int presolve_level;  // -1 the default
    double optimum;
  } cases[] = {
      {"fixture, no presolve", true, 0, 0},
      {"fixture, defaults", true, -1, 0},
      {"maximised, no presolve", false, 0, 1},
      {"maximised, defaults", false, -1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (c.fixture) {
      const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                               "/mps/random_mip/near_integral_point_refused_false_infeasible.mps";
      ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    } else {
      load_dense_lp(model, maximised);
    }
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    }
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-6);
  }
}

// The tolerances are the caller's: a looser one takes what the default refuses. x2 makes up for
// x0's fraction in the equation, so at x0's integer the equation is off by that fraction: a
// looser integrality tolerance alone leaves the point leaning on it.
TEST_F(CandidateCheckTest, TolerancesDecideTheBorderline) {
  const double x[3] = {1 + 1e-4, 1, 1 - 1e-4};
  PointCheck check;
  EXPECT_EQ(bandb_check_candidate(model, x, CandidateTolerances{1e-6, 1e-6}, &check),
            Verdict::kNotIntegral);
  EXPECT_NEAR(check.int_infeasibility, 1e-4, 1e-12);
  EXPECT_EQ(bandb_check_candidate(model, x, CandidateTolerances{1e-3, 1e-6}, &check),
            Verdict::kFailsAtIntegers);
  EXPECT_EQ(bandb_check_candidate(model, x, CandidateTolerances{1e-3, 1e-3}, &check),
            Verdict::kFeasible);
}

struct IncumbentRoadTest : CandidateCheckTest {
  SearchContext ctx;
  void SetUp() override {
    CandidateCheckTest::SetUp();
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
  }
  void TearDown() override {
    bandb_free_context(&ctx);
    CandidateCheckTest::TearDown();
  }
  void offer(const double *x, double objective) {
    int error = -1;
    bandb_new_incumbent(&ctx, x, objective, -1, 0, 0, 0, -1, &error, kFoundAtRoot);
    EXPECT_EQ(error, 0);
  }
};

// A point that fails the check never becomes the incumbent, however good its objective.
TEST_F(IncumbentRoadTest, RefusesPointsThatFailTheCheck) {
  const double row_violated[3] = {0, 0, 0};
  const double fractional[3] = {0.5, 0.5, 2};
  const double out_of_bounds[3] = {0, -1, 4};
  offer(row_violated, 0);
  offer(fractional, 3);
  offer(out_of_bounds, 3);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  EXPECT_EQ(ctx.incumbent.incumbent_obj, 1e30);
  const double feasible[3] = {1, 1, 1};
  offer(feasible, 3);
  EXPECT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_EQ(model->mip_solution->obj, 3);
  EXPECT_EQ(model->mip_solution->x[0], 1);
  EXPECT_EQ(model->mip_solution->pfeas, 0);
}

// A point whose integer columns carry a relaxation's noise is taken at their integers, with
// the objective there, when its rows hold so; as it is when the offered objective is not the
// point's; and not at all when it is no better at its integers. When a row breaks at its
// integers, the continuous column is solved again with them: x2 = 1 holds the equation.
TEST_F(CandidateCheckTest, IntegerNoiseIsSnappedAwayWhenTheRowsAllowIt) {
  struct Case {
    const char *what;
    double int_tol;
    std::vector<double> x;
    double objective;
    bool after_incumbent;  // the point (1, 1, 1) of objective 3 is the incumbent before
    bool taken;
    std::vector<double> stored;
    double stored_objective;
  };
  const double e = 4e-12;
  const Case cases[] = {
      {"noise snapped", 1e-6, {1 + e, 1 - e, 1}, 3, false, true, {1, 1, 1}, 3},
      {"a row breaks at the integers", 0.01, {1.004, 1.004, 0.992}, 3, false, true, {1, 1, 1}, 3},
      {"another objective", 1e-6, {1 + e, 1 - e, 1}, 2.5, false, true, {1 + e, 1 - e, 1}, 2.5},
      {"no better at the integers", 1e-6, {1 - e, 1, 1}, 3 - e, true, false, {1, 1, 1}, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SearchContext ctx;
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    ctx.settings.inttol = c.int_tol;
    int error = -1;
    if (c.after_incumbent) {
      const double held[3] = {1, 1, 1};
      bandb_new_incumbent(&ctx, held, 3, -1, 0, 0, 0, -1, &error, kFoundAtRoot);
    }
    const int pending = ctx.incumbent.new_incumbent_pending;
    bandb_new_incumbent(&ctx, c.x.data(), c.objective, -1, 0, 0, 0, -1, &error, kFoundAtRoot);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ctx.incumbent.new_incumbent_pending, pending + (c.taken ? 1 : 0));
    if (c.stored.empty()) {
      EXPECT_EQ(ctx.outcome.mip_status, 0);
      EXPECT_TRUE(ctx.incumbent.incumbent_x.empty());
      bandb_free_context(&ctx);
      continue;
    }
    ASSERT_EQ(ctx.incumbent.incumbent_x.size(), 3u);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(ctx.incumbent.incumbent_x[j], c.stored[j]) << j;
    EXPECT_EQ(ctx.incumbent.incumbent_user_obj, c.stored_objective);
    EXPECT_EQ(model->mip_solution->obj, c.stored_objective);
    bandb_free_context(&ctx);
  }
}

//   min 10 x - y - 2 z  s.t.  y - 1e8 x <= 0,  y + 5 z (<= or =) 5,  y in [0, 5]
// at a node that fixed the integer x at 0, whose relaxation left x at 5e-8 and so y = 5 through
// the big-M row. The completion (x = 0, z = 0) gives y = 0 at objective 0 with the second row
// <=, nothing with it =; the node still holds z = 1, y = 0 at -2. The node closed on its
// completion only once z is fixed as well; else it stays open for the branch on z.
TEST(IncumbentNodeTest, ACompletionClosesItsNodeOnlyWhenItsIntegersAreFixed) {
  const struct {
    const char *what;
    const char *senses;
    double z_upper;
    bool closed;
    double incumbent;  // 1e30: none
  } cases[] = {
      {"worse completion, z free", "LL", 1, false, 0},
      {"infeasible completion, z free", "LE", 1, false, 1e30},
      {"worse completion, every integer fixed", "LL", 0, true, 0},
      {"infeasible completion, every integer fixed", "LE", 0, true, 1e30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TinyMip mip;
    ASSERT_EQ(mip.build(DenseLp{{{-1e8, 1, 0}, {0, 1, 5}},
                                c.senses,
                                {0, 5},
                                {10, -1, -2},
                                {0, 0, 0},
                                {0, 5, c.z_upper},
                                1,
                                "ICI"}),
              0);
    ASSERT_EQ(model_alloc_mipsolution(mip.model), 0);
    mip.at_node(2, 4);
    const double x[3] = {5e-8, 5, 0}, objective = 10 * 5e-8 - 5;
    mip.ctx.tree.pool.nodes[4].bound = objective;
    int error = -1;
    bool closed = !c.closed;
    bandb_new_incumbent(&mip.ctx, x, objective, 4, 0, 0, 0, -1, &error, kFoundInTree, &closed);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(closed, c.closed);
    const bool found = mip.ctx.outcome.mip_status == 3;
    EXPECT_EQ(found ? mip.ctx.incumbent.incumbent_user_obj : 1e30, c.incumbent);
  }
}

//   min -y - 2 z  s.t.  y + 5 z <= 5,  y in [0, 6] continuous,  z integer
// at a node whose relaxation point y = 5.1, z = 0 breaks the row by 0.1: the check refuses it.
// It proves nothing of the node's box: with z free the node stays open for the branch on z
// (z = 1, y = 0 gives -2); only with every integer fixed, or its bound at the cutoff, does it
// close.
TEST(IncumbentNodeTest, ARefusedPointClosesItsNodeOnlyWhenNothingIsLeftToBranch) {
  const struct {
    const char *what;
    double z_upper;
    double cutoff;  // internal sense
    bool closed;
  } cases[] = {
      {"z free", 1, 1e30, false},
      {"z fixed", 0, 1e30, true},
      {"z free, bound at the cutoff", 1, -5.2, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TinyMip mip;
    ASSERT_EQ(mip.build(DenseLp{{{1, 5}}, "L", {5}, {-1, -2}, {0, 0}, {6, c.z_upper}, 1, "CI"}), 0);
    ASSERT_EQ(model_alloc_mipsolution(mip.model), 0);
    mip.at_node(2, 4);
    const double x[2] = {5.1, 0}, objective = -5.1;
    mip.ctx.tree.pool.nodes[4].bound = objective;
    mip.ctx.incumbent.incumbent_obj = c.cutoff;
    int error = -1;
    bool closed = !c.closed;
    bandb_new_incumbent(&mip.ctx, x, objective, 4, 0, 0, 0, -1, &error, kFoundInTree, &closed);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(closed, c.closed);
    EXPECT_NE(mip.ctx.outcome.mip_status, 3) << "the refused point is no incumbent";
  }
}

}  // namespace
