// The add-cut routine on tiny MIPs: the tag table, the one-variable rule at the root and below
// it, the row limit with the slot kept for the objective cut, the flags and the integral-slack
// entry, the counters; every cut it stores is checked by the validity oracle.
#include "mip/cuts/add_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/analysis/residual_rhs.h"
#include "mip/context/cut_statistics.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// x0 integer in [-4, 4], y1..y3 binary, z continuous in [0, 5], x5 integer in [0, 3].
// r0: x0 + y1 + y2 + y3 + z <= 14;  r1: x0 - z + x5 >= -5;  r2: y1 + 2 y2 + 3 y3 <= 4 (y2 and
// y3 exclude each other).
DenseLp small_mip() {
  return DenseLp{{{1, 1, 1, 1, 1, 0}, {1, 0, 0, 0, -1, 1}, {0, 1, 2, 3, 0, 0}},
                 "LGL",
                 {14, -5, 4},
                 {1, 1, 1, 1, 1, 1},
                 {-4, 0, 0, 0, 0, 0},
                 {4, 1, 1, 1, 5, 3},
                 1,
                 "IBBBCI"};
}

constexpr double kZeroTol = 1e-10;

struct AddCutTest : ::testing::Test {
  TinyMip mip;
  std::vector<double> residual;
  int cut_count = 0;

  void SetUp() override {
    ASSERT_EQ(mip.build(small_mip()), 0);
    residual = mip.residual_rhs();
  }

  int add(int sense, double rhs, std::vector<int> cols, std::vector<double> coefs,
          const char *tag = "GMRY", int counted = 0, bool with_residual = true, int max_cuts = 100,
          int keep_small = 0) {
    return divbandb_add_cut(&mip.ctx, max_cuts, sense, kZeroTol, rhs, static_cast<int>(cols.size()),
                            cols.data(), coefs.data(), &cut_count, keep_small,
                            with_residual ? residual.data() : nullptr, counted, tag);
  }
  int pool_size() {
    int k = 0;
    cutpool_get_status(mip.model, &k, nullptr);
    return k;
  }
  uint8_t flags_of(int k) {
    uint8_t f = 0;
    cutpool_get_flags(mip.model, 1, &k, &f);
    return f;
  }
  uint8_t type_of(int k) {
    uint8_t t = 0;
    cutpool_get_cut(mip.model, k, nullptr, nullptr, &t, nullptr, nullptr, nullptr, nullptr);
    return t;
  }
  int slack_entry(int k) { return mip.ctx.ipdata.int_map[mip.cols() + mip.rows() + k]; }
  int int_upper(int j) { return mip.ctx.ipdata.int_upper[mip.ctx.ipdata.int_map[j]]; }
  int int_lower(int j) { return mip.ctx.ipdata.int_lower[mip.ctx.ipdata.int_map[j]]; }
  // Every stored cut holds: global cuts for the MIP, local ones within the current bounds.
  void expect_pool_valid() { EXPECT_EQ(oracle_check_pool(mip, mip.lower(), mip.upper()), ""); }
};

TEST(CutTypeCodes, TagsMapToTheirFamilyByExactComparison) {
  const struct {
    const char *tag;
    int code;
  } cases[] = {
      {"IBOU", 23},   {"FLOS", 2},    {"FLOW", 2},    {"FLOWC", 2},    {"FLOP", 22},
      {"GMRY", 7},    {"GMRY RU", 7}, {"GMRY RD", 7}, {"MIGC", 12},    {"LIFT", 3},
      {"CARD", 19},   {"ENUM", 19},   {"GLB", 21},    {"COV", 13},     {"KCOVER", 13},
      {"COFR", 8},    {"GCDC", 9},    {"GUB", 1},     {"CLIQUE", 1},   {"CLIQUE2", 1},
      {"OBJCUT", 10}, {"BOBJ", 10},   {"OBJ", 10},    {"OBJCUT2", 10}, {"ONEBIN", 14},
      {"BINROW", 15}, {"PLANLOC", 4}, {"DISAGG", 5},  {"BRANCH", 16},  {"SB", 17},
      {"HEU", 18},    {"WH", 20},     {"COVER", 0},   {"LATC", 0},     {"GUB1", 0},
      {"GUB2", 0},    {"gmry", 0},    {"GMRY ", 0},   {"", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(divbandb_cut_type_code(c.tag), c.code) << c.tag;
  EXPECT_EQ(divbandb_cut_type_code(nullptr), 0);
}

// A tagged cut becomes a pool row with its type code, and its caller's count of the stored cut
// shows in the statistics report.
TEST_F(AddCutTest, TaggedCutBecomesAPoolRowAndCountsInTheReport) {
  ASSERT_EQ(add(1, 11, {0, 1, 4}, {1, 1, 1}, "GMRY"), 1);
  EXPECT_EQ(cut_count, 1);
  ASSERT_EQ(pool_size(), 1);
  EXPECT_EQ(type_of(0), kCutTypeGomory);
  int length = 0, *cols = nullptr;
  double *coefs = nullptr, rhs = 0;
  char sense = 0;
  int8_t status = 0;
  cutpool_get_cut(mip.model, 0, &status, &sense, nullptr, &length, &cols, &coefs, &rhs);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(sense, 'L');
  EXPECT_EQ(rhs, 11);
  EXPECT_EQ(std::vector<int>(cols, cols + length), (std::vector<int>{0, 1, 4}));

  CutStatistics stats;
  EXPECT_EQ(divbandb_count_row_cut(&stats, "GMRY"), 1);
  std::vector<std::string> lines;
  ZKsetModelLogfunc(
      mip.model,
      [](void *, const char *text, void *out) {
        static_cast<std::vector<std::string> *>(out)->push_back(text);
        return 0;
      },
      &lines);
  divbandb_cut_report(&stats, mip.model);
  ZKsetModelLogfunc(mip.model, nullptr, nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"\n", "\n MIR cuts added             :1", "\n"}));
  expect_pool_valid();
}

TEST_F(AddCutTest, CliqueFlagOnlyForTheExactTag) {
  ASSERT_EQ(add(1, 1, {2, 3}, {1, 1}, "CLIQUE"), 1);
  ASSERT_EQ(add(1, 1, {2, 3}, {1, 1}, "CLIQUE2"), 1);
  ASSERT_EQ(add(1, 14, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, "COVER"), 1);
  EXPECT_EQ(flags_of(0), kCutFlagClique | kCutFlagBinaryOnly);
  EXPECT_EQ(flags_of(1), kCutFlagBinaryOnly);
  EXPECT_EQ(type_of(1), kCutTypeClique);
  EXPECT_EQ(flags_of(2), 0);
  EXPECT_EQ(type_of(2), kCutTypeNone);
  expect_pool_valid();
}

// 2 x0 <= 5 at the root becomes the bound x0 <= 2 (nothing stored); bounds from negative and
// positive fractions round toward zero; an equation bounds from below. The bound holds for the
// whole solve, so the global bounds, which the root's separators read, take it as the working
// model does.
TEST_F(AddCutTest, OneVariableCutAtTheRootBecomesABound) {
  const struct {
    int sense;
    double rhs, coef;
    int lower, upper;
  } cases[] = {
      {1, 5, 2, -4, 2},    // 2 x0 <= 5: x0 <= 2
      {1, -5, 2, -4, -2},  // 2 x0 <= -5 (L = -2.5): -2, not -3
      {1, -5, -2, 2, 4},   // -2 x0 <= -5 (L = 2.5): x0 >= 2
      {-1, 5, 2, 2, 4},    // 2 x0 >= 5: x0 >= 2
      {0, 6, 2, 3, 4},     // 2 x0 = 6: x0 >= 3 only
      {1, 30, 2, -4, 4},   // 2 x0 <= 30 does not tighten
      {1, -30, 2, -4, 4},  // 2 x0 <= -30 would empty the range: left
  };
  for (const auto &c : cases) {
    SetUp();
    EXPECT_EQ(add(c.sense, c.rhs, {0}, {c.coef}), 2) << c.rhs << " " << c.coef;
    EXPECT_EQ(pool_size(), 0);
    EXPECT_EQ(int_lower(0), c.lower) << c.rhs << " " << c.coef;
    EXPECT_EQ(int_upper(0), c.upper) << c.rhs << " " << c.coef;
    EXPECT_EQ(mip.model->lower[0], c.lower);
    EXPECT_EQ(mip.model->upper[0], c.upper);
    EXPECT_EQ(mip.ctx.node.col_lower[0], c.lower) << c.rhs << " " << c.coef;
    EXPECT_EQ(mip.ctx.node.col_upper[0], c.upper) << c.rhs << " " << c.coef;
    EXPECT_EQ(cut_count, 0);
  }
}

// Without the residual array, on a continuous column, or below the root, a one-entry cut is
// stored as a cut.
TEST_F(AddCutTest, OneVariableCutStoredWhenNoBoundChangeIsAllowed) {
  EXPECT_EQ(add(1, 8, {0}, {2}, "GMRY", 0, false), 1);
  EXPECT_EQ(add(1, 5, {4}, {1}), 1);
  EXPECT_EQ(pool_size(), 2);
  EXPECT_EQ(int_upper(0), 4);
  EXPECT_EQ(flags_of(0) & kCutFlagLocal, 0);
  expect_pool_valid();
}

// Below the root the cut x0 <= 2, derived from the node's bounds, holds only in the node's
// subtree: it is stored marked local and excluded from the pool's passes, and listed with its
// node. The oracle shows why: it cuts off feasible points of the MIP itself.
TEST_F(AddCutTest, OneVariableCutBelowTheRootIsStoredLocal) {
  const int col = 0;
  const double node_upper = 2.5;
  ASSERT_EQ(ZKmodifyUpperBounds(mip.model, 1, &col, &node_upper), 0);
  mip.at_node(3, 17);
  ASSERT_EQ(add(1, 5, {0}, {2}), 1);
  EXPECT_EQ(cut_count, 1);
  EXPECT_EQ(int_upper(0), 4);
  EXPECT_EQ(flags_of(0), kCutFlagLocal | kCutFlagExcluded);
  ASSERT_EQ(mip.ctx.cuts.local_cuts.size(), 1u);
  EXPECT_EQ(mip.ctx.cuts.local_cuts[0].cut, 0);
  EXPECT_EQ(mip.ctx.cuts.local_cuts[0].node, 17);
  expect_pool_valid();
  const OracleCut stored = oracle_pool_cuts(mip.model)[0];
  EXPECT_FALSE(oracle_check_cut(mip.lp(), stored, mip.lp().lower, mip.lp().upper).valid);

  // Without a node to tie it to, a cut below the root cannot be kept local: refused.
  mip.at_node(3, -1);
  mip.ctx.tree.cur_node = -1;
  EXPECT_EQ(add(1, 5, {0}, {2}), -1);
  EXPECT_EQ(pool_size(), 1);
}

// The residual right-hand sides already leave out every column fixed before the call: they move
// only when this call fixes the column. They are those of the global bounds too, which the
// root's separators read beside them: a column taken off the right-hand sides but still free in
// those bounds would be counted twice in a cut of its row.
TEST_F(AddCutTest, ResidualFollowsOnlyAColumnThisCallFixes) {
  const auto residual_on_global_bounds = [this] {
    std::vector<double> r(mip.rows());
    EXPECT_EQ(divbandb_residual_rhs(&mip.ctx, r.data(), mip.ctx.node.col_lower.data(),
                                    mip.ctx.node.col_upper.data()),
              1);
    return r;
  };
  ASSERT_EQ(add(1, 3, {0}, {1}), 2);  // x0 <= 3
  EXPECT_EQ(residual, mip.residual_rhs());
  ASSERT_EQ(add(-1, 3, {0}, {1}), 2);  // x0 >= 3: fixed at 3
  EXPECT_EQ(int_lower(0), 3);
  EXPECT_EQ(mip.ctx.cuts.fixings, 1);
  EXPECT_EQ(residual, (std::vector<double>{14 - 3, -5 - 3, 4}));
  EXPECT_EQ(residual, mip.residual_rhs());
  EXPECT_EQ(residual, residual_on_global_bounds());
  ASSERT_EQ(add(1, 5, {0}, {1}), 2);  // x0 <= 5 on the fixed column changes nothing
  EXPECT_EQ(residual, (std::vector<double>{14 - 3, -5 - 3, 4}));
  EXPECT_EQ(mip.ctx.cuts.fixings, 1);
}

// A bound beyond the integer range is no bound change (the conversion to an int bound would be
// undefined): the cut is stored instead.
TEST_F(AddCutTest, OneVariableBoundBeyondTheIntRangeIsStoredAsACut) {
  const struct {
    double rhs, coef;
  } cases[] = {{5e9, 1}, {-5e9, 1}, {5, 1e-9}, {1e12, 1e2}, {-5e9, -1}, {1e300, 1}};
  for (const auto &c : cases) {
    SetUp();
    EXPECT_EQ(add(1, c.rhs, {5}, {c.coef}), 1) << c.rhs << " " << c.coef;
    EXPECT_EQ(int_upper(5), 3);
    EXPECT_EQ(int_lower(5), 0);
    EXPECT_EQ(pool_size(), 1);
  }
}

TEST_F(AddCutTest, LimitsRefuseWithCountersUntouched) {
  EXPECT_EQ(add(1, 11, {0, 1}, {1, 1}, "GMRY", 1, true, 0), -1);
  EXPECT_EQ(mip.ctx.cuts.counted_cuts, 0);
  EXPECT_EQ(cut_count, 0);

  // With row_limit = m + k + 1 only an "OBJ" cut goes on; with m + k nothing.
  ASSERT_EQ(add(1, 11, {0, 1}, {1, 1}), 1);
  mip.ctx.cuts.row_limit = mip.rows() + 1 + 1;
  EXPECT_EQ(add(1, 11, {0, 2}, {1, 1}, "GMRY"), -1);
  EXPECT_EQ(add(1, 11, {0, 2}, {1, 1}, nullptr), -1);
  EXPECT_EQ(add(1, 30, {0, 4}, {1, 1}, "OBJ"), 1);
  EXPECT_EQ(type_of(1), kCutTypeObjective);
  mip.ctx.cuts.row_limit = mip.rows() + 2;
  EXPECT_EQ(add(1, 30, {0, 4}, {1, 1}, "OBJ"), -1);
  EXPECT_EQ(pool_size(), 2);
  EXPECT_EQ(cut_count, 2);

  // A column outside the model is refused.
  mip.ctx.cuts.row_limit = -1;
  EXPECT_EQ(add(1, 1, {0, 6}, {1, 1}), -1);
  EXPECT_EQ(add(1, 1, {-1}, {1}), -1);
  EXPECT_EQ(pool_size(), 2);
}

TEST_F(AddCutTest, CountedOffersCountAlsoWhenNothingIsStored) {
  EXPECT_EQ(add(1, 11, {0, 1, 2}, {1, 1, 1e-12}, "GMRY", 1), 1);
  EXPECT_EQ(flags_of(0) & kCutFlagCounted, kCutFlagCounted);
  EXPECT_EQ(add(1, 5, {0}, {2}, "GMRY", 1), 2);      // becomes a bound
  EXPECT_EQ(add(1, 5, {}, {}, "GMRY", 1), 2);        // empty
  EXPECT_EQ(add(1, 5, {1}, {1e-11}, "GMRY", 1), 2);  // nothing above the drop tolerance
  EXPECT_EQ(mip.ctx.cuts.counted_cuts, 4);
  EXPECT_EQ(mip.ctx.cuts.counted_cut_nnz, 2 + 1);
  EXPECT_EQ(pool_size(), 1);
}

// Coefficients 1, 2, 3 on binaries with rhs 4: every counted coefficient binary and the slack
// integral (entry = the cut's index); a coefficient 0.5 makes the slack fractional; one at or
// below the drop tolerance neither counts nor blocks, yet goes to the pool with the row.
TEST_F(AddCutTest, BinaryFlagAndIntegralSlackEntry) {
  ASSERT_EQ(add(1, 14, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}), 1);
  ASSERT_EQ(add(1, 4, {1, 2, 3}, {1, 2, 3}), 1);
  ASSERT_EQ(add(1, 4, {1, 2, 3}, {1, 2, 0.5}), 1);
  ASSERT_EQ(add(1, 4, {1, 2, 3, 4}, {1, 2, 3, 1e-11}, "GMRY", 0, true, 100, 1), 1);
  ASSERT_EQ(add(1, 4.5, {1, 2, 3}, {1, 2, 3}), 1);
  EXPECT_EQ(slack_entry(0), -1);  // a continuous column
  EXPECT_EQ(flags_of(0) & kCutFlagBinaryOnly, 0);
  EXPECT_EQ(slack_entry(1), 1);
  EXPECT_EQ(flags_of(1), kCutFlagBinaryOnly);
  EXPECT_EQ(slack_entry(2), -1);
  EXPECT_EQ(flags_of(2), kCutFlagBinaryOnly);
  EXPECT_EQ(slack_entry(3), 3);
  EXPECT_EQ(flags_of(3), kCutFlagBinaryOnly);
  int length = 0;
  cutpool_get_cut(mip.model, 3, nullptr, nullptr, nullptr, &length, nullptr, nullptr, nullptr);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(slack_entry(4), -1);  // fractional right-hand side
  EXPECT_EQ(mip.ctx.tree.pool.int_index, mip.ctx.ipdata.int_map.data());
  expect_pool_valid();
}

TEST_F(AddCutTest, TinyRightHandSideBecomesZero) {
  ASSERT_EQ(add(1, 1e-12, {1, 2}, {-1, -1}), 1);
  double rhs = -1;
  cutpool_get_cut(mip.model, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rhs);
  EXPECT_EQ(rhs, 0);
  EXPECT_EQ(slack_entry(0), 0);
  ASSERT_EQ(add(1, 1e-12, {1, 2}, {-1e-3, -1e-3}), 1);  // 1e-3 * 1e-10 is below 1e-12: kept
  cutpool_get_cut(mip.model, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rhs);
  EXPECT_EQ(rhs, 1e-12);
  expect_pool_valid();
}

// Implied bounds of random rows, offered as one-entry cuts: at the root each becomes a bound that
// no feasible point violates; below the root, derived from node bounds, each is stored local and
// holds within the node's bounds. Row cuts and their integer roundings are stored and hold.
TEST(AddCutFuzz, StoredCutsAndBoundsHoldOnRandomMips) {
  int local_cuts = 0, bound_changes = 0, stored = 0;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    TinyMip mip;
    const DenseLp lp = oracle_random_mip(seed, 5, seed % 3, 3);
    ASSERT_EQ(mip.build(lp), 0);
    const bool at_node = seed % 2 == 0;
    if (at_node) {
      // The node halves the range of the first integer column.
      const int col = 0;
      const double up = std::floor(lp.upper[0] / 2);
      ASSERT_EQ(ZKmodifyUpperBounds(mip.model, 1, &col, &up), 0);
      mip.at_node(2, 5);
    }
    std::vector<double> residual = mip.residual_rhs();
    int count = 0;
    const std::vector<double> lower = mip.lower(), upper = mip.upper();
    for (int i = 0; i < mip.rows(); ++i) {
      const double sign = lp.types[i] == 'L' ? 1 : -1;  // the row as sign * a x <= sign * b
      std::vector<int> cols;
      std::vector<double> coefs;
      double min_rest = 0;
      for (int j = 0; j < mip.cols(); ++j) {
        const double a = sign * lp.a[i][j];
        if (a == 0) continue;
        cols.push_back(j);
        coefs.push_back(a);
        min_rest += a > 0 ? a * lower[j] : a * upper[j];
      }
      for (size_t e = 0; e < cols.size(); ++e) {
        const int j = cols[e];
        const double a = coefs[e], own = a > 0 ? a * lower[j] : a * upper[j];
        const int rc =
            divbandb_add_cut(&mip.ctx, 1000, 1, kZeroTol, sign * lp.rhs[i] - (min_rest - own), 1,
                             &j, &a, &count, 0, residual.data(), 0, "IBOU");
        ASSERT_NE(rc, -1) << "seed " << seed;
        if (rc == 2) ++bound_changes;
      }
      if (divbandb_add_cut(&mip.ctx, 1000, 1, kZeroTol, sign * lp.rhs[i],
                           static_cast<int>(cols.size()), cols.data(), coefs.data(), &count, 0,
                           residual.data(), 0, "GMRY") == 1)
        ++stored;
    }
    EXPECT_EQ(oracle_check_pool(mip, mip.lower(), mip.upper()), "") << "seed " << seed;
    for (int j = 0; j < mip.cols() && !at_node; ++j) {
      const OracleCut up{{j}, {1}, 'L', mip.model->upper[j]},
          down{{j}, {1}, 'G', mip.model->lower[j]};
      EXPECT_TRUE(oracle_check_cut(lp, up, lp.lower, lp.upper).valid)
          << "seed " << seed << " col " << j;
      EXPECT_TRUE(oracle_check_cut(lp, down, lp.lower, lp.upper).valid)
          << "seed " << seed << " col " << j;
    }
    local_cuts += static_cast<int>(mip.ctx.cuts.local_cuts.size());
  }
  EXPECT_GT(local_cuts, 0);
  EXPECT_GT(bound_changes, 0);
  EXPECT_GT(stored, 0);
}

}  // namespace
