// The acceptance check of candidate cuts: one-column candidates as bound candidates (rounding,
// fixed columns, the integer range, the list's rule for repeated columns and its room), the
// rejections, the replacement rule of the stored cut with its scores and tag factors, and an
// oracle fuzz on random MIPs: every bound candidate and stored cut holds for all integer points.
#include "mip/cuts/cut_acceptance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kDropTol = 1e-10;
constexpr double kIntTol = 1e-6;

// x0, x1 integer in [0, 10], x2 continuous in [0, 4], x3 binary; r0: 2 x0 - x1 <= 2 (the
// fixed-column case offers this row), r1: x0 + x1 + x2 + x3 <= 20.
DenseLp acceptance_mip() {
  return DenseLp{{{2, -1, 0, 0}, {1, 1, 1, 1}},
                 "LL",
                 {2, 20},
                 {1, 1, 1, 1},
                 {0, 0, 0, 0},
                 {10, 10, 4, 1},
                 1,
                 "IICB"};
}

struct AcceptanceTest : ::testing::Test {
  TinyMip mip;
  CutCandidate rec;
  std::vector<int> rec_cols = std::vector<int>(2000);
  std::vector<double> rec_coefs = std::vector<double>(2000);
  std::vector<double> lower, upper, x = std::vector<double>(4, 0.0);

  void SetUp() override {
    ASSERT_EQ(mip.build(acceptance_mip()), 0);
    rec.cols = rec_cols.data();
    rec.coefs = rec_coefs.data();
    lower = mip.lower();
    upper = mip.upper();
  }
  int offer(int sense, std::vector<int> cols, std::vector<double> coefs, double rhs,
            double violation, const char *tag = "TEST", double min_violation = 0.1) {
    return cutgen_check_cut(&rec, sense, static_cast<int>(cols.size()), cols.data(), coefs.data(),
                            rhs, tag, violation, min_violation, kDropTol, kIntTol, lower.data(),
                            upper.data(), x.data(), nullptr, 4, 1, &mip.ctx);
  }
  std::vector<std::pair<int, double>> bounds() const {
    std::vector<std::pair<int, double>> out;
    for (int k = 0; k < rec.bound_count; ++k)
      out.emplace_back(rec.bound_cols[k], rec.bound_values[k]);
    return out;
  }
};

using Bounds = std::vector<std::pair<int, double>>;

// A one-column candidate on an integer column is a bound candidate, whatever its violation,
// rounded with the margin 1e-5; nothing is stored and the result is 0.
TEST_F(AcceptanceTest, OneColumnCandidatesBecomeRoundedBounds) {
  const struct {
    int sense;
    double coef, rhs, violation;
    Bounds expected;
  } table[] = {
      {1, 2, 5, 0.5, {{0, 2}}},
      {-1, 2, 5, 0, {{~0, 3}}},
      {1, 2, 20, -1, {}},
      {1, 1, 2.999995, 0.5, {{0, 3}}},
      {-1, 1, 2.000005, 0.5, {{~0, 2}}},
      {-1, 1, 1.5, 0.5, {{~0, 2}}},
      {1, -1, 3, 0.5, {}},
      {1, 1e-9, 5, 0.5, {}},
  };
  for (const auto &c : table) {
    rec.bound_count = 0;
    EXPECT_EQ(offer(c.sense, {0}, {c.coef}, c.rhs, c.violation), 0) << c.rhs;
    EXPECT_EQ(bounds(), c.expected) << c.sense << " " << c.coef << " " << c.rhs;
    EXPECT_EQ(rec.sense, 0);
  }
}

// A bound beyond the integer range is not recorded even on a column without a finite bound.
TEST_F(AcceptanceTest, BoundsBeyondTheIntegerRangeAreNotRecorded) {
  upper[0] = 1e30;
  EXPECT_EQ(offer(1, {0}, {1e-9}, 5, 0.5), 0);
  EXPECT_EQ(offer(-1, {0}, {1e-9}, 5, 0.5), 0);
  EXPECT_EQ(offer(1, {0}, {1}, 3e9, 0.5), 0);
  EXPECT_EQ(rec.bound_count, 0);
  EXPECT_EQ(offer(1, {0}, {1}, 2e9, 0.5), 0);
  EXPECT_EQ(bounds(), (Bounds{{0, 2e9}}));
}

// A coefficient at the drop tolerance leaves one column once the violation test passed.
TEST_F(AcceptanceTest, DroppedEntriesCanLeaveOneColumn) {
  EXPECT_EQ(offer(1, {0, 1}, {2, 5e-11}, 5, 0.05), 0);  // violation not above the minimum
  EXPECT_EQ(rec.bound_count, 0);
  std::vector<double> coefs{2, 5e-11};
  std::vector<int> cols{0, 1};
  EXPECT_EQ(
      cutgen_check_cut(&rec, 1, 2, cols.data(), coefs.data(), 5, "TEST", 0.5, 0.1, kDropTol,
                       kIntTol, lower.data(), upper.data(), x.data(), nullptr, 4, 1, &mip.ctx),
      0);
  EXPECT_EQ(coefs[1], 0);
  EXPECT_EQ(bounds(), (Bounds{{0, 2}}));
  // A single continuous column is no bound: it is scored and stored as a cut.
  EXPECT_EQ(offer(1, {2}, {1}, 3, 0.5), 1);
  EXPECT_EQ(rec.sense, 1);
}

// 2 x0 - x1 <= 2 with x1 fixed at 3 bounds x0 by (2 + 3) / 2: x0 <= 2. Read without the fixed
// column's terms it gave x0 <= 1 and cut off the point (2, 3).
TEST_F(AcceptanceTest, FixedColumnsMoveTheirTermsBeforeTheBound) {
  lower[1] = upper[1] = 3;
  EXPECT_EQ(offer(1, {0, 1}, {2, -1}, 2, 0.5), 0);
  EXPECT_EQ(bounds(), (Bounds{{0, 2}}));
  const OracleVerdict v = oracle_check_cut(mip.lp(), OracleCut{{0}, {1}, 'L', 2}, lower, upper);
  EXPECT_TRUE(v.valid && v.error.empty()) << v.error;
  // -x0 + x1 >= -1 with x0 fixed at 4: x1 >= 3 (without the fixed terms nothing, x1 >= -1).
  rec.bound_count = 0;
  lower = mip.lower();
  upper = mip.upper();
  lower[0] = upper[0] = 4;
  EXPECT_EQ(offer(-1, {0, 1}, {-1, 1}, -1, 0.5), 0);
  EXPECT_EQ(bounds(), (Bounds{{~1, 3}}));
}

// With widths the entry is read in the caller's shifted variable: an infinite width over a
// finite upper bound is the complement u - x, a finite non-zero lower bound the shift x - l; a
// width of 0 marks a fixed entry.
TEST_F(AcceptanceTest, WidthsGiveTheShiftedVariable) {
  const auto offer_with_width = [&](int sense, std::vector<int> cols, std::vector<double> coefs,
                                    double rhs, std::vector<double> widths) {
    return cutgen_check_cut(&rec, sense, static_cast<int>(cols.size()), cols.data(), coefs.data(),
                            rhs, "LIFT", 0.5, 0.1, kDropTol, kIntTol, lower.data(), upper.data(),
                            x.data(), widths.data(), 4, 1, &mip.ctx);
  };
  EXPECT_EQ(offer_with_width(1, {0}, {1}, 2, {1e30}), 0);  // 10 - x0 <= 2: x0 >= 8
  EXPECT_EQ(bounds(), (Bounds{{~0, 8}}));
  rec.bound_count = 0;
  lower[0] = 3;
  EXPECT_EQ(offer_with_width(1, {0, 1}, {2, 4}, 5, {7, 0}), 0);  // 2 (x0 - 3) <= 5: x0 <= 5
  EXPECT_EQ(bounds(), (Bounds{{0, 5}}));
}

// A dropped coefficient still moves the activity by what its column's range allows: with x2 down
// to -1e11, 2 x0 + 1e-11 x2 <= 5 allows x0 = 3 (x2 = -1e11), so the bound is x0 <= 3, not 2; with
// x2 unbounded below no bound follows.
TEST_F(AcceptanceTest, DroppedEntriesKeepTheirRangeInTheBound) {
  lower[2] = -1e11;
  EXPECT_EQ(offer(1, {0, 2}, {2, 1e-11}, 5, 0.5), 0);
  EXPECT_EQ(bounds(), (Bounds{{0, 3}}));
  rec.bound_count = 0;
  lower[2] = -1e30;
  EXPECT_EQ(offer(1, {0, 2}, {2, 1e-11}, 5, 0.5), 0);
  EXPECT_EQ(offer(-1, {0, 2}, {2, -1e-11}, 5, 0.5), 0);
  EXPECT_EQ(rec.bound_count, 0);
  EXPECT_EQ(offer(-1, {0, 2}, {2, 1e-11}, 5, 0.5), 0);  // x2 <= 4 adds at most 4e-11
  EXPECT_EQ(bounds(), (Bounds{{~0, 3}}));
}

TEST_F(AcceptanceTest, RepeatedColumnsKeepTheTighterBoundAndAFullListDropsNewOnes) {
  offer(1, {0}, {1}, 4, 0.5);
  offer(1, {0}, {1}, 3, 0.5);
  offer(1, {0}, {1}, 5, 0.5);
  offer(-1, {1}, {1}, 1, 0.5);
  offer(-1, {1}, {1}, 2, 0.5);
  offer(-1, {1}, {1}, 1, 0.5);
  EXPECT_EQ(bounds(), (Bounds{{0, 3}, {~1, 2}}));
  rec.bound_count = kCutBoundCandidates;
  for (int k = 0; k < kCutBoundCandidates; ++k) rec.bound_cols[k] = 1000 + k;
  offer(1, {0}, {1}, 2, 0.5);
  EXPECT_EQ(rec.bound_count, kCutBoundCandidates);
  EXPECT_EQ(rec.bound_cols[0], 1000);
}

TEST_F(AcceptanceTest, EquationsAndWeakCandidatesAreRejected) {
  EXPECT_EQ(offer(0, {0, 2}, {1, 1}, 1, 5), 0);
  EXPECT_EQ(offer(1, {0, 2}, {1, 1}, 1, 0.1), 0);  // not above the minimum violation
  EXPECT_EQ(offer(1, {0, 2}, {1, 1}, 1, 0.3, "TEST", -1), 1);
  EXPECT_EQ(offer(1, {0, 2}, {1, 1}, 1, 0, "TEST", -1), 0);  // not violated
  EXPECT_EQ(rec.score, 0.3);
}

// Stored cut x0 + x2 <= 1 (tag, violation F); the candidate (same columns unless given).
TEST_F(AcceptanceTest, ReplacementRuleOfTheStoredCut) {
  const struct {
    double stored;
    const char *stored_tag;
    double offered;
    const char *tag;
    int expected;
  } table[] = {
      {0.01, "TEST", 0.05, "FLOW", 1},    // more than 4 F: outright, despite ÷ 1.2
      {0.01, "TEST", 0.002, "GMRY", 0},   // 4 f below F
      {0.01, "TEST", 0.03, "TEST", 1},    // on scores
      {0.01, "GMRY", 0.013, "TEST", 0},   // on scores: 0.013 < 0.014
      {0.5, "TEST", 0.04, "GMRY", 0},     // F >= 0.05 and f below 0.05
      {0.5, "TEST", 0.049, "GMRY", 0},    // 10 f below F
      {0.3, "TEST", 0.25, "GMRY", 1},     // 0.35 > 0.3
      {0.1, "GMRY", 0.13, "GMRY RU", 0},  // no Gomory factor for "GMRY RU"
      {0.1, "GMRY", 0.13, "GMRY", 1},    {0.1, "TEST", 0.08, "COFR", 1},  // × 1.3
      {0.1, "TEST", 0.08, "FLOP", 1},                                     // × 1.3
      {0.1, "TEST", 0.09, "FLOS", 0},                                     // ÷ 1.2
  };
  for (const auto &c : table) {
    rec = CutCandidate{};
    rec.cols = rec_cols.data();
    rec.coefs = rec_coefs.data();
    ASSERT_EQ(offer(1, {0, 2}, {1, 1}, 1, c.stored, c.stored_tag, 0), 1);
    EXPECT_EQ(offer(1, {0, 2}, {1, 1}, 1, c.offered, c.tag, 0), c.expected)
        << c.stored << " " << c.offered << " " << c.tag;
    EXPECT_STREQ(rec.tag, c.expected ? c.tag : c.stored_tag);
  }
}

// "MIGC" with 1000 kept entries gets × 0.5 only, with 1001 also × 0.9; equal scores go to the
// candidate with more integer entries.
TEST_F(AcceptanceTest, SizeFactorsAndTies) {
  ASSERT_EQ(offer(1, {2, 2}, {1, 1}, 1, 0.1, "TEST", 0), 1);  // score 0.1 × 1.1
  std::vector<int> cols(1000, 2);
  std::vector<double> coefs(1000, 1);
  EXPECT_EQ(offer(1, cols, coefs, 1, 0.21, "MIGC", 0), 1);  // 0.21 × 1.1 × 0.5 = 0.1155
  rec = CutCandidate{};
  rec.cols = rec_cols.data();
  rec.coefs = rec_coefs.data();
  ASSERT_EQ(offer(1, {2, 2}, {1, 1}, 1, 0.1, "TEST", 0), 1);
  cols.push_back(2);
  coefs.push_back(1);
  EXPECT_EQ(offer(1, cols, coefs, 1, 0.21, "MIGC", 0), 0);  // × 0.9 more: 0.104

  // x0 (integer at 0) and x2: score 0.2 × 1.1; x0, x1 and x2: the same score, one more integer.
  rec = CutCandidate{};
  rec.cols = rec_cols.data();
  rec.coefs = rec_coefs.data();
  ASSERT_EQ(offer(1, {0, 2}, {1, 1}, 1, 0.2, "TEST", 0), 1);
  EXPECT_EQ(rec.int_count, 1);
  EXPECT_EQ(offer(1, {0, 1, 2}, {1, 1, 1}, 1, 0.2, "TEST", 0), 1);
  EXPECT_EQ(rec.int_count, 2);
  EXPECT_EQ(offer(1, {1, 0, 2}, {1, 1, 1}, 1, 0.2, "TEST", 0), 0);  // same count: stays
  EXPECT_EQ(rec.cols[0], 0);
}

// A cut whose every coefficient is at or below the drop tolerance can never be stored (the
// add-cut routine takes no empty row), whatever its violation: it neither becomes the best nor
// pushes out the stored one. An entry on a fixed column still counts, as the add-cut routine
// stores such a row.
TEST_F(AcceptanceTest, ACutWithEveryCoefficientDroppedIsNoCandidate) {
  const struct {
    const char *name;
    std::vector<int> cols;
    std::vector<double> coefs;
    int expected;
  } cases[] = {{"no entry", {}, {}, 0},
               {"zero coefficients", {0, 1}, {-0.0, 0.0}, 0},
               {"coefficients below the drop tolerance", {0, 2}, {1e-11, -1e-12}, 0},
               {"an entry on a fixed column", {0, 1}, {0.0, 1.0}, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    for (bool with_stored : {false, true}) {
      rec = CutCandidate{};
      rec.cols = rec_cols.data();
      rec.coefs = rec_coefs.data();
      lower = mip.lower();
      upper = mip.upper();
      lower[1] = upper[1] = 3;
      if (with_stored) {
        ASSERT_EQ(offer(1, {0, 2}, {1, 1}, 1, 0.2, "GMRY", 0), 1);
      }
      EXPECT_EQ(offer(-1, c.cols, c.coefs, 5, 5, "MIGC", 0), c.expected);
      // The best afterwards: the offered cut, else the stored one, else none.
      EXPECT_STREQ(rec.tag, c.expected ? "MIGC" : with_stored ? "GMRY" : "");
      EXPECT_EQ(rec.sense, c.expected ? -1 : with_stored ? 1 : 0);
    }
  }
}

// What a stored cut keeps: the counts, the zeros of dropped entries, the indices on request.
TEST_F(AcceptanceTest, StoredCutCarriesItsCounts) {
  x = {2.4, 0.2, 1, 0.7};
  ASSERT_EQ(offer(-1, {0, 1, 2, 3, 5}, {1, 1, 1e-12, 1, 1}, 3, 0.4, "COV", 0), 1);
  EXPECT_EQ(rec.nnz, 5);
  EXPECT_EQ(rec.free_count, 4);        // x0, x1, x3 and the slack of row 1
  EXPECT_EQ(rec.int_count, 3);         // the slack of row 1 (with x2) is continuous
  EXPECT_EQ(rec.binary_count, 1);      // x3
  EXPECT_EQ(rec.active_int_count, 2);  // x0 at 2.4, x3 at 0.7
  EXPECT_EQ(rec.coefs[2], 0);
  EXPECT_EQ(rec.cols[4], 5);
  EXPECT_EQ(rec.rhs, 3);
  EXPECT_EQ(rec.sense, -1);
  EXPECT_STREQ(rec.tag, "COV");
}

TEST(CutViolation, PlainAndScaled) {
  const std::vector<double> coefs{2, -4}, x{1, 0.5}, lower{0, 0}, upper{4, 0.5};
  const std::vector<int> cols{0, 1};
  double out = 0;
  EXPECT_EQ(cutgen_cut_violation(2, coefs.data(), -1, x.data(), cols.data(), &out), 1);
  EXPECT_EQ(out, 1);
  // -4 x1 cannot lower the activity (x1 at its upper bound): scaled by 2 only.
  EXPECT_EQ(cutgen_scaled_violation(2, coefs.data(), -1, x.data(), lower.data(), upper.data(),
                                    cols.data(), &out, 0),
            0.5);
  const std::vector<double> shifted_lower{0.25, 0};
  EXPECT_EQ(cutgen_scaled_violation(2, coefs.data(), -1, x.data(), shifted_lower.data(),
                                    upper.data(), cols.data(), &out, 1),
            0.25);
  const std::vector<double> tiny{1e-7, 0};
  EXPECT_EQ(cutgen_scaled_violation(2, tiny.data(), -1, x.data(), lower.data(), upper.data(),
                                    cols.data(), &out, 0),
            1 + 1e-7);
}

// Random MIPs: every row, offered with all but one column fixed at random values, gives only
// bound candidates that hold for all integer points of the fixed box.
TEST(CutAcceptanceOracle, BoundCandidatesOfRandomRowsHold) {
  std::mt19937 rng(12345);
  int recorded = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 4, 1, 3);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const int n = mip.cols();
    for (int i = 0; i < mip.rows(); ++i) {
      for (int free_col = 0; free_col < n - 1; ++free_col) {
        std::vector<double> lower = lp.lower, upper = lp.upper, x(n, 0.0);
        for (int j = 0; j < n; ++j) {
          if (j == free_col || (rng() % 3) == 0) continue;
          const int span = static_cast<int>(lp.upper[j] - lp.lower[j]);
          lower[j] = upper[j] = lp.lower[j] + static_cast<int>(rng() % (span + 1));
        }
        std::vector<int> cols;
        std::vector<double> coefs;
        for (int j = 0; j < n; ++j) {
          if (lp.a[i][j] == 0) continue;
          cols.push_back(j);
          coefs.push_back(lp.a[i][j]);
        }
        CutCandidate rec;
        std::vector<int> rc(cols.size());
        std::vector<double> rv(cols.size());
        rec.cols = rc.data();
        rec.coefs = rv.data();
        const int sense = lp.types[i] == 'L' ? 1 : -1;
        cutgen_check_cut(&rec, sense, static_cast<int>(cols.size()), cols.data(), coefs.data(),
                         lp.rhs[i], "TEST", 1, 0, kDropTol, kIntTol, lower.data(), upper.data(),
                         x.data(), nullptr, n, 1, &mip.ctx);
        for (int k = 0; k < rec.bound_count; ++k) {
          const int code = rec.bound_cols[k];
          OracleCut bound{
              {code >= 0 ? code : ~code}, {1}, code >= 0 ? 'L' : 'G', rec.bound_values[k]};
          const OracleVerdict v = oracle_check_cut(lp, bound, lower, upper);
          ASSERT_TRUE(v.error.empty()) << v.error;
          EXPECT_TRUE(v.valid) << "seed " << seed << " row " << i << " column " << code;
          ++recorded;
        }
      }
    }
  }
  EXPECT_GT(recorded, 20);
}

}  // namespace
