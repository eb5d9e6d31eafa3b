// The solution check on the model's own data: the paper optimum of the maximising LP measures
// clean, and each kind of fault (a bound left, a row violated, a dual of the wrong sign, a
// reduced cost that says the objective could still improve) shows as a violation.
#include "model/lp_solution_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/alloc.h"
#include "model/solution_records.h"
#include "tests/support/tiny_lp.h"

namespace {

struct CheckTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    // The optimum worked out on paper (tiny_lp.h): x = (3, 1), y = (2, 0).
    sol()->x[0] = 3;
    sol()->x[1] = 1;
    sol()->y[0] = 2;
    sol()->y[1] = 0;
  }
  LpSolution *sol() { return model->lp_solution; }
  LpCheck check() {
    LpCheck c{};
    EXPECT_EQ(lp_check_solution(model, sol(), 1e-9, &c), 0);
    return c;
  }
};

TEST_F(CheckTest, ThePaperOptimumMeasuresClean) {
  LpCheck c = check();
  EXPECT_EQ(c.objective, 11.0);
  EXPECT_EQ(c.primal_violation, 0.0);
  EXPECT_EQ(c.dual_violation, 0.0);
}

TEST_F(CheckTest, EachKindOfFaultShows) {
  struct Case {
    const char *name;
    double x0, x1, y0, y1;
    double primal, dual;
  };
  const Case cases[] = {
      // x0 = 3.5 leaves its upper bound 3 and breaks r0 (x + y = 4.5 > 4): the primal side
      // shows it, while for the duals x0 rests on its bound and r0 on its side, where the
      // reduced cost 1 and the dual 2 have the right signs.
      {"a bound and a row left", 3.5, 1, 2, 0, 0.5, 0.0},
      // x0 = 2.5 leaves its bound and r0 its side, so the reduced cost 1 and the dual 2 count.
      {"a bound and a row slack", 2.5, 1, 2, 0, 0.0, 2.0},
      // y0 = -1 has the wrong sign for a <= row of a maximum; dj = (4, 3) then.
      {"a dual of the wrong sign", 3, 1, -1, 0, 0.0, 3.0},
      // r1 has slack 1 but a dual 0.5, and the basic y gets the reduced cost 2 - 2 - 1.5.
      {"a dual on a row that does not hold", 3, 1, 2, 0.5, 0.0, 1.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    sol()->x[0] = c.x0;
    sol()->x[1] = c.x1;
    sol()->y[0] = c.y0;
    sol()->y[1] = c.y1;
    LpCheck got = check();
    EXPECT_NEAR(got.primal_violation, c.primal, 1e-12);
    EXPECT_NEAR(got.dual_violation, c.dual, 1e-12);
  }
}

}  // namespace

// The row whose side the point breaks most, relative to the larger of its right-hand side and
// its terms: x = (3, 2) gives r0 = 3 + 2 (1 over 4, relative 1 / 6) and r1 = 3 + 6 (2 over 7,
// relative 2 / 10).
TEST_F(CheckTest, TheRowViolatedMostIsNamed) {
  EXPECT_EQ(check().worst_row, -1);
  sol()->x[1] = 2;
  EXPECT_EQ(check().worst_row, 1);
  sol()->x[1] = 1;
  sol()->x[0] = 4;  // only the bound and r0 (5 over 4)
  EXPECT_EQ(check().worst_row, 0);
}

// ZKgetErrorRowIndex answers only for a solution that ended with a numerical error and knows
// its row (the objective counts as -1).
TEST_F(CheckTest, TheErrorRowOfANumericalError) {
  int row = -7;
  EXPECT_EQ(ZKgetErrorRowIndex(nullptr, &row), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetErrorRowIndex(model, nullptr), ZKERR_NULL_POINTER);
  struct Case {
    int32_t status, error_row;
    int expected_rc, expected_row;
  } cases[] = {{kSolStatusNumericalError, 1, 0, 1},
               {kSolStatusNumericalError, kErrorRowObjective, 0, -1},
               {kSolStatusNumericalError, kErrorRowUnknown, ZKERR_INFO_NOT_AVAILABLE, -7},
               {kSolStatusBasicOptimal, 1, ZKERR_INFO_NOT_AVAILABLE, -7}};
  for (const Case &c : cases) {
    row = -7;
    sol()->model_status = c.status;
    sol()->error_row = c.error_row;
    EXPECT_EQ(ZKgetErrorRowIndex(model, &row), c.expected_rc);
    EXPECT_EQ(row, c.expected_row);
  }
}

// Rows whose terms are large next to their right-hand side: both columns are fixed at about
// `size`, and r0: x0 - x1 (type `type`) against 1/3. The recomputed activity carries a rounding
// error of the terms' size, 1.6e-7 at 3e9 and 5.1e-6 at 1e11, which is no violation of a correct
// solution. Measured against the right-hand side alone, the tight row's dual 1 counted as a dual
// violation (3e9) and the equation failed the optimizer's relative bound of 1e-6 (1e11).
TEST_F(ModelFixture, RoundingOfLargeTermsIsNoViolation) {
  struct Case {
    const char *name;
    double size;
    const char *type;
  };
  const Case cases[] = {{"a tight >= row keeps its dual", 3e9, "G"},
                        {"an equation holds", 1e11, "E"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const double x0 = c.size + 1.0 / 3.0, x1 = c.size;
    const TinyLp lp{1,         0.0,    {0, 0},  {1.0 / 3.0}, c.type,
                    {0, 1, 2}, {0, 0}, {1, -1}, {x0, x1},    {x0, x1}};
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    LpSolution *sol = model->lp_solution;
    sol->x[0] = x0;
    sol->x[1] = x1;
    sol->y[0] = 1.0;
    LpCheck got{};
    ASSERT_EQ(lp_check_solution(model, sol, 1e-9, &got), 0);
    EXPECT_EQ(got.dual_violation, 0.0);
    EXPECT_LT(got.relative_primal_violation, 1e-15);
    EXPECT_EQ(got.worst_row, c.type[0] == 'E' ? 0 : -1);
  }
}

// A column just past its bound by the rounding of its rows: x0 in [0, 1], x1 in [0, 1e11], r0:
// x0 + x1 = 4e10, and x0 at -1e-5, about one step of the doubles at 4e10, which no solve from r0
// can tell from 0 (3.6e-5 is the reach there). The same step is a violation once x0 is also in a
// row of small terms (r1: x0 <= 1 tells x0 to 1e-16), and a step of 1e-3 is one beside r0 alone.
TEST_F(ModelFixture, ABoundIsMeasuredBeyondTheRoundingOfItsRows) {
  struct Case {
    const char *name;
    bool small_row;
    double x0, violation;
  };
  const Case cases[] = {{"the rounding of large terms", false, -1e-5, 0.0},
                        {"beside a row of small terms", true, -1e-5, 1e-5},
                        {"beyond the rounding", false, -1e-3, 1e-3 - 3.6e-5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const TinyLp lp = c.small_row ? TinyLp{1,         0.0,       {0, 0},    {4e10, 1}, "EL",
                                           {0, 2, 3}, {0, 1, 0}, {1, 1, 1}, {0, 0},    {1, 1e11}}
                                  : TinyLp{1,         0.0,    {0, 0}, {4e10}, "E",
                                           {0, 1, 2}, {0, 0}, {1, 1}, {0, 0}, {1, 1e11}};
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    LpSolution *sol = model->lp_solution;
    sol->x[0] = c.x0;
    sol->x[1] = 4e10;
    LpCheck got{};
    ASSERT_EQ(lp_check_solution(model, sol, 1e-9, &got), 0);
    // Relative to the bound 0, where the row's own rounding is relative to 4e10.
    EXPECT_NEAR(got.relative_primal_violation, c.violation, 1e-6);
  }
}

// The objective a solution's multipliers say it leaves, on LPs whose entries span many orders:
// each point passes the relative measures of its reduced costs and duals (below the optimizer's
// 1e-6), yet leaves 1e-3 of an objective of that size. At the optimum nothing is left.
//   a: min -1e-6 x0 - 1e-3 x1, x0 + x1 <= 2000, x0 in [0, 1000], x1 in [0, 1]; at x0 = 0 its
//      reduced cost -1e-6, beyond the optimality tolerance 1e-7, gains over a room of 1000.
//   b: min -1e-6 x0, 2.5e7 x0 >= 1, x0 in [0, 1000]; at the vertex x0 = 4e-8 the row's dual
//      -4e-14 has the wrong sign, within the tolerance, and gains over the row's room 2.5e10 - 1.
TEST_F(ModelFixture, TheObjectiveLeftByTheMultipliersIsMeasured) {
  const TinyLp cost_left{1,         0.0,    {-1e-6, -1e-3}, {2000}, "L",
                         {0, 1, 2}, {0, 0}, {1, 1},         {0, 0}, {1000, 1}};
  const TinyLp row_left{1, 0.0, {-1e-6}, {1}, "G", {0, 1}, {0}, {2.5e7}, {0}, {1000}};
  struct Case {
    const char *name;
    TinyLp lp;
    std::vector<double> x, y;
    double gap, tolerated_gap;
  };
  const double row_gap = 1e-3 * (1 - 1 / 2.5e10);
  const Case cases[] = {
      {"a cost left at its bound", cost_left, {0, 1}, {0}, 1e-3 / (1 + 1e-3), 0.0},
      {"its optimum", cost_left, {1000, 1}, {0}, 0.0, 0.0},
      {"a dual of the wrong sign on a row of large entries",
       row_left,
       {4e-8},
       {-4e-14},
       0.0,
       row_gap},
      {"that row's optimum", row_left, {1000}, {0}, 0.0, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    LpSolution *sol = model->lp_solution;
    for (size_t j = 0; j < c.x.size(); ++j) sol->x[j] = c.x[j];
    for (size_t i = 0; i < c.y.size(); ++i) sol->y[i] = c.y[i];
    LpCheck got{};
    ASSERT_EQ(lp_check_solution(model, sol, 1e-9, &got), 0);
    EXPECT_LT(got.relative_dual_violation, 1e-6);
    EXPECT_LT(got.relative_primal_violation, 1e-6);
    EXPECT_NEAR(got.relative_gap, c.gap, 1e-9 * c.gap + 1e-15);
    EXPECT_NEAR(got.relative_tolerated_gap, c.tolerated_gap, 1e-9 * c.tolerated_gap + 1e-15);
  }
}

// A room is measured beyond the rounding of its row: min -x0, r0: x0 + x1 <= 1e11 + 0.5, x0 in
// [0, 1], x1 fixed at 1e11, whose optimum x0 = 0.5 a solve from r0 gets to one step of the
// doubles at 1e11 (2^-16); r0's multiplier -1 over that step promised 1e-5 of the objective 0.5,
// beyond the optimizer's 1e-6. A point 0.1 short of the side still leaves that 0.1.
TEST_F(ModelFixture, ARowsRoundingLeavesNoObjectiveToGain) {
  const TinyLp lp{1,         0.0,    {-1, 0}, {1e11 + 0.5}, "L",
                  {0, 1, 2}, {0, 0}, {1, 1},  {0, 1e11},    {1, 1e11}};
  struct Case {
    const char *name;
    double x0, gap;
  };
  const Case cases[] = {{"one step of the doubles short of its side", 0.5 - 0x1p-16, 0.0},
                        {"0.1 short of its side", 0.4, 0.1 / 1.4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    LpSolution *sol = model->lp_solution;
    sol->x[0] = c.x0;
    sol->x[1] = 1e11;
    sol->y[0] = -1;
    LpCheck got{};
    ASSERT_EQ(lp_check_solution(model, sol, 1e-9, &got), 0);
    EXPECT_LT(got.relative_dual_violation, 1e-6);
    EXPECT_LT(got.relative_primal_violation, 1e-6);
    EXPECT_NEAR(got.relative_gap, c.gap, 1e-3 * c.gap);
  }
}

// Every column is measured, however many ask for their rounding reach: min c'x over one row
// sum x <= 1000 (slack, dual 0) and 60 columns in [0, 10] at 5 with costs 1e-3, each a reduced
// cost that gains over its room 5 to the bound 0. The column with the cost 2e-3 sets the gap, and
// the one at -1e-3 (below its bound 0) the primal violation, wherever they stand: among the first
// columns, or where the check has more such columns than it keeps measures for (a few per row).
TEST_F(ModelFixture, EveryColumnIsMeasuredWhereverItStands) {
  constexpr int kColumns = 60;
  struct Case {
    const char *name;
    int dear, below;
  };
  const Case cases[] = {{"first", 0, 1},
                        {"among the first", 7, 8},
                        {"last", 59, 58},
                        {"past the first twenty", 20, 25}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    TinyLp lp{1, 0.0, {}, {1000}, "L", {0}, {}, {}, {}, {}};
    for (int j = 0; j < kColumns; ++j) {
      lp.cost.push_back(j == c.dear ? 2e-3 : 1e-3);
      lp.rows.push_back(0);
      lp.values.push_back(1);
      lp.begin.push_back(j + 1);
      lp.lower.push_back(0);
      lp.upper.push_back(10);
    }
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    LpSolution *sol = model->lp_solution;
    double objective = 0;
    for (int j = 0; j < kColumns; ++j) {
      sol->x[j] = j == c.below ? -1e-3 : 5;
      objective += lp.cost[j] * sol->x[j];
    }
    sol->y[0] = 0;
    LpCheck got{};
    ASSERT_EQ(lp_check_solution(model, sol, 1e-9, &got), 0);
    EXPECT_NEAR(got.relative_gap, 2e-3 * 5 / (1 + objective), 1e-12);
    EXPECT_NEAR(got.primal_violation, 1e-3, 1e-12);
  }
}

// The heap the check draws from while it runs, remembering the largest request.
class LargestRequestHeap {
 public:
  LargestRequestHeap() : previous_(mem_set_heap(&kHeap)) { largest_ = 0; }
  ~LargestRequestHeap() { mem_set_heap(previous_); }
  LargestRequestHeap(const LargestRequestHeap &) = delete;
  LargestRequestHeap &operator=(const LargestRequestHeap &) = delete;
  static size_t largest() { return largest_; }

 private:
  static void note(size_t bytes) { largest_ = std::max(largest_, bytes); }
  static void *alloc(size_t bytes) {
    note(bytes);
    return std::malloc(bytes);
  }
  static void *alloc_zeroed(size_t n, size_t size) {
    note(n * size);
    return std::calloc(n, size);
  }
  static void *resize(void *block, size_t bytes) {
    note(bytes);
    return std::realloc(block, bytes);
  }
  static inline size_t largest_ = 0;
  static constexpr MemHeap kHeap = {alloc, alloc_zeroed, resize};
  const MemHeap *previous_;
};

// The check runs while the engine still holds its arrays, at the peak of a solve, so its work
// block holds the rows only: on 3 rows, 20,000 columns take no block of their size.
TEST_F(ModelFixture, TheCheckTakesRoomForTheRowsOnly) {
  ASSERT_EQ(load_tiny_lp(model, random_lp(3, 20000, 5)), 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  for (int32_t j = 0; j < model->num_cols; ++j) model->lp_solution->x[j] = 1.0;
  LpCheck check{};
  {
    const LargestRequestHeap heap;
    ASSERT_EQ(lp_check_solution(model, model->lp_solution, 1e-9, &check), 0);
    EXPECT_LT(LargestRequestHeap::largest(), 1000u);
  }
  EXPECT_GT(check.primal_violation, 0.0) << "three L rows against 20,000 columns at 1";
}

// A point measured on an LP, and on the same LP with empty columns at zero laid beside its own:
// such a column adds nothing to any sum, so every measure must come out bit for bit the same,
// whichever way the check goes through the columns (one pass over each column's entries while
// most columns lie off zero, reduced costs two columns at a time otherwise, and the pairs falling
// otherwise when a column is put first). The LP mixes row types, a free row with a zero multiplier
// (skipped) and one without, entries of many sizes and columns of many lengths; a point with a
// multiplier of the wrong sign makes rows read their activity ranges, which columns at zero span.
namespace {

struct MixedPoint {
  TinyLp lp;
  std::vector<double> x, y;
};

MixedPoint mixed_point(unsigned seed, bool wrong_signs) {
  constexpr int kRows = 12, kColumns = 31;
  MixedPoint p{TinyLp{1, 0.5, {}, {}, "LGELGENNLGEL", {0}, {}, {}, {}, {}}, {}, {}};
  unsigned state = seed;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % 1000;
  };
  auto spread = [&] {
    return (next() % 2 ? -1.0 : 1.0) * (0.001 + next()) * (next() % 3 ? 1 : 1e-3);
  };
  for (int j = 0; j < kColumns; ++j) {
    const unsigned density = next() % 5;  // from no entry to nearly every row
    for (int i = 0; i < kRows; ++i) {
      if (next() % 4 >= density) continue;
      p.lp.rows.push_back(i);
      p.lp.values.push_back(spread());
    }
    p.lp.begin.push_back(static_cast<int>(p.lp.rows.size()));
    p.lp.lower.push_back(j % 10 == 9 ? -kInf : -double(next() % 3));
    p.lp.upper.push_back(j % 10 == 4 ? kInf : 1.0 + next() % 5);
    // Two columns in three off zero: at a bound, between, or just past one.
    const unsigned where = next() % 6;
    const double lower = p.lp.lower.back() <= -kInf ? -7.0 : p.lp.lower.back();
    const double upper = p.lp.upper.back() >= kInf ? 9.0 : p.lp.upper.back();
    p.x.push_back(where < 2    ? 0.0
                  : where == 2 ? lower
                  : where == 3 ? upper
                  : where == 4 ? 0.5 * (lower + upper)
                               : upper + 1e-10);
  }
  for (int i = 0; i < kRows; ++i) {
    const char type = p.lp.types[i];
    const double size = 1e-3 * (1 + next());
    // The right signs of a minimum: <= 0 on L rows, >= 0 on G rows, free rows none.
    double y = type == 'L' ? -size : type == 'G' ? size : type == 'E' ? size - 0.5 : 0.0;
    if (next() % 3 == 0) y = 0.0;
    if (wrong_signs && (type == 'L' || type == 'G') && next() % 2 == 0) y = -y;
    p.y.push_back(y);
  }
  p.y[6] = 0.0;  // a skipped free row
  // A free row with a multiplier reads its range; without, no row reads one.
  p.y[7] = wrong_signs ? 1e-9 : 0.0;
  // Sides and costs near those the point and the multipliers fit, so that each measure is small
  // and every term counts in it: each cost a little off the column's A'y, each row's side a
  // little off its activity, past it where the row has a multiplier (so that the row holds for
  // the dual measures).
  std::vector<double> activity(kRows, 0.0), priced(kColumns, 0.0);
  for (int j = 0; j < kColumns; ++j) {
    for (int k = p.lp.begin[j]; k < p.lp.begin[j + 1]; ++k) {
      activity[p.lp.rows[k]] += p.lp.values[k] * p.x[j];
      priced[j] += p.lp.values[k] * p.y[p.lp.rows[k]];
    }
  }
  for (int i = 0; i < kRows; ++i) {
    const double off = 1e-6 * (next() % 7), past = p.lp.types[i] == 'G' ? off : -off;
    p.lp.rhs.push_back(activity[i] + (p.y[i] != 0.0 ? past : off - 3e-6));
  }
  for (int j = 0; j < kColumns; ++j) p.lp.cost.push_back(priced[j] + 1e-6 * (next() % 7 - 3.0));
  return p;
}

// The point with `before` empty columns at zero put first and `after` put last.
LpCheck measure_with_empty_columns(ModelFixture *f, const MixedPoint &p, int before, int after) {
  f->fresh();
  TinyLp lp = p.lp;
  std::vector<double> x = p.x;
  lp.begin.assign(before + 1, 0);
  for (size_t j = 1; j < p.lp.begin.size(); ++j) lp.begin.push_back(p.lp.begin[j]);
  for (int k = 0; k < after; ++k) lp.begin.push_back(lp.begin.back());
  auto pad = [&](std::vector<double> &v, double value) {
    v.insert(v.begin(), before, value);
    v.insert(v.end(), after, value);
  };
  pad(lp.cost, 0.0);
  pad(lp.lower, 0.0);
  pad(lp.upper, 1.0);
  pad(x, 0.0);
  LpCheck got{};
  EXPECT_EQ(load_tiny_lp(f->model, lp), 0);
  EXPECT_EQ(model_alloc_lpsolution(f->model), 0);
  LpSolution *sol = f->model->lp_solution;
  std::copy(x.begin(), x.end(), sol->x);
  std::copy(p.y.begin(), p.y.end(), sol->y);
  EXPECT_EQ(lp_check_solution(f->model, sol, 1e-9, &got), 0);
  return got;
}

}  // namespace

TEST_F(ModelFixture, EmptyColumnsAtZeroChangeNoMeasure) {
  struct Layout {
    const char *name;
    int before, after;
  };
  // 31 columns, about 20 off zero: 10 more make them half, and the pass goes two at a time.
  const Layout layouts[] = {{"one more last", 0, 1},
                            {"one first", 1, 0},
                            {"as many last as make half the columns at zero", 0, 40},
                            {"one first and many last", 1, 40}};
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    for (bool wrong_signs : {false, true}) {
      const MixedPoint p = mixed_point(seed, wrong_signs);
      const LpCheck plain = measure_with_empty_columns(this, p, 0, 0);
      for (const Layout &layout : layouts) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << (wrong_signs ? ", wrong signs, " : ", ") << layout.name);
        const LpCheck got = measure_with_empty_columns(this, p, layout.before, layout.after);
        EXPECT_EQ(got.objective, plain.objective);
        EXPECT_EQ(got.primal_violation, plain.primal_violation);
        EXPECT_EQ(got.relative_primal_violation, plain.relative_primal_violation);
        EXPECT_EQ(got.dual_violation, plain.dual_violation);
        EXPECT_EQ(got.relative_dual_violation, plain.relative_dual_violation);
        EXPECT_EQ(got.relative_gap, plain.relative_gap);
        EXPECT_EQ(got.relative_tolerated_gap, plain.relative_tolerated_gap);
        EXPECT_EQ(got.worst_row, plain.worst_row);
      }
    }
  }
}

// The model's data without its free rows, as an optimizer that keeps such a copy hands it over:
// every measure must come out as over the whole model while the rows left out have multipliers
// 0, and from the whole model when one of them has a multiplier (it is measured then).
namespace {

struct FreeRowsLeftOut {
  std::vector<int32_t> begin, len, rows, kept_rows, free_rows;
  std::vector<double> values;
  CheckColumns columns() const {
    return {begin.data(),     len.data(),
            rows.data(),      values.data(),
            kept_rows.data(), static_cast<int32_t>(kept_rows.size()),
            free_rows.data(), static_cast<int32_t>(free_rows.size())};
  }
};

FreeRowsLeftOut free_rows_left_out(const SolverModel *model) {
  FreeRowsLeftOut c;
  for (int32_t i = 0; i < model->num_rows; ++i)
    (model->con_types[i] == 'N' ? c.free_rows : c.kept_rows).push_back(i);
  for (int32_t j = 0; j < model->num_cols; ++j) {
    c.begin.push_back(static_cast<int32_t>(c.rows.size()));
    for (int32_t k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k) {
      if (model->con_types[model->a_rows[k]] == 'N') continue;
      c.rows.push_back(model->a_rows[k]);
      c.values.push_back(model->a_values[k]);
    }
    c.len.push_back(static_cast<int32_t>(c.rows.size()) - c.begin.back());
  }
  return c;
}

void expect_same_check(const LpCheck &got, const LpCheck &want) {
  EXPECT_EQ(got.objective, want.objective);
  EXPECT_EQ(got.primal_violation, want.primal_violation);
  EXPECT_EQ(got.relative_primal_violation, want.relative_primal_violation);
  EXPECT_EQ(got.dual_violation, want.dual_violation);
  EXPECT_EQ(got.relative_dual_violation, want.relative_dual_violation);
  EXPECT_EQ(got.relative_gap, want.relative_gap);
  EXPECT_EQ(got.relative_tolerated_gap, want.relative_tolerated_gap);
  EXPECT_EQ(got.worst_row, want.worst_row);
}

}  // namespace

TEST_F(ModelFixture, TheModelWithoutItsFreeRowsMeasuresAsTheWholeModel) {
  struct Case {
    const char *name;
    bool wrong_signs;
    double free_multiplier;  // of free row 7 (row 6 stays at 0)
  };
  // With a multiplier on a free row its wrong sign and its range's gain must count: large, it
  // is the largest dual violation of the point.
  const Case cases[] = {{"right signs, free rows at 0", false, 0.0},
                        {"wrong signs, free rows at 0", true, 0.0},
                        {"a free row with a small multiplier", true, 1e-9},
                        {"a free row with the largest multiplier", false, 50.0}};
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << c.name);
      MixedPoint p = mixed_point(seed, c.wrong_signs);
      p.y[7] = c.free_multiplier;
      fresh();
      ASSERT_EQ(load_tiny_lp(model, p.lp), 0);
      ASSERT_EQ(model_alloc_lpsolution(model), 0);
      LpSolution *sol = model->lp_solution;
      std::copy(p.x.begin(), p.x.end(), sol->x);
      std::copy(p.y.begin(), p.y.end(), sol->y);
      LpCheck whole{}, without{};
      ASSERT_EQ(lp_check_solution(model, sol, 1e-9, &whole), 0);
      const FreeRowsLeftOut copy = free_rows_left_out(model);
      ASSERT_EQ(copy.free_rows.size(), 2u);
      const CheckColumns columns = copy.columns();
      ASSERT_EQ(lp_check_solution(model, sol, 1e-9, &without, &columns), 0);
      expect_same_check(without, whole);
      if (c.free_multiplier == 50.0) {
        EXPECT_GE(whole.dual_violation, 50.0);
      }
    }
  }
}
