// The local re-optimization of candidate points: the box services (a box around a point, a box
// loaded into a model, a point against column bounds), the rigorous objective range, the branch
// limit of a nested run, and reopt_local_sol's attempts, routes and counters.
#include "global/gop_local_reopt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "global/gop_boxlist.h"
#include "global/gop_relax_copy.h"
#include "global/gop_solutions.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

double two_minimum(double x) {
  return (x * x - 1) * (x * x - 1) + 0.3 * x;
}

struct Holder {
  GopBoxList *list = nullptr;
  explicit Holder(int n) {
    list = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
    EXPECT_EQ(gopbbman_boxlist_init(list, 1, n), 0);
    list->box_ndx = 0;
  }
  ~Holder() { gopbbman_boxlist_free(list); }
};

class LocalReoptTest : public NlpModelFixture {
 protected:
  void TearDown() override {
    if (rmodel) ZKdeleteModel(&rmodel);
    NlpModelFixture::TearDown();
  }
  // min (x^2 - 1)^2 + 0.3 x over x in [-2, 2] with one loose row: minima near -1.04 (global)
  // and 0.96.
  void load_two_minimum() {
    CodeModel m;
    m.num_vars = 1;
    m.lower = {-2};
    m.upper = {2};
    m.start = {0.5};
    m.objective(parse_code("x0 2 ^ 1 - 2 ^ 0.3 x0 * +", &m.numbers));
    m.constraint('G', parse_code("x0 100 +", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
  }
  // min (x0 - 0.4)^2 + x1 s.t. x0 + x1 >= 0.5, x0 integer in [0, 3], x1 in [0, 1].
  void load_integer() {
    CodeModel m;
    m.num_vars = 2;
    m.var_types = "IC";
    m.lower = {0, 0};
    m.upper = {3, 1};
    m.objective(parse_code("x0 0.4 - 2 ^ x1 +", &m.numbers));
    m.constraint('G', parse_code("x0 x1 + 0.5 -", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
  }
  // A new empty model in place of the fixture's (the environment deletes the old one).
  void fresh_model() {
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  GopReoptCall call_for(GopBoxList *box, int mode) {
    GopReoptCall c;
    c.Imodel = model;
    c.Omodel = model;
    c.Rmodel = rmodel;
    c.box = box;
    c.edits = &kEdits;
    c.mode = mode;
    c.start = tstamp_now();
    return c;
  }
  SolverModel *rmodel = nullptr;
};

TEST(NestedRunBranchLimit, GrowsWithTheWorkOfTheLocalSolvesUpToOneHundred) {
  struct Case {
    int nlp_vars;
    double nlp_iter, nlp_count, limit;
  };
  const Case cases[] = {{10, 1000, 0, 1}, {50000, 1e6, 10, 100}, {5000, 100, 1, 2}};
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(gopbandb_nested_branch_limit(c.nlp_vars, c.nlp_iter, c.nlp_count), c.limit)
        << c.nlp_vars;
}

TEST_F(LocalReoptTest, PointAgainstColumnBoundsAndBoxFromTheVariableTable) {
  load_two_minimum();
  int index = 7;
  const double inside[] = {2}, outside[] = {2.0000001};
  EXPECT_EQ(gopbbman_point_in_column_bounds(model, 1, inside, &index), 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(gopbbman_point_in_column_bounds(model, 1, outside, &index), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(gopbbman_point_in_column_bounds(model, 0, outside, nullptr), 1);
  Holder h(1);
  ASSERT_EQ(gopbbman_box_from_vartable(model, h.list), 0);
  EXPECT_EQ(h.list->lb[0], -2);
  EXPECT_EQ(h.list->ub[0], 2);
  EXPECT_EQ(h.list->pt[0], 0.5);
}

TEST_F(LocalReoptTest, BoxAroundAPointByKind) {
  load_integer();
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  ASSERT_EQ(gopbbman_mipsol_resize(model->mip_solution, 2), 0);
  model->mip_solution->x[0] = 1.2;
  model->mip_solution->x[1] = 0.25;
  struct Case {
    int kind;
    double width;
    double lo0, hi0, lo1, hi1;  // x0 is integer, x1 continuous
  };
  // The MIP point (1.2, 0.25): every kind fixes the integer at its rounded value.
  const Case cases[] = {
      {kAroundFull, 0, 1, 1, 0, 1},        {kAroundWidth, 0.1, 1, 1, 0.15, 0.35},
      {kAroundWidth, 4, 1, 1, 0, 1},  // clipped to the column bounds
      {kAroundFixIntegers, 0, 1, 1, 0, 1}, {kAroundKeep, 0, 1, 1, -5, 5},
  };
  for (const Case &c : cases) {
    Holder h(2);
    for (int j = 0; j < 2; ++j) h.list->lb[j] = -5, h.list->ub[j] = 5;
    ASSERT_EQ(gopbbman_box_around_point(model, h.list, 1, c.width, c.kind), 0);
    EXPECT_DOUBLE_EQ(h.list->lb[0], c.lo0) << c.kind;
    EXPECT_DOUBLE_EQ(h.list->ub[0], c.hi0) << c.kind;
    EXPECT_NEAR(h.list->lb[1], c.lo1, 1e-15) << c.kind;
    EXPECT_NEAR(h.list->ub[1], c.hi1, 1e-15) << c.kind;
    EXPECT_GE(h.list->pt[0], h.list->lb[0]);
    EXPECT_LE(h.list->pt[0], h.list->ub[0]);
    EXPECT_EQ(h.list->mptype[0], 0);
  }
}

TEST_F(LocalReoptTest, LoadingABoxRoundsIntegersAndFreesFixedOnes) {
  struct Case {
    double lo0, hi0, pt0;
    int int_mode;
    double want_lo, want_hi, want_pt;
    char want_type;
    int want_nint;
  };
  const Case cases[] = {
      {0.2, 2.7, 5, 2, 1, 2, 1.5, 'I', 1},    // rounded inward, the point to the midpoint
      {0.2, 2.7, 5, 0, 0.2, 2.7, 1, 'I', 1},  // not rounded; the midpoint's integer part
      {2, 2, 2, 2, 2, 2, 2, 'I', 1},          // fixed, int_mode 2: an integer stays
      {2, 2, 2, 1, 2, 2, 2, 'C', 0},          // fixed, another mode: continuous, count down
  };
  for (const Case &c : cases) {
    fresh_model();
    load_integer();
    Holder h(2);
    h.list->lb[0] = c.lo0, h.list->ub[0] = c.hi0, h.list->pt[0] = c.pt0;
    h.list->lb[1] = 0.1, h.list->ub[1] = 0.9, h.list->pt[1] = 0.5;
    ASSERT_EQ(gopbbman_load_box(model, h.list, nullptr, -1, c.int_mode), 0);
    const NlpVarTable &v = model->nlp_code->vars;
    EXPECT_DOUBLE_EQ(model->lower[0], c.want_lo) << c.int_mode << " " << c.lo0;
    EXPECT_DOUBLE_EQ(model->upper[0], c.want_hi);
    EXPECT_DOUBLE_EQ(v.lower[0], c.want_lo);
    EXPECT_DOUBLE_EQ(v.start[0], c.want_pt);
    EXPECT_EQ(v.types[0], c.want_type);
    EXPECT_EQ(v.n_intvar, c.want_nint);
    EXPECT_DOUBLE_EQ(model->lower[1], 0.1);
    EXPECT_DOUBLE_EQ(model->upper[1], 0.9);
  }
}

TEST_F(LocalReoptTest, ObjectiveRangeAtAPoint) {
  load_two_minimum();
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  model->lp_solution->x[0] = -1;
  const double f = two_minimum(-1);
  double hi = 0, lo = 0;
  ASSERT_EQ(gopbbman_objective_range(model, &hi, &lo, 0, 0), 0);
  EXPECT_LE(lo, f);
  EXPECT_GE(hi, f);
  EXPECT_NEAR(hi - lo, 0, 1e-12);
  ASSERT_EQ(gopbbman_objective_range(model, &hi, &lo, 0, 1), 0);  // the loose row admits it
  EXPECT_LE(lo, f);
  EXPECT_GE(hi, f);
  EXPECT_EQ(gopbbman_objective_range(model, &hi, &lo, 1, 1), ZKERR_INTERNAL_ERROR);  // no point
}

TEST_F(LocalReoptTest, ObjectiveRangeOfAPointBreakingARowIsThePointValue) {
  // x0 >= 5 fails at -1: the box widens until the objective's enclosure is too wide to trust.
  CodeModel m;
  m.num_vars = 1;
  m.lower = {-2};
  m.upper = {6};
  m.objective(parse_code("x0 2 ^ 1 - 2 ^ 0.3 x0 * +", &m.numbers));
  m.constraint('G', parse_code("x0 5 -", &m.numbers));
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  model->lp_solution->x[0] = -1;
  double hi = 0, lo = 0;
  ASSERT_EQ(gopbbman_objective_range(model, &hi, &lo, 0, 1), 0);
  EXPECT_EQ(lo, hi);
  EXPECT_DOUBLE_EQ(lo, two_minimum(-1));
}

TEST_F(LocalReoptTest, BoxModeSolvesInTheBoxAndLeavesTheInputModelAlone) {
  load_two_minimum();
  ASSERT_EQ(convexr_build_relax_model(&rmodel, model, 0), 0);
  const ParamBlockBytes before = param_block_bytes(model);
  Holder h(1);
  h.list->lb[0] = -2, h.list->ub[0] = -0.5, h.list->pt[0] = -1.5;
  GopReoptCounters k;
  int found = 0;
  double objval = 0;
  ASSERT_EQ(reopt_local_sol(call_for(h.list, kReoptBox), &k, &found, &objval), 0);
  ASSERT_EQ(found, 1);
  const double x = rmodel->lp_solution->x[0];
  EXPECT_NEAR(x, -1.0363, 1e-3);
  EXPECT_GE(objval, two_minimum(x) - 1e-12);  // rigorous: never below the value at the point
  EXPECT_NEAR(objval, two_minimum(x), 1e-9);
  EXPECT_EQ(k.nlp_count, 1);
  EXPECT_GT(k.nlp_iter, 0);
  EXPECT_EQ(param_block_bytes(model), before);
}

TEST_F(LocalReoptTest, AroundTheCandidateStopsAtTheFirstFoundPoint) {
  load_two_minimum();
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);  // the local minimum near 0.96 from 0.5
  ASSERT_EQ(convexr_build_relax_model(&rmodel, model, 0), 0);
  Holder h(1);
  GopReoptCounters k;
  int found = 0;
  double objval = 10;
  ASSERT_EQ(reopt_local_sol(call_for(h.list, kReoptAroundCandidate), &k, &found, &objval), 0);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(k.nlp_count, 1);
  EXPECT_NEAR(rmodel->lp_solution->x[0], model->lp_solution->x[0], 1e-6);
  EXPECT_NEAR(objval, two_minimum(model->lp_solution->x[0]), 1e-8);
}

TEST_F(LocalReoptTest, AroundItsOwnPointAnIntegerModelRunsFiveAttempts) {
  load_integer();
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(model->mip_solution->status, 1);
  ASSERT_EQ(convexr_build_relax_model(&rmodel, model, 0), 0);
  Holder h(2);
  GopReoptCall c = call_for(h.list, kReoptAroundOwn);
  c.is_mip = 1;
  c.nint = 1;
  GopReoptCounters k;
  int found = 0;
  double objval = 0;
  ASSERT_EQ(reopt_local_sol(c, &k, &found, &objval), 0);
  EXPECT_EQ(found, 1);
  // Attempts 0 to 3 by the integer solver, attempt 4 (integers fixed) by the continuous one.
  EXPECT_EQ(k.mip_count, 4);
  EXPECT_EQ(k.nlp_count + k.lp_count, 1);
}

TEST_F(LocalReoptTest, NestedRunsGetTheirOwnSettingsAndStartNoNestedRuns) {
  struct Case {
    int mode;
    int opt_mode, heu_mode, prelevel, corelevel, branch_limit;
    double timlim;
  };
  // Without a time limit: a continuous nested run gets 300 s; the reduced one none.
  const Case cases[] = {
      {kReoptNested, 0, 3, 1022 - 32, 0, -2, 300},
      {kReoptNestedOpt, 1, 3, 1022 - 32, 0, -2, 300},  // -2: brnlim
      {kReoptNestedOptSubout, 1, 3, 1022 - 32, 0, 100, 300},
      {kReoptNestedReduced, -1, 3, 924, 6, 1, -1},
  };
  for (const Case &c : cases) {
    fresh_model();
    load_two_minimum();
    ASSERT_EQ(convexr_build_relax_model(&rmodel, model, 0), 0);
    const ParamBlockBytes before = param_block_bytes(model);
    GopReoptCounters k;
    int found = 0;
    ASSERT_EQ(reopt_local_sol(call_for(nullptr, c.mode), &k, &found, nullptr), 0) << c.mode;
    const GopParamBlock *g = rmodel->gop_params;
    if (c.opt_mode >= 0) {
      EXPECT_EQ(rmodel->nlp_params->gop_opt_mode, c.opt_mode) << c.mode;
    }
    EXPECT_EQ(g->gop_heu_mode, c.heu_mode) << c.mode;
    EXPECT_EQ(g->gop_prelevel, c.prelevel) << c.mode;
    EXPECT_EQ(g->gop_prelevel & 32, 0) << c.mode;
    if (c.corelevel) {
      EXPECT_EQ(g->gop_corelevel, c.corelevel) << c.mode;
    }
    if (c.branch_limit >= 0) {
      EXPECT_EQ(g->gop_branch_limit, c.branch_limit) << c.mode;
    }
    if (c.branch_limit == -2) {
      EXPECT_EQ(g->gop_branch_limit, 1) << c.mode;  // brnlim, no local work yet
    }
    EXPECT_EQ(g->gop_timlim, c.timlim) << c.mode;
    EXPECT_EQ(param_block_bytes(model), before) << c.mode;
    ASSERT_EQ(ZKdeleteModel(&rmodel), 0);
  }
}

TEST_F(LocalReoptTest, NestedRunOfAnIntegerModelGetsSixtySecondsWithoutALimit) {
  load_integer();
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);  // the operation model holds a MIP answer
  ASSERT_EQ(convexr_build_relax_model(&rmodel, model, 0), 0);
  GopReoptCall c = call_for(nullptr, kReoptNestedOpt);
  c.is_mip = 1;
  GopReoptCounters k;
  int found = 0;
  ASSERT_EQ(reopt_local_sol(c, &k, &found, nullptr), 0);
  const GopParamBlock *g = rmodel->gop_params;
  EXPECT_EQ(g->gop_timlim, 60);
  EXPECT_EQ(g->gop_subout_mode, 1);
  EXPECT_EQ(g->gop_branch_limit, 100);
  EXPECT_EQ(rmodel->nlp_params->gop_opt_mode, 1);
  EXPECT_EQ(k.mip_count, 0);  // the nested run, not the integer solver
}

// The candidate at 0 breaks x >= 1.5: the boxes of width FLTTOL^2, FLTTOL and OPTTOL around it
// hold no feasible point (each tried again with the other presolve), the column bounds of the
// fourth attempt do.
TEST_F(LocalReoptTest, AroundTheCandidateWidensAttemptByAttempt) {
  CodeModel m;
  m.num_vars = 1;
  m.lower = {-2};
  m.upper = {2};
  m.objective(parse_code("x0 2 ^ 1 - 2 ^ 0.3 x0 * +", &m.numbers));
  m.constraint('G', parse_code("x0 1.5 -", &m.numbers));
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  model->lp_solution->x[0] = 0;
  ASSERT_EQ(convexr_build_relax_model(&rmodel, model, 0), 0);
  Holder h(1);
  GopReoptCounters k;
  int found = 0;
  double objval = 10;
  ASSERT_EQ(reopt_local_sol(call_for(h.list, kReoptAroundCandidate), &k, &found, &objval), 0);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(k.nlp_count, 3 * 2 + 1);
  EXPECT_EQ(h.list->lb[0], -2);
  EXPECT_EQ(h.list->ub[0], 2);
  EXPECT_NEAR(rmodel->lp_solution->x[0], 1.5, 1e-6);
}

}  // namespace
