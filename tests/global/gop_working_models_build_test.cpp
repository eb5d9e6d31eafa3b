// The working models of the global search: the operation model keeps the input model's types
// with its objective as an auxiliary defined by an equality, the atomic model's rows hold at
// every point of the input model's graph, equation solving builds the model its case asks for,
// an unsupported operator ends the build, the limits and the nonlinear solver settings the
// operation model gets, and the box lists' capacities.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "global/gop_boxlist.h"
#include "global/gop_search_state.h"
#include "global/gop_working_models.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/propagation_oracle.h"
#include "tests/support/relaxation_oracle.h"

namespace {

struct WorkingModelsTest : NlpModelFixture {
  void SetUp() override {
    NlpModelFixture::SetUp();
    debug = std::tmpfile();
    ASSERT_NE(debug, nullptr);
  }
  void TearDown() override {
    std::fclose(debug);
    NlpModelFixture::TearDown();
  }

  // min -x0 x1 s.t. x0 + x1 <= 7.5, x0 and x1 integer in [0, 10]; x2 = x0 + x1 continuous in
  // [0, 20].
  void load_integer_bilinear(const std::vector<double> &lower = {0, 0, 0},
                             const std::vector<double> &upper = {10, 10, 20}) {
    CodeModel m;
    m.num_vars = 3;
    m.var_types = "IIC";
    m.lower = lower;
    m.upper = upper;
    m.objective(parse_code("0 x0 x1 * -", &m.numbers));
    m.constraint('L', parse_code("x0 x1 + 7.5 -", &m.numbers));
    m.constraint('E', parse_code("x2 x0 - x1 -", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
  }
  // min x0 x1 + x0^2 s.t. x0 + x1 >= 1, x0 in [-2, 3], x1 in [-1e6, 1e6].
  void load_continuous(const std::vector<double> &lower = {-2, -1e6},
                       const std::vector<double> &upper = {3, 1e6}) {
    CodeModel m;
    m.num_vars = 2;
    m.lower = lower;
    m.upper = upper;
    m.objective(parse_code("x0 x1 * x0 2 ^ +", &m.numbers));
    m.constraint('G', parse_code("x0 x1 + 1 -", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
  }
  // The equation system x0^2 + x1^2 = 4, x0 x1 = 1 with x in [0, 3], objective 0; with `small`
  // also x0 - x1 = 1e-5.
  void load_equation_system(bool small) {
    CodeModel m;
    m.num_vars = 2;
    m.lower = {0, 0};
    m.upper = {3, 3};
    m.objective(parse_code("0", &m.numbers));
    m.constraint('E', parse_code("x0 2 ^ x1 2 ^ + 4 -", &m.numbers));
    m.constraint('E', parse_code("x0 x1 * 1 -", &m.numbers));
    if (small) m.constraint('E', parse_code("x0 x1 - 1e-05 -", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
  }

  // A state as the set-up and the presolve leave it for the working models.
  void prepare(GopSearchState *st, int opt_model_mode = 1) {
    st->Imodel = model;
    st->opt_model_mode = opt_model_mode;
    st->setup.snapshot.gop = *model->gop_params;
    st->setup.snapshot.gop.gop_maxwidmd = 0;
    st->setup.snapshot.gop.gop_decompptmd = 3;
    st->setup.snapshot.gop.gop_boxtol = 1e-6;
    st->setup.snapshot.widtol = 1e-4;
    st->setup.snapshot.flttol = 1e-9;
    st->setup.derived.sense = 1;
    st->setup.derived.time_limit = -1;
    st->setup.derived.lp_iter_cap = 5000;
    st->setup.start = st->setup.callback_start = tstamp_now();
    if (!model->gop_solution) {
      ASSERT_EQ(model_alloc_gopsolution(model), 0);
    }
    // The debug log stays the fixture's: the state must not close it.
    st->debug = nullptr;
  }
  int build(GopSearchState *st) {
    st->debug = debug;
    const int rc = gopbbman_build_working_models(st);
    st->debug = nullptr;
    return rc;
  }

  std::string debug_text() {
    std::fflush(debug);
    std::rewind(debug);
    std::string text;
    for (int ch = std::fgetc(debug); ch != EOF; ch = std::fgetc(debug))
      text.push_back(static_cast<char>(ch));
    return text;
  }
  static std::string types(const SolverModel *m) {
    return std::string(m->nlp_code->vars.types, static_cast<size_t>(m->nlp_code->vars.count));
  }

  FILE *debug = nullptr;
};

TEST_F(WorkingModelsTest, OperationModelOfAnIntegerBilinearModel) {
  load_integer_bilinear();
  GopSearchState st;
  prepare(&st);
  st.linearizable_ops = 1;
  ASSERT_EQ(build(&st), 0);
  SolverModel *om = st.Omodel;
  ASSERT_NE(om, nullptr);
  ASSERT_NE(st.Amodel, nullptr);
  // The objective is one auxiliary, defined by the equality "objective - w = 0".
  ASSERT_GE(st.obj_var, 3);
  EXPECT_EQ(row_text(om, 0, 0), "x" + std::to_string(st.obj_var));
  ASSERT_GE(st.obj_con, 0);
  EXPECT_EQ(row_text(om, 1, st.obj_con), "0 x0 x1 * - x" + std::to_string(st.obj_var) + " -");
  EXPECT_EQ(st.aux_objective, 1);
  // The operation model keeps the input's types in its table and its columns.
  EXPECT_EQ(types(om).substr(0, 3), "IIC");
  EXPECT_EQ(om->nlp_code->vars.n_intvar, 2);
  EXPECT_EQ(std::string(om->var_types, 3), "IIC");
  // x2 = x0 + x1 is whole wherever the rows hold: the relaxations branch on it.
  ASSERT_GE(st.relax_types.size(), 3u);
  EXPECT_EQ(std::string(st.relax_types.data(), 3), "III");
  EXPECT_NE(debug_text().find("Adjust/Propogate INT vars from "), std::string::npos);
  // Working arrays sized to the models.
  const size_t n = static_cast<size_t>(om->nlp_code->vars.count);
  EXPECT_EQ(st.ptx.size(), n);
  EXPECT_EQ(st.var_types.size(), n);
  EXPECT_EQ(st.start_point.size(), n);
  EXPECT_EQ(st.mat_coefs.size(), static_cast<size_t>(om->nz_storage));
  EXPECT_GE(om->nz_storage, om->num_nz);
  // The objective cutoff reads a coefficient for every variable of the table, also for the
  // objective variable that has no column.
  ASSERT_EQ(st.obj_coefs.size(), n);
  ASSERT_GE(static_cast<size_t>(st.obj_var), static_cast<size_t>(om->num_cols));
  for (int j = 0; j < om->num_cols; ++j) EXPECT_EQ(st.obj_coefs[j], om->obj_coef[j]) << j;
  for (size_t j = static_cast<size_t>(om->num_cols); j < n; ++j) EXPECT_EQ(st.obj_coefs[j], 0) << j;
  EXPECT_EQ(st.am_x1.size(), static_cast<size_t>(st.Amodel->nlp_code->vars.count));
  // The atomic model replaced the product by an auxiliary with its relaxation rows.
  EXPECT_GT(st.Amodel->nlp_code->vars.count, om->nlp_code->vars.count);
  EXPECT_GT(st.Amodel->nlp_code->lists[1]->num_rows, st.Amodel->relax_base_rows);
  // The input model is as it was.
  EXPECT_EQ(model->nlp_code->vars.count, 3);
  EXPECT_EQ(types(model), "IIC");
}

// The propagation's steps over the defining rows see the atomic model's relaxation rows: the
// product of the two integers is whole wherever its row holds, so its auxiliary is an integer.
TEST_F(WorkingModelsTest, TheProductOfTwoIntegersIsAnIntegerAuxiliary) {
  load_integer_bilinear();
  GopSearchState st;
  prepare(&st);
  st.linearizable_ops = 1;
  ASSERT_EQ(build(&st), 0);
  const SolverModel *am = st.Amodel;
  const InstructionList *rows = am->nlp_code->lists[1];
  EXPECT_EQ(rows->first_def_row, am->relax_base_rows);
  int products = 0;
  for (int r = am->relax_base_rows; r < rows->num_rows; ++r) {
    const int v = rows->code[rows->row_end[r] - 2];
    if (row_text(am, 1, r) != "x0 x1 * x" + std::to_string(v) + " -") continue;
    EXPECT_EQ(types(am)[v], 'I') << v;
    ++products;
  }
  EXPECT_EQ(products, 1);
}

// Every relaxation row of the atomic model holds at the input model's graph: sampled points of
// its box (random boxes through 0, negative, wide, narrow; whole numbers for the integers) with
// the auxiliaries taken from their defining rows.
TEST_F(WorkingModelsTest, AtomicModelRowsHoldOnTheGraph) {
  std::mt19937_64 rng(41);
  for (int box = 0; box < 24; ++box) {
    const bool integer = box % 2 == 0;
    const std::string where = (integer ? "integer box " : "box ") + std::to_string(box);
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    std::vector<double> lo(3), hi(3);
    for (int j = 0; j < 3; ++j)
      propagation_oracle::random_interval(&rng, integer && j < 2, &lo[j], &hi[j]);
    if (integer) {
      lo[2] = -1e6, hi[2] = 1e6;
      load_integer_bilinear(lo, hi);
    } else {
      load_continuous({lo[0], lo[1]}, {hi[0], hi[1]});
    }
    GopSearchState st;
    prepare(&st);
    ASSERT_EQ(build(&st), 0) << where;
    SolverModel *am = st.Amodel;
    const int n = model->nlp_code->vars.count;
    EXPECT_EQ(am->nlp_code->lists[1]->own_vars, st.Omodel->nlp_code->vars.count);
    EXPECT_EQ(am->nlp_code->lists[1]->own_rows, am->relax_base_rows);
    EXPECT_NE(am->nlp_code->lists[1]->def_map, nullptr);
    EXPECT_EQ(relaxation_oracle::check_rows(am, n, am->relax_base_rows, 40, 1000 + box), "")
        << where;
  }
}

TEST_F(WorkingModelsTest, EquationSolvingBuildsByItsCase) {
  struct Case {
    bool small_rhs;
    int logic_model;
    const char *line;
  };
  const Case cases[] = {
      {false, 0, " Build Omodel of type -1 Am\n"},
      {true, 0, " Build Omodel of type 0 Om\n"},
      {false, 1, " Build Omodel of type 0 Om\n"},
  };
  for (const Case &k : cases) {
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    load_equation_system(k.small_rhs);
    std::fclose(debug);
    debug = std::tmpfile();
    ASSERT_NE(debug, nullptr);
    GopSearchState st;
    prepare(&st, 0);
    st.logic_model = k.logic_model;
    st.Rmodel = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(build(&st), 0) << k.line;
    const std::string text = debug_text();
    EXPECT_NE(text.find(k.line), std::string::npos) << text;
    EXPECT_EQ(text.find(" Small RHS cons ndx=2 ") != std::string::npos, k.small_rhs) << text;
    SolverModel *om = st.Omodel;
    if (k.small_rhs || k.logic_model) {
      EXPECT_NE(st.Rmodel, nullptr);  // the pre-solve's copy is not this build's to delete
      EXPECT_EQ(om->nlp_code->vars.count, 2);
      continue;
    }
    // The minimal violation of the equalities, relaxed, with every row its own.
    EXPECT_EQ(st.Rmodel, nullptr);
    EXPECT_GT(om->nlp_code->vars.count, 2);
    EXPECT_EQ(om->relax_done_rows, 0);
    EXPECT_GT(om->relax_base_rows, 0);
    EXPECT_EQ(om->relax_source, nullptr);
    EXPECT_EQ(om->related_model1, model);
  }
}

TEST_F(WorkingModelsTest, UnsupportedOperatorEndsTheBuild) {
  CodeModel m;
  m.num_vars = 2;
  m.lower = {0, 0};
  m.upper = {5, 5};
  m.numbers = {0.1};
  m.objective({EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_NPV, 3});
  m.constraint('G', m.affine({{1, 0}, {1, 1}}, 1));
  ASSERT_EQ(m.load(model), 0);
  GopSearchState st;
  prepare(&st);
  EXPECT_EQ(build(&st), ZKERR_GOP_FUNC_NOT_SUPPORTED);
  EXPECT_EQ(st.box_list, nullptr);  // before any box
}

TEST_F(WorkingModelsTest, LimitsAndSettingsOfTheOperationModel) {
  load_continuous();
  model->simplex_params->lp_itrlmt = 1000;
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SOLVER, 9), 0);
  model->nlp_active = 1;
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, 3), 0);
  const auto settings = [&](GopSearchState *st) {
    prepare(st);
    st->sim_iters = 300;
    st->nlp_iters = 100;
    st->setup.derived.time_limit = 100;
    st->setup.snapshot.gop.gop_bndlim_mode = 1;
    st->setup.snapshot.gop.gop_bndlim = 1e5;
    st->setup.snapshot.gop.gop_algreformmd = 3;
    st->setup.snapshot.gop.gop_corelevel = 2;
    st->setup.snapshot.gop.gop_maxwidmd = 1;
    st->om_mip = 1;  // else the sub-solve limits give the operation model the LP cap
  };
  GopSearchState st;
  settings(&st);
  ASSERT_EQ(build(&st), 0);
  SolverModel *om = st.Omodel;
  EXPECT_EQ(om->simplex_params->lp_itrlmt, 600);
  EXPECT_EQ(st.Amodel->simplex_params->lp_itrlmt, 600);
  int seconds = 0, solver = 0, reform = 0;
  ASSERT_EQ(ZKgetModelIntParameter(om, ZK_IPARAM_SOLVER_TIMLMT, &seconds), 0);
  EXPECT_TRUE(seconds == 99 || seconds == 100) << seconds;
  // The atomic model was built with the reformulation marked; the operation model has its own.
  ASSERT_EQ(ZKgetModelIntParameter(om, ZK_IPARAM_NLP_CR_ALG_REFORM, &reform), 0);
  EXPECT_EQ(reform, 3);
  // Bounds beyond the limit drawn in, in the operation model only.
  EXPECT_EQ(om->nlp_code->vars.lower[1], -1e5);
  EXPECT_EQ(om->upper[1], 1e5);
  EXPECT_EQ(om->nlp_code->vars.lower[0], -2);
  EXPECT_EQ(model->nlp_code->vars.lower[1], -1e6);
  EXPECT_EQ(st.width_tol, 1e-4);
  EXPECT_EQ(st.decomp_pt_mode, 0);
  // Method 9 runs as 7 in both models, the input's mark cleared, until it is given back.
  ASSERT_EQ(ZKgetModelIntParameter(om, ZK_IPARAM_NLP_SOLVER, &solver), 0);
  EXPECT_EQ(solver, 7);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_SOLVER, &solver), 0);
  EXPECT_EQ(solver, 7);
  EXPECT_EQ(model->nlp_active, 0);
  gopbbman_restore_nlp_solver(&st);
  gopbbman_restore_nlp_solver(&st);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_SOLVER, &solver), 0);
  EXPECT_EQ(solver, 9);
  EXPECT_EQ(model->nlp_active, 1);
  // A spent time limit ends the build.
  GopSearchState spent;
  settings(&spent);
  spent.setup.derived.time_limit = 0;
  EXPECT_EQ(build(&spent), ZKERR_TIME_LIMIT);
  EXPECT_EQ(spent.time_expired, 1);
  gopbbman_restore_nlp_solver(&spent);
}

TEST_F(WorkingModelsTest, BoxListsAndSubsolveLimits) {
  EXPECT_EQ(gopbbman_box_list_capacity(3), 33333);
  EXPECT_EQ(gopbbman_box_list_capacity(200000), 1);
  EXPECT_EQ(gopbbman_box_list_capacity(100001), 1);
  load_continuous();
  for (const int om_mip : {0, 1}) {
    GopSearchState st;
    prepare(&st);
    st.om_mip = om_mip;
    ASSERT_EQ(build(&st), 0);
    const int n = st.Omodel->nlp_code->vars.count;
    EXPECT_EQ(st.box_list->capacity, 100000 / n);
    EXPECT_EQ(st.box_list->nvars, n);
    EXPECT_EQ(st.box_list->box_ndx, -1);
    EXPECT_EQ(st.incumbent_boxes->capacity, 2);
    for (const GopBoxList *h : {st.best_box, st.thin_box, st.spare_box}) EXPECT_EQ(h->capacity, 1);
    double value = 0;
    if (om_mip) {
      ASSERT_EQ(ZKgetModelDouParameter(st.Omodel, ZK_DPARAM_MIP_TIMLIM, &value), 0);
      EXPECT_EQ(value, 120);
    } else {
      ASSERT_EQ(ZKgetModelDouParameter(st.Omodel, ZK_DPARAM_LP_ITRLMT, &value), 0);
      EXPECT_EQ(value, 5000);
    }
  }
}

}  // namespace
