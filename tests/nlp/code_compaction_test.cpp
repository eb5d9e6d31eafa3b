// The compaction of a model's instruction lists: blank words and gaps go, empty rows and user
// markers go on request, every row keeps its value, right-hand side, origin and type, and the
// constraint list folds products of powers and x-log-x forms. Each folded row is checked by
// evaluating it before and after at seeded random points of the box.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/row_equivalence.h"
#include "tests/support/test_heap.h"

namespace {

// Twelve significant digits, so ln 2 becomes 0.69314718056. The expected rows are compared as
// text, so this precision has to agree with what row_text writes for the same number.
std::string num(double value) {
  std::ostringstream text;
  text.precision(12);
  text << value;
  return text.str();
}

// x0 in [-2, 3], x1 in [0.5, 4], x2 in [0, 5], x3 in [1, 10], x4 in [-1, 2].
struct CompactionTest : NlpModelFixture {
  // Every expression is parsed into the one number table of m, so equal positions in different
  // rows name the same number. Returns void because ASSERT_EQ may only be used in such a function.
  void load(const std::vector<std::string> &rows, const std::string &objective = "x0") {
    CodeModel m;
    m.num_vars = 5;
    m.lower = {-2, 0.5, 0, 1, -1};
    m.upper = {3, 4, 5, 10, 2};
    m.objective(parse_code(objective, &m.numbers));
    for (const std::string &row : rows) m.constraint('L', parse_code(row, &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    // The folding cases depend on this limit: the coefficient 1e7 lies above it and is folded into
    // the exponent, while 5 lies below it and its row stays as written.
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_LBIGM, 1e6), 0);
  }
  // List 1 holds the constraints and list 0 the objective. The pointer is read from the model on
  // each call, so it stays right after a test replaces the model.
  InstructionList *cons() { return model->nlp_code->lists[1]; }
};

// The foldings rest on identities. 2^x0 * 3^x4 = exp(x0 ln 2 + x4 ln 3), which is 18 on both sides
// at x0 = 1, x4 = 2. With u = 3 + 2 x1, x1 ln u = (u ln u - 3 ln u) / 2; at x1 = 1, u = 5 and both
// sides are ln 5. Rows whose folded form would need the logarithm of a number that can be 0 or
// negative over the box stay unchanged, as with the base -3 or the argument x0 in [-2, 3].
TEST_F(CompactionTest, FoldingsKeepEveryRowsValue) {
  const std::string ln2 = num(std::log(2)), ln3 = num(std::log(3)), ln1e7 = num(std::log(1e7));
  const struct {
    const char *row;
    std::string folded;  // empty: unchanged
  } cases[] = {
      {"2 x0 ^ 3 x4 ^ *", ln2 + " x0 * " + ln3 + " x4 * + EXP"},
      {"2 x0 ^", ""},
      {"2 x0 ^ -3 x4 ^ *", ""},
      {"x4 2 x0 ^ * 3 x1 ^ *", "x4 " + ln2 + " x0 * " + ln3 + " x1 * + EXP *"},
      {"2 x0 ^ x4 * 3 x1 ^ *", ln2 + " x0 * " + ln3 + " x1 * + EXP x4 *"},
      {"1e7 x3 2 ^ *", "x3 LN 2 * " + ln1e7 + " + EXP"},
      {"-1e7 x3 2 ^ *", "x3 LN 2 * " + ln1e7 + " + EXP NEGATE"},
      {"x3 2 ^ 1e7 *", "x3 LN 2 * " + ln1e7 + " + EXP"},
      {"5 x3 2 ^ *", ""},
      {"1e7 x0 2 ^ *", ""},
      // x2 may be 0, where the logarithm of the folded form has no value.
      {"1e7 x2 2 ^ *", ""},
      {"x1 x1 LN *", "x1 LNX"},
      {"x1 LN x1 *", "x1 LNX"},
      {"x1 x1 LOG *", "x1 LOGX"},
      {"x1 2 x1 * LN *", "x1 " + ln2 + " * x1 LNX +"},
      {"2 x1 * LN x1 *", ln2 + " x1 * x1 LNX +"},
      {"x1 1 x1 * LN *", "x1 LNX"},
      {"x1 -2 x1 * LN *", ""},
      {"x1 x3 x1 * LN *", "x1 x3 LN * x1 LNX +"},
      {"x1 x0 x1 * LN *", ""},
      {"x1 3 2 x1 * + LN *", "3 2 x1 * + LNX 3 3 2 x1 * + LN * - 2 /"},
      {"3 x1 2 * + LN x1 *", "3 2 x1 * + LNX 3 3 2 x1 * + LN * - 2 /"},
      {"x1 3 0 x1 * + LN *", "x1 " + num(std::log(3)) + " *"},
      {"x1 -3 0 x1 * + LN *", ""},
  };
  // Constraint i comes from case i, and the later loops index both by i. The objective is itself a
  // foldable product, so its unchanged text shows that the folding passes it by.
  std::vector<std::string> rows;
  for (const auto &c : cases) rows.push_back(c.row);
  load(rows, "2 x0 ^ 3 x4 ^ *");
  std::vector<std::string> before;
  // Compaction rewrites the lists in place, so texts and values are taken first, and the same
  // points serve both evaluations.
  const auto points = row_equivalence::row_points(model, 16);
  std::vector<std::vector<row_equivalence::RowValue>> values;
  for (int32_t i = 0; i < cons()->num_rows; ++i) {
    before.push_back(row_text(model, 1, i));
    values.push_back(row_equivalence::row_values(model, 1, i, points));
  }
  const std::string objective = row_text(model, 0, 0);
  // Without flags no row is dropped, which keeps the row numbers equal to the case numbers.
  ASSERT_EQ(linearz_compact_code(model, 0), 0);
  EXPECT_EQ(row_text(model, 0, 0), objective) << "the objective is never folded";
  for (int32_t i = 0; i < cons()->num_rows; ++i) {
    SCOPED_TRACE(cases[i].row);
    EXPECT_EQ(row_text(model, 1, i), cases[i].folded.empty() ? before[i] : cases[i].folded);
    if (cases[i].folded.empty()) continue;
    EXPECT_TRUE(row_equivalence::same_row_values(
        values[i], row_equivalence::row_values(model, 1, i, points), points));
  }
}

TEST_F(CompactionTest, RowsMoveWithTheirRightHandSidesAndOrigins) {
  load({"x0", "x1", "x2", "x3"});
  InstructionList *list = cons();
  // Each row gets its own value in every column, so a column that failed to move with its row
  // would show: row 2 carries 12, 4 and 0x20 to position 1.
  for (int32_t i = 0; i < 4; ++i) {
    list->row_rhs[i] = 10.0 + i;
    list->row_origin[i] = 2 + i;
    list->row_flags[i] = 0x10 * i;
  }
  list->row_type[3] = 'G';
  // An appended row after the model's own ones, then rows 1 and 4 emptied.
  ASSERT_EQ(linearz_push_op(list, EP_PUSH_VAR, 4), 0);
  ASSERT_EQ(linearz_end_row(list, 'E'), 0);
  list->row_rhs[4] = 14;
  // The appended row counts in num_rows, now 5, but not in own_rows. Dropping rows 1 and 4 must
  // therefore lower num_rows by two and own_rows by one.
  ASSERT_EQ(list->own_rows, 4);
  linearz_blank_code(list, list->row_begin[1], list->row_end[1]);
  linearz_blank_code(list, list->row_begin[4], list->row_end[4]);
  const int32_t numbers = model->nlp_code->numbers.count;
  ASSERT_EQ(linearz_compact_code(model, kCompactDropEmptyRows), 0);
  ASSERT_EQ(list->num_rows, 3);
  const struct {
    const char *text;
    double rhs;
    int32_t origin, flags;
    char type;
  } rows[] = {{"x0", 10, 2, 0, 'L'}, {"x2", 12, 4, 0x20, 'L'}, {"x3", 13, 5, 0x30, 'G'}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(row_text(model, 1, i), rows[i].text);
    EXPECT_EQ(list->row_rhs[i], rows[i].rhs);
    EXPECT_EQ(list->row_origin[i], rows[i].origin);
    EXPECT_EQ(list->row_flags[i], rows[i].flags);
    EXPECT_EQ(list->row_type[i], rows[i].type);
  }
  EXPECT_EQ(list->own_rows, 3) << "only the dropped own row counts";
  EXPECT_EQ(list->code_capacity, list->code_len);
  EXPECT_EQ(list->num_blank, 0);
  // row_begin has one entry past the last row, which marks the end of the code.
  EXPECT_EQ(list->row_begin[3], list->code_len);
  EXPECT_EQ(model->nlp_code->numbers.count, numbers);
}

TEST_F(CompactionTest, EmptiedListsKeepOneRowOfZeroAndEmptyRowsStayWithoutTheFlag) {
  load({"x0", "x1 USRCOD(5) x2 +"});
  for (int flags : {0, kCompactDropUserCode, kCompactDropEmptyRows | kCompactDropUserCode}) {
    SCOPED_TRACE(flags);
    // Compaction changes the model, so each set of flags starts from a newly built one.
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    load({"x0", "x1 USRCOD(5) x2 +"});
    for (InstructionList *list : model->nlp_code->lists)
      linearz_blank_code(list, list->row_begin[0], list->row_end[0]);
    ASSERT_EQ(linearz_compact_code(model, flags), 0);
    const bool drop = flags & kCompactDropEmptyRows;
    EXPECT_EQ(cons()->num_rows, drop ? 1 : 2);
    // With the empty row 0 dropped, the second row moves up to position 0.
    EXPECT_EQ(row_text(model, 1, drop ? 0 : 1),
              flags & kCompactDropUserCode ? "x1 x2 +" : "x1 USRCOD(5) x2 +");
    EXPECT_EQ(row_text(model, 0, 0), drop ? "0" : "");
    EXPECT_EQ(model->nlp_code->lists[0]->row_type[0], 'L');
    if (!drop) {
      EXPECT_EQ(cons()->row_len[0], 0);
    }
  }
  // Every constraint row empty: one row of the number 0, an equation.
  for (int32_t i = 0; i < cons()->num_rows; ++i)
    linearz_blank_code(cons(), cons()->row_begin[i], cons()->row_end[i]);
  // The last pass used both flags and left a single constraint row, now blank. Unlike the emptied
  // objective, which keeps type L, the row of 0 put in its place is an equation.
  ASSERT_EQ(linearz_compact_code(model, kCompactDropEmptyRows), 0);
  ASSERT_EQ(cons()->num_rows, 1);
  EXPECT_EQ(row_text(model, 1, 0), "0");
  EXPECT_EQ(cons()->row_type[0], 'E');
}

TEST_F(CompactionTest, AFailureAtAnyAllocationLeavesTheModelAsItWas) {
  load({"2 x0 ^ 3 x4 ^ *", "x1 x1 LN *", "x3"}, "x0 x1 *");
  linearz_blank_code(cons(), cons()->row_begin[2], cons()->row_end[2]);
  std::vector<std::string> before;
  for (int32_t i = 0; i < cons()->num_rows; ++i) before.push_back(row_text(model, 1, i));
  const int32_t numbers = model->nlp_code->numbers.count, words = cons()->code_len;
  int rc = ZKERR_OUT_OF_MEMORY;
  // Refuses the first allocation, then the second, and so on until a call gets through. Every
  // failed call must leave the model intact, since the next pass compacts the same one. The bound
  // of 100 ends the loop if no call succeeds, and the check of rc then fails.
  for (int nth = 1; rc == ZKERR_OUT_OF_MEMORY && nth < 100; ++nth) {
    {
      // The inner block ends the refusal before the checks below build their strings.
      RefusingHeap heap(nth);
      rc = linearz_compact_code(model, kCompactDropEmptyRows);
    }
    if (rc != ZKERR_OUT_OF_MEMORY) break;
    SCOPED_TRACE(nth);
    ASSERT_EQ(cons()->num_rows, 3);
    // Rows 0 and 1 are foldable and row 2 is blank, so a half-finished compaction would show in
    // the texts, the number count or the code length.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(row_text(model, 1, i), before[i]);
    EXPECT_EQ(model->nlp_code->numbers.count, numbers);
    EXPECT_EQ(cons()->code_len, words);
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(cons()->num_rows, 2);
}

TEST_F(CompactionTest, RefusesBadFlagsAndModelsWithoutLists) {
  // The fixture's model has no instruction lists until load is called.
  EXPECT_EQ(linearz_compact_code(model, 0), ZKERR_INSTRUCT_NOT_LOADED);
  load({"x0"});
  EXPECT_EQ(linearz_compact_code(model, 4), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(linearz_compact_code(model, -1), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(linearz_compact_code(nullptr, 0), ZKERR_NULL_POINTER);
}

}  // namespace
