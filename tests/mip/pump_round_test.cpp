// The pump round on small MIPs: on random set-covering models a rounded point that covers every
// row comes back as the relaxation's point and becomes the incumbent, and any incumbent a round
// makes holds the model; the distance objective's terms and constant; an objective loaded as it
// is; the relaxation settings and the column count given back; the pump method at the root; the
// auxiliary columns of general integers with the effective values they give.
#include "mip/heuristics/pump_round.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

#include "mip/context/relaxation_snapshot.h"
#include "mip/context/sets_rewrite.h"
#include "mip/heuristics/pump_cuts.h"
#include "mip/heuristics/pump_rounding.h"
#include "mip/heuristics/pump_visit_store.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/rounding_fixture.h"

namespace {

struct PumpRoundTest : RoundingFixture {
  RelaxationSnapshot point;
  std::vector<int> col_list;
  std::vector<double> dist;

  void use(const DenseLp &m) {
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(model_alloc_mipsolution(model), 0);  // where the incumbent update publishes
    model->mip_active = 1;                         // as inside an integer solve
    ASSERT_EQ(bnb_snapshot_create(&point, model->num_cols, model->num_rows, 0), 0);
    col_list.resize(m.costs.size());
    std::iota(col_list.begin(), col_list.end(), 0);
    dist.assign(m.costs.size(), 0);
  }
  void TearDown() override {
    bnb_snapshot_free(&point);
    RoundingFixture::TearDown();
  }
  std::vector<double> by_position(const std::vector<double> &by_column) const {
    std::vector<double> r(ctx.ipdata.int_col_count);
    for (int p = 0; p < ctx.ipdata.int_col_count; ++p) r[p] = by_column[ctx.ipdata.int_col_list[p]];
    return r;
  }
  // One round with the distance objective of `rounded` (per column), alpha 0.
  int round(const std::vector<double> &rounded, int *result, PumpAuxColumns *aux = nullptr,
            int build = 1) {
    const std::vector<double> r = by_position(rounded);
    const std::vector<double> weights(lp.costs.size(), 1.0);
    int warn = -1;
    return bnbheu_pump_round(&ctx, &point, aux, nullptr, r.data(), lp.costs.data(), dist.data(),
                             aux ? weights.data() : nullptr, 1, 0, 1, aux != nullptr, build, -1,
                             ctx.work.work_i_len, ctx.work.work_d_len, ctx.work.work_i.data(),
                             ctx.work.work_d.data(), col_list.data(), result, 0, nullptr, nullptr,
                             &warn);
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

TEST_F(PumpRoundTest, CoveringRoundingsBecomeIncumbents) {
  int reached = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    use(random_covering(seed, 6, 8));
    uint32_t state = seed;
    std::vector<double> rounded(8);
    for (double &v : rounded) {
      state = state * 1664525u + 1013904223u;
      v = (state >> 16) % 3 == 0 ? 0 : 1;
    }
    int result = -9;
    ASSERT_EQ(round(rounded, &result), 0);
    const bool covers = dense_feasible(lp, rounded);
    if (covers) {
      EXPECT_EQ(result, kPumpRoundIntegral);
      ASSERT_LT(ctx.incumbent.incumbent_obj, 1e30);
      EXPECT_EQ(ctx.incumbent.incumbent_x, rounded) << "distance 0 only at the rounded point";
      ++reached;
    }
    if (ctx.incumbent.incumbent_obj < 1e30) {
      EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
      EXPECT_GE(result, kPumpRoundImproved);
    }
    EXPECT_EQ(model->num_cols, 8);
  }
  EXPECT_GT(reached, 5);
}

TEST_F(PumpRoundTest, DistanceObjectiveTermsAndConstant) {
  // Two binaries, a general integer in [1, 6], a continuous column.
  const DenseLp m{{{1, 2, 3, 4}}, "L", {20}, {2, -1, 3, 5}, {0, 0, 1, 0}, {1, 1, 6, 4}, 1, "BBIC"};
  use(m);
  PumpAuxColumns aux;
  bnbheu_pump_aux_init(&ctx, &aux);
  const std::vector<double> weights = {2, 1, 3, 1};
  const struct {
    std::vector<double> rounded;
    int general;
    std::vector<double> d;
    double K, aux_cost;
  } cases[] = {
      {{0, 1, 1, 0}, 0, {2, -1, 0, 0}, 1, 0},        // 2 x0 + (1 - x1); general left out
      {{0, 1, 1, 0}, 1, {2, -1, 3, 0}, 1 - 3, 0},    // at its lower bound 1: 3 (x2 - 1)
      {{0, 1, 6, 0}, 1, {2, -1, -3, 0}, 1 + 18, 0},  // at its upper bound 6: 3 (6 - x2)
      {{0, 1, 4, 0}, 1, {2, -1, 3, 0}, 1 - 12, 3},   // inside: 3 (x2 - 4) + the auxiliary's 3
  };
  for (const auto &c : cases) {
    const std::vector<double> r = by_position(c.rounded);
    double K = -1;
    bnbheu_pump_distance_costs(&ctx, dist.data(), lp.costs.data(), weights.data(), r.data(), 0, 1,
                               1, c.general, &K, &aux);
    EXPECT_EQ(dist, c.d);
    EXPECT_DOUBLE_EQ(K, c.K);
    if (c.general) {
      EXPECT_EQ(aux.entries[ctx.ipdata.int_map[2]].cost, c.aux_cost);
    }
  }
  // alpha blends the problem objective in: s = alpha / (max(norm^2, 4) weight_div).
  const std::vector<double> r = by_position({0, 1, 1, 0});
  double K = 0;
  bnbheu_pump_distance_costs(&ctx, dist.data(), lp.costs.data(), nullptr, r.data(), 0.5, 2, 1, 0,
                             &K, nullptr);
  const double s = 0.5 / (4 * 2);
  EXPECT_DOUBLE_EQ(dist[0], 0.5 + 2 * s);
  EXPECT_DOUBLE_EQ(dist[1], -0.5 - 1 * s);
  EXPECT_DOUBLE_EQ(dist[3], 5 * s);
  EXPECT_DOUBLE_EQ(K, 0.5);
}

TEST_F(PumpRoundTest, LoadedObjectiveAndSettingsAreAsPromised) {
  use(random_covering(7, 6, 8));
  for (size_t j = 0; j < dist.size(); ++j) dist[j] = 0.5 + j;
  model->obj_const = 9;
  const int reopt = ctx.relax.reopt;
  const double opt_tol = ctx.settings.lp_opt_tol, request_tol = ctx.relax.request.opt_tol;
  int result = -9;
  ASSERT_EQ(round(std::vector<double>(8, 1), &result, nullptr, 0), 0);
  for (size_t j = 0; j < dist.size(); ++j) EXPECT_EQ(model->obj_coef[j], 0.5 + j);
  EXPECT_EQ(model->obj_const, 0) << "an objective not built has constant 0";
  EXPECT_EQ(ctx.relax.reopt, reopt);
  EXPECT_EQ(ctx.settings.lp_opt_tol, opt_tol);
  EXPECT_EQ(ctx.relax.request.opt_tol, request_tol);
  EXPECT_EQ(model->num_cols, 8);
  EXPECT_GE(result, kPumpRoundNothing);
  ASSERT_EQ(bnbheu_set_objective(&ctx, lp.costs.data(), col_list.data(), 0), 0);
  for (size_t j = 0; j < dist.size(); ++j) EXPECT_EQ(model->obj_coef[j], lp.costs[j]);
}

// x0 general in [0, 10] with 2 x0 + x1 >= 5 (x1 binary): a rounding of x0 at 4 makes its
// auxiliary column; the relaxation closest to it gives x0 its effective value, the lower bound
// of x0 is the integer bound again, and the column stays for later rounds.
// A relaxation point within the integrality tolerance of an integer point is offered at that
// integer point: y0 <= 0.9999997 leaves y0 = 0.9999997 when the distance pulls it to 1, and the
// incumbent holds 1 exactly (the row is kept within the feasibility tolerance).
TEST_F(PumpRoundTest, AnIntegralPointIsOfferedAtItsIntegers) {
  const DenseLp m{{{1, 0}, {1, 1}}, "LL", {0.9999997, 2}, {3, 1}, {0, 0}, {1, 1}, 1, "BB"};
  use(m);
  int result = -9;
  ASSERT_EQ(round({1, 0}, &result), 0);
  ASSERT_NEAR(point.x[0], 0.9999997, 1e-9);
  EXPECT_EQ(result, kPumpRoundIntegral);
  ASSERT_EQ(ctx.incumbent.incumbent_x.size(), 2u);
  EXPECT_EQ(ctx.incumbent.incumbent_x[0], 1.0);
  EXPECT_EQ(ctx.incumbent.incumbent_x[1], 0.0);
  EXPECT_EQ(ctx.incumbent.incumbent_user_obj, 3.0);
}

TEST_F(PumpRoundTest, GeneralIntegersGetAuxiliaryColumns) {
  const DenseLp m{{{2, 1}}, "G", {5}, {1, 1}, {0, 0}, {10, 1}, 1, "IB"};
  use(m);
  const MipModelEdits edits{&ZKaddVariables, &ZKaddConstraints, &ZKdeleteVariables,
                            &ZKdeleteConstraints, &ZKsolveMIP};
  PumpAuxColumns aux;
  bnbheu_pump_aux_init(&ctx, &aux);
  aux.edits = &edits;
  int result = -9;
  ASSERT_EQ(round({4, 1}, &result, &aux), 0);
  EXPECT_EQ(aux.count, 1);
  EXPECT_EQ(model->num_cols, 3);
  const int p = ctx.ipdata.int_map[0];
  EXPECT_EQ(aux.state[p], kAuxActive);
  EXPECT_EQ(aux.entries[p].column, 2);
  EXPECT_EQ(model->lower[0], 0) << "the raised lower bound is taken back";
  EXPECT_NEAR(point.x[0], 4, 1e-7) << "effective value at the rounding";
  EXPECT_EQ(result, kPumpRoundIntegral);
  // At a bound the column is parked once the rounding moved.
  ASSERT_EQ(round({0, 1}, &result, &aux), 0);
  EXPECT_EQ(aux.state[p], kAuxParked);
  EXPECT_EQ(model->upper[2], 0);
  EXPECT_EQ(aux.count, 1);
  const int aux_col = 2;
  ASSERT_EQ(ZKdeleteVariables(model, 1, &aux_col), 0);
}

// The blocks composed into a small pump on random covering models: the relaxation with the
// problem objective, then rounds of rounding, cycle test (a revisit flips), distance solve, until
// a round offers an integral point. Every such model has an easy integer point; the pump finds one
// on each, and every incumbent holds the model.
TEST_F(PumpRoundTest, RoundsComposeIntoAPumpThatReachesAnIntegerPoint) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    use(random_covering(seed, 8, 10));
    bnb_random_seed(&ctx.random, seed);
    const int num_int = ctx.ipdata.int_col_count;
    PumpVisitStore store;
    ASSERT_EQ(bnbheu_cycle_store_create(&store, 50, bnbheu_cycle_store_entry_capacity(num_int)), 1);
    PumpRowMarks marks;
    bnbheu_pump_row_marks_init(&marks, 8);
    std::vector<PumpFlipCandidate> cand(num_int);
    std::vector<int> state(num_int), key_work(2 * num_int);
    std::vector<double> rounded(num_int), weights(10, 1.0);
    dist = lp.costs;
    int result = -9, warn = 0;
    ASSERT_EQ(bnbheu_pump_round(&ctx, &point, nullptr, nullptr, rounded.data(), lp.costs.data(),
                                dist.data(), nullptr, 1, 0, 1, 0, 0, -1, ctx.work.work_i_len,
                                ctx.work.work_d_len, ctx.work.work_i.data(), ctx.work.work_d.data(),
                                col_list.data(), &result, 0, nullptr, nullptr, &warn),
              0);
    for (int iter = 0; iter < 30 && result != kPumpRoundIntegral; ++iter) {
      bnbheu_pump_round_point(&ctx, point.x.data(), rounded.data(), 0, 0.49999999, 0, nullptr,
                              nullptr, nullptr);
      double a = 0, d = 0;
      if (bnbheu_pump_cycle_check(&ctx, &store, rounded.data(), 0, 0, &a, &d, key_work.data(), 0) >
          0)
        bnbheu_pump_flip(&ctx, rounded.data(), point.x.data(), weights.data(), &marks, cand.data(),
                         state.data(), 10 + bnb_random_next(&ctx.random) % 21, 0, iter);
      std::vector<double> by_column(10, 0);
      for (int p = 0; p < num_int; ++p) by_column[ctx.ipdata.int_col_list[p]] = rounded[p];
      ASSERT_EQ(round(by_column, &result), 0);
    }
    bnbheu_cycle_store_free(&store);
    ASSERT_LT(ctx.incumbent.incumbent_obj, 1e30);
    EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
  }
}

// An infeasible model ends the round with the relaxation's verdict and nothing offered.
TEST_F(PumpRoundTest, AnInfeasibleRelaxationEndsTheRound) {
  use(DenseLp{{{1, 1}}, "G", {3}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"});
  int result = 0;
  ASSERT_EQ(round({1, 1}, &result), 0);
  EXPECT_EQ(result, kPumpRoundInfeasible);
  EXPECT_EQ(ctx.incumbent.incumbent_obj, 1e30);
}

// The pumps run at the root, whose method rule would solve every round by the root's method (the
// dual simplex asked for here): a round solves by the pump method where one is set; with none, by
// the root's method at the root and the primal simplex in the tree; the phase is back afterwards.
TEST_F(PumpRoundTest, ARoundAtTheRootSolvesByThePumpMethod) {
  struct Case {
    int phase, fp_opt_method, method;
  };
  const Case cases[] = {
      {kSolvePhaseRootResolve, 0, 2},
      {kSolvePhaseRootResolve, 1, 1},
      {kSolvePhaseRootResolve, 2, 2},
      {kSolvePhaseRootFirst, 0, 2},
      {kSolvePhaseRootFirst, 1, 1},
      {kSolvePhaseTree, 0, 1},
      {kSolvePhaseTree, 2, 2},
  };
  use(random_covering(3, 6, 8));
  ctx.relax.topopt = 2;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << ", pump method " << c.fp_opt_method);
    ctx.relax.solve_phase = c.phase;
    ctx.settings.fp_opt_method = c.fp_opt_method;
    ctx.relax.last_relax_method = 0;
    int result = -9;
    ASSERT_EQ(round(std::vector<double>(8, 1), &result), 0);
    EXPECT_EQ(ctx.relax.last_relax_method, c.method);
    EXPECT_EQ(ctx.relax.solve_phase, c.phase);
  }
}

// A round stopped by its time limit gives the relaxation settings back all the same.
TEST_F(PumpRoundTest, ATimeLimitStopKeepsTheSettings) {
  use(random_covering(5, 6, 8));
  const int reopt = ctx.relax.reopt;
  const double opt_tol = ctx.settings.lp_opt_tol, request_tol = ctx.relax.request.opt_tol;
  const std::vector<double> r = by_position(std::vector<double>(8, 1));
  int result = 0, warn = 0;
  // The solve's clock counts milliseconds: without a wait the round could start within the
  // millisecond of the set-up, with its tiny limit not yet passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const int rc = bnbheu_pump_round(
      &ctx, &point, nullptr, nullptr, r.data(), lp.costs.data(), dist.data(), nullptr, 1, 0, 1, 0,
      1, 1e-12, ctx.work.work_i_len, ctx.work.work_d_len, ctx.work.work_i.data(),
      ctx.work.work_d.data(), col_list.data(), &result, 0, nullptr, nullptr, &warn);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(result, kPumpRoundTimeLimit);
  EXPECT_EQ(ctx.relax.reopt, reopt);
  EXPECT_EQ(ctx.settings.lp_opt_tol, opt_tol);
  EXPECT_EQ(ctx.relax.request.opt_tol, request_tol);
  EXPECT_EQ(ctx.incumbent.incumbent_obj, 1e30);
}

// The objective cut widened by an auxiliary column measures the effective value in both senses:
// the auxiliary column's coefficient is the negated coefficient of its integer column.
TEST_F(PumpRoundTest, ObjectiveCutTakesTheAuxiliaryColumns) {
  const DenseLp base{{{2, 1}}, "G", {5}, {1, 1}, {0, 0}, {10, 1}, 1, "IB"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense);
    use(sense > 0 ? base : maximisation_twin(base));
    const MipModelEdits edits{&ZKaddVariables, &ZKaddConstraints, &ZKdeleteVariables,
                              &ZKdeleteConstraints, &ZKsolveMIP};
    PumpAuxColumns aux;
    bnbheu_pump_aux_init(&ctx, &aux);
    aux.edits = &edits;
    ctx.incumbent.incumbent_obj = 20;
    ctx.bounds.best_bound = -1;
    PumpCutInfo cut;
    std::vector<int> cols(2);
    std::vector<double> coefs(2);
    double rhs = 0;
    ASSERT_EQ(bnbheu_add_objective_cut(&ctx, &cut, &rhs, lp.costs.data(), cols.data(), coefs.data(),
                                       0.5, 0),
              0);
    ASSERT_EQ(cut.objective_cut, 0);
    const std::vector<double> r = by_position({4, 1});
    const std::vector<double> weights(2, 1.0);
    int result = -9, warn = 0;
    ASSERT_EQ(bnbheu_pump_round(&ctx, &point, &aux, &cut, r.data(), lp.costs.data(), dist.data(),
                                weights.data(), 1, 0, 1, 1, 1, -1, ctx.work.work_i_len,
                                ctx.work.work_d_len, ctx.work.work_i.data(), ctx.work.work_d.data(),
                                col_list.data(), &result, 0, nullptr, nullptr, &warn),
              0);
    EXPECT_EQ(cut.aux_in_cut, 1);
    int length = 0;
    int *cc = nullptr;
    double *cv = nullptr;
    double stored_rhs = 0;
    cutpool_get_cut(model, 0, nullptr, nullptr, nullptr, &length, &cc, &cv, &stored_rhs);
    EXPECT_DOUBLE_EQ(stored_rhs, rhs);
    std::vector<double> row(3, 0);
    for (int k = 0; k < length; ++k) row[cc[k]] += cv[k];
    EXPECT_EQ(row[0], ctx.lpdata.obj_sign * lp.costs[0]);
    EXPECT_EQ(row[2], -row[0]) << "x0 - a is the effective value";
    const int aux_col = 2;
    ASSERT_EQ(ZKdeleteVariables(model, 1, &aux_col), 0);
  }
}

}  // namespace
