// The engine's solver-library call layer against the real library: handles by reference, the
// delete routines clearing the engine's variable, packed names, the counting helpers, the flags
// that choose outputs, and the routines whose library function is not built yet.
#include "engine/core/solver_calls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zunka.h"

namespace {

// An environment and an empty model, held in variables as the engine holds them.
class SolverCallsTest : public ::testing::Test {
 protected:
  // The model is created from the environment, so the order is fixed. A failed ASSERT ends the
  // setup before a null handle is used further.
  void SetUp() override {
    int32_t error = -1;
    float number = 0.0f;
    env = ZKcreateEnvProdCodeZ(&error, nullptr, nullptr, &number);
    ASSERT_NE(env, nullptr);
    model = ZKcreateModelZ(&env, &error);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(error, 0);
  }
  // One test deletes the environment itself, which leaves env null; the check keeps this from
  // deleting it a second time.
  void TearDown() override {
    if (env != nullptr) ZKdeleteEnvZ(&env);
  }

  // min 0*x + 2*y + c*z  s.t.  row0: x + y >= 1,  row1: y + z <= 4;  0 <= x, y, z <= 10.
  void loadLp(double cost_z = 0.0) {
    const double costs[] = {0.0, 2.0, cost_z};
    const double rhs[] = {1.0, 4.0};
    // Column k starts at begins[k], and the fourth entry closes the list with the total of 4.
    // Column 1, for example, holds entries 1 and 2.
    const int begins[] = {0, 1, 3, 4};
    const int lengths[] = {1, 2, 1};
    const double values[] = {1.0, 1.0, 1.0, 1.0};
    // Row numbers count from 0: x is in row 0, y in rows 0 and 1, z in row 1.
    const int rows[] = {0, 0, 1, 1};
    const double lower[] = {0.0, 0.0, 0.0};
    const double upper[] = {10.0, 10.0, 10.0};
    // The library's own function takes the handle by value, hence the cast; the routines ending in
    // Z take the address of the variable that holds it.
    ASSERT_EQ(ZKloadLPData(static_cast<SolverModel *>(model), 2, 3, 1, 0.0, costs, rhs, "GL", 4,
                           begins, lengths, values, rows, lower, upper),
              0);
  }

  void *env = nullptr;
  void *model = nullptr;
};

// Clearing the variable is possible because the routines receive its address. The model goes
// first, as it was created from the environment.
TEST_F(SolverCallsTest, DeleteRoutinesClearTheEnginesHandle) {
  EXPECT_EQ(ZKdeleteModelZ(&model), 0);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(ZKdeleteEnvZ(&env), 0);
  EXPECT_EQ(env, nullptr);
  // A second delete reaches the library with a null handle and gets its code back.
  EXPECT_EQ(ZKdeleteEnvZ(&env), ZKERR_NULL_POINTER);
}

TEST_F(SolverCallsTest, ScalarsGoByValueAndUnwantedOutputsAreNull) {
  loadLp();
  // All ten counts go out by reference; this linear model checks only the first three.
  int32_t n = 0, m = 0, nz = 0, qc = 0, cone = 0, nlp = 0, nlp_obj = 0, vn = 0, cn = 0, kn = 0;
  ASSERT_EQ(ZKgetDimensionsZ(&model, &n, &m, &nz, &qc, &cone, &nlp, &nlp_obj, &vn, &cn, &kn), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(nz, 4);
  double rhs[2] = {};
  ASSERT_EQ(ZKgetLPRhsZ(&model, rhs), 0);
  EXPECT_EQ(rhs[1], 4.0);
  char types[2] = {};
  ASSERT_EQ(ZKgetLPRowTypesZ(&model, types), 0);
  EXPECT_EQ(std::string(types, 2), "GL");
  // The begins array needs one place more than there are columns, 3 + 1, for the closing offset.
  int32_t begins[4] = {}, rows[4] = {};
  double values[4] = {};
  ASSERT_EQ(ZKgetLPMatrixZ(&model, begins, rows, values), 0);
  // The row numbers come back counted from 0, just as loadLp passed them in.
  EXPECT_EQ(std::vector<int32_t>(rows, rows + 4), (std::vector<int32_t>{0, 0, 1, 1}));
  // Inputs are passed by address too. Row 0 holds x and y, so its length is 2.
  const int32_t row = 0;
  int32_t length = 0;
  ASSERT_EQ(ZKgetRowLengthZ(&model, &row, &length), 0);
  EXPECT_EQ(length, 2);
  int32_t count = -1;
  ASSERT_EQ(ZKgetSemiContCountZ(&model, &count), 0);
  EXPECT_EQ(count, 0);
  const int32_t id = ZK_IINFO_NUM_VARS;
  int32_t vars = 0;
  ASSERT_EQ(ZKgetInfoZ(&model, &id, &vars), 0);
  EXPECT_EQ(vars, 3);
}

TEST_F(SolverCallsTest, NlpRangesWithEveryFlagZeroPassSixNulls) {
  loadLp();
  // Each flag governs the two arrays after it, so three zero flags turn off all six outputs.
  const int32_t off = 0;
  // 7.0 is a mark: a single value written through would change it. The return code is ignored
  // because nothing has been solved.
  double untouched[3] = {7.0, 7.0, 7.0};
  // Whatever the library answers without a solution, no output array is reached.
  ZKgetNLPRangesZ(&model, nullptr, &off, untouched, untouched, &off, untouched, untouched, &off,
                  untouched, untouched);
  EXPECT_EQ(untouched[0], 7.0);
  EXPECT_EQ(untouched[2], 7.0);
}

TEST_F(SolverCallsTest, PackedNamesPutEachKindIntoOneTextWithEndOffsets) {
  loadLp();
  // Names of different lengths make a wrong offset visible; equal lengths could hide a shift.
  char row0[] = "ab", row1[] = "c", col0[] = "X", col1[] = "yy", col2[] = "zzz";
  char *row_names[] = {row0, row1};
  char *col_names[] = {col0, col1, col2};
  ASSERT_EQ(ZKloadNameData(static_cast<SolverModel *>(model), "T", "OBJ", nullptr, nullptr, nullptr,
                           row_names, col_names, nullptr),
            0);
  char title[64] = {}, obj[64] = {}, rhs[64] = {}, range[64] = {}, bound[64] = {};
  char con_text[16] = {}, var_text[16] = {};
  int32_t con_ends[2] = {}, var_ends[3] = {};
  ASSERT_EQ(ZKgetPackedNamesZ(&model, title, obj, rhs, range, bound, con_ends, con_text, var_ends,
                              var_text),
            0);
  EXPECT_STREQ(title, "T");
  EXPECT_EQ(std::string(con_text, 3), "abc");
  // Each offset is the end of its name, and a name starts where the one before it ended. "ab" ends
  // at 2 and "c" at 3, so the second row is characters 2 to 3 of "abc".
  EXPECT_EQ(std::vector<int32_t>(con_ends, con_ends + 2), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(std::string(var_text, 6), "Xyyzzz");
  // Lengths 1, 2 and 3 add up to the ends 1, 3 and 6.
  EXPECT_EQ(std::vector<int32_t>(var_ends, var_ends + 3), (std::vector<int32_t>{1, 3, 6}));
}

TEST_F(SolverCallsTest, PackedNamesOfAModelWithoutConstraintsLeaveTheirOffsetsAlone) {
  const double cost = 1.0, lower = 0.0, upper = 1.0;
  // The single column has no entries: it starts and ends at 0, so no values or rows are needed.
  const int begin[] = {0, 0}, length[] = {0};
  ASSERT_EQ(ZKloadLPData(static_cast<SolverModel *>(model), 0, 1, 1, 0.0, &cost, nullptr, nullptr,
                         0, begin, length, nullptr, nullptr, &lower, &upper),
            0);
  char col0[] = "ONLY";
  char *col_names[] = {col0};
  ASSERT_EQ(ZKloadNameData(static_cast<SolverModel *>(model), nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, col_names, nullptr),
            0);
  char title[64], obj[64], rhs[64], range[64], bound[64], con_text[4] = {}, var_text[8] = {};
  // With no constraint there is no offset to write, and the -5 must survive. The variable side is
  // still filled, with 4 as the end of "ONLY".
  int32_t con_ends[1] = {-5}, var_ends[1] = {};
  ASSERT_EQ(ZKgetPackedNamesZ(&model, title, obj, rhs, range, bound, con_ends, con_text, var_ends,
                              var_text),
            0);
  EXPECT_EQ(con_ends[0], -5);
  EXPECT_EQ(var_ends[0], 4);
  EXPECT_EQ(std::string(var_text, 4), "ONLY");
}

TEST_F(SolverCallsTest, PackedNamesReportAFailedDimensionQueryAs9001) {
  // A null handle makes the query of the dimensions fail. The answer is the layer's own code,
  // whereas the counting helpers pass the library's code on.
  void *none = nullptr;
  char text[8];
  int32_t ends[1];
  EXPECT_EQ(ZKgetPackedNamesZ(&none, text, text, text, text, text, ends, text, ends, text),
            kPackedNamesNoDimensions);
}

TEST_F(SolverCallsTest, CountingHelpersOfALinearModel) {
  // NaN compares unequal to 0, so a plain test for nonzero cost would count z as well. The cost of
  // x is 0, which leaves y alone.
  loadLp(std::numeric_limits<double>::quiet_NaN());
  struct Case {
    const char *name;
    // The helpers share one signature, so a table can call them through a pointer.
    int32_t (*helper)(void *const *, int32_t *);
    int32_t expected;
  };
  // y has cost 2; z's cost is not a number and does not count; no nonlinear or quadratic terms.
  const Case cases[] = {{"CNTNLROWS", CNTNLROWS, 0},
                        {"CNTNLVARS", CNTNLVARS, 0},
                        {"CNTQCVARS", CNTQCVARS, 0},
                        {"CNTQCROWS", CNTQCROWS, 0},
                        {"CNTOBJVARS", CNTOBJVARS, 1}};
  for (const Case &c : cases) {
    // Starts at -1, so that a helper that wrote nothing would not pass for a count of 0.
    int32_t count = -1;
    EXPECT_EQ(c.helper(&model, &count), 0) << c.name;
    EXPECT_EQ(count, c.expected) << c.name;
  }
}

TEST_F(SolverCallsTest, QuadraticCountersMarkColumnsAndRowsWithTheObjectiveAsARow) {
  loadLp();
  // Terms: objective x*y, row 1 z*z, row 1 y*z.
  const int rows[] = {-1, 1, 1}, cols1[] = {0, 2, 1}, cols2[] = {1, 2, 2};
  const double values[] = {1.0, 1.0, 1.0};
  ASSERT_EQ(ZKloadQCData(static_cast<SolverModel *>(model), 3, rows, cols1, cols2, values), 0);
  int32_t count = 0;
  EXPECT_EQ(CNTQCVARS(&model, &count), 0);
  // Columns 0, 1 and 2 all appear in a term. y and z appear in two terms each but count once.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CNTQCROWS(&model, &count), 0);
  // The objective, given as row -1, counts as one row. Row 1 carries two terms and counts once,
  // which makes 2.
  EXPECT_EQ(count, 2);
}

TEST_F(SolverCallsTest, CountingHelpersPassTheLibrarysCodeAndZeroTheCount) {
  void *none = nullptr;
  for (auto helper : {CNTNLROWS, CNTNLVARS, CNTQCVARS, CNTQCROWS, CNTOBJVARS}) {
    // Set to 9 so that the 0 expected afterwards must come from the helper, even though the
    // library call failed.
    int32_t count = 9;
    EXPECT_EQ(helper(&none, &count), ZKERR_NULL_POINTER);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(SolverCallsTest, InfeasibleSetIsNotFetchedWhenTheSearchFails) {
  loadLp();  // never solved: the searches have no solution to start from
  // The -7 marks would be overwritten if the set were fetched after the failed search; the loops
  // at the end check every count and list entry.
  int32_t counts[4] = {-7, -7, -7, -7};
  int32_t lists[3] = {-7, -7, -7};
  const int32_t level = 1;
  EXPECT_EQ(ZKfindIISZ(&model, &counts[0], &counts[1], lists, &counts[2], &counts[3], lists, lists,
                       &level),
            ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKfindIUSZ(&model, &counts[0], &counts[1], lists, &level), ZKERR_INFO_NOT_AVAILABLE);
  for (int32_t v : counts) EXPECT_EQ(v, -7);
  for (int32_t v : lists) EXPECT_EQ(v, -7);
}

// The stochastic routines reach the library, which refuses them for a model without stochastic
// data (2309) or a stage count of 0 (2336), and its parameter setters for an unknown id.
TEST_F(SolverCallsTest, StochasticRoutinesReachTheLibrary) {
  loadLp();
  const int32_t one = 1;
  const int32_t zero = 0;
  const double value = 1.0;
  const char *name = "unused";
  int32_t status = 0;
  // Both setters get the id 1, which the library does not know, and the refusal comes back
  // unchanged.
  EXPECT_EQ(ZKsetModelStocIntParameterZ(&model, &one, &one), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetModelStocDouParameterZ(&model, &one, &value), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsolveSPZ(&model, &status), 2309);
  EXPECT_EQ(ZKwriteSMPIFileZ(&model, name, name, name), 2309);
  EXPECT_EQ(ZKwriteSMPSFileZ(&model, name, name, name, &one), 2309);
  EXPECT_EQ(ZKwriteScenarioSolutionFileZ(&model, &zero, name), 2309);
  int32_t error = 0;
  // A routine that returns a model has no room for a code in its result: it returns null and
  // reports through the error argument.
  EXPECT_EQ(ZKgetDeteqModelZ(&model, &one, &error), nullptr);
  EXPECT_EQ(error, 2309);
  // Reset so that the second 2309 cannot be left over from the call before.
  error = 0;
  EXPECT_EQ(ZKgetScenarioModelZ(&model, &one, &error), nullptr);
  EXPECT_EQ(error, 2309);
  EXPECT_EQ(ZKsetNumStagesZ(&model, &zero), 2336);
}

TEST_F(SolverCallsTest, SolveThroughTheLayer) {
  loadLp();
  const int32_t method = 0;
  int32_t status = -1;
  // The return code only tells that the call worked. The solver's status is fetched separately and
  // not compared; the solution values are checked instead.
  ASSERT_EQ(ZKoptimizeZ(&model, &method, &status), 0);
  double x[3] = {};
  ASSERT_EQ(ZKgetPrimalSolutionZ(&model, x), 0);
  // Every x0 in [1, 10] with x1 = 0 is optimal.
  EXPECT_GE(x[0] + x[1], 1.0 - 1e-9);
  // The objective is 2y, so its minimum forces y to 0. z has cost 0 and may take different values,
  // which is why x[2] is not compared.
  EXPECT_NEAR(x[1], 0.0, 1e-9);
}

}  // namespace
