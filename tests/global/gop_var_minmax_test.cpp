// Bound tightening by linear relaxation: the bounds it finds keep the optimal points of the
// fixtures and move outward by the LP tolerance, integer bounds are rounded, reached bounds are
// not solved for again, large models choose their simplex by shape, a model with integer
// columns is left alone, unsolved sub-problems keep their bounds, and the models' parameter
// blocks are the same bytes afterwards on every path, the stops and a refused change included.
#include "global/gop_var_minmax.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "global/gop_boxlist.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

using Terms = std::vector<std::pair<double, int>>;

struct Row {
  char type;
  Terms terms;
  double rhs;
};

// An LP relaxation: its rows, bounds and (for the rounding and the passes) the caller's types.
struct Relaxation {
  std::vector<double> lower, upper;
  std::vector<Row> rows;
};

class VarMinmaxTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    renew_parent();
  }
  void renew_parent() {
    if (parent) {
      ASSERT_EQ(ZKdeleteModel(&parent), 0);
    }
    int error = 0;
    parent = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override {
    gopbbman_boxlist_free(box);
    ASSERT_EQ(ZKdeleteModel(&parent), 0);
    NlpModelFixture::TearDown();
  }

  void load(const Relaxation &r) {
    model->ext_solver_task = nullptr;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    CodeModel m;
    m.num_vars = static_cast<int>(r.lower.size());
    m.lower = r.lower;
    m.upper = r.upper;
    m.objective(m.affine({{0, 0}}, 0));
    for (const Row &row : r.rows) m.constraint(row.type, m.affine(row.terms, row.rhs));
    ASSERT_EQ(m.load(model), 0);
    n = m.num_vars;
    gopbbman_boxlist_free(box);
    box = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
    ASSERT_EQ(gopbbman_boxlist_init(box, 1, n), 0);
    std::vector<double> mid(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) mid[static_cast<size_t>(j)] = 0.5 * (r.lower[j] + r.upper[j]);
    gopbbman_box_set(box, n, nullptr, nullptr, r.lower.data(), r.upper.data(), mid.data(), nullptr,
                     nullptr, nullptr);
    candidates.assign(static_cast<size_t>(n), 1);
    types.assign(static_cast<size_t>(n), 'C');
  }

  int tighten(const double *reference = nullptr, FILE *log = nullptr, int restart = 0) {
    int infeasible = -1;
    counts = VarMinmaxCounts{};
    const int rc =
        var_minmax(model, parent, box, &infeasible, n, candidates.data(), types.data(), 0, restart,
                   1, &counts, tstamp_now(), reference ? 1 : 0, reference, 0, log);
    EXPECT_EQ(infeasible, 0);
    return rc;
  }

  double lo(int j) const { return box->lb[j]; }
  double up(int j) const { return box->ub[j]; }
  // The box, the variable table and the LP columns agree.
  void expect_bounds_agree() const {
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(model->nlp_code->vars.lower[j], lo(j)) << j;
      EXPECT_EQ(model->nlp_code->vars.upper[j], up(j)) << j;
      EXPECT_EQ(model->lower[j], lo(j)) << j;
      EXPECT_EQ(model->upper[j], up(j)) << j;
    }
  }

  SolverModel *parent = nullptr;
  GopBoxList *box = nullptr;
  int n = 0;
  std::vector<int> candidates;
  std::vector<char> types;
  VarMinmaxCounts counts;
};

// The relaxations of three models with their global optima:
// 1. max x + y s.t. x y <= 2 on [0, 4]^2 with the incumbent's cut x + y >= 4.5: w stands for x y
//    under its McCormick rows; the optima are (4, 0.5) and (0.5, 4) with w = 2.
// 2. the same with y integer ('I' for the caller): the optimum is (0.5, 4) (x = 4 would need
//    y = 0.5); the relaxation's y >= 0.5 is rounded up to 1.
// 3. min z s.t. z >= x^2, z >= (x - 2)^2, z <= 1.5 (the incumbent's cut), x in [-1, 3]: secants
//    and tangents at 1 of both squares; the optimum is (1, 1), and the feasible x run from
//    2 - sqrt(1.5) to sqrt(1.5) at z = 1.5.
TEST_F(VarMinmaxTest, TheTightenedBoxKeepsTheOptimaOfTheFixtures) {
  const Relaxation bilinear{{0, 0, 0},
                            {4, 4, 16},
                            {{'G', {{1, 2}}, 0},
                             {'G', {{1, 2}, {-4, 0}, {-4, 1}}, -16},
                             {'L', {{1, 2}, {-4, 0}}, 0},
                             {'L', {{1, 2}, {-4, 1}}, 0},
                             {'L', {{1, 2}}, 2},
                             {'G', {{1, 0}, {1, 1}}, 4.5}}};
  const Relaxation squares{{-1, 0},
                           {3, 10},
                           {{'G', {{1, 1}, {-2, 0}}, -1},  // tangent of x^2 at 1
                            {'G', {{1, 1}, {2, 0}}, 3},    // tangent of (x - 2)^2 at 1
                            {'L', {{1, 1}, {-2, 0}}, 3},   // secant of x^2 over [-1, 3]
                            {'L', {{1, 1}, {2, 0}}, 7},    // secant of (x - 2)^2
                            {'L', {{1, 1}}, 1.5}}};        // the incumbent's cut z <= 1.5
  const struct {
    const char *name;
    Relaxation relaxation;
    std::string types;
    std::vector<std::vector<double>> optima;
    std::vector<std::pair<int, double>> tightened;  // (2j for a lower bound, 2j+1 upper, value)
  } cases[] = {
      {"bilinear", bilinear, "CCC", {{4, 0.5, 2}, {0.5, 4, 2}}, {{0, 0.5}, {2, 0.5}, {4, 2}}},
      {"bilinear, y integer", bilinear, "CIC", {{0.5, 4, 2}}, {{2, 1}}},
      {"squares",
       squares,
       "CC",
       {{1, 1}, {0.7752551286, 1.5}, {1.2247448714, 1.5}},
       {{0, 0.75}, {1, 1.25}, {2, 1}, {3, 1.5}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.relaxation);
    types.assign(c.types.begin(), c.types.end());
    ASSERT_EQ(tighten(), 0);
    expect_bounds_agree();
    for (const auto &optimum : c.optima) {
      for (int j = 0; j < n; ++j) {
        EXPECT_LE(lo(j), optimum[j]) << j;
        EXPECT_GE(up(j), optimum[j]) << j;
      }
    }
    for (const auto &[which, value] : c.tightened) {
      const int j = which / 2;
      const double bound = which % 2 ? up(j) : lo(j);
      EXPECT_NEAR(bound, value, 1e-5) << which;
    }
    EXPECT_GT(counts.lp_solves, 0);
    EXPECT_GT(counts.sim_iters, 0);
  }
}

// The bilinear fixture's LP gives its minimum of x as 0.50000000000000022: a bound taken as it
// stands would cut off the optimum (0.5, 4, 2). The margin moves it outward by the LP tolerance
// (1e-7, relative beyond 1) and no further.
TEST_F(VarMinmaxTest, ABoundFromAnLpValueMovesOutwardByTheLpTolerance) {
  load(
      {{0, 0, 0},
       {4, 4, 16},
       {{'G', {{1, 2}, {-4, 0}, {-4, 1}}, -16}, {'L', {{1, 2}}, 2}, {'G', {{1, 0}, {1, 1}}, 4.5}}});
  candidates = {1, 0, 0};
  ASSERT_EQ(tighten(), 0);
  EXPECT_LE(lo(0), 0.5);
  EXPECT_GE(lo(0), 0.5 - 1.01e-7);
  EXPECT_EQ(up(0), 4);  // 4 plus its margin passes the bound it had
}

// Restart mode 1 drops the held solution and counts its sub-solves as MIP solves; the LP model
// has no integer columns then, so they are the same LPs and give the same box.
TEST_F(VarMinmaxTest, RestartModeOneSolvesTheSameLps) {
  const Relaxation r{{0, 0}, {10, 10}, {{'L', {{1, 0}, {2, 1}}, 4}, {'G', {{1, 0}, {1, 1}}, 1}}};
  std::vector<double> box_of_mode[2];
  double solves[2] = {0, 0};
  for (int restart : {0, 1}) {
    load(r);
    ASSERT_EQ(tighten(nullptr, nullptr, restart), 0);
    EXPECT_EQ(restart == 1 ? counts.lp_solves : counts.mip_solves, 0);
    solves[restart] = restart == 1 ? counts.mip_solves : counts.lp_solves;
    box_of_mode[restart] = {lo(0), up(0), lo(1), up(1)};
  }
  EXPECT_GT(solves[0], 0);
  EXPECT_EQ(solves[0], solves[1]);
  EXPECT_EQ(box_of_mode[0], box_of_mode[1]);
  EXPECT_NEAR(up(0), 4, 1e-6);
  EXPECT_NEAR(up(1), 2, 1e-6);
}

TEST_F(VarMinmaxTest, IntegerBoundsAreRoundedAndReachedBoundsAreNotSolvedAgain) {
  // x + y <= 4.7 with x integer for the caller: max x 4.7 gives 4.
  load({{0, 0}, {10, 10}, {{'L', {{1, 0}, {1, 1}}, 4.7}}});
  types = {'I', 'C'};
  ASSERT_EQ(tighten(), 0);
  EXPECT_EQ(up(0), 4);
  EXPECT_NEAR(up(1), 4.7, 1e-6);
  // x = y on [0, 1]: maximizing x reaches y's upper bound and minimizing x its lower one, so
  // only x is solved for.
  load({{0, 0}, {1, 1}, {{'E', {{1, 0}, {-1, 1}}, 0}}});
  ASSERT_EQ(tighten(), 0);
  EXPECT_EQ(counts.lp_solves, 2);
  EXPECT_EQ(lo(1), 0);
  EXPECT_EQ(up(1), 1);
}

TEST_F(VarMinmaxTest, UnsolvedSubProblemsKeepTheirBounds) {
  // x + y >= 3 on [0, 1]^2 is infeasible: every sub-problem ends with status 3.
  load({{0, 0}, {1, 1}, {{'G', {{1, 0}, {1, 1}}, 3}}});
  ASSERT_EQ(tighten(), 0);
  EXPECT_EQ(counts.lp_solves, 4);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(lo(j), 0);
    EXPECT_EQ(up(j), 1);
  }
  expect_bounds_agree();
}

TEST_F(VarMinmaxTest, AModelWithIntegerColumnsGetsNoSubSolve) {
  load({{0, 0}, {10, 10}, {{'L', {{1, 0}, {1, 1}}, 4.7}}});
  ASSERT_EQ(ZKloadVarType(model, "IC"), 0);
  const double cost = model->obj_coef[0];
  ASSERT_EQ(tighten(), 0);
  EXPECT_EQ(counts.lp_solves, 0);
  EXPECT_EQ(up(0), 10);
  EXPECT_EQ(model->obj_coef[0], cost);
}

TEST_F(VarMinmaxTest, TheReferencePointStaysInsideTheNewBounds) {
  load({{0, 0}, {10, 10}, {{'L', {{1, 0}, {1, 1}}, 4}}});
  const double reference[] = {6, 0};  // outside what the rows allow
  ASSERT_EQ(tighten(reference), 0);
  EXPECT_EQ(up(0), 6);
  EXPECT_NEAR(up(1), 4, 1e-6);
}

// A model of 2000 columns: rows x_j <= 1 (3000 rows, the later ones repeated) or 900 rows.
Relaxation wide_model(int rows) {
  Relaxation r;
  r.lower.assign(2000, 0);
  r.upper.assign(2000, 2);
  for (int i = 0; i < rows; ++i) r.rows.push_back({'L', {{1, i % 2000}}, 1});
  return r;
}

std::string log_text(FILE *log) {
  std::rewind(log);
  std::string text;
  for (int c; (c = std::fgetc(log)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST_F(VarMinmaxTest, LargeModelsChooseTheSimplexByTheirShape) {
  ASSERT_EQ(ZKsetModelIntParameter(parent, ZK_IPARAM_GOP_PRINTLEVEL, 0x4000), 0);
  const struct {
    int rows, method;
    const char *line;
  } cases[] = {
      {3000, 2, "\nvar_minmax lp switch to psim: nvars=2000 ncons=3000 lp_solver_type=1\n\n"},
      {900, 1, "\nvar_minmax lp switch to dsim: nvars=2000 ncons=900 lp_solver_type=2\n\n"},
      {1500, 1, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rows);
    load(wide_model(c.rows));
    candidates.assign(static_cast<size_t>(n), 0);  // no sub-solve: the choice is made first
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_LPSOPT, c.method), 0);
    FILE *log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(tighten(nullptr, log), 0);
    const std::string text = log_text(log);
    std::fclose(log);
    if (c.line)
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    else
      EXPECT_EQ(text.find("switch"), std::string::npos) << text;
    EXPECT_NE(text.find("end of var_minmax errorcode=0 var_ndx=-1"), std::string::npos);
  }
}

// The external LP solver's refusal of the change that puts a cost back to 0.
int refuse_a_cleared_cost(SolverModel *, void *, int count, const int *, const double *values) {
  return count == 1 && values[0] == 0 ? ZKERR_INPUT_OUT_OF_RANGE : 0;
}
void keep_task(void **, ExternalSolverTable *) {}

int stop_at_once(SolverModel *, int, void *) {
  return 1;
}

TEST_F(VarMinmaxTest, TheParameterBlocksAreTheSameBytesOnEveryPath) {
  const Relaxation r{{0, 0}, {10, 10}, {{'L', {{1, 0}, {1, 1}}, 4.7}}};
  int task = 0;
  using Prepare = std::function<void(SolverEnv *, SolverModel *, SolverModel *)>;
  const struct {
    const char *name;
    Prepare prepare;
    int expected;
  } cases[] = {
      {"tightened", [](SolverEnv *, SolverModel *, SolverModel *) {}, 0},
      {"integer columns",
       [](SolverEnv *, SolverModel *lp, SolverModel *) { ASSERT_EQ(ZKloadVarType(lp, "IC"), 0); },
       0},
      {"time limit",
       [](SolverEnv *, SolverModel *, SolverModel *parent) {
         ASSERT_EQ(ZKsetModelIntParameter(parent, ZK_IPARAM_SOLVER_TIMLMT, 0), 0);
       },
       ZKERR_TIME_LIMIT},
      {"user stop",
       [](SolverEnv *, SolverModel *, SolverModel *parent) {
         ASSERT_EQ(ZKsetCallback(parent, stop_at_once, nullptr), 0);
         ASSERT_EQ(ZKsetModelDouParameter(parent, ZK_DPARAM_CALLBACKFREQ, 0), 0);
       },
       ZKERR_USER_INTERRUPT},
      {"refused cost reset",
       [&task](SolverEnv *e, SolverModel *lp, SolverModel *) {
         ExternalSolverTable table{};
         table.modify_objective = refuse_a_cleared_cost;
         table.delete_task = keep_task;
         ASSERT_EQ(ZKinstalExternalSolver(e, nullptr, &table), 0);
         lp->ext_solver_task = &task;
       },
       ZKERR_INPUT_OUT_OF_RANGE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    load(r);
    renew_parent();
    c.prepare(env, model, parent);
    const ParamBlockBytes lp_before = param_block_bytes(model);
    const ParamBlockBytes parent_before = param_block_bytes(parent);
    const ParamBlockPlaces places = param_block_places(model);
    EXPECT_EQ(tighten(), c.expected);
    EXPECT_TRUE(param_block_bytes(model) == lp_before);
    EXPECT_TRUE(param_block_bytes(parent) == parent_before);
    EXPECT_TRUE(param_block_places(model) == places);
    model->ext_solver_task = nullptr;
  }
}

}  // namespace
