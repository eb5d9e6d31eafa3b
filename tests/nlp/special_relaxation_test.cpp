// The relaxations of the one-operand special functions: the exponential's worked example word for
// word, every operator's rows holding on its graph over random boxes (the defining rows of the
// first pass emptied by the second, the bounds they gave kept, the start point untouched), the
// domain rows that make a box outside the domain infeasible on purpose, known rows of single
// cases, and the counts put back when an allocation fails.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/convexr_dispatch.h"
#include "nlp/convexr_special.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/relaxation_oracle.h"
#include "tests/support/test_heap.h"

namespace {

constexpr int kNoLinearization = 1;
constexpr int kOwnVars = 3;  // x0, x1 continuous, x2 integer

struct SpecialRelaxTest : NlpModelFixture {
  // One constraint row of the given code over x0 .. x2, each in [lo, hi].
  void load(const std::string &row, double lo, double hi) {
    CodeModel m;
    m.num_vars = kOwnVars;
    m.lower.assign(kOwnVars, lo);
    m.upper.assign(kOwnVars, hi);
    m.start.assign(kOwnVars, 0.5 * (lo + hi));
    m.var_types = "CCI";
    m.objective(parse_code("x0", &m.numbers));
    m.constraint('L', parse_code(row, &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, kNoLinearization), 0);
    ASSERT_EQ(m.load(model), 0);
    convexr_stack_free(&stack);
    ASSERT_EQ(convexr_stack_init(&stack), 0);
  }
  void renew_model() {
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override {
    convexr_stack_free(&stack);
    NlpModelFixture::TearDown();
  }
  InstructionList *rows() const { return model->nlp_code->lists[1]; }
  NlpVarTable &vars() const { return model->nlp_code->vars; }
  std::string row(int r) const { return row_text(model, 1, r); }
  int walk(int r, int level) { return convexr_relax_expr(model, 1, r, 0, 0, &stack, -1, level); }
  // The first pass over row 0; the rows it wrote are then the defining rows.
  int first_pass() {
    model->relax_base_rows = rows()->num_rows;
    const int rc = walk(0, 1);
    model->relax_done_rows = rows()->num_rows;
    return rc;
  }
  // The defining rows copied once more after them, so that the oracle can still set the
  // auxiliaries once the second pass has emptied the originals.
  void keep_definitions() {
    ASSERT_EQ(relaxation_oracle::keep_defining_rows(model, model->relax_base_rows,
                                                    model->relax_done_rows),
              0);
  }
  int second_pass(int level) {
    for (int32_t r = model->relax_base_rows; r < model->relax_done_rows; ++r) {
      const int rc = walk(r, level);
      if (rc != 0) return rc;
    }
    return 0;
  }
  // The value of row r at the point (variables by index, the rest 0).
  double row_value(int32_t r, const std::vector<std::pair<int32_t, double>> &at) {
    std::vector<double> x(static_cast<size_t>(vars().count), 0.0);
    for (const auto &[j, value] : at) x[static_cast<size_t>(j)] = value;
    double value = 0;
    EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, r, 0, 0, 0, x.data(), nullptr, nullptr, &value,
                                nullptr, nullptr, nullptr),
              0);
    return value;
  }
  // The value of the code `text` with x0 = t (false at a domain fault), from words written
  // after the rows and taken away again.
  bool value_of(const std::string &text, double t, double *f) {
    InstructionList *l = rows();
    const int32_t begin = l->code_len;
    std::vector<double> numbers;
    for (int w : parse_code(text, &numbers, model->nlp_code->numbers.count))
      EXPECT_EQ(linearz_push_word(l, w), 0);
    for (double n : numbers)
      EXPECT_EQ(linearz_add_number(&model->nlp_code->numbers, n, nullptr), 0);
    std::vector<double> x(static_cast<size_t>(vars().count), 0.0);
    x[0] = t;
    const int rc = ZKexecuteInstruct(model, 1, 1, -1, 0, begin, l->code_len, x.data(), nullptr,
                                     nullptr, f, nullptr, nullptr, nullptr);
    l->code_len = begin;
    return rc == 0 && std::isfinite(*f);
  }

  RelaxStack stack{};
};

bool near(double a, double b) {
  return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

// e^x + 3 with x in [0, 2]: the first pass makes v in [1, e^2] with its defining row and puts v
// in the row; the second writes the tangents and the chord and empties the defining row.
TEST_F(SpecialRelaxTest, ExponentialWorkedExample) {
  load("x1 EXP 3 +", 0, 2);
  ASSERT_EQ(first_pass(), 0);
  ASSERT_EQ(vars().count, 4);
  EXPECT_TRUE(near(vars().lower[3], 1));
  EXPECT_TRUE(near(vars().upper[3], std::exp(2.0)));
  EXPECT_TRUE(near(vars().start[3], std::exp(1.0)));  // e to x's start value
  EXPECT_EQ(vars().types[3], 'C');
  ASSERT_EQ(rows()->num_rows, 2);
  EXPECT_EQ(row(1), "x1 EXP x3 -");
  EXPECT_EQ(rows()->row_type[1], 'E');
  EXPECT_EQ(row(0), "x3 NO_OP 3 +");
  EXPECT_EQ(stack.dependence[0], 1);

  keep_definitions();
  ASSERT_EQ(second_pass(2), 0);
  EXPECT_EQ(row(1), "NO_OP NO_OP NO_OP NO_OP NO_OP NO_OP");
  EXPECT_EQ(stack.dependence[0], 0);
  EXPECT_TRUE(near(vars().upper[3], std::exp(2.0)));
  // Tangents ('G') touch the graph at 0, 2 and the start value 1; the one chord ('L') runs
  // through (0, 1) and (2, e^2).
  std::vector<double> touched;
  int chords = 0;
  for (int32_t r = 3; r < rows()->num_rows; ++r) {  // after the kept copy of the definition
    if (rows()->row_type[r] == 'L') {
      ++chords;
      EXPECT_NEAR(row_value(r, {{1, 0.0}, {3, 1.0}}), 0, 1e-12);
      EXPECT_NEAR(row_value(r, {{1, 2.0}, {3, std::exp(2.0)}}), 0, 1e-12);
      continue;
    }
    ASSERT_EQ(rows()->row_type[r], 'G');
    for (double a : {0.0, 1.0, 2.0})
      if (std::fabs(row_value(r, {{1, a}, {3, std::exp(a)}})) < 1e-12) touched.push_back(a);
  }
  EXPECT_EQ(chords, 1);
  EXPECT_EQ(touched, (std::vector<double>{0.0, 2.0, 1.0}));
  EXPECT_GT(rows()->num_rows, 7);  // further tangents of the depth-1 spread
  ASSERT_EQ(linearz_compact_list(rows()), 0);
  EXPECT_EQ(relaxation_oracle::check_rows(model, kOwnVars, 1, 40, 1), "");
}

// Every operator, as a lone variable, an integer variable and a sum, over random boxes: the
// rows hold at the sampled points of the graph, each defining row of the first pass is empty
// after the second, the variables keep the bounds the first pass gave them, and the model's own
// start values stay as they were.
TEST_F(SpecialRelaxTest, RowsHoldOnTheGraphOverRandomBoxes) {
  const char *ops[] = {"EXP",  "LN",   "LOG",  "LGM",  "LOGX",  "LNX",   "SQR",
                       "SQRT", "ABS",  "SIN",  "COS",  "TAN",   "ATAN",  "ASIN",
                       "ACOS", "SINH", "COSH", "TANH", "ASINH", "ATANH", "ACOSH"};
  const char *operands[] = {"x0", "x2", "x0 x1 +"};
  std::mt19937_64 rng(13);
  for (const char *op : ops) {
    const bool raises = std::string("LN LOG LGM").find(op) != std::string::npos;
    int graph_boxes = 0;
    for (const char *operand : operands) {
      for (int box = 0; box < 12; ++box) {
        renew_model();
        load(std::string(operand) + " " + op, 0, 1);
        for (int j = 0; j < kOwnVars; ++j)
          propagation_oracle::random_interval(&rng, vars().types[j] != 'C', &vars().lower[j],
                                              &vars().upper[j]);
        for (int j = 0; j < kOwnVars; ++j)
          vars().start[j] = 0.5 * (vars().lower[j] + vars().upper[j]);
        const std::vector<double> start(vars().start, vars().start + kOwnVars);
        const std::string where =
            std::string(op) + " of " + operand + " box " + std::to_string(box);
        ASSERT_EQ(first_pass(), 0) << where;
        const int32_t defined = vars().count;
        const std::vector<double> lower(vars().lower, vars().lower + defined);
        const std::vector<double> upper(vars().upper, vars().upper + defined);
        keep_definitions();
        ASSERT_EQ(second_pass(2), 0) << where;
        // The operator's defining row is empty; an operand's (linear) one stays.
        for (int32_t r = model->relax_base_rows; r < model->relax_done_rows; ++r)
          EXPECT_EQ(row(r).find(std::string(" ") + op + " "), std::string::npos)
              << where << ": row " << row(r);
        for (int32_t j = 0; j < defined; ++j) {
          // A lone operand of the logarithms and log-gamma has its lower end raised off 0.
          const double flttol = 1e-10;
          if (raises && lower[j] < flttol && vars().lower[j] == flttol) continue;
          EXPECT_EQ(vars().lower[j], lower[j]) << where << " x" << j;
          EXPECT_EQ(vars().upper[j], upper[j]) << where << " x" << j;
        }
        for (int j = 0; j < kOwnVars; ++j) EXPECT_EQ(vars().start[j], start[j]) << where;
        ASSERT_EQ(relaxation_oracle::define_split_parts(model), 0);
        ASSERT_EQ(linearz_compact_list(rows()), 0);
        // The raised lower end of a compound operand's variable leaves out the operand values
        // below the floating tolerance on purpose.
        EXPECT_EQ(relaxation_oracle::check_rows(model, kOwnVars, 1, 30, box, raises), "") << where;
        std::vector<double> x(static_cast<size_t>(vars().count), 0.0);
        std::copy(start.begin(), start.end(), x.begin());
        graph_boxes += relaxation_oracle::set_auxiliaries(model, &x);
      }
    }
    EXPECT_GT(graph_boxes, 0) << op << ": no box held a point of the graph";
  }
}

// Operands so wide that the rows are cut where their values would pass the row writers' limits
// (+-ln 1e29 for the exponential, +-sqrt 1e29 for the square): the rows left still hold.
TEST_F(SpecialRelaxTest, CutRowsHoldOverHugeBoxes) {
  struct Box {
    double lo, hi;
  } boxes[] = {{-1e30, 1e30}, {-1e20, 5}, {-3, 1e20}, {60, 70}, {-70, -60}};
  for (const char *op : {"EXP", "SQR", "COSH", "SINH", "ATAN", "TANH", "ASINH"}) {
    for (const Box &b : boxes) {
      const std::string where =
          std::string(op) + " on [" + std::to_string(b.lo) + ", " + std::to_string(b.hi) + "]";
      renew_model();
      load(std::string("x0 ") + op, b.lo, b.hi);
      ASSERT_EQ(first_pass(), 0) << where;
      keep_definitions();
      ASSERT_EQ(second_pass(2), 0) << where;
      ASSERT_EQ(linearz_compact_list(rows()), 0);
      EXPECT_EQ(relaxation_oracle::check_rows(model, 1, 1, 200, 7), "") << where;
    }
  }
}

// The value of a domain-limited operand may fault at the start point (code 11, the outputs still
// written): that is no error, and the operator is relaxed over the operand's enclosure.
TEST_F(SpecialRelaxTest, AFaultOfTheOperandsValueIsNoError) {
  load("x0 -1 ^ x1 + LN", 0, 1);
  vars().start[0] = 0;  // 0^-1 faults there
  model->relax_base_rows = rows()->num_rows;
  int32_t top = 0;
  stack.code_start[0] = rows()->row_begin[0];
  stack.dependence[0] = 1;
  const int32_t ln_at = rows()->row_begin[0] + 8;
  ASSERT_EQ(rows()->code[ln_at], EP_LN);
  ASSERT_EQ(convexr_relax_log(model, EP_LN, 1, 0, ln_at, 1, &stack, &top, 2), 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(stack.dependence[0], 1);
  EXPECT_EQ(row(0), "x4 NO_OP NO_OP NO_OP NO_OP NO_OP NO_OP NO_OP");
  EXPECT_EQ(row(1), "x0 -1 ^ x1 + x3 -");  // the operand's variable and its defining row
}

// A box that has left the domain since the first pass gets one row on the operand that no point
// of the box satisfies, while no point of the box is a point of the graph either: infeasible on
// purpose. The half-line functions write it even at level 3, the others at the bounding levels
// only.
TEST_F(SpecialRelaxTest, DomainRowsMakeABoxOutsideTheDomainInfeasible) {
  struct Case {
    const char *op;
    double lo, hi;          // the box of x0 at the first pass
    double out_lo, out_hi;  // and at the second
    int level;
    const char *row;  // "" for none
    char type;
  } cases[] = {
      {"LN", 1, 5, -3, -1, 2, "x0", 'G'},
      {"LOG", 1, 5, -3, -1, 3, "x0", 'G'},
      {"LNX", 1, 5, -3, -1, 13, "x0", 'G'},
      {"SQRT", 1, 4, -4, -1, 2, "x0", 'G'},
      {"ACOSH", 2, 5, 0, 0.5, 2, "x0 1 -", 'G'},
      {"ACOSH", 2, 5, 0, 0.5, 3, "x0 1 -", 'G'},
      {"ASIN", -0.5, 0.5, -3, -2, 2, "x0 -1 -", 'G'},
      {"ACOS", -0.5, 0.5, 1.5, 4, 2, "x0 1 -", 'L'},
      {"ATANH", -0.5, 0.5, -3, -2, 2, "x0 -1 -", 'G'},
      {"ATANH", -0.5, 0.5, 2, 3, 4, "x0 1 -", 'L'},
      {"ASIN", -0.5, 0.5, -3, -2, 3, "", 'G'},
  };
  for (const Case &c : cases) {
    const std::string where = std::string(c.op) + " level " + std::to_string(c.level);
    renew_model();
    load(std::string("x0 ") + c.op, c.lo, c.hi);
    ASSERT_EQ(first_pass(), 0) << where;
    vars().lower[0] = c.out_lo;
    vars().upper[0] = c.out_hi;
    vars().start[0] = 0.5 * (c.out_lo + c.out_hi);
    const int32_t before = rows()->num_rows;
    ASSERT_EQ(second_pass(c.level), 0) << where;
    if (*c.row == '\0') {
      EXPECT_EQ(rows()->num_rows, before) << where;
      continue;
    }
    ASSERT_EQ(rows()->num_rows, before + 1) << where;
    EXPECT_EQ(row(before), c.row) << where;
    EXPECT_EQ(rows()->row_type[before], c.type) << where;
    for (double t : {c.out_lo, 0.5 * (c.out_lo + c.out_hi), c.out_hi}) {
      const double value = row_value(before, {{0, t}});
      EXPECT_TRUE(c.type == 'G' ? value < 0 : value > 0) << where << " holds at " << t;
      // No point of the graph there: the function has no value at t.
      double f = 0;
      EXPECT_FALSE(value_of(std::string("x0 ") + c.op, t, &f) && std::fabs(f) < 1e29)
          << where << " has a value at " << t;
    }
  }
}

// The rows of one walk at `level` with no first pass before it (the expression is replaced by its
// variable, whose bounding rows are written at once), by type.
struct RowCounts {
  int g = 0, l = 0, e = 0;
};

TEST_F(SpecialRelaxTest, KnownCases) {
  struct Case {
    const char *row;
    double lo, hi;
    int level;
    const char *walked;  // the row after the walk
    int dependence;      // of its slot
    int g, l, e;         // rows written by type; -1 for any number above 0
  } cases[] = {
      // A sum in [0, 5] gets an operand variable of its own (a defining row); the raised lower
      // end of ln then carries no tangent (its slope) and no chord ('G').
      {"x0 x1 + LN", 0, 2.5, 2, "x4 NO_OP NO_OP NO_OP NO_OP", 1, 0, -1, 1},
      // The square root's steep end is moved in too: no chord.
      {"x0 SQRT", 0, 4, 2, "x3 NO_OP", 1, 0, -1, 0},
      {"x0 SQRT", 1, 1, 2, "1 NO_OP", 1, 0, 0, 0},   // exactly 1: the number, no variable
      {"x0 SQRT", 0, 0, 2, "0 NO_OP", 1, 0, 0, 0},   // exactly 0
      {"x0 ACOSH", 1, 1, 1, "0 NO_OP", 1, 0, 0, 0},  // acosh 1 = 0
      // e^x below 1e-9 is narrow but no point: a variable with its rows
      {"x0 EXP", -30, -25, 2, "x3 NO_OP", 1, -1, -1, 0},
      {"x0 EXP", 0, 2, 3, "x3 NO_OP", 1, 0, 0, 0},    // level 3 writes no row
      {"x0 EXP", 0, 2, 13, "x3 NO_OP", 1, 0, 0, 0},   // nor does 13
      {"x0 EXP", 70, 80, 2, "x3 NO_OP", 1, 0, 0, 0},  // every row past 1e29
      {"x0 COSH", 70, 80, 2, "x3 NO_OP", 1, 0, 0, 0},
      {"x0 TAN", 1, 2, 2, "x3 NO_OP", 1, 0, 0, 0},        // holds the pole pi/2
      {"x0 TAN", -0.5, 2.6, 2, "x3 NO_OP", 1, 0, 0, 0},   // 2.6 lies in the next branch
      {"x0 TAN", 0.1, 0.5, 2, "x3 NO_OP", 1, -1, 1, 0},   // convex: tangents below, chord above
      {"x0 SIN", 0.2, 3.0, 2, "x3 NO_OP", 1, 1, -1, 0},   // one concave piece
      {"x0 SIN", 3.3, 6.0, 2, "x3 NO_OP", 1, -1, 1, 0},   // one convex piece
      {"x0 COS", -0.5, 0.5, 2, "x3 NO_OP", 1, 1, -1, 0},  // concave around the peak at 0
      {"x0 LNX", 0.5, 3, 2, "x3 NO_OP", 1, -1, 1, 0},
      {"x0 LGM", 0.5, 3, 2, "x3 NO_OP", 1, -1, 1, 0},
      {"x0 ATAN", -5, 0, 2, "x3 NO_OP", 1, -1, 1, 0},  // U = 0 counts as the convex side
      {"x0 TANH", 0, 2, 2, "x3 NO_OP", 1, 1, -1, 0},
      // Unbounded operands are cut at +-ln 1e29 (+-sqrt 1e29 for the square): no chord.
      {"x0 EXP", -1e30, 1e30, 2, "x3 NO_OP", 1, -1, 0, 0},
      {"x0 SQR", -1e30, 1e30, 2, "x3 NO_OP", 1, -1, 0, 0},
      // The hyperbolic cosine is cut at the upper end only; cosh(-100) passes the limits.
      {"x0 COSH", -10, 100, 2, "x3 NO_OP", 1, -1, 0, 0},
      {"x0 COSH", -100, 10, 2, "x3 NO_OP", 1, -1, 0, 0},
      // log10 of a sum through 0 keeps its operand's bounds and gets no chord; a lone variable
      // is raised to 1e-10 and does.
      {"x0 x1 + LOG", -0.5, 50, 2, "x4 NO_OP NO_OP NO_OP NO_OP", 1, 0, -1, 1},
      {"x0 LOG", -1, 100, 2, "x3 NO_OP", 1, 1, -1, 0},
      // The inverse hyperbolic cosine from its domain's edge: no tangent at 1, the chord from
      // (1, 0); the inverse hyperbolic tangent clipped to [0.2, 1]: no chord to the infinite end.
      {"x0 ACOSH", 0.5, 10, 2, "x3 NO_OP", 1, 1, -1, 0},
      {"x0 ATANH", 0.2, 3, 2, "x3 NO_OP", 1, -1, 0, 0},
      {"x0 ASIN", -2, 0.5, 2, "x3 NO_OP", 1, -1, -1, 0},  // clipped: the two-branch rows
      {"x0 EXP", 2, 2, 2, "2 EXP", 0, 0, 0, 0},  // a fixed operand: the number, no variable
      {"x0 TAN", -0.5, 0.5, 2, "x3 NO_OP", 1, -1, -1, 0},  // across its inflection at 0
      // The sine over [0, 100]: the tangent at 0 and the chord from (30 pi + pi - 1, 1) above,
      // the chord to (pi + 1, -1) and the tangent at 100 below.
      {"x0 SIN", 0, 100, 2, "x3 NO_OP", 1, 2, 2, 0},
      // The cosine from past a trough to before the next: the chord between the ends is its one
      // lower row; over [3.8, 5] that chord is the upper row and the chord from 1.5 pi - 1 the
      // lower one.
      {"x0 COS", 3.5, 8.5, 2, "x3 NO_OP", 1, 1, 2, 0},
      {"x0 COS", 3.8, 5.0, 2, "x3 NO_OP", 1, 1, 1, 0},
  };
  for (const Case &c : cases) {
    const std::string where = std::string(c.row) + " on [" + std::to_string(c.lo) + ", " +
                              std::to_string(c.hi) + "] level " + std::to_string(c.level);
    renew_model();
    load(c.row, c.lo, c.hi);
    model->relax_base_rows = rows()->num_rows;
    const int32_t before = rows()->num_rows;
    ASSERT_EQ(walk(0, c.level), 0) << where;
    EXPECT_EQ(row(0), c.walked) << where;
    EXPECT_EQ(stack.dependence[0], c.dependence) << where;
    RowCounts n;
    for (int32_t r = before; r < rows()->num_rows; ++r)
      ++(rows()->row_type[r] == 'G' ? n.g : rows()->row_type[r] == 'L' ? n.l : n.e);
    const auto matches = [](int want, int got) { return want < 0 ? got > 0 : want == got; };
    EXPECT_TRUE(matches(c.g, n.g)) << where << ": " << n.g << " 'G' rows";
    EXPECT_TRUE(matches(c.l, n.l)) << where << ": " << n.l << " 'L' rows";
    EXPECT_TRUE(matches(c.e, n.e)) << where << ": " << n.e << " 'E' rows";
  }
}

// Ends that the rows treat on their own: the upper tangent of a logarithm bounded by exactly
// 1e10 lies at 1.1e10, the chord of the inverse hyperbolic cosine starts at (1, 0), and a clip
// to the domain leaves the operand's bounds alone.
TEST_F(SpecialRelaxTest, RowsAtSpecialEnds) {
  struct Case {
    const char *row;
    double lo, hi;
    char type;
    double x0, f0, x1, f1;  // a row of that type through both points (x1 = x0 for a tangent)
  } cases[] = {
      {"x0 LN", 1, 1e10, 'L', 1.1e10, std::log(1.1e10), 1.1e10, std::log(1.1e10)},
      {"x0 ACOSH", 0.5, 10, 'G', 1, 0, 10, std::acosh(10.0)},
  };
  for (const Case &c : cases) {
    renew_model();
    load(c.row, c.lo, c.hi);
    model->relax_base_rows = rows()->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << c.row;
    int found = 0;
    for (int32_t r = 1; r < rows()->num_rows; ++r)
      if (rows()->row_type[r] == c.type &&
          std::fabs(row_value(r, {{0, c.x0}, {3, c.f0}})) < 1e-9 * std::max(1.0, c.f0) &&
          std::fabs(row_value(r, {{0, c.x1}, {3, c.f1}})) < 1e-9 * std::max(1.0, c.f1))
        ++found;
    EXPECT_EQ(found, 1) << c.row;
  }
  renew_model();
  load("x0 ASIN", -2, 0.5);
  model->relax_base_rows = rows()->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(vars().lower[0], -2);
  EXPECT_EQ(vars().upper[0], 0.5);
}

// Under ZK_IPARAM_GOP_OPT_MODE 2 the half-line functions write their rows only for operand ends
// below the bound-size limit (1e10 + 1 by default); the absolute value never splits past it.
TEST_F(SpecialRelaxTest, BoundSizeLimitOfTheOptimizationMode) {
  struct Case {
    const char *row;
    double hi;
    int opt_mode;
    bool rows;
  } cases[] = {{"x0 LN", 2e10, 2, false},   {"x0 LN", 1e10, 2, true},
               {"x0 LN", 2e10, 1, true},    {"x0 ACOSH", 1e12, 2, false},
               {"x0 ACOSH", 1e12, 1, true}, {"x0 SQRT", 2e10, 2, false},
               {"x0 ABS", 2e10, 1, false}};
  for (const Case &c : cases) {
    renew_model();
    load(c.row, 1, c.hi);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_OPT_MODE, c.opt_mode), 0);
    model->relax_base_rows = rows()->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << c.row;
    EXPECT_EQ(rows()->num_rows > 1, c.rows) << c.row << ' ' << c.hi << ' ' << c.opt_mode;
  }
}

TEST_F(SpecialRelaxTest, LogarithmRaisesALoneVariablesLowerBound) {
  load("x0 LN", 0, 5);
  model->relax_base_rows = rows()->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(vars().lower[0], 1e-10);
  // The tangent at 1e-10 (slope 1e10) and the chord 'G' from there to 5.
  int chords = 0;
  for (int32_t r = 1; r < rows()->num_rows; ++r) {
    if (rows()->row_type[r] != 'G') continue;
    ++chords;
    EXPECT_NEAR(row_value(r, {{0, 1e-10}, {3, std::log(1e-10)}}), 0, 1e-11);
    EXPECT_NEAR(row_value(r, {{0, 5.0}, {3, std::log(5.0)}}), 0, 1e-11);
  }
  EXPECT_EQ(chords, 1);
  for (int w : parse_code("x0 LN x3 -", nullptr)) ASSERT_EQ(linearz_push_word(rows(), w), 0);
  ASSERT_EQ(linearz_end_row(rows(), 'E'), 0);
  EXPECT_EQ(relaxation_oracle::check_rows(model, kOwnVars, 1, 40, 3), "");
}

// x ln x and x log10 x have the value 0 at 0: over operand boxes from 0 the operand keeps 0 (a
// lone variable, an integer one too, keeps its lower bound 0), and at the graph's points at 0
// and just above it every variable lies within its bounds and every row holds, so no steep
// tangent at 0 cuts off its neighbourhood and the chord starts at (0, 0); a box tolerance of 0
// moves no tangent onto 0 either.
TEST_F(SpecialRelaxTest, EntropyProductsKeepTheOperandValueZero) {
  const double near_zero[] = {0, 1e-12, 5e-11, 1e-8, 1e-4};
  for (const char *op : {"LNX", "LOGX"}) {
    for (const char *operand : {"x0", "x2", "x0 x1 +"}) {
      const bool integer = std::string(operand) == "x2";
      for (double hi : {1e-3, 0.5, 1.0, 3.0, 1e3}) {
        const bool no_boxtol = hi == 3.0;
        const std::string where = std::string(operand) + " " + op + " on [0, " +
                                  std::to_string(hi) + "]" + (no_boxtol ? " box tolerance 0" : "");
        renew_model();
        load(std::string(operand) + " " + op, 0, hi);
        if (no_boxtol) {
          ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BOXTOL, 0), 0);
        }
        ASSERT_EQ(first_pass(), 0) << where;
        keep_definitions();
        ASSERT_EQ(second_pass(2), 0) << where;
        ASSERT_EQ(linearz_compact_list(rows()), 0);
        for (int j = 0; j < kOwnVars; ++j) {
          EXPECT_EQ(vars().lower[j], 0) << where << " x" << j;
          EXPECT_EQ(vars().upper[j], hi) << where << " x" << j;
        }
        std::vector<double> points(std::begin(near_zero), std::end(near_zero));
        points.push_back(hi);
        for (double t : points) {
          if (t > hi || (integer && t != std::floor(t))) continue;
          std::vector<double> x(static_cast<size_t>(vars().count), 0.0);
          std::fill(x.begin(), x.begin() + kOwnVars, t);
          ASSERT_TRUE(relaxation_oracle::set_auxiliaries(model, &x)) << where << " at " << t;
          EXPECT_TRUE(relaxation_oracle::within_bounds(model, x)) << where << " at " << t;
          double value = 0;
          EXPECT_EQ(relaxation_oracle::violated_row(model, 1, x, &value), -1)
              << where << " at " << t << ": " << value;
        }
        EXPECT_EQ(relaxation_oracle::check_rows(model, kOwnVars, 1, 30, 17), "") << where;
      }
    }
  }
}

TEST_F(SpecialRelaxTest, SquareAndAbsoluteValueOfAnIntegerAreIntegral) {
  struct Case {
    const char *row;
    double lo, hi;
    double v_lo, v_hi;
    char type;
  } cases[] = {{"x2 SQR", -3, 2, 0, 9, 'I'},
               {"x2 ABS", -3, 2, 0, 3, 'I'},
               {"x2 ABS", 0, 1, 0, 1, 'B'},
               {"x0 SQR", -3, 2, 0, 9, 'C'}};
  for (const Case &c : cases) {
    renew_model();
    load(c.row, c.lo, c.hi);
    ASSERT_EQ(first_pass(), 0) << c.row;
    EXPECT_NEAR(vars().lower[3], c.v_lo, 1e-12) << c.row;
    EXPECT_NEAR(vars().upper[3], c.v_hi, 1e-12) << c.row;
    EXPECT_EQ(vars().types[3], c.type) << c.row;
  }
}

// |x| over [-3, 5]: b, p+ in [0, 5], p- in [0, 3] and the four rows of the exact split.
TEST_F(SpecialRelaxTest, AbsoluteValueSplitsExactly) {
  load("x0 ABS", -3, 5);
  model->relax_base_rows = rows()->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  ASSERT_EQ(vars().count, 7);
  EXPECT_EQ(vars().types[4], 'B');
  EXPECT_EQ(vars().lower[5], 0);
  EXPECT_EQ(vars().upper[5], 5);
  EXPECT_EQ(vars().lower[6], 0);
  EXPECT_EQ(vars().upper[6], 3);
  ASSERT_EQ(rows()->num_rows, 5);
  const char *expected[] = {"x3 x5 - x6 -", "x5 5 x4 * -", "x6 3 - 3 x4 * +", "x0 x5 - x6 +"};
  const char types[] = {'E', 'L', 'L', 'E'};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(row(k + 1), expected[k]);
    EXPECT_EQ(rows()->row_type[k + 1], types[k]);
  }
  // An operand end beyond the bound-size limit: no split at all.
  renew_model();
  load("x0 ABS", -1, 2e10);
  model->relax_base_rows = rows()->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(rows()->num_rows, 1);
}

// The sine over [2, 4]: the upper chords through (pi - 1, 1) and the lower chord to
// (pi + 1, -1), since neither chord between the ends passes the slope tests.
TEST_F(SpecialRelaxTest, SineRowsFromBothEnds) {
  load("x0 SIN", 2, 4);
  model->relax_base_rows = rows()->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  ASSERT_EQ(rows()->num_rows, 4);
  const double pi = 3.141592653589793;
  struct Chord {
    char type;
    double x0, f0, x1, f1;
  } chords[] = {{'L', pi - 1, 1, 4, std::sin(4.0)},
                {'L', 2, std::sin(2.0), pi - 1, 1},
                {'G', 2, std::sin(2.0), pi + 1, -1}};
  for (int k = 0; k < 3; ++k) {
    const Chord &c = chords[k];
    EXPECT_EQ(rows()->row_type[k + 1], c.type) << k;
    EXPECT_NEAR(row_value(k + 1, {{0, c.x0}, {3, c.f0}}), 0, 1e-12) << k;
    EXPECT_NEAR(row_value(k + 1, {{0, c.x1}, {3, c.f1}}), 0, 1e-12) << k;
  }
}

// The cosine from the rising quarter before its peak to past the next trough's quarter: the
// lower chord to the point of height -1 one unit inside the descending quarter.
TEST_F(SpecialRelaxTest, CosineLowerChordFromTheQuarterBeforeAPeak) {
  load("x0 COS", 5, 9.6);
  model->relax_base_rows = rows()->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  int chords = 0;
  for (int32_t r = 1; r < rows()->num_rows; ++r)
    if (rows()->row_type[r] == 'G' &&
        std::fabs(row_value(r, {{0, 5.0}, {3, std::cos(5.0)}})) < 1e-12 &&
        std::fabs(row_value(r, {{0, 8.853981633974483}, {3, -1.0}})) < 1e-12)
      ++chords;
  EXPECT_EQ(chords, 1);
  for (int w : parse_code("x0 COS x3 -", nullptr)) ASSERT_EQ(linearz_push_word(rows(), w), 0);
  ASSERT_EQ(linearz_end_row(rows(), 'E'), 0);
  EXPECT_EQ(relaxation_oracle::check_rows(model, kOwnVars, 1, 200, 5), "");
}

// An expression defined earlier is its variable again: no second defining row at level 1, a
// second set of bounding rows at level 2. The rows a walk appends carry the walked row's flags.
TEST_F(SpecialRelaxTest, EarlierDefinitionsAreReused) {
  CodeModel m;
  m.num_vars = kOwnVars;
  m.lower.assign(kOwnVars, 0);
  m.upper.assign(kOwnVars, 2);
  m.start.assign(kOwnVars, 1);
  m.var_types = "CCI";
  m.objective(parse_code("x0", &m.numbers));
  for (const char *text : {"x0 EXP", "x0 EXP 1 +", "x0 EXP 2 +"})
    m.constraint('L', parse_code(text, &m.numbers));
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, kNoLinearization), 0);
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(convexr_stack_init(&stack), 0);
  model->relax_base_rows = rows()->num_rows;
  ASSERT_EQ(walk(0, 1), 0);
  ASSERT_EQ(walk(1, 1), 0);
  EXPECT_EQ(rows()->num_rows, 4);  // one defining row
  EXPECT_EQ(row(1), "x3 NO_OP 1 +");
  rows()->row_flags[2] = 0x8;
  ASSERT_EQ(walk(2, 2), 0);
  EXPECT_EQ(row(2), "x3 NO_OP 2 +");
  EXPECT_EQ(vars().count, 4);
  ASSERT_GT(rows()->num_rows, 5);
  for (int32_t r = 4; r < rows()->num_rows; ++r) EXPECT_EQ(rows()->row_flags[r] & 0x8, 0x8) << r;
}

// An allocation refused anywhere in a routine ends it with 2001 and the counts of variables,
// auxiliaries and rows as they were when it began; then the same walk succeeds.
TEST_F(SpecialRelaxTest, CountsPutBackWhenMemoryRunsOut) {
  for (const char *text : {"x0 x1 + EXP", "x0 x1 + LN", "x0 ABS", "x0 x1 + SIN", "x0 ASIN"}) {
    for (int level : {1, 2}) {
      int refused = 0;
      for (int nth = 1; nth < 400; ++nth) {
        renew_model();
        load(text, 0.25, 0.5);
        if (level == 2) {
          ASSERT_EQ(first_pass(), 0);
        } else {
          model->relax_base_rows = rows()->num_rows;
        }
        // No room to spare: every append has to grow its array.
        vars().capacity = vars().count;
        rows()->code_capacity = rows()->code_len;
        rows()->row_capacity = rows()->num_rows;
        const int32_t count = vars().count, aux = vars().num_aux, num_rows = rows()->num_rows;
        const std::vector<double> start(vars().start, vars().start + count);
        int rc = 0;
        {
          const RefusingHeap heap(nth);
          rc = level == 1 ? walk(0, 1) : second_pass(2);
        }
        if (rc == 0) break;
        ++refused;
        EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY) << text << ' ' << nth;
        EXPECT_EQ(vars().count, count) << text << ' ' << nth;
        EXPECT_EQ(vars().num_aux, aux) << text << ' ' << nth;
        EXPECT_EQ(rows()->num_rows, num_rows) << text << ' ' << nth;
        // The evaluations moved no start value for good, however they ended.
        EXPECT_EQ(std::vector<double>(vars().start, vars().start + count), start) << text;
      }
      EXPECT_GT(refused, 0) << text << " level " << level;
    }
  }
}

}  // namespace
