// Model copies: a copy holds the same model with its own data and solves to the same optimum;
// a permuted copy moves every row and column datum to its new place; refused copies leave
// nothing in the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/nlp_expression.h"
#include "tests/support/nlp_fixture.h"

namespace {

int collect_log(void *, const char *text, void *user_data) {
  *static_cast<std::string *>(user_data) += text;
  return 0;
}

struct CopyModelTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(lp_data(mixed_lp()).load(model), 0);
    char *rows[] = {const_cast<char *>("bal"), const_cast<char *>("diff"),
                    const_cast<char *>("cover")};
    char *cols[] = {const_cast<char *>("a"), const_cast<char *>("b"), const_cast<char *>("c")};
    ASSERT_EQ(ZKloadNameData(model, "mix", "cost", "rhs", "rng", "bnd", rows, cols, nullptr), 0);
    ASSERT_EQ(ZKloadVarType(model, "CIC"), 0);
  }
  int model_count() {
    int count = -1;
    EXPECT_EQ(ZKgetEnvModelCount(env, &count), 0);
    return count;
  }
  static double optimum(SolverModel *m) {
    int status = 0;
    EXPECT_EQ(ZKoptimize(m, 2, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    return m->lp_solution->pobj;
  }
  static std::vector<double> column(SolverModel *m, int j, std::vector<int> *rows) {
    int count = 0;
    rows->assign(m->num_rows, -1);
    std::vector<double> values(m->num_rows);
    EXPECT_EQ(ZKgetLPVariableDataj(m, j, nullptr, nullptr, nullptr, nullptr, &count, rows->data(),
                                   values.data()),
              0);
    rows->resize(count);
    values.resize(count);
    return values;
  }
  static std::string name_of_row(SolverModel *m, int i) {
    char name[64];
    EXPECT_EQ(ZKgetConstraintNamei(m, i, name), 0);
    return name;
  }
  static std::string name_of_col(SolverModel *m, int j) {
    char name[64];
    EXPECT_EQ(ZKgetVariableNamej(m, j, name), 0);
    return name;
  }
  std::string log;
};

TEST_F(CopyModelTest, CopyIsListedFirstOwnsItsDataAndSolvesToTheSameOptimum) {
  // The relaxation is what ZKoptimize solves; the types only come along.
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, 1e-8), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 50), 0);
  double start[] = {1, 2, 3};
  ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  int error = -1;
  SolverModel *copy = ZKcopyModel(model, &error);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(error, 0);
  SolverModel *list[2] = {};
  ASSERT_EQ(model_count(), 2);
  ASSERT_EQ(ZKgetEnvModelList(env, list), 0);
  EXPECT_EQ(list[0], copy);
  EXPECT_EQ(list[1], model);

  double feastol = 0, time_limit = 0;
  ASSERT_EQ(ZKgetModelDouParameter(copy, ZK_DPARAM_SOLVER_FEASTOL, &feastol), 0);
  ASSERT_EQ(ZKgetModelDouParameter(copy, ZK_DPARAM_SOLVER_TIMLMT, &time_limit), 0);
  EXPECT_EQ(feastol, 1e-8);
  EXPECT_EQ(time_limit, -1);
  char types[3];
  ASSERT_EQ(ZKgetVarType(copy, types), 0);
  EXPECT_EQ(std::string(types, 3), "CIC");
  double copied_start[3];
  ASSERT_EQ(ZKgetVarStartPoint(copy, copied_start), 0);
  EXPECT_EQ(copied_start[2], 3);
  char title[64], obj[64], rhs[64], rng[64], bnd[64];
  ASSERT_EQ(ZKgetNameData(copy, title, obj, rhs, rng, bnd, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(title) + obj + rhs + rng + bnd, "mixcostrhsrngbnd");
  EXPECT_EQ(name_of_row(copy, 1), "diff");
  EXPECT_EQ(name_of_col(copy, 2), "c");
  EXPECT_EQ(copy->log_cb_data, &log);

  // Changing the source leaves the copy alone, and each solves its own model.
  const double optimum_before = optimum(model);
  EXPECT_DOUBLE_EQ(optimum_before, 16.0);
  int row = 0;
  double new_rhs = 12;
  ASSERT_EQ(ZKmodifyRHS(model, 1, &row, &new_rhs), 0);
  EXPECT_EQ(copy->rhs[0], 10);
  EXPECT_DOUBLE_EQ(optimum(copy), 16.0);
  EXPECT_DOUBLE_EQ(optimum(model), 20.0);
  ASSERT_EQ(ZKdeleteModel(&model), 0);
  EXPECT_DOUBLE_EQ(optimum(copy), 16.0);
}

TEST_F(CopyModelTest, RefusedCopiesLeaveNothing) {
  int error = -1;
  SolverModel *empty = ZKcreateModel(env, &error);
  ASSERT_EQ(model_count(), 2);
  EXPECT_EQ(ZKcopyModel(empty, &error), nullptr);
  EXPECT_EQ(error, 2010);
  EXPECT_EQ(model_count(), 2);
  EXPECT_EQ(ZKcopyModel(nullptr, &error), nullptr);
  EXPECT_EQ(error, 2010);
  EXPECT_EQ(ZKcopyModel(model, nullptr), nullptr);
  EXPECT_EQ(model_count(), 2);
}

TEST_F(CopyModelTest, QuadraticTermsAndConesAreCopied) {
  int rows[] = {-1, 1}, cols1[] = {0, 1}, cols2[] = {1, 2};
  double values[] = {2, 3};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, cols1, cols2, values), 0);
  // The load found the terms convex; the caller says otherwise, and the copy keeps that.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CONVEX, 0), 0);
  int error = -1;
  SolverModel *copy = ZKcopyModel(model, &error);
  ASSERT_NE(copy, nullptr) << error;
  int convex = -1;
  ASSERT_EQ(ZKgetModelIntParameter(copy, ZK_IPARAM_NLP_CONVEX, &convex), 0);
  EXPECT_EQ(convex, 0);
  int count = 0, c1[2], c2[2];
  double v[2];
  ASSERT_EQ(ZKgetQCDatai(copy, 1, &count, c1, c2, v), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(c2[0], 2);
  EXPECT_EQ(v[0], 3);

  ZKfreeSolutionMemory(copy);
  SolverModel *conic = nullptr;
  ASSERT_EQ(ZKdeleteModel(&copy), 0);
  TearDown();
  SetUp();
  int begins[] = {0, 2}, members[] = {2, 0};
  char *names[] = {const_cast<char *>("k1")};
  ASSERT_EQ(ZKloadConeData(model, 1, "Q", begins, members), 0);
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, names),
      0);
  conic = ZKcopyModel(model, &error);
  ASSERT_NE(conic, nullptr) << error;
  char type = 0;
  int cone_cols[2];
  ASSERT_EQ(ZKgetConeDatai(conic, 0, &type, &count, cone_cols), 0);
  EXPECT_EQ(type, 'Q');
  EXPECT_EQ(std::vector<int>(cone_cols, cone_cols + 2), (std::vector<int>{2, 0}));
  char name[16];
  ASSERT_EQ(ZKgetConeNamei(conic, 0, name), 0);
  EXPECT_EQ(std::string(name), "k1");
}

TEST_F(CopyModelTest, InstructionListsCopyAsInstructionLists) {
  int error = 0;
  SolverModel *source = ZKcreateModel(env, &error);
  ASSERT_EQ(load_instruction_lp(source), 0);
  SolverModel *copy = ZKcopyModel(source, &error);
  ASSERT_NE(copy, nullptr) << error;
  int load_type = 0;
  ASSERT_EQ(ZKgetModelIntParameter(copy, ZK_IPARAM_INSTRUCT_LOADTYPE, &load_type), 0);
  EXPECT_EQ(load_type, 1);
  int back[16], back_begin = -1, back_len = -1;
  double back_numbers[2];
  ASSERT_EQ(ZKgetInstruct(copy, nullptr, nullptr, nullptr, back, back_numbers, nullptr, nullptr,
                          nullptr, &back_begin, &back_len, nullptr, nullptr),
            0);
  EXPECT_EQ(std::vector<int>(back, back + 16),
            std::vector<int>(kInstructionLpCode, kInstructionLpCode + 16));
  EXPECT_EQ(back_begin, 8);
  EXPECT_EQ(back_len, 8);
  EXPECT_EQ(back_numbers[1], 3);

  // A permuted copy holds the linear data the lists were loaded into, as an ordinary model.
  const int p[] = {0}, q[] = {1, 0};
  SolverModel *permuted = ZKcopyPermutedModel(source, 0, p, q, &error, nullptr);
  ASSERT_NE(permuted, nullptr) << error;
  EXPECT_EQ(permuted->instr_loaded, 0);
  std::vector<int> rows;
  EXPECT_EQ(column(permuted, 0, &rows), (std::vector<double>{1}));
  EXPECT_EQ(std::vector<double>(permuted->obj_coef, permuted->obj_coef + 2),
            (std::vector<double>{-1, 2}));
  EXPECT_EQ(permuted->rhs[0], 3);
}

// A model's rows, columns, entries (column by column, in row order), right-hand sides, row and
// column types, costs and bounds.
struct ModelData {
  int rows = 0, cols = 0;
  std::vector<std::vector<std::pair<int, double>>> columns;
  std::vector<double> rhs, costs, lower, upper;
  std::string row_types, col_types;
  double constant = 0;

  static ModelData of(const SolverModel *m) {
    ModelData d;
    d.rows = m->num_rows;
    d.cols = m->num_cols;
    for (int j = 0; j < m->num_cols; ++j) {
      std::vector<std::pair<int, double>> column;
      for (int e = m->col_begin[j]; e < m->col_begin[j] + m->col_len[j]; ++e)
        column.emplace_back(m->a_rows[e], m->a_values[e]);
      std::sort(column.begin(), column.end());
      d.columns.push_back(column);
    }
    d.rhs.assign(m->rhs, m->rhs + m->num_rows);
    d.row_types.assign(m->con_types, m->con_types + m->num_rows);
    d.costs.assign(m->obj_coef, m->obj_coef + m->num_cols);
    d.lower.assign(m->lower, m->lower + m->num_cols);
    d.upper.assign(m->upper, m->upper + m->num_cols);
    if (m->var_types) d.col_types.assign(m->var_types, m->var_types + m->num_cols);
    d.constant = m->obj_const;
    return d;
  }
  bool operator==(const ModelData &) const = default;
};

// Min x0 + 2 x1 + 3 x2 over x0 + x1 >= 2, x1 + x2 >= 3, x in [0, 10], loaded as instruction
// lists: 6 at x1 = 3.
void load_listed_lp(SolverModel *model) {
  CodeModel code;
  code.num_vars = 3;
  code.lower = {0, 0, 0};
  code.upper = {10, 10, 10};
  code.objective(code.affine({{1, 0}, {2, 1}, {3, 2}}, 0));
  code.constraint('G', code.affine({{1, 0}, {1, 1}}, 2));
  code.constraint('G', code.affine({{1, 1}, {1, 2}}, 3));
  ASSERT_EQ(code.load(model), 0);
}

struct ListEditCase {
  const char *edit;
  std::function<int(SolverModel *)> apply;
  double optimum;
  bool keeps_lists;
};

// A copy of an instruction-list model changed since its loading holds the model as it stands,
// not as its lists were loaded, and solves to its optimum: rows added, coefficients changed,
// columns added, right-hand sides and costs changed. A model that lost a row the lists still hold
// is copied from its data, without lists.
TEST_F(CopyModelTest, AnInstructionListModelIsCopiedWithItsEditsSinceLoading) {
  const ListEditCase cases[] = {
      {"row added",
       [](SolverModel *m) {
         // x0 - x1 >= 1: 10 along x0 = x1 + 1, x2 = 3 - x1.
         const int begins[] = {0, 2}, cols[] = {0, 1};
         const double values[] = {1, -1}, rhs = 1;
         return ZKaddConstraints(m, 1, "G", nullptr, begins, values, cols, &rhs);
       },
       10, true},
      {"coefficient changed",
       [](SolverModel *m) {
         // 0.5 x1 + x2 >= 3: 10 at x1 = 2, x2 = 2.
         const int row = 1;
         const double value = 0.5;
         return ZKmodifyAj(m, 1, 1, &row, &value);
       },
       10, true},
      {"column added",
       [](SolverModel *m) {
         // x3 in [0, 10] at cost 1 in the second row: 5 at x0 = 2, x3 = 3.
         const int begins[] = {0, 1}, rows[] = {1};
         const double values[] = {1}, cost = 1, lower = 0, upper = 10;
         return ZKaddVariables(m, 1, "C", nullptr, begins, nullptr, values, rows, &cost, &lower,
                               &upper);
       },
       5, true},
      {"right-hand side and cost changed",
       [](SolverModel *m) {
         // x0 + x1 >= 4 and x0 at cost 0.5: 6.5 at x0 = 1, x1 = 3.
         const int index = 0;
         const double rhs = 4, cost = 0.5;
         const int rc = ZKmodifyRHS(m, 1, &index, &rhs);
         return rc != 0 ? rc : ZKmodifyObjective(m, 1, &index, &cost);
       },
       6.5, true},
      {"row deleted",
       [](SolverModel *m) {
         const int row = 0;
         return ZKdeleteConstraints(m, 1, &row);
       },
       6, false},
  };
  for (const ListEditCase &c : cases) {
    SCOPED_TRACE(c.edit);
    int error = 0;
    SolverModel *source = ZKcreateModel(env, &error);
    load_listed_lp(source);
    ASSERT_EQ(c.apply(source), 0);
    SolverModel *copy = ZKcopyModel(source, &error);
    ASSERT_NE(copy, nullptr) << error;
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(ModelData::of(copy) == ModelData::of(source));
    EXPECT_EQ(copy->instr_loaded != 0, c.keeps_lists);
    EXPECT_NEAR(optimum(copy), c.optimum, 1e-9);
    EXPECT_NEAR(optimum(source), c.optimum, 1e-9);
    ASSERT_EQ(ZKdeleteModel(&copy), 0);
    ASSERT_EQ(ZKdeleteModel(&source), 0);
  }
}

// Lists with a nonlinear row cannot give a copy of a model that lost one of their rows since:
// min x0^2 + x1 over x0 + x1 >= 1, x1 <= 5 with the first row deleted is refused (2029), and
// nothing is left in the environment.
TEST_F(CopyModelTest, NonlinearListsThatLostARowAreNotCopied) {
  int error = 0;
  SolverModel *source = ZKcreateModel(env, &error);
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.lower = {-10, -10};
  code.upper = {10, 10};
  code.objective((sq(w.x(0)) + w.x(1)).words());
  code.constraint('G', (w.x(0) + w.x(1) - w.c(1)).words());
  code.constraint('L', (w.x(1) - w.c(5)).words());
  ASSERT_EQ(code.load(source), 0);
  const int row = 0;
  ASSERT_EQ(ZKdeleteConstraints(source, 1, &row), 0);
  const int models = model_count();
  EXPECT_EQ(ZKcopyModel(source, &error), nullptr);
  EXPECT_EQ(error, ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(model_count(), models);
}

// The nonlinear structure as ZKgetNLPData hands it out: begins, counts and rows of the
// columns, then the objective columns.
std::vector<int> nonlinear_structure(SolverModel *m) {
  const int n = m->num_cols;
  std::vector<int> begins(n + 1), counts(n), rows(8, -1), obj(3, -1);
  int obj_count = -1;
  EXPECT_EQ(ZKgetNLPData(m, begins.data(), counts.data(), nullptr, rows.data(), &obj_count,
                         obj.data(), nullptr, nullptr),
            0);
  rows.resize(begins[n]);
  obj.resize(obj_count);
  std::vector<int> all = begins;
  for (const auto *part : {&counts, &rows, &obj}) all.insert(all.end(), part->begin(), part->end());
  return all;
}

// A model whose only nonlinear part is the objective (no nonlinear matrix entries) copies too.
TEST_F(CopyModelTest, AnObjectiveOnlyNonlinearStructureIsCopied) {
  const int begins[] = {0, 0, 0, 0}, counts[] = {0, 0, 0}, rows[] = {0}, obj_cols[] = {1, 2};
  ASSERT_EQ(ZKloadNLPData(model, begins, counts, nullptr, rows, 2, obj_cols, nullptr), 0);
  ASSERT_EQ(model->nlp_nz, 0);
  int error = -1;
  SolverModel *copy = ZKcopyModel(model, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(nonlinear_structure(copy), nonlinear_structure(model));
  EXPECT_EQ(copy->nlp_obj_nz, 2);
  EXPECT_EQ(ZKdeleteModel(&copy), 0);
}

TEST_F(CopyModelTest, NonlinearStructureIsCopiedAndOwned) {
  // Column a is nonlinear in rows bal and cover (a pair the matrix lacks: added with 0), column
  // c in row bal, and b in the objective.
  const int begins[] = {0, 2, 2, 3}, counts[] = {2, 0, 1}, rows[] = {0, 2, 0}, obj_cols[] = {1};
  ASSERT_EQ(ZKloadNLPData(model, begins, counts, nullptr, rows, 1, obj_cols, nullptr), 0);
  const std::vector<int> expected = nonlinear_structure(model);
  int error = -1;
  SolverModel *copy = ZKcopyModel(model, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(nonlinear_structure(copy), expected);
  EXPECT_EQ(copy->num_nz, model->num_nz);
  std::vector<int> a_rows;
  EXPECT_EQ(column(copy, 0, &a_rows), (std::vector<double>{1, 1, 0}));

  ASSERT_EQ(ZKdeleteNLPobj(model, 1, obj_cols), 0);
  ASSERT_EQ(ZKdeleteModel(&model), 0);
  EXPECT_EQ(nonlinear_structure(copy), expected);

  // The permuted copy keeps the matrix entries but not the structure.
  const int p[] = {0, 1, 2}, q[] = {0, 1, 2};
  SolverModel *permuted = ZKcopyPermutedModel(copy, 0, p, q, &error, nullptr);
  ASSERT_NE(permuted, nullptr) << error;
  EXPECT_EQ(permuted->nlp_nz, 0);
  EXPECT_EQ(permuted->nlp_obj_nz, 0);
  EXPECT_EQ(permuted->num_nz, copy->num_nz);
}

// Sets and semicontinuous variables as the queries hand them out: per set its type, limit and
// members, then per semicontinuous variable its column and bounds.
std::vector<double> sets_and_semicontinuous(SolverModel *m) {
  int sets = 0, members = 0, count = 0;
  char types[4];
  int limits[4], counts[4], begins[4], cols[8];
  EXPECT_EQ(ZKgetSETSData(m, &sets, &members, types, limits, counts, begins, cols), 0);
  std::vector<double> all;
  for (int i = 0; i < sets; ++i) {
    all.insert(all.end(), {double(types[i]), double(limits[i])});
    all.insert(all.end(), cols + begins[i], cols + begins[i] + counts[i]);
  }
  int sc_cols[4];
  double lower[4], upper[4];
  EXPECT_EQ(ZKgetSemiContData(m, &count, sc_cols, lower, upper), 0);
  for (int i = 0; i < count; ++i) all.insert(all.end(), {double(sc_cols[i]), lower[i], upper[i]});
  return all;
}

TEST_F(CopyModelTest, SetsAndSemicontinuousVariablesAreCopiedAndOwned) {
  const char types[] = {1, 4};
  const int card[] = {0, 1}, begins[] = {0, 2, 4}, members[] = {0, 2, 1, 2};
  ASSERT_EQ(ZKloadSETSData(model, 2, types, card, begins, members), 0);
  const int sc_col[] = {2};
  const double sc_lower[] = {1}, sc_upper[] = {4};
  ASSERT_EQ(ZKloadSemiContData(model, 1, sc_col, sc_lower, sc_upper), 0);
  const std::vector<double> expected = {1, 1, 0, 2, 4, 1, 1, 2, 2, 1, 4};
  ASSERT_EQ(sets_and_semicontinuous(model), expected);

  int error = -1;
  SolverModel *copy = ZKcopyModel(model, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(sets_and_semicontinuous(copy), expected);
  EXPECT_EQ(copy->lower[2], 0);
  EXPECT_EQ(copy->upper[2], 4);
  const int first = 0;
  ASSERT_EQ(ZKdeleteSemiContVars(model, 1, &first), 0);
  const int other_members[] = {1, 0};
  ASSERT_EQ(ZKmodifySET(model, 1, 0, 2, other_members), 0);
  EXPECT_EQ(sets_and_semicontinuous(copy), expected);

  // New columns c, a, b: members and semicontinuous columns are renumbered.
  const int p[] = {0, 1, 2}, q[] = {2, 0, 1};
  SolverModel *permuted = ZKcopyPermutedModel(copy, 0, p, q, &error, nullptr);
  ASSERT_NE(permuted, nullptr) << error;
  EXPECT_EQ(sets_and_semicontinuous(permuted),
            (std::vector<double>{1, 1, 1, 0, 4, 1, 2, 0, 0, 1, 4}));
}

// ---- Permuted copies -------------------------------------------------------------------------

TEST_F(CopyModelTest, IdentityPermutationGivesTheSameModelWithoutStartPoint) {
  double start[] = {1, 2, 3};
  ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
  const int p[] = {0, 1, 2}, q[] = {0, 1, 2};
  int error = -1;
  SolverModel *copy = ZKcopyPermutedModel(model, 0, p, q, &error, nullptr);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(model_count(), 2);
  double out[3];
  EXPECT_EQ(ZKgetVarStartPoint(copy, out), 2009);
  for (int j = 0; j < 3; ++j) {
    std::vector<int> rows_model, rows_copy;
    EXPECT_EQ(column(copy, j, &rows_copy), column(model, j, &rows_model));
    EXPECT_EQ(rows_copy, rows_model);
  }
  EXPECT_EQ(copy->nz_storage, copy->num_nz);
  EXPECT_DOUBLE_EQ(optimum(copy), 16.0);
}

TEST_F(CopyModelTest, PermutedRowsAndColumnsTakeTheirData) {
  // New rows: cover, bal, diff; new columns: c, a, b.
  const int p[] = {2, 0, 1}, q[] = {2, 0, 1};
  int rows[] = {-1, 2}, cols1[] = {0, 0}, cols2[] = {2, 1};
  double values[] = {4, 5};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, cols1, cols2, values), 0);
  int error = -1;
  SolverModel *copy = ZKcopyPermutedModel(model, 1, p, q, &error, nullptr);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(std::vector<double>(copy->rhs, copy->rhs + 3), (std::vector<double>{3, 10, 2}));
  EXPECT_EQ(std::string(copy->con_types, 3), "GEG");
  EXPECT_EQ(name_of_row(copy, 0), "cover");
  EXPECT_EQ(name_of_col(copy, 0), "c");
  EXPECT_EQ(std::vector<double>(copy->obj_coef, copy->obj_coef + 3),
            (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(copy->upper[0], 5);
  char types[3];
  ASSERT_EQ(ZKgetVarType(copy, types), 0);
  EXPECT_EQ(std::string(types, 3), "CCI");
  // Column b (now 2): rows bal (1), diff (2), cover (0), sorted by row.
  std::vector<int> b_rows;
  EXPECT_EQ(column(copy, 2, &b_rows), (std::vector<double>{1, 1, -1}));
  EXPECT_EQ(b_rows, (std::vector<int>{0, 1, 2}));
  // The objective term keeps its row; the term of row "cover" (2) moves to row 0.
  int count = 0, c1[2], c2[2];
  double v[2];
  ASSERT_EQ(ZKgetQCDatai(copy, -1, &count, c1, c2, v), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::min(c1[0], c2[0]), 0);
  EXPECT_EQ(std::max(c1[0], c2[0]), 1);
  ASSERT_EQ(ZKgetQCDatai(copy, 0, &count, c1, c2, v), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(v[0], 5);
}

TEST_F(CopyModelTest, BadPermutationsLeaveNothing) {
  struct Case {
    std::vector<int> p, q;
    int error;
  };
  const Case cases[] = {{{0, 1, 3}, {0, 1, 2}, 2052},
                        {{0, 1, -1}, {0, 1, 2}, 2052},
                        {{0, 1, 2}, {3, 1, 2}, 2049},
                        {{0, 1, 1}, {0, 1, 2}, 2032},
                        {{0, 1, 2}, {2, 2, 0}, 2032}};
  for (const Case &c : cases) {
    int error = -1;
    EXPECT_EQ(ZKcopyPermutedModel(model, 0, c.p.data(), c.q.data(), &error, nullptr), nullptr);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(model_count(), 1);
  }
  int error = -1;
  const int p[] = {0, 1, 2}, q[] = {0, 1, 2};
  EXPECT_EQ(ZKcopyPermutedModel(nullptr, 0, p, q, &error, nullptr), nullptr);
  EXPECT_EQ(error, 2010);
  EXPECT_EQ(ZKcopyPermutedModel(model, 0, p, q, nullptr, nullptr), nullptr);
  EXPECT_EQ(model_count(), 1);
}

}  // namespace
