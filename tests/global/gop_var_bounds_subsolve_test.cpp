// The bounds of a defined variable by a global sub-solve: the answer always lies inside the
// interval passed in (0 is a bound, not "no bound") and holds every value the definition takes
// over the variable table's box (random boxes through 0, negative, wide, narrow and integer,
// every variable the definition reads free over its range), the model is left as it was, and
// the errors: a variable outside the table, one without a definition, a spent time limit. The
// interpreter's interval mode -3 reaches it for a defined variable raised to the power 1, and the
// global search's first pass over a model asks for it.
#include "global/gop_var_bounds_subsolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_ops.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/propagation_oracle.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

constexpr int kOwn = 3;  // x0, x1, x2 the model's own variables; the auxiliaries follow

// A model as the global search's atomic model holds it: the own variables x0..x2, one own row,
// then one definition row "expression - x<k> = 0" per auxiliary x3, x4, ..., and the marks of
// the definitions on the constraint list. x5 is an auxiliary without a definition row.
struct DefinedBoundsTest : NlpModelFixture {
  void load(const std::vector<std::string> &definitions, const std::vector<double> &lower,
            const std::vector<double> &upper, const std::string &types = "CCC",
            const std::vector<double> &start = {0, 0, 0}) {
    fresh();
    CodeModel m;
    m.num_vars = kOwn + 3;
    m.var_types = types + "CCC";
    m.lower = lower;
    m.upper = upper;
    m.start = start;
    for (int k = 0; k < 3; ++k) {
      m.lower.push_back(-1e30);
      m.upper.push_back(1e30);
      m.start.push_back(0);
    }
    m.objective(parse_code("x0", &m.numbers));
    m.constraint('L', parse_code("x0 x1 + 1e6 -", &m.numbers));
    for (size_t k = 0; k < definitions.size(); ++k)
      m.constraint('E',
                   parse_code(definitions[k] + " x" + std::to_string(kOwn + k) + " -", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    InstructionList *rows = model->nlp_code->lists[1];
    ASSERT_EQ(rows->num_rows, 1 + static_cast<int>(definitions.size()));
    rows->first_def_var = rows->relax_first_aux = kOwn;
    rows->relax_count = 1;
  }
  NlpVarTable &vars() const { return model->nlp_code->vars; }
  // Definition row k's expression over the table: its interval (mode 3) and its value at p.
  void definition_range(int k, double *lo, double *hi) const {
    const InstructionList *rows = model->nlp_code->lists[1];
    double value = 0;
    ASSERT_EQ(executenlp_run(model, 3, 1, -1, 0, rows->row_begin[1 + k], rows->row_end[1 + k] - 3,
                             vars().start, vars().lower, vars().upper, &value, nullptr, lo, hi),
              0);
  }
  bool definition_value(int k, const std::vector<double> &p, double *value) const {
    const InstructionList *rows = model->nlp_code->lists[1];
    std::vector<double> point(vars().start, vars().start + vars().count);
    std::copy(p.begin(), p.end(), point.begin());
    const int rc =
        executenlp_run(model, 1, 1, -1, 0, rows->row_begin[1 + k], rows->row_end[1 + k] - 3,
                       point.data(), nullptr, nullptr, value, nullptr, nullptr, nullptr);
    return rc == 0 && std::fabs(*value) < 1e30;
  }
  int bounds(int v, double *lo, double *hi) {
    return linearz_var_bounds_by_subsolve(model, v, lo, hi, kEdits);
  }
};

// The answer never leaves the interval passed in, whose ends are bounds also when they are 0;
// infinite ends stay infinite and ask for no sub-solve.
TEST_F(DefinedBoundsTest, AnswerNeverLeavesTheIncomingInterval) {
  load({"x0 x0 * 2 x0 * -"}, {0, 0, 0}, {3, 1, 1});
  const double cases[][2] = {{-10, 10}, {0, 5}, {-5, 0}, {-1, 3}, {-1e30, 1e30}, {0, 1e30}};
  for (const auto &c : cases) {
    double lo = c[0], hi = c[1];
    ASSERT_EQ(bounds(kOwn, &lo, &hi), 0) << c[0] << " " << c[1];
    EXPECT_GE(lo, c[0]) << c[0] << " " << c[1];
    EXPECT_LE(hi, c[1]) << c[0] << " " << c[1];
    EXPECT_LE(lo, hi) << c[0] << " " << c[1];
  }
  double lo = -1e30, hi = 1e30;
  ASSERT_EQ(bounds(kOwn, &lo, &hi), 0);
  EXPECT_EQ(lo, -1e30);
  EXPECT_EQ(hi, 1e30);
}

// v = x0^2 - 2 x0 over x0 in [0, 3] takes [-1, 3], all of it inside every interval that holds
// it: the maximum lies at the end of the box away from the start, where a local solve stops.
TEST_F(DefinedBoundsTest, AnswerHoldsTheWholeRange) {
  load({"x0 x0 * 2 x0 * -"}, {0, 0, 0}, {3, 1, 1});
  const double cases[][2] = {{-10, 10}, {0, 5}, {-5, 0}, {-1, 3}};
  for (const auto &c : cases) {
    double lo = c[0], hi = c[1];
    ASSERT_EQ(bounds(kOwn, &lo, &hi), 0) << c[0] << " " << c[1];
    EXPECT_LE(lo, std::max(c[0], -1.0)) << c[0] << " " << c[1];
    EXPECT_GE(hi, std::min(c[1], 3.0)) << c[0] << " " << c[1];
  }
}

// Every value the definition takes over the box lies inside the answer: a random box of the
// oracle's shapes per definition (integer variables for every second definition), the interval of
// interval arithmetic passed in as the interpreter passes it, points sampled at the corners and
// inside. Each box's model gets one second: a sub-solve over a wide box spends seconds in its
// local solves, and a run stopped by the time keeps its bounds valid all the same (the call then
// ends with 2017 once the time is spent before a solve).
TEST_F(DefinedBoundsTest, EveryValueOverRandomBoxesStaysInside) {
  const std::vector<std::string> definitions = {
      "x0 x0 * 2 x0 * -",          // quadratic, its minimum inside
      "x0 x1 *",                   // read only in a product
      "x0 4 ^ 3 x0 2 ^ * - x0 +",  // two minima
      "x0 EXP x1 x2 * -",          // exponential and a product
  };
  std::mt19937_64 rng(20260);
  for (size_t d = 0; d < definitions.size(); ++d) {
    const bool integer = d % 2 == 1;
    propagation_oracle::Box box;
    for (int j = 0; j < kOwn; ++j) {
      double lo = 0, hi = 0;
      propagation_oracle::random_interval(&rng, integer, &lo, &hi);
      box.lower.push_back(lo);
      box.upper.push_back(hi);
      box.types.push_back(integer ? 'I' : 'C');
    }
    // The starts lie in the basin of the two-minimum function's upper minimum.
    const std::vector<double> start = {std::clamp(1.2, box.lower[0], box.upper[0]), box.lower[1],
                                       box.upper[2]};
    load({definitions[d]}, box.lower, box.upper, std::string(box.types.begin(), box.types.end()),
         start);
    double lo = 0, hi = 0;
    definition_range(0, &lo, &hi);
    std::ostringstream where;
    where.precision(17);
    where << definitions[d] << " over";
    for (int j = 0; j < kOwn; ++j) where << " [" << box.lower[j] << ", " << box.upper[j] << "]";
    where << " from [" << lo << ", " << hi << "]";
    const double in_lo = lo, in_hi = hi;
    *model->time_limit = 1;
    const int rc = bounds(kOwn, &lo, &hi);
    ASSERT_TRUE(rc == 0 || rc == ZKERR_TIME_LIMIT) << rc << " " << where.str();
    where << " to [" << lo << ", " << hi << "]";
    EXPECT_GE(lo, in_lo) << where.str();
    EXPECT_LE(hi, in_hi) << where.str();
    for (const auto &p : propagation_oracle::sample_points(box, 60, &rng)) {
      double value = 0;
      if (!definition_value(0, p, &value)) continue;
      EXPECT_GE(value, lo) << where.str() << " at " << p[0] << " " << p[1] << " " << p[2];
      EXPECT_LE(value, hi) << where.str() << " at " << p[0] << " " << p[1] << " " << p[2];
    }
  }
}

// A definition that reads another auxiliary is expanded down to the own variables.
TEST_F(DefinedBoundsTest, NestedDefinitionsAreExpanded) {
  load({"x0 x1 +", "x3 x3 * x2 -"}, {-1, -1, 0}, {1, 1, 2});
  double lo = -100, hi = 100;
  ASSERT_EQ(bounds(kOwn + 1, &lo, &hi), 0);
  EXPECT_LE(lo, -2);  // (x0 + x1)^2 - x2 takes [-2, 4]
  EXPECT_GE(hi, 4);
  EXPECT_GE(lo, -100);
  EXPECT_LE(hi, 100);
}

// The call works on a sub-model of its own: the model's code, numbers, rows and table are as they
// were (a definition with a repeated factor writes a power, whose exponent is a new number).
TEST_F(DefinedBoundsTest, TheModelIsLeftAsItWas) {
  load({"x0 x0 * x0 * x1 +"}, {-1, 0, 0}, {2, 1, 1});
  const InstructionList *rows = model->nlp_code->lists[1];
  const std::vector<int32_t> code(rows->code, rows->code + rows->code_len);
  const int32_t numbers = model->nlp_code->numbers.count;
  const std::vector<double> lower(vars().lower, vars().lower + vars().count);
  const std::vector<double> upper(vars().upper, vars().upper + vars().count);
  const std::string types(vars().types, vars().count);
  const int32_t cols = model->num_cols;
  double lo = -50, hi = 50;
  ASSERT_EQ(bounds(kOwn, &lo, &hi), 0);
  EXPECT_LE(lo, -1);  // x0^3 + x1 takes [-1, 9]
  EXPECT_GE(hi, 9);
  EXPECT_EQ(std::vector<int32_t>(rows->code, rows->code + rows->code_len), code);
  EXPECT_EQ(model->nlp_code->numbers.count, numbers);
  EXPECT_EQ(std::vector<double>(vars().lower, vars().lower + vars().count), lower);
  EXPECT_EQ(std::vector<double>(vars().upper, vars().upper + vars().count), upper);
  EXPECT_EQ(std::string(vars().types, vars().count), types);
  EXPECT_EQ(model->num_cols, cols);
}

TEST_F(DefinedBoundsTest, Errors) {
  load({"x0 x0 *"}, {0, 0, 0}, {2, 1, 1});
  struct Case {
    const char *name;
    int v;
    double lo, hi;
    double out_lo, out_hi;
  } cases[] = {
      {"negative variable", -1, -1, 1, 0, 0},
      {"variable beyond the table", kOwn + 3, -1, 1, 0, 0},
      {"auxiliary without a definition", kOwn + 2, -1, 1, -1, 1},
      {"own variable", 0, -1, 1, -1, 1},
      {"crossed interval", kOwn, 2, 1, 2, 1},
  };
  for (const Case &c : cases) {
    double lo = c.lo, hi = c.hi;
    EXPECT_EQ(bounds(c.v, &lo, &hi), ZKERR_INTERNAL_ERROR) << c.name;
    EXPECT_EQ(lo, c.out_lo) << c.name;
    EXPECT_EQ(hi, c.out_hi) << c.name;
  }
  // Without the list's first defined variable there is no definition to expand.
  model->nlp_code->lists[1]->first_def_var = -1;
  double lo = -1, hi = 1;
  EXPECT_EQ(bounds(kOwn, &lo, &hi), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 1);
}

// x0^2 over [0, 2] never reaches [-3, -2]: the sub-solve either proves it (2015 with the
// pair crossed) or proves nothing, and then the interval stays.
TEST_F(DefinedBoundsTest, DefinitionOutsideTheIntervalIsNeverNarrowedToAPoint) {
  load({"x0 x0 *"}, {0, 0, 0}, {2, 1, 1});
  double lo = -3, hi = -2;
  const int rc = bounds(kOwn, &lo, &hi);
  if (rc == 0) {
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, -2);
  } else {
    EXPECT_EQ(rc, ZKERR_INTERNAL_ERROR);
    EXPECT_GT(lo, hi);
  }
}

TEST_F(DefinedBoundsTest, SpentTimeLimitEndsBeforeTheFirstSolve) {
  load({"x0 x0 *"}, {0, 0, 0}, {2, 1, 1});
  *model->time_limit = 0;
  double lo = -1, hi = 10;
  EXPECT_EQ(bounds(kOwn, &lo, &hi), ZKERR_TIME_LIMIT);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 10);
}

// Mode -3 of the interpreter narrows a defined variable raised to the power 1 by the sub-solve
// the library installs with its environment; mode 3 does not.
TEST_F(DefinedBoundsTest, IntervalModeMinus3NarrowsThePowerOfADefinedVariable) {
  load({"x0 x0 * 2 x0 * -", "x3 @-6 ^"}, {0, 0, 0}, {3, 1, 1});
  vars().lower[kOwn] = -6;  // what interval arithmetic gives the definition
  vars().upper[kOwn] = 9;
  const InstructionList *rows = model->nlp_code->lists[1];
  const int32_t begin = rows->row_begin[2], end = rows->row_end[2] - 3;
  double value = 0, lo3 = 0, hi3 = 0, lo = 0, hi = 0;
  ASSERT_EQ(executenlp_run(model, 3, 1, -1, 0, begin, end, vars().start, vars().lower, vars().upper,
                           &value, nullptr, &lo3, &hi3),
            0);
  EXPECT_LE(lo3, -6);
  EXPECT_GE(hi3, 9);
  ASSERT_EQ(executenlp_run(model, -3, 1, -1, 0, begin, end, vars().start, vars().lower,
                           vars().upper, &value, nullptr, &lo, &hi),
            0);
  EXPECT_GE(lo, lo3);
  EXPECT_LE(hi, hi3);
  EXPECT_LE(lo, -1);
}

// Counts the calls of the installed bound sub-solve while it is in place.
class CountingSubsolve {
 public:
  CountingSubsolve() : inner_(executenlp_bounds_subsolve()) {
    installed_ = this;
    executenlp_set_bounds_subsolve(count);
  }
  ~CountingSubsolve() {
    executenlp_set_bounds_subsolve(inner_);
    installed_ = nullptr;
  }
  int calls() const { return calls_; }

 private:
  static int count(SolverModel *model, int v, double *lower, double *upper) {
    ++installed_->calls_;
    return installed_->inner_(model, v, lower, upper);
  }
  static inline CountingSubsolve *installed_ = nullptr;
  VarBoundsSubsolve inner_;
  int calls_ = 0;
};

using SearchAsksTest = NlpModelFixture;

// The global search marks its atomic model's definitions: on the first pass over the entry
// model's box, the power 1 that closes a rewritten polynomial asks for the bounds of the
// polynomial's variable by a sub-solve, and the search still proves the optimum
// (x^3 - 3x over [-2, 2]: -2).
TEST_F(SearchAsksTest, TheSearchAsksForTheBoundsOfARewrittenPolynomial) {
  read_global_file("odd_power.mpi");
  CountingSubsolve counter;
  int status = -1;
  ASSERT_EQ(ZKsolveGOP(model, &status), 0);
  EXPECT_GE(counter.calls(), 1);
  EXPECT_EQ(status, kSolStatusOptimal);
  ASSERT_NE(model->gop_solution, nullptr);
  EXPECT_NEAR(model->gop_solution->obj, -2, 1e-6);
}

}  // namespace
