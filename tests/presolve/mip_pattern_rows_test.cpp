// The class rules of a pattern group, through the duplicate-row pass over classified rows: set
// rows against knapsack rows, switch rows against the other rows of their binary, pairs of
// two-term variable-bound rows merged; random groups of these kinds through the round trip.
#include "mippresolve/mip_pattern_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_duplicate_rows.h"
#include "tests/presolve/gub_pass_fixture.h"

namespace {

struct PatternRows : GubPassFixture {
  // Classifies the model's rows and runs the pass; the round trip and the copies are checked.
  int run(const DenseLp &d) {
    EXPECT_TRUE(load_model(d));
    lp().extra_col_capacity = 0;
    rows_before = counters().rows;
    const int r = mipdup_pass_duplicate_rows(&ctx(), nullptr, &counters());
    EXPECT_EQ(checked(d, r), "");
    return r;
  }
  std::vector<int> kept() {
    std::vector<int> out;
    for (int i = 0; i < lp().row_count; ++i)
      if (live(i)) out.push_back(i);
    return out;
  }
  int rows_before = 0;
};

// Columns of the given types ('B' 0-1, 'I' integer in [0, upper]); minimise `costs`.
DenseLp small_model(std::vector<std::vector<double>> rows, std::string types,
                    std::vector<double> rhs, std::string var_types, std::vector<double> costs,
                    double upper = 1) {
  const size_t n = var_types.size();
  std::vector<double> up(n, 1);
  for (size_t j = 0; j < n; ++j)
    if (var_types[j] == 'I') up[j] = upper;
  return {rows, types, rhs, costs, std::vector<double>(n, 0), up, 1, var_types};
}

TEST_F(PatternRows, SetRowsAgainstKnapsackRowsOverTheSameBinaries) {
  struct Case {
    std::string name;
    DenseLp lp;
    std::vector<int> kept;
    int equation_row;            // a row made an equation, or -1
    std::vector<int> fixed_at0;  // columns fixed at 0
  };
  const std::string b3 = "BBB";
  const std::vector<double> up = {-1, -1, -1};
  const std::vector<Case> cases = {
      {"x1 + x2 + x3 <= 2 goes once 3x1 + 4x2 + 5x3 <= 8 allows two literals only",
       small_model({{1, 1, 1}, {3, 4, 5}}, "LL", {2, 8}, b3, up),
       {1},
       -1,
       {}},
      {"3x1 + 4x2 + 5x3 <= 9 goes: any two of the literals fit",
       small_model({{1, 1, 1}, {3, 4, 5}}, "LL", {2, 9}, b3, up),
       {0},
       -1,
       {}},
      {"2x1 + 3x2 + 5x3 >= 4 with at most one literal: x1 and x2 fixed at 0",
       small_model({{1, 1, 1}, {2, 3, 5}}, "LG", {1, 4}, b3, up),
       {0, 1},
       -1,
       {0, 1}},
      {"2x1 + 3x2 + 5x3 >= 2 needs a literal: the packing row becomes an equation",
       small_model({{1, 1, 1}, {2, 3, 5}}, "LG", {1, 2}, b3, {1, 1, 1}),
       {0, 1},
       0,
       {}},
      {"3x1 + 3x2 + 4x3 = 6 allows two literals: x1 + x2 + x3 <= 2 goes",
       small_model({{1, 1, 1}, {3, 3, 4}}, "LE", {2, 6}, b3, up),
       {1},
       -1,
       {}},
      {"complemented literals: (1-x1) + (1-x2) + (1-x3) <= 1 against 3(1-x1) + ... <= 2",
       small_model({{-1, -1, -1}, {-3, -4, -5}}, "LL", {-2, -10}, b3, up),
       {1},
       -1,
       {}},
      {"3x1 + 4x2 + 8x3 <= 7 allows two literals where the packing row allows one: both stay",
       small_model({{1, 1, 1}, {3, 4, 8}}, "LL", {1, 7}, b3, up),
       {0, 1},
       -1,
       {}},
      {"entries of mixed signs are not read as the set row's literals",
       small_model({{1, 1, 1}, {2, -3, 5}}, "LL", {1, 4}, b3, up),
       {0, 1},
       -1,
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int r = run(c.lp);
    EXPECT_EQ(r, kPassChanged -
                     (c.kept.size() == c.lp.a.size() && c.equation_row < 0 && c.fixed_at0.empty()));
    EXPECT_EQ(kept(), c.kept);
    if (c.equation_row >= 0) {
      EXPECT_EQ(lp().row_sense[c.equation_row], kSenseEqual);
    }
    for (int j : c.fixed_at0) {
      EXPECT_LT(ctx().col_status[j], 0);
      EXPECT_EQ(ctx().upper[j], 0);
    }
  }
}

TEST_F(PatternRows, SwitchRowsAgainstTheOtherRowsOfTheirBinary) {
  struct Case {
    std::string name;
    DenseLp lp;
    std::vector<int> kept;
    std::map<int, double> row0;  // row 0's entries afterwards (empty: unread)
    double rhs0;
  };
  // x1, x2 integer in [0, 2] and the binary y; minimise -x1 - x2 + y.
  const std::string types = "IIB";
  const std::vector<double> costs = {-1, -1, 1};
  const auto rows = [&](std::vector<std::vector<double>> a, std::vector<double> rhs) {
    return small_model(a, "LL", rhs, types, costs, 2);
  };
  const std::vector<Case> cases = {
      {"x1 + x2 <= 4y holds x1 + x2 <= 10y", rows({{1, 1, -4}, {1, 1, -10}}, {0, 0}), {0}, {}, 0},
      {"x1 + x2 <= 10y before x1 + x2 <= 4y: either holds the other",
       rows({{1, 1, -10}, {1, 1, -4}}, {0, 0}),
       {0},
       {},
       0},
      {"x1 + x2 + 3y <= 4 takes y's role: x1 + x2 <= y, and x1 + x2 <= 4y goes",
       rows({{1, 1, 3}, {1, 1, -4}}, {4, 0}),
       {0},
       {{0, 1}, {1, 1}, {2, -1}},
       0},
      {"2x1 + x2 <= 3y holds the columns at 0 itself: x1 + x2 <= 4y goes",
       rows({{2, 1, -3}, {1, 1, -4}}, {0, 0}),
       {0},
       {},
       0},
      // Both rows are switch rows of the same sign in y, yet x1 + x2 + 4y <= 3 binds at y = 0
      // and shuts y = 1 out: it stays, and x1 + x2 + 5y <= 5 goes.
      {"x1 + x2 + 4y <= 3 stays beside x1 + x2 + 5y <= 5, which goes",
       rows({{1, 1, 5}, {1, 1, 4}}, {5, 3}),
       {1},
       {},
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.lp), kPassChanged);
    EXPECT_EQ(kept(), c.kept);
    if (!c.row0.empty()) {
      EXPECT_EQ(row(0), c.row0);
      EXPECT_EQ(ctx().rhs[0], c.rhs0);
    }
  }
}

TEST_F(PatternRows, TwoTermVariableBoundRowsOfOneSideMerge) {
  // x integer in [0, 6], y binary; each column in both rows.
  struct Case {
    std::string name;
    DenseLp lp;
    std::map<int, double> row0;
    double rhs0;
    int sense0;
  };
  const std::vector<double> costs = {-1, 1};
  const std::vector<Case> cases = {
      {"x - 5y <= 0 and x - 3y <= 1: x - 4y <= 0",
       small_model({{1, -5}, {1, -3}}, "LL", {0, 1}, "IB", costs, 6),
       {{0, 1}, {1, -4}},
       0,
       kSenseLess},
      {"x - 2y >= 0 and 2x - 8y >= -2: x - 3y >= 0",
       small_model({{1, -2}, {2, -8}}, "GG", {0, -2}, "IB", {1, -1}, 6),
       {{0, 1}, {1, -3}},
       0,
       kSenseGreater},
      {"x + 2y <= 5 and 2x + 2y <= 8: x + y <= 4",
       small_model({{1, 2}, {2, 2}}, "LL", {5, 8}, "IB", costs, 6),
       {{0, 1}, {1, 1}},
       4,
       kSenseLess},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.lp), kPassChanged);
    EXPECT_EQ(kept(), (std::vector<int>{0}));
    EXPECT_EQ(row(0), c.row0);
    EXPECT_EQ(ctx().rhs[0], c.rhs0);
    EXPECT_EQ(lp().row_sense[0], c.sense0);
  }
}

// Random groups of one pattern: binaries b0..b3 under a set row (+-1, at most e of its literals,
// as written or negated, sometimes an equation) and knapsack rows in the same or the opposite
// literals; integers g0, g1 in [0, 2] with a
// binary y under switch rows and rows of random coefficients; a column x with y under two-term
// rows of random sides. Each model carries one kind, and two random rows over every column.
DenseLp random_group_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> weight(1, 6), cost(-4, 4), coef(-3, 3);
  DenseLp lp;
  lp.var_types = "BBBBIIBI";  // b0..b3, g0, g1, y, x
  lp.lower.assign(8, 0);
  lp.upper = {1, 1, 1, 1, 2, 2, 1, 4};
  for (int j = 0; j < 8; ++j) lp.costs.push_back(cost(gen));
  lp.sense = gen() % 2 ? 1 : -1;
  std::vector<double> point = {0, 1, 0, 1, 1, 0, 1, 2};
  for (int j = 0; j < 8; ++j) point[j] = static_cast<double>(gen() % (int(lp.upper[j]) + 1));
  const auto add = [&](std::vector<double> row, char type, double slack) {
    double act = 0;
    for (int j = 0; j < 8; ++j) act += row[j] * point[j];
    lp.a.push_back(row);
    lp.types += type;
    lp.rhs.push_back(act + (type == 'L' ? slack : type == 'G' ? -slack : 0));
  };
  const int kind = static_cast<int>(gen() % 3);
  if (kind == 0) {
    // The set row reads "at most e literals" over the support, as a <= row or negated.
    std::vector<double> sign(4, 0);
    int h = 0, negative = 0;
    for (int j = 0; j < 4; ++j) {
      sign[j] = j < 2 || gen() % 3 ? (gen() % 3 == 0 ? -1 : 1) : 0;
      h += sign[j] != 0;
      negative += sign[j] < 0;
    }
    const double e = static_cast<double>(1 + gen() % (h - 1));
    const double flip_set = gen() % 2 ? -1 : 1;
    std::vector<double> set_row(8, 0);
    for (int j = 0; j < 4; ++j) set_row[j] = flip_set * sign[j];
    lp.a.push_back(set_row);
    lp.types += flip_set > 0 ? (gen() % 4 ? 'L' : 'E') : 'G';
    lp.rhs.push_back(flip_set * (e - negative));
    for (int r = 0; r < 2; ++r) {
      std::vector<double> row(8, 0);
      const double flip = gen() % 3 == 0 ? -1 : 1;
      for (int j = 0; j < 4; ++j) row[j] = sign[j] * flip * weight(gen);
      add(row, "LGE"[gen() % 3], static_cast<double>(gen() % 3));
    }
  } else if (kind == 1) {
    const double u = static_cast<double>(2 + gen() % 4);
    add({0, 0, 0, 0, 1, 1, 0, 0}, 'L', 0);
    lp.a.back()[6] = gen() % 2 ? -u : u;
    lp.rhs.back() = lp.a.back()[6] > 0 ? u : 0;
    for (int r = 0; r < 2; ++r) {
      std::vector<double> row = {0, 0, 0, 0, 1.0 + gen() % 2, 1.0 + gen() % 2, 0, 0};
      row[6] = coef(gen) == 0 ? 1 : coef(gen);
      if (row[6] == 0) row[6] = -2;
      add(row, "LGL"[gen() % 3], static_cast<double>(gen() % 3));
    }
  } else {
    for (int r = 0; r < 3; ++r) {
      std::vector<double> row(8, 0);
      row[7] = gen() % 2 ? 1 : 2;
      row[6] = coef(gen) == 0 ? -3 : coef(gen);
      if (row[6] == 0) row[6] = 2;
      add(row, "LG"[gen() % 2], static_cast<double>(gen() % 3));
    }
  }
  for (int r = 0; r < 2; ++r) {
    std::vector<double> row(8, 0);
    for (int j = 0; j < 8; ++j) row[j] = gen() % 2 ? coef(gen) : 0;
    add(row, "LG"[gen() % 2], static_cast<double>(gen() % 2));
  }
  return lp;
}

TEST_F(PatternRows, RandomGroupsOfSetKnapsackSwitchAndBoundRowsKeepTheirOptimum) {
  std::mt19937 gen(15126);
  int changed = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const DenseLp lp = random_group_model(gen);
    if (!load_model(lp)) continue;
    std::vector<int> members;
    std::vector<int> tail(lp.a.size(), 0);
    for (int i = 0; i < static_cast<int>(lp.a.size()) - 2; ++i)
      if (live(i)) members.push_back(i);
    std::vector<MipRowSlackRequest> slacks;
    const int r = mipdup_row_group_rules(&ctx(), MipPresolveTolerances{}, &counters(), tail,
                                         &members, &slacks);
    ASSERT_NE(r, kPassNoMemory);
    changed += r == kPassChanged;
    ASSERT_EQ(checked(lp, r), "");
  }
  EXPECT_GT(changed, 40);
}

}  // namespace
