// Lifting a probed binary x into the rows its implications leave with no literal that can be 1
// on one side of x: set packing rows take x's literal of that side and the packing rows of x
// they then hold go, candidates a packing row of x holds go instead, class-6 rows absorb x's
// two-literal rows. Fixtures give the implication bits a probe of x would give; every result is
// checked against enumeration of the model (the optimum kept, postsolved points feasible), and
// random models run the whole probing pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/conflict_graph.h"
#include "mippresolve/mip_probe_implications.h"
#include "mippresolve/mip_probe_lifting.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "tests/presolve/mip_probe_fixture.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_lifting_mip.h"

namespace {

class Lifting : public Probing {
 public:
  // Gives the listed columns their implication bits and runs the implications of x = column 0.
  int apply(const std::vector<std::pair<int, uint8_t>> &bits, int row_extension = 0,
            int class6 = 1) {
    arrays.build(ctx());
    for (const auto &[y, b] : bits) {
      arrays.w.implied_cols[arrays.w.implied_count++] = y;
      arrays.bits[y] = b;
    }
    arrays.w.lifting.row_extension = row_extension;
    arrays.w.lifting.class6 = class6;
    return mipprobe_apply_implications(&ctx(), &counters(), {}, 0, &arrays.w);
  }
  bool deleted(int r) { return (lp_().row_flags[r] & kRowIgnored) != 0; }
  // Row r over the first `n` columns, as both copies hold it.
  std::string row_text(int r, int n) {
    std::string out;
    for (int j = 0; j < n; ++j) {
      if (coef(r, j) != column_coef(r, j)) return "copies differ at column " + std::to_string(j);
      out += std::to_string(static_cast<int>(coef(r, j))) + " ";
    }
    return out + "rhs " + std::to_string(static_cast<int>(ctx().rhs[r]));
  }
  void expect_marks_clear() {
    for (int r = 0; r < lp_().row_count; ++r) EXPECT_EQ(arrays.row_marks[r], 0) << "row " << r;
    for (int j = 0; j < lp_().col_count; ++j) EXPECT_EQ(arrays.col_marks[j], 0) << "col " << j;
  }
};

DenseLp binaries(std::vector<std::vector<double>> a, std::string types, std::vector<double> rhs) {
  const size_t n = a[0].size();
  std::vector<double> costs(n, -1.0);
  costs[0] = -2;
  return {std::move(a),
          std::move(types),
          std::move(rhs),
          costs,
          std::vector<double>(n, 0.0),
          std::vector<double>(n, 1.0),
          1,
          std::string(n, 'B')};
}

TEST_F(Lifting, APackingRowTakesTheLiteralOfTheSideThatEmptiesIt) {
  // Columns x, y1, y2; row 0 is the candidate R over y1, y2, the other rows tie x to y1 and y2.
  constexpr uint8_t kUp0 = kImplUpAtZero, kUp1 = kImplUpAtOne, kDown0 = kImplDownAtZero;
  struct Case {
    std::string name;
    DenseLp lp;
    std::vector<std::pair<int, uint8_t>> bits;
    int row_extension, result;
    std::string r_after;
    std::vector<int> deleted;  // rows
  };
  const std::vector<Case> cases = {
      {"x = 1 empties y1 + y2 <= 1",
       binaries({{0, 1, 1}, {1, 1, 0}, {1, 0, 1}}, "LLL", {1, 1, 1}),
       {{1, kUp0}, {2, kUp0}},
       0,
       1,
       "1 1 1 rhs 1",
       {1, 2}},
      {"x = 0 empties it: 1 - x joins",
       binaries({{0, 1, 1}, {-1, 1, 0}, {-1, 0, 1}}, "LLL", {1, 0, 0}),
       {{1, kDown0}, {2, kDown0}},
       0,
       1,
       "-1 1 1 rhs 0",
       {1, 2}},
      {"a row of the complements",
       binaries({{0, -1, -1}, {1, 1, 0}, {1, 0, 1}}, "GLL", {-1, 1, 1}),
       {{1, kUp0}, {2, kUp0}},
       0,
       1,
       "-1 -1 -1 rhs -1",
       {1, 2}},
      {"a complemented literal in R",
       binaries({{0, 1, -1}, {1, 1, 0}, {1, 0, -1}}, "LLL", {0, 1, 0}),
       {{1, kUp0}, {2, kUp1}},
       0,
       1,
       "1 1 -1 rhs 0",
       {1, 2}},
      // y1 <= x holds x's other literal: x + y1 + y2 <= 1 does not say it, so it stays.
      {"a row of x's other literal stays",
       binaries({{0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {-1, 1, 0}}, "LLLL", {1, 1, 1, 0}),
       {{1, kUp0 | kDown0}, {2, kUp0}},
       0,
       1,
       "1 1 1 rhs 1",
       {1, 2}},
      // 2x + y1 + y2 <= 2 gives the implications, but no packing row of x goes with the lift.
      {"no row of x it holds",
       binaries({{0, 1, 1}, {2, 1, 1}}, "LL", {1, 2}),
       {{1, kUp0}, {2, kUp0}},
       0,
       0,
       "0 1 1 rhs 1",
       {}},
      {"no row of x it holds, with row extension",
       binaries({{0, 1, 1}, {2, 1, 1}}, "LL", {1, 2}),
       {{1, kUp0}, {2, kUp0}},
       1,
       1,
       "1 1 1 rhs 1",
       {}},
      {"an equation takes nothing",
       binaries({{0, 1, 1}, {1, 1, 0}, {1, 0, 1}}, "ELL", {1, 1, 1}),
       {{1, kUp0}, {2, kUp0}},
       1,
       0,
       "0 1 1 rhs 1",
       {}},
      {"one literal left free",
       binaries({{0, 1, 1}, {1, 1, 0}}, "LL", {1, 1}),
       {{1, kUp0}},
       1,
       0,
       "0 1 1 rhs 1",
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    EXPECT_EQ(apply(c.bits, c.row_extension), c.result);
    EXPECT_EQ(row_text(0, 3), c.r_after);
    for (int r = 0; r < lp_().row_count; ++r)
      EXPECT_EQ(deleted(r), std::count(c.deleted.begin(), c.deleted.end(), r) == 1) << "row " << r;
    expect_marks_clear();
    EXPECT_EQ(sums_match_recompute(), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, 0), "");
  }
}

TEST_F(Lifting, AnEquationBothSidesEmptyTakesNoLiteral) {
  // Both values of x put y1 and y2 at 0, so y1 + y2 = 1 cannot hold: lifting x into it would
  // give x + y1 + y2 = 1, which x = 1 meets once the rows x + y_i <= 1 it holds are gone.
  const DenseLp lp =
      binaries({{0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {-1, 1, 0}, {-1, 0, 1}}, "ELLLL", {1, 1, 1, 0, 0});
  load_model(lp);
  const uint8_t both = kImplUpAtZero | kImplDownAtZero;
  EXPECT_EQ(apply({{1, both}, {2, both}}), 0);
  EXPECT_EQ(row_text(0, 3), "0 1 1 rhs 1");
  for (int r = 1; r < 5; ++r) EXPECT_FALSE(deleted(r));
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
}

TEST_F(Lifting, ACandidateAPackingRowOfXHoldsGoes) {
  struct Case {
    std::string name;
    char candidate_type;
    double x_in_s;  // x's coefficient in S = x + y1 + y2 <= 1 (1 - x for -1)
    bool deleted;
  };
  const std::vector<Case> cases = {
      {"y1 + y2 <= 1 inside x + y1 + y2 <= 1", 'L', 1, true},
      {"an equation stays", 'E', 1, false},
      {"the down side's candidate inside (1 - x) + y1 + y2 <= 1", 'L', -1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp lp = binaries({{0, 1, 1}, {c.x_in_s, 1, 1}}, std::string{c.candidate_type} + "L",
                                {1, c.x_in_s > 0 ? 1.0 : 0.0});
    load_model(lp);
    const uint8_t bit = c.x_in_s > 0 ? kImplUpAtZero : kImplDownAtZero;
    EXPECT_EQ(apply({{1, bit}, {2, bit}}), c.deleted ? 1 : 0);
    EXPECT_EQ(deleted(0), c.deleted);
    EXPECT_FALSE(deleted(1));
    expect_marks_clear();
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
  }
}

TEST_F(Lifting, AClass6RowAbsorbsTheTwoLiteralRowOfXAndItsLargeColumn) {
  // Columns x, y1, y2, z; row 0 reads y1 + y2 <= 2 l_z, row 1 is x's literal beside l_z.
  struct Case {
    std::string name;
    std::vector<double> r;
    char r_type;
    double r_rhs;
    std::vector<double> p;
    double p_rhs;
    uint8_t z_bit;
    int class6;
    bool stale_class;  // row 0 given class 6 while it reads otherwise
    std::string r_after;
  };
  const std::vector<Case> cases = {
      {"y1 + y2 <= 2z and x <= z",
       {0, 1, 1, -2},
       'L',
       0,
       {1, 0, 0, -1},
       0,
       kImplUpAtOne,
       1,
       false,
       "1 1 1 -3 rhs 0"},
      {"y1 + y2 <= 2(1 - z) and x + z <= 1",
       {0, 1, 1, 2},
       'L',
       2,
       {1, 0, 0, 1},
       1,
       kImplUpAtZero,
       1,
       false,
       "1 1 1 3 rhs 3"},
      {"the down side: z <= x",
       {0, 1, 1, 2},
       'L',
       2,
       {-1, 0, 0, 1},
       0,
       kImplDownAtZero,
       1,
       false,
       "-1 1 1 3 rhs 2"},
      {"a greater-or-equal row",
       {0, -1, -1, 2},
       'G',
       0,
       {1, 0, 0, -1},
       0,
       kImplUpAtOne,
       1,
       false,
       "-1 -1 -1 3 rhs 0"},
      {"the class-6 step off",
       {0, 1, 1, -2},
       'L',
       0,
       {1, 0, 0, -1},
       0,
       kImplUpAtOne,
       0,
       false,
       "0 1 1 -2 rhs 0"},
      // y1 + y2 <= 3z holds no "at most 2 l_z" form: a stale class changes nothing.
      {"a stale class",
       {0, 1, 1, -3},
       'L',
       0,
       {1, 0, 0, -1},
       0,
       kImplUpAtOne,
       1,
       true,
       "0 1 1 -3 rhs 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseLp lp = binaries({c.r, c.p}, std::string{c.r_type} + "L", {c.r_rhs, c.p_rhs});
    load_model(lp);
    if (c.stale_class) lp_().row_class[0] = kRowOddBinaryForcing;
    ASSERT_EQ(lp_().row_class[0], kRowOddBinaryForcing);
    const bool absorbed = c.class6 && !c.stale_class;
    EXPECT_EQ(apply({{3, c.z_bit}}, 0, c.class6), absorbed ? 1 : 0);
    EXPECT_EQ(row_text(0, 4), c.r_after);
    EXPECT_EQ(deleted(1), absorbed);
    EXPECT_EQ(arrays.w.lifting.lifted_total, absorbed ? 1 : 0);
    expect_marks_clear();
    EXPECT_EQ(sums_match_recompute(), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
  }
}

TEST_F(Lifting, WithoutFreeSlotsOnlyThePackingLiftsWait) {
  // Columns x, y1, y2, z, w, v. Rows: 0 y1 + y2 <= 1 (the packing candidate), 1 and 2 x + y_i
  // <= 1, 3 y1 + y2 - 2z + w <= 0 (class 6 once w is gone), 4 x - z <= 0, 5 2x + 2v <= 2 (an
  // implication no packing row explains). w, which costs, is fixed at 0 and removed first,
  // leaving row 3 a slot.
  DenseLp lp = binaries({{0, 1, 1, 0, 0, 0},
                         {1, 1, 0, 0, 0, 0},
                         {1, 0, 1, 0, 0, 0},
                         {0, 1, 1, -2, 1, 0},
                         {1, 0, 0, -1, 0, 0},
                         {2, 0, 0, 0, 0, 2}},
                        "LLLLLL", {1, 1, 1, 0, 0, 2});
  lp.costs[4] = 1;
  load_model(lp);
  mippresl_set_int_upper(&ctx(), 4, mippresl_integer_index(&ctx(), 4), 0);
  ASSERT_NE(mippresl_remove_fixed_column(&ctx(), &stack(), 4, &counters(), 0, 1), 0);
  mippresl_refresh_row(&ctx(), 3);
  lp_().row_class[3] = kRowOddBinaryForcing;
  for (SparseMatrix *m : {lp_().row_matrix, lp_().col_matrix})
    ASSERT_EQ(lmatrix_resize_nnz(m, m->start[m->num_vectors]), 1);
  ConflictGraph *graph = bnbgraph_create(6, 8);
  ASSERT_NE(graph, nullptr);
  ctx().graph = graph;
  EXPECT_EQ(
      apply({{1, kImplUpAtZero}, {2, kImplUpAtZero}, {3, kImplUpAtOne}, {5, kImplUpAtZero}}, 1), 1);
  EXPECT_EQ(row_text(0, 3), "0 1 1 rhs 1");
  EXPECT_FALSE(deleted(1));
  EXPECT_FALSE(deleted(2));
  EXPECT_EQ(row_text(3, 4), "1 1 1 -3 rhs 0");
  EXPECT_TRUE(deleted(4));
  int count = 0, out[12];
  EXPECT_EQ(bnbgraph_neighbors(graph, 0, &count, out), 1);
  EXPECT_EQ(out[0], 5);
  ctx().graph = nullptr;
  bnbgraph_free(&graph);
  expect_marks_clear();
  EXPECT_EQ(sums_match_recompute(), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
}

TEST(LiftCodes, RowCodesOrderByRowWithARowAndItsComplementEqual) {
  struct Case {
    int a, b, order;
  };
  const std::vector<Case> cases = {{2, 5, -1}, {~2, 5, -1}, {5, ~2, 1}, {3, ~3, 0},
                                   {~0, 0, 0}, {~7, ~4, 1}, {4, 4, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    EXPECT_EQ(mipprobe_compare_literals(&c.a, &c.b), c.order);
  }
}

TEST(LiftingRoom, TheMatrixIsLaidOutAgainOnceLiftsUseMuchOfTheRoom) {
  struct Case {
    std::string name;
    int total, largest, position, rows, binaries, cap;
  };
  const std::vector<Case> cases = {
      {"500 lifted entries are not enough", 500, 40, 0, 10, 10, 0},
      {"more than ten per candidate", 501, 20, 44, 10, 10, 30},
      {"ten per candidate are not", 510, 500, 50, 10, 10, 0},
      {"past the 51st candidate, three per candidate beside the largest", 600, 300, 100, 10, 10,
       30},
      {"two per candidate beside the largest are not", 600, 398, 100, 10, 10, 0},
      {"the 51st candidate is not past", 510, 10, 50, 10, 10, 0},
      {"more than 2000 in all", 2001, 2, 300, 10, 10, 5},
      {"a small largest lift gives 5", 600, 1, 0, 10, 10, 5},
      {"one and a half times the largest", 600, 12, 0, 10, 10, 18},
      {"ten times the rows of binaries", 600, 4, 0, 101, 10, 18},
      {"a hundred times, capped at 50", 600, 12, 0, 1001, 10, 50},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ProbeLifting l;
    l.lifted_total = c.total;
    l.largest = c.largest;
    EXPECT_EQ(mipprobe_lifting_room_cap(l, c.position, c.rows, c.binaries), c.cap);
  }
}

TEST_F(Lifting, RandomModelsProbedWithLiftingKeepTheirOptimum) {
  std::mt19937 gen(20261220);
  int changed = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const DenseLp lp = random_lifting_mip(gen);
    load_model(lp);
    MipProbeRequest request;
    request.row_extension = trial % 2;
    ConflictGraph *graph = trial % 3 == 0 ? bnbgraph_create(lp_().col_count, 64) : nullptr;
    ctx().graph = graph;
    const int result = run(request);
    ctx().graph = nullptr;
    bnbgraph_free(&graph);
    ASSERT_GE(result, -1) << trial;
    ASSERT_LE(result, 1) << trial;
    changed += result == 1;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "") << "trial " << trial;
    if (result >= 0) {
      EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial;
    }
  }
  EXPECT_GT(changed, 300);
}

}  // namespace
