// The expression equality of code ranges and the search for a row that defines an expression:
// blank words, numbers by value, the power forms of squares and square roots, vectors and
// strings, and the first of several defining rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "nlp/code_compare.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"

namespace {

// Both texts read into one number table; "#0" writes a blank word.
struct Pair {
  std::vector<double> numbers;
  std::vector<int> a, b;
  NumberTable table{};
  double constants[kConstantBlockSize] = {1e10, 1e-9, 1e30, 1e15, 5e-15};

  Pair(const std::string &ta, const std::string &tb) {
    a = parse_code(ta, &numbers);
    b = parse_code(tb, &numbers);
    table.count = table.capacity = static_cast<int32_t>(numbers.size());
    table.values = numbers.data();
  }
  int same() const {
    const CodeTables t{&table, constants, nullptr};
    return convexr_same_code(t, a.data(), 0, static_cast<int32_t>(a.size()), b.data(), 0,
                             static_cast<int32_t>(b.size()));
  }
};

TEST(CodeEquality, CasesAgreeInBothOrders) {
  struct Case {
    const char *a, *b;
    int same;
  } cases[] = {
      {"x1 x2 +", "x1 x2 +", 1},
      {"x1 x2 +", "x2 x1 +", 0},
      {"x1 x2 +", "x1 x2 -", 0},
      {"x1 #0 x2 + #0", "#0 x1 x2 #0 #0 +", 1},
      {"x1 SQR", "x1 2 ^", 1},
      {"x1 SQR", "x1 #0 2 #0 ^", 1},
      {"x1 SQR", "x1 2.0000001 ^", 0},
      {"x1 SQRT", "x1 0.5 ^", 1},
      {"x1 SQRT", "x1 2 ^", 0},
      {"x1 x2 + SQR 3 *", "x1 x2 + 2 ^ 3 *", 1},
      {"x1 1 *", "x1 @-6 *", 1},  // a table entry and the special code of the same value
      {"x1 -1 *", "x1 @-7 *", 1},
      {"x1 1e10 *", "x1 @-1 *", 1},  // the constant block's big M
      {"x1", "x1 x2", 0},
      {"", "#0", 1},
      {"VPUSH_VAR(2,1,2) SUM(2)", "VPUSH_VAR(2,1,2) SUM(2)", 1},
      {"VPUSH_VAR(2,1,2) SUM(2)", "VPUSH_VAR(2,1,3) SUM(2)", 0},
      {"VPUSH_VAR(2,1,2) MAX(2)", "VPUSH_VAR(2,1,2) MIN(2)", 0},
      {"x1 x2 MAX(2)", "x1 x2 MAX(3)", 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Pair(c.a, c.b).same(), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(Pair(c.b, c.a).same(), c.same) << c.b << " | " << c.a;
  }
}

TEST(CodeEquality, VectorNumbersByValueAndStringsByValue) {
  std::vector<double> numbers = {3, 3};
  NumberTable table{2, 2, 0, numbers.data()};
  double constants[kConstantBlockSize] = {};
  char text[] = "ab\0ab\0cd";
  int32_t offsets[] = {0, 3, 6};
  double values[] = {0, 0, 1};
  StringTable strings{3, offsets, text, values};
  const CodeTables t{&table, constants, &strings};
  const int32_t a[] = {EP_VPUSH_NUM, 2, 0, -6, EP_PUSH_STR, 0};
  const int32_t b[] = {EP_VPUSH_NUM, 2, 1, -6, EP_PUSH_STR, 1};
  const int32_t c[] = {EP_VPUSH_NUM, 2, 1, -6, EP_PUSH_STR, 2};
  EXPECT_EQ(convexr_same_code(t, a, 0, 6, b, 0, 6), 1);
  EXPECT_EQ(convexr_same_code(t, a, 0, 6, c, 0, 6), 0);
  strings.values = nullptr;  // not built yet: compared by text
  EXPECT_EQ(convexr_same_code(t, a, 0, 6, b, 0, 6), 1);
  EXPECT_EQ(convexr_same_code(t, a, 0, 6, c, 0, 6), 0);
}

// A list of the given rows, all in one number table.
struct Rows {
  std::vector<double> numbers;
  InstructionList *list = nullptr;
  NumberTable table{};
  double constants[kConstantBlockSize] = {};

  explicit Rows(const std::vector<std::string> &rows) {
    EXPECT_EQ(loadnlp_init_instruction_list(&list, 4), 0);
    for (const std::string &r : rows) {
      for (int w : parse_code(r, &numbers)) EXPECT_EQ(linearz_push_word(list, w), 0);
      EXPECT_EQ(linearz_end_row(list, 'E'), 0);
    }
    table.count = table.capacity = static_cast<int32_t>(numbers.size());
    table.values = numbers.data();
  }
  ~Rows() { loadnlp_free_instruction_list(&list); }
  int32_t find(const std::string &text) {
    const std::vector<int> code = parse_code(text, &numbers);
    table.values = numbers.data();
    table.count = table.capacity = static_cast<int32_t>(numbers.size());
    int32_t var = -7;
    EXPECT_EQ(convexr_find_same_row(CodeTables{&table, constants, nullptr}, list, code.data(), 0,
                                    static_cast<int32_t>(code.size()), &var),
              0);
    return var;
  }
};

TEST(SameRowLookup, FirstDefiningRowOfTheExpressionWins) {
  Rows rows({"x1 x2 * x5 -", "x1 2 ^ x6 -", "x1 x2 * x7 -", "x1 x2 * x8 *", "x3 x4 + x9 +"});
  EXPECT_EQ(rows.find("x1 x2 *"), 5);
  EXPECT_EQ(rows.find("x1 #0 x2 #0 *"), 5);
  EXPECT_EQ(rows.find("x1 SQR"), 6);
  EXPECT_EQ(rows.find("x2 x1 *"), -1);
  EXPECT_EQ(rows.find("x3 x4 +"), -1);  // its row ends in EP_PLUS, so it defines nothing
  Rows squares({"x1 SQR x4 -"});
  EXPECT_EQ(squares.find("x1 2 ^"), 4);
  Rows empty({});
  EXPECT_EQ(empty.find("x1 x2 *"), -1);
}

}  // namespace
