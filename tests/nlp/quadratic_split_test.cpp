// The splitting of quadratic rows: every split row, evaluated with its new variables at the values
// their defining rows give them, keeps the original row's value at seeded points of the box
// (equivalence by evaluation); beside that the shape of what is written: squares of a Cholesky
// factor for a definite group, weighted eigenvector squares for an indefinite one, one product row
// per term for sparse or large groups (reused when the constraints hold one), the single-product
// and "- z" tail forms, and the place the new form takes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/molecule_split.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/row_equivalence.h"
#include "zunka.h"

namespace {

using row_equivalence::RowValue;

class QuadraticSplit : public NlpModelFixture {
 protected:
  // Loads min x0 s.t. the rows given as text, over num_vars variables in [-3, 4].
  void load(int num_vars, const std::vector<std::pair<char, std::string>> &rows) {
    CodeModel c;
    c.num_vars = num_vars;
    c.lower.assign(static_cast<size_t>(num_vars), -3);
    c.upper.assign(static_cast<size_t>(num_vars), 4);
    c.objective({EP_PUSH_VAR, 0});
    for (const auto &[type, text] : rows) c.constraint(type, parse_code(text, &c.numbers));
    ASSERT_EQ(c.load(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_QUADCHK, 1), 0);
  }
  InstructionList *cons() const { return model->nlp_code->lists[1]; }
  // Each point with the new variables (from `first_var` on) at the values of the rows defining
  // them (from `first_row` on, one per new variable, in the order both were made).
  std::vector<std::vector<double>> extend(std::vector<std::vector<double>> points, int first_row,
                                          int first_var) const {
    const int vars = model->nlp_code->vars.count;
    for (std::vector<double> &x : points) {
      x.resize(static_cast<size_t>(vars), 0.0);
      for (int r = first_row, w = first_var; r < cons()->num_rows; ++r, ++w) {
        const std::vector<RowValue> v = row_equivalence::row_values(model, 1, r, {x});
        x[static_cast<size_t>(w)] = v[0].value;
      }
    }
    return points;
  }
  // Splits constraint `row` and checks the split row by evaluation; returns the new rows' texts.
  // `define` (when given) sets the model's own defined variables at each point.
  std::vector<std::string> split_and_check(
      int row, uint32_t seed, const std::function<void(std::vector<double> *)> &define = nullptr) {
    std::vector<std::vector<double>> points = row_equivalence::row_points(model, seed);
    if (define)
      for (std::vector<double> &x : points) define(&x);
    const std::vector<RowValue> before = row_equivalence::row_values(model, 1, row, points);
    const int first_row = cons()->num_rows, first_var = model->nlp_code->vars.count;
    EXPECT_EQ(molecule_split_quadratic_row(model, 1, row), 0);
    const std::vector<std::vector<double>> extended = extend(points, first_row, first_var);
    EXPECT_TRUE(row_equivalence::same_row_values(
        before, row_equivalence::row_values(model, 1, row, extended), extended));
    std::vector<std::string> added;
    for (int r = first_row; r < cons()->num_rows; ++r) {
      added.push_back(row_text(model, 1, r));
      EXPECT_EQ(cons()->row_type[r], 'E');
    }
    return added;
  }
  int count_rows_with(const std::vector<std::string> &rows, const std::string &word) const {
    int count = 0;
    for (const std::string &r : rows) count += r.find(word) != std::string::npos;
    return count;
  }
};

TEST_F(QuadraticSplit, DefiniteGroupBecomesSquaresOfItsCholeskyFactor) {
  load(3, {{'L', "x1 SQR x2 SQR + x1 x2 * +"}});
  ASSERT_EQ(cons()->row_end[0] - cons()->row_begin[0], 13);
  const std::vector<std::string> added = split_and_check(0, 11);
  // y1 = x1 + 0.5 x2, y2 = sqrt(0.75) x2, their squares, and t = s1 + s2 (14 words > 13).
  ASSERT_EQ(added.size(), 5u);
  EXPECT_EQ(added[0], "0 1 x1 * + 0.5 x2 * + x3 -");
  EXPECT_EQ(added[1].substr(0, 6), "0 0.86");
  EXPECT_EQ(added[2], "x3 SQR x5 -");
  EXPECT_EQ(added[4], "0 1 x5 * + 1 x6 * + x7 -");
  EXPECT_EQ(row_text(model, 1, 0).substr(0, 2), "x7");
  EXPECT_EQ(cons()->row_kind[cons()->num_rows - 2], kRowKindQuadratic);
  EXPECT_EQ(cons()->row_kind[cons()->num_rows - 1], kRowKindLinear);
}

TEST_F(QuadraticSplit, EveryFormKeepsTheRowsValue) {
  struct Case {
    const char *what;
    int vars;
    std::string row;
    int squares;   // rows with EP_SQR
    int products;  // product rows
  } cases[] = {
      {"indefinite group: eigenvector squares", 3, "x1 SQR x2 SQR - x1 x2 * +", 2, 0},
      {"negative definite group: negated Cholesky", 3, "0 x1 SQR - x2 SQR - x1 x2 * -", 2, 0},
      {"two groups of one term each: products", 3, "x1 SQR x2 SQR -", 0, 2},
      {"a chain takes products", 4, "x1 x2 * x2 x3 * 2 * + x3 5 * + 7 -", 0, 2},
      {"linear terms and constants stay", 4, "3 x1 x2 * 2 + * x3 - 4 x1 * +", 0, 1},
      {"a square of a sum", 4, "x1 x2 + x3 - 2 ^", 3, 0},
      {"a product written long fits in place", 3, "x1 x2 * 1 1 + * 0.5 *", 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    load(c.vars, {{'G', c.row}});
    const std::vector<std::string> added = split_and_check(0, 7);
    EXPECT_EQ(count_rows_with(added, "SQR"), c.squares);
    int products = 0;
    for (const std::string &r : added)
      products += r.find(" * x") != std::string::npos && r.rfind("x", 0) == 0;
    EXPECT_EQ(products, c.products);
  }
}

TEST_F(QuadraticSplit, ProductRowsAreReusedOnlyWhenTheyDefineTheirVariable) {
  // Row 1 bounds x3 by x1 x2 and defines nothing; row 2 defines x4 = x2 x1.
  load(5, {{'G', "x1 x2 * 3 x0 * +"}, {'L', "x1 x2 * x3 -"}, {'E', "x2 x1 * x4 -"}});
  EXPECT_EQ(molecule_find_product_row(cons(), 1, 2), 4);
  EXPECT_EQ(molecule_find_product_row(cons(), 2, 2), -1);
  const std::vector<std::string> added =
      split_and_check(0, 5, [](std::vector<double> *x) { (*x)[4] = (*x)[1] * (*x)[2]; });
  ASSERT_EQ(added.size(), 1u);  // the t row only: x4 is reused
  EXPECT_NE(added[0].find("x4"), std::string::npos);
}

TEST_F(QuadraticSplit, SingleProductAndTail) {
  load(4, {{'E', "x1 x2 * x3 -"}});
  const std::vector<std::string> added = split_and_check(0, 3);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], "x1 x2 * x4 -");
  EXPECT_EQ(row_text(model, 1, 0), "x4 NO_OP NO_OP NO_OP x3 -");
}

TEST_F(QuadraticSplit, LargeGroupsTakeProductsHoweverDense) {
  // A cycle with one chord has one term more than variables: dense below 200 variables only.
  for (const int size : {199, 200}) {
    SCOPED_TRACE(size);
    TearDown();
    SetUp();
    std::string row;
    for (int k = 0; k <= size; ++k) {
      const int a = k < size ? k : 0, b = k < size ? (k + 1) % size : size / 2;
      row += "x" + std::to_string(a) + " x" + std::to_string(b) + " * ";
      if (k > 0) row += "+ ";
    }
    load(size, {{'G', row}});
    const std::vector<std::string> added = split_and_check(0, 9);
    EXPECT_EQ(count_rows_with(added, "SQR"), size < 200 ? size : 0);
  }
}

TEST_F(QuadraticSplit, RowsThatAreNotQuadraticStayAndBadListsAreRefused) {
  load(3, {{'G', "x1 EXP x2 +"}, {'G', "x1 3 * x2 +"}});
  const std::string first = row_text(model, 1, 0), second = row_text(model, 1, 1);
  const int rows = cons()->num_rows;
  EXPECT_EQ(molecule_split_quadratic_row(model, 1, 0), 0);
  EXPECT_EQ(molecule_split_quadratic_row(model, 1, 1), 0);
  EXPECT_EQ(row_text(model, 1, 0), first);
  EXPECT_EQ(row_text(model, 1, 1), second);
  EXPECT_EQ(cons()->num_rows, rows);
  EXPECT_EQ(molecule_split_quadratic_row(model, 2, 0), ZKERR_INTERNAL_ERROR);
}

}  // namespace
