// The product expansion of rows: the written sums of products under each flag, checked by their
// words and by evaluating the row before and after at seeded points of the box, and the rows it
// refuses (left as they were).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_expand.h"
#include "nlp/linearz_model.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/row_equivalence.h"
#include "tests/support/test_heap.h"

namespace {

struct ExpandRowTest : NlpModelFixture {
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel m;
    m.num_vars = 4;
    m.var_types = "BCCI";
    m.lower = {0, -2, 0.5, -3};
    m.upper = {1, 3, 4, 3};
    m.objective(parse_code("x0", &m.numbers));
    m.constraint('L', parse_code("x1", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(linearz_make_term_model(8, 8, &terms), 0);
  }
  void TearDown() override {
    linearz_free_term_model(&terms);
    NlpModelFixture::TearDown();
  }
  NlpCode *code() { return model->nlp_code; }
  InstructionList *list() { return code()->lists[1]; }

  // Appends a constraint row of the given code and gives its index.
  int32_t add_row(const std::string &text) {
    std::vector<double> numbers;
    const std::vector<int> words = parse_code(text, &numbers, code()->numbers.count);
    for (double v : numbers) EXPECT_EQ(linearz_add_number(&code()->numbers, v, nullptr), 0);
    list()->row_begin[list()->num_rows] = list()->code_len;  // after rows written elsewhere
    EXPECT_EQ(linearz_append_code(words.data(), list(), 0, static_cast<int32_t>(words.size())), 0);
    EXPECT_EQ(linearz_end_row(list(), 'L'), 0);
    return list()->num_rows - 1;
  }
  // Expands the row from a copy of the list's code.
  int expand(int32_t row, int flags) {
    InstructionList *l = list();
    if (terms.work.capacity < l->code_len) {
      std::free(terms.work.words);
      terms.work.words = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * l->code_len));
      terms.work.capacity = l->code_len;
    }
    std::memcpy(terms.work.words, l->code, sizeof(int32_t) * l->code_len);
    terms.work.count = l->code_len;
    SlotWriteContext context{&code()->numbers, code()->constants, &code()->vars, nullptr};
    std::optional<RefusingHeap> heap;
    if (refuse_at > 0) heap.emplace(refuse_at);
    return linearz_expand_row(&terms, context, l, row, flags);
  }
  std::string row_text(int32_t row) {
    return code_text(code(), list()->code, list()->row_begin[row], list()->row_end[row]);
  }

  TermModel terms;
  int refuse_at = 0;
};

constexpr int kDriverFlags = kExpandNegateAsFunction | kExpandProducts;  // 6

TEST_F(ExpandRowTest, WritesSumsOfProductsOfTheSameValue) {
  struct Case {
    const char *row;
    int flags;
    const char *text;
  };
  const Case cases[] = {
      {"x0 x1 x2 + *", kDriverFlags, "x0 x1 * x0 x2 * +"},
      {"x0 x1 + x0 x1 - *", kDriverFlags, "x0 SQR x0 x1 * - x0 x1 * + x1 SQR -"},
      {"x0 x0 * x0 *", kDriverFlags, "x0 3 ^"},
      {"x2 x1 *", kDriverFlags, "x1 x2 *"},  // variables by index
      {"2 x1 x0 * *", kDriverFlags, "x0 x1 * 2 *"},
      {"x0 x1 - x2 *", kDriverFlags, "x0 x2 * x1 x2 * -"},
      {"x1 0 * x2 +", kDriverFlags, "0 x2 +"},  // a zero factor
      {"x1 x2 + 0 *", kDriverFlags, "0 0 +"},
      {"x0 x1 + NEGATE", kDriverFlags, "x0 -1 * x1 -"},
      {"x0 x1 x2 + * SQRT", kDriverFlags, "x0 x1 * x0 x2 * + SQRT"},
      {"x0 x1 x2 + * SQRT", kDriverFlags | kExpandOpaqueOperators, "x0 x1 x2 + * SQRT"},
      {"x0 x1 x2 + * SQRT x3 *", kDriverFlags | kExpandOpaqueOperators, "x3 x0 x1 x2 + * SQRT *"},
      {"x0 x1 x2 + MAX(2) x3 +", kDriverFlags, "x0 x1 x2 + MAX(2) x3 +"},
      {"x1 x0 x2 ^ x3 + *", kDriverFlags, "x1 x0 x2 ^ * x1 x3 * +"},
      {"x0 x1 + NEGATE", kExpandNegateAsFunction, "x0 x1 + NEGATE"},
      {"x0 x1 x2 + *", 0, "x0 x1 x2 + *"},
      {"#0 x0 #0 x1 #0 *", kDriverFlags, "x0 x1 *"},  // blank words
      {"x0 x1 POSATE - x2 USRCOD(7) +", kDriverFlags, "x0 x1 - x2 +"},
  };
  const auto points = row_equivalence::row_points(model, 5);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    const int32_t row = add_row(c.row);
    const auto before = row_equivalence::row_values(model, 1, row, points);
    ASSERT_EQ(expand(row, c.flags), 0);
    EXPECT_EQ(row_text(row), c.text);
    EXPECT_TRUE(row_equivalence::same_row_values(
        before, row_equivalence::row_values(model, 1, row, points), points));
  }
}

// Under the size rule, two operands of 12 words stay one factor and two of 11 are multiplied out.
TEST_F(ExpandRowTest, MultipliesOutShortOperandsOnly) {
  const std::string eleven = "x0 x1 + x2 + x3 +", twelve = "x0 x1 + x2 + x3 SQRT +";
  const auto points = row_equivalence::row_points(model, 9);
  for (const std::string &operand : {eleven, twelve}) {
    const int32_t row = add_row(operand + " " + operand + " *");
    const std::string source = row_text(row);
    const auto before = row_equivalence::row_values(model, 1, row, points);
    ASSERT_EQ(expand(row, kExpandSmallProducts), 0);
    const std::string text = row_text(row);
    const auto products = std::count(text.begin(), text.end(), '*');
    EXPECT_EQ(products, operand == eleven ? 12 : 1) << text;  // 16 terms, 4 of them squares
    EXPECT_TRUE(row_equivalence::same_row_values(
        before, row_equivalence::row_values(model, 1, row, points), points));
  }
}

TEST_F(ExpandRowTest, RefusesWhatIsNoRowAndLeavesItAsItWas) {
  struct Case {
    const char *row;
    int rc;
  };
  const Case cases[] = {
      {"x0 x1", ZKERR_INSTRUCT_SYNTAX_ERROR},                 // two values left
      {"x0 x1 * +", ZKERR_INSTRUCT_SYNTAX_ERROR},             // an operand missing
      {"x0 #1095", ZKERR_INSTRUCT_SYNTAX_ERROR},              // no opcode
      {"x0 VPUSH_NUM(1,-6) +", ZKERR_INSTRUCT_SYNTAX_ERROR},  // a vector push
      {"#0 #0", 0},                                           // an empty row
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    const int32_t row = add_row(c.row);
    const int32_t begin = list()->row_begin[row], end = list()->row_end[row];
    EXPECT_EQ(expand(row, kDriverFlags), c.rc);
    if (c.rc) {
      EXPECT_EQ(list()->row_begin[row], begin);
      EXPECT_EQ(list()->row_end[row], end);
    } else {
      EXPECT_EQ(list()->row_len[row], 0);
    }
  }
}

// Which rows the scan asks to expand: mode 1 a product of a binary-dependent operand with a sum,
// mode 0 a product of two variable operands one of which is a sum, with 64 for a row of sums
// and products over a variable that is not continuous.
TEST_F(ExpandRowTest, ScanFlagsProductsWithSums) {
  struct Case {
    const char *row;
    int mode;
    int flags;
  };
  const Case cases[] = {
      {"x0 x1 x2 + *", 1, 6},    {"x1 x2 + x0 *", 1, 6}, {"x0 x1 x2 + * SQRT", 1, 6},
      {"x1 x2 x3 + *", 1, 0},    {"x0 x1 *", 1, 0},      {"x0 2 3 + *", 1, 6},
      {"x1 x2 x3 + *", 0, 70},   {"x1 x2 x1 + *", 0, 6}, {"x3 x1 *", 0, 64},
      {"x1 x2 *", 0, 0},         {"x3 SQRT", 0, 0},      {"x1 2 3 + *", 0, 0},
      {"x1 #1095 x2 + *", 0, 0},  // no opcode: nothing to expand
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.row) + " in mode " + std::to_string(c.mode));
    const int32_t row = add_row(c.row);
    int flags = -1;
    ASSERT_EQ(linearz_scan_row(list()->code, list()->row_begin[row], list()->row_end[row], c.mode,
                               &code()->vars, &terms, &flags),
              0);
    EXPECT_EQ(flags, c.flags);
  }
}

TEST_F(ExpandRowTest, RefusedAllocationsAreReported) {
  int refused = 0;
  for (int nth = 1;; ++nth) {
    const int32_t row = add_row("x0 x1 + x2 x3 - * x0 x1 x2 + * x3 + *");
    refuse_at = nth;
    const int rc = expand(row, kDriverFlags);
    refuse_at = 0;
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY);
    ++refused;
  }
  EXPECT_GE(refused, 1);
}

}  // namespace
