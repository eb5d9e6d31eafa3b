// The LP presolve on models with quadratic terms: the reduced model folds the terms of removed
// columns, new objective terms merge into the kept ones, and the postsolve gives the quadratic
// model's reduced costs and objectives, so that a convex QP solved through the presolve has the
// optimum of the direct solve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/lp_postsolve.h"
#include "presolve/lp_presolve.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/lp_quadratic_terms.h"
#include "presolve/presolve_stack.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr int kLevel = 126;

struct Terms {
  std::vector<int> rows, cols1, cols2;
  std::vector<double> values;
};

void load_terms(SolverModel *model, const Terms &t) {
  ASSERT_EQ(ZKloadQCData(model, static_cast<int>(t.values.size()), t.rows.data(), t.cols1.data(),
                         t.cols2.data(), t.values.data()),
            0);
}

Terms model_terms(SolverModel *model) {
  Terms t;
  const int n = model->qc_nz;
  t.rows.resize(n);
  t.cols1.resize(n);
  t.cols2.resize(n);
  t.values.resize(n);
  EXPECT_EQ(ZKgetQCData(model, t.rows.data(), t.cols1.data(), t.cols2.data(), t.values.data()), 0);
  return t;
}

// The coefficient of column j in row i of a loaded model, 0 when it has no entry there.
double entry(const SolverModel *m, int i, int j) {
  const int begin = m->col_begin[j];
  const int end = m->col_len ? begin + m->col_len[j] : m->col_begin[j + 1];
  for (int p = begin; p < end; ++p)
    if (m->a_rows[p] == i) return m->a_values[p];
  return 0;
}

struct QuadraticPresolve : ModelFixture {
  void TearDown() override {
    mippresl_free_stack(&stack);
    if (reduced) ZKdeleteModel(&reduced);
    ModelFixture::TearDown();
  }
  int presolve(SolverModel *m) {
    return genpre_presolve(m, &reduced, &stack, kLevel, 1000, 0, -1, &status, 2, 0, 0);
  }
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
  int status = -9;
};

TEST_F(QuadraticPresolve, TermsOfFixedColumnsFoldIntoConstantCostsRightHandSidesAndEntries) {
  // Columns x0 fixed at 2, x1 fixed at 3, x2 and x3 in [0, 10]; costs all 1.
  // r0: x0 + x2 + 2 x3 >= 5; r1: x1 + x2 + x3 + (2 x1 x3 + x0^2 / 2) <= 20.
  // Objective terms: 4 x0^2 / 2 (adds 8), 1.5 x1 x2 (cost of x2 += 4.5), 0.5 x0 x1 (adds 3),
  // x2 x3 and 2 x3^2 / 2 kept.
  DenseLp lp{
      {{1, 0, 1, 2}, {0, 1, 1, 1}}, "GL", {5, 20}, {1, 1, 1, 1}, {2, 3, 0, 0}, {2, 3, 10, 10}};
  load_dense_lp(model, lp);
  load_terms(model, {{-1, -1, -1, -1, -1, 1, 1},
                     {0, 1, 0, 2, 3, 1, 0},
                     {0, 2, 1, 3, 3, 3, 0},
                     {4, 1.5, 0.5, 1, 2, 2, 1}});
  double start[] = {2, 3, 7, 8};
  ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
  ASSERT_EQ(presolve(model), 0);
  ASSERT_EQ(status, kPresolveReduced);
  ASSERT_NE(reduced, nullptr);
  ASSERT_EQ(reduced->num_cols, 2);
  ASSERT_EQ(reduced->num_rows, 2);
  EXPECT_DOUBLE_EQ(reduced->obj_const, 2 + 3 + 8 + 3);
  EXPECT_DOUBLE_EQ(reduced->obj_coef[0], 5.5);
  EXPECT_DOUBLE_EQ(reduced->obj_coef[1], 1);
  EXPECT_DOUBLE_EQ(reduced->rhs[0], 3);
  // The row loses x1's linear part 3 and x0^2 / 2 = 2; x1 x3 becomes the entry 6 of x3.
  EXPECT_DOUBLE_EQ(reduced->rhs[1], 15);
  EXPECT_DOUBLE_EQ(entry(reduced, 1, 0), 1);
  EXPECT_DOUBLE_EQ(entry(reduced, 1, 1), 7);
  const Terms t = model_terms(reduced);
  EXPECT_EQ(t.rows, (std::vector<int>{-1, -1}));
  EXPECT_EQ(t.cols1, (std::vector<int>{0, 1}));
  EXPECT_EQ(t.cols2, (std::vector<int>{1, 1}));
  EXPECT_EQ(t.values, (std::vector<double>{1, 2}));
  // The start point is carried to the kept columns.
  ASSERT_NE(reduced->start_point, nullptr);
  EXPECT_EQ(reduced->start_point[0], 7);
  EXPECT_EQ(reduced->start_point[1], 8);
}

TEST_F(QuadraticPresolve, AModelWhoseColumnsAreAllFixedIsSettledWithItsQuadraticObjective) {
  // min x0 + 4 x0^2 / 2 + x0 x1 with x0 fixed at 2 and x1 at -1: 2 + 8 - 2 = 8.
  DenseLp lp{{{1, 1}}, "L", {5}, {1, 0}, {2, -1}, {2, -1}};
  load_dense_lp(model, lp);
  load_terms(model, {{-1, -1}, {0, 0}, {0, 1}, {4, 1}});
  ASSERT_EQ(presolve(model), 0);
  ASSERT_EQ(status, kPresolveSolved);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_DOUBLE_EQ(stack.solved_objective, 8);
  ASSERT_EQ(genpre_postsolve(nullptr, model, &stack, 0), 0);
  EXPECT_DOUBLE_EQ(model->lp_solution->pobj, 8);
  // d = c + Q x: 1 + 4 * 2 + (-1) for x0, 2 for x1.
  EXPECT_DOUBLE_EQ(model->lp_solution->dj[0], 8);
  EXPECT_DOUBLE_EQ(model->lp_solution->dj[1], 2);
}

// A convex QP with a fixed column in an objective term, a singleton row and a quadratic row:
// min (x0 - 1)^2 + (x1 - 2)^2 + (x2 - 3)^2 + x0 x3 + x3^2 + x3, x3 fixed at 1;
// x0 + x1 + x2 <= 4, x1 <= 1.5 as a row, x0^2 / 2 + x2 <= 3.
void load_convex_qp(SolverModel *m, int sense = 1) {
  DenseLp lp{{{1, 1, 1, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
             "LLL",
             {4, 1.5, 3},
             {-2, -4, -6, 1},
             {-10, -10, -10, 1},
             {10, 10, 10, 1}};
  lp.sense = sense;
  if (sense < 0)
    for (double &c : lp.costs) c = -c;
  load_dense_lp(m, lp);
  const double s = sense;
  load_terms(m, {{-1, -1, -1, -1, -1, 2},
                 {0, 1, 2, 0, 3, 0},
                 {0, 1, 2, 3, 3, 0},
                 {2 * s, 2 * s, 2 * s, s, 2 * s, 1}});
}

struct Solution {
  std::vector<double> x, y, d;
  double objective = 0;
};

Solution solution_of(const SolverModel *m) {
  const LpSolution *s = m->lp_solution;
  Solution out;
  out.x.assign(s->x, s->x + m->num_cols);
  out.y.assign(s->y, s->y + m->num_rows);
  out.d.assign(s->dj, s->dj + m->num_cols);
  out.objective = s->pobj;
  return out;
}

void expect_near(const std::vector<double> &a, const std::vector<double> &b, double tol,
                 const char *what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " " << k;
}

TEST_F(QuadraticPresolve, AConvexQpSolvedThroughThePresolveHasTheDirectOptimum) {
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense);
    fresh();
    load_convex_qp(model, sense);
    int error = 0;
    SolverModel *direct = ZKcreateModel(env, &error);
    ASSERT_NE(direct, nullptr);
    load_convex_qp(direct, sense);
    ASSERT_EQ(ZKsetModelIntParameter(direct, ZK_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(ZKoptimize(direct, 3, nullptr), 0);
    const Solution want = solution_of(direct);
    ZKdeleteModel(&direct);

    mippresl_free_stack(&stack);
    stack = PresolveStack{};
    ASSERT_EQ(presolve(model), 0);
    ASSERT_EQ(status, kPresolveReduced);
    ASSERT_NE(reduced, nullptr);
    EXPECT_LT(reduced->num_cols, 4);
    EXPECT_GT(reduced->qc_nz, 0);
    reduced->lp_params->lp_prelevel = 0;
    const int rc = ZKoptimize(reduced, 3, nullptr);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(genpre_postsolve(reduced, model, &stack, rc), 0);
    ZKdeleteModel(&reduced);
    const Solution got = solution_of(model);
    EXPECT_NEAR(got.objective, want.objective, 1e-6);
    expect_near(got.x, want.x, 1e-5, "x");
    expect_near(got.y, want.y, 1e-5, "y");
    expect_near(got.d, want.d, 1e-5, "d");
  }
}

// ---- Merge of new objective terms ----------------------------------------------------------

struct MergeCase {
  const char *name;
  QuadEntries entries;
  QuadTermList terms;
  int result;
  QuadEntries want;
};

TEST(QuadraticTermMerge, NewTermsAddToTheirPairOrJoinTheObjectiveBlock) {
  // Working-copy columns 0..4; column 2 was removed, the others are reduced 0..3.
  const int32_t col_map[] = {0, 1, -1, 2, 3};
  const QuadEntries base{{-1, -1, 0}, {0, 1, 0}, {1, 2, 3}, {1, 2, 5}};
  const std::vector<MergeCase> cases = {
      {"an existing pair adds its value",
       base,
       {{0}, {1}, {0.5}},
       1,
       {{-1, -1, 0}, {0, 1, 0}, {1, 2, 3}, {1.5, 2, 5}}},
      {"the pair in either order",
       base,
       {{3}, {1}, {1}},
       1,
       {{-1, -1, 0}, {0, 1, 0}, {1, 2, 3}, {1, 3, 5}}},
      {"a new pair goes ahead of the row entries, equal new pairs summed",
       base,
       {{0, 0}, {4, 4}, {2, 3}},
       1,
       {{-1, -1, -1, 0}, {0, 1, 0, 0}, {1, 2, 3, 3}, {1, 2, 5, 5}}},
      {"a removed column refuses the merge", base, {{0, 2}, {1, 3}, {1, 1}}, 0, base},
      {"no objective entries",
       {{0}, {0}, {3}, {5}},
       {{1}, {1}, {4}},
       1,
       {{-1, 0}, {1, 0}, {1, 3}, {4, 5}}},
  };
  for (const MergeCase &c : cases) {
    SCOPED_TRACE(c.name);
    QuadEntries e = c.entries;
    EXPECT_EQ(genpre_merge_quadratic_terms(&e, c.terms, col_map), c.result);
    EXPECT_EQ(e.rows, c.want.rows);
    EXPECT_EQ(e.cols1, c.want.cols1);
    EXPECT_EQ(e.cols2, c.want.cols2);
    EXPECT_EQ(e.values, c.want.values);
  }
}

}  // namespace

// ---- Substitution of a column through its equation -----------------------------------------

struct SubstitutionCase {
  const char *name;
  DenseLp lp;
  Terms terms;
  int status;
  int reduced_cols;
  Terms reduced_terms;  // when reduced
  std::vector<double> reduced_costs;
};

// min x0^2 / 2 + x0 x1 (x0 the partner p, x1 the column j), both free.
DenseLp pair_lp(double partner_coef) {
  return {{{partner_coef, 1}}, "E", {4}, {0, 0}, {-1e30, -1e30}, {1e30, 1e30}};
}
const Terms kPairTerms{{-1, -1}, {0, 0}, {0, 1}, {1, 1}};

TEST_F(QuadraticPresolve, AColumnIsSubstitutedThroughItsEquationOnlyWhenThePartnerStaysConvex) {
  // Three columns with x2 = 4 - ... in two rows, each giving the pair (x0, x0).
  DenseLp twice{
      {{-1, 1, 0, 0}, {-1, 0, 0, 1}}, "EE", {4, 2}, {0, 0, 0, 0}, {-1e30, -1e30, 0, -1e30},
      {1e30, 1e30, 0, 1e30}};
  const std::vector<SubstitutionCase> cases = {
      // x1 + x0 = 4 would give x0 the diagonal -2 (with its own 1: concave): refused.
      {"a concave partner", pair_lp(1), kPairTerms, kPresolveNoModel, 0, {}, {}},
      // x1 - x0 = 4: x1 = 4 + x0, x0 x1 = 4 x0 + x0^2: cost 4, diagonal 1 + 2.
      {"a convex partner",
       pair_lp(-1),
       kPairTerms,
       kPresolveReduced,
       1,
       {{-1}, {0}, {0}, {3}},
       {4}},
      // x1 in two objective terms is left.
      {"a column in two terms",
       pair_lp(-1),
       {{-1, -1, -1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}},
       kPresolveNoModel,
       0,
       {},
       {}},
      // x1 in the terms of a constraint row is left.
      {"a column in a row's terms",
       pair_lp(-1),
       {{-1, -1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}},
       kPresolveNoModel,
       0,
       {},
       {}},
      // Only x0 x1: both are candidates of the one row; the first, x0 = x1 - 4, is
      // substituted and x1 kept: x1^2 - 4 x1.
      {"partners of each other",
       pair_lp(-1),
       {{-1}, {0}, {1}, {1}},
       kPresolveReduced,
       1,
       {{-1}, {0}, {0}, {2}},
       {-4}},
      // x1 = 4 + x0 and x3 = 2 + x0 (x2 a fixed column that keeps the model from being
      // settled): the two new diagonal terms of x0 are summed.
      {"two substitutions on one pair",
       twice,
       {{-1, -1}, {0, 0}, {1, 3}, {1, 1}},
       kPresolveReduced,
       1,
       {{-1}, {0}, {0}, {4}},
       {6}},
      // A linear objective with quadratic rows: nothing to substitute.
      {"a linear objective", pair_lp(-1), {{0}, {0}, {0}, {1}}, kPresolveNoModel, 0, {}, {}},
  };
  for (const SubstitutionCase &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    mippresl_free_stack(&stack);
    stack = PresolveStack{};
    load_dense_lp(model, c.lp);
    load_terms(model, c.terms);
    ASSERT_EQ(presolve(model), 0);
    EXPECT_EQ(status, c.status);
    if (c.status != kPresolveReduced) {
      EXPECT_EQ(reduced, nullptr);
      continue;
    }
    ASSERT_NE(reduced, nullptr);
    ASSERT_EQ(reduced->num_cols, c.reduced_cols);
    const Terms t = model_terms(reduced);
    EXPECT_EQ(t.rows, c.reduced_terms.rows);
    EXPECT_EQ(t.cols1, c.reduced_terms.cols1);
    EXPECT_EQ(t.cols2, c.reduced_terms.cols2);
    EXPECT_EQ(t.values, c.reduced_terms.values);
    EXPECT_EQ(std::vector<double>(reduced->obj_coef, reduced->obj_coef + c.reduced_cols),
              c.reduced_costs);
    ZKdeleteModel(&reduced);
  }
}

TEST_F(QuadraticPresolve, ASubstitutedColumnComesBackWithItsRowsDual) {
  // min x0^2 / 2 + x0 x1 + x1 with x1 - x0 = 4: x1 = 4 + x0 gives 3 x0^2 / 2 + 5 x0 + 4,
  // x0 = -5/3, x1 = 7/3; the dual of the row from x1's gradient 1 + x0 = -2/3.
  DenseLp lp = pair_lp(-1);
  lp.costs = {0, 1};
  load_dense_lp(model, lp);
  load_terms(model, kPairTerms);
  ASSERT_EQ(presolve(model), 0);
  ASSERT_EQ(status, kPresolveReduced);
  ASSERT_NE(reduced, nullptr);
  EXPECT_DOUBLE_EQ(reduced->obj_const, 4);
  reduced->lp_params->lp_prelevel = 0;
  const int rc = ZKoptimize(reduced, 3, nullptr);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(genpre_postsolve(reduced, model, &stack, rc), 0);
  const LpSolution *o = model->lp_solution;
  EXPECT_NEAR(o->x[0], -5.0 / 3, 1e-6);
  EXPECT_NEAR(o->x[1], 7.0 / 3, 1e-6);
  EXPECT_NEAR(o->y[0], -2.0 / 3, 1e-6);
  EXPECT_NEAR(o->dj[0], 0, 1e-6);
  EXPECT_NEAR(o->dj[1], 0, 1e-6);
  EXPECT_NEAR(o->pobj, 4 - 25.0 / 6, 1e-6);
}

// A substitution that leaves a term naming a column the passes removed.
int stale_substitution(LpPresolveContext *ctx, PresolveCounters *) {
  QuadTermList *terms = ctx->new_quadratic_terms;
  terms->first.push_back(0);
  terms->second.push_back(1);
  terms->value.push_back(1);
  return 1;
}

TEST_F(QuadraticPresolve, ANewTermOnARemovedColumnMakesTheBuilderRefuse) {
  // x0 fixed at 1 is removed; the reduced model would lose the term x0 x1 of the substitution.
  DenseLp lp{{{1, 1, 1}}, "L", {4}, {1, 1, 1}, {1, 0, 0}, {1, 10, 10}};
  load_dense_lp(model, lp);
  load_terms(model, {{-1, -1}, {1, 2}, {1, 2}, {2, 2}});
  GenprePasses passes = genpre_passes();
  passes.quadratic_substitution = stale_substitution;
  genpre_set_passes(&passes);
  const int rc = presolve(model);
  genpre_set_passes(nullptr);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(status, kPresolveNoModel);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_EQ(stack.int_top, 0);
}
