// The univariate polynomial rewrite: which leading terms of a slot it collects, and code of the
// same value for them. Every rewrite is checked by evaluating the collected terms and the written
// code at seeded points of the variable's box (bounds and 0 included), and by a finite interval
// enclosure over the box wherever the collected terms have one, over boxes that hold 0, lie away
// from it, are wide or narrow.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_poly.h"
#include "nlp/linearz_terms.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/row_equivalence.h"
#include "tests/support/test_heap.h"

namespace {

constexpr int kVars = 5;

struct Rewrite {
  int rc = -1;
  int rewritten = -1;
  int32_t next = -1;
  std::string source;  // postfix text of the collected terms
  std::string text;    // the written code
  int32_t begin = 0;   // written code in the work words
};

// x0 in [-2, 3], x1 in [0.5, 4], x2 in [-1, 1], x3 in [-1e6, 1e6], x4 in [1e-7, 2e-7].
struct UnivariatePolyTest : NlpModelFixture {
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel m;
    m.num_vars = kVars;
    m.lower = {-2, 0.5, -1, -1e6, 1e-7};
    m.upper = {3, 4, 1, 1e6, 2e-7};
    m.objective(parse_code("x0", &m.numbers));
    m.constraint('L', parse_code("x1", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(linearz_make_term_model(8, 4, &terms), 0);
  }
  void TearDown() override {
    linearz_free_term_model(&terms);
    NlpModelFixture::TearDown();
  }
  NlpCode *code() { return model->nlp_code; }

  // Pushes the factor `token` ("x" and "y" name variables x and y) to the work code and gives
  // its text.
  std::string factor(std::string token, int x, int y) {
    if (token == "x" || token == "y") token = "x" + std::to_string(token == "x" ? x : y);
    std::vector<double> numbers;
    const std::vector<int> words = parse_code(token, &numbers, code()->numbers.count);
    for (double v : numbers) EXPECT_EQ(linearz_add_number(&code()->numbers, v, nullptr), 0);
    EXPECT_EQ(linearz_add_term_entry(&terms.code, terms.work.count), 0);
    EXPECT_EQ(linearz_push_op_vector(&terms.work, words[0], words[1]), 0);
    EXPECT_EQ(linearz_add_term_entry(&terms.code, kTermFactorEnd), 0);
    return token;
  }

  // Terms separated by ';', each a product of factors, a leading "-" making it negative; offers
  // the terms from `start` on to the rewrite.
  Rewrite rewrite(const std::string &text, int32_t start, int x, int y = 0) {
    linearz_reset_terms(&terms);
    terms.work.count = 0;
    std::vector<std::string> term_texts;
    std::istringstream in(text);
    for (std::string piece; std::getline(in, piece, ';');) {
      std::istringstream tokens(piece);
      std::string token, product;
      tokens >> token;
      const bool minus = token == "-";
      if (minus) tokens >> token;
      EXPECT_EQ(linearz_add_term(&terms.terms, &terms.code, minus ? kTermSignMinus : 0), 0);
      product = factor(token, x, y);
      while (tokens >> token) product += " " + factor(token, x, y) + " *";
      term_texts.push_back(product + (minus ? " -" : " +"));
    }
    std::vector<int32_t> signs(terms.terms.sign, terms.terms.sign + terms.terms.last + 1);
    Rewrite r;
    r.begin = terms.work.count;
    std::optional<RefusingHeap> heap;
    if (refuse_at > 0) heap.emplace(refuse_at);
    r.rc = linearz_rewrite_univariate_poly(&terms.work, &terms.code, &terms.terms, start,
                                           terms.terms.last + 1, &code()->numbers,
                                           code()->constants, &code()->vars, &r.rewritten, &r.next);
    heap.reset();
    r.source = "0";
    for (int32_t k = start; k < r.next; ++k) r.source += " " + term_texts[k];
    r.text = code_text(code(), terms.work.words, r.begin, terms.work.count);
    for (int32_t k = 0; k <= terms.terms.last; ++k)
      EXPECT_EQ(terms.terms.sign[k], r.rewritten && k >= start && k < r.next ? 0 : signs[k]);
    return r;
  }

  // The collected terms and the written code agree at seeded points of the box.
  ::testing::AssertionResult same_value(const Rewrite &r) {
    InstructionList *list = code()->lists[1];
    std::vector<double> numbers;
    const std::vector<int> source = parse_code(r.source, &numbers, code()->numbers.count);
    for (double v : numbers) EXPECT_EQ(linearz_add_number(&code()->numbers, v, nullptr), 0);
    const int32_t source_begin = list->code_len;
    EXPECT_EQ(linearz_append_code(source.data(), list, 0, static_cast<int32_t>(source.size())), 0);
    const int32_t begin = list->code_len;
    EXPECT_EQ(linearz_append_code(terms.work.words, list, r.begin, terms.work.count), 0);
    if (bounded(source_begin, begin) && !bounded(begin, list->code_len))
      return ::testing::AssertionFailure() << "no finite enclosure over the box";
    const auto points = row_equivalence::row_points(model, 17);
    return row_equivalence::same_row_values(
        row_equivalence::row_values(model, 1, source_begin, begin, points),
        row_equivalence::row_values(model, 1, begin, list->code_len, points), points);
  }
  // Whether the interval evaluation of the words [begin, end) over the box is finite.
  bool bounded(int32_t begin, int32_t end) {
    const NlpVarTable &v = code()->vars;
    double value = 0, lower = 0, upper = 0;
    const int rc = ZKexecuteInstruct(model, 1, 1, -1, 0, begin, end, v.lower, v.lower, v.upper,
                                     &value, nullptr, &lower, &upper);
    return rc == 0 && std::fabs(lower) < 1e30 && std::fabs(upper) < 1e30;
  }

  TermModel terms;
  int refuse_at = 0;  // the allocation request the rewrite is refused, 0 for none
};

// Each run over every variable's box; `next` counts from `start`. y is another variable.
TEST_F(UnivariatePolyTest, RewritesKeepTheValueOfTheCollectedTerms) {
  struct Case {
    const char *terms;
    int32_t start;
    int rewritten;
    int32_t consumed;
  };
  const Case cases[] = {
      {"x x ; 2 x", 0, 1, 2},                            // shifted square
      {"2 x x x ; 6 x x ; 7 x", 0, 1, 3},                // odd degree
      {"x x ; - 4 x x x x", 0, 1, 2},                    // even degree, signs differ
      {"- 3 x x ; x 0.5 x ; 2 x x x x ; - x", 0, 1, 4},  // several factors of one term
      {"x x x x ; x", 0, 1, 2},                          // a square would divide by x^2
      {"x x x x ; 0.1 x", 0, 1, 2},                      // ... and may, away from 0
      {"x x x x x x ; x x x ; x", 0, 1, 3},              // a square and a coefficient alone
      {"x x x x ; - x x x x ; x x x ; x", 0, 1, 4},      // the top degree cancels
      {"x x ; - x x", 0, 1, 2},                          // everything cancels
      {"@-7 x x ; @-6 x", 0, 1, 2},                      // special number codes
      {"x x x x x x x x x x x x ; x x x x x x x x x x x", 0, 1, 2},  // degrees past 11
      {"x x ; x ; x y", 0, 1, 2},                                    // stops at a second variable
      {"x x ; x ; 5", 0, 1, 2},                                      // stops at a constant
      {"y y ; x x ; - x", 1, 1, 2},                                  // starts after another term
      {"3 x x x x x", 0, 0, 0},                                      // one term
      {"2 x ; 3 x", 0, 0, 0},                                        // degree 1
      {"5 ; x x ; x", 0, 0, 0},                                      // a constant first
  };
  for (const Case &c : cases) {
    for (int x = 0; x < kVars; ++x) {
      SCOPED_TRACE(std::string(c.terms) + " in x" + std::to_string(x));
      const Rewrite r = rewrite(c.terms, c.start, x, (x + 1) % kVars);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.rewritten, c.rewritten);
      EXPECT_EQ(r.next, c.start + c.consumed);
      if (!r.rewritten) {
        EXPECT_EQ(r.text, "");
        continue;
      }
      EXPECT_TRUE(same_value(r)) << r.source << "  =>  " << r.text;
    }
  }
}

// The written forms: shifted powers, the power 1 that marks an odd or mixed-sign form, and a
// completed square that divides by a power of x only where x stays away from 0, far enough that
// the difference of squares keeps its digits (x^4 + x stays defined at 0 on [-1, 1], and on
// [0.5, 4] the square would lose the value near 0.5; x^4 + x / 10 keeps it there).
TEST_F(UnivariatePolyTest, WritesShiftedPowersOrSquaresOrThePlainForm) {
  struct Case {
    const char *terms;
    int x;
    const char *text;
  };
  const Case cases[] = {
      {"x x ; 2 x", 0, "1 x0 1 + 2 ^ * 1 -"},
      {"2 x x x ; 6 x x ; 7 x", 0, "2 x0 1 + 3 ^ * 1 x0 2 - * + 1 ^"},
      {"x x ; - 4 x x x x", 0, "-4 x0 4 ^ * 1 x0 2 ^ * + 1 ^"},
      {"x x x x ; 0.1 x", 1, "x1 -2 ^ x1 3 ^ 0.05 + SQR 0.0025 - * 1 ^"},
      {"x x x x ; x", 1, "x1 4 ^ 1 * x1 3 ^ 0 * + x1 2 ^ 0 * + x1 1 ^ 1 * + 1 1 * ^"},
      {"x x x x ; x", 2, "x2 4 ^ 1 * x2 3 ^ 0 * + x2 2 ^ 0 * + x2 1 ^ 1 * + 1 1 * ^"},
      {"x x x x x x ; x x x ; x", 2, "x2 3 ^ 0.5 + SQR 0.25 - x2 1 ^ 1 * + 1 ^"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.terms);
    const Rewrite r = rewrite(c.terms, 0, c.x);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, c.text);
  }
}

// A refused allocation at any step gives 2001; the run goes through once memory is granted.
TEST_F(UnivariatePolyTest, RefusedAllocationsAreReported) {
  int refused = 0;
  for (int nth = 1;; ++nth) {
    refuse_at = nth;
    const Rewrite r = rewrite("x x x x x x x x x x x x ; x x x x x x x x x x x", 0, 0);
    if (r.rc == 0) {
      EXPECT_EQ(r.rewritten, 1);
      break;
    }
    ASSERT_EQ(r.rc, ZKERR_OUT_OF_MEMORY);
    ++refused;
  }
  EXPECT_GE(refused, 2);
}

}  // namespace
