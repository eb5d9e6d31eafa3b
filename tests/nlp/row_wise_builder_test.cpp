// The row-wise builder: a modelling system's call sequence (a dummy objective, rows whose
// numbers are numbered across rows, a dummy row) builds the model the matrix loader builds; the
// refusals, and the progress reports.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"

namespace {

using RowWiseBuilderTest = NlpModelFixture;

// The rows of a small LP over x0..x2 (the sequence adds a dummy column x3 and a dummy row):
//   r0: x0 + 2 x1 <= 4    r1: 3 x0 - x2 >= -1    r2: x1 + x2 = 2    r3: 5 x2 free
struct Row {
  // Row type as the loaders take it: 'L', 'G' and 'E' for the three relations, 'N' for a free row.
  // It goes unchanged into ZKaddLRWconstraint.
  char type;
  // Each pair is the coefficient first, then the variable index, so {2, 1} reads as 2 x1.
  std::vector<std::pair<double, int>> terms;
  double rhs;
};
const std::vector<Row> kRows = {
    {'L', {{1, 0}, {2, 1}}, 4},
    {'G', {{3, 0}, {-1, 2}}, -1},
    {'E', {{1, 1}, {1, 2}}, 2},
    {'N', {{5, 2}}, 0},
};

// Loads kRows through the builder as the generator does: no objective row, so a dummy objective
// that minimizes the number 0; every row's numbers given just before it, indices counted from a
// running base; the dummy row EP_PUSH_VAR N of type 'E' over the dummy variable N.
int build_like_the_generator(SolverModel *model) {
  // n and m count only the real columns and rows. One more of each is declared when opening, so
  // types and both bound arrays need n + 1 = 4 entries, the last one for x3.
  const int n = 3, m = static_cast<int>(kRows.size());
  const char types[] = "CCIC";
  const double lower[] = {0, -1e30, 0, 0}, upper[] = {10, 1e30, 5, 1e30};
  int rc = ZKloadLPInstRowWise(model, m + 1, 1, n + 1, types, nullptr, nullptr, lower, upper);
  if (rc) return rc;
  const double zero = 0;
  // The objective is the single number at index 0, which is why the zero has to be handed over
  // first. It has no variable terms, so the built model has zero costs and a zero constant, as in
  // load_matrix.
  const int dummy_objective[] = {EP_PUSH_NUM, 0};
  int out = 0;
  if ((rc = ZKaddLRWNumbers(model, 1, &zero, nullptr)) ||
      (rc = ZKaddLRWobjective(model, 1, 2, dummy_objective, &out)))
    return rc;
  // Index 0 is taken by the objective's zero, so the first row's numbers start at 1. Number
  // indices run through the whole model and do not restart with each row.
  int base = 1;
  for (const Row &row : kRows) {
    std::vector<int> code;
    std::vector<double> numbers;
    write_affine(&code, &numbers, row.terms, row.rhs, base);
    // The numbers go in before the row that refers to them, because a row using an index that has
    // not been given yet is refused with a syntax error.
    if ((rc = ZKaddLRWNumbers(model, static_cast<int>(numbers.size()), numbers.data(), nullptr)))
      return rc;
    // Advance by exactly what was just added. If r0 contributes k numbers, r1 is written with base
    // 1 + k; any other step would make the row read another row's numbers.
    base += static_cast<int>(numbers.size());
    if ((rc =
             ZKaddLRWconstraint(model, row.type, static_cast<int>(code.size()), code.data(), &out)))
      return rc;
  }
  // Variable n alone with type 'E' means x3 = 0. In the matrix form this is the single entry 1 in
  // column 3, row 4, with right-hand side 0.
  const int dummy_row[] = {EP_PUSH_VAR, n};
  if ((rc = ZKaddLRWconstraint(model, 'E', 2, dummy_row, &out))) return rc;
  return ZKbuildLRWModel(model);
}

// The same model column-wise for ZKloadLPData.
int load_matrix(SolverModel *model) {
  // The right-hand sides follow r0 to r3, then the dummy row. All costs are zero, to match an
  // objective that consists only of the number 0.
  const double costs[] = {0, 0, 0, 0}, rhs[] = {4, -1, 2, 0, 0};
  const double lower[] = {0, -1e30, 0, 0}, upper[] = {10, 1e30, 5, 1e30};
  // Column j owns entries begins[j] up to, but not including, begins[j + 1]. Column 2, for
  // example, owns entries 4 to 6: rows 1, 2 and 3 with values -1, 1 and 5, which are the x2 terms
  // of r1, r2 and r3. The last begin equals the 8 nonzeros.
  const int begins[] = {0, 2, 4, 7, 8};
  const int rows[] = {0, 1, 0, 2, 1, 2, 3, 4};
  const double values[] = {1, 3, 2, 1, -1, 1, 5, 1};
  int rc = ZKloadLPData(model, 5, 4, 1, 0.0, costs, rhs, "LGENE", 8, begins, nullptr, values, rows,
                        lower, upper);
  return rc ? rc : ZKloadVarType(model, "CCIC");
}

// Everything the test reads back from a model, gathered so that two models can be compared in one
// step. The defaulted operator compares doubles exactly and nonzeros in stored order, so a model
// with the same entries in another order within a column would count as different.
struct LpCopy {
  int sense;
  double constant;
  std::vector<double> costs, rhs, values, lower, upper;
  std::string types, var_types;
  std::vector<int> begins, rows;
  bool operator==(const LpCopy &) const = default;
};

// Sizes each buffer from the model's own counts before the getters write through the raw pointers.
// begins has one entry more than there are columns, for the end of the last column.
LpCopy read(SolverModel *model) {
  const int m = model->num_rows, n = model->num_cols;
  LpCopy c{0,
           0,
           std::vector<double>(n),
           std::vector<double>(m),
           std::vector<double>(model->num_nz),
           std::vector<double>(n),
           std::vector<double>(n),
           std::string(m, ' '),
           std::string(n, ' '),
           std::vector<int>(n + 1),
           std::vector<int>(model->num_nz)};
  // EXPECT is used rather than ASSERT because a fatal assertion can only return from a void
  // function.
  EXPECT_EQ(ZKgetLPData(model, &c.sense, &c.constant, c.costs.data(), c.rhs.data(), c.types.data(),
                        c.begins.data(), nullptr, c.values.data(), c.rows.data(), c.lower.data(),
                        c.upper.data()),
            0);
  EXPECT_EQ(ZKgetVarType(model, c.var_types.data()), 0);
  return c;
}

TEST_F(RowWiseBuilderTest, TheGeneratorSequenceBuildsTheMatrixLoadersModel) {
  ASSERT_EQ(build_like_the_generator(model), 0);
  int error = 0;
  SolverModel *lp = ZKcreateModel(env, &error);
  ASSERT_EQ(load_matrix(lp), 0);
  // Covers coefficients, right-hand sides, bounds and both type strings at once, so the dummy row
  // and column must match too.
  EXPECT_EQ(read(model), read(lp));
  // Both loading flags have to be back at zero once the build is done, and the row builder gone,
  // while nlp_code itself remains.
  EXPECT_EQ(model->instr_loaded, 0);
  EXPECT_EQ(model->instr_loading, 0);
  ASSERT_NE(model->nlp_code, nullptr);
  EXPECT_EQ(model->nlp_code->row_builder, nullptr);
  // The builder is closed: more rows are refused.
  const int row[] = {EP_PUSH_VAR, 0};
  EXPECT_EQ(ZKaddLRWconstraint(model, 'E', 2, row, nullptr), ZKERR_MODEL_ALREADY_LOADED);
}

// Checks the values handed back through the output pointers: the position of each number, -1 for
// the objective, and consecutive indices from 0 for the rows.
TEST_F(RowWiseBuilderTest, RowIndicesAndTheObjectiveAreWritten) {
  ASSERT_EQ(ZKloadLPInstRowWise(model, 2, 1, 2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  const double numbers[] = {2, 7};
  int indices[2] = {-1, -1};
  ASSERT_EQ(ZKaddLRWNumbers(model, 2, numbers, indices), 0);
  EXPECT_EQ(indices[1], 1);
  // maximize 2 x1 + 7
  const int objective[] = {EP_PUSH_NUM, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_NUM, 1, EP_PLUS};
  int out = 0;
  // The code is postfix: number 0 (the 2) times x1, plus number 1 (the 7). The build splits it
  // into obj_coef[1] = 2 and obj_const = 7. out starts at 0, so the -1 below must have been
  // written by the call.
  ASSERT_EQ(ZKaddLRWobjective(model, -1, 8, objective, &out), 0);
  EXPECT_EQ(out, -1);
  const int row[] = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MINUS};
  // The same row x0 - x1 is added twice. Duplicates are not merged; each takes its own index.
  for (int expected : {0, 1}) {
    ASSERT_EQ(ZKaddLRWconstraint(model, 'L', 5, row, &out), 0);
    EXPECT_EQ(out, expected);
  }
  ASSERT_EQ(ZKbuildLRWModel(model), 0);
  EXPECT_EQ(model->obj_sense, -1);
  EXPECT_EQ(model->obj_const, 7);
  EXPECT_EQ(model->obj_coef[1], 2);
  // Null bound arrays at opening leave the variable free, from -1e30 to 1e30, rather than with a
  // lower bound of 0.
  EXPECT_EQ(model->lower[0], -1e30);
  EXPECT_EQ(model->upper[0], 1e30);
}

TEST_F(RowWiseBuilderTest, CallsBeforeTheBuilderIsOpenAreRefused) {
  const double number = 1;
  const int row[] = {EP_PUSH_VAR, 0};
  EXPECT_EQ(ZKaddLRWNumbers(model, 1, &number, nullptr), ZKERR_MODEL_NOT_LOADED);
  EXPECT_EQ(ZKaddLRWobjective(model, 1, 2, row, nullptr), ZKERR_MODEL_NOT_LOADED);
  EXPECT_EQ(ZKaddLRWconstraint(model, 'E', 2, row, nullptr), ZKERR_MODEL_NOT_LOADED);
  EXPECT_EQ(ZKbuildLRWModel(model), ZKERR_MODEL_NOT_LOADED);
  // A null model is reported as such, ahead of any question of whether a builder is open.
  EXPECT_EQ(ZKbuildLRWModel(nullptr), ZKERR_NULL_POINTER);
}

TEST_F(RowWiseBuilderTest, OpeningIsRefusedForBadCountsBoundsAndLoadedModels) {
  // Variable 1 has lower bound 3 above upper bound 2, which is the conflict tested below; variable
  // 0 is valid.
  const double lower[] = {0, 3}, upper[] = {1, 2};
  EXPECT_EQ(ZKloadLPInstRowWise(nullptr, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKloadLPInstRowWise(model, 0, 1, 2, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_INSTRUCT_WRONG_COUNTS);
  EXPECT_EQ(ZKloadLPInstRowWise(model, 1, 2, 2, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_INSTRUCT_WRONG_COUNTS);
  EXPECT_EQ(ZKloadLPInstRowWise(model, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_INSTRUCT_WRONG_COUNTS);
  EXPECT_EQ(ZKloadLPInstRowWise(model, 1, 1, 2, nullptr, nullptr, nullptr, lower, upper),
            ZKERR_INSTRUCT_BOUND_CONFLICT);
  EXPECT_EQ(ZKloadLPInstRowWise(model, 1, 1, 2, "CX", nullptr, nullptr, nullptr, nullptr),
            ZKERR_BAD_VARIABLE_TYPE);
  // The full sequence succeeds on the same model after all these refusals, so a refused opening
  // must leave nothing behind. Only after this build does opening fail because a model is loaded.
  ASSERT_EQ(build_like_the_generator(model), 0);
  EXPECT_EQ(ZKloadLPInstRowWise(model, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_MODEL_ALREADY_LOADED);
}

TEST_F(RowWiseBuilderTest, ARowCountAtTheTopOfTheIntRangeOpensAndReportsProgress) {
  ASSERT_EQ(ZKloadLPInstRowWise(model, std::numeric_limits<int>::max(), 1, 2, nullptr, nullptr,
                                nullptr, nullptr, nullptr),
            0);
  const int objective[] = {EP_PUSH_VAR, 1};
  ASSERT_EQ(ZKaddLRWobjective(model, 1, 2, objective, nullptr), 0);
  // The objective is there but none of the 2147483647 declared rows, so the build fails on the
  // count and not on the size.
  EXPECT_EQ(ZKbuildLRWModel(model), ZKERR_INSTRUCT_WRONG_COUNTS);
}

// A variable count whose table would pass the machine's memory is refused before the table is
// filled entry by entry (the fill ran for minutes towards out of memory).
TEST_F(RowWiseBuilderTest, AVariableCountBeyondTheMachineIsRefused) {
  EXPECT_EQ(ZKloadLPInstRowWise(model, 1, 1, std::numeric_limits<int>::max(), nullptr, nullptr,
                                nullptr, nullptr, nullptr),
            ZKERR_OUT_OF_MEMORY);
  // The refused opening must not leave a half-open builder: the same model opens normally with two
  // variables.
  EXPECT_EQ(ZKloadLPInstRowWise(model, 1, 1, 2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Runs every bad call against one open builder that expects one row, then completes a valid model.
// A refused call that had kept a row, an objective or a count would upset the later steps.
TEST_F(RowWiseBuilderTest, RefusedRowsLeaveTheBuilderOpenAndUnchanged) {
  ASSERT_EQ(ZKloadLPInstRowWise(model, 1, 1, 2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  const double two = 2;
  ASSERT_EQ(ZKaddLRWNumbers(model, 1, &two, nullptr), 0);
  const int affine[] = {EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_MINUS};
  const int product[] = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY};
  const int stochastic[] = {EP_PUSH_VAR, 0, EP_PUSH_SVAR, 0, EP_PLUS};
  const int bad_word[] = {EP_PUSH_VAR, 0, 5};
  // Only number 0 has been given, so index 1 is the first one out of range.
  const int bad_number[] = {EP_PUSH_NUM, 1};
  // The lambdas capture nothing and therefore convert to plain function pointers. Each fixes its
  // own code length, row type or sense, so "empty row" passes valid code with length 0 and still
  // has to fail.
  const struct {
    const char *name;
    int rc;
    int (*call)(SolverModel *, const int *);
    const int *code;
  } cases[] = {
      {"nonlinear objective", ZKERR_MODEL_NOT_LINEAR,
       [](SolverModel *m, const int *c) { return ZKaddLRWobjective(m, 1, 5, c, nullptr); },
       product},
      {"nonlinear row", ZKERR_MODEL_NOT_LINEAR,
       [](SolverModel *m, const int *c) { return ZKaddLRWconstraint(m, 'L', 5, c, nullptr); },
       product},
      {"stochastic parameter", ZKERR_MODEL_NOT_LINEAR,
       [](SolverModel *m, const int *c) { return ZKaddLRWconstraint(m, 'L', 5, c, nullptr); },
       stochastic},
      {"empty row", ZKERR_INSTRUCT_TOO_SHORT,
       [](SolverModel *m, const int *c) { return ZKaddLRWconstraint(m, 'L', 0, c, nullptr); },
       affine},
      {"bad word", ZKERR_INSTRUCT_SYNTAX_ERROR,
       [](SolverModel *m, const int *c) { return ZKaddLRWconstraint(m, 'L', 3, c, nullptr); },
       bad_word},
      {"number not given yet", ZKERR_INSTRUCT_SYNTAX_ERROR,
       [](SolverModel *m, const int *c) { return ZKaddLRWconstraint(m, 'L', 2, c, nullptr); },
       bad_number},
      {"bad row type", ZKERR_BAD_CONSTRAINT_TYPE,
       [](SolverModel *m, const int *c) { return ZKaddLRWconstraint(m, 'X', 5, c, nullptr); },
       affine},
      {"bad sense", ZKERR_BAD_OBJECTIVE_SENSE,
       [](SolverModel *m, const int *c) { return ZKaddLRWobjective(m, 0, 5, c, nullptr); }, affine},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(model, c.code), c.rc);
  }
  const double none = 0;
  EXPECT_EQ(ZKaddLRWNumbers(model, 0, &none, nullptr), ZKERR_INSTRUCT_WRONG_COUNTS);
  EXPECT_EQ(ZKbuildLRWModel(model), ZKERR_INSTRUCT_WRONG_COUNTS);  // no objective, no row yet
  const int objective[] = {EP_PUSH_VAR, 1};
  // -5 is a value no row index can have. The first accepted row must then report 0, which shows
  // that the refused rows used up no index.
  int out = -5;
  ASSERT_EQ(ZKaddLRWobjective(model, 1, 2, objective, nullptr), 0);
  // The builder was opened for one objective and one row, so a second of either is a wrong count,
  // even though its code is valid.
  EXPECT_EQ(ZKaddLRWobjective(model, 1, 2, objective, nullptr), ZKERR_INSTRUCT_WRONG_COUNTS);
  ASSERT_EQ(ZKaddLRWconstraint(model, 'L', 5, affine, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(ZKaddLRWconstraint(model, 'L', 5, affine, &out), ZKERR_INSTRUCT_WRONG_COUNTS);
  ASSERT_EQ(ZKbuildLRWModel(model), 0);
  EXPECT_EQ(model->num_rows, 1);
  EXPECT_EQ(model->num_nz, 1);
  // The row was x0 - 2 with type 'L'. The constant moves to the other side with its sign changed,
  // giving x0 <= 2 with one nonzero.
  EXPECT_EQ(model->rhs[0], 2);
  EXPECT_EQ(model->obj_coef[1], 1);
}

// The first element of the vector is the location to stop at; each call appends the location it
// was given. The nonzero return at the chosen location asks for the stop, and zero lets the work
// go on.
int stop_at(SolverModel *, int location, void *data) {
  auto *p = static_cast<std::vector<int> *>(data);
  p->push_back(location);
  return location == p->front() ? -3 : 0;
}

// Each round reuses the same model, so a round can only open the builder if the stop before it
// really left the model empty.
TEST_F(RowWiseBuilderTest, AStopByTheCallbackClosesTheBuilderAndLeavesTheModelEmpty) {
  for (int location : {7, 8, 9}) {
    SCOPED_TRACE(location);
    std::vector<int> seen{location};
    ZKsetCallback(model, stop_at, &seen);
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    EXPECT_EQ(build_like_the_generator(model), ZKERR_USER_INTERRUPT);
    // The stop location is the last one recorded, so the callback is not called again once it has
    // asked to stop.
    EXPECT_EQ(seen.back(), location);
    EXPECT_EQ(model->num_rows, 0);
    EXPECT_EQ(model->status, kModelStatusNoData);
    EXPECT_TRUE(!model->nlp_code || !model->nlp_code->row_builder);
  }
}

TEST_F(RowWiseBuilderTest, StartValuesGoToTheModelsStartPoint) {
  // The start values are the argument just before the two bound arrays. The values differ, so
  // reading back index 1 also checks their order.
  const double start[] = {1.5, -2};
  ASSERT_EQ(ZKloadLPInstRowWise(model, 1, 1, 2, nullptr, nullptr, start, nullptr, nullptr), 0);
  const int row[] = {EP_PUSH_VAR, 0};
  ASSERT_EQ(ZKaddLRWobjective(model, 1, 2, row, nullptr), 0);
  ASSERT_EQ(ZKaddLRWconstraint(model, 'G', 2, row, nullptr), 0);
  ASSERT_EQ(ZKbuildLRWModel(model), 0);
  ASSERT_NE(model->start_point, nullptr);
  EXPECT_EQ(model->start_point[1], -2);
}

}  // namespace
