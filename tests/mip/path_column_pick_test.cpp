// The path worker's column choice: entries that must go before those that may stay, the
// heavier of two, the shorter of two close ones, columns of one entry and eliminated columns
// passed over, the starting row's slack only while nothing better is chosen.
#include "mip/cuts/path_column_pick.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mip/aggregation_fixture.h"
#include "tests/mip/path_row_fixture.h"

namespace {

// Five continuous columns in 3, 2, 1, 4 and 2 rows.
DenseLp five_columns() {
  DenseLp d;
  d.costs.assign(5, 0);
  d.lower.assign(5, 0);
  d.upper.assign(5, 10);
  d.var_types = "CCCCC";
  d.a = {{1, 1, 1, 1, 1}, {1, 1, 0, 1, 1}, {1, 0, 0, 1, 0}, {0, 0, 0, 1, 0}};
  d.types = "LLLL";
  d.rhs = {10, 10, 10, 10};
  return d;
}

constexpr int kN = 5;

TEST(PathColumnPick, ChoiceByKindWeightAndLength) {
  const struct {
    const char *name;
    std::vector<int> list;
    std::vector<double> values;
    int eliminated;  // column whose position is complemented, or -1
    double slack_coef;
    int want;
  } cases[] = {
      {"an entry that must go beats one that may stay", {1, ~3}, {0, 0.9, 0, 0.1, 0}, -1, 1, 1},
      {"the heavier of two that must go", {~0, ~3}, {0.5, 0, 0, 0.2, 0}, -1, 1, 0},
      {"close weights: the shorter column", {~3, ~0}, {0.5, 0, 0, 0.5, 0}, -1, 1, 1},
      {"a column of one entry is passed over", {~2, 1}, {0, 0.3, 0.9, 0, 0}, -1, 1, 1},
      {"an eliminated column is passed over", {~0}, {0.5, 0, 0, 0, 0}, 0, 1, -1},
      {"the heavier of two that may stay", {0, 4}, {0.1, 0, 0, 0, 0.5}, -1, 1, 1},
      {"the slack alone", {kN + 0}, {0, 0, 0, 0, 0}, -1, 1, 0},
      {"the slack with a tiny coefficient", {kN + 0}, {0, 0, 0, 0, 0}, -1, 1e-4, -1},
      {"a column of two entries before the slack", {1, kN + 0}, {0, 0.2, 0, 0, 0}, -1, 1, 0},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(five_columns());
    f.at({1, 1, 1, 1, 1});
    for (int j = 0; j < kN; ++j) f.ws.col_values[j] = c.values[j];
    PathRow r(kN, {0, 1, 2, 3, 4, kN + 0}, {1, 1, 1, 1, 1, c.slack_coef}, 10, 1);
    if (c.eliminated >= 0) r.pos[c.eliminated] = ~r.pos[c.eliminated];
    const double *slacks = f.mip.model->lp_solution->slacks;
    EXPECT_EQ(
        divbandb_pick_path_column(&f.mip.ctx, &f.ws, slacks, r.row, r.pos.data(), c.list.data(), 0,
                                  static_cast<int>(c.list.size()), 5, 1e-3, 1e-5),
        c.want)
        << c.name;
  }
}

}  // namespace
