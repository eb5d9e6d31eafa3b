// The two generation routes: both build the same solver model for a linear model; the objective
// goes first; dummies stand in for a missing objective, constraints or variables; variable types
// follow the integer marks and bounds; interrupts, rows the builder refuses and large rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/generator/scalar_model.h"
#include "engine/generator/scalarize.h"
#include "tests/engine/generator/generated_model.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

namespace {

// The linear model of most tests, over x1, x2, x3:
//   min 2 x1 + 3 x2 + x3
//   c1: x1 + x2 - 1 >= 0
//   c2: x1 - x2 - 3 <= 0
//   c3: @SUM(i: x(i)) - 10 <= 0
List x(int32_t j) {
  // Generates solver models by two routes and checks that they agree. One route runs
  // SCALARIZEMODEL to fill the store and loadScalarModel to pass it to the library; the other,
  // GENLPROW, builds the rows in the solver model directly. Rows are written in postfix form by
  // small builders and must be closed by finishRows before either route runs. LinearData reads a
  // finished model back so that two can be compared, and has to be taken before the next route
  // replaces the model held by the engine.
  return List().op(kOpPushV, j);
}
// Operands come before their operator: 2 x1 and 3 x2 are formed and added, then x3 is added to the
// sum.
List objective() {
  return List()
      .num(2)
      .op(kOpPushV, 1)
      .op(kOpMul)
      .num(3)
      .op(kOpPushV, 2)
      .op(kOpMul)
      .op(kOpAdd)
      .op(kOpPushV, 3)
      .op(kOpAdd);
}
List c1() {
  // The constant stands on the left and is subtracted; the library gets it as a right-hand side of
  // 1.
  return x(1).op(kOpPushV, 2).op(kOpAdd).num(1).op(kOpSub);
}
List c2() {
  return x(1).op(kOpPushV, 2).op(kOpSub).num(3).op(kOpSub);
}
List c3() {
  // Starts from zero and adds one element for each member of kSetI, so this row alone gives three
  // nonzeros.
  return loop(List(), kOpPushZ, kSetI, element(kSetI, 1), kOpAdd, 41).num(10).op(kOpSub);
}

// A model as the library's getters give it back.
struct LinearData {
  int32_t n = 0, m = 0, nnz = 0;
  int32_t sense = 0;
  double constant = 0;
  std::vector<double> costs, rhs, lower, upper, values;
  std::vector<char> types;
  std::vector<int32_t> begins, lengths, rows;
  std::string var_types;

  explicit LinearData(void *handle) {
    // The library's getters used here take the address of a handle, so a local copy is needed.
    void *const model = handle;
    // The sizes must be known first: the second query writes into arrays this constructor has to
    // make large enough.
    EXPECT_EQ(ZKgetDimensionsZ(&model, &n, &m, &nnz, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              0);
    costs.resize(n);
    lower.resize(n);
    upper.resize(n);
    // One entry more than there are columns, so that the last column's end has a place too.
    begins.resize(n + 1);
    lengths.resize(n);
    rhs.resize(m);
    types.resize(m);
    values.resize(nnz);
    rows.resize(nnz);
    var_types.resize(n);
    EXPECT_EQ(ZKgetLPDataZ(&model, &sense, &constant, costs.data(), rhs.data(), types.data(),
                           begins.data(), lengths.data(), values.data(), rows.data(), lower.data(),
                           upper.data()),
              0);
    EXPECT_EQ(ZKgetVarTypeZ(&model, var_types.data()), 0);
  }
  bool operator==(const LinearData &o) const {
    // Reals compare exactly and the nonzeros must also stand in the same order, so equality means
    // the same matrix in the same layout.
    return n == o.n && m == o.m && nnz == o.nnz && sense == o.sense && constant == o.constant &&
           costs == o.costs && rhs == o.rhs && lower == o.lower && upper == o.upper &&
           values == o.values && types == o.types && begins == o.begins && lengths == o.lengths &&
           rows == o.rows && var_types == o.var_types;
  }
};

class Routes : public ::testing::Test {
 protected:
  RecordingHost host;
  GeneratedModel m;
  TPOTYPE *tpo = m.e.tpo;

  void SetUp() override {
    int32_t error = 0;
    tpo->SOLVENV = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
    // The columns x1 to x3; a dummy variable becomes column 4.
    tpo->NGENCOLS = 3;
  }
  void TearDown() override {
    ZKdeleteModelZ(&tpo->SOLVMODEL);
    ZKdeleteEnvZ(&tpo->SOLVENV);
  }
  void linearModel() {
    m.addRow(objective(), kRowMinimize);
    m.addRow(c1(), kRowGreater);
    m.addRow(c2(), kRowLess);
    m.addRow(c3(), kRowLess);
    m.finishRows();
  }
  // The store as the generation driver hands it to the library, in a new solver model.
  int32_t loadScalarModel() {
    // The store must already be filled by SCALARIZEMODEL; only the solver model is new.
    EXPECT_EQ(CRTMODEL(tpo), 0);
    // Counts constraints only. The objective has no entry in the row arrays and is passed by its
    // own begin and length.
    const int32_t cons = tpo->LPDATCNT[kSclRowBegin];
    const int32_t objs = 1;
    // The dummy variable, if made, is an extra column beyond NGENCOLS and must be counted, or the
    // dummy row would refer to a column the library does not know.
    const int32_t vars = tpo->NGENCOLS + tpo->SCLDUMMY;
    const int32_t nums = tpo->LPDATCNT[kSclNumbers];
    const int32_t length = tpo->LPDATCNT[kSclCode];
    const int32_t no = 0;
    // Finds an array by its number wherever it lives, so the same load serves heap arrays and work
    // memory.
    auto array = [this](int32_t k) { return scalarArray(m.e.work, tpo, k); };
    return ZKloadNLPCodeZ(&tpo->SOLVMODEL, &cons, &objs, &vars, &nums, &tpo->SCLOBJSENSE,
                          static_cast<const char *>(array(kSclRowType)),
                          static_cast<const char *>(array(kSclVarType)),
                          static_cast<const int32_t *>(array(kSclCode)), &length, &no, nullptr,
                          static_cast<const double *>(array(kSclNumbers)), &no, nullptr,
                          &tpo->SCLOBJBEG, &tpo->SCLOBJLEN,
                          static_cast<const int32_t *>(array(kSclRowBegin)),
                          static_cast<const int32_t *>(array(kSclRowLength)),
                          static_cast<const double *>(array(kSclLower)),
                          static_cast<const double *>(array(kSclUpper)));
  }
  int32_t linearRoute() {
    // A new model each time, so nothing from an earlier route mixes with the rows added now.
    EXPECT_EQ(CRTMODEL(tpo), 0);
    return GENLPROW(m.e.work, tpo);
  }
  std::vector<int32_t> rowCode(int32_t k) {
    const std::vector<int32_t> code = m.code();
    // Constraints are numbered from 1, but the begin is a 0-based offset into the code, so it can
    // be added to the iterator directly.
    const int32_t begin = scalarInt(m.e.work, tpo, kSclRowBegin, k);
    const int32_t length = scalarInt(m.e.work, tpo, kSclRowLength, k);
    return std::vector<int32_t>(code.begin() + begin, code.begin() + begin + length);
  }
};

TEST_F(Routes, BothRoutesBuildTheSameLinearModel) {
  linearModel();
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  EXPECT_EQ(tpo->LPDATCNT[kSclRowBegin], 3);
  EXPECT_EQ(tpo->SCLDUMMY, 0);
  ASSERT_EQ(loadScalarModel(), 0);
  // Copied out now, because the linear route below replaces SOLVMODEL.
  const LinearData scalarized(tpo->SOLVMODEL);

  ASSERT_EQ(linearRoute(), 0);
  const LinearData linear(tpo->SOLVMODEL);
  // The linear route leaves no code behind once its rows are in the solver model.
  EXPECT_EQ(scalarArray(m.e.work, tpo, kSclCode), nullptr);

  EXPECT_TRUE(scalarized == linear);
  EXPECT_EQ(linear.n, 3);
  EXPECT_EQ(linear.m, 3);
  // Two nonzeros each from c1 and c2, and three from the sum in c3.
  EXPECT_EQ(linear.nnz, 7);
  EXPECT_EQ(linear.sense, 1);
  EXPECT_EQ(linear.costs, (std::vector<double>{2, 3, 1}));
  // The constants change sides: x1 + x2 - 1 >= 0 becomes x1 + x2 >= 1.
  EXPECT_EQ(linear.rhs, (std::vector<double>{1, 3, 10}));
  EXPECT_EQ(linear.types, (std::vector<char>{'G', 'L', 'L'}));
}

TEST_F(Routes, WorkMemoryArraysGiveTheSameModel) {
  linearModel();
  ASSERT_EQ(linearRoute(), 0);
  const LinearData heap(tpo->SOLVMODEL);
  tpo->HEAPARRAYS = 0;
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  // Proves that the arrays really went to work memory, as otherwise this test would only repeat
  // the heap case.
  EXPECT_GT(tpo->LPDATBLK[kSclCode], 0);
  ASSERT_EQ(loadScalarModel(), 0);
  EXPECT_TRUE(LinearData(tpo->SOLVMODEL) == heap);
  ASSERT_EQ(linearRoute(), 0);
  EXPECT_TRUE(LinearData(tpo->SOLVMODEL) == heap);
  EXPECT_EQ(tpo->LPDATBLK[kSclCode], 0);
}

TEST_F(Routes, TheObjectiveIsGeneratedFirst) {
  // The maximized objective stands last in the row order; it swaps places with the first row.
  m.addRow(c1(), kRowGreater);
  m.addRow(c2(), kRowLess);
  m.addRow(c3(), kRowLess);
  m.addRow(objective(), kRowMaximize);
  m.finishRows();
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  // The order 1, 2, 3, 4 becomes 4, 2, 3, 1. Row by position and position by row are two mappings,
  // and both must show the exchange.
  EXPECT_EQ(rowAtPosition(m.e.work, tpo, 1), 4);
  EXPECT_EQ(rowAtPosition(m.e.work, tpo, 4), 1);
  EXPECT_EQ(rowPosition(m.e.work, tpo, 4), 1);
  EXPECT_EQ(rowPosition(m.e.work, tpo, 1), 4);
  EXPECT_EQ(tpo->SCLOBJBEG, 0);
  EXPECT_EQ(tpo->SCLOBJSENSE, -1);
  // The objective starts at 0, so the first constraint's code begins exactly where the objective
  // ends.
  EXPECT_EQ(scalarInt(m.e.work, tpo, kSclRowBegin, 1), tpo->SCLOBJLEN);
  // The rows follow in their new order: c2, c3, then c1 from the objective's old place.
  EXPECT_EQ(scalarChar(m.e.work, tpo, kSclRowType, 3), 'G');

  ASSERT_EQ(linearRoute(), 0);
  const LinearData linear(tpo->SOLVMODEL);
  EXPECT_EQ(linear.sense, -1);
  EXPECT_EQ(linear.types, (std::vector<char>{'L', 'L', 'G'}));
}

TEST_F(Routes, AModelWithoutConstraintsGetsADummyRowAndVariable) {
  m.addRow(objective(), kRowMinimize);
  m.finishRows();
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  EXPECT_EQ(tpo->SCLDUMMY, 1);
  ASSERT_EQ(tpo->LPDATCNT[kSclRowBegin], 1);
  // Three columns exist, so the dummy is column 4, which the code calls 3. The row is just that
  // variable with type E, which fixes it at 0.
  EXPECT_EQ(rowCode(1), (std::vector<int32_t>{EP_PUSH_VAR, 3}));
  EXPECT_EQ(scalarChar(m.e.work, tpo, kSclRowType, 1), 'E');
  EXPECT_EQ(scalarChar(m.e.work, tpo, kSclVarType, 4), 'C');
  EXPECT_EQ(scalarDbl(m.e.work, tpo, kSclLower, 4), 0.0);
  // The column itself is continuous from 0 to BIGNUM; only the dummy row holds it at 0.
  EXPECT_EQ(scalarDbl(m.e.work, tpo, kSclUpper, 4), tpo->BIGNUM);
  ASSERT_EQ(loadScalarModel(), 0);
  const LinearData scalarized(tpo->SOLVMODEL);
  EXPECT_EQ(scalarized.n, 4);
  EXPECT_EQ(scalarized.m, 1);

  ASSERT_EQ(linearRoute(), 0);
  EXPECT_EQ(tpo->SCLDUMMY, 1);
  EXPECT_TRUE(LinearData(tpo->SOLVMODEL) == scalarized);
}

TEST_F(Routes, AModelWithoutAnObjectiveMinimizesZero) {
  m.addRow(c1(), kRowGreater);
  m.finishRows();
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  EXPECT_EQ(tpo->SCLOBJSENSE, 1);
  EXPECT_EQ(tpo->SCLOBJBEG, 0);
  // Two words: a push and the index of the number 0.
  EXPECT_EQ(tpo->SCLOBJLEN, 2);
  const std::vector<int32_t> code = m.code();
  EXPECT_EQ(code[0], EP_PUSH_NUM);
  EXPECT_EQ(m.numbers()[static_cast<size_t>(code[1])], 0.0);
  ASSERT_EQ(loadScalarModel(), 0);
  const LinearData scalarized(tpo->SOLVMODEL);
  EXPECT_EQ(scalarized.costs, (std::vector<double>{0, 0, 0}));

  ASSERT_EQ(linearRoute(), 0);
  EXPECT_TRUE(LinearData(tpo->SOLVMODEL) == scalarized);
}

TEST_F(Routes, VariableTypesFollowTheIntegerMarksAndBounds) {
  struct Case {
    int32_t integer;
    double lower, upper;
    char type;
    double solver_lower, solver_upper;
  };
  const double big = tpo->BIGNUM;
  // Integer marks with bounds 0 and 1 give B, other integer bounds give I. The third case, lower 0
  // with upper -BIGNUM, is not treated as an empty range but comes out free in both directions.
  const std::vector<Case> cases = {
      {1, 0, 1, 'B', 0, 1},
      {1, 0, 2, 'I', 0, 2},
      {0, 0, -big, 'C', -big, big},
      {0, -4, 5, 'C', -4, 5},
  };
  tpo->NGENCOLS = static_cast<int32_t>(cases.size());
  for (int32_t j = 1; j <= tpo->NGENCOLS; ++j) {
    const Case &c = cases[static_cast<size_t>(j - 1)];
    putBlkInt(m.e.work, tpo, tpo->GENINTBLK, j, c.integer);
    putBlkDbl(m.e.work, tpo, tpo->GENLOBLK, j, c.lower);
    putBlkDbl(m.e.work, tpo, tpo->GENUPBLK, j, c.upper);
  }
  // Called directly, since the types and bounds need no rows.
  ASSERT_EQ(BLDVARS(m.e.work, tpo), 0);
  for (int32_t j = 1; j <= tpo->NGENCOLS; ++j) {
    const Case &c = cases[static_cast<size_t>(j - 1)];
    EXPECT_EQ(scalarChar(m.e.work, tpo, kSclVarType, j), c.type) << j;
    EXPECT_EQ(scalarDbl(m.e.work, tpo, kSclLower, j), c.solver_lower) << j;
    EXPECT_EQ(scalarDbl(m.e.work, tpo, kSclUpper, j), c.solver_upper) << j;
  }
  // The integer count includes the binary column: cases one and two make 2, of which one is
  // binary.
  EXPECT_EQ(tpo->SCLNINT, 2);
  EXPECT_EQ(tpo->SCLNBIN, 1);
}

TEST_F(Routes, AnInterruptStopsAndReleasesTheStore) {
  linearModel();
  host.interrupt_at = 2;
  EXPECT_EQ(SCALARIZEMODEL(m.e.work, tpo), kRouteInterrupted);
  // The array numbers run from 1. Every array is checked, since the interrupt may come after some
  // are already filled.
  for (int32_t k = 1; k <= kSclArrays; ++k) {
    EXPECT_EQ(scalarArray(m.e.work, tpo, k), nullptr) << k;
    EXPECT_EQ(tpo->LPDATCNT[k], 0) << k;
  }
}

TEST_F(Routes, TheBuilderRefusesANonlinearRowByName) {
  m.addRow(objective(), kRowMinimize);
  // The product x1 * x2 cannot be a row of a linear model.
  m.addRow(x(1).op(kOpPushV, 2).op(kOpMul), kRowLess);
  m.finishRows();
  EXPECT_EQ(linearRoute(), kRouteNotLinear);
  EXPECT_EQ(tpo->SCLSOLVERR, 2054);
  // The row has no name of its own, so its number stands in the failure text.
  EXPECT_STREQ(tpo->SCLFAILTXT, "2");
  EXPECT_EQ(scalarArray(m.e.work, tpo, kSclCode), nullptr);

  // The scalarizing route keeps such a row for the nonlinear load.
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  ASSERT_EQ(loadScalarModel(), 0);
}

TEST_F(Routes, ATranslationFailureEndsTheRoute) {
  m.addRow(objective(), kRowMinimize);
  // The condition between kOpBegCnd and kOpEndCnd fails in translation; both routes hand that
  // status on unchanged and keep no code.
  m.addRow(List().op(kOpBegCnd).num(0).op(55).op(kOpEndCnd).op(kOpIfGoto, 2).num(1), kRowLess);
  m.finishRows();
  EXPECT_EQ(SCALARIZEMODEL(m.e.work, tpo), kXlatFoldFailed);
  EXPECT_EQ(scalarArray(m.e.work, tpo, kSclCode), nullptr);
  EXPECT_EQ(linearRoute(), kXlatFoldFailed);
}

TEST_F(Routes, ARowOfOverAMillionWordsIsAcceptedAndTheCodeCutBack) {
  // Set 4: 340,000 members; the row sums 1 over them (three code words each).
  m.e.tpo->NSETS = 4;
  // One entry more than there are sets: equal neighbours mean an empty range, so no set has
  // parents here.
  m.column(kLXSTUB, {1, 1, 1, 1, 1});
  m.column(kLASTUB, {1, 2, 3, 4, 4});
  m.column(kNNTRYS, {3, 0, 300, 340000});
  m.column(kSETDNS, {-1, -1, -1, -1});
  m.column(kSETEVL, {1, 1, 1, 1});
  m.addRow(objective(), kRowMinimize);
  // The sum takes 340,000 * 3 = 1,020,000 words, which pushes the code array past the 1,000,000 it
  // is cut back to afterwards. As a row it reads 340000 - x1 <= 0.
  m.addRow(loop(List(), kOpPushZ, 4, List().num(1), kOpAdd, 41).op(kOpPushV, 1).op(kOpSub),
           kRowLess);
  m.finishRows();
  tpo->TRACELVL = 1;
  OutputCapture out(tpo);
  ASSERT_EQ(linearRoute(), 0);
  const std::vector<std::string> lines = out.lines();
  // Guards the calls of back() below, which need at least one line.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind(" TRIM BACK MAX INS FROM: ", 0), 0u) << lines.back();
  // The ending is exactly 12 characters long. The capacity before the cut is left open.
  EXPECT_EQ(lines.back().substr(lines.back().size() - 12), " TO: 1000000");
  const LinearData linear(tpo->SOLVMODEL);
  // Moving the summed constant to the right gives -x1 <= -340000.
  EXPECT_EQ(linear.rhs, (std::vector<double>{-340000}));
}

}  // namespace
