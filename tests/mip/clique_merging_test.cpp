// The GUB list incidence and the clique merging pass over small binary MIPs. Every case is
// checked by brute force: the reduced model keeps the optimum and postsolves to a feasible
// optimal point of the original, and both sparse copies agree with the counts and with the
// activity data a fresh computation gives.
#include "mippresolve/mip_clique_merging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "mippresolve/gub_refresh.h"
#include "mippresolve/mip_gub_lists.h"
#include "tests/mip/gub_rows_fixture.h"

namespace {

struct CliqueMergingFixture : GubRowsFixture {
  void load_model(const DenseLp &model) {
    fresh();
    load(model);
    const int n = static_cast<int>(model.costs.size()), m = static_cast<int>(model.a.size());
    lp().col_class.assign(n + 1, 1);
    mip.ip.int_map.resize(static_cast<size_t>(n + m + 1), -1);
    ctx().graph = nullptr;
    std::vector<int> work(static_cast<size_t>(n) + 1, 0);
    int status = 0;
    ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
    ASSERT_EQ(status, 0);
  }
  int run(int stars = 1, int level = 1) {
    return mipgub_clique_merging_pass(&ctx(), &stack(), &counters(), stars, level, 0);
  }
  bool deleted(int i) { return (lp().row_flags[i] & kRowIgnored) != 0; }
  int live_rows() {
    int live = 0;
    for (int i = 0; i < lp().row_count; ++i) live += !deleted(i);
    return live;
  }
  // The checks every outcome must pass.
  void expect_sound(int result, const std::string &label = "") {
    EXPECT_EQ(round_trip(result), "") << label;
    if (result != kPassInfeasible) {
      EXPECT_EQ(consistency(), "") << label;
    }
  }
};

std::vector<double> ones(int n) {
  return std::vector<double>(n, 1.0);
}

// ---- GUB list incidence ---------------------------------------------------------------------

struct Incidence {
  std::vector<int> list_row, start, lists_of;
  int lists = 0;
};

Incidence incidence_of(CliqueMergingFixture &f) {
  Incidence out;
  const int n = f.lp().col_count;
  out.start.assign(static_cast<size_t>(n) + 1, -7);
  int total = -1;
  out.lists = mipgub_count_list_incidence(&f.lp(), &f.mip.ip, &total, nullptr, out.start.data(),
                                          f.ctx().lower, f.ctx().upper);
  out.list_row.assign(static_cast<size_t>(out.lists), 0);
  mipgub_count_list_incidence(&f.lp(), &f.mip.ip, &total, out.list_row.data(), out.start.data(),
                              f.ctx().lower, f.ctx().upper);
  EXPECT_EQ(total, out.start[n]);
  const std::vector<int> before = out.start;
  out.lists_of.assign(static_cast<size_t>(total), -1);
  mipgub_fill_list_incidence(&f.lp(), &f.mip.ip, out.lists, out.lists_of.data(),
                             out.list_row.data(), out.start.data(), f.ctx().lower, f.ctx().upper);
  EXPECT_EQ(out.start, before);
  return out;
}

std::vector<int> lists_of_column(const Incidence &inc, int j) {
  return {inc.lists_of.begin() + inc.start[j], inc.lists_of.begin() + inc.start[j + 1]};
}

TEST_F(CliqueMergingFixture, ListsNumberPackingRowsAndPairTheForcingRowsEntries) {
  // Row 0: x0 + x1 <= 1 (a list); row 1: a knapsack row (no list); row 2: the forcing row
  // x0 + x1 + x2 - 3 y <= 0 (three pair lists with y, column 3); row 3: x4 + x5 <= 1 where x5
  // is fixed at 0 (a list that holds x4 only).
  DenseLp model =
      binaries({{1, 1, 0, 0, 0, 0}, {2, 3, 0, 0, 4, 0}, {1, 1, 1, -3, 0, 0}, {0, 0, 0, 0, 1, 1}},
               "LLLL", {1, 6, 0, 1}, ones(6));
  model.upper[5] = 0;
  load_model(model);
  ASSERT_EQ(lp().row_class[0], kRowSetPacking);
  ASSERT_EQ(lp().row_class[2], kRowOddBinaryForcing);
  const Incidence inc = incidence_of(*this);
  const int packing_lists = lp().row_class[3] == kRowSetPacking ? 2 : 1;
  ASSERT_EQ(inc.lists, packing_lists + 3);
  EXPECT_EQ(inc.list_row[0], 0);
  EXPECT_EQ((std::vector<int>(inc.list_row.begin() + 1, inc.list_row.begin() + 4)),
            (std::vector<int>{~2, ~2, ~2}));
  EXPECT_EQ(lists_of_column(inc, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(lists_of_column(inc, 2), (std::vector<int>{3}));
  EXPECT_EQ(lists_of_column(inc, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(lists_of_column(inc, 5).empty());
}

TEST_F(CliqueMergingFixture, AnEmptyPackingRowKeepsItsNumberAndNoListsGiveZeroStarts) {
  // Row 0 is a packing row whose only column is not a 0-1 column.
  DenseLp model = binaries({{1, 0, 0}, {0, 1, 1}}, "LL", {1, 1}, ones(3));
  model.upper[0] = 2;
  model.var_types[0] = 'I';
  load_model(model);
  lp().row_class[0] = kRowSetPacking;
  Incidence inc = incidence_of(*this);
  ASSERT_EQ(inc.lists, 2);
  EXPECT_EQ(inc.list_row, (std::vector<int>{0, 1}));
  EXPECT_EQ(lists_of_column(inc, 1), (std::vector<int>{1}));
  lp().row_class[0] = lp().row_class[1] = kRowBinaryKnapsack;
  inc = incidence_of(*this);
  EXPECT_EQ(inc.lists, 0);
  EXPECT_EQ(inc.start, (std::vector<int>{0, 0, 0, 0}));
}

// ---- Overlap merging and containment ----------------------------------------------------------

// The triangle set x1 + x2 + x3 <= 1, x3 + x4 <= 1, x1 + x2 + x4 <= 1 (every literal in two of
// the three rows) beside x1 + x5 <= 1, which puts x1 in a third list so that the pass takes the
// first row up.
std::vector<std::vector<double>> triangle_rows() {
  return {{0, 1, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 1, 1, 0, 1, 0}, {0, 1, 0, 0, 0, 1}};
}

// Pair rows x0 + x_k (k = 1..partners) of the given senses.
DenseLp star(int partners, const std::string &types) {
  const int n = partners + 1;
  std::vector<std::vector<double>> a;
  for (int k = 1; k <= partners; ++k) {
    std::vector<double> r(n, 0.0);
    r[0] = 1;
    r[k] = 1;
    a.push_back(r);
  }
  std::vector<double> costs(n, -1.0);
  costs[0] = -3;
  return binaries(a, types, std::vector<double>(a.size(), 1.0), costs);
}

TEST_F(CliqueMergingFixture, RowsOverlappingLikeACliqueBecomeOneRow) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::map<int, double> merged;
    int live;
  } cases[] = {
      {"a triangle of rows", triangle_rows(), {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 2},
      {"five triples covering every pair",
       {{1, 1, 1, 0, 0}, {0, 1, 1, 1, 0}, {0, 0, 1, 1, 1}, {1, 0, 0, 1, 1}, {1, 1, 0, 0, 1}},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}},
       1},
  };
  for (const auto &c : cases) {
    const int n = static_cast<int>(c.a[0].size());
    std::vector<double> costs(n);
    for (int j = 0; j < n; ++j) costs[j] = -1 - j % 3;
    load_model(
        binaries(c.a, std::string(c.a.size(), 'L'), std::vector<double>(c.a.size(), 1.0), costs));
    const int r = run(0, 1);
    ASSERT_EQ(r, kPassRepeat) << c.name;
    EXPECT_EQ(live_rows(), c.live) << c.name;
    int merged = -1;
    for (int i = 0; i < lp().row_count; ++i)
      if (!deleted(i) && row(i).size() == c.merged.size()) merged = i;
    ASSERT_GE(merged, 0) << c.name;
    EXPECT_EQ(row(merged), c.merged) << c.name;
    EXPECT_EQ(lp().row_class[merged], kRowSetPacking) << c.name;
    EXPECT_EQ(ctx().rhs[merged], 1) << c.name;
    expect_sound(r, c.name);
  }
}

TEST_F(CliqueMergingFixture, MergesNeedNoFreeRoomInEitherCopy) {
  // Every entry a merged row gains takes the slot of a row deleted with it: with both copies
  // full to their capacity the star and the triangle still merge.
  const DenseLp models[] = {
      star(5, "LLLLL"), binaries(triangle_rows(), "LLLL", {1, 1, 1, 1}, {-1, -2, -3, -2, -4, -1})};
  for (const DenseLp &model : models) {
    load_model(model);
    for (SparseMatrix *m : {lp().row_matrix, lp().col_matrix})
      ASSERT_EQ(lmatrix_resize_nnz(m, m->start[m->num_vectors]), 1);
    const int rows = live_rows();
    const int r = run(1, 1);
    ASSERT_EQ(r, kPassRepeat);
    EXPECT_LT(live_rows(), rows);
    expect_sound(r);
  }
}

TEST_F(CliqueMergingFixture, ContainedPackingRowsGoAndEquationsFixTheRest) {
  // x0 + x1 + x2 (p) inside x0 + x1 + x2 + x3, with x0 + x4 <= 1 beside them.
  const struct {
    const char *name;
    const char *types;  // of p and of the larger row
    int gone;           // the row deleted
    bool x3_fixed;
  } cases[] = {
      {"an inequality inside another goes", "LL", 0, false},
      {"an equation fixes what the larger row holds beyond it", "EL", 1, true},
      {"an equation inside an equation", "EE", 1, true},
  };
  for (const auto &c : cases) {
    load_model(binaries({{1, 1, 1, 0, 0}, {1, 1, 1, 1, 0}, {1, 0, 0, 0, 1}},
                        std::string(c.types) + "L", {1, 1, 1}, {-1, -2, -3, -5, -1}));
    const int r = run(0, 1);
    ASSERT_EQ(r, kPassRepeat) << c.name;
    EXPECT_TRUE(deleted(c.gone)) << c.name;
    EXPECT_FALSE(deleted(1 - c.gone)) << c.name;
    EXPECT_EQ(ctx().col_status[3] < 0 && ctx().upper[3] == 0, c.x3_fixed) << c.name;
    expect_sound(r, c.name);
  }
}

// The equation x1 + x7 + x8 = 1 inside x0 + x1 + x2 + x6 + x7 + x8 <= 1 fixes x0, x2 and x6 at
// 0; fixing x0 and x2 propagates through the other rows (x8 = 1, then x6 = 1 by the third row's
// literals), so x6 is on before its turn comes: the model is infeasible, and deleting the larger
// row as implied would leave a point that breaks it.
TEST_F(CliqueMergingFixture, AnEquationsContainmentFindsALiteralTurnedOnByPropagation) {
  const DenseLp model = binaries({{1, 0, -1, 0, 0, 1, 0, 0, -1, 1},
                                  {0, 1, 0, 0, 0, 0, 0, 1, 1, 0},
                                  {1, 1, 1, 0, 0, 0, 1, 1, 1, 0},
                                  {0, 0, 1, 1, 0, 0, -1, 1, -1, -1},
                                  {1, -1, 1, 1, 0, 1, 0, 1, 0, 1}},
                                 "LELLL", {-1, 1, 1, -2, 0}, {0, -1, -2, -3, -1, -3, -3, 2, -2, 1});
  load_model(model);
  const int r = run(0, 1);
  EXPECT_EQ(r, kPassInfeasible);
  expect_sound(r);
}

TEST_F(CliqueMergingFixture, SetsThatAreNoCliqueOrMixEquationsStay) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    const char *types;
  } cases[] = {
      // x0 and x4 share no row.
      {"no clique",
       {{1, 1, 1, 0, 0, 0}, {1, 1, 0, 1, 0, 0}, {0, 0, 1, 1, 1, 0}, {1, 0, 0, 0, 0, 1}},
       "LLLL"},
      {"equations beside inequalities", triangle_rows(), "ELLL"},
  };
  for (const auto &c : cases) {
    load_model(
        binaries(c.a, c.types, std::vector<double>(c.a.size(), 1.0), {-1, -2, -3, -2, -4, -1}));
    const int rows = live_rows();
    const int r = run(0, 1);
    EXPECT_EQ(r, kPassNoChange) << c.name;
    EXPECT_EQ(live_rows(), rows) << c.name;
  }
}

TEST_F(CliqueMergingFixture, EquationsOverlappingLikeACliqueProveInfeasibility) {
  // The triangle rows as equations sum to 2 (x1 + x2 + x3 + x4) = 3.
  load_model(binaries(triangle_rows(), "EEEL", {1, 1, 1, 1}, {-1, -2, -3, -2, -4, -1}));
  const int r = run(0, 1);
  EXPECT_EQ(r, kPassInfeasible);
  expect_sound(r);
}

// Two triples and three pair rows over x0..x5 with every literal in two of the five rows (sum:
// 2 (x0 + ... + x5) <= 5, so at most two are 1), and x0 + x6 <= 1 putting x0 in a third list so
// that the pass takes the first triple up. `complemented` writes x4 as 1 - x4 throughout.
DenseLp five_rows(const char *types, bool complemented) {
  const double c = complemented ? -1 : 1;
  const std::vector<std::vector<double>> a = {{1, 1, 1, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0},
                                              {0, 0, 1, 0, c, 0, 0}, {0, 0, 0, 0, c, 1, 0},
                                              {0, 0, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 0, 0, 1}};
  std::vector<double> rhs(a.size(), 1.0);
  if (complemented) rhs[2] = rhs[3] = 0;
  return binaries(a, types, rhs, {-2, -1, -3, -1, -2, -1, -3});
}

TEST_F(CliqueMergingFixture, SetsOfTwiceTheirCountGiveTheAggregatedRowAtLevelTwo) {
  const struct {
    const char *name;
    bool complemented;
    int level;
    bool aggregated;
  } cases[] = {
      {"level one leaves the set", false, 1, false},
      {"level two aggregates it", false, 2, true},
      {"complemented literals keep their meaning", true, 2, true},
  };
  for (const auto &c : cases) {
    load_model(five_rows("LLLLLL", c.complemented));
    const int rows = live_rows();
    const int r = run(0, c.level);
    EXPECT_EQ(r, c.aggregated ? kPassRepeat : kPassNoChange) << c.name;
    EXPECT_EQ(live_rows(), rows) << c.name;
    int aggregated = -1, folded = -1;
    for (int i = 0; i < lp().row_count; ++i) {
      if (deleted(i)) continue;
      if (row(i).size() == 6) aggregated = i;
      for (const auto &[j, v] : row(i))
        if (std::fabs(v) == 2) folded = i;
    }
    EXPECT_EQ(aggregated >= 0, c.aggregated) << c.name;
    EXPECT_EQ(folded >= 0, c.aggregated) << c.name;
    if (aggregated >= 0) {
      // At most two literals of x0..x5 are 1; 1 - x4 moves one to the right-hand side.
      EXPECT_EQ(ctx().rhs[aggregated], c.complemented ? 1 : 2) << c.name;
      EXPECT_EQ(row(aggregated).at(4), c.complemented ? -1 : 1) << c.name;
    }
    if (folded >= 0) {
      // The pair row that gave way lives on in o + s, 2 a + b + c <= 2.
      EXPECT_EQ(row(folded).size(), 3u) << c.name;
    }
    expect_sound(r, c.name);
  }
  // As equations the five rows say 2 (x0 + ... + x5) = 5.
  load_model(five_rows("EEEEEL", false));
  const int r = run(0, 1);
  EXPECT_EQ(r, kPassInfeasible);
  expect_sound(r);
}

TEST_F(CliqueMergingFixture, LevelZeroAndShortOrLongRowsLeaveTheModelAlone) {
  // The triangle case again: at level 0 the overlap merge does not run.
  load_model(binaries(triangle_rows(), "LLLL", {1, 1, 1, 1}, {-1, -2, -3, -2, -4, -1}));
  EXPECT_EQ(run(1, 0), kPassNoChange);
  EXPECT_EQ(live_rows(), 4);
  // Without the star bit at level 0 a star stays too.
  load_model(star(5, "LLLLL"));
  EXPECT_EQ(run(0, 0), kPassNoChange);
  EXPECT_EQ(live_rows(), 5);
  // Two-entry rows only: x0 + x1, x1 + x2, x0 + x2 is a clique, but no row stores more than two
  // entries, so none is handed to the overlap merge.
  load_model(binaries({{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, "LLL", {1, 1, 1}, {-1, -1, -1}));
  EXPECT_EQ(run(0, 1), kPassNoChange);
  // A packing row of 21 entries inside a longer one is not handed over.
  const int n = 22;
  std::vector<double> inner(n, 1.0), outer(n, 1.0);
  inner[n - 1] = 0;
  load_model(binaries({inner, outer, outer}, "LLL", {1, 1, 1}, std::vector<double>(n, -1.0)));
  const int rows = live_rows();
  run(0, 1);
  EXPECT_FALSE(deleted(0));
  EXPECT_LE(rows - live_rows(), 1);  // only the duplicate of the two long rows may go
}

// ---- Stars of pair rows -----------------------------------------------------------------------

TEST_F(CliqueMergingFixture, FivePairRowsAroundACentreBecomeOneRow) {
  load_model(star(5, "LLLLL"));
  const int r = run(1, 0);
  ASSERT_EQ(r, kPassRepeat);
  EXPECT_EQ(live_rows(), 1);
  int merged = 0;
  while (deleted(merged)) ++merged;
  EXPECT_EQ(row(merged), (std::map<int, double>{{0, 5}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  EXPECT_EQ(ctx().rhs[merged], 5);
  EXPECT_EQ(lp().row_sense[merged], kSenseLess);
  EXPECT_EQ(lp().row_class[merged], kRowMixed);
  expect_sound(r);
}

TEST_F(CliqueMergingFixture, StarsOfFewerRowsOrMixedKindsStayAndEquationStarsMerge) {
  const struct {
    int partners;
    const char *types;
    bool merged;
  } cases[] = {{4, "LLLL", false}, {5, "LLELL", false}, {6, "EEEEEL", true}, {5, "EEEEE", true}};
  for (const auto &c : cases) {
    load_model(star(c.partners, c.types));
    const int rows = live_rows();
    const int r = run(1, 0);
    EXPECT_EQ(live_rows() < rows, c.merged) << c.types;
    expect_sound(r, c.types);
  }
}

TEST_F(CliqueMergingFixture, AStarOfComplementedLiteralsKeepsItsMeaning) {
  // (1 - x0) + x_k <= 1 written as -x0 + x_k <= 0, and x0 + (1 - x_k) >= ... in class 15 form.
  DenseLp model = star(5, "LLLLL");
  for (size_t i = 0; i < model.a.size(); ++i) {
    model.a[i][0] = -1;
    model.rhs[i] = 0;
  }
  model.a[1][2] = -1;  // (1 - x0) + (1 - x2) <= 1
  model.rhs[1] = -1;
  load_model(model);
  const int r = run(1, 0);
  ASSERT_EQ(r, kPassRepeat);
  EXPECT_EQ(live_rows(), 1);
  expect_sound(r);
}

// ---- Random models against brute force -------------------------------------------------------

// A random binary model built to meet the merging rules: hidden cliques written as the rows
// that leave out one literal each, stars around a centre, random packing rows and one general
// row, with complemented literals and equations here and there.
DenseLp random_clique_model(std::mt19937 *rng) {
  std::uniform_int_distribution<int> cols(5, 9), cost(-6, 3);
  const int n = cols(*rng);
  DenseLp lp = binaries({}, "", {}, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j) lp.costs[j] = cost(*rng);
  std::vector<int> sign(n);
  for (int j = 0; j < n; ++j) sign[j] = (*rng)() % 5 == 0 ? -1 : 1;
  auto add_packing = [&](const std::vector<int> &cols_of_row, char type) {
    std::vector<double> a(n, 0.0);
    int negatives = 0;
    for (int j : cols_of_row) {
      a[j] = sign[j];
      negatives += sign[j] < 0;
    }
    lp.a.push_back(a);
    lp.rhs.push_back(1 - negatives);
    lp.types += type;
  };
  std::vector<int> order(n);
  for (int j = 0; j < n; ++j) order[j] = j;
  const int shapes = 1 + static_cast<int>((*rng)() % 3);
  for (int s = 0; s < shapes; ++s) {
    std::shuffle(order.begin(), order.end(), *rng);
    const int kind = static_cast<int>((*rng)() % 3);
    const char type = (*rng)() % 6 == 0 ? 'E' : 'L';
    if (kind == 0) {  // a hidden clique of 3 to 5 literals, each row leaving one out
      const int size = 3 + static_cast<int>((*rng)() % 3);
      for (int out = 0; out < size; ++out) {
        std::vector<int> r;
        for (int k = 0; k < size; ++k)
          if (k != out) r.push_back(order[k]);
        if ((*rng)() % 4 != 0) add_packing(r, type);
      }
    } else if (kind == 1) {  // a star
      const int partners = 4 + static_cast<int>((*rng)() % 3);
      for (int k = 1; k <= std::min(partners, n - 1); ++k) add_packing({order[0], order[k]}, type);
    } else {  // packing rows over random subsets
      for (int t = 0; t < 3; ++t) {
        std::vector<int> r;
        for (int j = 0; j < n; ++j)
          if ((*rng)() % 3 == 0) r.push_back(j);
        if (r.size() >= 2) add_packing(r, type);
      }
    }
  }
  std::vector<double> a(n, 0.0);
  double hi = 0;
  for (int j = 0; j < n; ++j) {
    a[j] = static_cast<double>((*rng)() % 4);
    hi += a[j];
  }
  lp.a.push_back(a);
  lp.rhs.push_back(std::floor(hi / 2));
  lp.types += 'L';
  return lp;
}

TEST_F(CliqueMergingFixture, RandomCliqueModelsKeepTheirOptimum) {
  std::mt19937 rng(20261220);
  int changed = 0;
  for (int t = 0; t < 600; ++t) {
    const DenseLp model = random_clique_model(&rng);
    load_model(model);
    const int r = run(1, 1 + t % 2);
    ASSERT_TRUE(r == kPassNoChange || r == kPassRepeat || r == kPassInfeasible)
        << "model " << t << " result " << r;
    changed += r == kPassRepeat;
    expect_sound(r, "model " + std::to_string(t));
    if (r == kPassRepeat) {
      // A second call on the rebuilt copies must stay sound too.
      const int again = run(1, 2);
      expect_sound(again, "model " + std::to_string(t) + ", second call");
    }
  }
  EXPECT_GT(changed, 150);
}

}  // namespace
