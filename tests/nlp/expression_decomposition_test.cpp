// The expression decomposition and its first two passes. Every rewritten row is checked by
// evaluation: at seeded points of the box, with each auxiliary variable at the value its
// defining row gives it, the row keeps the value it had. Beside that the shapes the passes
// write: the folded code, the rows the degree rules leave and append, the reuse of a definition,
// the rows each pass refuses, the grown-row lists, and ZK_IPARAM_NLP_QUADCHK after every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/linearz_rewrite.h"
#include "nlp/linearz_write.h"
#include "nlp/molecule_decompose.h"
#include "nlp/molecule_degree.h"
#include "nlp/molecule_fold.h"
#include "nlp/nlp_params.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/row_equivalence.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

using row_equivalence::RowValue;
using Points = std::vector<std::vector<double>>;

// Rows given as "T:code" (T the type letter) or as code of an 'E' row.
struct TypedRow {
  char type;
  std::string code;
};
TypedRow typed_row(const std::string &row) {
  if (row.size() > 2 && row[1] == ':') return {row[0], row.substr(2)};
  return {'E', row};
}

class Decomposition : public NlpModelFixture {
 protected:
  // Loads the objective and rows over variables x0 .. x(n-1) with the given bounds.
  void load(const std::string &objective, const std::vector<std::string> &rows,
            const std::vector<double> &lower, const std::vector<double> &upper) {
    CodeModel c;
    c.num_vars = static_cast<int>(lower.size());
    c.lower = lower;
    c.upper = upper;
    c.objective(parse_code(objective, &c.numbers));
    for (const std::string &row : rows) {
      const TypedRow s = typed_row(row);
      c.constraint(s.type, parse_code(s.code, &c.numbers));
    }
    ASSERT_EQ(c.load(model), 0);
    own_vars = model->nlp_code->vars.count;
    own_rows = cons()->num_rows;
  }
  // Writes the last constraint row anew as `text`, which the loader would refuse.
  void replace_last_row(const std::string &text) {
    InstructionList *l = cons();
    const int32_t r = l->num_rows - 1;
    std::vector<double> numbers;
    const std::vector<int> words = parse_code(text, &numbers, model->nlp_code->numbers.count);
    for (double v : numbers)
      ASSERT_EQ(linearz_add_number(&model->nlp_code->numbers, v, nullptr), 0);
    l->code_len = l->row_begin[r];
    for (int w : words) ASSERT_EQ(linearz_push_word(l, w), 0);
    l->row_end[r] = l->row_begin[r + 1] = l->code_len;
    l->row_len[r] = l->row_end[r] - l->row_begin[r];
  }
  InstructionList *list(int l) const { return model->nlp_code->lists[l]; }
  InstructionList *cons() const { return list(1); }

  // The values of every objective row and every own constraint row at the points.
  std::vector<std::vector<RowValue>> values(const Points &points) {
    std::vector<std::vector<RowValue>> v;
    for (int32_t r = 0; r < list(0)->num_rows; ++r)
      v.push_back(row_equivalence::row_values(model, 0, r, points));
    for (int32_t r = 0; r < own_rows; ++r)
      v.push_back(row_equivalence::row_values(model, 1, r, points));
    return v;
  }

  // The points with every auxiliary variable at the value of its defining row, which must lie
  // within the variable's bounds. A split may rewrite an earlier definition in terms of later
  // variables, so the rows are evaluated until no value changes.
  Points extend(Points points) {
    const NlpVarTable &vars = model->nlp_code->vars;
    for (std::vector<double> &x : points) {
      x.resize(static_cast<size_t>(vars.count), 0.0);
      for (int pass = 0; pass <= cons()->num_rows - own_rows; ++pass) {
        bool changed = false;
        for (int32_t r = own_rows; r < cons()->num_rows; ++r) {
          int32_t expression_end = 0;
          const int32_t v = convexr_defined_var(cons(), r, &expression_end);
          if (v < own_vars) continue;
          const RowValue defined =
              row_equivalence::row_values(model, 1, cons()->row_begin[r], expression_end, {x})[0];
          // Where a definition has no value, the rows that use it have none either.
          const double value = defined.defined ? defined.value : NAN;
          double &held = x[static_cast<size_t>(v)];
          changed |= !(value == held || (std::isnan(value) && std::isnan(held)));
          held = value;
        }
        if (!changed) break;
      }
      // A bound at 1e30 or beyond is infinite.
      for (int32_t v = own_vars; v < vars.count; ++v) {
        const double value = x[static_cast<size_t>(v)], slack = 1e-9 * (1 + std::fabs(value));
        if (!std::isfinite(value)) continue;
        EXPECT_TRUE((vars.lower[v] <= -1e30 || vars.lower[v] - slack <= value) &&
                    (vars.upper[v] >= 1e30 || value <= vars.upper[v] + slack))
            << "x" << v << " = " << value << " outside [" << vars.lower[v] << ", " << vars.upper[v]
            << "] at " << row_equivalence::describe(x);
      }
    }
    return points;
  }

  // Runs `rewrite` and checks every row against its values before.
  void check_equivalence(uint32_t seed, const std::function<int()> &rewrite, int expected = 0) {
    const Points points = row_equivalence::row_points(model, seed);
    const std::vector<std::vector<RowValue>> before = values(points);
    ASSERT_EQ(rewrite(), expected);
    const Points extended = extend(points);
    const std::vector<std::vector<RowValue>> after = values(extended);
    for (size_t r = 0; r < before.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const auto has_value = [](const RowValue &v) { return v.defined; };
      if (random_rows && std::none_of(before[r].begin(), before[r].end(), has_value)) continue;
      EXPECT_TRUE(row_equivalence::same_row_values(before[r], after[r], extended, tolerance));
    }
  }

  std::vector<std::string> appended() const {
    std::vector<std::string> rows;
    for (int32_t r = own_rows; r < cons()->num_rows; ++r) rows.push_back(row_text(model, 1, r));
    return rows;
  }

  int fold_and_reduce() {
    GrownRowFlags grown;
    const int rc = molecule_fold_constants(model);
    return rc ? rc : molecule_reduce_degree(model, &grown);
  }
  int decompose_by_relaxation() {
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_QUADMD, 1), 0);
    return ZKconvexrelaxModel(model, 1);
  }

  int32_t own_vars = 0;
  int32_t own_rows = 0;
  bool random_rows = false;  // a row may have no value anywhere in its box
  double tolerance = 1e-9;
};

// The instructions of code words [begin, end) without blanks, each as its first word's index.
std::vector<int32_t> instructions(const InstructionList *l, int32_t begin, int32_t end) {
  std::vector<int32_t> at;
  for (int32_t p = begin; p < end;) {
    const OpcodeInfo *info = loadnlp_opcode_info(l->code[p]);
    if (l->code[p] != EP_NO_OP) at.push_back(p);
    p += !info                                             ? 1
         : info->inline_words == InlineWords::kOne         ? 2
         : info->inline_words == InlineWords::kTwo         ? 3
         : info->inline_words == InlineWords::kCountedList ? 2 + l->code[p + 1]
                                                           : 1;
  }
  return at;
}

bool is_push(int32_t op) {
  return op == EP_PUSH_NUM || op == EP_PUSH_VAR;
}

// 1 when the code is linear in the variables: sums, differences, negations, products with a
// constant factor and divisions by a constant.
bool is_linear(const InstructionList *l, const std::vector<int32_t> &at) {
  std::vector<bool> variable;
  for (const int32_t p : at) {
    const int32_t op = l->code[p];
    if (is_push(op)) {
      variable.push_back(op == EP_PUSH_VAR);
      continue;
    }
    if (op == EP_NEGATE || op == EP_POSATE) continue;
    if (op == EP_SUM || op == EP_AVG) {
      const size_t n = static_cast<size_t>(l->code[p + 1]);
      if (n < 1 || variable.size() < n) return false;
      bool any = false;
      for (size_t k = 0; k < n; ++k, variable.pop_back()) any = any || variable.back();
      variable.push_back(any);
      continue;
    }
    if (variable.size() < 2) return false;
    const bool b = variable.back();
    variable.pop_back();
    const bool a = variable.back();
    if ((op == EP_MULTIPLY && a && b) || (op == EP_DIVIDE && b)) return false;
    if (op != EP_PLUS && op != EP_MINUS && op != EP_MULTIPLY && op != EP_DIVIDE) return false;
    variable.back() = a || b;
  }
  return true;
}

// A row the decomposition may leave: an own row linear; an appended row "expression - v" of
// type 'E' whose expression is linear or one operation on pushes (a product of two variables,
// a square, a function of single variables and numbers).
::testing::AssertionResult is_elementary(SolverModel *model, int32_t r, bool own) {
  const InstructionList *l = model->nlp_code->lists[1];
  const std::vector<int32_t> at = instructions(l, l->row_begin[r], l->row_end[r]);
  auto fail = [&](const char *why) {
    return ::testing::AssertionFailure() << why << ": " << row_text(model, 1, r);
  };
  // Terms that cancel (x - x, 0 x) leave code that is linear only by its values.
  const auto linear_by_structure = [&](int32_t end) {
    std::vector<std::pair<int32_t, double>> terms;
    double constant = 0;
    return linearz_linear_terms(model, 1, l->row_begin[r], end, &terms, &constant);
  };
  if (own)
    return is_linear(l, at) || linear_by_structure(l->row_end[r]) ? ::testing::AssertionSuccess()
                                                                  : fail("not linear");
  if (l->row_type[r] != 'E' || at.size() < 3 || l->code[at.back()] != EP_MINUS ||
      l->code[at[at.size() - 2]] != EP_PUSH_VAR)
    return fail("no definition");
  const std::vector<int32_t> expression(at.begin(), at.end() - 2);
  if (is_linear(l, expression) || linear_by_structure(at[at.size() - 2]))
    return ::testing::AssertionSuccess();
  for (size_t k = 0; k + 1 < expression.size(); ++k)
    if (!is_push(l->code[expression[k]])) return fail("not one operation on pushes");
  return ::testing::AssertionSuccess();
}

TEST_F(Decomposition, FoldingWritesConstantsAsNumbers) {
  struct Case {
    const char *row;
    const char *folded;
  } cases[] = {
      {"x0 x1 +", "2 x1 +"},  // x0 is fixed at 2
      {"2 3 * x1 +", "6 x1 +"},
      {"x1 2 3 * +", "x1 6 +"},
      {"PI x1 +", "3.14159265359 x1 +"},
      {"TRUE FALSE + x1 *", "1 x1 *"},
      {"x1 USRCOD(4) 1 +", "x1 1 +"},
      {"VPUSH_NUM(3,-6,-7,-8) SUM(3)", "1 -1 0 SUM(3)"},
      {"VPUSH_VAR(2,0,1) MAX(2)", "2 x1 MAX(2)"},
      {"x0 x0 * EXP x1 *", "54.5981500331 x1 *"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    TearDown();
    SetUp();
    load("x1", {c.row}, {2, -3}, {2, 4});
    check_equivalence(3, [&] { return molecule_fold_constants(model); });
    EXPECT_EQ(row_text(model, 1, 0), c.folded);
    if (std::string(c.row).find("x0") != std::string::npos) {
      EXPECT_EQ(model->nlp_code->vars.start[0], 2);
    }
    EXPECT_EQ(cons()->row_begin[1], cons()->code_len);
  }
}

TEST_F(Decomposition, FoldingRefusesBrokenCodeAndKeepsTheList) {
  for (const char *row : {"x1 +", "x1 #999", "x7 1 +", "x1 SUM(3)"}) {
    SCOPED_TRACE(row);
    TearDown();
    SetUp();
    load("x1", {"2 3 * x1 +", "x1"}, {2, -3}, {2, 4});
    replace_last_row(row);
    const std::string first = row_text(model, 1, 0), second = row_text(model, 1, 1);
    EXPECT_EQ(molecule_fold_constants(model), ZKERR_INSTRUCT_SYNTAX_ERROR);
    EXPECT_EQ(row_text(model, 1, 0), first);
    EXPECT_EQ(row_text(model, 1, 1), second);
  }
  // Two values pass the folding; the degree pass refuses them.
  TearDown();
  SetUp();
  load("x1", {"x1"}, {2, -3}, {2, 4});
  replace_last_row("x1 x1 x1 -");
  EXPECT_EQ(molecule_fold_constants(model), 0);
  EXPECT_EQ(row_text(model, 1, 0), "x1 x1 x1 -");
  EXPECT_EQ(fold_and_reduce(), ZKERR_INSTRUCT_SYNTAX_ERROR);
}

TEST_F(Decomposition, DegreeRulesCutOutWhatIsNotQuadratic) {
  struct Case {
    const char *what;
    const char *row;
    const char *reduced;
    std::vector<std::string> defined;
    int32_t kind;
  } cases[] = {
      {"a triple product", "x0 x1 * x2 *", "x3 x2 *", {"x0 x1 * x3 -"}, kRowKindQuadratic},
      {"a function", "x0 EXP", "x3", {"x0 EXP x3 -"}, kRowKindLinear},
      {"a square of a sum", "x0 1 + 2 ^", "x0 1 + SQR", {}, kRowKindQuadratic},
      {"a quotient in one variable",
       "2 x0 * 1 + x0 3 + /",
       "2 x4 +",
       {"3 1 x0 * + x3 -", "-5 x3 / x4 -"},
       kRowKindLinear},
      {"a quotient in two variables stays whole",
       "2 x1 * 1 + x0 3 + /",
       "x5",
       {"x0 3 + x3 -", "2 x1 * 1 + x4 -", "x4 x3 / x5 -"},
       kRowKindLinear},
      {"a quotient of the same form", "2 x0 * 6 + x0 3 + /", "2", {}, kRowKindLinear},
      {"division by a number", "x0 4 /", "x0 4 /", {}, kRowKindLinear},
      {"a cube", "x0 3 ^", "x3", {"x0 3 ^ x3 -"}, kRowKindLinear},
      {"a power of one", "x0 x1 * 1 ^", "x0 x1 *", {}, kRowKindQuadratic},
      {"a square of a product", "x0 x1 * SQR", "x3 SQR", {"x0 x1 * x3 -"}, kRowKindQuadratic},
      {"a product of a square",
       "x0 SQR x1 * 3 +",
       "x3 x1 * 3 +",
       {"x0 SQR x3 -"},
       kRowKindQuadratic},
      {"a function of a sum",
       "x0 x1 + LN x2 +",
       "x4 x2 +",
       {"x0 x1 + x3 -", "x3 LN x4 -"},
       kRowKindLinear},
      {"a product of many",
       "x0 x1 x2 VMULT(3)",
       "x4",
       {"x0 x1 * x3 -", "x3 x2 * x4 -"},
       kRowKindLinear},
      {"a short scaled product", "x0 2 x1 VMULT(3)", "2 x3 *", {"x0 x1 * x3 -"}, kRowKindLinear},
      {"a scaled product of two", "x0 2 x1 3 VMULT(4)", "6 x0 * x1 *", {}, kRowKindQuadratic},
      {"a product of two numbers", "2 3 x0 - VMULT(2)", "2 x3 *", {"3 x0 - x3 -"}, kRowKindLinear},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    load("x0", {c.row}, {0, 1, -3}, {5, 4, 4});
    check_equivalence(5, [&] { return fold_and_reduce(); });
    EXPECT_EQ(row_text(model, 1, 0), c.reduced);
    EXPECT_EQ(appended(), c.defined);
    EXPECT_EQ(cons()->row_kind[0], c.kind);
  }
}

// A sum of products stays in the row with each operand reduced; its degree is that of its terms.
TEST_F(Decomposition, SumsOfProductsKeepTheirInstruction) {
  struct Case {
    const char *row;
    const char *reduced;
    int32_t kind;
  } cases[] = {
      {"x0 x1 2 3 SUMPROD(2,2)", "x0 x1 2 3 SUMPROD(2,2)", kRowKindLinear},
      {"x0 x1 x2 x3 SUMPROD(2,2)", "x0 x1 x2 x3 SUMPROD(2,2)", kRowKindQuadratic},
      {"x0 EXP x1 x2 x3 SUMPROD(2,2)", "x4 x1 x2 x3 SUMPROD(2,2)", kRowKindQuadratic},
      {"x0 x1 x2 x3 x0 x1 SUMPROD(2,3)", "x0 x1 x2 x3 x0 x1 SUMPROD(2,3)", kRowKindNonlinear},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    TearDown();
    SetUp();
    load("x0", {c.row}, {-2, -2, -2, -2}, {3, 3, 3, 3});
    check_equivalence(12, [&] { return fold_and_reduce(); });
    EXPECT_EQ(row_text(model, 1, 0), c.reduced);
    EXPECT_EQ(cons()->row_kind[0], c.kind);
  }
  // A sum of products inside a function cannot be written as a definition.
  TearDown();
  SetUp();
  load("x0", {"x0 x1 x2 x3 SUMPROD(2,2) EXP"}, {-2, -2, -2, -2}, {3, 3, 3, 3});
  const std::string before = row_text(model, 1, 0);
  EXPECT_EQ(fold_and_reduce(), ZKERR_INSTRUCT_SYNTAX_ERROR);
  EXPECT_EQ(row_text(model, 1, 0), before);
}

TEST_F(Decomposition, ReducedRowsKeepTheirValues) {
  const std::vector<std::string> rows = {
      "x0 x1 * x2 * x0 EXP + x1 -", "x0 x1 + 2 ^ x2 SQRT -",     "x0 x2 + x1 4 + /",
      "x0 x1 x2 VMULT(3) 2 * x0 +", "x0 3 ^ x1 LN + x2 x0 * *",  "x1 x2 x0 * - 3 ^",
      "x0 x1 * SQR x2 x1 / SIN +",  "x0 x1 x2 IF x0 x1 ATAN2 -", "x0 2 ^ x1 1.5 ^ x2 * +",
  };
  load("x0 x1 * x1 x2 * x2 * +", rows, {0.5, 0.5, 0.5}, {3, 4, 2});
  check_equivalence(9, [&] { return fold_and_reduce(); });
  for (int32_t r = 0; r < own_rows; ++r)
    EXPECT_TRUE(cons()->row_kind[r] == kRowKindLinear || cons()->row_kind[r] == kRowKindQuadratic);
}

TEST_F(Decomposition, AFailingRowIsPutBackWithWhatItAppended) {
  struct Case {
    const char *row;
    int rc;
  } cases[] = {
      {"x0 EXP x1 x1", ZKERR_INSTRUCT_SYNTAX_ERROR},  // leaves two values
      {"x0 EXP VPUSH_NUM(2,-6,-6) SUM(3)", ZKERR_INTERNAL_ERROR},
      {"x0 EXP x1 x1 SUMIF(1)", ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"x0 EXP #5 +", ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"x0 EXP +", ZKERR_INSTRUCT_SYNTAX_ERROR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    TearDown();
    SetUp();
    load("x0", {"x0"}, {0, 1, -3}, {5, 4, 4});
    replace_last_row(c.row);
    const std::string before = row_text(model, 1, 0);
    OperandStack stack;
    EXPECT_EQ(molecule_reduce_row(model, 1, 0, &stack), c.rc);
    EXPECT_EQ(row_text(model, 1, 0), before);
    EXPECT_EQ(cons()->num_rows, own_rows);
    EXPECT_EQ(cons()->code_len, cons()->row_end[0]);
    EXPECT_EQ(model->nlp_code->vars.count, own_vars);
  }
  OperandStack stack;
  EXPECT_EQ(molecule_reduce_row(model, 2, 0, &stack), ZKERR_INTERNAL_ERROR);
}

TEST_F(Decomposition, SquaresAndEmptyRowsWithoutFolding) {
  load("x0", {"x0 x0 * SQR", "x1 x0 + SQR", "x0"}, {2, -1}, {2, 3});
  replace_last_row("");
  OperandStack stack;
  for (int32_t r = 0; r < 3; ++r) ASSERT_EQ(molecule_reduce_row(model, 1, r, &stack), 0);
  // x0 is fixed at 2: the square of the point x0 x0 is a number.
  EXPECT_EQ(row_text(model, 1, 0), "16 NO_OP NO_OP NO_OP NO_OP");
  EXPECT_EQ(row_text(model, 1, 1), "x1 x0 + SQR");
  EXPECT_EQ(cons()->row_kind[1], kRowKindQuadratic);
  EXPECT_EQ(cons()->row_kind[2], kRowKindLinear);
}

TEST_F(Decomposition, IntegralDefinitionsMakeIntegerVariables) {
  CodeModel c;
  c.num_vars = 2;
  c.var_types = "II";
  c.lower = {-3, -3};
  c.upper = {4, 4};
  c.objective(parse_code("x0 2 * x1 + EXP", &c.numbers));
  c.constraint('E', parse_code("x0", &c.numbers));
  ASSERT_EQ(c.load(model), 0);
  GrownRowFlags grown;
  ASSERT_EQ(molecule_reduce_degree(model, &grown), 0);
  // 2 x0 + x1 is integral, its exponential is not; the exponential's bounds enclose its range.
  const NlpVarTable &vars = model->nlp_code->vars;
  EXPECT_EQ(vars.types[2], 'I');
  EXPECT_EQ(vars.types[3], 'C');
  EXPECT_LE(vars.lower[3], std::exp(-9.0));
  EXPECT_NEAR(vars.lower[3], std::exp(-9.0), 1e-12);
  EXPECT_GE(vars.upper[3], std::exp(12.0));
  EXPECT_NEAR(vars.upper[3], std::exp(12.0), 1e-6);
}

// An auxiliary's bounds are its interval's, also beyond 1e30: cut there, the logarithm of
// exp(x0) would be bounded by 69 while x0 reaches 600.
TEST_F(Decomposition, AuxiliaryBoundsHoldLargeValues) {
  load("x0", {"x0 EXP LN x1 +"}, {0, -1}, {600, 1});
  check_equivalence(2, [&] { return fold_and_reduce(); });
  EXPECT_EQ(appended(), (std::vector<std::string>{"x0 EXP x2 -", "x2 LN x3 -"}));
  EXPECT_GE(model->nlp_code->vars.upper[3], 600);
}

TEST_F(Decomposition, EqualSubexpressionsShareADefinitionAmongRelaxationRows) {
  // With constraint rows, the relaxation's rows begin after them and are searched.
  load("x0", {"x0 EXP x0 EXP + x1 -"}, {0, -10}, {1, 10});
  check_equivalence(4, [&] { return decompose_by_relaxation(); });
  EXPECT_EQ(model->nlp_code->vars.count, own_vars + 1);
  // Before any relaxation row (no constraint row when it began) nothing is searched: each
  // occurrence gets a definition of its own.
  TearDown();
  SetUp();
  load("x0 EXP x0 EXP +", {"x1"}, {0, -10}, {1, 10});
  check_equivalence(4, [&] { return molecule_decompose_rows(model); });
  EXPECT_EQ(model->nlp_code->vars.count, own_vars + 2);
}

TEST_F(Decomposition, RelaxationRowsOfAnotherSenseDefineNothing) {
  load("x0", {"x0 EXP x1 +"}, {0, -10, -100}, {1, 10, 100});
  model->relax_base_rows = 1;
  // A row exp(x0) - x2 <= 0 after the model's rows bounds x2 and must not stand for exp(x0).
  std::vector<double> numbers;
  const std::vector<int> words = parse_code("x0 EXP x2 -", &numbers);
  for (int w : words) ASSERT_EQ(linearz_push_word(cons(), w), 0);
  ASSERT_EQ(linearz_end_row(cons(), 'L'), 0);
  own_rows = 2;
  check_equivalence(6, [&] { return fold_and_reduce(); });
  EXPECT_EQ(row_text(model, 1, 0), "x3 x1 +");
}

TEST_F(Decomposition, WholeModelBecomesElementaryRows) {
  const std::vector<std::string> rows = {
      "G:x0 x1 * x2 * x0 EXP + x1 -",
      "L:x0 x1 + 2 ^ x2 SQRT -",
      "x0 x2 + x1 4 + / x3 -",
      "x0 x1 x2 VMULT(3) 2 * x0 +",
      "x0 3 ^ x1 LN + x2 x0 * *",
      "G:x0 SQR x1 SQR + x0 x1 * +",
      "x0 x1 * x3 -",
      "x2 x1 / x0 x1 * SQR + SIN",
  };
  load("x0 SQR x1 SQR + x0 x1 * + x2 x3 * -", rows, {0.5, 0.5, 0.5, -2}, {3, 4, 2, 2});
  check_equivalence(13, [&] { return decompose_by_relaxation(); });
  for (int32_t r = 0; r < cons()->num_rows; ++r) {
    EXPECT_TRUE(is_elementary(model, r, r < own_rows));
    if (r < own_rows) {
      EXPECT_EQ(cons()->row_kind[r], kRowKindLinear) << row_text(model, 1, r);
    }
  }
  const InstructionList *obj = list(0);
  EXPECT_TRUE(is_linear(obj, instructions(obj, obj->row_begin[0], obj->row_end[0])))
      << row_text(model, 0, 0);
}

// A model decomposed twice: the second run walks the first one's definitions too, and none of
// them may define itself.
TEST_F(Decomposition, SecondDecompositionKeepsTheValues) {
  load("x0 SQR x1 x2 * +", {"x0 EXP x1 x2 * * x0 EXP +", "x0 x1 + 2 x0 * 1 + /"}, {0, -2, 1},
       {2, 2, 3});
  check_equivalence(21, [&] {
    const int rc = decompose_by_relaxation();
    return rc ? rc : decompose_by_relaxation();
  });
  for (int32_t r = 0; r < cons()->num_rows; ++r) EXPECT_TRUE(is_elementary(model, r, r < own_rows));
}

TEST_F(Decomposition, GrownRowListsNameTheRowsThatAppended) {
  // Row 0 appends in the degree pass, row 1 in the split, row 2 never; the objective's split
  // appends; the rows the degree pass appends are split but never listed.
  load("x0 SQR x1 SQR + x0 x1 * +", {"x0 EXP x1 +", "x0 x1 * x1 x2 * +", "x0 x1 +", "x0 x1 x2 * *"},
       {-2, -2, -2}, {2, 2, 2});
  check_equivalence(8, [&] { return decompose_by_relaxation(); });
  ASSERT_EQ(model->num_obj_relaxed_rows, 1);
  EXPECT_EQ(model->obj_relaxed_rows[0], 0);
  ASSERT_EQ(model->num_con_relaxed_rows, 3);
  EXPECT_EQ(std::vector<int32_t>(model->con_relaxed_rows, model->con_relaxed_rows + 3),
            (std::vector<int32_t>{0, 1, 3}));
}

TEST_F(Decomposition, QuadraticCheckIsPutBackOnEveryWay) {
  struct Case {
    int quadchk;
    const char *row;
    int rc;
  } cases[] = {
      {0, "x0 x1 * x1 x2 * +", 0},
      {1, "x0 x1 * x1 x2 * +", 0},
      {0, "x0 EXP x1 x1", ZKERR_INSTRUCT_SYNTAX_ERROR},
      {0, "x0 +", ZKERR_INSTRUCT_SYNTAX_ERROR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    TearDown();
    SetUp();
    load("x0", {"x0"}, {-2, -2, -2}, {2, 2, 2});
    replace_last_row(c.row);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_QUADCHK, c.quadchk), 0);
    EXPECT_EQ(molecule_decompose_rows(model), c.rc);
    int after = -1;
    ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_QUADCHK, &after), 0);
    EXPECT_EQ(after, c.quadchk);
  }
}

// A random expression in postfix text over x0 .. x(vars - 1), of at most `depth` levels.
std::string random_expression(std::mt19937 *random, int depth, int vars) {
  const int choice = static_cast<int>((*random)() % (depth <= 0 ? 2u : 15u));
  if (choice == 0) return "x" + std::to_string((*random)() % static_cast<unsigned>(vars));
  if (choice == 1) {
    static const char *const numbers[] = {"2", "0.5", "-1.5", "3"};
    return numbers[(*random)() % 4];
  }
  std::string text = random_expression(random, depth - 1, vars);
  static const char *const unary[] = {" 2 ^",        " 3 ^", " SQR", " SIN EXP",
                                      " SQR 1 + LN", " SIN", " 1 ^"};
  if (choice < 9) return text + unary[choice - 2];
  text += " " + random_expression(random, depth - 1, vars);
  static const char *const binary[] = {" +", " -", " *", " 0.5 - SQR 1 + /"};
  if (choice < 13) return text + binary[choice - 9];
  text += " " + random_expression(random, depth - 1, vars);
  return text + (choice == 13 ? " VMULT(3)" : " SUM(3)");
}

// Random rows over boxes that hold 0, negative, wide and narrow ranges and integer variables:
// the degree pass keeps every row's value; over moderate boxes the whole decomposition does,
// and leaves elementary rows. Divisors and logarithms are kept away from 0 and exponentials
// from overflow: where the interpreter gives a value by convention (a division by 0, a fault
// under a product by 0) a definition has none, and the rows would not compare.
TEST_F(Decomposition, RandomRowsKeepTheirValues) {
  struct Box {
    double lower, upper;
    char type;
  };
  const Box boxes[] = {{-3, 4, 'C'},    {0, 1e6, 'C'}, {-1e6, 1e6, 'C'}, {2, 2 + 1e-7, 'C'},
                       {-1e-7, 3, 'C'}, {-3, 4, 'I'},  {0, 1, 'B'},      {0.5, 3, 'C'}};
  random_rows = true;
  // Products are reordered, and a sine of a large argument magnifies the rounding.
  tolerance = 1e-6;
  int loaded = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const bool whole = seed % 2 == 0;
    std::mt19937 random(seed);
    CodeModel c;
    c.num_vars = 4;
    for (int j = 0; j < c.num_vars; ++j) {
      const Box &b = whole ? boxes[j % 2 == 0 ? 0 : 7] : boxes[random() % 8];
      c.lower.push_back(b.lower);
      c.upper.push_back(b.upper);
      c.var_types.push_back(b.type);
    }
    std::vector<std::string> rows;
    for (int r = 0; r < 4; ++r) rows.push_back(random_expression(&random, 4, c.num_vars));
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + rows[0] + " | " + rows[1] + " | " +
                 rows[2] + " | " + rows[3]);
    TearDown();
    SetUp();
    c.objective(parse_code(random_expression(&random, 3, c.num_vars), &c.numbers));
    for (const std::string &row : rows) c.constraint('G', parse_code(row, &c.numbers));
    // The loader refuses a row with a constant fault (a division by a constant 0).
    if (c.load(model) != 0) continue;
    ++loaded;
    own_vars = c.num_vars;
    own_rows = cons()->num_rows;
    if (!whole) {
      check_equivalence(seed, [&] { return fold_and_reduce(); });
      continue;
    }
    check_equivalence(seed, [&] { return decompose_by_relaxation(); });
    for (int32_t r = 0; r < cons()->num_rows; ++r)
      EXPECT_TRUE(is_elementary(model, r, r < own_rows));
  }
  EXPECT_GT(loaded, 30);
}

// What a refused decomposition must leave as it was: the rows, variables and grown-row lists.
std::string model_state(const SolverModel *model) {
  std::ostringstream out;
  out.precision(17);
  for (int l = 0; l < 2; ++l) {
    const InstructionList *list = model->nlp_code->lists[l];
    for (int32_t r = 0; r < list->num_rows; ++r)
      out << list->row_type[r] << list->row_kind[r] << ' ' << row_text(model, l, r) << '\n';
  }
  const NlpVarTable &vars = model->nlp_code->vars;
  for (int32_t j = 0; j < vars.count; ++j)
    out << vars.types[j] << vars.lower[j] << ' ' << vars.upper[j] << ' ' << vars.start[j] << '\n';
  out << model->num_obj_relaxed_rows << ' ' << model->num_con_relaxed_rows << ' '
      << model->relax_base_rows << ' ' << model->relax_done_rows << ' '
      << model->nlp_params->nlp_quadchk;
  for (int32_t k = 0; k < model->num_con_relaxed_rows; ++k)
    out << ' ' << model->con_relaxed_rows[k];
  return out.str();
}

// Each refused allocation of a decomposition by the relaxation ends it with 2001 and leaves the
// model as it was, grown-row lists of an earlier run included; then it succeeds.
TEST_F(Decomposition, RefusedAllocationsLeaveTheModelAsItWas) {
  load("x0 SQR x1 SQR + x0 x1 * +", {"x0 EXP x1 +", "x0 x1 x2 * *", "x0 x1 * x1 x2 * +"},
       {-2, -2, -2}, {2, 2, 2});
  model->num_con_relaxed_rows = 1;
  ASSERT_EQ(mem_realloc_ints(&model->con_relaxed_rows, 1, __FILE__, __LINE__), 0);
  model->con_relaxed_rows[0] = 2;
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_QUADMD, 1), 0);
  const std::string kept = model_state(model);
  int refused = 0;
  for (int nth = 1;; ++nth) {
    int rc = 0;
    {
      RefusingHeap heap(nth);
      rc = ZKconvexrelaxModel(model, 1);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY) << "refused request " << nth;
    ASSERT_EQ(model_state(model), kept) << "refused request " << nth;
    ++refused;
  }
  EXPECT_GT(refused, 10);
  EXPECT_EQ(model->num_con_relaxed_rows, 3);
}

TEST_F(Decomposition, ModelWithoutInstructionListsIsRefused) {
  EXPECT_EQ(molecule_decompose_rows(model), ZKERR_INSTRUCT_NOT_LOADED);
  EXPECT_EQ(molecule_fold_constants(model), ZKERR_INSTRUCT_NOT_LOADED);
  GrownRowFlags grown;
  EXPECT_EQ(molecule_reduce_degree(model, &grown), ZKERR_INSTRUCT_NOT_LOADED);
}

}  // namespace
