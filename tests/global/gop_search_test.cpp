// The global branch and bound's frame: its phases in order on one model, one exit for every
// path. A system of equations is solved before any box; models that need the box search end
// with status 12 and the box search's code while it is missing, never with a claimed answer;
// every call leaves its model's settings byte for byte, its mark of the search's use as found and
// no working model in the environment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "global/gop_search.h"
#include "mip/context/sets_rewrite.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

// Objective 0 and the rows x^2 + y^2 = 4, xy = 1 over [0, 3]^2: solved by
// (1.9318517, 0.5176381) and its swap.
CodeModel equation_system_code(double bound = 3) {
  CodeModel c;
  c.num_vars = 2;
  c.objective({EP_PUSH_NUM, 0});
  c.numbers = {0, 4, 1};
  c.constraint('E', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PUSH_VAR, 1,
                     EP_MULTIPLY, EP_PLUS, EP_PUSH_NUM, 1, EP_MINUS});
  c.constraint('E', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_NUM, 2, EP_MINUS});
  c.lower = {0, 0};
  c.upper = {bound, bound};
  return c;
}

// min x + y s.t. x^2 + y^2 <= 1, xy >= 2 over [-2, 2]^2: no point satisfies both rows.
CodeModel infeasible_disk_code() {
  CodeModel c;
  c.num_vars = 2;
  c.objective(c.affine({{1, 0}, {1, 1}}, 0));
  const int one = static_cast<int>(c.numbers.size());
  c.numbers.insert(c.numbers.end(), {1, 2});
  c.constraint('L', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PUSH_VAR, 1,
                     EP_MULTIPLY, EP_PLUS, EP_PUSH_NUM, one, EP_MINUS});
  c.constraint('G', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_NUM, one + 1, EP_MINUS});
  c.lower = {-2, -2};
  c.upper = {2, 2};
  return c;
}

// min xy over free x, y s.t. x - y <= 0 (instruction lists are not made for a model without
// rows): unbounded below along x = -y.
int load_unbounded_product(SolverModel *model) {
  const double cost[] = {0, 0}, lower[] = {-1e30, -1e30}, upper[] = {1e30, 1e30};
  const double rhs[] = {0}, values[] = {1, -1};
  const int begins[] = {0, 1, 2}, rows[] = {0, 0};
  const char types[] = "L";
  if (const int rc = ZKloadLPData(model, 1, 2, 1, 0.0, cost, rhs, types, 2, begins, nullptr, values,
                                  rows, lower, upper))
    return rc;
  const int terms[] = {-1}, cols1[] = {0}, cols2[] = {1};
  const double product[] = {1};
  return ZKloadQCData(model, 1, terms, cols1, cols2, product);
}

// min -xy s.t. x + y <= 7.5, x, y integer in [0, 10]: -12 at (3, 4) or (4, 3).
CodeModel integer_bilinear_code() {
  CodeModel c;
  c.num_vars = 2;
  c.numbers = {-1};
  c.objective({EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_MULTIPLY});
  c.constraint('L', c.affine({{1, 0}, {1, 1}}, 7.5));
  c.var_types = "II";
  c.lower = {0, 0};
  c.upper = {10, 10};
  return c;
}

int load_equation_system(SolverModel *model) {
  return equation_system_code().load(model);
}
// The same rows over [0, 0.5]^2, where they have no solution: the pre-solve finds nothing and
// the search goes on as equation solving.
int load_unsolvable_equations(SolverModel *model) {
  return equation_system_code(0.5).load(model);
}
int load_infeasible_disk(SolverModel *model) {
  return infeasible_disk_code().load(model);
}
int load_integer_bilinear(SolverModel *model) {
  return integer_bilinear_code().load(model);
}

int model_count(const SolverEnv *env) {
  int count = 0;
  for (const ModelListNode *node = env->model_list; node; node = node->next) ++count;
  return count;
}

class GopSearch : public NlpModelFixture {
 protected:
  void fresh(int (*load)(SolverModel *)) {
    ZKdeleteModel(&model);
    int error = -1;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(load(model), 0);
  }
  // One call, through the exported entry or on the model itself, checked for what every call
  // leaves behind: the caller's settings, no working model, and for a call on the model itself
  // the code in the last-error word.
  int solve(bool entry, int *status) {
    const ParamBlockBytes before = param_block_bytes(model);
    const int32_t mark = model->nlp_params->internal_use;
    const int32_t entries = model->gop_params->gop_sequence_no;
    const int models = model_count(env);
    const int rc = entry ? ZKsolveGOP(model, status) : ZKsolvGOP_main(model, status, kEdits);
    // A call on the model itself counts its entries (they number the debug files); nothing
    // else of its settings changes.
    if (!entry) {
      EXPECT_GT(model->gop_params->gop_sequence_no, entries);
      model->gop_params->gop_sequence_no = entries;
    }
    EXPECT_EQ(param_block_bytes(model), before);
    EXPECT_EQ(model->nlp_params->internal_use, mark);
    EXPECT_EQ(model_count(env), models);
    if (!entry) {
      EXPECT_EQ(model->last_solve_error, rc);
    }
    return rc;
  }
};

TEST_F(GopSearch, ASystemOfEquationsIsSolvedBeforeAnyBox) {
  for (const bool entry : {true, false}) {
    SCOPED_TRACE(entry ? "ZKsolveGOP" : "ZKsolvGOP_main");
    fresh(load_equation_system);
    int status = -1;
    ASSERT_EQ(solve(entry, &status), 0);
    EXPECT_EQ(status, 1);
    ASSERT_NE(model->gop_solution, nullptr);
    EXPECT_EQ(model->gop_solution->status, 1);
    ASSERT_NE(model->lp_solution, nullptr);
    const double x = model->lp_solution->x[0], y = model->lp_solution->x[1];
    EXPECT_NEAR(x * x + y * y, 4, 1e-6);
    EXPECT_NEAR(x * y, 1, 1e-6);
    EXPECT_NEAR(std::max(x, y), 1.9318517, 1e-6);
    EXPECT_NEAR(model->gop_solution->best_bound, 0, 1e-12);
  }
}

// A second call on the same model is again an entry call and finds the same answer; a call
// without a status argument is accepted.
TEST_F(GopSearch, EveryCallOnTheModelStartsAfresh) {
  fresh(load_equation_system);
  ASSERT_EQ(solve(false, nullptr), 0);
  int status = -1;
  ASSERT_EQ(solve(false, &status), 0);
  EXPECT_EQ(status, 1);
}

// A model that needs the box search ends with what the search settled, through the entry and on
// the model itself: a proved optimum (1) at the model's optimum, or what a pre-check proves
// (infeasible 3, unbounded 4), with code 0; a search left open ends with the box search's code
// and the status the initial search left (12, or 8 / 5 at an incumbent it found). A bound never
// lies above the optimum.
TEST_F(GopSearch, ModelsThatNeedTheBoxSearchClaimOnlyWhatHolds) {
  struct Case {
    const char *name;
    int (*load)(SolverModel *);
    int proven;      // the status the search or a pre-check may prove
    double optimum;  // 1e30 for an infeasible model: no bound may lie above it
  };
  const Case cases[] = {{"infeasible disk", load_infeasible_disk, 3, 1e30},
                        {"unsolvable equations", load_unsolvable_equations, 3, 1e30},
                        {"unbounded product", load_unbounded_product, 4, -1e30},
                        {"integer bilinear", load_integer_bilinear, 1, -12}};
  for (const Case &c : cases) {
    for (const bool entry : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (entry ? " ZKsolveGOP" : " ZKsolvGOP_main"));
      fresh(c.load);
      int status = -1;
      const int rc = solve(entry, &status);
      EXPECT_EQ(model->last_solve_error, rc);
      ASSERT_NE(model->gop_solution, nullptr);
      EXPECT_EQ(model->gop_solution->status, status);
      EXPECT_LE(model->gop_solution->best_bound, c.optimum + 1e-9);
      if (status == 12 || status == 8 || status == 5) {
        EXPECT_EQ(rc, ZKERR_GOP_FUNC_NOT_SUPPORTED);
        // An incumbent of the initial search is a point, never better than the optimum.
        if (status != 12) {
          EXPECT_GE(model->gop_solution->obj, c.optimum - 1e-6 * std::fabs(c.optimum));
        }
      } else {
        EXPECT_EQ(status, c.proven);
        EXPECT_EQ(rc, 0);
        if (status == 1) {
          EXPECT_NEAR(model->gop_solution->obj, c.optimum, 1e-6 * std::fabs(c.optimum));
        }
      }
    }
  }
}

// The time used up before the equation pre-solve ends the call with the time limit (through the
// entry already at its working copy); the model's settings and mark are given back on this path
// too.
TEST_F(GopSearch, ATimeLimitSpentBeforeThePresolveEndsTheCall) {
  for (const bool entry : {true, false}) {
    SCOPED_TRACE(entry ? "ZKsolveGOP" : "ZKsolvGOP_main");
    fresh(load_equation_system);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_TIMLIM, 0), 0);
    int status = -1;
    EXPECT_EQ(solve(entry, &status), ZKERR_TIME_LIMIT);
    if (!entry) {
      EXPECT_EQ(status, 12);
    }
  }
}

// A call on a model that the search already uses (a pre-check's recursive run) is not an entry
// call and gives the model back still marked.
TEST_F(GopSearch, ARecursiveRunLeavesItsCallersMark) {
  fresh(load_integer_bilinear);
  model->nlp_params->internal_use = 1;
  int status = -1;
  EXPECT_EQ(solve(false, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(model->nlp_params->internal_use, 1);
  model->nlp_params->internal_use = 0;
}

}  // namespace
