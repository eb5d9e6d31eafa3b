// The interpreter's interval mode: bounds alone or beside values and derivatives, the return
// codes of each combination, enclosure of the value pass by the bounds for every opcode over
// random boxes, the saturation at 1e30 of the global optimizer's modes, the tolerance of IF, and
// the bound tightening of mode -3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "nlp/interval_ops.h"
#include "nlp/nlp_params.h"
#include "tests/support/nlp_fixture.h"

namespace {

// Each test writes one row of postfix words into the model's constraint list with set_row and
// evaluates it through the interpreter, mostly with the helpers bounds (box only) and value (point
// only). The sweep over the opcodes uses the value pass as the reference for the bounds, and other
// tests compare with numbers worked out by hand. Options are set straight on the model's
// nlp_params before the row is evaluated. The tightening test also installs a fake sub-solve,
// which reports through two globals, and TearDown takes it out again.
constexpr int NUM = EP_PUSH_NUM, VAR = EP_PUSH_VAR;
// Size of every box and point array here and of the loaded model. The rows use variable indices 0
// to 4, so a row with a sixth variable needs a larger value.
constexpr int kVars = 5;

// Numbers: 0 -> -4, 1 -> 2e99, 2 -> 3e99, 3 -> 2, 4 -> 0.5.
const std::vector<double> kNumbers = {-4, 2e99, 3e99, 2, 0.5};

class IntervalModeTest : public NlpModelFixture {
 protected:
  // Loads a small model so that lists[1] and the number table exist. set_row later replaces only
  // the words of the row, so any NUM index a test uses must already be in kNumbers at this point.
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel m;
    m.num_vars = kVars;
    m.numbers = kNumbers;
    m.objective({VAR, 0});
    m.constraint('L', {VAR, 1});
    ASSERT_EQ(m.load(model), 0);
  }
  void TearDown() override {
    // The hook is installed by a free function that takes no model, so it is cleared here and not
    // left to the model's teardown. Otherwise the fake could still be called from a later test.
    executenlp_set_bounds_subsolve(nullptr);
    NlpModelFixture::TearDown();
  }
  void set_row(const std::vector<int> &words) {
    InstructionList *list = model->nlp_code->lists[1];
    // Both counters go back to zero before the append, so the new row replaces the previous one
    // and is the only row in the list. The reserve call asks for one row and one word more than
    // the row holds.
    list->num_rows = 0;
    list->code_len = 0;
    ASSERT_EQ(loadnlp_reserve_list(list, 1, static_cast<int64_t>(words.size()) + 1), 0);
    loadnlp_append_row(list, 'L', words.data(), static_cast<int32_t>(words.size()));
  }
  // Bounds of the row over the box [lo, up] in `mode`, without a point.
  int bounds(int mode, const double *lo, const double *up, double *blo, double *bup) {
    // The point and both value outputs are null, so the result depends on the box alone.
    return ZKexecuteInstruct(model, mode, 1, 0, 0, 0, 0, nullptr, lo, up, nullptr, nullptr, blo,
                             bup);
  }
  int value(const double *x, double *v) {
    // The box and bound outputs are null, which leaves a plain value pass. A nonzero return marks
    // a point where the row has no value, and the sweep skips such points.
    return ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x, nullptr, nullptr, v, nullptr, nullptr,
                             nullptr);
  }
};

TEST_F(IntervalModeTest, BoundsAloneOrBesideAValue) {
  // The row is sqrt(-4), from slot 0 of kNumbers. It reads no variable, so the all-zero box and
  // point have no influence.
  set_row({NUM, 0, EP_SQRT});
  const double lo[kVars] = {}, up[kVars] = {};
  double blo = 0, bup = 0, v = -7;
  // Bounds only: the domain fault of the value pass is no error.
  EXPECT_EQ(bounds(1, lo, up, &blo, &bup), 0);
  // An operand wholly outside the domain gives the widest range, -1e300 to 1e300, and return code
  // 0.
  EXPECT_EQ(blo, -1e300);
  EXPECT_EQ(bup, 1e300);
  // With a value too, the fault is reported.
  const double x[kVars] = {};
  // Now a point and a value output are given as well, so the call returns 11 and the value is
  // replaced by 1e30.
  EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x, lo, up, &v, nullptr, &blo, &bup), 11);
  EXPECT_EQ(v, 1e30);
  EXPECT_EQ(bup, 1e300);
  // Only one bound output is enough; without any there is nothing to compute.
  v = -7;
  // The value pointer is set but the point is null, so no value is computed and v keeps its marker
  // -7.
  EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, nullptr, lo, up, &v, nullptr, nullptr, &bup),
            0);
  EXPECT_EQ(v, -7);
  EXPECT_EQ(ZKexecuteInstruct(model, -1, 1, 0, 0, 0, 0, nullptr, lo, up, nullptr, nullptr, nullptr,
                              nullptr),
            ZKERR_NULL_POINTER);

  // Derivative and bounds in one call.
  set_row({VAR, 0, VAR, 0, EP_MULTIPLY});
  // The two factors of x0 * x0 are bounded as if independent: over [-1, 2] the extreme products
  // are -1 * 2 = -2 and 2 * 2 = 4, although the square itself is never negative. The strict
  // comparisons below also require outward rounding past -2 and 4.
  const double box_lo[kVars] = {-1, 0, 0, 0, 0}, box_up[kVars] = {2, 0, 0, 0, 0};
  const double at[kVars] = {1.5, 0, 0, 0, 0};
  double d = 0;
  EXPECT_EQ(ZKexecuteInstruct(model, 2, 1, 0, 0, 0, 0, at, box_lo, box_up, nullptr, &d, &blo, &bup),
            0);
  // The derivative of x0 * x0 at 1.5 is 2 * 1.5 = 3.
  EXPECT_EQ(d, 3);
  EXPECT_LT(blo, -2);
  EXPECT_GT(bup, 4);
  // Mode -3 is mode 3 with values.
  EXPECT_EQ(
      ZKexecuteInstruct(model, -3, 1, 0, 0, 0, 0, at, box_lo, box_up, &v, nullptr, &blo, &bup), 0);
  EXPECT_EQ(v, 2.25);
}

// Range from which the ends of a variable's box are drawn. A positive grid snaps the ends to its
// multiples, so boxes often start, stop or collapse exactly where a step function jumps; 0 leaves
// them continuous. Sample points inside the box are not snapped.
struct Box {
  double from, to, grid;
};

// One row for the sweep. vars[i] is the range for variable i, so it must have an entry for each
// variable the words read and at most kVars entries. Variables without an entry stay at 0.
struct OpcodeCase {
  const char *name;
  std::vector<int> words;
  std::vector<Box> vars;
};

std::vector<OpcodeCase> opcode_cases() {
  // Some ranges overstep the domain on purpose, such as unit for asin and prob for the inverse
  // distributions. The bounds must still come back with code 0 there, while points without a value
  // are skipped.
  const Box real{-3, 3, 0}, wide{-10, 10, 0}, pos{0, 10, 0}, grid{-2, 2, 0.5}, unit{-1.5, 1.5, 0};
  const Box prob{-0.1, 1.1, 0}, rate{0, 0.5, 0}, count{0, 20, 0};
  auto un = [](int op) { return std::vector<int>{VAR, 0, op}; };
  auto bin = [](int op) { return std::vector<int>{VAR, 0, VAR, 1, op}; };
  // For opcodes with a variable number of operands: the word after the opcode is the count, so
  // nary(op, 3) ends in op, 3.
  auto nary = [](int op, int n) {
    std::vector<int> w;
    for (int i = 0; i < n; ++i) w.insert(w.end(), {VAR, i});
    w.insert(w.end(), {op, n});
    return w;
  };
  // For opcodes with a fixed number of operands: no count follows, and an extra word would be read
  // as the next instruction.
  auto fixed = [](int op, int n) {
    std::vector<int> w;
    for (int i = 0; i < n; ++i) w.insert(w.end(), {VAR, i});
    w.push_back(op);
    return w;
  };
  // Where operands depend on each other, the ranges keep them in order: the last three of triainv
  // come from [-3, 0], [0, 1] and [1, 3], and the two keys of the ordered vlookup from [-2, 0] and
  // [0, 2], so they never descend. In the composite row NUM -6 is the constant 1, not a slot of
  // kNumbers, and NUM 3 is the exponent 2.
  return {
      {"not", un(EP_NOT), {grid}},
      {"percent", un(EP_PERCENT), {wide}},
      {"posate", un(EP_POSATE), {wide}},
      {"negate", un(EP_NEGATE), {wide}},
      {"abs", un(EP_ABS), {wide}},
      {"sqrt", un(EP_SQRT), {{-1, 10, 0}}},
      {"log", un(EP_LOG), {{-1, 10, 0}}},
      {"ln", un(EP_LN), {{-1, 10, 0}}},
      {"sin", un(EP_SIN), {wide}},
      {"cos", un(EP_COS), {wide}},
      {"tan", un(EP_TAN), {real}},
      {"atan", un(EP_ATAN), {wide}},
      {"asin", un(EP_ASIN), {unit}},
      {"acos", un(EP_ACOS), {unit}},
      {"exp", un(EP_EXP), {wide}},
      {"psn", un(EP_PSN), {wide}},
      {"psl", un(EP_PSL), {real}},
      {"lgm", un(EP_LGM), {{-1, 8, 0}}},
      {"sign", un(EP_SIGN), {grid}},
      {"floor", un(EP_FLOOR), {grid}},
      {"normdens", un(EP_NORMDENS), {wide}},
      {"normsinv", un(EP_NORMSINV), {prob}},
      {"sqr", un(EP_SQR), {wide}},
      {"sinh", un(EP_SINH), {wide}},
      {"cosh", un(EP_COSH), {wide}},
      {"tanh", un(EP_TANH), {wide}},
      {"asinh", un(EP_ASINH), {wide}},
      {"acosh", un(EP_ACOSH), {{0.5, 6, 0}}},
      {"atanh", un(EP_ATANH), {unit}},
      {"logx", un(EP_LOGX), {{-0.5, 3, 0}}},
      {"lnx", un(EP_LNX), {{-0.5, 3, 0}}},
      {"int", un(EP_INT), {grid}},
      {"rand", un(EP_RAND), {wide}},
      {"plus", bin(EP_PLUS), {wide, wide}},
      {"minus", bin(EP_MINUS), {wide, wide}},
      {"multiply", bin(EP_MULTIPLY), {wide, wide}},
      {"divide", bin(EP_DIVIDE), {wide, grid}},
      {"power", bin(EP_POWER), {real, {-3, 3, 0.5}}},
      {"equal", bin(EP_EQUAL), {grid, grid}},
      {"not_equal", bin(EP_NOT_EQUAL), {grid, grid}},
      {"ltoreq", bin(EP_LTOREQ), {grid, grid}},
      {"gtoreq", bin(EP_GTOREQ), {grid, grid}},
      {"lthan", bin(EP_LTHAN), {grid, grid}},
      {"gthan", bin(EP_GTHAN), {grid, grid}},
      {"and", bin(EP_AND), {grid, grid}},
      {"or", bin(EP_OR), {grid, grid}},
      {"atan2", bin(EP_ATAN2), {grid, grid}},
      {"mod", bin(EP_MOD), {wide, grid}},
      {"wrap", bin(EP_WRAP), {wide, grid}},
      {"fpa", bin(EP_FPA), {rate, count}},
      {"fpl", bin(EP_FPL), {rate, count}},
      {"pel", bin(EP_PEL), {count, count}},
      {"peb", bin(EP_PEB), {count, count}},
      {"pps", bin(EP_PPS), {count, {0, 30, 0}}},
      {"ppl", bin(EP_PPL), {count, count}},
      {"ptd", bin(EP_PTD), {count, real}},
      {"pcx", bin(EP_PCX), {count, pos}},
      {"expoinv", bin(EP_EXPOINV), {prob, pos}},
      {"logb", bin(EP_LOGB), {{0.01, 10, 0}, {0.01, 10, 0}}},
      {"trunc", bin(EP_TRUNC), {wide, {-2, 4, 1}}},
      {"sum", nary(EP_SUM, 3), {wide, wide, wide}},
      {"avg", nary(EP_AVG, 3), {wide, wide, wide}},
      {"min", nary(EP_MIN, 3), {wide, wide, wide}},
      {"max", nary(EP_MAX, 3), {wide, wide, wide}},
      {"npv", nary(EP_NPV, 3), {rate, wide, wide}},
      {"vand", nary(EP_VAND, 3), {grid, grid, grid}},
      {"vor", nary(EP_VOR, 3), {grid, grid, grid}},
      {"vmult", nary(EP_VMULT, 3), {wide, wide, wide}},
      {"multinv", nary(EP_MULTINV, 5), {prob, {0.1, 0.5, 0}, {0.1, 0.5, 0}, wide, wide}},
      {"if", fixed(EP_IF, 3), {grid, wide, wide}},
      {"normcdf", fixed(EP_NORMCDF, 3), {wide, wide, {0.1, 4, 0}}},
      {"normpdf", fixed(EP_NORMPDF, 3), {wide, wide, {0.1, 4, 0}}},
      {"norminv", fixed(EP_NORMINV, 3), {prob, wide, {0.1, 4, 0}}},
      {"unifinv", fixed(EP_UNIFINV, 3), {prob, real, {3, 6, 0}}},
      {"triainv", fixed(EP_TRIAINV, 4), {prob, {-3, 0, 0}, {0, 1, 0}, {1, 3, 0}}},
      {"pbn", fixed(EP_PBN, 3), {prob, count, count}},
      {"pfs", fixed(EP_PFS, 3), {pos, {1, 5, 0}, {5, 10, 0}}},
      {"pfd", fixed(EP_PFD, 3), {{1, 10, 0}, {1, 10, 0}, pos}},
      {"phg", fixed(EP_PHG, 4), {{10, 20, 1}, {1, 5, 1}, {1, 5, 1}, {0, 5, 0}}},
      {"sumprod", {VAR, 0, VAR, 1, VAR, 2, VAR, 3, EP_SUMPROD, 2, 2}, {wide, wide, wide, wide}},
      {"sumif",
       {VAR, 0, VAR, 1, VAR, 2, VAR, 3, VAR, 4, EP_SUMIF, 2},
       {grid, grid, grid, wide, wide}},
      {"vlookup exact",
       {VAR, 0, VAR, 1, VAR, 2, VAR, 3, VAR, 4, EP_VLOOKUP, 2, 0},
       {{-1, 1, 0.5}, {-1, 1, 0.5}, {-1, 1, 0.5}, wide, wide}},
      {"vlookup ordered",
       {VAR, 0, VAR, 1, VAR, 2, VAR, 3, VAR, 4, EP_VLOOKUP, 2, 1},
       {grid, {-2, 0, 0.5}, {0, 2, 0.5}, wide, wide}},
      {"composite sin(x0 x1) + exp(x2) / (1 + x0^2)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, EP_SIN, VAR, 2, EP_EXP, NUM, -6, VAR, 0, NUM, 3, EP_POWER,
        EP_PLUS, EP_DIVIDE, EP_PLUS},
       {real, real, real}},
  };
}

TEST_F(IntervalModeTest, BoundsEncloseTheValuesOfEveryOpcode) {
  // The fixed seed makes a failure repeatable with the same standard library. All cases share the
  // one generator, so adding or moving a case changes the boxes of those after it.
  std::mt19937_64 rng(1218);
  for (const OpcodeCase &c : opcode_cases()) {
    set_row(c.words);
    int checked = 0;
    for (int box = 0; box < 60; ++box) {
      double lo[kVars] = {}, up[kVars] = {};
      for (size_t i = 0; i < c.vars.size(); ++i) {
        const Box &b = c.vars[i];
        auto draw = [&]() {
          const double x = std::uniform_real_distribution<double>(b.from, b.to)(rng);
          // With a grid of 0.5, a draw of 0.7 gives 1.4, rounds to 1 and becomes 0.5.
          return b.grid > 0 ? std::round(x / b.grid) * b.grid : x;
        };
        // About one box side in four is a single point by choice, and gridded ones collapse more
        // often, so degenerate intervals are covered too.
        const double p = draw(), q = rng() % 4 == 0 ? p : draw();
        lo[i] = std::min(p, q);
        up[i] = std::max(p, q);
      }
      double blo = 0, bup = 0;
      ASSERT_EQ(bounds(1, lo, up, &blo, &bup), 0) << c.name;
      for (int s = 0; s < 40; ++s) {
        double x[kVars] = {};
        // Sample 0 is the corner of all lower ends and sample 1 that of all upper ends; the other
        // 38 are random. A side with equal ends yields that one value.
        for (size_t i = 0; i < c.vars.size(); ++i)
          x[i] = s < 2 ? (s ? up[i] : lo[i])
                       : std::uniform_real_distribution<double>(lo[i], up[i])(rng);
        double v = 0;
        // Points with a fault or a value of at least 1e30 in size are no evidence about the
        // bounds. A NaN returned with code 0 is not skipped: it fails the comparison below and is
        // reported as a miss.
        if (value(x, &v) != 0 || std::fabs(v) >= 1e30) continue;
        ++checked;
        // No tolerance is allowed, so the bounds have to absorb the rounding of the value pass
        // themselves.
        if (blo <= v && v <= bup) continue;
        std::ostringstream at;
        // 17 significant digits are enough to recover the exact doubles when a failure is
        // replayed.
        at << std::setprecision(17) << c.name << ": bounds [" << blo << ", " << bup
           << "] miss the value " << v << " at";
        for (size_t i = 0; i < c.vars.size(); ++i)
          at << " " << x[i] << " in [" << lo[i] << ", " << up[i] << "]";
        ADD_FAILURE() << at.str();
        // One failure per box is reported, then the next box is tried.
        break;
      }
    }
    // Guards against a case that passes because nearly every point was skipped: of up to 60 * 40 =
    // 2400 points, more than 100 must have been compared.
    EXPECT_GT(checked, 100) << c.name;
  }
}

// The bounds do not depend on what else a call computes.
TEST_F(IntervalModeTest, EveryEvaluationKindGivesTheSameBounds) {
  const std::vector<std::vector<int>> rows = {
      {VAR, 0, VAR, 1, VAR, 2, VAR, 3, EP_SUMPROD, 2, 2},
      {VAR, 0, VAR, 1, EP_MULTIPLY, EP_SIN, VAR, 2, EP_EXP, NUM, -6, VAR, 0, NUM, 3, EP_POWER,
       EP_PLUS, EP_DIVIDE, EP_PLUS},
      {VAR, 0, VAR, 1, VAR, 2, VAR, 3, VAR, 4, EP_SUMIF, 2},
      {VAR, 0, VAR, 1, VAR, 2, VAR, 3, VAR, 4, EP_VLOOKUP, 2, 1},
      {VAR, 0, VAR, 1, VAR, 2, EP_IF, VAR, 3, VAR, 4, EP_MAX, 3},
  };
  // The condition x0 spans 0, so IF in the last row gives the hull of [0, 1] and [-0.5, 0], which
  // is [-0.5, 1]. MAX with [1, 2] and [-2, 3] then gives about [1, 3]. The point x lies inside the
  // box.
  const double lo[kVars] = {-1, 0, -0.5, 1, -2}, up[kVars] = {0.5, 1, 0, 2, 3};
  const double x[kVars] = {-0.5, 0.5, -0.25, 1.5, 1};
  for (size_t r = 0; r < rows.size(); ++r) {
    set_row(rows[r]);
    double blo = 0, bup = 0, v = 0, lo2 = 0, up2 = 0;
    std::vector<double> grad(kVars);
    // Bounds without a point are the reference. The comparisons after it are exact, so each kind
    // of evaluation must round the same way.
    ASSERT_EQ(bounds(-1, lo, up, &blo, &bup), 0) << r;
    ASSERT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x, lo, up, &v, nullptr, &lo2, &up2), 0);
    EXPECT_EQ(lo2, blo) << "values " << r;
    EXPECT_EQ(up2, bup) << "values " << r;
    ASSERT_EQ(
        ZKexecuteInstruct(model, 2, 1, 0, 1, 0, 0, x, lo, up, nullptr, grad.data(), &lo2, &up2), 0);
    EXPECT_EQ(lo2, blo) << "derivative " << r;
    EXPECT_EQ(up2, bup) << "derivative " << r;
    ASSERT_EQ(
        ZKexecuteInstruct(model, -2, 1, 0, 0, 0, 0, x, lo, up, nullptr, grad.data(), &lo2, &up2),
        0);
    EXPECT_EQ(lo2, blo) << "tape " << r;
    EXPECT_EQ(up2, bup) << "tape " << r;
    ASSERT_EQ(ZKexecuteInstruct(model, 4, 1, 0, 1, 0, 0, x, lo, up, &v, grad.data(), &lo2, &up2),
              0);
    EXPECT_EQ(lo2, blo) << "second order " << r;
    EXPECT_EQ(up2, bup) << "second order " << r;
  }
}

TEST_F(IntervalModeTest, MinAndMaxBoundsStopAtTheirScanStart) {
  set_row({NUM, 1, NUM, 2, EP_MIN, 2});
  const double lo[kVars] = {}, up[kVars] = {};
  double blo = 0, bup = 0;
  ASSERT_EQ(bounds(1, lo, up, &blo, &bup), 0);
  // The scan for the minimum starts at 1e99, so operands of 2e99 and 3e99 never replace it and
  // both bounds stay there.
  EXPECT_EQ(blo, 1e99);
  EXPECT_EQ(bup, 1e99);
}

TEST_F(IntervalModeTest, SaturationOfTheGlobalOptimizerModes) {
  // opt_mode goes into gop_opt_mode; lo and up are the box of x0, the only variable these rows
  // read.
  struct Case {
    const char *name;
    int opt_mode;
    std::vector<int> words;
    double lo, up, expect_lo, expect_up;
  };
  // An operand below 1e-30 is treated as 1e-30 in the cases with mode -2, so ln stops near -69.08
  // and log at -30.
  const double big = 1e30, ln_floor = std::log(1e-30);
  // An upper end of 1e30 means unbounded in mode 2: sqrt over [4, 1e30] keeps 1e30 as its upper
  // bound, where mode 1 gives the plain root 1e15. For the collapsing power, [1e31, 1e32] squared
  // is [1e62, 1e64], and both ends are cut to 1e30.
  const std::vector<Case> cases = {
      {"sqrt of an unbounded operand", 2, {VAR, 0, EP_SQRT}, 4, big, 2 * 0.9999999999999996, big},
      {"sqrt left alone in mode 1", 1, {VAR, 0, EP_SQRT}, 4, big, 2 * 0.9999999999999996, 1e15},
      {"ln down to -1e30", 2, {VAR, 0, EP_LN}, 0, 1, -big, 0},
      {"power of an unbounded base", 2, {VAR, 0, NUM, 4, EP_POWER}, 0, big, 0, big},
      {"power beyond 1e30 collapses", -2, {VAR, 0, NUM, 3, EP_POWER}, 1e31, 1e32, big, big},
      {"log above its floor", -2, {VAR, 0, EP_LOG}, 1e-40, 1e-35, -30, -30},
      {"ln reaching below its floor", -2, {VAR, 0, EP_LN}, 1e-40, 1, ln_floor, 0},
  };
  for (const Case &c : cases) {
    model->nlp_params->gop_opt_mode = c.opt_mode;
    set_row(c.words);
    double lo[kVars] = {c.lo}, up[kVars] = {c.up}, blo = 0, bup = 0;
    ASSERT_EQ(bounds(3, lo, up, &blo, &bup), 0) << c.name;
    // The tolerance is relative for large expected values and 1e-12 for those below 1 in size, so
    // an expected 0 still has some room.
    EXPECT_NEAR(blo, c.expect_lo, 1e-12 * std::max(1.0, std::fabs(c.expect_lo))) << c.name;
    EXPECT_NEAR(bup, c.expect_up, 1e-12 * std::max(1.0, std::fabs(c.expect_up))) << c.name;
  }
}

// The value pass takes a condition of 1e-8 as true, so its bounds are the then-value's whatever
// the zero tolerance; a condition from 0 gives the hull of both values.
TEST_F(IntervalModeTest, SmallConditionIsTrueWhateverTheDeltaTolerance) {
  set_row({VAR, 0, VAR, 1, VAR, 2, EP_IF});
  double lo[kVars] = {1e-8, 1, 5}, up[kVars] = {1e-8, 2, 6}, blo = 0, bup = 0;
  // The tolerance is ten times the condition, so a test against it would take 1e-8 as zero and let
  // the else-range [5, 6] in.
  model->nlp_params->gop_deltatol = 1e-7;
  ASSERT_EQ(bounds(1, lo, up, &blo, &bup), 0);
  EXPECT_EQ(blo, 1);
  EXPECT_EQ(bup, 2);
  // The condition is now [0, 1e-8], which holds both a false and a true value, so the hull of [1,
  // 2] and [5, 6] is [1, 6].
  lo[0] = 0;
  ASSERT_EQ(bounds(1, lo, up, &blo, &bup), 0);
  EXPECT_EQ(blo, 1);
  EXPECT_EQ(bup, 6);
}

// ---- Bound tightening of mode -3 --------------------------------------------------------------

struct SubsolveCall {
  int calls = 0;
  // Stays at -1 until the fake has run, as does convexrelax_seen.
  int variable = -1;
  int convexrelax_seen = -1;
  // The interval as handed to the sub-solve, recorded before the fake overwrites it.
  double lower = 0, upper = 0;
};
// The hook is a plain function without a context argument, so the fake can report only through
// globals. They outlive a case and must be reset before each one.
SubsolveCall g_call;
int g_answer = 0;

// Records what it was called with, then answers with the interval [2, 3]. The bounds are both
// input and output.
int fake_subsolve(SolverModel *model, int variable, double *lower, double *upper) {
  ++g_call.calls;
  g_call.variable = variable;
  g_call.convexrelax_seen = model->nlp_params->nlp_convexrelax;
  g_call.lower = *lower;
  g_call.upper = *upper;
  // A failure returns before the bounds are written, so the caller still holds its own interval.
  if (g_answer) return g_answer;
  *lower = 2;
  *upper = 3;
  return 0;
}

TEST_F(IntervalModeTest, ModeMinus3TightensAuxiliaryPowersBySubsolve) {
  executenlp_set_bounds_subsolve(fake_subsolve);
  InstructionList *constraints = model->nlp_code->lists[1];
  // With these markers variable 3 counts as auxiliary and variable 1 does not.
  constraints->relax_first_aux = 2;
  constraints->relax_count = 1;
  // A nonzero setting makes two things visible: that it is 0 during the sub-solve, and that it is
  // back at 5 afterwards.
  model->nlp_params->nlp_convexrelax = 5;
  double lo[kVars] = {0, 0, 0, 0, 0}, up[kVars] = {10, 10, 10, 10, 10}, blo = 0, bup = 0;
  struct Case {
    const char *name;
    int mode;
    std::vector<int> words;
    double var_up;
    int answer;
    bool called, tightened;
  };
  // The first case is the one that tightens, and each of the others changes one thing in it: the
  // sub-solve's answer, the mode, the variable, the exponent (NUM 3 is 2) or the width of the box.
  const std::vector<Case> cases = {
      {"auxiliary to the power 1", -3, {VAR, 3, NUM, -6, EP_POWER}, 10, 0, true, true},
      {"sub-solve fails: bounds stay", -3, {VAR, 3, NUM, -6, EP_POWER}, 10, 2001, true, false},
      {"mode 3 does not tighten", 3, {VAR, 3, NUM, -6, EP_POWER}, 10, 0, false, false},
      {"not an auxiliary variable", -3, {VAR, 1, NUM, -6, EP_POWER}, 10, 0, false, false},
      {"another exponent", -3, {VAR, 3, NUM, 3, EP_POWER}, 10, 0, false, false},
      {"narrow enough already", -3, {VAR, 3, NUM, -6, EP_POWER}, 1e-6, 0, false, false},
  };
  for (const Case &c : cases) {
    g_call = SubsolveCall{};
    g_answer = c.answer;
    up[3] = c.var_up;
    set_row(c.words);
    ASSERT_EQ(bounds(c.mode, lo, up, &blo, &bup), 0) << c.name;
    EXPECT_EQ(g_call.calls, c.called ? 1 : 0) << c.name;
    if (c.called) {
      EXPECT_EQ(g_call.variable, 3) << c.name;
      EXPECT_EQ(g_call.convexrelax_seen, 0) << c.name;
      // The sub-solve gets the bound after outward rounding, not the variable's own upper end.
      EXPECT_EQ(g_call.upper, opeval_round_hi(c.var_up)) << c.name;
    }
    // Checked in every case, so the setting must also be restored after a failed sub-solve.
    EXPECT_EQ(model->nlp_params->nlp_convexrelax, 5) << c.name;
    // The fake's [2, 3] must arrive unchanged. The untightened bounds start near 0 in all these
    // boxes, so they cannot match it by chance.
    EXPECT_EQ(blo == 2 && bup == 3, c.tightened) << c.name;
  }
  // Without the global optimizer's markers nothing is tightened.
  constraints->relax_count = -1;
  g_call = SubsolveCall{};
  set_row({VAR, 3, NUM, -6, EP_POWER});
  // The last case left this end at 1e-6, which is narrow enough to prevent the call by itself.
  // Back at 10, only the missing markers can explain that no call is made.
  up[3] = 10;
  ASSERT_EQ(bounds(-3, lo, up, &blo, &bup), 0);
  EXPECT_EQ(g_call.calls, 0);
}

}  // namespace
