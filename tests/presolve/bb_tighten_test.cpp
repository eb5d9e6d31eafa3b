// Bound tightening on hand-made models with known results: continuous and integer passes,
// rounding margins, near-fixing, crossing bounds, the 1e8 limit, the objective row as a
// constraint and the verification of a stale source.
#include "mipdata/bb_tighten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "model/solver_model.h"
#include "tests/presolve/lp_model.h"

namespace {

constexpr double kInf = 1e30;
constexpr BbObjectiveLimits kNoObjective{0, -kInf, kInf};

struct TightenTest : ModelFixture {
  BbLpData data;
  std::vector<double> lower, upper, rhs;
  std::vector<int> int_map, int_lower, int_upper, int_cols;

  void TearDown() override {
    bblpdata_free(&data);
    ModelFixture::TearDown();
  }
  // Loads the model; columns listed in `ints` get integer indices with the model's bounds.
  void create(const DenseLp &lp, const std::vector<int> &ints = {}) {
    load_dense_lp(model, lp);
    lower = lp.lower;
    upper = lp.upper;
    rhs = lp.rhs;
    int_map.assign(lower.size(), -1);
    for (int j : ints) {
      int_map[j] = static_cast<int>(int_cols.size());
      int_cols.push_back(j);
      int_lower.push_back(static_cast<int>(lower[j]));
      int_upper.push_back(upper[j] >= kInf ? 2147483647 : static_cast<int>(upper[j]));
    }
    ASSERT_EQ(bblpdata_create(model, 0, 1, &data, 0, 0, 0, 1e-9, 0, 0), 0);
    std::vector<double> work(rhs.size());
    ASSERT_EQ(bblpdata_reset_rows(&data, model, work.data(), 0, lower.data(), upper.data(),
                                  int_map.data(), int_lower.data(), int_upper.data()),
              1);
  }
  // Classifies the rows under the test's bounds, right-hand sides and integer columns.
  void classify_rows() {
    BbRowClassInput in;
    in.int_map = int_map.data();
    in.int_lower = int_lower.data();
    in.int_upper = int_upper.data();
    in.lower = lower.data();
    in.upper = upper.data();
    in.rhs = rhs.data();
    BbRowClassResult result;
    ASSERT_EQ(bblpdata_classify_rows(&data, data.row_class.data(), in, &result), 0);
  }
  int tighten(int *count, double fix_tol = 1e-9, const BbObjectiveLimits &obj = kNoObjective) {
    return bblpdata_tighten_bounds(&data, lower.data(), upper.data(), rhs.data(), obj,
                                   int_map.data(), int_lower.data(), int_upper.data(), 1e-6,
                                   fix_tol, nullptr, nullptr, 0, count);
  }
  int tighten_ints(int *fixed) {
    return bblpdata_tighten_int_bounds(
        &data, BbIntTarget{model, 1, 0}, static_cast<int>(int_cols.size()), 1e-6, kNoObjective,
        int_cols.data(), int_map.data(), int_lower.data(), int_upper.data(), rhs.data(),
        lower.data(), upper.data(), nullptr, nullptr, nullptr, fixed);
  }
};

TEST_F(TightenTest, RowImpliesUpperBoundOfContinuousColumn) {
  // x + y <= 4, x in [0, 10], y in [1, 3]: x <= 3.
  create({{{1, 1}}, "L", {4}, {0, 0}, {0, 1}, {10, 3}});
  int count = 0;
  EXPECT_EQ(tighten(&count), 1);
  EXPECT_DOUBLE_EQ(upper[0], 3);
  EXPECT_EQ(count, 1);
  // The record follows the new bound: the row's maximal side now holds x at 3.
  EXPECT_DOUBLE_EQ(data.max_residual[0], 4 - 3 - 3);
  EXPECT_EQ(tighten(&count), 0);
}

TEST_F(TightenTest, ImpliedBoundBeyondLimitIsNeverApplied) {
  // x + y <= 2e8 + 1, y >= 1: x <= 2e8, never imposed.
  create({{{1, 1}}, "L", {2e8 + 1}, {0, 0}, {0, 1}, {kInf, 3}});
  int count = 0;
  EXPECT_EQ(tighten(&count), 0);
  EXPECT_EQ(upper[0], kInf);
}

TEST_F(TightenTest, NearlyFixedColumnIsFixedAtTheMidpoint) {
  // 2x + y = 1.6 with y = 1 exactly implies x = 0.3; x's range [0.3, 0.3 + 1e-12] collapses.
  create({{{2, 1}}, "E", {1.6}, {0, 0}, {0.3, 1}, {0.3 + 1e-12, 1}});
  int count = 0;
  EXPECT_EQ(tighten(&count, 1e-9), 1);
  EXPECT_EQ(lower[0], upper[0]);
  EXPECT_NEAR(lower[0], 0.3, 1e-12);
}

TEST_F(TightenTest, CrossingDerivedBoundsReportInfeasible) {
  // x + y >= 10 and x + y <= 2 with y in [0, 1]: x >= 9 and x <= 2.
  create({{{1, 1}, {1, 1}}, "GL", {10, 2}, {0, 0}, {0, 0}, {20, 1}});
  int count = 0;
  EXPECT_EQ(tighten(&count), -1);
}

TEST_F(TightenTest, ObjectiveRowActsAsConstraint) {
  // min x + y with cutoff 5 and y >= 2: x <= 3.
  create({{{1, 1}}, "G", {0}, {1, 1}, {0, 2}, {kInf, kInf}});
  int count = 0;
  EXPECT_EQ(tighten(&count, 1e-9, {1, -kInf, 5}), 1);
  EXPECT_DOUBLE_EQ(upper[0], 3);
  EXPECT_DOUBLE_EQ(upper[1], 5);
}

TEST_F(TightenTest, ColumnImpliedBoundsReportTheirSources) {
  create({{{1, 1}}, "L", {4}, {0, 0}, {0, 1}, {10, 3}});
  BbImpliedBounds b;
  EXPECT_EQ(
      bblpdata_column_implied_bounds(0, &data, lower.data(), upper.data(), rhs.data(), kNoObjective,
                                     nullptr, nullptr, nullptr, 1e-9, nullptr, nullptr, &b),
      1);
  EXPECT_TRUE(b.found_upper);
  EXPECT_DOUBLE_EQ(b.upper, 3);
  EXPECT_EQ(b.upper_row, 0);
  EXPECT_FALSE(b.found_lower);
  EXPECT_EQ(b.lower, 0);
  EXPECT_EQ(b.lower_row, -2);
  // A fixed column is skipped at once.
  lower[1] = upper[1] = 2;
  EXPECT_EQ(
      bblpdata_column_implied_bounds(1, &data, lower.data(), upper.data(), rhs.data(), kNoObjective,
                                     nullptr, nullptr, nullptr, 1e-9, nullptr, nullptr, &b),
      0);
  EXPECT_EQ(b.lower, -kInf);
  EXPECT_EQ(b.upper, kInf);
}

TEST_F(TightenTest, IntegerUpperBoundsRoundWithTheMargin) {
  // x + y <= u with y in [0.00005 or 0.0002, 1]: implied upper 3.99995 rounds to 4, 3.9998 to 3.
  struct Case {
    double y_lower;
    int expected;
  };
  for (const Case &c : {Case{0.00005, 4}, Case{0.0002, 3}}) {
    SCOPED_TRACE(c.y_lower);
    bblpdata_free(&data);
    int_map.clear(), int_cols.clear(), int_lower.clear(), int_upper.clear();
    fresh();
    create({{{1, 1}}, "L", {4}, {0, 0}, {0, c.y_lower}, {10, 1}}, {0});
    int fixed = 0;
    EXPECT_EQ(tighten_ints(&fixed), 1);
    EXPECT_EQ(int_upper[0], c.expected);
    EXPECT_EQ(upper[0], c.expected);
    EXPECT_EQ(model->upper[0], 10);  // modify_model off
  }
}

TEST_F(TightenTest, IntegerColumnIsFixedAndTheModelFollows) {
  // 2x <= 7 and x >= 3 - y with y = 0: x in [3, 3].
  create({{{2, 0}, {1, 1}}, "LG", {7, 3}, {0, 0}, {0, 0}, {10, 0}}, {0});
  EXPECT_EQ(bblpdata_tighten_int_column(0, &data, BbIntTarget{model, 1, 1}, 1e-6, kNoObjective,
                                        int_map.data(), int_lower.data(), int_upper.data(),
                                        rhs.data(), lower.data(), upper.data(), nullptr),
            2);
  EXPECT_EQ(int_lower[0], 3);
  EXPECT_EQ(int_upper[0], 3);
  EXPECT_EQ(model->upper[0], 3);
  // Not an integer column, or fixed: nothing.
  EXPECT_EQ(bblpdata_tighten_int_column(1, &data, BbIntTarget{model, 1, 1}, 1e-6, kNoObjective,
                                        int_map.data(), int_lower.data(), int_upper.data(),
                                        rhs.data(), lower.data(), upper.data(), nullptr),
            0);
}

TEST_F(TightenTest, IntegerPassReadsMissingArraysFromTheModel) {
  create({{{2, 0}}, "L", {7}, {0, 0}, {0, 0}, {10, 1}}, {0});
  std::vector<double> work(1 + 2 * 2);
  int fixed = 0;
  EXPECT_EQ(bblpdata_tighten_int_bounds(&data, BbIntTarget{model, 0, 0}, 1, 1e-6, kNoObjective,
                                        int_cols.data(), int_map.data(), int_lower.data(),
                                        int_upper.data(), nullptr, nullptr, nullptr, work.data(),
                                        nullptr, nullptr, &fixed),
            1);
  EXPECT_EQ(int_upper[0], 3);
  // Without a model or work to read them into, nothing is done.
  EXPECT_EQ(bblpdata_tighten_int_bounds(&data, BbIntTarget{nullptr, 0, 0}, 1, 1e-6, kNoObjective,
                                        int_cols.data(), int_map.data(), int_lower.data(),
                                        int_upper.data(), nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, &fixed),
            0);
}

TEST_F(TightenTest, MaskedColumnsAreLeftAlone) {
  create({{{1, 1}}, "L", {4}, {0, 0}, {0, 1}, {10, 3}});
  std::vector<int> mask = {-1, 0};
  int count = 0;
  EXPECT_EQ(
      bblpdata_tighten_bounds(&data, lower.data(), upper.data(), rhs.data(), kNoObjective, nullptr,
                              nullptr, nullptr, 1e-6, 1e-9, nullptr, mask.data(), 0, &count),
      0);
  EXPECT_EQ(upper[0], 10);
}

TEST_F(TightenTest, DriftedSumsAreVerifiedBeforeUse) {
  // x + y <= 4 with y in [1, 3]; the kept sums drift as if y's bound were 0: the derivation
  // says x <= 4, the recomputation without x says 3 and marks the row stale.
  create({{{1, 1}}, "L", {4}, {0, 0}, {0, 1}, {10, 3}});
  data.min_residual[0] += 1;
  data.row_flags[0] |= kRowInexact;
  BbImpliedBounds b;
  bblpdata_column_implied_bounds(0, &data, lower.data(), upper.data(), rhs.data(), kNoObjective,
                                 nullptr, nullptr, nullptr, 1e-9, nullptr, nullptr, &b);
  EXPECT_DOUBLE_EQ(b.upper, 3);
  EXPECT_TRUE(data.row_flags[0] & kRowStale);
}

TEST_F(TightenTest, RowMaxCoefficientsSkipMaskedColumns) {
  create({{{1, -5}, {0, 2}}, "LL", {4, 4}, {0, 0}, {0, 0}, {1, 1}});
  std::vector<double> out(2);
  std::vector<int> mask = {0, -1};
  EXPECT_EQ(bblpdata_row_max_coefficients(&data, out.data(), nullptr), 0);
  EXPECT_EQ(out, (std::vector<double>{5, 2}));
  bblpdata_row_max_coefficients(&data, out.data(), mask.data());
  EXPECT_EQ(out, (std::vector<double>{1, 0}));
}

// Rows of the lifting class: every column integer, the sides' integral sums must meet.
TEST_F(TightenTest, EqualityLiftingRaisesLowerBounds) {
  struct Case {
    const char *name;
    DenseLp lp;
    int result;
    std::vector<double> lower;
    bool class_by_hand = false;
  } cases[] = {
      // 3x + 3y = 1 + 2z: the right side must reach 3, so z >= 1 (surplus rule).
      {"surplus", {{{3, 3, -2}}, "E", {1}, {0, 0, 0}, {0, 0, 0}, {5, 5, 5}}, 1, {0, 0, 1}},
      // 2x = 3y - 1: y >= 1, so x >= 1 (deficit rule).
      {"deficit", {{{2, -3}}, "E", {-1}, {0, 0}, {0, 0}, {5, 5}}, 1, {1, 0}},
      // 2x = 4y - 1 has no integer solution: x would have to reach 2 within [0, 1]. With x a
      // binary the classification calls this a variable-bound row, so its class is set here.
      {"crossing", {{{2, -4}}, "E", {-1}, {0, 0}, {0, 0}, {1, 5}}, -1, {0, 0}, true},
      // x + y = 1 + z: any side reaches 1, nothing to lift (the arithmetic is tested on it,
      // though its unit coefficients make it class 28 to the classification).
      {"balanced", {{{1, 1, -1}}, "E", {1}, {0, 0, 0}, {0, 0, 0}, {5, 5, 5}}, 0, {0, 0, 0}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    bblpdata_free(&data);
    int_cols.clear(), int_lower.clear(), int_upper.clear();
    std::vector<int> all(c.lp.costs.size());
    for (size_t j = 0; j < all.size(); ++j) all[j] = static_cast<int>(j);
    create(c.lp, all);
    if (c.class_by_hand) {
      data.row_class[0] = kRowInteger;
    } else {
      classify_rows();
      EXPECT_EQ(data.row_class[0], static_cast<char>(kRowInteger));
    }
    int fixed = -1;
    EXPECT_EQ(bblpdata_lift_equality_rows(&data, model, 1e-6, int_map.data(), int_lower.data(),
                                          int_upper.data(), rhs.data(), lower.data(), upper.data(),
                                          nullptr, nullptr, nullptr, &fixed, 1, 0),
              c.result);
    if (c.result >= 0) {
      EXPECT_EQ(lower, c.lower);
    }
    EXPECT_EQ(fixed, 0);
  }
}

TEST_F(TightenTest, EqualityLiftingSkipsOtherRows) {
  create({{{3, 3, -2}, {3, 3, -2}}, "EE", {1, 1}, {0, 0, 0}, {0, 0, 0}, {5, 5, 5}}, {0, 1});
  data.row_class[0] = kRowInteger;  // though it holds the continuous z
  int fixed = -1;
  EXPECT_EQ(bblpdata_lift_equality_rows(
                &data, model, 1e-6, int_map.data(), int_lower.data(), int_upper.data(), nullptr,
                nullptr, nullptr, std::vector<double>(8).data(), nullptr, nullptr, &fixed, 1, 0),
            0);
  EXPECT_EQ(lower, (std::vector<double>{0, 0, 0}));
}

TEST_F(TightenTest, ContinuousPartIntegral) {
  struct Case {
    const char *name;
    DenseLp lp;
    int flagged_rows;
    int result;
  } cases[] = {
      // x integer, s a singleton slack with coefficient -1 and integral bounds.
      {"integral", {{{2, -1}}, "E", {3}, {0, 0}, {0, 0}, {5, 4}, 1, "IC"}, 1, 1},
      {"half bound", {{{2, -1}}, "E", {3}, {0, 0}, {0, 0}, {5, 4.5}, 1, "IC"}, 1, 0},
      {"coefficient 2", {{{2, -2}}, "E", {3}, {0, 0}, {0, 0}, {5, 4}, 1, "IC"}, 1, 0},
      {"two rows", {{{2, -1}, {1, 1}}, "EL", {3, 9}, {0, 0}, {0, 0}, {5, 4}, 1, "IC"}, 2, 0},
      {"not flagged", {{{2, -1}}, "E", {3}, {0, 0}, {0, 0}, {5, 4}, 1, "IC"}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    bblpdata_free(&data);
    int_cols.clear(), int_lower.clear(), int_upper.clear();
    create(c.lp, {0});
    for (int i = 0; i < c.flagged_rows; ++i) data.row_flags[i] |= kRowIntegralCoefs;
    BbIpData ip;
    int not_integral = 0;
    ASSERT_EQ(bbipdata_create(model, &data, 0, 0, 0, 1e-6, 1e-9, &ip, 0, &not_integral), 0);
    EXPECT_EQ(bblpdata_continuous_part_integral(&data, &ip, model, nullptr, nullptr), c.result);
    bbipdata_free(&ip);
  }
}

// The LP presolve's zero tolerance, which its forcing-row pass screens with.
constexpr double kScreenTol = 1e-10;

TEST_F(TightenTest, ScreenLetsThroughBoundsThatMeetOrCross) {
  struct Case {
    const char *name;
    DenseLp lp;
    bool may_meet;
  };
  const Case cases[] = {
      // x + y <= 0 over [0, 5]: the row forces x to 0, its lower bound.
      {"forcing row", {{{1, 1}}, "L", {0}, {1, 1}, {0, 0}, {5, 5}}, true},
      // x + y <= -1 over [0, 5]: the bounds cross.
      {"crossing", {{{1, 1}}, "L", {-1}, {1, 1}, {0, 0}, {5, 5}}, true},
      // x <= 4 from the row, x >= 0: far apart, also without an upper bound of its own.
      {"apart", {{{1, 1}}, "L", {4}, {1, 1}, {0, 0}, {kInf, kInf}}, false},
      // Two rows with y fixed at 0: x <= 3 and x >= 3.
      {"two rows meet", {{{1, 1}, {1, -1}}, "LG", {3, 3}, {1, 1}, {0, 0}, {10, 0}}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    bblpdata_free(&data);
    create(c.lp);
    EXPECT_EQ(bblpdata_implied_bounds_may_meet(0, &data, lower.data(), upper.data(), rhs.data(),
                                               nullptr, kScreenTol),
              c.may_meet);
  }
}

TEST_F(TightenTest, ImpliedBoundsKeptApartByTheScreenNeverMeet) {
  // Random LPs with forcing rows among them (the right-hand side at an end of the row's
  // activity, so that the derived bounds meet), fractional coefficients and infinite bounds: a
  // column the screen passes over must have derived bounds that neither cross nor come within
  // the tolerance, and the screen must let through columns whose bounds do meet.
  std::mt19937 rng(20261231);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const double tol = kScreenTol;
  int met = 0, passed_over = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int m = 1 + pick(4), n = 2 + pick(4);
    DenseLp lp{{}, "", {}, std::vector<double>(n, 1.0), {}, {}};
    for (int j = 0; j < n; ++j) {
      const int kind = pick(4);
      lp.lower.push_back(kind == 3 ? -kInf : pick(3) - 1.0);
      lp.upper.push_back(kind == 2 ? kInf : lp.lower.back() + 1 + pick(5) + (pick(2) ? 0.5 : 0));
      if (kind == 3) lp.upper.back() = kInf * (pick(2) ? 1 : 0) + pick(4);
    }
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n, 0.0);
      for (int j = 0; j < n; ++j)
        if (pick(3) != 0) row[j] = (pick(2) ? 1.0 : -1.0) * (1 + pick(3)) * (pick(4) ? 1.0 : 0.5);
      double low = 0, high = 0;
      for (int j = 0; j < n; ++j) {
        const double a = row[j];
        const double at_lower = a * lp.lower[j], at_upper = a * lp.upper[j];
        low += std::fabs(lp.lower[j]) >= kInf || std::fabs(lp.upper[j]) >= kInf
                   ? -kInf
                   : std::min(at_lower, at_upper);
        high += std::fabs(lp.lower[j]) >= kInf || std::fabs(lp.upper[j]) >= kInf
                    ? kInf
                    : std::max(at_lower, at_upper);
      }
      const char type = "LGE"[pick(3)];
      double b = pick(7) - 3.0;
      if (pick(2) && low > -kInf) b = low + (pick(2) ? 0 : 1.0 / 4096);
      if (pick(3) == 0 && high < kInf) b = high;
      lp.a.push_back(row);
      lp.types += type;
      lp.rhs.push_back(b);
    }
    fresh();
    bblpdata_free(&data);
    create(lp);
    for (int j = 0; j < n; ++j) {
      const bool may = bblpdata_implied_bounds_may_meet(j, &data, lower.data(), upper.data(),
                                                        rhs.data(), nullptr, tol);
      BbImpliedBounds b;
      bblpdata_column_implied_bounds(j, &data, lower.data(), upper.data(), rhs.data(), kNoObjective,
                                     nullptr, nullptr, nullptr, 1e-9, nullptr, nullptr, &b);
      const bool meet = b.upper - b.lower < (std::fabs(b.upper) + 1) * tol;
      if (!may) {
        ++passed_over;
        EXPECT_FALSE(meet) << "column " << j << ": [" << b.lower << ", " << b.upper << "]";
      }
      if (meet && lower[j] != upper[j]) ++met;
    }
  }
  EXPECT_GT(met, 20);
  EXPECT_GT(passed_over, 100);
}

}  // namespace
