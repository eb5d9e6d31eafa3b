// The rounding heuristic driver and its class passes, each case in both senses: the single
// equality row, the class-12 and one-sided passes, the work-size and effort limits, the tail pass,
// success read from the call's own offer, the block loop, and random small MIPs whose every
// rounded incumbent is checked against the dense model and never beats the enumerated optimum;
// the node rounding's turn, held to its share of the time and to the search's time limit.
#include "mip/heuristics/rounding_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/class_rounding.h"
#include "mip/heuristics/covering_rounding.h"
#include "mip/heuristics/partition_rounding.h"
#include "mip/heuristics/row_repair_maps.h"
#include "mip/heuristics/single_row_rounding.h"
#include "mip/heuristics/submip_support.h"
#include "mip/tree/incumbent.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/rounding_fixture.h"
#include "tests/mip_aid/search_context.h"
#include "tests/support/model_fixture.h"

namespace {

MipComponentCounters &rounding_row(MipBnbContext &ctx) {
  return ctx.components.of(MipFamily::kHeuristic, static_cast<int>(HeuristicId::kRounding));
}

// The rounding runs on every point the search hands it, at the root and at the nodes alike,
// however much time it took so far: it is wanted while its switch is on and the heuristic level
// above 0, and the repair of a point whose only fractions lie in fixed columns whatever the
// level.
struct NodeRoundingWanted : ModelFixture {};

TEST_F(NodeRoundingWanted, EveryPlaceWhateverTheTimeSpentTable) {
  struct Case {
    const char *name;
    int rounding, heu_level;
    double spent;  // the rounding's seconds so far, in a search 10 s old
    bool wanted, repair;
  };
  const Case cases[] = {
      {"nothing spent", 1, 1, 0, true, true},
      {"all of the search's time spent", 1, 1, 10, true, true},
      {"heuristic level 0", 1, 0, 0, false, true},
      {"the switch off", 0, 1, 0, false, false},
  };
  const MipCallPlace places[] = {MipCallPlace::kNodeRelaxation, MipCallPlace::kBesideNode,
                                 MipCallPlace::kNodeCutRound, MipCallPlace::kRootCutRound};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SearchContext ctx;
    ctx.model = model;
    heuristic_declare(ctx.components);
    ctx.stats.start_time = tstamp_now();
    ctx.stats.start_time.seconds -= 10;
    MipComponentCounters &r = rounding_row(ctx);
    r.seconds = c.spent;
    r.calls = 100;
    ctx.settings.relaxation_rounding = c.rounding;
    ctx.settings.heu_level = c.heu_level;
    for (const MipCallPlace place : places) {
      EXPECT_EQ(heuristic_wanted(&ctx, HeuristicId::kRounding, place), c.wanted);
      EXPECT_EQ(heuristic_wanted(&ctx, HeuristicId::kPointRounding, place), c.wanted);
    }
    EXPECT_EQ(heuristic_fixed_point_rounding_wanted(&ctx), c.repair);
  }
}

struct RoundingDriverTest : RoundingFixture {
  // The independent blocks of the columns' block numbers (from 1), as the block split leaves
  // them: no parts yet, no block selected.
  void split(const std::vector<int> &col_block) {
    BnbBlockState &bl = ctx.blocks;
    bl = BnbBlockState{};
    bl.col_block = col_block;
    bl.block_count = *std::max_element(col_block.begin(), col_block.end());
    for (int b = 1; b <= bl.block_count; ++b) {
      for (size_t j = 0; j < col_block.size(); ++j)
        if (col_block[j] == b) bl.block_columns.push_back(static_cast<int>(j));
      bl.block_column_end.push_back(static_cast<int>(bl.block_columns.size()));
    }
    bl.block_status.assign(bl.block_count, kBlockNoPart);
    bl.block_inc_obj.assign(bl.block_count, ctx.lpdata.obj_sign * 1e30);
    bl.block_cutoff.assign(bl.block_count, 1e30);
    bl.block_best_bound.assign(bl.block_count, -1e30);
    bl.block_solution.assign(col_block.size(), 0);
  }
  void build_model(const DenseLp &m, int sense) {
    build_classified(sense > 0 ? m : maximisation_twin(m));
    if (HasFatalFailure()) return;
    ASSERT_EQ(bnbround_classify_columns(&ctx), 0);
  }
  // Runs the driver on x over the fractional integer columns of x (or `candidates`).
  int round(const std::vector<double> &x, std::vector<int> candidates = {}, int max_hard = 20,
            int num_tail = 0, int int_room = -1, int dbl_room = -1) {
    if (candidates.empty())
      for (size_t j = 0; j < x.size(); ++j)
        if (lp.var_types[j] != 'C' && std::fabs(x[j] - std::round(x[j])) > 1e-9)
          candidates.push_back(static_cast<int>(j));
    int_work.assign(4 * x.size() + 4 * lp.a.size() + 16, -7);
    dbl_work.assign(4 * x.size() + 4 * lp.a.size() + 16, 7.0);
    improved = -1;
    return bnbround_round_relaxation(
        &ctx, x.data(), nullptr, dense_objective(lp, x), static_cast<int>(candidates.size()),
        num_tail, 0, candidates.data(), &improved, int_work.data(), dbl_work.data(),
        int_room < 0 ? static_cast<int>(int_work.size()) : int_room,
        dbl_room < 0 ? static_cast<int>(dbl_work.size()) : dbl_room, max_hard);
  }
  std::vector<int> int_work;
  std::vector<double> dbl_work;
  int improved = -1;
};

TEST_F(RoundingDriverTest, SingleEqualityRow) {
  struct Case {
    const char *name;
    DenseLp m;
    std::vector<double> point, expected;
  } cases[] = {
      {"largest value takes the row",
       {{{1, 1, 1}}, "E", {1}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       {0.5, 0.3, 0.2},
       {1, 0, 0}},
      {"a -1 entry enters as its complement",
       {{{1, -1}}, "E", {0}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"},
       {0.6, 0.6},
       {1, 1}},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      build_model(c.m, sense);
      ASSERT_FALSE(HasFatalFailure());
      std::vector<double> w = c.point;
      std::vector<PricedColumn> scratch(4);
      EXPECT_EQ(
          bnbround_round_single_equality_row(&ctx, c.point.data(), w.data(),
                                             static_cast<int>(c.point.size()), scratch.data(), 4),
          1);
      EXPECT_EQ(w, c.expected);
      // Too little scratch: nothing written.
      w = c.point;
      EXPECT_EQ(
          bnbround_round_single_equality_row(&ctx, c.point.data(), w.data(),
                                             static_cast<int>(c.point.size()), scratch.data(), 1),
          0);
      EXPECT_EQ(w, c.point);
      // Through the driver: the one-row model takes the path and offers the point.
      EXPECT_EQ(round(c.point), 0);
      EXPECT_EQ(improved, 1);
      EXPECT_EQ(ctx.incumbent.incumbent_x, c.expected);
    }
  }
}

TEST_F(RoundingDriverTest, OneSidedColumnTakesItsFirstValueThenItsSecond) {
  // x in [0, 5] of class 14 at 2.4; row 0 x <= cap; y keeps the model from being one row.
  struct Case {
    const char *name;
    double cap, lower_need;
    int result;
    double expected;
  } cases[] = {
      {"3 holds", 3.5, 0, 1, 3},
      {"3 breaks a row, 2 holds", 2.5, 0, 1, 2},
      {"both break: no list ends the pass", 2.5, 2.5, 0, 2.4},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{
          {{1, 0}, {1, 1}}, "LG", {c.cap, c.lower_need}, {1, 1}, {0, 0}, {5, 0}, 1, "IC"};
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      ctx.heuristics.round_class[0] = kColVbDownLock;
      start_at({2.4, 0});
      const int candidates[] = {0};
      int listed = 0;
      EXPECT_EQ(bnbround_round_one_sided_columns(&ctx, 1, 0, candidates, w.data(), s.data(), &z,
                                                 1e-6, &listed, nullptr),
                c.result);
      EXPECT_EQ(w[0], c.expected);
      expect_consistent();
    }
  }
}

TEST_F(RoundingDriverTest, ClassTwelvePass) {
  // x (class 12) supports row 0: y - x <= 0 with y class 3 (or an integer without a safe side);
  // three columns outside the rows give the pass room for records below (n - 1) / 2.
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    const DenseLp m{{{-1, 1, 0, 0, 0}, {1, 0, 0, 0, 0}},
                    "LL",
                    {0, 10},
                    {1, -1, 0, 0, 0},
                    {0, 0, 0, 0, 0},
                    {5, 5, 1, 1, 1},
                    1,
                    "IIBBB"};
    build_classified(sense > 0 ? m : maximisation_twin(m));
    ASSERT_FALSE(HasFatalFailure());
    ctx.heuristics.round_class[0] = kColDominatedDown;
    ctx.heuristics.round_class[1] = kColLockedUp;
    std::vector<PricedColumn> records(4);
    const int candidates[] = {0};
    // Within feas_tol / 1000 of an integer: left as it is.
    start_at({2 + ctx.settings.feas_tol / 2000, 1, 0, 0, 0});
    const std::vector<double> near = w;
    EXPECT_EQ(bnbround_round_class12_columns(&ctx, 1, candidates, records.data(), 4, w.data(),
                                             s.data(), &z),
              1);
    EXPECT_EQ(w, near);
    // The only record: up keeps every row, so x goes up.
    start_at({2.4, 1, 0, 0, 0});
    EXPECT_EQ(bnbround_round_class12_columns(&ctx, 1, candidates, records.data(), 4, w.data(),
                                             s.data(), &z),
              1);
    EXPECT_EQ(w[0], 3);
    expect_consistent();
    // Rounding down forces y to its lower bound.
    start_at({2.4, 2.4, 0, 0, 0});
    bnbround_class12_move(&ctx, w.data(), s.data(), &z, 0, 2);
    EXPECT_EQ(w, (std::vector<double>{2, 0, 0, 0, 0}));
    expect_consistent();
    // A value just above the model's upper bound rounds down below it: down = 5 - 1, up = 5.
    start_at({5.0000001, 1, 0, 0, 0});
    EXPECT_EQ(bnbround_round_class12_columns(&ctx, 1, candidates, records.data(), 4, w.data(),
                                             s.data(), &z),
              1);
    EXPECT_EQ(w[0], 5);
    // A partner without a safe side (a general integer of class 6) makes the pass fail.
    ctx.heuristics.round_class[1] = kColLockedBoth;
    start_at({2.4, 1, 0, 0, 0});
    EXPECT_EQ(bnbround_round_class12_columns(&ctx, 1, candidates, records.data(), 4, w.data(),
                                             s.data(), &z),
              0);
  }
}

TEST_F(RoundingDriverTest, LimitsEndTheCallWithNothingOffered) {
  // Two rows over three general integers: every candidate is of no cheap class.
  const DenseLp m{{{1, 1, 1}, {1, -1, 1}}, "EE", {3, 1}, {1, 1, 1}, {0, 0, 0}, {3, 3, 3}, 1, "III"};
  const std::vector<double> point{1.5, 1, 0.5};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_model(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    const int n = 3, rows = 2;
    for (int j = 0; j < n; ++j) ctx.heuristics.round_class[j] = kColEqualityOnly;
    EXPECT_EQ(round(point, {}, 20, 0, -1, n + rows - 1), 0);
    EXPECT_EQ(improved, 0);
    EXPECT_EQ(round(point, {}, 20, 0, 2 * ctx.ipdata.int_col_count - 1), 0);
    EXPECT_EQ(improved, 0);
    // More hard general candidates than max_hard: the point is left.
    EXPECT_EQ(round(point, {}, 0), 0);
    EXPECT_EQ(improved, 0);
    EXPECT_EQ(ctx.outcome.mip_status, 0);
  }
}

TEST_F(RoundingDriverTest, TailCandidateThatWorsensARowEndsTheCall) {
  // Two integers at 0.6 / 0.4 of class 5 (no cheap rule), both tail candidates, rounded last
  // first to their nearest integer: x0 + x1 <= 1 lets both go, x0 + x1 = 1 is worsened by x1 = 0.
  struct Case {
    const char *name;
    const char *types;
    int improved;
  } cases[] = {{"a <= row holds", "LL", 1}, {"the equality worsens", "EL", 0}};
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{{{1, 1}, {1, 0}}, c.types, {1, 1}, {1, 2}, {0, 0}, {1, 1}, 1, "II"};
      build_model(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      ctx.heuristics.round_class[0] = ctx.heuristics.round_class[1] = kColEqualityOnly;
      EXPECT_EQ(round({0.6, 0.4}, {0, 1}, 20, 2), 0);
      EXPECT_EQ(improved, c.improved);
      if (c.improved) {
        EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{1, 0}));
      }
      EXPECT_EQ(ctx.outcome.mip_status != 0, c.improved == 1);
    }
  }
}

TEST_F(RoundingDriverTest, RepairRowsLetAPairedColumnMoveItsPartner) {
  // x0 (class 17) at 0.4: x0 <= 0.5 refuses 1, and 0 breaks x0 + x1 >= 0.4. The integer x1 may
  // rise only when y, the one column that repairs x1 - y <= 0, rises with it; the set-up lists
  // that row among the repair rows, and the driver's map hands y to the paired pass. The one
  // integer point is (0, 1, 1).
  const DenseLp m{{{1, 0, 0}, {1, 1, 0}, {0, 1, -1}},
                  "LGL",
                  {0.5, 0.4, 0},
                  {1, 1, 1},
                  {0, 0, 0},
                  {1, 1, 1},
                  1,
                  "IIC"};
  for (bool listed : {true, false}) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(listed ? "repair rows" : "none") +
                   (sense > 0 ? " (min)" : " (max)"));
      build_model(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      const std::vector<int> &rows = ctx.heuristics.repair_rows;
      ASSERT_NE(std::find(rows.begin(), rows.end(), 2), rows.end());
      if (!listed) ctx.heuristics.repair_rows.clear();
      ctx.heuristics.round_class[0] = kColRefinedUp;
      EXPECT_EQ(round({0.4, 0, 0}, {0}), 0);
      EXPECT_EQ(improved, listed ? 1 : 0);
      if (listed) {
        EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{0, 1, 1}));
      }
    }
  }
}

TEST_F(RoundingDriverTest, OneRowModelGoesOnWhenTheSingleRowPathGivesUp) {
  // x0 + x1 + x2 = 1 over binaries at x2 = 1 with x0 and x1 a few 1e-6 above 0: the single-row
  // path finds nothing left of the row for them, gives up after ranking them in its scratch (the
  // work area that holds the repair-column map), and the passes go on to round both to 0. With a
  // right-hand side of 1/2 no integer point exists and nothing is offered. Each case with the
  // row a repair row (by an absorbing column or its covered partners) and not listed as one.
  struct Case {
    const char *name;
    double rhs;
    std::vector<double> point;
    bool offered;
  } cases[] = {
      {"x1 ranked first", 1, {2e-6, 3e-6, 1}, true},
      {"x0 ranked first", 1, {3e-6, 2e-6, 1}, true},
      {"no integer point", 0.5, {0.2, 0.3, 0}, false},
  };
  const std::pair<const char *, int> flags[] = {
      {"absorbing column", kRowHasAbsorbingColumn},
      {"covered partners", kRowPartnerCovered},
      {"not listed", -1},
  };
  for (const Case &c : cases) {
    for (const auto &[flag_name, flag] : flags) {
      for (int sense : {1, -1}) {
        SCOPED_TRACE(std::string(c.name) + ", " + flag_name + (sense > 0 ? " (min)" : " (max)"));
        const DenseLp m{{{1, 1, 1}}, "E", {c.rhs}, {1, 2, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
        build_model(m, sense);
        ASSERT_FALSE(HasFatalFailure());
        if (flag > 0) {
          ctx.lpdata.row_flags[0] |= flag;
          bnbround_list_repair_rows(&ctx, &ctx.heuristics.repair_rows);
          ASSERT_EQ(ctx.heuristics.repair_rows, std::vector<int>{0});
        } else {
          ctx.heuristics.repair_rows.clear();
        }
        std::vector<double> w = c.point;
        std::vector<PricedColumn> scratch(4);
        ASSERT_EQ(bnbround_round_single_equality_row(&ctx, c.point.data(), w.data(), 2,
                                                     scratch.data(), 4),
                  0);
        EXPECT_EQ(round(c.point, {0, 1}), 0);
        EXPECT_EQ(improved, c.offered ? 1 : 0);
        if (c.offered) {
          EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{0, 0, 1}));
        }
      }
    }
  }
}

TEST_F(RoundingDriverTest, SuccessIsThisCallsOwnOffer) {
  // A first point becomes the incumbent; a second one, rounded within a selected block, goes to
  // the block's offer, whose composed point (the same point again) does not beat the incumbent:
  // it reports no success, although the count of offers not yet pruned against stays above
  // zero.
  const DenseLp m{
      {{1, 1, 1}, {1, 0, 1}}, "LL", {2, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_model(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<double> point{0.5, 1, 0.5};
    EXPECT_EQ(round(point), 0);
    EXPECT_EQ(improved, 1);
    EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
    ASSERT_GT(ctx.incumbent.new_incumbent_pending, 0);
    split({1, 1, 1});
    ctx.blocks.cur_block = 0;
    EXPECT_EQ(round(point), 0);
    EXPECT_EQ(improved, 0);
  }
}

TEST_F(RoundingDriverTest, BlockLoopLeavesNoBlockSelected) {
  const DenseLp m{{{1, 1, 0, 0}, {0, 0, 1, 1}},
                  "LL",
                  {1, 1},
                  {-1, -2, -1, -2},
                  {0, 0, 0, 0},
                  {1, 1, 1, 1},
                  1,
                  "BBBB"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_model(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    split({1, 1, 2, 2});
    const std::vector<double> point{0.5, 0.5, 0.5, 0.5};
    const std::vector<int> candidates{0, 1, 2, 3};
    int_work.assign(64, 0);
    dbl_work.assign(64, 0);
    // Each block is tried; each keeps the part of its rounding, and the two parts together make
    // the incumbent.
    EXPECT_EQ(bnbround_round_by_block(&ctx, point.data(), nullptr, dense_objective(lp, point), 4, 0,
                                      0, candidates.data(), &improved, int_work.data(),
                                      dbl_work.data(), 64, 64, 20),
              0);
    EXPECT_EQ(improved, 1);
    EXPECT_EQ(ctx.blocks.cur_block, -1);
    EXPECT_EQ(ctx.outcome.mip_status, 3);
    EXPECT_EQ(ctx.blocks.block_status, (std::vector<int>{kBlockHasPart, kBlockHasPart}));
    EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
  }
}

TEST_F(RoundingDriverTest, RandomModelsGiveFeasiblePointsNoBetterThanTheOptimum) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> coef(-3, 4), cost(-5, 5), pick(0, 2);
  std::uniform_real_distribution<double> value(0, 1);
  int offered = 0;
  for (int trial = 0; trial < 120; ++trial) {
    DenseLp m;
    const int n = 4, rows = 1 + trial % 3;
    m.sense = trial % 2 ? -1 : 1;
    for (int i = 0; i < rows; ++i) {
      std::vector<double> a(n);
      for (double &v : a) v = coef(gen);
      m.a.push_back(a);
      m.types.push_back("LGE"[pick(gen)]);
      m.rhs.push_back(coef(gen) + 2);
    }
    for (int j = 0; j < n; ++j) {
      m.costs.push_back(cost(gen));
      m.lower.push_back(0);
      m.upper.push_back(j < 2 ? 1 : 2);
    }
    m.var_types = "BBII";
    SCOPED_TRACE("trial " + std::to_string(trial));
    build_model(m, 1);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<double> point(n);
    for (int j = 0; j < n; ++j) point[j] = value(gen) * m.upper[j];
    EXPECT_EQ(round(point, {}, 100), 0);
    ASSERT_NE(improved, -1);
    if (!improved) continue;
    ++offered;
    const std::vector<double> &x = ctx.incumbent.incumbent_x;
    EXPECT_TRUE(dense_feasible(lp, x));
    EXPECT_GE(lp.sense * dense_objective(lp, x), enumerated_optimum(lp, lp.lower, lp.upper) - 1e-9);
  }
  EXPECT_GT(offered, 10);
}

}  // namespace

namespace {

struct PartitionPassTest : RoundingDriverTest {
  int pass(const std::vector<double> &x) {
    int_work.assign(4 * x.size() + 4 * lp.a.size() + 16, -7);
    dbl_work.assign(4 * x.size() + 4 * lp.a.size() + 16, 7.0);
    status = -1;
    return bnbround_candidate_list_pass(&ctx, x.data(), static_cast<int>(int_work.size()),
                                        static_cast<int>(dbl_work.size()), int_work.data(),
                                        dbl_work.data(), &status);
  }
  int status = -1;
};

TEST_F(PartitionPassTest, GreedySwitchingCoversEachRowOnce) {
  // Rows {x0, x1} and {x1, x2, x3} partitioned; x1 ranks first and covers both rows, the others
  // stay off.
  const DenseLp m{{{1, 1, 0, 0}, {0, 1, 1, 1}},
                  "EE",
                  {1, 1},
                  {1, 1, 1, 1},
                  {0, 0, 0, 0},
                  {1, 1, 1, 1},
                  1,
                  "BBBB"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_model(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(static_cast<unsigned char>(ctx.lpdata.row_class[0]), kRowSetPacking);
    EXPECT_EQ(pass({0.4, 0.6, 0.3, 0.1}), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{0, 1, 0, 0}));
    EXPECT_TRUE(std::all_of(ctx.work.row_mark.begin(), ctx.work.row_mark.end(),
                            [](int v) { return v == 0; }));
  }
}

TEST_F(PartitionPassTest, GreedyStepCoversEveryRow) {
  // x0 covers rows 0 and 1, x1 rows 0 and 2, x2 row 1, x3 row 2. x0 and x3 rank first and cover
  // every row in the greedy step.
  const DenseLp m{{{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}},
                  "EEE",
                  {1, 1, 1},
                  {2, 2, 1, 1},
                  {0, 0, 0, 0},
                  {1, 1, 1, 1},
                  1,
                  "BBBB"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_model(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(pass({0.6, 0.4, 0.4, 0.6}), 1);
    EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
  }
}

TEST_F(PartitionPassTest, ColumnFailingTheCandidateTestEndsThePass) {
  // x2, a general integer in [0, 2] locked both ways, is a candidate but no 0/1 column: the pass
  // gives up before it writes anything.
  const DenseLp m{{{1, 1, 0}, {0, 1, -1}, {0, 0, 1}},
                  "ELL",
                  {1, 0, 1.5},
                  {1, 1, 1},
                  {0, 0, 0},
                  {1, 1, 2},
                  1,
                  "BBI"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_model(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(ctx.heuristics.round_class[2], kColLockedUp);
    ASSERT_NE(ctx.heuristics.round_class[2], kColLockedDown);
    EXPECT_EQ(pass({0.5, 0.5, 1.5}), 0);
    EXPECT_EQ(ctx.outcome.mip_status, 0);
    EXPECT_TRUE(std::all_of(dbl_work.begin(), dbl_work.end(), [](double v) { return v == 7.0; }));
  }
}

TEST_F(PartitionPassTest, RandomPartitionModelsGiveFeasiblePointsNoBetterThanTheOptimum) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> cost(1, 9), member(0, 2);
  std::uniform_real_distribution<double> value(0, 1);
  int offered = 0;
  for (int trial = 0; trial < 80; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int n = 6, rows = 3;
    DenseLp m;
    m.sense = trial % 2 ? -1 : 1;
    m.a.assign(rows, std::vector<double>(n, 0));
    for (int j = 0; j < n; ++j) {
      m.a[member(gen)][j] = 1;
      if (j % 2) m.a[member(gen)][j] = 1;
      m.costs.push_back(cost(gen));
      m.lower.push_back(0);
      m.upper.push_back(1);
    }
    m.types = "EEE";
    m.rhs = {1, 1, 1};
    m.var_types = std::string(n, 'B');
    build_model(m, 1);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<double> point(n);
    for (double &v : point) v = value(gen);
    const int found = pass(point);
    EXPECT_EQ(status, 0);
    if (!found) continue;
    ++offered;
    const std::vector<double> &x = ctx.incumbent.incumbent_x;
    EXPECT_TRUE(dense_feasible(lp, x));
    EXPECT_GE(lp.sense * dense_objective(lp, x), enumerated_optimum(lp, lp.lower, lp.upper) - 1e-9);
  }
  EXPECT_GT(offered, 10);
}

}  // namespace

namespace {

TEST_F(RoundingDriverTest, CoveringModelTakesTheColumnInMostRows) {
  // x0, x1, x2 at 0.5 with equal costs in the packing rows {x0, x1} and {x1, x2}: x1 scores
  // lowest (it sits in both rows), takes 1, and x0 and x2 take 0.
  const DenseLp m{{{1, 1, 0}, {0, 1, 1}}, "LL", {1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_model(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(bnbround_covering_structure(&ctx));
    const std::vector<double> point{0.5, 0.5, 0.5};
    const std::vector<int> candidates{0, 1, 2};
    // Too little room: the point is left.
    int_work.assign(16, 0);
    dbl_work.assign(16, 0);
    EXPECT_EQ(bnbround_round_covering_model(&ctx, point.data(), nullptr, dense_objective(lp, point),
                                            3, 0, 0, candidates.data(), &improved, int_work.data(),
                                            dbl_work.data(), 16, 3 + 3 + 2 * 2 - 1, 1e-6),
              0);
    EXPECT_EQ(improved, 0);
    EXPECT_EQ(ctx.outcome.mip_status, 0);
    EXPECT_EQ(round(point), 0);
    EXPECT_EQ(improved, 1);
    EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{0, 1, 0}));
    EXPECT_TRUE(std::all_of(ctx.work.col_mark.begin(), ctx.work.col_mark.end(),
                            [](int v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(ctx.work.row_mark.begin(), ctx.work.row_mark.end(),
                            [](int v) { return v == 0; }));
  }
}

}  // namespace

namespace {

TEST_F(RoundingDriverTest, RandomCoveringModelsGiveFeasiblePointsNoBetterThanTheOptimum) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> cost(-6, 6), member(0, 2);
  std::uniform_real_distribution<double> value(0, 1);
  int offered = 0;
  for (int trial = 0; trial < 80; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int n = 5, rows = 3;
    DenseLp m;
    m.sense = trial % 2 ? -1 : 1;
    m.a.assign(rows, std::vector<double>(n, 0));
    for (int j = 0; j < n; ++j) {
      m.a[member(gen)][j] = 1;
      m.a[member(gen)][j] = 1;
      m.costs.push_back(cost(gen));
      m.lower.push_back(0);
      m.upper.push_back(1);
    }
    m.types = "LLL";
    m.rhs = {1, 1, 1};
    m.var_types = std::string(n, 'B');
    build_model(m, 1);
    ASSERT_FALSE(HasFatalFailure());
    if (!bnbround_covering_structure(&ctx)) continue;
    std::vector<double> point(n);
    for (double &v : point) v = value(gen);
    EXPECT_EQ(round(point, {0, 1, 2, 3, 4}), 0);
    if (!improved) continue;
    ++offered;
    const std::vector<double> &x = ctx.incumbent.incumbent_x;
    EXPECT_TRUE(dense_feasible(lp, x));
    EXPECT_GE(lp.sense * dense_objective(lp, x), enumerated_optimum(lp, lp.lower, lp.upper) - 1e-9);
  }
  EXPECT_GT(offered, 10);
}

}  // namespace
