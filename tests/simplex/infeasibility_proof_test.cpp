// Farkas' lemma over boxed rows and columns: multipliers prove infeasibility only when the ranges
// of both sides lie apart, whatever their sign, and a column or row without the bound the proof
// needs, or a gap within the tolerance, proves nothing.
#include "simplex/infeasibility_proof.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr double kInf = 1e30;

// Rows r0 = x + y and r1 = x - y over two columns.
struct TwoRows {
  std::vector<int32_t> start{0, 2}, length{2, 2}, index{0, 1, 0, 1};
  std::vector<double> value{1, 1, 1, -1};
  std::vector<double> col_lower{0, 0}, col_upper{kInf, kInf};
  std::vector<double> row_lower{-kInf, -kInf}, row_upper{kInf, kInf};
  BoxedRows view() const {
    return {2,
            2,
            start.data(),
            length.data(),
            index.data(),
            value.data(),
            col_lower.data(),
            col_upper.data(),
            row_lower.data(),
            row_upper.data(),
            kInf};
  }
};

TEST(InfeasibilityProof, OnlyRangesThatLieApartProve) {
  struct Case {
    const char *name;
    double r0_lower, r0_upper, r1_lower, r1_upper, x_upper, y0, y1;
    bool proves;
  };
  const Case cases[] = {
      // x + y <= -1 with x, y >= 0: y = (1, 0) gives x + y in [0, inf) against (-inf, -1].
      {"a row below what the columns reach", -kInf, -1, -kInf, kInf, kInf, 1, 0, true},
      {"the same multipliers negated", -kInf, -1, -kInf, kInf, kInf, -1, 0, true},
      {"a row the columns reach", -kInf, 1, -kInf, kInf, kInf, 1, 0, false},
      // x + y >= 5 and x - y >= 5 add up to 2x >= 10, which x <= 4 rules out.
      {"two rows against a bound", 5, kInf, 5, kInf, 4, 1, 1, true},
      {"two rows the bound allows", 5, kInf, 5, kInf, 6, 1, 1, false},
      // The multipliers (1, 1) meet 2x, which has no upper bound: nothing is proved.
      {"a column without the bound needed", 5, kInf, 5, kInf, kInf, 1, 1, false},
      {"a gap within the tolerance", -kInf, -1e-12, -kInf, kInf, kInf, 1, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TwoRows lp;
    lp.row_lower = {c.r0_lower, c.r1_lower};
    lp.row_upper = {c.r0_upper, c.r1_upper};
    lp.col_upper = {c.x_upper, kInf};
    const double y[] = {c.y0, c.y1};
    EXPECT_EQ(rows_prove_infeasible(lp.view(), y, 1e-9), c.proves);
  }
}

// Integer data beyond the int range: x + y >= 2e10 + 1 with x, y in [0, 1e10] misses by 1,
// which doubles hold exactly between terms of 1e10; a gap of a hair there proves nothing.
TEST(InfeasibilityProof, AWholeGapBetweenHugeTermsProves) {
  for (const auto &[side, proves] : {std::pair{2e10 + 1, true}, std::pair{2e10 + 1e-5, false}}) {
    SCOPED_TRACE(side);
    TwoRows lp;
    lp.row_lower = {side, -kInf};
    lp.col_upper = {1e10, 1e10};
    const double y[] = {1, 0};
    EXPECT_EQ(rows_prove_infeasible(lp.view(), y, 1e-7), proves);
  }
}

}  // namespace
