// The per-row clique reduction over small binary MIPs: the worked cases of the cover, the group
// propagation, forcing and coefficient reduction and the partitioning-row rules, and random
// set packing, covering and partitioning models, each checked by brute force (optimum kept,
// postsolved point feasible and optimal) and for the agreement of both sparse copies with the
// counts and the activity data.
#include "mippresolve/mip_row_clique_reduce.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "mippresolve/gub_refresh.h"
#include "mippresolve/mip_group_coefficients.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"
#include "tests/mip/gub_rows_fixture.h"

namespace {

using Row = std::map<int, double>;

struct RowCliqueFixture : GubRowsFixture {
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
  int run() { return mipgub_row_clique_pass(&ctx(), &stack(), &counters(), 1); }
  // The reduction of row r alone, whatever its class; its result as a pass result.
  int reduce(int r) {
    MipRowCliqueRun one;
    one.ctx = &ctx();
    one.stack = &stack();
    one.counters = &counters();
    one.coef_switch = 1;
    mipgub_row_clique_setup(&one);
    const int res = mipgub_row_clique_reduce(&one, r);
    return res < 0 ? kPassInfeasible : res > 2 ? kPassNoMemory : res > 0 ? kPassChanged : 0;
  }
  bool deleted(int i) { return (lp().row_flags[i] & kRowIgnored) != 0; }
  bool fixed_at(int j, double v) { return ctx().col_status[j] < 0 && ctx().lower[j] == v; }
  void expect_sound(int result, const std::string &label = "") {
    EXPECT_EQ(round_trip(result), "") << label;
    if (result != kPassInfeasible) {
      EXPECT_EQ(consistency(), "") << label;
    }
  }
};

// The cover of one row, built on the fixture's model.
struct CoverProbe {
  MipRowCliqueRun run;
  explicit CoverProbe(MipPresolveContext *ctx, int r) {
    run.ctx = ctx;
    mipgub_row_clique_setup(&run);
    mipgub_cover_start(ctx, run.index, &run.shared, r, &run.cover);
    mipgub_cover_group(ctx, run.index, &run.shared, &run.cover);
    mipgub_cover_extremes(ctx, &run.cover);
  }
  ~CoverProbe() { mipgub_cover_clear(&run.shared, &run.cover); }
};

TEST_F(RowCliqueFixture, CoverGroupsFollowTheCliqueRows) {
  const struct {
    const char *label;
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> rhs;
    std::vector<int> types_of_row0;  // type codes of row 0's entries
  } cases[] = {
      // No shared GUB list: no clique group, and an L knapsack row gets singletons.
      {"no list", {{2, 3, 4}, {1, 0, 0}}, "LL", {6, 1}, {1, 1, 1}},
      // A clique inequality gives a packing group (+-1), an equation a partition group (+-2).
      {"packing", {{2, 5, 1}, {1, 1, 0}}, "LL", {6, 1}, {1, 1, 1}},
      {"partition", {{2, 5, 1}, {1, 1, 0}}, "LE", {6, 1}, {2, 2, 1}},
      // A class-15 clique row of -1 coefficients holds the literals x: codes +1.
      {"complements", {{2, 5, 1}, {-1, -1, 0}}, "LG", {6, -1}, {1, 1, 1}},
  };
  for (const auto &c : cases) {
    load_model(binaries(c.a, c.types, c.rhs, {1, 1, 1}));
    CoverProbe probe(&ctx(), 0);
    EXPECT_EQ(probe.run.cover.type, c.types_of_row0) << c.label;
  }
}

TEST_F(RowCliqueFixture, APartitionGroupContributesItsExtremes) {
  // 2 x1 + 5 x2 + y <= 7 with x1 + x2 = 1: the group contributes 5 at most and 2 at least; as a
  // packing group (x1 + x2 <= 1) at least 0.
  for (const char *types : {"LE", "LL"}) {
    load_model(binaries({{2, 5, 1}, {1, 1, 0}}, types, {7, 1}, {1, 1, 1}));
    CoverProbe probe(&ctx(), 0);
    const MipRowCover &cover = probe.run.cover;
    EXPECT_DOUBLE_EQ(cover.max_slack, 7 - 5 - 1) << types;
    EXPECT_DOUBLE_EQ(cover.min_slack, types[1] == 'E' ? 7 - 2 : 7) << types;
  }
}

TEST_F(RowCliqueFixture, WorkedRowsReduceAsTheirCliquesAllow) {
  const struct {
    const char *label;
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> rhs;
    int row;
    bool gone;
    Row after;
    double rhs_after;
  } cases[] = {
      // 2x + 3y + z <= 6 over the clique x + y + z <= 1: at most 3, redundant.
      {"redundant", {{2, 3, 1}, {1, 1, 1}}, "LL", {6, 1}, 0, true, {}, 0},
      // 2 x1 + 2 x2 + y <= 5 with x1 + x2 = 1: y <= 3.
      {"equal partition", {{2, 2, 1}, {1, 1, 0}}, "LE", {5, 1}, 0, false, {{2, 1}}, 3},
      // 3 x1 + 3 x2 + 5 x3 + y + z <= 6 with x1 + x2 + x3 = 1: 3 times the equation out leaves
      // 2 x3 + y + z <= 3, whose x3 then needs no more than 1.
      {"shared value",
       {{3, 3, 5, 1, 1}, {1, 1, 1, 0, 0}},
       "LE",
       {6, 1},
       0,
       false,
       {{2, 1}, {3, 1}, {4, 1}},
       2},
      // 3 x1 + 3 x2 + 2y <= 4 with x1 + x2 <= 1: the packing group drops by 2.
      {"packing shift",
       {{3, 3, 2}, {1, 1, 0}},
       "LL",
       {4, 1},
       0,
       false,
       {{0, 1}, {1, 1}, {2, 2}},
       2},
      // 5x + y + z <= 6 without cliques: x needs no more than 1 (x + y + z <= 2).
      {"singleton", {{5, 1, 1}}, "L", {6}, 0, false, {{0, 1}, {1, 1}, {2, 1}}, 2},
      // x1 + x2 + x3 + y >= 1 with x1 + x2 + x3 = 1: holds always.
      {"cover holds", {{1, 1, 1, 1}, {1, 1, 1, 0}}, "GE", {1, 1}, 0, true, {}, 0},
      // x1 + x2 + x3 + x4 <= 2 over the cliques {x1, x2} and {x3, x4}: implied.
      {"implied", {{1, 1, 1, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}}, "LLL", {2, 1, 1}, 0, true, {}, 0},
  };
  for (const auto &c : cases) {
    const size_t n = c.a[0].size();
    std::vector<double> costs(n);
    for (size_t j = 0; j < n; ++j) costs[j] = -1.0 - static_cast<double>(j);
    load_model(binaries(c.a, c.types, c.rhs, costs));
    const int r = reduce(c.row);
    ASSERT_EQ(r, kPassChanged) << c.label;
    EXPECT_EQ(deleted(c.row), c.gone) << c.label;
    if (!c.gone) {
      EXPECT_EQ(row(c.row), c.after) << c.label;
      EXPECT_DOUBLE_EQ(ctx().rhs[c.row], c.rhs_after) << c.label;
    }
    expect_sound(r, c.label);
  }
}

TEST_F(RowCliqueFixture, CoverRowsAgainstAPartitioningRow) {
  // Each row 0 beside x1 + x2 + x3 = 1 (columns 0-2; y is column 3), reduced alone.
  const struct {
    const char *label;
    std::vector<double> r;
    double rhs;
    bool gone;
    Row after;
  } cases[] = {
      {"all of it", {1, 1, 1, 1}, 1, true, {}},
      // (1 - x1) + (1 - x2) + y >= 1: two opposite literals.
      {"two opposite", {-1, -1, 0, 1}, -1, true, {}},
      // (1 - x1) + x2 + y >= 1: x2 is 0 whenever it would count.
      {"one opposite", {-1, 1, 0, 1}, 0, false, {{0, -1}, {3, 1}}},
  };
  for (const auto &c : cases) {
    load_model(binaries({c.r, {1, 1, 1, 0}}, "GE", {c.rhs, 1}, {1, 2, 3, 4}));
    const int r = reduce(0);
    ASSERT_EQ(r, kPassChanged) << c.label;
    EXPECT_EQ(deleted(0), c.gone) << c.label;
    if (!c.gone) {
      EXPECT_EQ(row(0), c.after) << c.label;
    }
    expect_sound(r, c.label);
  }
}

TEST_F(RowCliqueFixture, ACoverRowHoldingAllButOneLiteralIsRewrittenInTheApplySweep) {
  // x1 + x2 + y >= 1 with x1 + x2 + x3 = 1: marked in the first sweep, then -x3 + y >= 0.
  load_model(binaries({{1, 1, 0, 1}, {1, 1, 1, 0}}, "GE", {1, 1}, {1, 2, 3, 4}));
  MipRowCliqueRun one;
  one.ctx = &ctx();
  one.stack = &stack();
  one.counters = &counters();
  mipgub_row_clique_setup(&one);
  EXPECT_EQ(mipgub_row_clique_reduce(&one, 0), 0);
  EXPECT_EQ(one.deferred.count, 1);
  EXPECT_EQ(row(0), (Row{{0, 1}, {1, 1}, {3, 1}}));
  one.apply = 1;
  EXPECT_EQ(mipgub_row_clique_reduce(&one, 0), 1);
  EXPECT_EQ(row(0), (Row{{2, -1}, {3, 1}}));
  EXPECT_EQ(ctx().rhs[0], 0);
  expect_sound(kPassChanged);
}

TEST_F(RowCliqueFixture, ACardinalityRowTakesThePartitioningRowOut) {
  // x1 + x2 + x3 - y <= 1 with x1 + x2 + x3 = 1: -y <= 0.
  load_model(binaries({{1, 1, 1, -1}, {1, 1, 1, 0}}, "LE", {1, 1}, {1, 2, 3, -4}));
  const int r = reduce(0);
  EXPECT_EQ(row(0), (Row{{3, -1}}));
  EXPECT_EQ(ctx().rhs[0], 0);
  expect_sound(r);
}

TEST_F(RowCliqueFixture, ACoveringRowGivesTheCliqueItsImplication) {
  // x1 + x2 + y >= 1 with x1 + x2 + x3 <= 1: x3 = 1 leaves only y, so the edge (x3, 1 - y).
  load_model(binaries({{1, 1, 0, 1}, {1, 1, 1, 0}}, "GL", {1, 1}, {1, 2, 3, 4}));
  bnbgraph_free(&mip.graph);
  mip.graph = bnbgraph_create(4, 64);
  ctx().graph = mip.graph;
  reduce(0);
  int count = 0;
  std::vector<int> out(static_cast<size_t>(bnbgraph_neighbors(mip.graph, 2, &count, nullptr)));
  bnbgraph_neighbors(mip.graph, 2, &count, out.data());
  EXPECT_EQ(out, std::vector<int>{3 + 4});
}

TEST_F(RowCliqueFixture, PropagationOnTheGroups) {
  // x1 + x2 + 2y >= 3 over the clique x1 + x2 <= 1: the group must hold a 1 (its clique row
  // becomes an equation), y = 1, and the row can only hold with equality.
  load_model(binaries({{1, 1, 2}, {1, 1, 0}}, "GL", {3, 1}, {1, 2, 3}));
  const int r = reduce(0);
  EXPECT_EQ(lp().row_sense[1], kSenseEqual);
  EXPECT_TRUE(fixed_at(2, 1));
  EXPECT_TRUE(deleted(0) || lp().row_sense[0] == kSenseEqual);
  expect_sound(r);
}

TEST_F(RowCliqueFixture, IntegerBoundsFromTheGroupsAreRoundedWithTheIntegralityTolerance) {
  // 2z + x1 + x2 <= rhs with x1 + x2 <= 1 and z in [-5, 5]: z <= (rhs + 1e-6) / 2 rounded.
  const struct {
    double rhs;
    int upper;
  } cases[] = {{5.999998, 3}, {-5.000001, -3}, {5.0, 2}};
  for (const auto &c : cases) {
    DenseLp model = binaries({{2, 1, 1}, {0, 1, 1}}, "LL", {c.rhs, 1}, {-1, 1, 1});
    model.var_types[0] = 'I';
    model.lower[0] = -5;
    model.upper[0] = 5;
    load_model(model);
    const int r = reduce(0);
    EXPECT_EQ(ctx().upper[0], c.upper) << c.rhs;
    expect_sound(r);
  }
}

TEST_F(RowCliqueFixture, BoundsThatAreNotWorthWritingStay) {
  // Beside the clique x1 + x2 <= 1: a continuous column in no row that ties it to a binary keeps
  // its upper bound 10 under x1 + x2 + c <= 1.5, and an integer z under x1 + x2 + z <= R takes
  // the bound R only inside (-1e8, 1e8).
  const struct { double rhs, upper; } cases[] = {{2e8, 1e9}, {2e7, 2e7}};
  for (const auto &c : cases) {
    DenseLp model = binaries({{1, 1, 1, 0}, {1, 1, 0, 0}, {1, 1, 0, 1}}, "LLL", {1.5, 1, c.rhs},
                             {1, 1, -1, -1});
    model.var_types[2] = 'C';
    model.upper[2] = 10;
    model.var_types[3] = 'I';
    model.upper[3] = 1e9;
    load_model(model);
    reduce(0);
    reduce(2);
    EXPECT_EQ(ctx().upper[2], 10);
    EXPECT_EQ(ctx().upper[3], c.upper) << c.rhs;
  }
}

TEST_F(RowCliqueFixture, ACoefficientBetweenZeroAndTheSmallLimitIsRefused) {
  // x1 + x2 + 2y <= 3 - 5e-7 over the clique x1 + x2 <= 1: every reduction would leave a
  // coefficient of 5e-7, above the zero tolerance and below 1e-6, so the row stays.
  load_model(binaries({{1, 1, 2}, {1, 1, 0}}, "LL", {3 - 5e-7, 1}, {-1, -1, -1}));
  reduce(0);
  EXPECT_EQ(row(0), (Row{{0, 1}, {1, 1}, {2, 2}}));
}

TEST_F(RowCliqueFixture, AnIntegerOfUnitRangeAboveZeroReducesFromItsLowerBound) {
  // 10z + 5x + 5y + 5v <= 20.25 over the clique x + y <= 1, z in [1, 2]: the rest of the row
  // leaves z at its lower bound 0.25 to spare, so 9.75z + 5x + 5y + 5v <= 19.75 (at z = 1 the
  // rest still takes 10, at z = 2 nothing).
  DenseLp model = binaries({{10, 5, 5, 5}, {0, 1, 1, 0}}, "LL", {20.25, 1}, {-1, -1, -1, -1});
  model.var_types[0] = 'I';
  model.lower[0] = 1;
  model.upper[0] = 2;
  load_model(model);
  const int r = reduce(0);
  EXPECT_EQ(row(0), (Row{{0, 9.75}, {1, 5}, {2, 5}, {3, 5}}));
  EXPECT_DOUBLE_EQ(ctx().rhs[0], 19.75);
  expect_sound(r);
}

TEST_F(RowCliqueFixture, OnlyTheListedTwinTakesRowsOfManyGroups) {
  // The sum of 202 binaries <= 100.5 over 101 cliques of two: every group's coefficients drop by
  // 0.5 on the listed twin; the scanning twin refuses more than 100 groups in more than 100
  // entries.
  const int groups = 101, n = 2 * groups;
  std::vector<std::vector<double>> a(1, std::vector<double>(n, 1.0));
  for (int g = 0; g < groups; ++g) {
    std::vector<double> pair(n, 0.0);
    pair[2 * g] = pair[2 * g + 1] = 1;
    a.push_back(pair);
  }
  for (bool listed : {false, true}) {
    load_model(binaries(
        a, std::string(1, 'L') + std::string(groups, 'L'),
        [&] {
          std::vector<double> rhs(groups + 1, 1.0);
          rhs[0] = 100.5;
          return rhs;
        }(),
        std::vector<double>(n, -1.0)));
    CoverProbe probe(&ctx(), 0);
    ASSERT_EQ(probe.run.cover.clique_groups, groups);
    MipGroupWork w;
    w.ctx = &ctx();
    w.counters = &counters();
    w.shared = &probe.run.shared;
    w.cover = &probe.run.cover;
    int changed = 0, coefs = 0;
    if (listed)
      mipgub_group_coef_reduce_listed(&w, 1, &changed, &coefs);
    else
      mipgub_group_coef_reduce(&w, 1, 1, &changed, &coefs);
    EXPECT_EQ(coefs, listed ? 1 : 0);
    EXPECT_EQ(row(0)[0], listed ? 0.5 : 1.0);
  }
}

TEST_F(RowCliqueFixture, AGroupTheRowForcesToHoldAOneMakesItsCliqueAnEquation) {
  // x1 + x2 + y >= 2 with x1 + x2 + x3 <= 1: x3 = 0 and the clique row is an equation.
  load_model(binaries({{1, 1, 0, 1}, {1, 1, 1, 0}}, "GL", {2, 1}, {1, 2, -3, 1}));
  const int r = reduce(0);
  ASSERT_EQ(r, kPassChanged);
  EXPECT_TRUE(fixed_at(2, 0));
  EXPECT_EQ(lp().row_sense[1], kSenseEqual);
  expect_sound(r);
}

TEST_F(RowCliqueFixture, TheEquationOfTwoCliquesFixesTheirOtherLiterals) {
  // x1 + x2 + x3 + x4 = 2 over the cliques x1 + x2 + x5 <= 1 and x3 + x4 + x6 <= 1: x5 = x6 = 0,
  // both clique rows become equations and the row goes.
  load_model(binaries({{1, 1, 1, 1, 0, 0}, {1, 1, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 1}}, "ELL",
                      {2, 1, 1}, {1, 2, 3, 4, -5, -6}));
  const int r = run();
  ASSERT_EQ(r, kPassChanged);
  EXPECT_TRUE(deleted(0));
  EXPECT_TRUE(fixed_at(4, 0) && fixed_at(5, 0));
  EXPECT_EQ(lp().row_sense[1], kSenseEqual);
  EXPECT_EQ(lp().row_sense[2], kSenseEqual);
  expect_sound(r);
}

TEST_F(RowCliqueFixture, AnEntryWithdrawnFromAPairStaysInTheActivity) {
  // x1 + 3y + z <= 3 beside x1 + x2 - 2y <= 0, whose pair lists {x1, 1 - y} and {x2, 1 - y} are
  // indexed; then the second row's right-hand side becomes 1, so the pair {x1, 1 - y} no longer
  // conflicts and y is withdrawn from grouping. It must still count in the row's activity (as a
  // singleton): without it the row would read as redundant.
  DenseLp model = binaries({{1, 0, 3, 1}, {1, 1, -2, 0}}, "LL", {3, 0}, {-1, -1, -1, -1});
  load_model(model);
  ASSERT_EQ(lp().row_class[1], kRowOddBinaryForcing);
  MipRowCliqueRun one;
  one.ctx = &ctx();
  one.stack = &stack();
  one.counters = &counters();
  mipgub_row_clique_setup(&one);
  ASSERT_GT(one.index.lists, 0);
  ctx().rhs[1] = model.rhs[1] = 1;
  bblpdata_mark_stale(&lp(), 1);
  mippresl_refresh_row(&ctx(), 1);
  const int res = mipgub_row_clique_reduce(&one, 0);
  EXPECT_FALSE(deleted(0));
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, res < 0 ? -1 : res), "");
  EXPECT_EQ(consistency(), "");
}

TEST_F(RowCliqueFixture, ASmallRowBoundsItsColumnsTogetherOnly) {
  // Row 0 bounds row 1 over x0, x3, x4 jointly; as the pass tightens row 1 it may lower the
  // coefficients of the columns outside row 0 on that bound, never those of x0, x3 or x4 (x3 = 0
  // does not leave the others more than their own bounds): x = 0, the optimum, must stay.
  DenseLp model = binaries({{-3, 0, 0, 3, -2, 0}, {-1, 0, -4, 3, -6, 0}, {-3, 2, 6, 1, 1, -2}},
                           "LLL", {0, 0, 0}, {2, 0, 4, -6, 5, 5});
  model.var_types[1] = 'I';
  model.upper[1] = 2;
  load_model(model);
  expect_sound(run());
}

// Random models over binaries and a few integers of range [0, 2]: packing, covering and
// partitioning rows (literals of either sign), rows forcing an odd binary, cardinality rows of
// unit binaries, zero right-hand side rows and knapsack rows of mixed signs.
DenseLp random_model(std::mt19937 *rng) {
  std::uniform_int_distribution<int> cols(4, 7), rows(2, 6), kind(0, 7), coef(1, 6), pick(0, 2);
  std::uniform_int_distribution<int> cost(-6, 6);
  const int n = cols(*rng), m = rows(*rng);
  DenseLp lp = binaries({}, "", {}, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j) {
    lp.costs[j] = cost(*rng);
    if (pick(*rng) == 0 && pick(*rng) == 0) {
      lp.var_types[j] = 'I';
      lp.upper[j] = 2;
    }
  }
  auto binary = [&](int j) { return lp.var_types[j] == 'B'; };
  for (int i = 0; i < m; ++i) {
    std::vector<double> a(n, 0.0);
    const int k = kind(*rng);
    int used = 0, negatives = 0;
    double positive_sum = 0;
    for (int j = 0; j < n; ++j) {
      if (pick(*rng) == 0 || (k < 3 && !binary(j))) continue;
      const bool negative = pick(*rng) == 0 && k != 2;
      a[j] = k == 4 || k == 7 ? (negative ? -1 : 1) * coef(*rng) : (negative ? -1.0 : 1.0);
      negatives += a[j] < 0;
      positive_sum += std::max(0.0, a[j]);
      ++used;
    }
    if (used < 2) continue;
    double rhs = 1 - negatives;
    char type = "LGELLLLL"[k];
    if (k == 3) rhs = std::floor(positive_sum / 2);
    if (k == 4) rhs = std::floor(positive_sum / 2);
    if (k == 5) {
      // Units forcing an odd binary: sum x - used * y <= 0 over a binary y.
      for (int j = 0; j < n; ++j) a[j] = a[j] != 0 && binary(j) ? 1.0 : 0.0;
      const int y = static_cast<int>((*rng)() % n);
      if (!binary(y)) continue;
      a[y] = -std::max(2, used - 1);
      rhs = 0;
    }
    if (k == 6) {
      type = "LGE"[pick(*rng)];
      rhs = std::max(0, static_cast<int>(positive_sum) - 1 - negatives);
    }
    if (k == 7) rhs = 0;
    lp.a.push_back(a);
    lp.types.push_back(type);
    lp.rhs.push_back(rhs);
  }
  if (lp.a.empty()) {
    lp.a.push_back(std::vector<double>(n, 1.0));
    lp.types = "L";
    lp.rhs = {3};
  }
  return lp;
}

// "" when no feasible point of `model` has both literals of an edge of the graph at 1.
std::string edges_hold(const ConflictGraph *g, const DenseLp &model) {
  const int n = static_cast<int>(model.costs.size());
  std::vector<int> cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  std::string failure;
  auto literal = [&](const std::vector<double> &x, int node) {
    return node < n ? x[node] == 1.0 : x[node - n] == 0.0;
  };
  enumerate_box(
      std::vector<double>(n, 0.0), cols, model.lower, model.upper,
      [&](const std::vector<double> &x) {
        if (!failure.empty() || !mip_point_violation(model, x).empty()) return;
        for (int u = 0; u < 2 * n; ++u) {
          if (!literal(x, u)) continue;
          int count = 0;
          std::vector<int> out(static_cast<size_t>(bnbgraph_neighbors(g, u, &count, nullptr)));
          bnbgraph_neighbors(g, u, &count, out.data());
          for (int v : out)
            if (literal(x, v))
              failure = "edge " + std::to_string(u) + "-" + std::to_string(v) +
                        " cuts off a feasible point";
        }
      });
  return failure;
}

TEST_F(RowCliqueFixture, RandomSetModelsKeepTheirOptimum) {
  std::mt19937 rng(20261220);
  int changed = 0, edges = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const DenseLp model = random_model(&rng);
    load_model(model);
    const int n = static_cast<int>(model.costs.size());
    bnbgraph_free(&mip.graph);
    mip.graph = bnbgraph_create(n, 4 * n * n + 4);
    ctx().graph = mip.graph;
    const int r = run();
    changed += r == kPassChanged;
    const std::string label = "trial " + std::to_string(trial);
    expect_sound(r, label);
    EXPECT_EQ(edges_hold(mip.graph, model), "") << label;
    edges += mip.graph->used > 0;
    if (HasFailure()) break;
  }
  EXPECT_GT(changed, 300);
  EXPECT_GT(edges, 20);
}

TEST_F(RowCliqueFixture, TheRefreshClassifiesRowsWithoutTheirRemovedColumns) {
  // x0 + x1 + x2 = 1 with x0 fixed at 1 and removed: the row is x1 + x2 = 0. A column-wise
  // compaction that leaves the row-wise copy as it was keeps x0's entry there; counted again
  // beside the right-hand side that already holds it, it makes the row's activity data wrong (a
  // settled equation can then read as infeasible).
  load_model(
      DenseLp{{{1, 1, 1}, {0, 1, 1}}, "EL", {1, 1}, {-1, 2, 3}, {0, 0, 0}, {1, 1, 1}, 1, "III"});
  ctx().lower[0] = ctx().upper[0] = 1;
  ASSERT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), 0, 1), 1);
  bblpdata_mark_stale(&lp(), 0);  // the removal leaves the row's activity data to its refresh
  ASSERT_EQ(mippresl_compact_columns(&lp(), ctx().col_status, 0), 1);
  std::vector<int> work(4, 0);
  int status = 0;
  ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
  EXPECT_EQ(status, 0);
  const SparseMatrix *rw = lp().row_matrix;
  for (int p = rw->start[0]; p < rw->start[1]; ++p)
    EXPECT_FALSE(rw->value[p] != 0.0 && rw->index[p] == 0) << "x0 left in row 0";
  EXPECT_EQ(consistency(), "");
}

TEST_F(RowCliqueFixture, SolvesWithThePassKeepTheOptimum) {
  // The whole integer solve with the pass's level bit and without any presolve.
  std::mt19937 rng(7117);
  int optimal = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model_data = random_model(&rng);
    int status[2] = {0, 0};
    double objective[2] = {0, 0};
    std::vector<double> x(model_data.costs.size());
    for (int k = 0; k < 2; ++k) {
      fresh();
      load_dense_lp(model, model_data);
      int level = 0;
      ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, &level), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL,
                                       k ? level | kMipLevelRowCliques : 0),
                0);
      ASSERT_EQ(ZKsolveMIP(model, &status[k]), 0);
      if (status[k] != 1) continue;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective[k]), 0);
      if (k == 1) {
        ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
      }
    }
    ASSERT_EQ(status[1], status[0]);
    if (status[0] != 1) continue;
    ++optimal;
    EXPECT_NEAR(objective[1], objective[0], 1e-6 * (1 + std::fabs(objective[0])));
    EXPECT_EQ(mip_point_violation(model_data, x), "");
  }
  EXPECT_GT(optimal, 50);
}

}  // namespace
