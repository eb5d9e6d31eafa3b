// The general-integer pump loop and its hand-over from the objective pump: on random small MIPs
// with general integers every incumbent it makes holds the model, and the model has its columns
// and bounds back after the loop (the objective, cuts and basis too after the objective pump); an
// integral first point ends the loop unless its rules let it go on; the MIP time limit ends both
// pumps with 2017; the progress record shows a running pump; and whole searches with the pump end
// at the enumerated optimum in both senses.
#include "mip/heuristics/general_pump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "mip/context/relaxation_snapshot.h"
#include "mip/context/sets_rewrite.h"
#include "mip/heuristics/objective_pump.h"
#include "mip/heuristics/pump_cuts.h"
#include "mip/heuristics/pump_rounding.h"
#include "mip/heuristics/pump_visit_store.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip/root_pump_fixture.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits{&ZKaddVariables, &ZKaddConstraints, &ZKdeleteVariables,
                           &ZKdeleteConstraints, &ZKsolveMIP};

// `generals` integer columns over 0..4 and `binaries` 0-1 columns in `rows` rows of three to
// five entries (coefficients -3..3 without 0); each right-hand side lies around the activity of
// a random integer point, so most models are feasible; costs -4..5.
DenseLp random_general_mip(uint32_t seed, int rows, int generals, int binaries) {
  uint32_t state = seed * 2654435761u + 7u;
  const auto draw = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  const int n = generals + binaries;
  DenseLp m;
  for (int j = 0; j < n; ++j) {
    m.costs.push_back(draw(10) - 4);
    m.lower.push_back(0);
    m.upper.push_back(j < generals ? 4 : 1);
    m.var_types += j < generals ? 'I' : 'B';
  }
  std::vector<double> x(n);
  for (int j = 0; j < n; ++j) x[j] = draw(static_cast<int>(m.upper[j]) + 1);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> row(n, 0);
    const int len = 3 + draw(3);
    for (int t = 0; t < len; ++t) {
      const int c = draw(6) - 3;
      row[draw(n)] = c >= 0 ? c + 1 : c;
    }
    double act = 0;
    for (int j = 0; j < n; ++j) act += row[j] * x[j];
    const int kind = draw(5);
    m.types += kind == 0 ? 'E' : (kind % 2 ? 'L' : 'G');
    m.rhs.push_back(kind == 0 ? act : act + (kind % 2 ? draw(3) : -draw(3)));
    m.a.push_back(row);
  }
  return m;
}

struct GeneralPumpTest : RootPumpFixture {
  std::vector<double> rounded, next, dist, weights;
  std::vector<int> col_list, flip_counts;
  PumpRowMarks marks;
  PumpVisitStore store;
  RelaxationSnapshot point;
  PumpCutInfo cut;

  // The model with its root relaxation solved and the loop's arrays, as the objective pump hands
  // them over: the relaxation's point is the loop's first point.
  void prepare(const DenseLp &m) {
    ASSERT_NO_FATAL_FAILURE(use(m));
    ASSERT_NO_FATAL_FAILURE(solve_root());
    ctx.hooks.model_edits = &kEdits;
    ctx.settings.fp_mode = 1;
    const int n = ctx.lpdata.col_count, k = ctx.ipdata.int_col_count;
    rounded.assign(k, 0);
    next.assign(k, 0);
    dist.assign(n, 0);
    weights.assign(n, 1.0);
    col_list.resize(n);
    std::iota(col_list.begin(), col_list.end(), 0);
    flip_counts.assign(n, 0);
    bnbheu_pump_row_marks_init(&marks, ctx.lpdata.row_count);
    bnbheu_cycle_store_free(&store);
    ASSERT_EQ(bnbheu_cycle_store_create(&store, 100, bnbheu_cycle_store_entry_capacity(k)), 1);
    bnb_snapshot_free(&point);
    ASSERT_EQ(bnb_snapshot_create(&point, model->num_cols, model->num_rows, 0), 0);
    std::copy(ctx.relax.snapshot.x.begin(), ctx.relax.snapshot.x.begin() + n, point.x.begin());
    cut = PumpCutInfo{};
  }
  void TearDown() override {
    bnbheu_cycle_store_free(&store);
    bnb_snapshot_free(&point);
    RootPumpFixture::TearDown();
  }
  // The loop with the problem objective as costs; returns its error.
  int loop(const PumpLoopSettings &s, double time_limit = -1) {
    PumpLoopArrays a;
    a.rounded = rounded.data();
    a.next_rounded = next.data();
    a.costs = lp.costs.data();
    a.dist_costs = dist.data();
    a.weights = weights.data();
    a.row_marks = &marks;
    a.col_list = col_list.data();
    a.flip_counts = flip_counts.data();
    int err = -1;
    EXPECT_EQ(bnbheu_pump_loop(&ctx, &err, time_limit, &store, &point, a, &cut, s), 0);
    return err;
  }
  void expect_incumbent_holds() {
    if (ctx.outcome.mip_status != 3) return;
    EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
    EXPECT_NEAR(ctx.incumbent.incumbent_user_obj, dense_objective(lp, ctx.incumbent.incumbent_x),
                1e-6);
  }
};

PumpLoopSettings searching_settings(int stop_mode) {
  PumpLoopSettings s;
  s.iter_limit = 40;
  s.success_window = 5;
  s.gamma = 0.01;
  s.alpha = 0.9;
  s.alpha_decay = 0.9;
  s.stop_mode = stop_mode;
  return s;
}

// The columns and bounds of a model, which the loop must give back.
struct Shape {
  int cols = 0;
  std::vector<double> lower, upper;
  bool operator==(const Shape &) const = default;
};

Shape shape_of(const SolverModel *m) {
  return Shape{m->num_cols, {m->lower, m->lower + m->num_cols}, {m->upper, m->upper + m->num_cols}};
}

TEST_F(GeneralPumpTest, IncumbentsHoldTheModelAndColumnsAndBoundsComeBack) {
  int found = 0, solves = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (const int stop_mode : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " stop mode " << stop_mode);
      const DenseLp m = random_general_mip(seed, 5, 5, seed % 3);
      ASSERT_NO_FATAL_FAILURE(prepare(seed % 2 ? m : maximisation_twin(m)));
      const Shape before = shape_of(model);
      int cuts_before = 0;
      cutpool_get_status(model, &cuts_before, nullptr);
      const int lps = ctx.stats.lp_count;
      ASSERT_EQ(loop(searching_settings(stop_mode)), 0);
      solves += ctx.stats.lp_count - lps;
      EXPECT_TRUE(shape_of(model) == before);
      int cuts = 0;
      cutpool_get_status(model, &cuts, nullptr);
      EXPECT_EQ(cuts, cuts_before + (cut.objective_cut >= 0 ? 1 : 0));
      if (cut.objective_cut >= 0) {
        int length = 0;
        int *cols = nullptr;
        double *coefs = nullptr;
        double rhs = 0;
        cutpool_get_cut(model, cut.objective_cut, nullptr, nullptr, nullptr, &length, &cols,
                        &coefs, &rhs);
        EXPECT_DOUBLE_EQ(rhs, cut.cut_rhs);
        for (int k = 0; k < length; ++k) EXPECT_LT(cols[k], ctx.lpdata.col_count);
      }
      found += ctx.outcome.mip_status == 3;
      expect_incumbent_holds();
    }
  }
  EXPECT_GT(found, 40);
  EXPECT_GT(solves, 160);
}

// A first round whose point is integral ends the loop when neither the objective's step nor
// gamma lets it look for a better point, or when no round may follow a point found.
TEST_F(GeneralPumpTest, AnIntegralFirstPointEndsTheLoopUnlessItMayGoOn) {
  // The relaxation's optimum (3, 0) is integral: the first distance relaxation returns it.
  const DenseLp m{{{1, 1}}, "G", {3}, {1, 2}, {0, 0}, {5, 5}, 1, "II"};
  struct Case {
    double gamma;
    int window;
    bool one_round;
  };
  for (const Case c : {Case{0, 5, true}, Case{0.01, 0, true}, Case{0.01, 5, false}}) {
    SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " window " << c.window);
    ASSERT_NO_FATAL_FAILURE(prepare(m));
    PumpLoopSettings s = searching_settings(1);
    s.gamma = c.gamma;
    s.success_window = c.window;
    const int lps = ctx.stats.lp_count;
    ASSERT_EQ(loop(s), 0);
    EXPECT_EQ(ctx.outcome.mip_status, 3);
    EXPECT_EQ(ctx.incumbent.incumbent_user_obj, 3);
    if (c.one_round)
      EXPECT_EQ(ctx.stats.lp_count - lps, 1);
    else
      EXPECT_GT(ctx.stats.lp_count - lps, 1);
  }
}

// Without binaries the objective pump has no binary stage: the general loop pumps the model,
// and afterwards the objective, bounds, cut pool and basis are as before.
TEST_F(GeneralPumpTest, TheObjectivePumpHandsAModelWithoutBinariesToTheLoop) {
  int found = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp m = random_general_mip(seed, 6, 6, 0);
    ASSERT_NO_FATAL_FAILURE(prepare(seed % 2 ? m : maximisation_twin(m)));
    ctx.settings.fp_itr_limit = 40;
    const ModelPrint before = print_of(model);
    const int lps = ctx.stats.lp_count;
    int flag = -1;
    const int variant = seed % 4 < 2 ? kObjectivePumpDriver : kObjectivePumpFromRoot;
    ASSERT_EQ(bnbheu_objective_pump(&ctx, &flag, nullptr, -1, -1, variant, 0, 0, nullptr), 0);
    EXPECT_GT(ctx.stats.lp_count, lps);
    EXPECT_TRUE(print_of(model) == before);
    found += ctx.outcome.mip_status == 3;
    expect_incumbent_holds();
  }
  EXPECT_GT(found, 12);
}

// Four general columns whose first two can meet 2 x0 + 2 x1 = 5 only between integers, so no
// round ends a pump with a point, and `binaries` 0-1 columns covering a row with the others.
DenseLp no_integer_point(int binaries) {
  const int n = 4 + binaries;
  DenseLp m;
  m.a.assign(2, std::vector<double>(n, 0));
  m.a[0][0] = m.a[0][1] = 2;
  for (int j = 2; j < n; ++j) m.a[1][j] = 1;
  m.types = "EG";
  m.rhs = {5, 2};
  for (int j = 0; j < n; ++j) {
    m.costs.push_back(1 + j % 3);
    m.lower.push_back(0);
    m.upper.push_back(j < 4 ? 4 : 1);
    m.var_types += j < 4 ? 'I' : 'B';
  }
  return m;
}

// A MIP time limit that has run out (0 s: every elapsed time reaches it, whatever the load) ends
// both pumps at their first check with 2017; the objective pump gives the model back.
TEST_F(GeneralPumpTest, TheMipTimeLimitEndsBothPumpsWith2017) {
  for (const int binaries : {0, 6}) {
    SCOPED_TRACE(binaries);
    for (const bool whole_run : {true, false}) {
      ASSERT_NO_FATAL_FAILURE(prepare(no_integer_point(binaries)));
      ctx.settings.has_time_limit = 1;
      ctx.settings.timlim = 0;
      ctx.settings.fp_itr_limit = 40;
      const ModelPrint before = print_of(model);
      int flag = -1;
      const int rc = whole_run ? bnbheu_objective_pump(&ctx, &flag, nullptr, -1, -1,
                                                       kObjectivePumpDriver, 0, 0, nullptr)
                               : loop(searching_settings(1));
      EXPECT_EQ(rc, ZKERR_TIME_LIMIT) << (whole_run ? "objective pump" : "loop");
      EXPECT_EQ(model->num_cols, ctx.lpdata.col_count);
      if (whole_run) {
        EXPECT_TRUE(print_of(model) == before);
      }
    }
  }
}

// What the progress callback saw of the pump's marks in the MIP progress record.
struct SeenMarks {
  bool active = false, waiting = false;
};

int watch_marks(SolverModel *m, int, void *data) {
  auto *seen = static_cast<SeenMarks *>(data);
  if (m->mip_solution->extra_ints[0] == 1) seen->active = true;
  if (m->mip_solution->new_ip_sol == 12) seen->waiting = true;
  return 0;
}

TEST_F(GeneralPumpTest, TheProgressRecordShowsARunningPump) {
  ASSERT_NO_FATAL_FAILURE(prepare(random_general_mip(5, 6, 4, 6)));
  ctx.settings.fp_itr_limit = 20;
  SeenMarks seen;
  model->progress_cb = &watch_marks;
  model->progress_cb_data = &seen;
  model->lp_params->callbackfreq = 0;
  int flag = -1;
  ASSERT_EQ(
      bnbheu_objective_pump(&ctx, &flag, nullptr, -1, -1, kObjectivePumpDriver, 0, 0, nullptr), 0);
  model->progress_cb = nullptr;
  EXPECT_TRUE(seen.active);
  EXPECT_TRUE(seen.waiting);
  EXPECT_EQ(model->mip_solution->extra_ints[0], 0);
  EXPECT_EQ(ctx.progress.in_pump, 0);
  EXPECT_EQ(tstamp_centiseconds(model->mip_solution->heu_time),
            tstamp_centiseconds(ctx.stats.heuristic_time));
}

// Whole searches with the pumps on, root cuts off (so the root heuristics do the early work),
// against enumeration, each model also as its maximisation twin.
struct GeneralPumpSearch : PresolveLevelSolve, testing::WithParamInterface<int> {};

TEST_P(GeneralPumpSearch, EndsAtTheEnumeratedOptimum) {
  const auto first = static_cast<uint32_t>(10 * GetParam() + 1);
  for (uint32_t seed = first; seed < first + 10; ++seed) {
    const DenseLp base = random_general_mip(seed, 6, 6, 2 + seed % 3);
    for (const DenseLp &m : {base, maximisation_twin(base)}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " sense " << m.sense);
      const double best = enumerated_optimum(m, m.lower, m.upper);
      fresh();
      load_dense_lp(model, m);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_FP_MODE, 1), 0);
      int status = 0;
      ASSERT_EQ(ZKsolveMIP(model, &status), 0);
      if (best >= 1e30) {
        EXPECT_NE(status, 1);
        continue;
      }
      ASSERT_EQ(status, 1);
      double objective = 0;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
      EXPECT_NEAR(objective * m.sense, best, 1e-6 * (1 + std::fabs(best)));
      std::vector<double> x(m.costs.size());
      ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
      EXPECT_TRUE(dense_feasible(m, x));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneralPumpSearch, testing::Range(0, 4));

}  // namespace
