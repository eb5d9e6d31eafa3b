// Row-variable product rows of a relaxation copy and the recognition of implied integer
// variables: which products are appended (with their type by the variable's sign, kind, flags
// and origin), and which equality rows make a continuous variable integral.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_products.h"
#include "nlp/row_structure.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"

namespace {

struct RowVarProductsTest : NlpModelFixture {
  void TearDown() override {
    if (relax) ZKdeleteModel(&relax);
    NlpModelFixture::TearDown();
  }
  // x0 = x, x1 = y, x2 = w, x3 = z; the rows x + y + w - 4 (of type `linear_type`) and
  // z - x w - y w = 0 (`quadratic` false: z - x - y = 0).
  CodeModel source_model(double w_lo, double w_hi, char linear_type = 'L', bool quadratic = true) {
    CodeModel m;
    m.num_vars = 4;
    m.lower = {0, 0, w_lo, 0};
    m.upper = {10, 10, w_hi, 100};
    m.objective(parse_code("x3", &m.numbers));
    m.constraint(linear_type, parse_code("x0 x1 + x2 + 4 -", &m.numbers));
    m.constraint('E',
                 parse_code(quadratic ? "x3 x0 x2 * - x1 x2 * -" : "x3 x0 - x1 -", &m.numbers));
    return m;
  }
  // Loads the source into `model` and a copy into `relax`, which records it as its source; the
  // derivative routines classify the source's rows.
  void load_pair(const CodeModel &m) {
    ASSERT_EQ(m.load(model), 0);
    int error = 0;
    relax = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(m.load(relax), 0);
    relax->relax_source = model;
    // The derivative routines' classification of the second row (kind 2 when quadratic).
    int n = 0, quadratic = 0;
    ASSERT_EQ(devhescal_build_row_varlists(model), 0);
    ASSERT_EQ(devhescal_row_varlist(model, 1, 1, 0, 0, model->nlp_code->vars.start, &n), 0);
    ASSERT_EQ(devhescal_row_quadratic(model, 1, 1, 0, &quadratic), 0);
  }
  InstructionList *relax_rows() { return relax->nlp_code->lists[1]; }

  SolverModel *relax = nullptr;
};

TEST_F(RowVarProductsTest, ALinearRowTimesTheBilinearPartnerOfTwoOfItsVariables) {
  const struct {
    double w_lo, w_hi;
    char linear_type;
    char product_type;  // 0: no product row
  } cases[] = {
      {0, 5, 'L', 'L'}, {-2, -1, 'L', 'G'}, {-2, 3, 'L', 0}, {-2, 3, 'E', 'E'}, {0, 5, 'G', 'G'},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(1, c.linear_type) + " w in [" + std::to_string(c.w_lo) + ", " +
                 std::to_string(c.w_hi) + "]");
    if (relax) ZKdeleteModel(&relax);
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    load_pair(source_model(c.w_lo, c.w_hi, c.linear_type));
    ASSERT_EQ(model->nlp_code->lists[1]->row_kind[1], kRowKindQuadratic);
    const int32_t rows = relax_rows()->num_rows;
    ASSERT_EQ(linearz_add_row_var_products(relax), 0);
    if (!c.product_type) {
      EXPECT_EQ(relax_rows()->num_rows, rows);
      continue;
    }
    ASSERT_EQ(relax_rows()->num_rows, rows + 1);
    EXPECT_EQ(row_text(relax, 1, rows), row_text(model, 1, 0) + " x2 *");
    EXPECT_EQ(relax_rows()->row_type[rows], c.product_type);
    EXPECT_EQ(relax_rows()->row_kind[rows], kRowKindNonlinear);
    EXPECT_EQ(relax_rows()->row_flags[rows], relax_rows()->row_flags[0] | 0x40);
    EXPECT_EQ(relax_rows()->row_origin[rows], 2);
  }
}

TEST_F(RowVarProductsTest, NoProductWithoutASourceOrWithoutQuadraticRows) {
  load_pair(source_model(0, 5, 'L', false));
  const int32_t rows = relax_rows()->num_rows;
  ASSERT_EQ(linearz_add_row_var_products(relax), 0);
  EXPECT_EQ(relax_rows()->num_rows, rows);
  relax->relax_source = nullptr;
  ASSERT_EQ(linearz_add_row_var_products(relax), 0);
  EXPECT_EQ(relax_rows()->num_rows, rows);
}

TEST_F(RowVarProductsTest, EqualityRowsThatMakeAContinuousVariableIntegral) {
  // x0 integer, x1 and x2 continuous.
  const struct {
    std::string row;
    char type;
    double y_hi;
    int implied;
    char var_type;
  } cases[] = {
      {"2 x0 * x1 - 3 +", 'E', 10, 1, 'I'}, {"2 x0 * x1 - 3 +", 'E', 1, 1, 'B'},
      {"2 x0 * 0.5 x1 * -", 'E', 10, 0, 0}, {"x0 x1 - 0.5 +", 'E', 10, 0, 0},
      {"x0 x1 - x2 -", 'E', 10, 0, 0},      {"2 x0 * x1 - 3 +", 'L', 10, 0, 0},
      {"x0 x1 * x1 -", 'E', 10, 0, 0},  // a nonlinear term
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    CodeModel m;
    m.num_vars = 3;
    m.var_types = "ICC";
    m.lower = {0, 0, 0};
    m.upper = {10, c.y_hi, 10};
    m.objective(parse_code("x1", &m.numbers));
    m.constraint(c.type, parse_code(c.row, &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    int variable = -1;
    char type = 0;
    EXPECT_EQ(linearz_implied_integer_var(model, 0, &variable, &type), c.implied);
    if (!c.implied) continue;
    EXPECT_EQ(variable, 1);
    EXPECT_EQ(type, c.var_type);
  }
  // Without an integer variable nothing is implied.
  ASSERT_EQ(ZKdeleteModel(&model), 0);
  int error = 0;
  model = ZKcreateModel(env, &error);
  CodeModel m;
  m.num_vars = 2;
  m.objective(parse_code("x1", &m.numbers));
  m.constraint('E', parse_code("2 x0 * x1 - 3 +", &m.numbers));
  ASSERT_EQ(m.load(model), 0);
  EXPECT_EQ(linearz_implied_integer_var(model, 0, nullptr, nullptr), 0);
}

}  // namespace
