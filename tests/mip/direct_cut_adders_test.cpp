// The direct cut adders of the flow path separators: the type code and the per-tag count of a
// stored cut, no statistics flag, the one-variable rule at the root, the cut limit, the scratch
// gate of the adder with slacks and its rewrite of a slack entry; every stored cut is checked by
// the enumeration oracle.
#include "mip/cuts/direct_cut_adders.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/cuts/add_cut.h"
#include "model/cut_pool.h"
#include "tests/mip/aggregation_fixture.h"

namespace {

// x0 + x1 + x2 <= 4 over integers in [0, 3] and a continuous column c in [0, 2] with
// x0 + c <= 3.
DenseLp integer_rows() {
  DenseLp d;
  d.costs.assign(4, 0);
  d.lower = {0, 0, 0, 0};
  d.upper = {3, 3, 3, 2};
  d.var_types = "IIIC";
  d.a = {{1, 1, 1, 0}, {1, 0, 0, 1}};
  d.types = "LL";
  d.rhs = {4, 3};
  return d;
}

struct StoredCut {
  uint8_t type = 0, flags = 0;
};

StoredCut stored_cut(AggregationFixture *f, int k) {
  StoredCut s;
  cutpool_get_cut(f->mip.model, k, nullptr, nullptr, &s.type, nullptr, nullptr, nullptr, nullptr);
  cutpool_get_flags(f->mip.model, 1, &k, &s.flags);
  return s;
}

// Both adders on one cut: 0 the column adder, 1 the adder with slacks.
int add_by(AggregationFixture *f, int adder, std::vector<int> cols, std::vector<double> coefs,
           int sense, double rhs, const char *tag) {
  if (adder == 0)
    return divbandb_add_column_cut(&f->mip.ctx, f->call.room, sense, rhs,
                                   static_cast<int>(cols.size()), cols.data(), coefs.data(),
                                   &f->round_cuts, tag, &f->stats, f->ws.row_rhs);
  f->hold(cols, coefs, sense, rhs, 0.5, tag);
  return divbandb_add_cut_with_slacks(f->call);
}

TEST(DirectCutAdders, TypeCodeAndCounterByTag) {
  const struct {
    const char *tag;
    uint8_t type;
    uint32_t CutStatistics::*counter;
  } cases[] = {
      {"FLOP", kCutTypeFlowPath, &CutStatistics::pflow_cuts},
      {"GMRY RU", kCutTypeGomory, nullptr},
      {"FLOW", kCutTypeFlow, &CutStatistics::flow_cuts},
  };
  for (const auto &c : cases) {
    for (int adder : {0, 1}) {
      AggregationFixture f;
      f.load(integer_rows());
      f.at({1.5, 1.5, 1.5, 0});
      const int counted_before = f.mip.ctx.cuts.counted_cuts;
      EXPECT_EQ(add_by(&f, adder, {0, 1, 2}, {1, 1, 1}, 1, 4, c.tag), 1) << c.tag << adder;
      ASSERT_EQ(f.pool_cuts(), 1);
      EXPECT_EQ(f.round_cuts, 1);
      const StoredCut s = stored_cut(&f, 0);
      EXPECT_EQ(s.type, c.type) << c.tag << adder;
      EXPECT_EQ(s.flags & kCutFlagCounted, 0) << c.tag << adder;
      EXPECT_EQ(f.mip.ctx.cuts.counted_cuts, counted_before);
      const uint32_t counted =
          f.stats.pflow_cuts + f.stats.flow_cuts + f.stats.mir_cuts + f.stats.gomory_cuts;
      EXPECT_EQ(counted, c.counter ? 1u : 0u) << c.tag << adder;
      if (c.counter) {
        EXPECT_EQ(f.stats.*c.counter, 1u) << c.tag << adder;
      }
      EXPECT_EQ(f.pool_verdict(), "");
    }
  }
}

TEST(DirectCutAdders, OneVariableCutAtTheRootIsABoundChange) {
  for (int adder : {0, 1}) {
    AggregationFixture f;
    DenseLp d = integer_rows();
    d.a.push_back({1, 0, 0, 0});  // x0 <= 2.4
    d.types.push_back('L');
    d.rhs.push_back(2.4);
    f.load(d);
    f.at({2.5, 1, 0.5, 0});
    EXPECT_EQ(add_by(&f, adder, {0}, {1}, 1, 2.4, "FLOP"), adder == 0 ? 2 : 0);
    EXPECT_EQ(f.mip.upper()[0], 2);
    EXPECT_EQ(f.pool_cuts(), 0);
    EXPECT_EQ(f.round_cuts, 0);
    EXPECT_EQ(f.stats.pflow_cuts, 0u);
  }
}

TEST(DirectCutAdders, AtTheLimitNothingIsStoredOrCounted) {
  for (int adder : {0, 1}) {
    AggregationFixture f;
    f.load(integer_rows());
    f.at({1.5, 1.5, 1.5, 0});
    f.call.room = 3;
    f.round_cuts = 3;
    EXPECT_EQ(add_by(&f, adder, {0, 1, 2}, {1, 1, 1}, 1, 4, "FLOP"), adder == 0 ? -1 : 0);
    EXPECT_EQ(f.pool_cuts(), 0);
    EXPECT_EQ(f.round_cuts, 3);
    EXPECT_EQ(f.stats.pflow_cuts, 0u);
  }
}

TEST(DirectCutAdders, ShortScratchRewritesNothing) {
  AggregationFixture f;
  f.load(integer_rows());
  f.at({1.5, 1.5, 1.5, 0});
  // Two entries, four columns: the rewrite needs max(4, 2) + 4 doubles.
  f.call.dbl_room = 7;
  f.hold({0, 4 + 1}, {1, -1}, 1, 0, 0.5, "FLOP");
  EXPECT_EQ(divbandb_add_cut_with_slacks(f.call), 0);
  EXPECT_EQ(f.pool_cuts(), 0);
  EXPECT_EQ(f.cand.cols[1], 5);
  f.call.dbl_room = 8;
  EXPECT_EQ(divbandb_add_cut_with_slacks(f.call), 1);
  EXPECT_EQ(f.pool_cuts(), 1);
}

TEST(DirectCutAdders, SlackEntryIsReplacedByItsRow) {
  AggregationFixture f;
  f.load(integer_rows());
  f.at({1.5, 1.5, 1.5, 0});
  // 2 x1 + 2 x2 - s0 <= 8 with s0 = 4 - x0 - x1 - x2, the raw slack of row 0: the slack is
  // replaced, x0 + 3 x1 + 3 x2 <= 12.
  f.hold({1, 2, 4 + 0}, {2, 2, -1}, 1, 8, 0.5, "FLOP");
  ASSERT_EQ(divbandb_add_cut_with_slacks(f.call), 1);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  for (int j : cuts[0].cols) EXPECT_LT(j, 4);
  EXPECT_EQ(f.stats.pflow_cuts, 1u);
  EXPECT_EQ(f.pool_verdict(), "");
}

}  // namespace
