// Row checks after bound changes on small classified models: the scaled second test of a
// violation, final violations in exact classes, rows never judged, inactive rows and the removal
// of slack set-packing rows with their links.
#include "mip/propagation/row_checks.h"

#include <gtest/gtest.h>

#include <vector>

#include "mipdata/bblpdata_activity.h"
#include "tests/mip/bb_test_model.h"

namespace {

constexpr double kInf = 1e30;

struct RowCheckTest : BbTestModel {
  std::vector<int> links;
  BbRowCheckContext ctx;

  // Loads and classifies `lp`, as the root does before any node changes a bound.
  void start(const DenseLp &lp) {
    load(lp);
    ASSERT_EQ(classify(), 0);
    links.assign(data.col_count, 0);
    ctx = BbRowCheckContext{model, data.rhs.data(), &ip, links.data(), data.col_count};
  }
  // Changes a bound as node preprocessing does: the record follows incrementally.
  void set_bound(int j, double value, bool is_lower) {
    const int k = ip.int_map[j];
    double &bound = is_lower ? data.lower[j] : data.upper[j];
    if (k >= 0) {
      int &int_bound = is_lower ? ip.int_lower[k] : ip.int_upper[k];
      (is_lower ? bblpdata_int_lower_changed : bblpdata_int_upper_changed)(&data, j, int_bound,
                                                                           static_cast<int>(value));
      int_bound = static_cast<int>(value);
    } else {
      (is_lower ? bblpdata_lower_bound_changed : bblpdata_upper_bound_changed)(&data, j, bound,
                                                                               value);
    }
    bound = value;
  }
  int check_all(int *inactive = nullptr, int excluded = -1, int drop = 0) {
    return bandb_check_all_rows(&ctx, &data, 1e-7, 1e-9, inactive, data.lower.data(),
                                data.upper.data(), excluded, drop);
  }
};

TEST_F(RowCheckTest, SecondTestScalesWithTheRow) {
  struct Case {
    const char *name;
    char type;
    double rhs;
    double bound;  // new lower (L) or upper (G) bound of x in x + 2y ? rhs, y in [0, 1]
    int expected;
  } cases[] = {
      // Minimal activity 5e-5 above the right-hand side: K = 101e-7 keeps the violation.
      {"L at 1e4", 'L', 1e4, 1e4 + 5e-5, ~0},
      // K is capped at 1e-4: the violation counts as rounding.
      {"L at 1e8", 'L', 1e8, 1e8 + 5e-5, 0},
      // A small G row is reported on the first test, where K = (sqrt(50) + 1) 1e-7 would pass.
      {"G below 100", 'G', 50, 50 - 2 - 5e-7, ~0},
      // The same shortfall in an L row takes the second test and passes.
      {"L below 100", 'L', 50, 50 + 5e-7, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    start({{{1, 2}}, std::string(1, c.type), {c.rhs}, {0, 0}, {0, 0}, {2 * c.rhs, 1}, 1, "CC"});
    ASSERT_EQ(row_class(0), kRowContinuous);
    set_bound(0, c.bound, c.type == 'L');
    EXPECT_EQ(check_all(), c.expected);
  }
}

TEST_F(RowCheckTest, ViolatedExactClassIsFinal) {
  start({{{1, 1, 1}}, "L", {1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  ASSERT_EQ(row_class(0), kRowSetPacking);
  set_bound(0, 1, true);
  EXPECT_EQ(check_all(), 0);
  set_bound(1, 1, true);
  EXPECT_EQ(check_all(), -1);
}

TEST_F(RowCheckTest, EqualityWithAnInfiniteSideIsNeverJudged) {
  // x + y = 3 with x >= 5 cannot hold, but y has no upper bound.
  start({{{1, 1}}, "E", {3}, {0, 0}, {0, 0}, {10, kInf}, 1, "CC"});
  set_bound(0, 5, true);
  EXPECT_EQ(check_all(), 0);
}

TEST_F(RowCheckTest, SlackSetPackingRowsAreRemoved) {
  // Rows 0 and 1 are set packings over x0..x2; x0 and x1 fixed at 0 leave row 0 slack by 1.
  // Column links: x0 and x1 to row 0 (with either sign), x2 to row 1.
  start({{{1, 1, 0}, {1, 1, 1}}, "LL", {1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  links = {1, -1, 2};
  set_bound(0, 0, false);
  set_bound(1, 0, false);
  std::vector<int> inactive(2, 7);
  // Without drop the rows are only reported inactive (row 1 can no longer exceed 1 either).
  EXPECT_EQ(check_all(inactive.data()), 0);
  EXPECT_EQ(inactive, (std::vector<int>{1, 1}));
  // The excluded row stays.
  EXPECT_EQ(check_all(inactive.data(), 0, 1), 0);
  EXPECT_EQ(data.row_sense[0], kSenseLess);
  EXPECT_EQ(check_all(inactive.data(), 1, 1), 1);
  EXPECT_EQ(data.row_sense[0], kSenseFree);
  EXPECT_EQ(row_class(0), kRowSkipped);
  EXPECT_NE(data.row_flags[0] & kRowIgnored, 0);
  EXPECT_EQ(links, (std::vector<int>{2, -2, 2}));
  char type = 0, nonlinear = 0;
  double rhs = 0;
  ASSERT_EQ(ZKgetConstraintDatai(model, 0, &type, &nonlinear, &rhs), 0);
  EXPECT_EQ(type, 'N');
  // A removed row is inactive from then on.
  EXPECT_EQ(check_all(inactive.data()), 0);
  EXPECT_EQ(inactive[0], 1);
}

TEST_F(RowCheckTest, ColumnCheckVisitsOnlyTheColumnsRows) {
  // Row 1 holds only y; y's lower bound above row 1's right-hand side violates it.
  start({{{1, 0}, {0, 1}}, "LL", {5, 5}, {0, 0}, {0, 0}, {10, 10}, 1, "CC"});
  set_bound(1, 6, true);
  EXPECT_EQ(bandb_check_column_rows(&ctx, 0, &data, 1e-7, 1e-9, nullptr, data.lower.data(),
                                    data.upper.data(), -1, 0),
            0);
  EXPECT_EQ(bandb_check_column_rows(&ctx, 1, &data, 1e-7, 1e-9, nullptr, data.lower.data(),
                                    data.upper.data(), -1, 0),
            ~1);
}

TEST_F(RowCheckTest, StaleRowIsRecomputedBeforeItIsJudged) {
  start({{{1, 1}}, "L", {5}, {0, 0}, {0, 0}, {10, 10}, 1, "CC"});
  // The bound moved without the record following; the stale mark says so.
  data.lower[0] = 6;
  bblpdata_mark_stale(&data, 0);
  EXPECT_EQ(check_all(), ~0);
  EXPECT_EQ(data.row_flags[0] & kRowStale, 0);
}

}  // namespace
