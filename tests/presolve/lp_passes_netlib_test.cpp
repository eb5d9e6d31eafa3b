// The presolve driver with its row, column, bound, dual and duplicate passes on the public netlib
// LPs: the model the passes leave behind, solved by our simplex, reaches the published optimum,
// and the counts, column states and records the passes kept agree with the matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/stack_records.h"
#include "tests/support/public_lps.h"

namespace {

// What the builder saw of the working copy at the end of the passes.
struct Remaining {
  bool built = false;
  int rows = 0, cols = 0, nnz = 0;
  int counted_rows = 0, counted_cols = 0, counted_nnz = 0;
  int bad_states = 0, bad_terms = 0;
  int solve_rc = -1, solve_status = -1;
  double objective = 0;
  std::vector<int> kinds;
};
Remaining g_remaining;
SolverEnv *g_env = nullptr;

char row_type(int sense) {
  switch (sense) {
    case kSenseLess:
      return 'L';
    case kSenseGreater:
      return 'G';
    case kSenseFree:
      return 'N';
    default:
      return 'E';
  }
}

// Builds the LP of the live rows and columns, checks the bookkeeping against it and solves it.
int solve_remaining(LpPresolveContext *ctx, PresolveCounters *counters, SolverModel **reduced) {
  *reduced = nullptr;
  Remaining &out = g_remaining;
  out.built = true;
  const BbLpData &lp = ctx->lp;
  std::vector<int> row_map(lp.row_count, -1), live_in_row(lp.row_count, 0);
  std::string types;
  std::vector<double> rhs;
  for (int i = 0; i < lp.row_count; ++i) {
    if (lp.row_flags[i] & kRowIgnored) continue;
    row_map[i] = out.rows++;
    types += row_type(lp.row_sense[i]);
    rhs.push_back(ctx->rhs[i]);
  }
  std::vector<int> begins{0}, lengths, rows;
  std::vector<double> values, costs, lower, upper;
  for (int j = 0; j < lp.col_count; ++j) {
    if (ctx->col_status[j] < 0) continue;
    ++out.cols;
    const int before = static_cast<int>(rows.size());
    lp_pass::for_column(ctx, j, [&](int i, double v) {
      rows.push_back(row_map[i]);
      values.push_back(v);
      ++live_in_row[i];
    });
    const int length = static_cast<int>(rows.size()) - before;
    if (length != ctx->col_status[j]) ++out.bad_states;
    lengths.push_back(length);
    begins.push_back(static_cast<int>(rows.size()));
    costs.push_back(ctx->costs[j]);
    lower.push_back(ctx->lower[j]);
    upper.push_back(ctx->upper[j]);
  }
  out.nnz = static_cast<int>(rows.size());
  for (int i = 0; i < lp.row_count; ++i)
    if (row_map[i] >= 0 && lp.row_sense[i] != kSenseFree &&
        lp_pass::column_terms(ctx, i) != live_in_row[i])
      ++out.bad_terms;
  out.counted_rows = counters->rows;
  out.counted_cols = counters->cols;
  out.counted_nnz = counters->nnz;
  out.kinds = record_kinds(*ctx->stack);

  int error = 0;
  SolverModel *m = ZKcreateModel(g_env, &error);
  if (!m) return 3;
  m->lp_params->lp_prelevel = 0;  // the remaining model is solved as the passes left it
  if (ZKloadLPData(m, out.rows, out.cols, lp.obj_sense, lp.obj_constant, costs.data(), rhs.data(),
                   types.data(), out.nnz, begins.data(), lengths.data(), values.data(), rows.data(),
                   lower.data(), upper.data()) == 0) {
    out.solve_rc = ZKoptimize(m, 2, &out.solve_status);
    if (m->lp_solution) out.objective = m->lp_solution->pobj;
  }
  ZKdeleteModel(&m);
  return 0;
}

struct BoundVariant {
  const char *name;
  // 1: columns forced by their rows; 2: forcing rows; 0: forcing rows with the optimal basis
  // of a first solve carried along (basic columns stay).
  int basis_mode;
};
constexpr BoundVariant kVariants[] = {
    {"forced_columns", 1}, {"forcing_rows", 2}, {"start_basis", 0}};

struct NetlibPresolve : PublicLpFixture,
                        ::testing::WithParamInterface<std::tuple<NetlibLp, BoundVariant>> {
  void SetUp() override {
    PublicLpFixture::SetUp();
    passes = genpre_passes();
    passes.build_reduced_model = solve_remaining;
    genpre_set_passes(&passes);
    g_remaining = Remaining{};
  }
  void TearDown() override {
    genpre_set_passes(nullptr);
    mippresl_free_stack(&stack);
    PublicLpFixture::TearDown();
  }
  GenprePasses passes{};
  PresolveStack stack{};
};

TEST_P(NetlibPresolve, ReducedModelKeepsTheOptimum) {
  const auto &[lp, variant] = GetParam();
  read(lp.file);
  if (variant.basis_mode == 0) {
    model->lp_params->lp_prelevel = 0;  // the basis comes from a solve of the whole model
    ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  }
  g_env = env;
  SolverModel *reduced = nullptr;
  int status = -9;
  const int level = kPassSingletons | kPassBounds | kPassDualBounds | kPassElimination |
                    kPassDuplicateColumns | kPassDuplicateRows;
  ASSERT_EQ(genpre_presolve(model, &reduced, &stack, level, 1000, 0, -1, &status,
                            variant.basis_mode, 0, 1),
            0);
  EXPECT_EQ(status, kPresolveNoModel);  // the builder is the test's
  ASSERT_TRUE(g_remaining.built) << "the passes removed nothing";
  const Remaining &r = g_remaining;
  EXPECT_LT(r.rows + r.cols, model->num_rows + model->num_cols);
  EXPECT_EQ(r.counted_rows, r.rows);
  EXPECT_EQ(r.counted_cols, r.cols);
  EXPECT_EQ(r.counted_nnz, r.nnz);
  EXPECT_EQ(r.bad_states, 0);
  EXPECT_EQ(r.bad_terms, 0);
  EXPECT_FALSE(r.kinds.empty());
  ASSERT_EQ(r.solve_rc, 0);
  EXPECT_TRUE(r.solve_status == kSolStatusBasicOptimal || r.solve_status == kSolStatusOptimal)
      << r.solve_status;
  EXPECT_NEAR(r.objective, lp.optimum, 1e-6 * (1 + std::fabs(lp.optimum)));
}

INSTANTIATE_TEST_SUITE_P(Netlib, NetlibPresolve,
                         ::testing::Combine(::testing::ValuesIn(kNetlib),
                                            ::testing::ValuesIn(kVariants)),
                         zktest::ParamName());

}  // namespace
