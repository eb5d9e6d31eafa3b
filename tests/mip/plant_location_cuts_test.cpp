// Plant-location cuts on tiny MIPs: the facility row of the worked example in both readings,
// rows that are not plant-location rows, the caller's limit, rows whose right-hand side or
// assignment bounds do not force the assignment off with the facility, the local mark below the
// root and a seeded fuzzer over random facility rows. Every stored cut is checked by the validity
// oracle.
#include "mip/cuts/plant_location_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/binrow_clique_cuts.h"
#include "model/cut_pool.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kTol = 0.001;

// One row over the columns of `var_types`, all in [0, upper].
DenseLp one_row(std::vector<double> row, char type, double rhs, std::string var_types,
                std::vector<double> upper) {
  const size_t n = row.size();
  return DenseLp{{std::move(row)},          std::string(1, type), {rhs}, std::vector<double>(n, 0),
                 std::vector<double>(n, 0), std::move(upper),     1,     std::move(var_types)};
}

struct PlantFixture {
  TinyMip mip;
  int cut_count = 0;

  void build(const DenseLp &lp) { ASSERT_EQ(mip.build(lp), 0); }
  int separate(const std::vector<double> &x, int direction = 1, int max_cuts = 100) {
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int j = 0; j < mip.cols(); ++j) {
      if (mip.lp().a[0][j] == 0) continue;
      cols.push_back(j);
      coefs.push_back(mip.lp().a[0][j]);
    }
    return divbandb_plant_location_cuts(&mip.ctx, max_cuts, static_cast<int>(cols.size()),
                                        cols.data(), coefs.data(), mip.lp().rhs[0], x.data(),
                                        &cut_count, kTol, direction);
  }
  std::string pool_check() { return oracle_check_pool(mip, mip.lower(), mip.upper()); }
};

std::string describe(const OracleCut &c) {
  std::string s;
  for (size_t k = 0; k < c.cols.size(); ++k)
    s += std::to_string(static_cast<int>(c.coefs[k])) + "x" + std::to_string(c.cols[k]) + " ";
  return s + c.sense + " " + std::to_string(static_cast<int>(c.rhs));
}

// x1 + x2 + x3 - 5 y <= 0 at x = (0.6, 0.2, 0.5), y = 0.3: x1 - y <= 0 and x3 - y <= 0, with the
// binary flag and the family code; x2 gets none (0.2 + 0.7 does not exceed 1.001). Written as
// -x1 - x2 - x3 + 5 y >= 0 and read with direction -1, the facility's literal is 1 - y and the
// cuts are the same.
TEST(PlantLocationCuts, AFacilityRowGivesTheLinkOfEachAssignmentAboveItsFacility) {
  const struct {
    double sign;
    char type;
    int direction;
  } cases[] = {{1, 'L', 1}, {-1, 'G', -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    PlantFixture f;
    f.build(one_row({c.sign, c.sign, c.sign, -5 * c.sign}, c.type, 0, "BBBB", {1, 1, 1, 1}));
    EXPECT_EQ(f.separate({0.6, 0.2, 0.5, 0.3}, c.direction), 1);
    EXPECT_EQ(f.cut_count, 2);
    const auto cuts = oracle_pool_cuts(f.mip.model);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(describe(cuts[0]), "1x0 -1x3 L 0");
    EXPECT_EQ(describe(cuts[1]), "1x2 -1x3 L 0");
    for (int k = 0; k < 2; ++k) {
      uint8_t type = 0;
      cutpool_get_cut(f.mip.model, k, nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr);
      EXPECT_EQ(type, kCutTypePlantLocation);
      EXPECT_EQ(cuts[k].flags & kCutFlagBinaryOnly, kCutFlagBinaryOnly);
    }
    EXPECT_EQ(f.pool_check(), "");
  }
}

// Rows that give nothing: two coefficients other than +-1, no unit entry, a point where no
// assignment exceeds its facility, and pairs whose columns both lie in a binary-row clique cut
// of the same dispatcher call.
TEST(PlantLocationCuts, RowsWithoutAViolatedFacilityLinkGiveNothing) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
  } cases[] = {
      {"two facilities", one_row({1, 2, -5}, 'L', 0, "BBB", {1, 1, 1}), {0.6, 0.2, 0.3}},
      {"no assignment", one_row({-5}, 'L', 0, "B", {1}), {0.3}},
      {"below the facility", one_row({1, 1, -5}, 'L', 0, "BBB", {1, 1, 1}), {0.3, 0.2, 0.3}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PlantFixture f;
    f.build(c.lp);
    EXPECT_EQ(f.separate(c.x), 0);
    EXPECT_EQ(f.cut_count, 0);
  }
  PlantFixture f;
  f.build(one_row({1, 1, -5}, 'L', 0, "BBB", {1, 1, 1}));
  f.mip.ctx.lpdata.col_flags[0] |= kColBinRowCliqueUsed;
  f.mip.ctx.lpdata.col_flags[2] |= kColBinRowCliqueUsed;
  EXPECT_EQ(f.separate({0.6, 0.7, 0.3}), 1);
  const auto cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(describe(cuts[0]), "1x1 -1x2 L 0");
}

// With the counter one below the caller's limit the first cut is stored and the second attempt
// is refused; the stored cut stays.
TEST(PlantLocationCuts, TheCallersLimitRefusesTheSecondCut) {
  PlantFixture f;
  f.build(one_row({1, 1, 1, -5}, 'L', 0, "BBBB", {1, 1, 1, 1}));
  f.cut_count = 4;
  EXPECT_EQ(f.separate({0.6, 0.2, 0.5, 0.3}, 1, 5), -1);
  EXPECT_EQ(f.cut_count, 5);
  EXPECT_EQ(oracle_pool_cuts(f.mip.model).size(), 1u);
}

// The link holds only when the row forces every assignment off with its facility: a right-hand
// side above 0 lets x1 = 1 with y = 0, an assignment of a wider range exceeds y = 1, and a
// negative assignment lets x1 follow x2. None of these rows gives a cut, although each reads as
// a facility with unit assignments.
TEST(PlantLocationCuts, NoLinkIsOfferedThatTheRowDoesNotForce) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
  } cases[] = {
      {"rhs above 0", one_row({1, 1, -5}, 'L', 1, "BBB", {1, 1, 1}), {0.9, 0.1, 0.2}},
      {"wide assignment", one_row({1, 1, -5}, 'L', 0, "CBB", {5, 1, 1}), {0.9, 0.1, 0.2}},
      {"negative assignment", one_row({1, -1, -5}, 'L', 0, "BBB", {1, 1, 1}), {0.9, 0.9, 0.2}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PlantFixture f;
    f.build(c.lp);
    f.separate(c.x);
    EXPECT_EQ(f.cut_count, 0);
    EXPECT_EQ(f.pool_check(), "");
  }
}

// Below the root the cut comes from the node's bounds: it is stored local to the node's subtree.
// x1 + x2 + x3 - 5 y <= 1 forces nothing in the whole model, but with x3 fixed at 1 by the node
// it forces x1 and x2 off with y.
TEST(PlantLocationCuts, ACutFromTheNodesBoundsIsLocalBelowTheRoot) {
  PlantFixture f;
  f.build(one_row({1, 1, 1, -5}, 'L', 1, "BBBB", {1, 1, 1, 1}));
  ASSERT_EQ(ZKmodifyLowerBounds(f.mip.model, 1, std::vector<int>{2}.data(),
                                std::vector<double>{1}.data()),
            0);
  f.mip.at_node(3, 7);
  EXPECT_EQ(f.separate({0.6, 0.2, 1, 0.3}), 1);
  const auto cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_FALSE(cuts.empty());
  for (const auto &c : cuts) EXPECT_TRUE(c.flags & kCutFlagLocal);
  EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
}

// Random facility rows: unit assignments of either sign, binary or wider columns, a facility of
// magnitude 2 to 6, a right-hand side in -2 .. 2 and random points, in both readings.
TEST(PlantLocationCuts, RandomFacilityRowsGiveOnlyValidCuts) {
  int stored = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    const int n = 2 + static_cast<int>(rng() % 4);
    std::vector<double> row(n), upper(n, 1), x(n);
    std::string types(n, 'B');
    for (int j = 0; j < n - 1; ++j) {
      row[j] = rng() % 4 == 0 ? -1 : 1;
      if (rng() % 5 == 0) types[j] = 'I', upper[j] = 2;
    }
    row[n - 1] = -static_cast<double>(2 + rng() % 5);
    for (int j = 0; j < n; ++j) x[j] = (rng() % 11) / 10.0 * upper[j];
    const double rhs = static_cast<double>(rng() % 5) - 2;
    const int direction = seed % 2 ? 1 : -1;
    if (direction < 0)
      for (double &a : row) a = -a;
    PlantFixture f;
    f.build(one_row(row, direction < 0 ? 'G' : 'L', direction < 0 ? -rhs : rhs, types, upper));
    f.separate(x, direction);
    stored += f.cut_count;
    ASSERT_EQ(f.pool_check(), "") << "seed " << seed;
  }
  EXPECT_GT(stored, 20);
}

}  // namespace
