// Tightening of one row over binaries: the worked rows give the row they must become (or the
// column they fix), and random binary rows are tightened until nothing changes, after which
// the reduced model must keep the optimum and postsolve feasibly (brute force), with both
// sparse copies and the activity data in step.
#include "mippresolve/mip_binary_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

// Runs the two row-tightening routines on dense models held in the inherited work object and
// checks what they leave behind. Each test builds a DenseLp, passes it to load_model, calls
// tighten or big on a row index, and then compares the live row, right-hand side, row class and
// column bounds with expected values or hands the model to the round trip. load_model must come
// before each new model, because the context, postsolve stack and counters are shared by the calls
// that follow and accumulate their reductions.
struct BinaryRows : DenseMipWork {
  void load_model(const DenseLp &d) {
    fresh();
    load(d);
    const size_t n = d.costs.size();
    lp().col_class.assign(n + 1, 1);
    list.assign(n, -1);
    work.assign(n + d.a.size() + 1, 0);
    // Holds a raw pointer into list, so it is set after list.assign, which may move the storage;
    // resizing list later would leave it dangling.
    fixed = MipFixedColumns{list.data(), 0};
  }
  int tighten(int i) {
    return mipgub_tighten_binary_row(&ctx(), i, &stack(), nullptr, &counters(), &fixed, work.data(),
                                     static_cast<int>(work.size()));
  }
  int big(int i) {
    return mipgub_tighten_big_coefficient(&ctx(), i, &stack(), nullptr, &counters());
  }
  std::map<int, double> row(int i) { return live_row(ctx(), i); }
  std::vector<int> list, work;
  MipFixedColumns fixed;
};

struct RowCase {
  const char *name;
  std::vector<double> a;
  char type;
  double rhs;
  bool big_coefficient;  // the routine for one odd coefficient, else the general one
  // 1 when the row was changed, 0 when it was left alone.
  int result;
  std::map<int, double> row;  // the row afterwards
  double new_rhs;
  int row_class;  // 0: unchanged
};

TEST_F(BinaryRows, WorkedRowsBecomeTheirTightenedForm) {
  // In the first 'L' row, 5 + 1 + 1 = 7 exceeds 6, but without column 0 the row reaches only 2, a
  // slack of 4. Taking 4 off both the coefficient and the right-hand side gives 1, 1, 1 <= 2 with
  // the same binary points. The switch of -10 over three unit entries needs only -3, since their
  // sum never passes 3.
  const std::vector<RowCase> cases = {
      {"coefficient above the demand", {5, 1, 1}, 'G', 2, false, 1, {{0, 2}, {1, 1}, {2, 1}}, 2, 0},
      {"coefficient above the room", {5, 1, 1}, 'L', 6, false, 1, {{0, 1}, {1, 1}, {2, 1}}, 2, 0},
      {"equation left alone", {5, 1, 1}, 'E', 6, false, 0, {{0, 5}, {1, 1}, {2, 1}}, 6, 0},
      {"big item equal to the room",
       {2, 1, 1, 4},
       'L',
       4,
       false,
       1,
       {{0, 1}, {1, 1}, {2, 1}, {3, 3}},
       3,
       0},
      {"switch above its group",
       {1, 1, 1, -10},
       'L',
       0,
       true,
       1,
       {{0, 1}, {1, 1}, {2, 1}, {3, -3}},
       0,
       kRowOddBinaryForcing},
      {"switch that never binds", {1, 1, -5}, 'L', 2, true, 1, {{0, 1}, {1, 1}}, 2, 0},
      {"single unit entry becomes a set packing row",
       {1, -3},
       'L',
       0,
       true,
       1,
       {{0, 1}, {1, -1}},
       0,
       kRowSetPacking},
      {"equation left alone by the odd rule",
       {1, 1, -10},
       'E',
       0,
       true,
       0,
       {{0, 1}, {1, 1}, {2, -10}},
       0,
       0},
      {"two odd coefficients", {1, 2, -10}, 'L', 0, true, 0, {{0, 1}, {1, 2}, {2, -10}}, 0, 0},
  };
  for (const RowCase &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp d = binary_dense_lp({c.a}, std::string(1, c.type), {c.rhs},
                                      std::vector<double>(c.a.size(), 1.0));
    load_model(d);
    // Read before the call, because a case with row_class 0 expects the class to survive the
    // tightening.
    const int cls = lp().row_class[0];
    ASSERT_EQ(c.big_coefficient ? big(0) : tighten(0), c.result);
    // Exact comparison of doubles works here because the expected coefficients are small integers.
    EXPECT_EQ(row(0), c.row);
    EXPECT_EQ(ctx().rhs[0], c.new_rhs);
    EXPECT_EQ(lp().row_class[0], c.row_class ? c.row_class : cls);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), d, 0), "");
  }
}

TEST_F(BinaryRows, AColumnBeyondTheRoomIsFixedAtTheValueTheRowNeeds) {
  // x1 + x2 + 3x3 >= 3: without x3 the row reaches 2 at most.
  const DenseLp d = binary_dense_lp({{1, 1, 3}, {1, 0, 1}}, "GL", {3, 1}, {1, 1, 1});
  load_model(d);
  ASSERT_EQ(tighten(0), 1);
  // A negative status marks a removed column, whose bounds still show the value it was fixed at.
  EXPECT_LT(ctx().col_status[2], 0);
  EXPECT_EQ(ctx().lower[2], 1.0);
  // The follow-up of x3's rows fixed x1 through the second row.
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(ctx().upper[0], 0.0);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), d, 0), "");
}

TEST_F(BinaryRows, ARowWithAGeneralIntegerIsLeftAlone) {
  DenseLp d = binary_dense_lp({{5, 1, 1}}, "G", {2}, {1, 1, 1});
  // With three binaries this same row is tightened to 2, 1, 1; the range [0, 3] on one column is
  // what must stop both routines.
  d.upper[2] = 3;
  d.var_types[2] = 'I';
  load_model(d);
  EXPECT_EQ(tighten(0), 0);
  EXPECT_EQ(big(0), 0);
  EXPECT_EQ(row(0), (std::map<int, double>{{0, 5}, {1, 1}, {2, 1}}));
}

// Random binary models, every inequality tightened by both routines until they stop.
TEST_F(BinaryRows, RandomBinaryRowsKeepTheirOptimum) {
  std::mt19937 gen(20261220);
  std::uniform_int_distribution<int> coef(-6, 6), rows(1, 4), n_cols(3, 6);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = n_cols(gen), m = rows(gen);
    DenseLp d = binary_dense_lp({}, "", {}, {});
    for (int j = 0; j < n; ++j) d.costs.push_back(coef(gen));
    d.lower.assign(n, 0.0);
    d.upper.assign(n, 1.0);
    d.var_types.assign(n, 'B');
    d.sense = gen() % 2 ? 1 : -1;
    for (int i = 0; i < m; ++i) {
      std::vector<double> r(n);
      double pos = 0, neg = 0;
      // pos and neg are the largest and smallest activity of the row over binaries. Coefficients
      // 4, -2, 3 give 7 and -2, so the right-hand side is drawn from -3 to 8, which includes rows
      // no point meets and rows every point meets.
      for (int j = 0; j < n; ++j) {
        r[j] = gen() % 3 ? coef(gen) : 0;
        (r[j] > 0 ? pos : neg) += r[j];
      }
      d.a.push_back(r);
      d.types += gen() % 2 ? 'L' : 'G';
      d.rhs.push_back(std::uniform_int_distribution<int>(int(neg) - 1, int(pos) + 1)(gen));
    }
    load_model(d);
    int r = 0;
    // Sweeps repeat because a change in one row can open a reduction in a row already visited. A
    // result outside 0 to 2 ends both loops and stays in r for the checks below.
    for (int pass = 0; pass < 6 && r >= 0 && r <= 2; ++pass) {
      for (int i = 0; i < m && r >= 0 && r <= 2; ++i) {
        // An earlier reduction may have dropped this row from the model.
        if (lp().row_flags[i] & kRowIgnored) continue;
        r = tighten(i);
        if (r >= 0 && r <= 2) r = big(i);
      }
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_LE(r, 2);
    // An infeasible verdict is checked too: -1 is passed as the expected outcome, before the trial
    // is left.
    ASSERT_EQ(mip_round_trip(ctx(), stack(), d, r == kPassInfeasible ? -1 : 0), "");
    if (r == kPassInfeasible) continue;
    ASSERT_GE(r, 0);
    ASSERT_EQ(copy_consistency(ctx(), counters()), "");
  }
}

}  // namespace
