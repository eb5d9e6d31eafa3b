// Basis algebra after a solve: ZKdoFTRAN and ZKdoBTRAN checked against the basis matrix built
// from the model's own data (with and without scaling), the engine's own tableau rows, the duals
// as the BTRAN of the basic costs, the errors, and ZKdoPivotOut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "model/solution_records.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_basis.h"
#include "simplex/simplex_params.h"
#include "simplex/simplex_sync.h"
#include "simplex/simplex_work.h"
#include "tests/support/public_lps.h"

namespace {

const char *const kFiles[] = {"netlib/afiro.mps.gz",    "netlib/sc50a.mps.gz",
                              "netlib/adlittle.mps.gz", "netlib/share2b.mps.gz",
                              "netlib/boeing2.mps.gz",  "netlib/israel.mps.gz"};

struct BasisAlgebraTest : PublicLpFixture {
  void solve(const std::string &file, int scaling) {
    read(file);
    model->simplex_params->lp_scale = scaling;
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    ASSERT_EQ(status, kSolStatusBasicOptimal);
  }
  int m() const { return model->simplex_work->num_rows; }
  int n() const { return model->num_cols; }

  // Column of B at position p over the rows: the model's column, or e_i for the slack of row i.
  std::vector<double> basis_column(int p) const {
    std::vector<double> column(m(), 0.0);
    const int v = model->simplex_work->basic[p];
    if (v >= n()) {
      column[v - n()] = 1.0;
      return column;
    }
    for (int k = model->col_begin[v]; k < model->col_begin[v] + model->col_len[v]; ++k)
      column[model->a_rows[k]] += model->a_values[k];
    return column;
  }
  // One of the sparse solves for the input vector `in` (dense), returned dense.
  std::vector<double> solve_with(decltype(&ZKdoBTRAN) routine, const std::vector<double> &in) {
    std::vector<int> index, out_index(m());
    std::vector<double> value, out_value(m()), dense(m(), 0.0);
    for (int i = 0; i < m(); ++i) {
      if (in[i] == 0.0) continue;
      index.push_back(i);
      value.push_back(in[i]);
    }
    int count = static_cast<int>(index.size()), out_count = -1;
    EXPECT_EQ(routine(model, &count, index.data(), value.data(), &out_count, out_index.data(),
                      out_value.data()),
              0);
    for (int k = 0; k < out_count; ++k) dense[out_index[k]] = out_value[k];
    return dense;
  }
  std::vector<double> unit(int i) const {
    std::vector<double> e(m(), 0.0);
    e[i] = 1.0;
    return e;
  }
  static double dot(const std::vector<double> &a, const std::vector<double> &b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
  }
  std::vector<int> some_indices() const { return {0, m() / 3, m() / 2, 2 * m() / 3, m() - 1}; }
};

struct Scaling {
  const char *name;
  int scaling;
};
const Scaling kScalings[] = {{"scaled", 1}, {"unscaled", 0}};

struct BasisAlgebraSolves : BasisAlgebraTest,
                            ::testing::WithParamInterface<std::tuple<const char *, Scaling>> {};
struct BasisAlgebraNetlib : BasisAlgebraTest, ::testing::WithParamInterface<const char *> {};

TEST_P(BasisAlgebraSolves, FtranAndBtranSolveWithTheBasisOfTheModelsOwnData) {
  const auto &[file, s] = GetParam();
  solve(file, s.scaling);
  for (int i : some_indices()) {
    // B x = e_i.
    std::vector<double> x = solve_with(ZKdoFTRAN, unit(i)), bx(m(), 0.0);
    for (int p = 0; p < m(); ++p) {
      std::vector<double> column = basis_column(p);
      for (int r = 0; r < m(); ++r) bx[r] += column[r] * x[p];
    }
    for (int r = 0; r < m(); ++r) ASSERT_NEAR(bx[r], r == i ? 1.0 : 0.0, 1e-9) << i;
    // y'B = e_p'.
    std::vector<double> y = solve_with(ZKdoBTRAN, unit(i));
    for (int q = 0; q < m(); ++q) ASSERT_NEAR(dot(y, basis_column(q)), q == i ? 1.0 : 0.0, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Netlib, BasisAlgebraSolves,
                         ::testing::Combine(::testing::ValuesIn(kFiles),
                                            ::testing::ValuesIn(kScalings)),
                         zktest::ParamName());

TEST_P(BasisAlgebraNetlib, TableauRowsFromBtranEqualTheEnginesOwn) {
  solve(GetParam(), 1);
  std::vector<double> col_part(n()), slack_part(m());
  for (int p : some_indices()) {
    std::vector<double> y = solve_with(ZKdoBTRAN, unit(p));
    ASSERT_EQ(lpi_tableau_row(model->simplex_work->lpi, p, col_part.data(), slack_part.data()), 0);
    for (int j = 0; j < n(); ++j) {
      double alpha = 0.0;
      for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
        alpha += y[model->a_rows[k]] * model->a_values[k];
      ASSERT_NEAR(alpha, col_part[j], 1e-9 * (1.0 + std::fabs(alpha))) << p << " " << j;
    }
    for (int i = 0; i < m(); ++i) ASSERT_NEAR(y[i], slack_part[i], 1e-9) << p << " " << i;
  }
}

// The simplex multipliers: y'B = c_B' gives the duals of the solution (slacks cost nothing).
TEST_P(BasisAlgebraNetlib, BtranOfTheBasicCostsGivesTheDuals) {
  solve(GetParam(), 1);
  std::vector<double> basic_cost(m(), 0.0);
  for (int p = 0; p < m(); ++p) {
    const int v = model->simplex_work->basic[p];
    if (v < n()) basic_cost[p] = model->obj_coef[v];
  }
  ASSERT_EQ(advanced_dense_btran(model, basic_cost.data()), 0);
  for (int i = 0; i < m(); ++i) {
    const double y = model->lp_solution->y[i];
    ASSERT_NEAR(basic_cost[i], y, 1e-9 * (1.0 + std::fabs(y))) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Netlib, BasisAlgebraNetlib, ::testing::ValuesIn(kFiles),
                         zktest::ParamName());

TEST_F(BasisAlgebraTest, RefusalsAndTheirCodes) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  int count = 1, index = 0, out_count = -1, out_index[3];
  double value = 1.0, out_value[3], vector[3] = {1, 0, 0};
  EXPECT_EQ(ZKdoBTRAN(model, &count, &index, &value, &out_count, out_index, out_value),
            ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(advanced_dense_btran(model, vector), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
  struct Case {
    int count, index, expected;
  } cases[] = {{1, 0, 0},
               {0, 0, 0},
               {-1, 0, ZKERR_INDEX_OUT_OF_RANGE},
               {4, 0, ZKERR_INDEX_OUT_OF_RANGE},
               {1, -1, ZKERR_INDEX_OUT_OF_RANGE},
               {1, 3, ZKERR_INDEX_OUT_OF_RANGE}};
  for (const Case &c : cases) {
    count = c.count;
    int indices[4] = {c.index, 0, 1, 2};
    double values[4] = {1, 1, 1, 1};
    EXPECT_EQ(ZKdoBTRAN(model, &count, indices, values, &out_count, out_index, out_value),
              c.expected)
        << c.count << " " << c.index;
    EXPECT_EQ(ZKdoFTRAN(model, &count, indices, values, &out_count, out_index, out_value),
              c.expected)
        << c.count << " " << c.index;
  }
  count = 1;
  EXPECT_EQ(ZKdoBTRAN(nullptr, &count, &index, &value, &out_count, out_index, out_value),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKdoFTRAN(model, &count, &index, &value, &out_count, nullptr, out_value),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKdoBTRAN(model, &count, nullptr, &value, &out_count, out_index, out_value),
            ZKERR_NULL_POINTER);
  ZKfreeSolverMemory(model);
  EXPECT_EQ(ZKdoFTRAN(model, &count, &index, &value, &out_count, out_index, out_value),
            ZKERR_INFO_NOT_AVAILABLE);
}

// Entries given twice add up, and the result lists only nonzeros, in index order.
TEST_F(BasisAlgebraTest, RepeatedInputIndicesAddUpAndTheOutputIsSparse) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  int count = 2, indices[2] = {1, 1}, out_count = -1, out_index[3];
  double values[2] = {0.25, 0.75}, out_value[3];
  ASSERT_EQ(ZKdoFTRAN(model, &count, indices, values, &out_count, out_index, out_value), 0);
  std::vector<double> once(3, 0.0);
  once[1] = 1.0;
  ASSERT_EQ(simplex_dense_ftran(model, once.data()), 0);
  int nonzeros = 0;
  for (int p = 0; p < 3; ++p) {
    if (once[p] == 0.0) continue;
    ASSERT_LT(nonzeros, out_count);
    EXPECT_EQ(out_index[nonzeros], p);
    EXPECT_DOUBLE_EQ(out_value[nonzeros], once[p]);
    ++nonzeros;
  }
  EXPECT_EQ(nonzeros, out_count);
}

// A progress routine runs inside the engine's iterations: the basis is not there to use then.
TEST_F(BasisAlgebraTest, NoBasisWhileASolveRuns) {
  const TinyLp lp = random_lp(30, 40, 7);
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  // Halved right-hand sides leave the basis primal infeasible: the dual simplex iterates.
  std::vector<int> rows(30);
  std::vector<double> halved(30);
  for (int i = 0; i < 30; ++i) {
    rows[i] = i;
    halved[i] = lp.rhs[i] / 2;
  }
  ASSERT_EQ(ZKmodifyRHS(model, 30, rows.data(), halved.data()), 0);
  model->lp_params->callbackfreq = 0;
  struct Seen {
    int calls = 0, refused = 0;
  } seen;
  ZKsetCallback(
      model,
      [](SolverModel *m, int, void *data) {
        auto *s = static_cast<Seen *>(data);
        if (m->lp_solution->final_report) return 0;
        double v[30] = {1};
        ++s->calls;
        if (advanced_dense_btran(m, v) == ZKERR_INFO_NOT_AVAILABLE) ++s->refused;
        return 0;
      },
      &seen);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  EXPECT_GT(seen.calls, 0);
  EXPECT_EQ(seen.refused, seen.calls);
  double v[30] = {1};
  EXPECT_EQ(advanced_dense_btran(model, v), 0);
}

// The answers of every export that works on the basis, 2009 meaning "no basis to work on".
std::vector<int> basis_answers(SolverModel *model) {
  int count = 1, index = 0, out_count = 0, out_index[4], column = 0;
  double value = 1.0, out_value[4], decrease[4], increase[4], vector[4] = {1, 0, 0, 0};
  return {ZKdoBTRAN(model, &count, &index, &value, &out_count, out_index, out_value),
          ZKdoFTRAN(model, &count, &index, &value, &out_count, out_index, out_value),
          advanced_dense_btran(model, vector),
          ZKgetObjectiveRanges(model, decrease, increase),
          ZKgetConstraintRanges(model, decrease, increase),
          ZKgetBoundRanges(model, decrease, increase),
          ZKgetNLPRanges(model, nullptr, decrease, increase, nullptr, nullptr, nullptr, nullptr),
          ZKgetExtremeRay(model, nullptr, decrease, nullptr),
          ZKdoPivotOut(model, &column, 1)};
}

// Answers from a basis need the basis that the model's solution holds. An interior point
// without a basic solution (the barrier's, solving the model or its explicit dual) holds none,
// and a loaded basis is not factorized yet: the factorization an earlier simplex solve left
// behind belongs to a basis the model no longer has. Every export refuses, and pivoting leaves
// the solution alone.
int interior_point(SolverModel *model, int problem) {
  if (ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, 1) != 0 ||
      ZKsetModelIntParameter(model, ZK_IPARAM_PROB_TO_SOLVE, problem) != 0)
    return -1;
  return ZKoptimize(model, 3, nullptr);
}

TEST_F(BasisAlgebraTest, NoBasisAnswersFromAFactorizationTheSolutionDoesNotHold) {
  using Step = int (*)(SolverModel *);
  struct Case {
    const char *what;
    bool simplex_first;
    Step step;
  } cases[] = {
      {"barrier after a simplex solve", true, [](SolverModel *m) { return interior_point(m, 1); }},
      {"dual route by the barrier", false, [](SolverModel *m) { return interior_point(m, 2); }},
      {"dual route by the barrier after a simplex solve", true,
       [](SolverModel *m) { return interior_point(m, 2); }},
      {"slack basis loaded after a simplex solve", true,
       [](SolverModel *m) {
         int cols[2] = {-1, -1}, rows[2] = {0, 1};
         return ZKloadBasis(m, cols, rows);
       }},
  };
  const std::vector<int> refused(9, ZKERR_INFO_NOT_AVAILABLE);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    if (c.simplex_first) {
      ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
      ASSERT_EQ(basis_answers(model)[0], 0);
    }
    ASSERT_EQ(c.step(model), 0);
    const std::vector<double> point(model->lp_solution->x, model->lp_solution->x + 2);
    const int status = model->lp_solution->model_status;
    EXPECT_EQ(basis_answers(model), refused);
    EXPECT_EQ(model->lp_solution->model_status, status);
    for (int j = 0; j < 2; ++j) EXPECT_EQ(model->lp_solution->x[j], point[j]) << j;
  }
}

// After a change of the matrix or of its shape the kept factorization is not that of the
// model's basis any more: FTRAN refuses until the next solve. Right-hand sides, bounds and row
// types leave B as it was (a basic slack is e_i whatever the row's type), and the answer with
// it: for max_lp (tiny_lp.h) B^-1 e_0 puts 1 at y's position and -3 at r1's slack's.
TEST_F(BasisAlgebraTest, ChangesOfTheMatrixLeaveNoBasisToSolveWith) {
  using Step = int (*)(SolverModel *);
  struct Case {
    const char *what;
    Step step;
    int expected;
  } cases[] = {
      {"coefficient of a basic column",
       [](SolverModel *m) {
         const int row = 0;
         const double value = 2;
         return ZKmodifyAj(m, 1, 1, &row, &value);
       },
       ZKERR_INFO_NOT_AVAILABLE},
      {"coefficient of a nonbasic column",
       [](SolverModel *m) {
         const int row = 1;
         const double value = 2;
         return ZKmodifyAj(m, 0, 1, &row, &value);
       },
       ZKERR_INFO_NOT_AVAILABLE},
      {"deleted coefficient",
       [](SolverModel *m) {
         const int row = 1;
         return ZKdeleteAj(m, 1, 1, &row);
       },
       ZKERR_INFO_NOT_AVAILABLE},
      {"added row",
       [](SolverModel *m) {
         const int begins[2] = {0, 1}, col = 1;
         const double value = 1, rhs = 100;
         return ZKaddConstraints(m, 1, "L", nullptr, begins, &value, &col, &rhs);
       },
       ZKERR_INFO_NOT_AVAILABLE},
      {"added column",
       [](SolverModel *m) {
         const int begins[2] = {0, 1}, row = 0;
         const double value = 1, cost = 0, lower = 0, upper = 1;
         return ZKaddVariables(m, 1, nullptr, nullptr, begins, nullptr, &value, &row, &cost, &lower,
                               &upper);
       },
       ZKERR_INFO_NOT_AVAILABLE},
      {"deleted row",
       [](SolverModel *m) {
         const int row = 1;
         return ZKdeleteConstraints(m, 1, &row);
       },
       ZKERR_INFO_NOT_AVAILABLE},
      {"deleted column",
       [](SolverModel *m) {
         const int col = 0;
         return ZKdeleteVariables(m, 1, &col);
       },
       ZKERR_INFO_NOT_AVAILABLE},
      {"right-hand side",
       [](SolverModel *m) {
         const int row = 0;
         const double value = 5;
         return ZKmodifyRHS(m, 1, &row, &value);
       },
       0},
      {"upper bound",
       [](SolverModel *m) {
         const int col = 0;
         const double value = 2;
         return ZKmodifyUpperBounds(m, 1, &col, &value);
       },
       0},
      {"row type",
       [](SolverModel *m) {
         const int row = 1;
         return ZKmodifyConstraintType(m, 1, &row, "G");
       },
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
    int cols[2], rows[2];
    ASSERT_EQ(ZKgetBasis(model, cols, rows), 0);
    ASSERT_EQ(c.step(model), 0);
    int count = 1, index = 0, out_count = -1, out_index[3];
    double value = 1.0, out_value[3];
    ASSERT_EQ(ZKdoFTRAN(model, &count, &index, &value, &out_count, out_index, out_value),
              c.expected);
    if (c.expected != 0) continue;
    ASSERT_EQ(out_count, 2);
    EXPECT_NEAR(out_value[cols[1] == out_index[0] ? 0 : 1], 1.0, 1e-12);
    EXPECT_NEAR(out_value[rows[1] == out_index[0] ? 0 : 1], -3.0, 1e-12);
  }
}

// mixed_lp (tiny_lp.h) ends with a, and the slacks of G1 and G2, basic.
TEST_F(BasisAlgebraTest, PivotOutMovesBasicColumnsOutAndKeepsAFactorizedBasis) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
  int cols[3], rows[3];
  ASSERT_EQ(ZKgetBasis(model, cols, rows), 0);
  ASSERT_GE(cols[0], 0);
  int columns[2] = {1, 0};  // b is nonbasic and passed over
  ASSERT_EQ(ZKdoPivotOut(model, columns, 2), 0);
  ASSERT_EQ(ZKgetBasis(model, cols, rows), 0);
  EXPECT_EQ(cols[0], -1);
  EXPECT_EQ(cols[1], -1);
  EXPECT_EQ(cols[2], -2);
  EXPECT_GE(rows[0], 0);  // the E row's slack took a's place
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusDataChanged);
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusUnknown);
  // The new basic solution: a = b = 0, c = 5 leaves the E row's slack 5.
  EXPECT_NEAR(model->lp_solution->x[0], 0.0, 1e-12);
  EXPECT_NEAR(model->lp_solution->slacks[0], 5.0, 1e-12);
  EXPECT_EQ(simplex_basis_size(model), 3);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 16.0, 1e-9);
}

TEST_F(BasisAlgebraTest, PivotOutOfSeveralColumnsOfANetlibLpThenSolvesAgain) {
  solve("netlib/share2b.mps.gz", 1);
  std::vector<int> basic_columns;
  for (int j = 0; j < n() && basic_columns.size() < 6; ++j)
    if (model->simplex_work->status[j] >= 0) basic_columns.push_back(j);
  ASSERT_EQ(ZKdoPivotOut(model, basic_columns.data(), static_cast<int>(basic_columns.size())), 0);
  std::vector<int> cols(n()), rows(m());
  ASSERT_EQ(ZKgetBasis(model, cols.data(), rows.data()), 0);
  for (int j : basic_columns) EXPECT_LT(cols[j], 0) << j;
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, -4.1573224074e+02, 1e-6);
}

TEST_F(BasisAlgebraTest, PivotOutRefusals) {
  int column = 0;
  EXPECT_EQ(ZKdoPivotOut(nullptr, &column, 1), ZKERR_NULL_POINTER);
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  EXPECT_EQ(ZKdoPivotOut(model, &column, 1), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
  EXPECT_EQ(ZKdoPivotOut(model, nullptr, 1), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKdoPivotOut(model, &column, -1), ZKERR_INDEX_OUT_OF_RANGE);
  int columns[2] = {0, 3};
  EXPECT_EQ(ZKdoPivotOut(model, columns, 2), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusBasicOptimal);  // nothing changed
  EXPECT_EQ(ZKdoPivotOut(model, nullptr, 0), 0);
}

// The work read back from the engine holds one variable at each basis position and a nonbasic
// code everywhere else: as a run leaves it (factorized, the engine's pivot order), and when the
// engine calls more variables basic than there are rows and holds no factorization (positions in
// variable order, the rest resting where they are).
TEST_F(BasisAlgebraTest, TheReadBackPlacesEachBasicVariableOnceAndRestsTheOthers) {
  struct Case {
    const char *name;
    bool every_variable_basic;
  };
  for (const Case c : {Case{"as the run left it", false}, Case{"all basic, unfactorized", true}}) {
    SCOPED_TRACE(c.name);
    solve("netlib/afiro.mps.gz", 1);
    SimplexWork *w = model->simplex_work;
    if (c.every_variable_basic) {
      const std::vector<LpiStatus> cols(w->num_cols, LpiStatus::kBasic),
          rows(w->num_rows, LpiStatus::kBasic);
      lpi_set_basis(w->lpi, cols.data(), rows.data());
    }
    simplex_read_back(w);
    EXPECT_EQ(w->basis_state, c.every_variable_basic ? kWorkBasisNotFactored : kWorkBasisFactored);
    int basic = 0;
    for (int v = 0; v < w->num_vars; ++v) {
      const int code = w->status[v];
      if (code >= 0) {
        ASSERT_LT(code, m()) << "variable " << v;
        EXPECT_EQ(w->basic[code], v) << "variable " << v;
        ++basic;
      } else {
        EXPECT_GE(code, kWorkFixed) << "variable " << v;
      }
    }
    EXPECT_EQ(basic, m());
  }
}

}  // namespace
