// The reformulation of rows for the convex relaxation: the rows the row rewriter writes (common
// factors pulled out, terms grouped by their most frequent variable, powers through temporaries
// written back as their definitions), each checked by evaluating it against the original at
// seeded points of the box; the report mode's marks; the routing of rows between the product
// expansion and the row rewriter; rows reduced to 0 and the compaction after it; the limits (long
// rows, the cap on passes); the refusals; and that a failure at any point leaves the model as it
// was.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_factor.h"
#include "nlp/linearz_reform.h"
#include "nlp/linearz_slots.h"
#include "nlp/linearz_terms.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/row_equivalence.h"
#include "tests/support/test_heap.h"

namespace {

constexpr int kVars = 6;
constexpr int kNoLinearization = 1;
constexpr int kReformOnly = 0x20;  // no bit of the product expansion

// The sum over k of a_k b_k + a_k c_k, each pair with variables of its own (a_k = x(3k + 1),
// b_k and c_k the next two).
std::string pair_variable(int k, int which) {
  return "x" + std::to_string(3 * k + 1 + which);
}
std::string pairs_row(int pairs) {
  std::ostringstream row;
  for (int k = 0; k < pairs; ++k) {
    const std::string a = pair_variable(k, 0);
    row << a << ' ' << pair_variable(k, 1) << " * " << a << ' ' << pair_variable(k, 2) << " * +";
    if (k > 0) row << " +";
    row << ' ';
  }
  return row.str();
}

// Everything the reformulation may change, as bytes.
std::string snapshot(const SolverModel *s) {
  std::ostringstream out;
  const NlpCode *c = s->nlp_code;
  const auto ints = [&](const int32_t *a, int32_t n) {
    out.write(reinterpret_cast<const char *>(a), static_cast<std::streamsize>(sizeof(int32_t) * n));
  };
  for (const InstructionList *l : c->lists) {
    const int32_t counts[] = {l->num_rows, l->code_len, l->num_blank, l->own_rows};
    ints(counts, 4);
    ints(l->code, l->code_len);
    ints(l->row_begin, l->num_rows + 1);
    ints(l->row_end, l->num_rows);
    ints(l->row_len, l->num_rows);
    ints(l->row_flags, l->num_rows);
    ints(l->row_origin, l->num_rows);
    out.write(reinterpret_cast<const char *>(l->row_rhs),
              static_cast<std::streamsize>(sizeof(double) * l->num_rows));
  }
  const int32_t counts[] = {c->numbers.count, c->numbers.count_added, c->vars.count};
  ints(counts, 3);
  out.write(reinterpret_cast<const char *>(c->numbers.values),
            static_cast<std::streamsize>(sizeof(double) * c->numbers.count));
  return out.str();
}

// A progress routine that stops the run at its `stop_at`-th call from the global optimizer.
struct Stopper {
  int calls = 0;
  int stop_at = 0;
  static int routine(SolverModel *, int location, void *data) {
    auto *s = static_cast<Stopper *>(data);
    return location == 10 && ++s->calls == s->stop_at ? 1 : 0;
  }
};

struct ReformTest : NlpModelFixture {
  // Loads constraint rows of the given code: row 0 is the model's own linear row x0 ('G'), the
  // given rows follow as rows the relaxation appended (reform marker -1), so that they go to the
  // row rewriter.
  void load(const std::vector<std::string> &rows, int num_vars = kVars) {
    CodeModel m;
    m.num_vars = num_vars;
    m.lower.assign(static_cast<size_t>(num_vars), -3);
    m.upper.assign(static_cast<size_t>(num_vars), 4);
    m.lower[1] = 0;     // x1 in [0, 4]
    m.upper[2] = 1e-7;  // x2 in [-3, 1e-7]
    m.lower[3] = -1e6;  // x3 wide
    m.upper[3] = 1e6;
    m.var_types.assign(static_cast<size_t>(num_vars), 'C');
    m.var_types[5] = 'I';
    m.objective(parse_code("x0", &m.numbers));
    m.constraint('G', parse_code("x0", &m.numbers));
    for (const std::string &row : rows) m.constraint('L', parse_code(row, &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, kNoLinearization), 0);
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, kReformOnly), 0);
    model->reform_marker = -1;
  }
  // Loads the rows as they are (no row of the model's own in front).
  void load_rows(const std::vector<std::string> &rows, int num_vars = kVars) {
    CodeModel m;
    m.num_vars = num_vars;
    m.lower.assign(static_cast<size_t>(num_vars), -3);
    m.upper.assign(static_cast<size_t>(num_vars), 4);
    m.objective(parse_code("x0", &m.numbers));
    for (const std::string &row : rows) m.constraint('L', parse_code(row, &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, kNoLinearization), 0);
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, kReformOnly), 0);
  }
  InstructionList *cons() { return model->nlp_code->lists[1]; }
  std::string text(int32_t row) { return row_text(model, 1, row); }

  // Reformulates the model and checks every row against its value before.
  void reform_and_compare(uint32_t seed) {
    const auto points = row_equivalence::row_points(model, seed);
    std::vector<std::vector<row_equivalence::RowValue>> before;
    for (int32_t i = 0; i < cons()->num_rows; ++i)
      before.push_back(row_equivalence::row_values(model, 1, i, points));
    ASSERT_EQ(ZKReformModel(model), 0);
    ASSERT_EQ(cons()->num_rows, static_cast<int32_t>(before.size()));
    for (int32_t i = 0; i < cons()->num_rows; ++i)
      EXPECT_TRUE(row_equivalence::same_row_values(
          before[static_cast<size_t>(i)], row_equivalence::row_values(model, 1, i, points), points))
          << "row " << i << ": " << text(i);
  }
};

// Each row alone after ZKReformModel, and its value at the sampled points.
TEST_F(ReformTest, RowsComeOutRewrittenAndKeepTheirValues) {
  struct Case {
    const char *row;
    const char *rewritten;
  };
  const Case cases[] = {
      // Common factors of two products, in the first pass.
      {"x0 x1 * x0 x2 * +", "x0 x1 x2 + *"},
      {"x0 x1 * x0 -", "x0 x1 1 - *"},
      {"x0 NEGATE x0 x1 * +", "x0 -1 x1 + *"},
      {"x0 x1 * NEGATE x0 x2 * +", "x0 x1 -1 * x2 + *"},
      {"x0 x0 + x1 *", "x0 x1 * 1 1 + *"},
      {"PI x0 x1 * * PI x4 x5 * * +", "x0 x1 * x4 x5 * + PI *"},
      {"x0 SIN x1 * x0 SIN x2 * +", "x0 SIN x1 x2 + *"},
      // Numbers, and operators without a variable, are never common factors.
      {"2 x0 x1 * * 2 x4 x5 * * +", "x0 x1 * 2 * x4 x5 * 2 * +"},
      {"2 SIN x1 * 2 SIN x2 * +", "2 SIN x1 * 2 SIN x2 * +"},
      // Zero operands.
      {"0 x0 x1 * -", "x0 x1 * -1 *"},
      {"x0 x1 * 0 +", "x0 x1 *"},
      // Grouping brings the products of x0 together, a factoring pass pulls it out.
      {"x0 x4 * x5 + x0 x3 * +", "x0 x4 x3 + * x5 +"},
      {"x0 x1 * x4 + x0 x5 * +", "x0 x1 x5 + * x4 +"},
      {"x0 x1 * x4 x5 * +", "x0 x1 * x4 x5 * +"},
      // Powers: a whole power of an expression goes through a temporary that the last pass
      // writes back; a second temporary (numbered two past the first) is found as well.
      {"x0 x1 + 2 ^ x0 x1 + x2 * +", "x0 x1 + x0 x1 + x2 + *"},
      {"x0 x1 + 2 ^ x0 x1 - 3 ^ + x0 x1 + x2 * +", "x0 x1 + x0 x1 + x2 + * x0 x1 - 3 ^ +"},
      {"x0 3 ^", "x0 3 ^"},
      {"x0 2.5 ^", "x0 2.5 ^"},
      {"x0 x1 ^", "x0 x1 ^"},
      {"2 x0 ^", "2 x0 ^"},
      // A univariate polynomial of a grouping in shifted form.
      {"x0 2 ^ 2 x0 * +", "x0 1 + 2 ^ 1 * 1 -"},
      {"x1 SQRT", "x1 SQRT"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    NlpModelFixture::TearDown();
    NlpModelFixture::SetUp();
    load({c.row});
    reform_and_compare(7);
    EXPECT_EQ(text(1), c.rewritten);
  }
}

// A random expression in postfix text over x0 .. x5 but x3: sums, differences and products of
// smaller ones, whole and fractional powers, negations, a sine, and the numbers 0, 2 and pi.
std::string random_expression(std::mt19937 *random, int depth) {
  std::uniform_int_distribution<int> pick(0, depth > 0 ? 11 : 3);
  const int choice = pick(*random);
  if (choice <= 2) {
    // Not the wide x3: a sine of its powers is rounded differently in any other order.
    const int vars[] = {0, 1, 2, 4, 5};
    return "x" + std::to_string(vars[std::uniform_int_distribution<int>(0, 4)(*random)]);
  }
  if (choice == 3) {
    const char *numbers[] = {"0", "2", "PI", "x0"};
    return numbers[std::uniform_int_distribution<int>(0, 3)(*random)];
  }
  const std::string a = random_expression(random, depth - 1);
  switch (choice) {
    case 4:
    case 5:
      return a + " " + random_expression(random, depth - 1) + " *";
    case 6:
    case 7:
      return a + " " + random_expression(random, depth - 1) + " +";
    case 8:
      return a + " " + random_expression(random, depth - 1) + " -";
    case 9:
      return a + (std::uniform_int_distribution<int>(0, 1)(*random) ? " 2 ^" : " 3 ^");
    case 10:
      return a + " NEGATE";
    default:
      return a + " SIN";
  }
}

// Random rows keep their values through the reformulation, and the report mode changes nothing.
TEST_F(ReformTest, RandomRowsKeepTheirValues) {
  std::mt19937 random(20261230);
  std::vector<std::string> rows;
  for (int k = 0; k < 80; ++k) {
    const std::string a = random_expression(&random, 4), b = random_expression(&random, 4);
    rows.push_back(a + " " + b + " * " + random_expression(&random, 4) + " +");
  }
  load(rows);
  const std::string before = snapshot(model);
  ASSERT_EQ(linearz_reform_rows(model, nullptr), 0);
  for (int32_t i = 0; i < cons()->num_rows; ++i) cons()->row_flags[i] = 0;
  EXPECT_TRUE(snapshot(model) == before);
  reform_and_compare(3);
}

// The report mode marks (flag 4) the rows the rewriter would change and leaves the code alone.
TEST_F(ReformTest, ReportModeMarksTheRowsTheRewriterWouldChange) {
  int changed = -1;
  EXPECT_EQ(linearz_reform_rows(model, &changed), ZKERR_INSTRUCT_NOT_LOADED);
  EXPECT_EQ(changed, -1);
  EXPECT_EQ(linearz_reform_rows(nullptr, &changed), ZKERR_NULL_POINTER);
  load({"x0 x1 * x0 x2 * + x4 +", "x0 x1 * x4 x5 * +", "x0 2 ^ x0 x1 * +", "x0 0 ^ x0 x1 * +",
        "x1 SQRT x0 x4 * +"});
  const int marks[] = {0, 1, 0, 1, 1, 0};  // row 0 is linear
  for (int32_t i = 0; i < cons()->num_rows; ++i) cons()->row_flags[i] = kRowReformChanges;
  const std::string before = snapshot(model);
  ASSERT_EQ(linearz_reform_rows(model, &changed), 0);
  EXPECT_EQ(changed, 1);
  for (int32_t i = 0; i < cons()->num_rows; ++i) {
    EXPECT_EQ(cons()->row_flags[i], marks[i] ? kRowReformChanges : 0) << "row " << i;
    cons()->row_flags[i] = kRowReformChanges;
  }
  EXPECT_TRUE(snapshot(model) == before);
  EXPECT_EQ(linearz_reform_rows(model, nullptr), 0);
  EXPECT_EQ(cons()->row_flags[2], 0);
}

// Constraint rows the relaxation appended go to the row rewriter (flag 8 cleared), all others to
// the product expansion (flag 4 cleared): reform marker -5 leaves rows 5 and 7 to the rewriter,
// row 6 being marked for the expansion.
TEST_F(ReformTest, TheReformMarkerRoutesTheRows) {
  load_rows(std::vector<std::string>(8, "x0 x1 * x0 x2 * +"));
  model->reform_marker = -5;
  for (int32_t i = 0; i < 8; ++i) cons()->row_flags[i] = kRowReformChanges | kRowReformPending;
  cons()->row_flags[6] |= kRowExpandAppended;
  ASSERT_EQ(ZKReformModel(model), 0);
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const bool rewriter = i == 5 || i == 7;
    EXPECT_EQ(cons()->row_flags[i] & (kRowReformChanges | kRowReformPending),
              rewriter ? kRowReformChanges : kRowReformPending);
    EXPECT_EQ(text(i), rewriter ? "x0 x1 x2 + *" : "x0 x1 * x0 x2 * +");
  }
  // Marker 1 (nothing appended): every row goes to the expansion.
  NlpModelFixture::TearDown();
  NlpModelFixture::SetUp();
  load_rows({"x0 x1 * x0 x2 * +"});
  model->reform_marker = 1;
  ASSERT_EQ(ZKReformModel(model), 0);
  EXPECT_EQ(text(0), "x0 x1 * x0 x2 * +");
}

// The objective and the model's own constraint rows go to the product expansion with the
// option bits: products of sums are multiplied out, and keep their values.
TEST_F(ReformTest, OwnRowsAreExpandedWithTheOptionBits) {
  CodeModel m;
  m.num_vars = 3;
  m.lower = {-2, 0, -1e6};
  m.upper = {3, 1e-7, 1e6};
  m.objective(parse_code("x0 x1 x2 + *", &m.numbers));
  m.constraint('L', parse_code("x0 x1 - x2 x0 + *", &m.numbers));
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, kNoLinearization), 0);
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, kReformOnly | 4), 0);
  const auto points = row_equivalence::row_points(model, 5);
  const auto objective = row_equivalence::row_values(model, 0, 0, points);
  const auto constraint = row_equivalence::row_values(model, 1, 0, points);
  ASSERT_EQ(ZKReformModel(model), 0);
  EXPECT_EQ(row_text(model, 0, 0), "x0 x1 * x0 x2 * +");
  EXPECT_EQ(text(0), "x0 x2 * x0 SQR + x1 x2 * - x0 x1 * -");
  EXPECT_TRUE(row_equivalence::same_row_values(
      objective, row_equivalence::row_values(model, 0, 0, points), points));
  EXPECT_TRUE(row_equivalence::same_row_values(
      constraint, row_equivalence::row_values(model, 1, 0, points), points));
}

// With the option word 0 every row is copied word for word; rows flagged 0x20 become the number
// 0 (also a row of one word), a row left empty goes, and the rows after it keep their own
// right-hand sides and origins.
TEST_F(ReformTest, ZeroOptionsCopyRowsReduceFlaggedOnesAndCompact) {
  load({"x0 x1 * x0 x2 * +", "x0 x1 *", "x1 SQRT", "PI", "x0 x4 *"});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, 0), 0);
  cons()->row_flags[2] = kRowReduceToZero;
  cons()->row_flags[4] = kRowReduceToZero;
  linearz_blank_code(cons(), cons()->row_begin[3], cons()->row_end[3]);
  for (int32_t i = 0; i < cons()->num_rows; ++i) {
    cons()->row_rhs[i] = 10 + i;
    cons()->row_origin[i] = 20 + i;
  }
  ASSERT_EQ(ZKReformModel(model), 0);
  ASSERT_EQ(cons()->num_rows, 5);
  const char *texts[] = {"x0", "x0 x1 * x0 x2 * +", "0", "0", "x0 x4 *"};
  const int32_t old_rows[] = {0, 1, 2, 4, 5};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text(i), texts[i]);
    EXPECT_EQ(cons()->row_rhs[i], 10 + old_rows[i]);
    EXPECT_EQ(cons()->row_origin[i], 20 + old_rows[i]);
  }
  EXPECT_EQ(cons()->num_blank, 0);
}

// A row that rewrites a polynomial without extracting a factor hands flag 2 to the row it was
// copied from; a row longer than 5000 words is copied as it is, and reported unchanged.
TEST_F(ReformTest, PolynomialMarkMovesAndLongRowsStay) {
  std::string long_row = "x0 x1 *";
  for (int k = 0; k < 834; ++k) long_row += " x0 x1 * +";
  load({"x1 SQRT", "x0 2 ^ 2 x0 * +", long_row});
  cons()->row_origin[2] = 1 + 2;
  cons()->row_flags[2] = kRowPolynomialRewritten;
  ASSERT_GT(cons()->row_len[3], kReformMaxRowWords);
  const std::string long_before = text(3);
  cons()->row_flags[3] = kRowReformChanges;
  ASSERT_EQ(linearz_reform_rows(model, nullptr), 0);
  EXPECT_EQ(cons()->row_flags[3], 0);
  ASSERT_EQ(ZKReformModel(model), 0);
  EXPECT_EQ(cons()->row_flags[2] & kRowPolynomialRewritten, 0);
  EXPECT_EQ(cons()->row_flags[1] & kRowPolynomialRewritten, kRowPolynomialRewritten);
  EXPECT_EQ(text(3), long_before);
}

// Each factoring pass pulls out one common factor; a row that would need more passes than the
// cap stops at it, with what was done so far, and keeps its value.
TEST_F(ReformTest, PassesStopAtTheCap) {
  constexpr int kPairs = 80;
  load({pairs_row(kPairs)}, 3 * kPairs + 1);
  reform_and_compare(11);
  const std::string rewritten = " " + text(1) + " ";
  int factored = 0, left = 0;
  for (int k = 0; k < kPairs; ++k) {
    const std::string a = pair_variable(k, 0), b = pair_variable(k, 1), c = pair_variable(k, 2);
    factored += rewritten.find(" " + a + " " + b + " " + c + " + * ") != std::string::npos;
    left += rewritten.find(" " + a + " " + b + " * ") != std::string::npos &&
            rewritten.find(" " + a + " " + c + " * ") != std::string::npos;
  }
  EXPECT_GT(factored, 10);
  EXPECT_GT(left, 0);
  EXPECT_EQ(factored + left, kPairs);
}

// Unreadable code is refused; a failure anywhere (memory, the time limit, an interrupt at any
// check of any pass) leaves the lists and tables exactly as they were.
TEST_F(ReformTest, FailuresLeaveTheModelAsItWas) {
  EXPECT_EQ(ZKReformModel(nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKReformModel(model), ZKERR_INSTRUCT_NOT_LOADED);
  for (const char *row : {"x0 x1 * 2 TRUNC", "x0 x1 * VPUSH_VAR(2,0,1) SUM(2) +"}) {
    SCOPED_TRACE(row);
    NlpModelFixture::TearDown();
    NlpModelFixture::SetUp();
    load({"x0 x1 * x0 x2 * +", row});
    const std::string before = snapshot(model);
    EXPECT_EQ(ZKReformModel(model), ZKERR_INSTRUCT_SYNTAX_ERROR);
    EXPECT_TRUE(snapshot(model) == before);
  }
  NlpModelFixture::TearDown();
  NlpModelFixture::SetUp();
  load({"x0 x1 + 2 ^ x0 x1 + x2 * +", pairs_row(20), "x0 2 ^ 2 x0 * +"}, 61);
  const std::string before = snapshot(model);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, 0), 0);
  EXPECT_EQ(ZKReformModel(model), ZKERR_TIME_LIMIT);
  EXPECT_TRUE(snapshot(model) == before);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, -1), 0);

  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
  Stopper stopper;
  ASSERT_EQ(ZKsetCallback(model, Stopper::routine, &stopper), 0);
  int stops = 0;
  for (stopper.stop_at = 1;; ++stopper.stop_at) {
    stopper.calls = 0;
    const int rc = ZKReformModel(model);
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_USER_INTERRUPT);
    ASSERT_TRUE(snapshot(model) == before) << "stopped at check " << stopper.stop_at;
    ++stops;
  }
  EXPECT_GT(stops, 20);  // at least one check in every pass of the long row
  ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);

  NlpModelFixture::TearDown();
  NlpModelFixture::SetUp();
  load({"x0 x1 + 2 ^ x0 x1 + x2 * +", pairs_row(3), "x0 2 ^ 2 x0 * +"}, 10);
  const std::string kept = snapshot(model);
  int refused = 0;
  for (int nth = 1;; ++nth) {
    int rc = 0;
    {
      RefusingHeap heap(nth);
      rc = ZKReformModel(model);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY);
    ASSERT_TRUE(snapshot(model) == kept) << "refused request " << nth;
    ++refused;
  }
  EXPECT_GT(refused, 10);
}

// The two term operations by themselves, on operand copies built from text: terms separated by
// ';', factors by blanks ("[...]" one factor of several instructions), "-" a negative term.
struct TermOperationTest : NlpModelFixture {
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel m;
    m.num_vars = kVars;
    m.objective(parse_code("x0", &m.numbers));
    m.constraint('L', parse_code("x1", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(linearz_make_term_model(4, 4, &terms), 0);
  }
  void TearDown() override {
    linearz_free_term_model(&terms);
    linearz_free_counters(&marks);
    linearz_free_counters(&counts);
    NlpModelFixture::TearDown();
  }
  NlpCode *code() { return model->nlp_code; }
  SlotWriteContext context() {
    return {&code()->numbers, code()->constants, &code()->vars, nullptr};
  }

  void factor(TermCode *to, const std::string &text) {
    std::vector<double> numbers;
    const std::vector<int> words = parse_code(text, &numbers, code()->numbers.count);
    for (double v : numbers) ASSERT_EQ(linearz_add_number(&code()->numbers, v, nullptr), 0);
    for (size_t at = 0; at < words.size();) {
      ASSERT_EQ(linearz_add_term_entry(to, terms.work.count), 0);
      const int32_t operand = at + 1 < words.size() ? words[at + 1] : 0;
      ASSERT_EQ(linearz_push_op_vector(&terms.work, words[at], operand), 0);
      at += static_cast<size_t>(linearz_instruction_words(words.data(), static_cast<int32_t>(at),
                                                          static_cast<int32_t>(words.size())));
    }
    ASSERT_EQ(linearz_add_term_entry(to, kTermFactorEnd), 0);
  }
  void operand(int k, const std::string &text) {
    TermTable &table = terms.operand_terms[k];
    TermCode &entries = terms.operand_code[k];
    std::istringstream in(text);
    for (std::string term; std::getline(in, term, ';');) {
      std::istringstream tokens(term);
      std::string token;
      tokens >> token;
      const bool minus = token == "-";
      if (minus) tokens >> token;
      ASSERT_EQ(linearz_add_term(&table, &entries, minus ? kTermSignMinus : kTermSignPlus), 0);
      do {
        if (token[0] != '[') {
          factor(&entries, token);
          continue;
        }
        std::string rest = token.substr(1);
        while (rest.back() != ']' && tokens >> token) rest += " " + token;
        rest.pop_back();
        factor(&entries, rest);
      } while (tokens >> token);
    }
  }
  void start(const std::string &a, const std::string &b) {
    linearz_reset_terms(&terms);
    terms.work.count = 0;
    operand(0, a);
    operand(1, b);
  }
  // The main table's terms written as code.
  std::string main_text() {
    if (terms.terms.last < 0) return "";
    EXPECT_EQ(linearz_push_sum_slot(&terms, 0, 0, 0), 0);
    const int32_t from = terms.work.count;
    EXPECT_EQ(
        linearz_write_slot_terms(&terms, context(), terms.code.last, 1, kSlotWritePlain, nullptr),
        0);
    return code_text(code(), terms.work.words, from, terms.work.count);
  }

  TermModel terms{};
  VarCounters marks{}, counts{};
};

// A + B of two product terms: common factors pulled out, or one term that reads A + B.
TEST_F(TermOperationTest, PairsOfProductsCombineIntoOneTerm) {
  struct Case {
    const char *a, *b;
    int32_t op;
    int kind;
    int in_flag;
    const char *text;
    int out_flag;
  };
  const Case cases[] = {
      {"x0 x1", "x0 x2", EP_PLUS, 0, 0, "x0 x1 x2 + *", 1},
      {"x0 x1", "x0", EP_MINUS, 0, 0, "x0 x1 1 - *", 1},
      {"x0", "x0", EP_PLUS, 0, 0, "x0 1 1 + *", 1},
      {"- x0", "x0 x1", EP_PLUS, 0, 0, "x0 -1 x1 + *", 1},
      {"- x0 x1", "x0 x2", EP_PLUS, 0, 0, "x0 x1 -1 * x2 + *", 1},
      {"x0 x1 x2", "x1 x0 x3", EP_PLUS, 0, 0, "x0 x1 * x2 x3 + *", 2},
      {"2 x0", "2 x1", EP_PLUS, 0, 0, "2 x0 * 2 x1 * +", 0},
      {"PI x0", "PI x1", EP_PLUS, 0, 0, "PI x0 x1 + *", 1},
      {"[x0 SIN] x1", "[x0 SIN] x2", EP_PLUS, 0, 0, "x0 SIN x1 x2 + *", 1},
      {"[x0 SIN] x1", "[x0 COS] x2", EP_PLUS, 0, 0, "x0 SIN x1 * x0 COS x2 * +", 0},
      {"[2 SIN] x1", "[2 SIN] x2", EP_PLUS, 0, 0, "2 SIN x1 * 2 SIN x2 * +", 0},
      {"x0 x1", "x0 x2", EP_PLUS, 0, 1, "x0 x1 * x0 x2 * +", 0},
      {"0", "x0", EP_MINUS, 0, 0, "x0 -1 *", 0},
      {"0", "- x0", EP_MINUS, 0, 0, "x0", 0},
      {"x0", "0", EP_PLUS, 0, 0, "x0", 0},
      {"0", "0", EP_PLUS, 0, 0, "0", 0},
      {"x0 x1", "x0 x2", EP_PLUS, kTermPassReport, 0, "", 1},
      {"x0", "x1", EP_PLUS, kTermPassReport, 0, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    start(c.a, c.b);
    if (c.kind != kTermPassReport) {
      ASSERT_EQ(linearz_add_term(&terms.terms, &terms.code, 0), 0);
    }
    int flag = c.in_flag;
    ASSERT_EQ(linearz_factor_term_pair(&terms, context(), c.kind, 0, 0, c.op, &flag), 0);
    EXPECT_EQ(flag, c.out_flag);
    EXPECT_EQ(main_text(), c.text);
    EXPECT_EQ(terms.operand_terms[0].sign[0], c.kind == kTermPassReport && c.a[0] == '-');
  }
  // A term that already holds a written sum is not searched again: (x0 x1 + x2) + x0 x3.
  start("x0 x1", "x2");
  ASSERT_EQ(linearz_add_term(&terms.terms, &terms.code, 0), 0);
  ASSERT_EQ(linearz_factor_term_pair(&terms, context(), 0, 0, 0, EP_PLUS, nullptr), 0);
  TermCode &first = terms.operand_code[0];
  first.last = 0;
  for (int32_t e = 1; e <= terms.code.last; ++e)
    ASSERT_EQ(linearz_add_term_entry(&first, terms.code.entries[e]), 0);
  terms.operand_terms[1].last = -1;
  terms.operand_code[1].last = 0;
  operand(1, "x0 x3");
  terms.terms.last = -1;
  terms.code.last = 0;
  ASSERT_EQ(linearz_add_term(&terms.terms, &terms.code, 0), 0);
  int flag = 0;
  ASSERT_EQ(linearz_factor_term_pair(&terms, context(), 0, 0, 0, EP_PLUS, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(main_text(), "x0 x1 * x2 + x0 x3 * +");
}

// The terms of both operands back in the main table, those of the most frequent variable first.
TEST_F(TermOperationTest, GroupingPutsTheMostFrequentVariableFirst) {
  struct Case {
    const char *a, *b;
    int kind;
    const char *text;
    int out;
  };
  const Case cases[] = {
      {"x4 x0 ; x1", "x5 x0 ; x2", 0, "x4 x0 * x5 x0 * + x1 + x2 +", 2},
      {"x0 x0 x1", "x0 x2", 0, "x0 x0 * x1 * x0 x2 * +", 2},
      {"x1 ; x0 x2", "x1 x3 ; x0", 0, "x0 x2 * x0 + x1 + x1 x3 * +", 2},  // the lower variable
      {"x1 ; x2", "x3", 0, "x1 x2 + x3 +", 0},
      {"[x0 SIN] x1", "[x0 SIN] x2", 0, "x0 SIN x1 * x0 SIN x2 * +", 0},
      {"x1 ; - x0 x4", "x0 x5", 0, "x0 x4 * -1 * x0 x5 * + x1 +", 2},
      {"x0 ; x0 x1", "x0 x2", kTermPassReport, "", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    start(c.a, c.b);
    int out = -1;
    ASSERT_EQ(linearz_group_sum_terms(&terms, c.kind, &marks, &counts, &out), 0);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(main_text(), c.text);
    for (int32_t v = 0; v < counts.count; ++v) EXPECT_EQ(counts.values[v] + marks.values[v], 0);
  }
}

}  // namespace
