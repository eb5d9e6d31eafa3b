// The rounding of refined-class candidates, each case in both senses: the second value where it
// breaks nothing, the first value otherwise, the repair of the rows the first value breaks, an
// unrepairable candidate put back and listed (or the pass ended), candidates already at their
// target, and the spare area that is too small.
#include "mip/heuristics/paired_rounding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/heuristics/row_repair_maps.h"
#include "tests/mip/rounding_fixture.h"

namespace {

struct PairedRoundingTest : RoundingFixture {
  // Row 0: x0 <= cap; row 1: x0 + y >= need; x0 integer in [0, 5] of class 17, y continuous.
  void build_case(double cap, double need, double y_upper, int sense) {
    const DenseLp m{{{1, 0}, {1, 1}}, "LG", {cap, need}, {1, 1}, {0, 0}, {5, y_upper}, 1, "IC"};
    build_classified(sense > 0 ? m : maximisation_twin(m));
    if (HasFatalFailure()) return;
    ctx.heuristics.round_class[0] = kColRefinedUp;
  }
  int round(std::vector<int> *list, int spare_len = 4) {
    std::vector<PricedColumn> spare(spare_len);
    const int candidates[] = {0};
    list_len = 0;
    const int rc = bnbround_round_paired_columns(&ctx, 1, 0, candidates, w.data(), s.data(), &z,
                                                 1e-6, spare.data(), spare_len, nullptr, &list_len,
                                                 list ? list->data() : nullptr);
    expect_consistent();
    return rc;
  }
  int list_len = 0;
};

TEST_F(PairedRoundingTest, RoundsToTheSecondValueOrRepairsTheFirst) {
  struct Case {
    const char *name;
    double cap, need, y_upper, x0;
    bool with_list;
    int result;
    std::vector<double> expected;
    int listed;
  } cases[] = {
      {"rows allow 3", 3.5, 0, 10, 2.4, true, 1, {3, 0}, 0},
      {"3 breaks a row, 2 holds", 2.5, 0, 10, 2.4, true, 1, {2, 0}, 0},
      {"2 breaks a row that y repairs", 2.5, 2.4, 10, 2.4, true, 1, {2, 0.4}, 0},
      {"unrepairable: put back and listed", 2.5, 2.4, 0, 2.4, true, 1, {2.4, 0}, 1},
      {"unrepairable without a list: the pass ends", 2.5, 2.4, 0, 2.4, false, 0, {2, 0}, 0},
      {"already at its target: not rounded", 3.5, 0, 10, 2, true, 1, {2, 0}, 0},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      build_case(c.cap, c.need, c.y_upper, sense);
      ASSERT_FALSE(HasFatalFailure());
      start_at({c.x0, 0});
      std::vector<int> list(2, -1);
      EXPECT_EQ(round(c.with_list ? &list : nullptr), c.result);
      EXPECT_NEAR(w[0], c.expected[0], 1e-12);
      EXPECT_NEAR(w[1], c.expected[1], 1e-12);
      EXPECT_EQ(list_len, c.listed);
      if (c.listed) {
        EXPECT_EQ(list[0], 0);
      }
      if (c.result == 1 && !c.listed) {
        EXPECT_TRUE(dense_feasible(lp, w));
      }
    }
  }
}

TEST_F(PairedRoundingTest, TooSmallSpareAreaChangesNothing) {
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_case(3.5, 0, 10, sense);
    ASSERT_FALSE(HasFatalFailure());
    start_at({2.4, 0});
    EXPECT_EQ(round(nullptr, 1), 0);
    EXPECT_EQ(w, (std::vector<double>{2.4, 0}));
  }
}

TEST_F(PairedRoundingTest, PartnerRepairNeedsTheRepairColumnOfItsOtherRow) {
  // x0 (class 17) at 0.4: x0 <= 0.5 refuses 1, and 0 breaks x0 + x1 >= 0.4. The integer x1 is
  // locked both ways (its other row x1 - y <= 0), so it may rise only when y, the repair column
  // of that row, rises with it.
  const DenseLp m{{{1, 0, 0}, {1, 1, 0}, {0, 1, -1}},
                  "LGL",
                  {0.5, 0.4, 0},
                  {1, 1, 1},
                  {0, 0, 0},
                  {1, 1, 1},
                  1,
                  "IIC"};
  // The map as given, the map picked on its reads at the point (row 2 its one repair row), none.
  for (const char *variant : {"given map", "picked map", "no map"}) {
    const bool with_map = variant[0] != 'n';
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(variant) + (sense > 0 ? " (min)" : " (max)"));
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      ctx.heuristics.round_class[0] = kColRefinedUp;
      ASSERT_EQ(col_class(2), kColLockedDown);
      start_at({0.4, 0, 0});
      std::vector<int> area = {0, 0, 1 + 2};
      RepairColumnMap map{&ctx, nullptr, area.data()};
      // The picked map reads its point on every first read of a row: it outlives the pass.
      const std::vector<double> point = {0.4, 0, 0};
      if (variant[0] == 'p') {
        const int rows[] = {2};
        bnbround_begin_repair_map(&ctx, rows, 1, point.data(), area.data(), &map);
      }
      std::vector<PricedColumn> spare(2);
      std::vector<int> list(1, -1);
      const int candidates[] = {0};
      list_len = 0;
      EXPECT_EQ(bnbround_round_paired_columns(&ctx, 1, 0, candidates, w.data(), s.data(), &z, 1e-6,
                                              spare.data(), 2, with_map ? &map : nullptr, &list_len,
                                              list.data()),
                1);
      expect_consistent();
      if (with_map) {
        EXPECT_EQ(w, (std::vector<double>{0, 1, 1}));
        EXPECT_EQ(list_len, 0);
        EXPECT_TRUE(dense_feasible(lp, w));
      } else {
        EXPECT_EQ(w, (std::vector<double>{0.4, 0, 0}));
        EXPECT_EQ(list_len, 1);
      }
    }
  }
}

}  // namespace
