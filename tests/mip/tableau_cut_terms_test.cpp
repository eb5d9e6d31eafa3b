// Rows shifted to their bounds (columns, reflected columns, slacks of model and cut rows), the
// efficacy of a formed cut and the removal of its terms at 0 or 1 bounds: worked cases, and a
// fuzz over random rows of tiny MIPs that the enumeration oracle checks after the removal.
#include "mip/cuts/tableau_cut_terms.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/cut_pool.h"
#include "tests/mip/cut_relax_fixture.h"
#include "tests/mip/row_cut_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

TEST(TableauCutTerms, ShiftedColumnsKeepTheRowsValueAtThePoint) {
  RowCutContext f("IIIIC");
  const double inf = 1e30;
  // Plain, shifted, free above, reflected, and a column with a lower bound in (-1e30, -1e28].
  const std::vector<double> lower0 = {0, 2, -3, -inf, 0}, upper = {3, 7, inf, 5, 4};
  const std::vector<int32_t> idx = {0, 1, 2, 3, 4};
  const std::vector<double> coefs0 = {1.5, -2, 3, 4, -1};
  const double rhs0 = 6;
  std::vector<double> lower = lower0, x = {1, 3, -1, -2, 2.5}, coefs = coefs0, ranges(5);
  const std::vector<double> x0 = x;
  double rhs = rhs0;
  ASSERT_EQ(divbandb_shift_to_bounds(&f.ctx, lower.data(), upper.data(), x.data(), ranges.data(),
                                     &rhs, 5, idx.data(), coefs.data(), 0, 5),
            1);
  EXPECT_EQ(ranges, (std::vector<double>{3, 5, inf, inf, 4}));
  EXPECT_EQ(lower[3], -5);  // reflected: x3' = -x3 >= -5
  EXPECT_EQ(x[3], 2);
  EXPECT_EQ(coefs[3], -4);
  // sum coefs (x - lower) - rhs is the row's own value at the point, before and after.
  double shifted = -rhs, original = -rhs0;
  for (int j = 0; j < 5; ++j) {
    shifted += coefs[j] * (x[j] - lower[j]);
    original += coefs0[j] * x0[j];
  }
  EXPECT_NEAR(shifted, original, 1e-12);
  // No finite bound at all, or a lower bound too large to reflect from: range 0 and result 0.
  for (double l : {-inf, -5e29}) {
    std::vector<double> lo = {l}, up = {l == -inf ? inf : 5.0}, xs = {1}, c = {2}, r = {-1};
    double h = 1;
    EXPECT_EQ(divbandb_shift_to_bounds(&f.ctx, lo.data(), up.data(), xs.data(), r.data(), &h, 1,
                                       idx.data(), c.data(), 0, 1),
              0)
        << l;
    EXPECT_EQ(r[0], 0) << l;
  }
}

TEST(TableauCutTerms, ShiftedSlacksTakeTheirRowsRoom) {
  TinyMip mip;
  // Rows: <= (room 4), >= (room 6), an equation, and a <= row marked tight.
  const DenseLp lp{
      {{1, 1}, {1, -1}, {1, 2}, {2, 1}}, "LGEL", {3, -1, 2, 3}, {1, 1}, {0, 0}, {3, 3}, 1, "II"};
  ASSERT_EQ(build_with_relaxation(&mip, lp), 0);
  MipBnbContext &ctx = mip.ctx;
  ctx.structure.row_slack_cap = {4, 6, 0, 5};
  ctx.lpdata.row_flags[3] |= kRowTight;
  const char senses[] = {'G', 'L'};
  const int begin[] = {0, 2, 3};
  const int columns[] = {0, 1, 0};
  const double values[] = {1, 1, 1}, cut_rhs[] = {1, 2};
  ASSERT_EQ(cutpool_add_cuts(mip.model, 2, nullptr, senses, begin, values, columns, cut_rhs, 0), 0);
  mip.model->cut_pool->slack_bound[0] = 2.5;
  mip.model->cut_pool->slack_bound[1] = 1.5;
  const int n = 2;
  const std::vector<int32_t> idx = {n + 0, n + 1, n + 2, n + 3, n + 4, n + 5};
  for (int negate : {0, 1}) {
    std::vector<double> lower = {0, 0}, upper = {3, 3}, x = {1, 1}, ranges(6);
    std::vector<double> coefs = {1, 1, 1, 1, 1, 1};
    double rhs = 0;
    ASSERT_EQ(divbandb_shift_to_bounds(&ctx, lower.data(), upper.data(), x.data(), ranges.data(),
                                       &rhs, 6, idx.data(), coefs.data(), negate, n),
              1);
    EXPECT_EQ(ranges, (std::vector<double>{4, 6, 0, 0, 2.5, 1.5}));
    const double g = negate ? -1 : 1;  // the >= model row and the 'G' cut
    EXPECT_EQ(coefs, (std::vector<double>{1, g, 1, 1, g, 1})) << negate;
    EXPECT_EQ(rhs, 0);
  }
}

TEST(TableauCutTerms, EfficacyScalesByTheLargestCoefficientThatCanEaseTheCut) {
  // Columns 0..2 in [0, 1].
  const std::vector<double> lower = {0, 0, 0}, upper = {1, 1, 1};
  const std::vector<int32_t> idx = {0, 1, 2};
  const struct {
    int32_t sense;
    std::vector<double> coefs, x;
    double rhs, expected;
  } cases[] = {
      // <=: 4 x0 cannot fall (x0 at its lower bound), 2 x2 can: scale 2.
      {1, {4, 1, 2}, {0, 1, 0.5}, 1.5, (1 + 1 - 1.5) / 2},
      // <=: -3 x1 cannot rise (x1 at its upper bound); x2's 0.5 scales.
      {1, {0, -3, 0.5}, {0, 1, 0.5}, -3.5, (-3 + 0.25 + 3.5) / 0.5},
      // >=: the roles turn: -4 x0 cannot fall below 0, x1 cannot rise above 1; x2's 1 scales.
      {-1, {-4, 1, 1}, {0, 1, 0.5}, 2, -(1 + 0.5 - 2) / 1},
      // >=: x0 at 1 can fall, its -4 scales.
      {-1, {-4, 1, 1}, {1, 1, 0.5}, -1, -(-4 + 1 + 0.5 + 1) / 4},
      // sense 0 reads as >=; all coefficients 0: no scaling.
      {0, {0, 0, 0}, {0, 1, 0.5}, 1, 1},
  };
  for (const auto &c : cases) {
    double result = 0;
    divbandb_cut_efficacy(3, c.sense, c.coefs.data(), c.rhs, c.x.data(), lower.data(), upper.data(),
                          idx.data(), &result);
    EXPECT_NEAR(result, c.expected, 1e-12) << "sense " << c.sense << " rhs " << c.rhs;
  }
}

TEST(TableauCutTerms, DropsOnlyTermsAtZeroOrOneBounds) {
  RowCutContext f("BBBC");  // three binaries and a continuous column in [0, 1]
  // x: 0 at lower 0, 1 at upper 1, 0.5 between, and a continuous column at 1.
  const std::vector<double> x = {0, 1, 0.5, 1}, lower = {0, 0, 0, 0}, upper = {1, 1, 1, 1};
  const std::vector<int32_t> idx = {0, 1, 2, 3, 5};  // 5: a row slack, never touched
  const struct {
    int32_t sense;
    std::vector<double> coefs, expected;
    double rhs, expected_rhs;
    std::vector<double> reduced_costs;  // empty: none given
  } cases[] = {
      // <=: 3 x0 at 0 goes, 3 x1 at 1 stays (it tightens), -3 x3 at 1 moves into the rhs.
      {1, {3, 3, 2, -3, 7}, {0, 3, 2, 0, 7}, 4, 7, {}},
      // >=: the roles turn: -3 x0 at 0 goes, 3 x1 at 1 moves (rhs 4 - 3), -3 x3 stays.
      {-1, {-3, 3, 2, -3, 7}, {0, 0, 2, -3, 7}, 4, 1, {}},
      // reduced costs that pull a column off its bound keep its term.
      {1, {3, 1, 2, -3, 7}, {3, 1, 2, -3, 7}, 4, 4, {1, 0, 0, -1}},
      {1, {3, 1, 2, -3, 7}, {0, 1, 2, 0, 7}, 4, 7, {0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    std::vector<double> coefs = c.coefs;
    double rhs = c.rhs;
    divbandb_drop_bound_terms(&f.ctx, c.sense, &rhs, 5, idx.data(), coefs.data(), x.data(),
                              lower.data(), upper.data(),
                              c.reduced_costs.empty() ? nullptr : c.reduced_costs.data());
    EXPECT_EQ(coefs, c.expected) << "sense " << c.sense;
    EXPECT_DOUBLE_EQ(rhs, c.expected_rhs) << "sense " << c.sense;
  }
}

TEST(TableauCutTerms, DroppedRowsOfRandomMipsStayValid) {
  std::mt19937 gen(7);
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 5, 0, 3);
    const int n = static_cast<int>(lp.costs.size());
    RowCutContext f(std::string(n, 'I'));
    std::vector<int32_t> idx(n);
    for (int j = 0; j < n; ++j) idx[j] = j;
    // A point of the box with many columns at a bound.
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) {
      const int pick = static_cast<int>(gen() % 3);
      x[j] = pick == 0 ? lp.lower[j] : pick == 1 ? lp.upper[j] : 0.5 * lp.upper[j];
    }
    for (size_t i = 0; i < lp.a.size(); ++i) {
      std::vector<double> coefs = lp.a[i];
      double rhs = lp.rhs[i];
      const int32_t sense = lp.types[i] == 'G' ? -1 : 1;
      divbandb_drop_bound_terms(&f.ctx, sense, &rhs, n, idx.data(), coefs.data(), x.data(),
                                lp.lower.data(), lp.upper.data(), nullptr);
      OracleCut cut;
      cut.cols.assign(idx.begin(), idx.end());
      cut.coefs = coefs;
      cut.sense = lp.types[i] == 'G' ? 'G' : 'L';
      cut.rhs = rhs;
      const OracleVerdict v = oracle_check_cut(lp, cut, lp.lower, lp.upper);
      ASSERT_TRUE(v.error.empty()) << v.error;
      EXPECT_TRUE(v.valid) << "seed " << seed << " row " << i;
    }
  }
}

}  // namespace
