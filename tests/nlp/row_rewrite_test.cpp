// The rewriting of rows as they are loaded, and the emission that decides which rows it
// rewrites and which constraint rows the variables' bounds make redundant. Every rewritten row
// is checked against its source by evaluating both at seeded random points of the box, bounds
// and 0 included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_emit.h"
#include "nlp/linearz_rewrite.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/row_equivalence.h"
#include "tests/support/test_heap.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Written {
  int rc;
  std::string text;
  int32_t source_begin, source_end, begin, end;
};

// x0 in [-2, 3], x1 in [0.5, 4], x2 fixed at 3, x3 integer in [100, 130], x4 in [-1e6, 1e6],
// x5 in [1e-7, 2e-7] (more variables, all in [0, 1], when asked for).
struct RewriteTest : NlpModelFixture {
  void SetUp() override {
    NlpModelFixture::SetUp();
    load(6);
  }
  void TearDown() override {
    linearz_free_row_work(&stack, &scratch);
    NlpModelFixture::TearDown();
  }
  void load(int num_vars) {
    CodeModel m;
    m.num_vars = num_vars;
    m.lower = {-2, 0.5, 3, 100, -1e6, 1e-7};
    m.upper = {3, 4, 3, 130, 1e6, 2e-7};
    m.var_types = "CCCICC";
    m.lower.resize(num_vars, 0.0);
    m.upper.resize(num_vars, 1.0);
    m.var_types.resize(num_vars, 'C');
    m.objective(parse_code("x0", &m.numbers));
    m.constraint('L', parse_code("x1", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    if (!stack.source_pos) {
      ASSERT_EQ(linearz_make_row_work(100, 100, &stack, &scratch), 0);
    }
  }
  void settings(int convex, int reform = 1, int subout = 0, int linearz = 1) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CONVEXRELAX, convex), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, reform), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_SUBOUT_MODE, subout), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, linearz), 0);
  }
  InstructionList *cons() { return model->nlp_code->lists[1]; }
  std::vector<int> source(const std::string &text) {
    NlpCode *c = model->nlp_code;
    std::vector<double> numbers;
    std::vector<int> words = parse_code(text, &numbers, c->numbers.count);
    for (double v : numbers) EXPECT_EQ(linearz_add_number(&c->numbers, v, nullptr), 0);
    return words;
  }
  // The source's words go to the list first (the oracle evaluates them there), then row
  // `num_rows` is written from them by `emit` or the rewriting.
  Written write(const std::string &text, bool emit = false, char type = 'L', int flags = 0) {
    const std::vector<int> words = source(text);
    InstructionList *list = cons();
    Written w{};
    w.source_begin = list->code_len;
    EXPECT_EQ(linearz_append_code(words.data(), list, 0, static_cast<int32_t>(words.size())), 0);
    w.source_end = list->code_len;
    EXPECT_EQ(loadnlp_reserve_list(list, list->num_rows + 2, 0), 0);
    const int32_t row = list->num_rows, n = static_cast<int32_t>(words.size());
    list->row_type[row] = type;
    list->row_flags[row] = flags;
    w.rc = emit ? linearz_emit_row(model, row, 1, words.data(), 0, n, &stack, &scratch)
                : linearz_rewrite_row(model, row, 1, words.data(), 0, n, &stack, &scratch);
    w.begin = list->row_begin[row];
    w.end = list->row_end[row];
    w.text = code_text(model->nlp_code, list->code, w.begin, w.end);
    return w;
  }
  ::testing::AssertionResult same_values(const Written &w) {
    const auto points = row_equivalence::row_points(model, 7);
    return row_equivalence::same_row_values(
        row_equivalence::row_values(model, 1, w.source_begin, w.source_end, points),
        row_equivalence::row_values(model, 1, w.begin, w.end, points), points);
  }
  // The interpreter's code for a value of 1e30 and beyond is 11.
  double value_at(const Written &w, std::vector<double> x, int expected_rc = 0) {
    x.resize(static_cast<size_t>(model->nlp_code->vars.count), 0.0);
    double value = 0;
    EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, -1, 0, w.begin, w.end, x.data(), nullptr, nullptr,
                                &value, nullptr, nullptr, nullptr),
              expected_rc);
    return value;
  }

  RowSlotStack stack{};
  RowScratch scratch{};
};

TEST_F(RewriteTest, RewritesKeepTheRowsValue) {
  const struct {
    int convex, reform;
    const char *row;
    const char *rewritten;  // nullptr: as written
    bool has_value;
  } cases[] = {
      {0, 0, "x0 0 +", "x0", true},
      {0, 0, "0 x0 +", "x0", true},
      {0, 0, "0 x0 x1 + -", "x0 x1 + -1 *", true},
      {1, 1, "x0 x1 + x0 x1 + *", "x0 x1 + SQR", true},
      {1, 1, "x0 x0 *", nullptr, true},
      {1, 1, "x0 x1 + 2 x0 * 2 x1 * + *", "x0 x1 + SQR 2 *", true},
      {1, 1, "x0 x1 + -1 x0 * -1 x1 * + *", "x0 x1 + SQR NEGATE", true},
      {1, 1, "x0 x1 + x0 2 x1 * + *", nullptr, true},
      {1, 1, "x0 4 /", "x0 0.25 *", true},
      {1, 1, "4 x1 /", nullptr, true},
      {1, 1, "x0 x1 LTHAN NOT", "x0 x1 GTOREQ", true},
      {1, 1, "x0 x1 EQUAL NOT", "x0 x1 NOT_EQUAL", true},
      {0, 1, "x0 x1 LTHAN NOT", nullptr, true},
      {1, 1, "x0 x1 GTHAN NOT NOT", "x0 x1 LTOREQ NOT", true},
      {1, 1, "x0 x1 AND NOT NOT", "x0 x1 AND", true},
      {1, 1, "x0 NOT NOT", nullptr, true},
      {1, 1, "x2 x0 +", "3 x0 +", true},
      {-1, 1, "x2 x0 +", "3 x0 +", true},
      {2, 1, "x2 x0 +", nullptr, true},
      {1, 1, "x0 NEGATE", "x0 -1 *", true},
      {1, 0, "x0 NEGATE", nullptr, true},
      {1, 1, "x1 x1 LN *", "x1 LNX", true},
      {1, 1, "x1 LOG x1 *", "x1 LOGX", true},
      {0, 1, "x1 x1 LN *", nullptr, true},
      {1, 1, "x1 2 LOGB", "x1 LOG 2 LOG /", true},
      {1, 1, "x3 2 TRUNC", "x3", true},
      {1, 1, "x4 x1 TRUNC",
       "x4 10 x1 14 MIN(2) -14 MAX(2) FLOOR ^ * FLOOR 10 x1 14 MIN(2) -14 "
       "MAX(2) FLOOR ^ /",
       true},
      {0, 1, "x0 x1 x4 x5 SUMPROD(2,2)", "x0 x4 * x1 x5 * +", true},
      {0, 1, "x0 x1 x4 VMULT(3)", "x0 x1 * x4 *", true},
      {0, 1, "VPUSH_VAR(2,0,1) +", "x0 x1 +", true},
      {0, 1, "VPUSH_VAR(2,0,-8) +", "x0", true},
      {0, 1, "x0 1 2 x1 x4 SUMIF(2)", "1 x0 EQUAL x1 * 2 x0 EQUAL x4 * SUM(2)", true},
      {0, 1, "7 1 2 10 20 VLOOKUP(2,0)", "7 1 EQUAL 10 7 2 EQUAL 20 1e+30 IF IF", false},
      {0, 1, "x0 -1 1 x1 x4 VLOOKUP(2,1)", "x0 -1 LTHAN 1e+30 x0 1 LTHAN x1 x4 IF IF", true},
      {0, 1, "x0 0 1 2 x1 x4 x5 VLOOKUP(3,0)",
       "x0 0 EQUAL x1 x0 1 EQUAL x4 x0 2 EQUAL x5 1e+30 IF IF IF", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    settings(c.convex, c.reform);
    const Written w = write(c.row);
    ASSERT_EQ(w.rc, 0);
    const std::string written =
        code_text(model->nlp_code, cons()->code, w.source_begin, w.source_end);
    EXPECT_EQ(w.text, c.rewritten ? c.rewritten : written);
    if (c.has_value) {
      EXPECT_TRUE(same_values(w));
    }
  }
}

TEST_F(RewriteTest, RewritesThatWouldChangeTheValueAreNotMade) {
  settings(1);
  // A divisor that evaluates to 0 or whose reciprocal overflows keeps the division.
  for (const char *row : {"x0 2 2 - /", "x0 1e-320 /"}) {
    const Written w = write(row);
    EXPECT_EQ(w.end - w.begin, w.source_end - w.source_begin) << row;
    EXPECT_EQ(cons()->code[w.end - 1], EP_DIVIDE) << row;
  }
  // An exact lookup without a match is 1e30.
  EXPECT_EQ(value_at(write("7 1 2 10 20 VLOOKUP(2,0)"), {}, 11), 1e30);
  // atan2 keeps its own operator: pi at A < 0, B = 0 and +-pi/2 at A = 0, where a quotient form
  // has no value or the wrong one.
  const Written atan2 = write("x0 x4 ATAN2");
  EXPECT_EQ(atan2.text, "x0 x4 ATAN2");
  EXPECT_NEAR(value_at(atan2, {-2, 0, 0, 0, 0}), kPi, 1e-15);
  EXPECT_NEAR(value_at(atan2, {0, 0, 0, 0, 5}), kPi / 2, 1e-15);
  EXPECT_NEAR(value_at(atan2, {0, 0, 0, 0, -5}), -kPi / 2, 1e-15);
  EXPECT_TRUE(same_values(atan2));
  // TRUNC(123, -1) is 120: an integer variable keeps its digits only for a count of at least 0.
  const Written trunc = write("x3 -1 TRUNC");
  EXPECT_NE(trunc.text, "x3");
  EXPECT_EQ(value_at(trunc, {0, 0, 0, 123}), 120);
  EXPECT_TRUE(same_values(trunc));
  // Digits beyond 14 are clamped as the operator clamps them.
  const Written digits = write("x4 -20 TRUNC");
  EXPECT_EQ(value_at(digits, {0, 0, 0, 0, 5e5}), 0);
  EXPECT_TRUE(same_values(digits));
}

TEST_F(RewriteTest, AnUnknownWordEndsTheRowWithASyntaxError) {
  settings(1);
  const Written w = write("x0 #1095 x1 +");
  EXPECT_EQ(w.rc, ZKERR_INSTRUCT_SYNTAX_ERROR);
  EXPECT_EQ(w.text, "x0");
}

TEST_F(RewriteTest, AFailureLeavesListNumbersAndLoadedMarkAsTheyWere) {
  settings(1);
  model->instr_loaded = 0;  // as during a load: the evaluations lend the mark
  const std::vector<int> words = source("x0 x1 + 2 x0 * 2 x1 * + * x0 4 / + x4 -1 TRUNC +");
  const int32_t n = static_cast<int32_t>(words.size());
  ASSERT_EQ(loadnlp_reserve_list(cons(), cons()->num_rows + 2, 0), 0);
  const int32_t row = cons()->num_rows;
  int rc = ZKERR_OUT_OF_MEMORY;
  for (int nth = 1; rc == ZKERR_OUT_OF_MEMORY && nth < 200; ++nth) {
    const int32_t len = cons()->code_len, numbers = model->nlp_code->numbers.count;
    {
      RefusingHeap heap(nth);
      rc = linearz_rewrite_row(model, row, 1, words.data(), 0, n, &stack, &scratch);
    }
    SCOPED_TRACE(nth);
    EXPECT_EQ(model->instr_loaded, 0);
    if (rc == ZKERR_OUT_OF_MEMORY) {
      EXPECT_EQ(cons()->code_len, len);
      EXPECT_EQ(model->nlp_code->numbers.count, numbers);
    }
  }
  EXPECT_EQ(rc, 0);
  model->instr_loaded = 1;
}

TEST_F(RewriteTest, EmissionRewritesOnlyCandidateRowsThatNeedIt) {
  const struct {
    int convex, reform, linearz, flags;
    const char *row;
    bool rewritten;
  } cases[] = {
      {0, 1, 1, 0, "x0 0 +", false},
      {0, 1, 1, 0, "x0 x1 x4 VMULT(3)", false},
      {0, 1, 1, kRowFlagRewrite, "x0 x1 x4 VMULT(3)", true},
      {0, 1, 0, 0, "x0 x1 x4 VMULT(3)", true},  // six variables: a small model
      {0, 1, 2, 0, "7 1 2 10 20 VLOOKUP(2,0)", true},
      {1, 1, 1, 0, "x0 4 /", true},
      {1, 0, 1, 0, "x0 4 /", false},
      {1, 1, 1, 0, "x0 #1095 x1 x4 VMULT(2)", false},
      {1, 1, 1, 0, "x0 x1 LTHAN NOT", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    settings(c.convex, c.reform, 0, c.linearz);
    const Written w = write(c.row, true, 'L', c.flags);
    ASSERT_EQ(w.rc, 0);
    const std::string source =
        code_text(model->nlp_code, cons()->code, w.source_begin, w.source_end);
    EXPECT_EQ(w.text != source, c.rewritten) << w.text;
    EXPECT_EQ(cons()->row_len[cons()->num_rows], w.end - w.begin);
  }
}

TEST_F(RewriteTest, SmallModelRuleCountsTheVariables) {
  for (int vars : {12, 13}) {
    SCOPED_TRACE(vars);
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    load(vars);
    settings(0, 1, 0, 0);
    const Written w = write("x0 x1 x4 VMULT(3)", true);
    EXPECT_EQ(w.text, vars < 13 ? "x0 x1 * x4 *" : "x0 x1 x4 VMULT(3)");
  }
}

TEST_F(RewriteTest, RowsTheBoundsCannotViolateAreErased) {
  // x6 in [2, 5], x7 in [0.5, 5], x8 and x9 fixed at 3.
  ZKdeleteModel(&model);
  int error = 0;
  model = ZKcreateModel(env, &error);
  load(10);
  NlpVarTable &v = model->nlp_code->vars;
  v.lower[6] = 2, v.upper[6] = 5, v.lower[7] = 0.5, v.upper[7] = 5;
  v.lower[8] = v.upper[8] = v.lower[9] = v.upper[9] = 3;
  const struct {
    char type;
    const char *row;
    bool erased;
  } cases[] = {{'G', "x6 1 -", true},      {'G', "x7 1 -", false}, {'E', "x8 x9 -", true},
               {'L', "x6 10 -", true},     {'L', "x6 4 -", false}, {'N', "x6 10 -", false},
               {'E', "x8 x9 - 1 +", false}};
  for (int subout : {1, 0}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.row) + (subout ? " substituting" : ""));
      settings(2, 1, subout, 1);
      const int32_t blank = cons()->num_blank;
      const Written w = write(c.row, true, c.type);
      ASSERT_EQ(w.rc, 0);
      const bool erased = subout && c.erased;
      EXPECT_EQ(w.end == w.begin, erased);
      EXPECT_EQ(cons()->code_len, w.end);
      EXPECT_EQ(cons()->num_blank, blank);
    }
  }
}

}  // namespace

namespace {

// Loading: rows pass through the emission only when the convex relaxation or the linearization
// is asked for; under the default settings a small model keeps its code as given.
struct LoadEmissionTest : NlpModelFixture {
  int load(int convex, int linearz, const std::vector<std::pair<char, std::string>> &rows) {
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CONVEXRELAX, convex), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, linearz), 0);
    CodeModel m;
    m.num_vars = 3;
    m.lower = {2, -1, -1};
    m.upper = {5, 1, 1};
    m.objective(parse_code("x1 x2 +", &m.numbers));
    for (const auto &[type, row] : rows) m.constraint(type, parse_code(row, &m.numbers));
    return m.load(model);
  }
};

TEST_F(LoadEmissionTest, RowsAreNormalizedOnlyWhenTheSettingsAskForIt) {
  const struct {
    int convex, linearz;
    const char *rows[3];  // as stored: x1 4 /, a vector push, x0 - 1 >= 0
  } cases[] = {
      {0, 0, {"x1 4 /", "VPUSH_VAR(2,1,2) +", "x0 1 -"}},
      {1, 1, {"x1 0.25 *", "x1 x2 +", "0"}},  // x0 >= 2: the row always holds
      {0, 2, {"x1 4 /", "x1 x2 +", "x0 1 -"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.convex * 10 + c.linearz);
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, 1), 0);
    ASSERT_EQ(
        load(c.convex, c.linearz, {{'L', "x1 4 /"}, {'L', "VPUSH_VAR(2,1,2) +"}, {'G', "x0 1 -"}}),
        0);
    EXPECT_EQ(model->instr_loaded, 1);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(row_text(model, 1, i), c.rows[i]) << i;
  }
}

TEST_F(LoadEmissionTest, AFailedLoadLeavesTheModelUnloaded) {
  // The emission lends the code to the model and marks it loaded while it evaluates rows: a load
  // that fails at any allocation gives the model back empty and unmarked.
  int rc = ZKERR_OUT_OF_MEMORY;
  for (int nth = 1; rc == ZKERR_OUT_OF_MEMORY && nth < 400; ++nth) {
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, 1), 0);
    {
      RefusingHeap heap(nth);
      rc = load(1, 1, {{'L', "x1 x2 + x1 x2 + * x1 4 / +"}, {'G', "x0 1 -"}});
    }
    SCOPED_TRACE(nth);
    if (rc == ZKERR_OUT_OF_MEMORY) {
      EXPECT_EQ(model->instr_loaded, 0);
      EXPECT_EQ(model->num_rows, 0);
    }
  }
  ASSERT_EQ(rc, 0);
  // The load's relaxation stood the square of the sum for a variable of its own.
  EXPECT_EQ(row_text(model, 1, 0), "x4 x1 0.25 * +");
  EXPECT_EQ(row_text(model, 1, 3), "x3 SQR x4 -");
}

}  // namespace
