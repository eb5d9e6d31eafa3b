// Cardinality cuts by probing: the right-hand side of an up-pass and a down-pass candidate, a
// candidate the point does not violate, a cut found on a covering row (checked by the validity
// oracle), the solve after a stored cut that runs out of time, the end of the call once the solve
// must stop, the calls that store nothing, the record order, and the solve's own generator behind
// the random thresholds.
#include "mip/cuts/cardinality_cuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "tests/mip/cut_relax_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// n binaries kept equal by rows y_k - y_(k+1) = 0, with sum y (sense) rhs, minimised (cost 1) or
// maximised (cost -1): the relaxation point has every binary at rhs / n.
DenseLp equal_binaries(int n, char sense, double rhs, double cost) {
  DenseLp lp{{},
             "",
             {},
             std::vector<double>(n, cost),
             std::vector<double>(n, 0.0),
             std::vector<double>(n, 1.0),
             1,
             std::string(n, 'B')};
  for (int k = 0; k + 1 < n; ++k) {
    lp.a.emplace_back(n, 0.0);
    lp.a.back()[k] = 1;
    lp.a.back()[k + 1] = -1;
    lp.types += 'E';
    lp.rhs.push_back(0);
  }
  lp.a.emplace_back(n, 1.0);
  lp.types += sense;
  lp.rhs.push_back(rhs);
  return lp;
}

struct CardinalityTest : ::testing::Test {
  TinyMip mip;
  int cut_count = -1;

  void build(const DenseLp &lp) { ASSERT_EQ(build_with_relaxation(&mip, lp), 0); }
  int run(int buckets = 1, int max_cuts = 1) {
    return cardgub2_cardinality_cuts(&mip.ctx, buckets, max_cuts, &cut_count, 0);
  }
  std::vector<OracleCut> cuts() { return oracle_pool_cuts(mip.model); }
};

struct RhsCase {
  const char *what;
  DenseLp lp;
  bool locked_up;  // class 3 columns stay out of the up pass
  std::vector<double> coefs;
  double rhs;
};

// Three values 0.9967 sum to 2.99: d = 2 and the cut y0 + y1 + y2 >= 3. Six values 0.4 kept out
// of the up pass sum to 2.4 in the down pass: d = floor(-2.4) = -3, the row -sum y <= -3 and its
// cut -sum y >= -2; no entry can leave it (without one, sum y >= 2 holds at the point).
TEST_F(CardinalityTest, RightHandSideOfTheCandidateRow) {
  const RhsCase cases[] = {
      {"up pass", equal_binaries(3, 'G', 2.99, 1), false, {1, 1, 1}, 3},
      {"down pass", equal_binaries(6, 'L', 2.4, -1), true, std::vector<double>(6, -1.0), -2},
  };
  for (const RhsCase &c : cases) {
    SCOPED_TRACE(c.what);
    build(c.lp);
    if (c.locked_up) mip.ctx.lpdata.col_class.assign(c.lp.costs.size() + 1, kColLockedUp);
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
    const std::vector<double> point(mip.ctx.relax.snapshot.x);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(cut_count, 1);
    const std::vector<OracleCut> pool = cuts();
    ASSERT_EQ(pool.size(), 1u);  // the probing row went again
    EXPECT_EQ(pool[0].sense, 'G');
    EXPECT_EQ(pool[0].coefs, c.coefs);
    EXPECT_EQ(pool[0].rhs, c.rhs);
    EXPECT_GT(oracle_violation(pool[0], point), 0.005);
    EXPECT_EQ(oracle_check_pool(mip, c.lp.lower, c.lp.upper), "");
  }
}

// Four values 0.75 sum to exactly 3: the row sum y <= 3 is not violated, every attempt is dropped
// without touching the pool, and no cut comes.
TEST_F(CardinalityTest, CandidateThePointSatisfiesIsDropped) {
  build(equal_binaries(4, 'L', 3, -1));
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(cut_count, 0);
  EXPECT_TRUE(cuts().empty());
}

// min sum y over y0 + y1 + y2 >= 1.5: one binary of the relaxation point is 0 and one is
// fractional; two of them at most 0 is impossible, so a cut of two columns sum >= 1 is found.
TEST_F(CardinalityTest, CutFromAnInfeasibleProbeHoldsAtEveryIntegerPoint) {
  const DenseLp lp{{{1, 1, 1}}, "G", {1.5}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  build(lp);
  ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
  const std::vector<double> point(mip.ctx.relax.snapshot.x);
  EXPECT_EQ(run(2, 1), 0);
  ASSERT_EQ(cut_count, 1);
  EXPECT_EQ(oracle_check_pool(mip, lp.lower, lp.upper), "");
  EXPECT_GT(oracle_violation(cuts()[0], point), 1e-5);
  EXPECT_EQ(cuts()[0].rhs, 1);
}

// The solve after the stored cut runs out of time: the cut goes again, the counter goes back and
// the call reports the time limit. The relaxation is solved already (no entry solve), and the
// probes have deadlines of their own.
TEST_F(CardinalityTest, TimeLimitAfterAStoredCutTakesTheCutBack) {
  build(equal_binaries(3, 'G', 2.99, 1));
  ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
  mip.ctx.settings.timlim = 1e-9;
  EXPECT_EQ(run(), ZKERR_TIME_LIMIT);
  EXPECT_EQ(cut_count, 0);
  EXPECT_TRUE(cuts().empty());
}

int ask_to_stop(SolverModel *, int, void *) {
  return 1;
}

// Every probe first asks whether the solve must stop: once its time limit has passed, or its
// callback asks to stop, the call ends before the first probe (no relaxation is solved) and says
// why; a probe that ran into the time limit no longer drops its attempt to start the next.
TEST_F(CardinalityTest, StopOfTheSolveEndsTheCallBeforeAProbe) {
  const struct Case {
    const char *what;
    bool time_passed, callback_stops;
    int code;
  } cases[] = {{"time limit", true, false, ZKERR_TIME_LIMIT},
               {"callback", false, true, ZKERR_USER_INTERRUPT}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    build(equal_binaries(3, 'G', 2.99, 1));
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
    mip.ctx.settings.has_time_limit = c.time_passed;
    mip.ctx.settings.timlim = c.time_passed ? 1e-9 : -1;
    mip.model->progress_cb = c.callback_stops ? ask_to_stop : nullptr;
    mip.model->lp_params->callbackfreq = 0;
    const int solved = mip.ctx.stats.lp_count;
    EXPECT_EQ(run(), c.code);
    EXPECT_EQ(mip.ctx.stats.lp_count, solved);
    EXPECT_EQ(cut_count, 0);
    EXPECT_TRUE(cuts().empty());
  }
}

TEST_F(CardinalityTest, NothingWithoutRoomBinariesOrCutRows) {
  build(equal_binaries(2, 'L', 1, -1));
  EXPECT_EQ(run(1, 0), 0);  // no room, after the entry solve
  EXPECT_EQ(cut_count, 0);
  EXPECT_DOUBLE_EQ(mip.ctx.relax.snapshot.x[0], 0.5);
  mip.model->cut_rows_flag = 0;
  EXPECT_EQ(run(), 0);
  mip.model->cut_rows_flag = 1;
  mip.ctx.objective_cuts.optimality_cuts_off = 1;
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(cuts().empty());
  // Only general integers: no record, no cut.
  const DenseLp general{{{1, 1}}, "G", {1.5}, {1, 1}, {0, 0}, {3, 3}, 1, "II"};
  build(general);
  EXPECT_EQ(run(), -1);
  EXPECT_TRUE(cuts().empty());
}

// Random MIPs: every cut the probing stores holds at every integer point (no incumbent, so only
// infeasible probes count) and cuts off the point it was found for.
TEST(CardinalityFuzz, StoredCutsHoldAtEveryIntegerPoint) {
  int stored = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp lp = oracle_random_mip(seed, 7, 1, 4);
    TinyMip mip;
    ASSERT_EQ(build_with_relaxation(&mip, lp), 0);
    if (!relaxation_solved(solve_relaxation(&mip))) continue;
    int count = 0;
    const int rc = cardgub2_cardinality_cuts(&mip.ctx, 3, 3, &count, 0);
    EXPECT_TRUE(rc == 0 || rc == -1) << rc;
    stored += count;
    EXPECT_EQ(oracle_check_pool(mip, lp.lower, lp.upper), "");
  }
  EXPECT_GT(stored, 0);
}

TEST(CardinalityRecords, SortByValueThenColumn) {
  std::vector<CardRecord> r = {{3, 0.5}, {1, 0.5}, {2, 0.0}, {0, 1.0}};
  std::qsort(r.data(), r.size(), sizeof(CardRecord), cardgub2_cmp_value_asc);
  const std::vector<int> order = {2, 1, 3, 0};
  for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k].column, order[k]);
}

// The thresholds draw 15-bit values from the solve's generator: every draw lies in 0 .. 32767
// (so a draw below 0.5 of the range lets a zero-valued record into the first attempt), two
// contexts draw the same sequence, and a draw in one never moves the other.
TEST(SolveRandom, FifteenBitValuesPerSolve) {
  MipBnbContext a, b;
  int low = 0;
  for (int k = 0; k < 2000; ++k) {
    const int v = bnb_random_next(&a.random);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kBnbRandomMax);
    low += v < 16384;
    EXPECT_EQ(bnb_random_next(&b.random), v);
  }
  EXPECT_GT(low, 800);
  EXPECT_LT(low, 1200);
  const uint32_t before = b.random.state;
  bnb_random_next(&a.random);
  EXPECT_EQ(b.random.state, before);
}

}  // namespace
