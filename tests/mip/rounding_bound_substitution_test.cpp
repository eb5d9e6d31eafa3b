// Bound substitution before the rounding cut methods: the worked cases of both routines (tight
// and forced simple bounds, variable upper and lower bounds and their complements, the binary at
// one, merging, fixed columns, the fixed-charge drop, the results that give no row), and an
// oracle fuzz: every rewritten row of a small model with variable bounds holds at all its
// feasible points.
#include "mip/cuts/rounding_bound_substitution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// Columns x0 C [0, 5], x1 C [0, 4], y B, w B, z I [0, 3], x5 C [0, 1e30], f C fixed at 1; rows
// x0 <= 5 y, x1 >= 2 w, and a row for the fuzz.
enum { kX0, kX1, kY, kW, kZ, kFree, kFixed, kCols };

DenseLp bounded_model(std::vector<double> last_row, double last_rhs) {
  return DenseLp{{{1, 0, -5, 0, 0, 0, 0}, {0, 1, 0, -2, 0, 0, 0}, last_row},
                 "LGL",
                 {0, 0, last_rhs},
                 {0, 0, 3, 0, 0, 0, 0},
                 {0, 0, 0, 0, 0, 0, 1},
                 {5, 4, 1, 1, 3, 1e30, 1},
                 1,
                 "CCBBICC"};
}

struct Row {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs;
};

constexpr int kRound0 = 0, kRound1 = 1, kRound1Retry = 2, kType0 = 3, kType1 = 4, kType2 = 5,
              kTightVlb = 6;

struct SubstitutionFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<int> positions = std::vector<int>(kCols, -3);

  ~SubstitutionFixture() { divbandb_sepwork_free(&ws); }
  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    ws.vub_link[kX0] = kY + 1;
    ws.vlb_link[kX1] = kW + 1;
    ws.vlb_coef[kX1] = 2;
  }
  // Runs one routine: round 0 / 1 of the tight one (routine 0, 1; 2 with retry), type
  // routine - 3 of the finite one, or the tight variable lower bounds (kTightVlb).
  int run(int routine, int direction, Row *row, const std::vector<double> &x) {
    int count = static_cast<int>(row->cols.size());
    int rc;
    if (routine < 3)
      rc = divbandb_substitute_tight_bounds(&mip.ctx, &ws, &count, direction, row->cols.data(),
                                            row->coefs.data(), &row->rhs, x.data(),
                                            positions.data(), routine > 0, routine == 2);
    else if (routine == kTightVlb)
      rc = divbandb_substitute_tight_vlb(&mip.ctx, &ws, &count, direction, row->cols.data(),
                                         row->coefs.data(), &row->rhs, x.data());
    else
      rc = divbandb_substitute_finite_bounds(&mip.ctx, &ws, &count, direction, row->cols.data(),
                                             row->coefs.data(), &row->rhs, x.data(),
                                             positions.data(), routine - 3);
    row->cols.resize(count);
    row->coefs.resize(count);
    for (int j = 0; j < kCols; ++j) EXPECT_EQ(ws.col_scratch[j], 0);
    return rc;
  }
};

TEST(RoundingBoundSubstitution, WorkedCases) {
  //          x0   x1   y    w    z    x5   f
  const std::vector<double> point = {3, 1.2, 0.4, 0.6, 1, 0.5, 1};
  const struct {
    const char *name;
    int routine, direction;
    Row row;
    std::vector<double> x;
    int want_rc;
    Row want;
  } cases[] = {
      // x5 = 3 in [0, 1e30].
      {"loose lower bound stays in round 0",
       kRound0,
       1,
       {{kFree, kZ}, {2, 1}, 10},
       {3, 1.2, 0.4, 0.6, 1, 3, 1},
       0,
       {{kFree, kZ}, {2, 1}, 10}},
      {"round 1 forces the lower bound",
       kRound1,
       1,
       {{kFree, kZ}, {2, 1}, 10},
       {3, 1.2, 0.4, 0.6, 1, 3, 1},
       0,
       {{kZ}, {1}, 10}},
      {"type 0 uses the lower bound at once",
       kType0,
       1,
       {{kFree, kZ}, {2, 1}, 10},
       {3, 1.2, 0.4, 0.6, 1, 3, 1},
       0,
       {{kZ}, {1}, 10}},
      // x1 = 3 does not lie at its variable lower bound 2 w = 1.2: its lower bound 0 is forced.
      {"loose variable lower bound forced",
       kRound1,
       1,
       {{kX1, kZ}, {2, 1}, 10},
       {3, 3, 0.4, 0.6, 1, 0.5, 1},
       0,
       {{kZ}, {1}, 10}},
      // x1 = 1 breaks x1 >= 2 w = 1.2: the bound is not used, and x1 does not lie at 0.
      {"broken variable lower bound, round 0",
       kRound0,
       1,
       {{kX1, kZ}, {2, 1}, 10},
       {3, 1, 0.4, 0.6, 1, 0.5, 1},
       0,
       {{kX1, kZ}, {2, 1}, 10}},
      {"infinite upper on the needed side",
       kRound0,
       1,
       {{kFree, kZ}, {-2, 1}, 10},
       {},
       kBoundsUnusableLess,
       {{kFree, kZ}, {-2, 1}, 10}},
      {"infinite upper read as >=",
       kRound0,
       -1,
       {{kFree, kZ}, {2, 1}, -10},
       {},
       kBoundsUnusableGreater,
       {{kFree, kZ}, {2, 1}, -10}},
      {"integers only", kRound0, 1, {{kZ, kY}, {1, 1}, 3}, {}, kBoundsNoRow, {{kZ, kY}, {1, 1}, 3}},
      // x0 = 2 <= 5 * 0.4: -x0 >= -5 y.
      {"tight variable upper bound",
       kRound0,
       1,
       {{kX0, kZ}, {-1, 1}, 1},
       {2, 1.2, 0.4, 0.6, 1, 0.5, 1},
       0,
       {{kY, kZ}, {-5, 1}, 1}},
      {"loose variable upper bound, type 0",
       kType0,
       1,
       {{kX0, kZ}, {-1, 1}, 1},
       {1, 1.2, 0.4, 0.6, 1, 0.5, 1},
       0,
       {{kZ}, {1}, 6}},
      {"loose variable upper bound, round 0",
       kRound0,
       1,
       {{kX0, kZ}, {-1, 1}, 1},
       {1, 1.2, 0.4, 0.6, 1, 0.5, 1},
       0,
       {{kX0, kZ}, {-1, 1}, 1}},
      // x0 = 2.5 breaks x0 <= 5 y = 2 (as a point breaks x <= u y read from x <= M y, M > u):
      // the simple upper bound 5 is used where x0 lies at it, in round 1 forced.
      {"broken variable upper bound, round 0",
       kRound0,
       1,
       {{kX0, kZ}, {-1, 1}, 1},
       {2.5, 1.2, 0.4, 0.6, 1, 0.5, 1},
       0,
       {{kX0, kZ}, {-1, 1}, 1}},
      {"broken variable upper bound, round 1",
       kRound1,
       1,
       {{kX0, kZ}, {-1, 1}, 1},
       {2.5, 1.2, 0.4, 0.6, 1, 0.5, 1},
       0,
       {{kZ}, {1}, 6}},
      {"merged with the binary's own entry",
       kRound0,
       1,
       {{kX0, kY, kZ}, {-1, 2, 1}, 1},
       {2, 1.2, 0.4, 0.6, 1, 0.5, 1},
       0,
       {{kY, kZ}, {-3, 1}, 1}},
      // x1 = 1.2 >= 2 * 0.6: x1 >= 2 w.
      {"tight variable lower bound",
       kRound0,
       1,
       {{kX1, kZ}, {1, 1}, 4},
       {},
       0,
       {{kW, kZ}, {2, 1}, 4}},
      {"fixed column dropped",
       kRound0,
       1,
       {{kFixed, kX1, kZ}, {3, 1, 1}, 4},
       {},
       0,
       {{kW, kZ}, {2, 1}, 4}},
      {"violated row",
       kRound0,
       1,
       {{kX1, kZ}, {1, 1}, 1},
       {},
       kBoundsNoRow,
       {{kX1, kZ}, {1, 1}, 1}},
      {"round 1 with retry forces nothing",
       kRound1Retry,
       1,
       {{kX1, kZ}, {2, 1}, 10},
       {3, 0, 0.4, 0, 1, 0.5, 1},
       kBoundsNoRow,
       {{}, {}, 10}},
      {"type 1 forces nothing",
       kType1,
       1,
       {{kX1, kZ}, {2, 1}, 10},
       {3, 0, 0.4, 0, 1, 0.5, 1},
       kBoundsNoRow,
       {{}, {}, 10}},
      {"type 2 without a fixed-charge column",
       kType2,
       1,
       {{kX1, kZ}, {2, 1}, 10},
       {},
       kBoundsNoRow,
       {{}, {}, 10}},
      // x1 = 1.2 lies at 2 w; x0 gives the row a variable upper bound link.
      {"tight vlb",
       kTightVlb,
       1,
       {{kX0, kX1, kFixed, kZ}, {-1, 1, 4, 1}, 4},
       {},
       0,
       {{kX0, kW, kZ}, {-1, 2, 1}, 4}},
      {"tight vlb read as >=",
       kTightVlb,
       -1,
       {{kX0, kX1, kW}, {1, -1, 1}, -4},
       {},
       0,
       {{kX0, kW}, {1, -1}, -4}},
      {"tight vlb without an upper link",
       kTightVlb,
       1,
       {{kX1, kZ}, {1, 1}, 4},
       {},
       kBoundsNoRow,
       {{}, {}, 4}},
      {"loose vlb",
       kTightVlb,
       1,
       {{kX0, kX1, kZ}, {-1, 1, 1}, 4},
       {3, 3, 0.4, 0.6, 1, 0.5, 1},
       kBoundsNoRow,
       {{}, {}, 4}},
      // Round 1, x0 <= 5 y with y = 0.99999 at its upper bound: x0 >= -5 (1 - y).
      {"binary at one keeps its link",
       kRound1,
       1,
       {{kX0, kZ}, {1, 1}, 4},
       {0.5, 1.2, 0.99999, 0.6, 1, 0.5, 1},
       0,
       {{kY, kZ}, {1 * 5, 1}, 9}},
  };
  for (const auto &c : cases) {
    SubstitutionFixture f;
    f.build(bounded_model({0, 0, 0, 0, 1, 0, 0}, 3));
    Row row = c.row;
    EXPECT_EQ(f.run(c.routine, c.direction, &row, c.x.empty() ? point : c.x), c.want_rc) << c.name;
    EXPECT_EQ(row.cols, c.want.cols) << c.name;
    EXPECT_EQ(row.coefs, c.want.coefs) << c.name;
    EXPECT_DOUBLE_EQ(row.rhs, c.want.rhs) << c.name;
  }
}

// The root's variable-bound pass releases a coefficient array for which it found no coefficient.
// On a workspace without them (x0 <= 5 y read from x0's upper bound, x1 >= 2 w from its link with
// no coefficient) every routine gives the row it gives when both arrays hold only zeros.
TEST(RoundingBoundSubstitution, WorkspaceWithoutCoefficientArrays) {
  const std::vector<double> x = {5, 0, 1, 0, 1, 0.5, 1};
  const Row rows[] = {{{kX0, kX1, kZ}, {1, -1, 1}, 6}, {{kX0, kX1, kZ}, {-1, 1, 1}, 2}};
  for (int routine : {kRound0, kRound1, kRound1Retry, kType0, kType1, kType2, kTightVlb})
    for (int direction : {1, -1})
      for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "routine " << routine << " direction " << direction
                                        << " first coefficient " << row.coefs[0]);
        SubstitutionFixture zeros, none;
        const DenseLp lp = bounded_model({0, 0, 0, 0, 1, 0, 0}, 3);
        zeros.build(lp);
        none.build(lp);
        zeros.ws.vlb_coef[kX1] = 0;
        none.ws.vlb_coef = none.ws.vub_coef = nullptr;
        Row want = row, got = row;
        EXPECT_EQ(none.run(routine, direction, &got, x), zeros.run(routine, direction, &want, x));
        EXPECT_EQ(got.cols, want.cols);
        EXPECT_EQ(got.coefs, want.coefs);
        EXPECT_DOUBLE_EQ(got.rhs, want.rhs);
      }
}

// x0 <= 5 y with y of cost 3 and no other entry, marked as scaled with coefficient 5: type 2
// drops x0; type 0 substitutes its bound.
TEST(RoundingBoundSubstitution, FixedChargeColumnIsDropped) {
  SubstitutionFixture f;
  DenseLp lp = bounded_model({0, 0, 0, 0, 1, 0, 0}, 3);
  f.build(lp);
  f.ws.col_marks[kX0] |= kColMarkScaledBound;
  f.ws.vub_coef[kX0] = 5;
  const std::vector<double> x = {0.5, 1.2, 0.4, 0.6, 1, 0.5, 1};
  Row row{{kX0, kZ}, {2, 1}, 4};
  EXPECT_EQ(f.run(kType2, 1, &row, x), 0);
  EXPECT_EQ(row.cols, std::vector<int>({kZ}));
  EXPECT_DOUBLE_EQ(row.rhs, 4);
}

// Row links: x0 C [0, 10], z I [0, 5], w C [0, 10], f C fixed at 1; rows x0 - 2 z >= 1
// (x0 >= 2 z + 1), x0 + w <= 8 (x0 <= 8 - w), x0 + f >= 2 (x0 alone), x0 + z + w <= 20 (three
// unfixed columns). A link on the coefficient's side substitutes the row where it bounds x0 from
// that side; every rewritten row holds at every feasible point.
TEST(RoundingBoundSubstitution, RowLinksSubstituteTheirRow) {
  enum { kRx, kRz, kRw, kRf, kRowCols };
  const DenseLp lp{{{1, -2, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {1, 1, 1, 0}},
                   "GLGL",
                   {1, 8, 2, 20},
                   {0, 0, 0, 0},
                   {0, 0, 0, 1},
                   {10, 5, 10, 1},
                   1,
                   "CICC"};
  const struct {
    const char *name;
    int lower_row, upper_row;  // the rows of x0's links, -1 none
    Row row;
    int want_rc;
    Row want;
  } cases[] = {
      // 3 x0 + z <= 20 with x0 >= 2 z + 1: 7 z <= 17.
      {"lower bound by its row", 0, -1, {{kRx, kRz}, {3, 1}, 20}, 0, {{kRz}, {7}, 17}},
      // -x0 + z <= 3 with x0 <= 8 - w: z + w <= 11.
      {"upper bound by its row", -1, 1, {{kRx, kRz}, {-1, 1}, 3}, 0, {{kRw, kRz}, {1, 1}, 11}},
      {"row on the other side", 1, -1, {{kRx, kRz}, {3, 1}, 20}, kBoundsUnusableLess, {{}, {}, 0}},
      {"row of three columns", 3, -1, {{kRx, kRz}, {3, 1}, 20}, kBoundsUnusableLess, {{}, {}, 0}},
      {"column alone in its row", 2, -1, {{kRx, kRz}, {3, 1}, 20}, 0, {{kRx, kRz}, {3, 1}, 20}},
  };
  for (const auto &c : cases) {
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    SeparationWorkspace ws;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    const std::vector<double> residual = mip.residual_rhs();
    std::copy(residual.begin(), residual.end(), ws.row_rhs);
    if (c.lower_row >= 0) ws.vlb_link[kRx] = ~c.lower_row;
    if (c.upper_row >= 0) ws.vub_link[kRx] = ~c.upper_row;
    Row row = c.row;
    int count = static_cast<int>(row.cols.size());
    std::vector<int> positions(kRowCols);
    const std::vector<double> x = {4, 1.5, 2, 1};
    const int rc = divbandb_substitute_finite_bounds(&mip.ctx, &ws, &count, 1, row.cols.data(),
                                                     row.coefs.data(), &row.rhs, x.data(),
                                                     positions.data(), 0);
    row.cols.resize(count);
    row.coefs.resize(count);
    EXPECT_EQ(rc, c.want_rc) << c.name;
    EXPECT_EQ(row.cols, c.want.cols) << c.name;
    EXPECT_EQ(row.coefs, c.want.coefs) << c.name;
    EXPECT_DOUBLE_EQ(row.rhs, c.want.rhs) << c.name;
    if (rc == 0) {
      DenseLp with_row = lp;
      std::vector<double> given(kRowCols, 0);
      for (size_t k = 0; k < c.row.cols.size(); ++k) given[c.row.cols[k]] = c.row.coefs[k];
      with_row.a.push_back(given);
      with_row.types += "L";
      with_row.rhs.push_back(c.row.rhs);
      const OracleCut rewritten{row.cols, row.coefs, 'L', row.rhs};
      EXPECT_TRUE(oracle_check_cut(with_row, rewritten, lp.lower, lp.upper).valid) << c.name;
    }
    divbandb_sepwork_free(&ws);
  }
}

// Random rows over the model: every row a routine rewrites holds at every feasible point.
TEST(RoundingBoundSubstitutionFuzz, RewrittenRowsHold) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coef(-4, 4), routine(0, 6), pick(0, 1);
  std::uniform_real_distribution<double> unit(0, 1);
  int rewritten = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<double> a(kCols, 0);
    for (int j : {kX0, kX1, kY, kW, kZ}) a[j] = coef(rng);
    // The rhs keeps y = w = 1, x0 = 5, x1 = 4, z = 1 feasible.
    const double rhs = a[kX0] * 5 + a[kX1] * 4 + a[kY] + a[kW] + a[kZ] + pick(rng);
    const DenseLp lp = bounded_model(a, rhs);
    SubstitutionFixture f;
    f.build(lp);
    // Points at the variable bounds half of the time, so that they are used.
    const double y = pick(rng) ? 1 : unit(rng), w = unit(rng);
    const double x0 = pick(rng) ? 5 * y : 5 * y * unit(rng);
    const double x1 = pick(rng) ? 2 * w : 2 * w + (4 - 2 * w) * unit(rng);
    const std::vector<double> x = {x0, x1, y, w, 3 * unit(rng), 0, 1};
    const int direction = pick(rng) ? 1 : -1;
    Row row{{}, {}, direction * rhs};
    for (int j = 0; j < kCols; ++j)
      if (a[j] != 0) {
        row.cols.push_back(j);
        row.coefs.push_back(direction * a[j]);
      }
    if (f.run(routine(rng), direction, &row, x) != kBoundsSubstituted) continue;
    ++rewritten;
    OracleCut cut{row.cols, row.coefs, direction > 0 ? 'L' : 'G', row.rhs};
    const OracleVerdict v = oracle_check_cut(lp, cut, lp.lower, lp.upper);
    EXPECT_TRUE(v.error.empty()) << trial << " " << v.error;
    EXPECT_TRUE(v.valid) << "trial " << trial << " excess " << v.excess;
  }
  EXPECT_GT(rewritten, 60);
}

}  // namespace
