// The outer-approximation cut walk and its rules: which operators get a cut at which trial
// points (the family of convex and concave functions, the trigonometric pieces, quotients,
// powers and the Erlang delay probability), the refusals of the walk, the flags of the cut rows,
// and the validity oracle: over random boxes (0, negative, wide and narrow ranges, integer
// variables) and random trial points no cut cuts off a point of the operator's graph.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexc_cuts.h"
#include "nlp/convexr_dispatch.h"
#include "nlp/linearz_bound_rows.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/propagation_oracle.h"
#include "tests/support/relaxation_oracle.h"

namespace {

const NlpRowEdits kEdits{&ZKaddConstraints};
constexpr int kOwnVars = 2;  // x0 and x1, the operands; x2 is the auxiliary y
constexpr int kNoLinearization = 1;

// The relaxed model is its own LP model here: the cuts join its rows, so that the oracle sees
// them beside the defining row.
struct CutWalkTest : NlpModelFixture {
  // Row 0 is linear; row 1 defines x2 as `expression` (a text of code_text.h in x0 and x1).
  void load(const std::string &expression, double lo0, double hi0, double lo1 = 1, double hi1 = 2,
            const std::string &types = "CCC") {
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    CodeModel m;
    m.num_vars = 3;
    m.lower = {lo0, lo1, -1e30};
    m.upper = {hi0, hi1, 1e30};
    m.start = {0.5 * (lo0 + hi0), 0.5 * (lo1 + hi1), 0};
    m.var_types = types;
    m.objective(parse_code("x2", &m.numbers));
    m.constraint('L', parse_code("x0 x1 +", &m.numbers));
    m.constraint('E', parse_code(expression + " x2 -", &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, kNoLinearization), 0);
    ASSERT_EQ(m.load(model), 0);
  }
  InstructionList *rows() const { return model->nlp_code->lists[1]; }
  NlpVarTable &vars() const { return model->nlp_code->vars; }
  // Cuts at the trial point (x0, x1, y) with x0 and x1 at `previous` before.
  int cut(double x0, double x1, double y, double previous = 0, int extra = 0) {
    trial = {x0, x1, y};
    const std::vector<double> before = {previous, previous, 0};
    first_cut = rows()->num_rows;
    lp_rows = model->num_rows;
    return convexc_cut_rows(kEdits, model, model, trial.data(), before.data(), extra);
  }
  int cuts() const { return rows()->num_rows - first_cut; }
  char cut_type(int k = 0) const { return rows()->row_type[first_cut + k]; }

  std::vector<double> trial;
  int32_t first_cut = 0, lp_rows = 0;
};

TEST_F(CutWalkTest, CutsOfTheRulesAtTheirTrialPoints) {
  const struct {
    const char *expression;
    double lo0, hi0, x0, y, previous;
    int cuts;
    char type;
  } cases[] = {
      {"x0 ABS", -2, 3, 1, 0.5, 0, 1, 'G'},      // below |x|: a tangent from below
      {"x0 ABS", -2, 3, 1, 1.5, 0, 0, ' '},      // above it already
      {"x0 ABS", -2, 3, 1, 0.5, 1, 0, ' '},      // x has not moved since the last pass
      {"x0 SQRT", 0, 4, 1, 2, 0, 1, 'L'},        // above sqrt(x): a tangent from above
      {"x0 SQRT", 0, 4, 1, 0.5, 0, 0, ' '},      // below it
      {"5 EXP", 0, 4, 1, 0, 0, 0, ' '},          // a constant operand
      {"x0 x1 + EXP", 0, 4, 1, 0, 0, 0, ' '},    // an operand that is no single variable
      {"x0 LGM", -1, 3, 1, -5, 0, 0, ' '},       // log-gamma over a range reaching below 0
      {"x0 LGM", 0.5, 3, 1, -5, 0, 1, 'G'},      // ... and over a positive one
      {"x0 SIN", 0.5, 2.5, 1, 1, 0, 1, 'L'},     // one concave piece
      {"x0 SIN", 0.2, 4, 1, 1, 0, 1, 'L'},       // mixed: the concave piece of 1
      {"x0 SIN", 0.2, 4, 3.5, -1, 0, 0, ' '},    // mixed: the chord ends the rule
      {"x0 SIN", -1, 1, 0.5, 1, 0, 0, ' '},      // across 0: no piece reaches the trial point
      {"x0 SIN", -1, 1, -0.5, -1, 0, 0, ' '},    //
      {"x0 COS", -1, 1, 0.5, 1, 0, 1, 'L'},      // one concave piece of the cosine
      {"x0 COS", 2, 4, 3, -1.5, 0, 1, 'G'},      // its convex piece
      {"x0 TAN", -0.5, 0.5, 0.2, 1, 0, 0, ' '},  // across 0
      {"x0 TAN", 0.1, 1.2, 0.5, 0, 0, 1, 'G'},   // convex
      {"3 x0 /", 1, 4, 2, 1, 0, 1, 'G'},         // 3 / x above y
      {"3 x0 /", 1, 4, 2, 2, 0, 0, ' '},         //
      {"x0 x1 /", -1, 2, 1, 5, 0, 0, ' '},       // a numerator range through 0
      {"x0 x1 /", 1, 2, 1.5, 0, 0, 1, 'G'},      // the underestimator of n / m
      {"x0 2 ^", -2, 3, 1, 0, 0, 1, 'G'},        // even power
      {"x0 3 ^", -2, 3, 1, 0, 0, 0, ' '},        // odd power across 0
      {"x0 3 ^", -3, -1, -2, 0, 0, 1, 'L'},      // odd power of a negative base
      {"x0 0.5 ^", 1, 4, 2, 2, 0, 1, 'L'},       // root
      {"2 x0 ^", 0, 3, 1, 0, 0, 1, 'G'},         // exponential
      {"-2 x0 ^", 0, 3, 1, 0, 0, 0, ' '},        // of a negative base
      {"x0 5 PEB", 1, 4, 3, 0, 0, 1, 'G'},       // load below the server count
      {"x0 5 PEB", 1, 8, 3, 0, 0, 0, ' '},       // load range past it
      {"2 x0 PEB", 2, 10, 4.3, 0, 0, 1, 'G'},    // whole servers: the chord through 4 and 5
      {"2 x0 PEB", 2, 10, 2.5, 0, 0, 0, ' '},    // too close to the lower bound
      {"2 x0 PEB", 1, 10, 4.3, 0, 0, 0, ' '},    // a server range that reaches below the load
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " on [" + std::to_string(c.lo0) + ", " +
                 std::to_string(c.hi0) + "] at " + std::to_string(c.x0) + ", y " +
                 std::to_string(c.y));
    const bool servers = std::string(c.expression) == "2 x0 PEB";
    load(c.expression, c.lo0, c.hi0, 1, 2, servers ? "ICC" : "CCC");
    ASSERT_EQ(cut(c.x0, 1.5, c.y, c.previous), 0);
    ASSERT_EQ(cuts(), c.cuts);
    if (c.cuts == 0) continue;
    EXPECT_EQ(cut_type(), c.type);
    EXPECT_EQ(relaxation_oracle::check_rows(model, kOwnVars, first_cut, 200, 3), "");
  }
}

TEST_F(CutWalkTest, TangentCutsArePairedWithLpRowsAndTakeTheWalkedRowsFlags) {
  load("x0 EXP", -1, 2);
  rows()->row_flags[1] = 0x4;
  ASSERT_EQ(cut(1, 1.5, 0), 0);
  ASSERT_EQ(cuts(), 1);
  EXPECT_EQ(model->num_rows, lp_rows + 1);
  EXPECT_EQ(rows()->row_flags[first_cut], 0x4);
  // The spread tangents come with extra 1.
  ASSERT_EQ(cut(0.5, 1.5, -1, 1, 1), 0);
  EXPECT_GT(cuts(), 1);
  EXPECT_EQ(model->num_rows, lp_rows + cuts());
  EXPECT_EQ(relaxation_oracle::check_rows(model, kOwnVars, 2, 200, 4), "");
}

TEST_F(CutWalkTest, TheWalkRefusesModelsAndRowsItCannotRead) {
  std::vector<double> point(3, 0.0);
  EXPECT_EQ(convexc_cut_rows(kEdits, model, model, point.data(), point.data(), 0),
            ZKERR_INSTRUCT_NOT_LOADED);
  const struct {
    int32_t at;  // offset in the defining row "x0 x1 + EXP x2 -"
    int32_t word;
  } patches[] = {{4, EP_NO_OP}, {4, 999}};  // two slots left; a word that is no opcode
  for (const auto &p : patches) {
    SCOPED_TRACE(p.word);
    load("x0 x1 + EXP", 0, 1);
    rows()->code[rows()->row_begin[1] + p.at] = p.word;
    EXPECT_EQ(cut(0.5, 1.5, 0), ZKERR_INSTRUCT_SYNTAX_ERROR);
  }
  load("x0 EXP", 0, 1);
  RelaxStack stack;
  ASSERT_EQ(convexr_stack_init(&stack), 0);
  EXPECT_EQ(
      convexc_cut_expr(kEdits, model, model, point.data(), point.data(), 1, -1, &stack, -1, 0),
      ZKERR_INSTRUCT_SYNTAX_ERROR);
  convexr_stack_free(&stack);
}

TEST_F(CutWalkTest, RowsThatDefineNoAuxiliaryOfTheOperatorGetNoCut) {
  const struct {
    int32_t at, word;
  } patches[] = {{4, 7}, {5, EP_PLUS}};  // y beyond the variables; "+ y" in place of "- y"
  for (const auto &p : patches) {
    load("x0 EXP", -1, 2);
    rows()->code[rows()->row_begin[1] + p.at] = p.word;
    ASSERT_EQ(cut(1, 1.5, 0), 0);
    EXPECT_EQ(cuts(), 0);
  }
}

// The server-count operand of an Erlang delay expression (-1 for the other expressions).
int server_operand(const std::string &expression) {
  if (expression == "x0 x1 PEB") return 1;
  return expression == "1.5 x0 PEB" ? 0 : -1;
}

// Random boxes, trial points and auxiliary values for every operator with a rule: the cuts,
// spread tangents and integer chords of each pass hold at every sampled point of the graph.
TEST_F(CutWalkTest, CutsNeverCutOffAPointOfTheGraph) {
  const char *expressions[] = {
      "x0 ABS", "x0 EXP",   "x0 SQR",   "x0 COSH",   "x0 LNX",     "x0 LOGX",
      "x0 LGM", "x0 PSL",   "x0 SQRT",  "x0 LN",     "x0 LOG",     "x0 ACOSH",
      "x0 SIN", "x0 COS",   "x0 TAN",   "3 x0 /",    "-2 x0 /",    "x0 x1 /",
      "x0 2 ^", "x0 3 ^",   "x0 -1 ^",  "x0 -2 ^",   "x0 0.5 ^",   "x0 1.5 ^",
      "2 x0 ^", "0.5 x0 ^", "x0 4 PEB", "x0 x1 PEB", "1.5 x0 PEB",
  };
  std::mt19937_64 rng(20261231);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const char *expression : expressions) {
    int graph_cuts = 0;
    for (int box = 0; box < 24; ++box) {
      const bool integer = box % 4 == 3;
      double lo[2], hi[2];
      for (int j = 0; j < 2; ++j)
        propagation_oracle::random_interval(&rng, integer, &lo[j], &hi[j]);
      if (std::string(expression).find("x1") != std::string::npos && box % 2 == 0) {
        lo[1] = 1 + 3 * unit(rng);  // a server count or denominator away from 0 too
        hi[1] = lo[1] + 8;
      }
      const int servers = server_operand(expression);
      if (servers >= 0 && integer) {  // whole server counts beyond the loads
        const double load = servers == 1 ? std::max(hi[0], 0.0) : 1.5;
        lo[servers] = std::ceil(load) + std::floor(3 * unit(rng));
        hi[servers] = lo[servers] + 8;
      }
      load(expression, lo[0], hi[0], lo[1], hi[1], integer ? "IIC" : "CCC");
      for (int pass = 0; pass < 3; ++pass) {
        const double x0 = lo[0] + (hi[0] - lo[0]) * unit(rng);
        const double x1 = lo[1] + (hi[1] - lo[1]) * unit(rng);
        std::vector<double> at = {integer ? std::round(x0) : x0, integer ? std::round(x1) : x1, 0};
        double f = 0;
        const bool valued = relaxation_oracle::value_at(model, rows()->row_begin[1],
                                                        rows()->row_end[1] - 3, at, &f);
        const double y = (valued ? f : 0) + (unit(rng) - 0.5) * 4 * (1 + std::fabs(f));
        const int32_t before = rows()->num_rows;
        ASSERT_EQ(cut(at[0], at[1], y, lo[0] - 1, pass % 2), 0) << expression;
        graph_cuts += rows()->num_rows - before;
      }
      const std::string failure = relaxation_oracle::check_rows(model, kOwnVars, 2, 60, box);
      EXPECT_EQ(failure, "") << expression << " on [" << lo[0] << ", " << hi[0] << "] x [" << lo[1]
                             << ", " << hi[1] << "]";
    }
    EXPECT_GT(graph_cuts, 0) << expression << ": no cut in any box";
  }
}

// An operand narrower than any tolerance but not one number stays a variable: a cut written with
// it at its trial value misses the graph at the operand's other values by more than rounding
// once the function amplifies that difference (a large exponent or a large power). The trial
// point sits at the corner the oracle samples, with x1 at its upper end.
TEST_F(CutWalkTest, NarrowOperandsAreNotHeldAtTheirTrialValue) {
  const struct {
    const char *expression;
    double lo0, hi0, lo1, hi1;
  } cases[] = {
      {"x1 x0 ^", 300, 301, 1.1, 1.1 * (1 + 9.9e-10)},  // a narrow base under a large exponent
      {"x0 x1 ^", 1e5, 2e5, 5, 5 + 4.9e-9},             // a narrow exponent
      {"x0 x1 /", 1e-3, 2e-3, 1, 1 + 1e-10},            // a narrow denominator
      {"x1 x0 /", 1, 2, 1e6, 1e6 * (1 + 5e-10)},        // a narrow numerator
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expression);
    load(c.expression, c.lo0, c.hi0, c.lo1, c.hi1);
    std::vector<double> at = {c.lo0, c.hi1, 0};
    double f = 0;
    ASSERT_TRUE(
        relaxation_oracle::value_at(model, rows()->row_begin[1], rows()->row_end[1] - 3, at, &f));
    ASSERT_EQ(cut(at[0], at[1], f * (1 - 1e-3), c.lo0 - 1), 0);
    EXPECT_EQ(relaxation_oracle::check_rows(model, kOwnVars, 2, 60, 5), "");
  }
}

}  // namespace
