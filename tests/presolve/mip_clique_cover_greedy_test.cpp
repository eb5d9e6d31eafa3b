// The greedy covering of a GUB row by its neighbours: the cover of x1 + x2 + x3 + x4 <= 1 by
// two rows sharing y (index and matrix mode), contained cover rows (an inequality goes, an
// equation is counted), the opposite test (fixed, or only listed on the second look), the
// selection cap and ties, a two-literal clique of a class-6 row (and one whose row no longer
// makes it a clique), the restarts; and random packing models whose covering, followed by the
// append of the literals every cover row shares, must keep exactly the model's integer points,
// and whose second look lists only fixings that every integer point satisfies.
#include "mippresolve/mip_clique_cover_greedy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_packing_append.h"
#include "tests/presolve/clique_cover_fixture.h"

namespace {

struct CliqueCover : CliqueCoverFixture {};

std::vector<double> unit_costs(size_t n) {
  return std::vector<double>(n, -1.0);
}

TEST_F(CliqueCover, TwoNeighboursSharingALiteralCoverTheRowAndKeepIt) {
  // x1 + x2 + x3 + x4 <= 1 with x1 + x2 + y <= 1 and x3 + x4 + y <= 1: the first neighbour is
  // the partner, the candidate scan finds the second through y, both keep y.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 0}, {1, 1, 0, 0, 1}, {0, 0, 1, 1, 1}}, "LLL",
                                    {1, 1, 1}, unit_costs(5));
  for (bool matrix : {false, true}) {
    SCOPED_TRACE(matrix ? "matrix mode" : "index mode");
    ASSERT_TRUE(load_model(d));
    census(0, matrix);
    ASSERT_EQ(cover(), kCliqueCoverFinales);
    EXPECT_EQ(st.steps, 2);
    EXPECT_EQ(st.partner, 1);
    EXPECT_EQ(cover_rows[0], 1);
    EXPECT_EQ(cover_rows[1], 2);
    EXPECT_EQ(st.candidates.size(), 0u);  // handed back clear
    EXPECT_EQ(std::vector<int>(lit_mark.begin(), lit_mark.begin() + 4),
              (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(entry_info, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(st.best.count, 2);
    EXPECT_EQ(st.best.step, 1);
    clear_finale_marks();
    EXPECT_EQ(marks_left(), "");
    EXPECT_EQ(live_rows(), 3);
  }
}

TEST_F(CliqueCover, ACoverRowInsideTheRowGoesUnlessItIsAnEquation) {
  struct Case {
    const char *name;
    DenseLp model;
    int result;
    bool neighbour_live;
    std::vector<int> entry_info;
  };
  const std::vector<Case> cases = {
      {"an inequality",
       binary_dense_lp({{1, 1, 1}, {1, 1, 0}}, "LL", {1, 1}, unit_costs(3)),
       1,
       false,
       {1, 1, 0}},
      // x1 + (1 - x2) + x3 <= 1 holds x1 + (1 - x2) <= 1.
      {"complements",
       binary_dense_lp({{1, -1, 1}, {1, -1, 0}}, "LL", {0, 0}, unit_costs(3)),
       1,
       false,
       {1, -1, 0}},
      {"an equation",
       binary_dense_lp({{1, 1, 1}, {1, 1, 0}}, "LE", {1, 1}, unit_costs(3)),
       kCliqueCoverFinales,
       true,
       {2, 2, 0}},
      {"a complemented equation",
       binary_dense_lp({{1, -1, 1}, {1, -1, 0}}, "LE", {0, 0}, unit_costs(3)),
       kCliqueCoverFinales,
       true,
       {2, -2, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    census(0);
    st.covered_entries = nullptr;  // no restart undoes the step
    EXPECT_EQ(cover(), c.result);
    EXPECT_EQ(live(1), c.neighbour_live);
    if (c.result == kCliqueCoverFinales) {
      EXPECT_EQ(st.equality_covers, 1);
      EXPECT_EQ(entry_info, c.entry_info);
      clear_finale_marks();
    } else {
      EXPECT_EQ(st.entries[touched[0]], -(lp().row_count + 1 + 1));
    }
    EXPECT_EQ(marks_left(), "");
    EXPECT_EQ(checked(c.model, 1), "");
  }
}

TEST_F(CliqueCover, ACoverRowHoldingALiteralAndTheOppositeOfAnotherFixesTheFirst) {
  // x1 + x2 + x3 <= 1 and (1 - x1) + x2 + x4 <= 1: x2 at 1 would need x1 at 0 and at 1.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 0}, {-1, 1, 0, 1}}, "LL", {1, 0}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  census(0);
  // The step covers nothing and the partner leads nowhere: the covering gives up.
  EXPECT_EQ(cover(), 1);
  EXPECT_TRUE(removed_at(1, 0.0));
  EXPECT_EQ(fixed_count, 1);
  EXPECT_EQ(fixed_list[0], 1);
  EXPECT_EQ(st.fixed_flag, 1);
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(same_integer_points(ctx(), d), "");
  EXPECT_EQ(checked(d, 1), "");
  // On the second look the fixing is only listed, as -(column + 1) for a column at 0, once.
  ASSERT_TRUE(load_model(d));
  census(0);
  st.deferred = 1;
  fixed_list[0] = -2;  // an earlier row listed the same fixing
  fixed_count = 1;
  EXPECT_EQ(cover(), 1);
  EXPECT_EQ(fixed_count, 1);
  EXPECT_GE(ctx().col_status[1], 0);
  EXPECT_EQ(marks_left(), "");
  // Listed the other way before: no point of the model is left.
  ASSERT_TRUE(load_model(d));
  census(0);
  st.deferred = 1;
  fixed_list[0] = 2;
  fixed_count = 1;
  EXPECT_EQ(cover(), kPassInfeasible);
}

TEST_F(CliqueCover, TheSelectionTakesTheLargestShareBelowTheCapThenTheLongerRow) {
  // Row 0 = x1 + x2 + x3 + x4 <= 1; row 1 shares x1, x2, x3; rows 2 and 3 share x3, x4, row 3
  // with one literal more; row 4 equals row 2.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 0, 0},
                                     {1, 1, 1, 0, 0, 0},
                                     {0, 0, 1, 1, 0, 0},
                                     {0, 0, 1, 1, 1, 0},
                                     {0, 0, 1, 1, 0, 0}},
                                    "LLLLL", {1, 1, 1, 1, 1}, unit_costs(6));
  struct Case {
    int cap;
    int first;
  };
  for (const Case &c : {Case{7, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.cap);
    ASSERT_TRUE(load_model(d));
    census(0);
    st.selection_cap = c.cap;
    const int r = cover();
    ASSERT_TRUE(r == kCliqueCoverFinales || r == 1) << r;
    EXPECT_EQ(st.best.row, c.first);
    EXPECT_EQ(st.best.step, 1);
    EXPECT_EQ(checked(d, 1), "");
  }
}

TEST_F(CliqueCover, ATwoLiteralCliqueOfAForcingRowCoversWhileItConflicts) {
  // Row 0 = x1 + y <= 1; row 1 = x1 + x2 - 2y <= 0 (x1 and x2 force y) lists the cliques
  // {x1, 1 - y} and {x2, 1 - y}. The first holds x1 and the opposite of y: x1 is 0.
  const DenseLp d = binary_dense_lp({{1, 0, 1}, {1, 1, -2}}, "LL", {1, 0}, unit_costs(3));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(lp().row_class[1], kRowOddBinaryForcing);
  census(0);
  EXPECT_EQ(cover(), kCliqueCoverFinales);
  EXPECT_TRUE(removed_at(0, 0.0));
  EXPECT_LT(cover_rows[0], 0);
  clear_finale_marks();
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(same_integer_points(ctx(), d), "");
  // Once row 1 reads x1 + x2 - 2y <= 1 the pair no longer conflicts: the step covers nothing.
  ASSERT_TRUE(load_model(d));
  census(0);
  ctx().rhs[1] = 1;
  EXPECT_EQ(cover(), 0);
  EXPECT_GE(ctx().col_status[0], 0);
  EXPECT_EQ(st.steps, 0);
  EXPECT_EQ(marks_left(), "");
}

TEST_F(CliqueCover, ThePartnerIsReplacedAtMostFourTimes) {
  // x1 + x2 + x3 + x4 <= 1 and six rows x1 + x2 + y_i <= 1: each partner's candidate leads
  // nowhere, so the covering restarts with the next one; after four restarts it stops.
  std::vector<std::vector<double>> a = {{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    std::vector<double> r(10, 0.0);
    r[0] = r[1] = r[4 + i] = 1;
    a.push_back(r);
  }
  const DenseLp d = binary_dense_lp(a, "LLLLLLL", std::vector<double>(7, 1), unit_costs(10));
  // x1 and x2 leave the other five rows no share, so each restart takes the next row in the
  // touched list as it is reordered: rows 1, 6, 5, 4, then 3, which stays.
  ASSERT_TRUE(load_model(d));
  census(0);
  ASSERT_EQ(cover(), kCliqueCoverFinales);
  EXPECT_EQ(st.steps, 1);
  EXPECT_EQ(st.partner, 3);
  clear_finale_marks();
  EXPECT_EQ(marks_left(), "");
  // Without the covered-entry list there is no restart.
  ASSERT_TRUE(load_model(d));
  census(0);
  st.covered_entries = nullptr;
  ASSERT_EQ(cover(), kCliqueCoverFinales);
  EXPECT_EQ(st.partner, 1);
}

// Rows around a base packing row 0 over the first four columns: neighbours made of some of its
// literals (a few complemented) and some shared outside literals, a few equations, and now and
// then a forcing row.
DenseLp random_cover_model(std::mt19937 &gen) {
  const int n = 8, m = 3 + static_cast<int>(gen() % 5);
  DenseLp d = binary_dense_lp({}, "", {}, {});
  std::uniform_int_distribution<int> cost(-3, 3);
  for (int j = 0; j < n; ++j) d.costs.push_back(cost(gen));
  d.lower.assign(n, 0.0);
  d.upper.assign(n, 1.0);
  d.var_types.assign(n, 'B');
  d.sense = gen() % 2 ? 1 : -1;
  for (int i = 0; i < m; ++i) {
    std::vector<double> r(n, 0.0);
    double rhs = 1;
    if (i > 0 && gen() % 6 == 0) {
      // x_a + x_b - 2 x_c <= 0
      const int c = 4 + static_cast<int>(gen() % 4);
      r[gen() % 4] = 1;
      r[gen() % 4] = 1;
      r[c] = -2;
      d.a.push_back(r);
      d.rhs.push_back(0);
      d.types += 'L';
      continue;
    }
    for (int j = 0; j < 4; ++j)
      if (i == 0 || gen() % 2) r[j] = gen() % 7 == 0 ? -1 : 1;
    if (i > 0)
      for (int j = 4; j < n; ++j)
        if (gen() % 3 == 0) r[j] = gen() % 6 == 0 ? -1 : 1;
    for (double v : r) rhs -= v < 0;
    d.a.push_back(r);
    d.rhs.push_back(rhs);
    d.types += gen() % 6 == 0 ? 'E' : 'L';
  }
  return d;
}

// What the two-row and multi-row finales append once every literal of an inequality row is
// covered: the literals of the first cover row outside the row held the same way by every cover
// row. Clears the marks.
int append_shared_literals(CliqueCoverFixture *f) {
  CliqueExtensionState &st = f->st;
  const BbLpData &l = f->lp();
  const SparseMatrix *rw = l.row_matrix;
  bool all_covered = true;
  for (int k = 0; k < st.len; ++k) {
    const int j = rw->index[rw->start[st.row] + k];
    if (rw->value[rw->start[st.row] + k] != 0.0 && f->ctx().col_status[j] >= 0 &&
        f->ctx().lower[j] < f->ctx().upper[j] && f->lit_mark[j] <= 0)
      all_covered = false;
  }
  bool real = st.steps >= 2;
  for (int t = 0; t < st.steps; ++t) real = real && f->cover_rows[t] >= 0;
  int appended = 0;
  if (all_covered && real && l.row_sense[st.row] != kSenseEqual) {
    const int r0 = f->cover_rows[0];
    std::vector<GubLiteral> first;
    mipgub_row_literals(&f->ctx(), r0, false, &first);
    std::vector<int> marked;
    for (const GubLiteral &y : first) {
      if (f->lit_mark[y.col] != 0) continue;
      bool everywhere = true;
      for (int t = 1; t < st.steps; ++t) {
        std::vector<GubLiteral> lits;
        everywhere = everywhere &&
                     mipgub_sorted_packing_literals(&f->ctx(), f->cover_rows[t], &lits) &&
                     mipgub_holds_literal(lits, y);
      }
      if (everywhere) marked.push_back(y.col);
    }
    const int len0 = rw->start[r0 + 1] - rw->start[r0];
    for (int c : marked) f->lit_mark[c] = len0 + st.steps + 1;
    std::vector<int> buffer(len0);
    int changed = 0;
    if (!marked.empty() &&
        mipgub_append_row_literals(&f->ctx(), st.row, r0, f->lit_mark.data(), buffer.data(),
                                   &f->counters(), &changed, st.steps, f->col_scratch.data()))
      appended = static_cast<int>(marked.size());
    for (int c : marked) f->lit_mark[c] = 0;
  }
  f->clear_finale_marks();
  return appended;
}

TEST_F(CliqueCover, RandomModelsKeepTheirIntegerPoints) {
  std::mt19937 gen(31111);
  int finales = 0, appended = 0, changed = 0;
  for (int trial = 0; trial < 500; ++trial) {
    const DenseLp d = random_cover_model(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d) || !packing(0)) continue;
    census(0, gen() % 3 == 0);
    if (gen() % 4 == 0) st.covered_entries = nullptr;
    const int rows = live_rows();
    const int r = cover();
    ASSERT_TRUE(r == 0 || r == 1 || r == kCliqueCoverFinales || r == kPassInfeasible) << r;
    if (r == kCliqueCoverFinales) {
      ++finales;
      appended += append_shared_literals(this) > 0;
    }
    changed += r == 1 || st.fixed_flag;
    ASSERT_EQ(marks_left(), "") << r;
    if (r == kPassInfeasible) {
      EXPECT_EQ(checked(d, r), "");
      continue;
    }
    // A row deletion hands the columns it leaves in one row to the singleton-column
    // reduction, which may keep only optimal points; fixings and appends keep them all.
    if (live_rows() == rows) {
      ASSERT_EQ(same_integer_points(ctx(), d), "");
    }
    ASSERT_EQ(checked(d, 1), "");
  }
  EXPECT_GT(finales, 250);
  EXPECT_GT(appended, 20);
  EXPECT_GT(changed, 150);
}

// "" when every listed fixing (-(j + 1): x_j = 0, j + 1: x_j = 1) holds in every integer point
// of d; else the first listing that cuts one off.
std::string listed_fixings_hold(const DenseLp &d, const std::vector<int> &list, int count) {
  const int n = static_cast<int>(d.costs.size());
  std::vector<int> all(n);
  for (int j = 0; j < n; ++j) all[j] = j;
  std::string failure;
  enumerate_box(std::vector<double>(n, 0.0), all, d.lower, d.upper,
                [&](const std::vector<double> &x) {
                  if (!failure.empty() || !mip_point_violation(d, x).empty()) return;
                  for (int i = 0; i < count; ++i) {
                    const int j = list[i] < 0 ? -list[i] - 1 : list[i] - 1;
                    if (x[j] != (list[i] < 0 ? 0.0 : 1.0))
                      failure = "listing " + std::to_string(list[i]) + " cuts off a point";
                  }
                });
  return failure;
}

TEST_F(CliqueCover, RandomSecondLooksListOnlyFixingsEveryPointKeeps) {
  std::mt19937 gen(31112);
  int listed = 0;
  for (int trial = 0; trial < 250; ++trial) {
    const DenseLp d = random_cover_model(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d) || !packing(0)) continue;
    census(0, gen() % 3 == 0);
    st.deferred = 1;
    const int r = cover();
    ASSERT_TRUE(r == 0 || r == 1 || r == kCliqueCoverFinales || r == kPassInfeasible) << r;
    if (r == kCliqueCoverFinales) clear_finale_marks();
    ASSERT_EQ(marks_left(), "") << r;
    if (r == kPassInfeasible) {
      EXPECT_EQ(checked(d, r), "");
      continue;
    }
    for (int j = 0; j < lp().col_count; ++j) ASSERT_GE(ctx().col_status[j], 0);
    listed += fixed_count > 0;
    ASSERT_EQ(listed_fixings_hold(d, fixed_list, fixed_count), "");
    // The second look deletes contained rows without the singleton-column follow-up.
    ASSERT_EQ(same_integer_points(ctx(), d), "");
  }
  EXPECT_GT(listed, 80);
}

}  // namespace
