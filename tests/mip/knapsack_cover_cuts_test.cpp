// Knapsack cover cuts on tiny MIPs: the separator's worked rows (the cover cut, rows that give
// nothing, columns moved into the capacity, the margin of non-integral weights, the item limit),
// extension and lifting (a lifted member, a raised weight, two heavy members that fit together),
// the weight and configuration inequalities as written, the packing-row improvement, a failed
// knapsack solve, and seeded fuzzers over random rows. Every cut the separator offers, and every
// bound candidate it leaves in the record, is checked by the validity oracle.
#include "mip/cuts/knapsack_cover_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/knapsack_cover_lifting.h"
#include "mip/cuts/knapsack_cover_variants.h"
#include "mipdata/row_classes.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kMinViolation = 1e-4;
constexpr double kCutTol = 1e-6;

DenseLp binary_rows(std::vector<std::vector<double>> a, std::string types,
                    std::vector<double> rhs) {
  const size_t n = a[0].size();
  return DenseLp{std::move(a),
                 std::move(types),
                 std::move(rhs),
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 1),
                 1,
                 std::string(n, 'B')};
}

struct CoverFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  CutWorkBuffer buf;
  CutCandidate rec;
  std::vector<int> rec_cols = std::vector<int>(1000);
  std::vector<double> rec_coefs = std::vector<double>(1000);
  std::vector<int32_t> row_use;

  ~CoverFixture() {
    divbandb_sepwork_free(&ws);
    cutgen_workbuf_free(&buf);
  }
  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    BbLpData &d = mip.ctx.lpdata;
    BbRowClassInput in;
    in.model = mip.model;
    in.int_map = mip.ctx.ipdata.int_map.data();
    in.int_lower = mip.ctx.ipdata.int_lower.data();
    in.int_upper = mip.ctx.ipdata.int_upper.data();
    std::vector<double> bound_work(2 * d.col_count);
    in.bound_work = bound_work.data();
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&d, d.row_class.data(), in, &out), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    ASSERT_EQ(cutgen_workbuf_init(&buf, 20000, 20000), 1);
    rec.cols = rec_cols.data();
    rec.coefs = rec_coefs.data();
    ws.bound_record = &rec;
    row_use.assign(mip.rows(), 0);
    rec.row_use_marks = row_use.data();
  }
  // Separates model row `row` (its nonzero entries, in column order) at x.
  int separate(int row, const std::vector<double> &x,
               CoverKnapsackSolve solve = knapsolve_knapsack) {
    const DenseLp &lp = mip.lp();
    std::vector<int> idx;
    std::vector<double> coefs;
    for (int j = 0; j < mip.cols(); ++j) {
      if (lp.a[row][j] == 0) continue;
      idx.push_back(j);
      coefs.push_back(lp.a[row][j]);
    }
    const int sense = lp.types[row] == 'G' ? -1 : 1;
    return cutgen_knapsack_cover_cuts(&mip.ctx, &ws, x.data(), static_cast<int>(idx.size()), sense,
                                      lp.rhs[row], idx.data(), coefs.data(), &buf, kCutTol,
                                      kMinViolation, &rec, row, solve);
  }
  bool has_cut() const { return rec.sense != 0; }
  OracleCut cut() const {
    OracleCut c;
    c.cols.assign(rec.cols, rec.cols + rec.nnz);
    c.coefs.assign(rec.coefs, rec.coefs + rec.nnz);
    c.sense = rec.sense > 0 ? 'L' : 'G';
    c.rhs = rec.rhs;
    return c;
  }
  // The record's cut and bound candidates, each as a cut for the oracle.
  std::vector<OracleCut> offered() const {
    std::vector<OracleCut> out;
    if (has_cut()) out.push_back(cut());
    for (int k = 0; k < rec.bound_count; ++k) {
      const int code = rec.bound_cols[k];
      out.push_back(
          OracleCut{{code < 0 ? ~code : code}, {1}, code < 0 ? 'G' : 'L', rec.bound_values[k]});
    }
    return out;
  }
  // "" when everything offered holds for every feasible point of the MIP.
  std::string check() const {
    const auto cuts = offered();
    const auto verdicts = oracle_check_cuts(mip.lp(), cuts, mip.lower(), mip.upper(), kCutTol);
    for (size_t k = 0; k < cuts.size(); ++k) {
      if (!verdicts[k].error.empty()) return verdicts[k].error;
      if (!verdicts[k].valid) return "invalid cut " + std::to_string(k);
    }
    return "";
  }
};

// The entries of a cut as (column, coefficient) pairs in column order.
std::vector<std::pair<int, double>> entries(const OracleCut &c) {
  std::vector<std::pair<int, double>> out;
  for (size_t k = 0; k < c.cols.size(); ++k)
    if (c.coefs[k] != 0) out.emplace_back(c.cols[k], c.coefs[k]);
  std::sort(out.begin(), out.end());
  return out;
}

using Entries = std::vector<std::pair<int, double>>;

// Rows over binaries (and a continuous column) at given points: the cut offered, if any, holds
// for every feasible point and is violated at the point by more than the minimum violation.
TEST(KnapsackCoverCuts, WorkedRows) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    Entries cut;  // empty: no cut
    double rhs;
  } cases[] = {
      {"cover of three",
       binary_rows({{3, 3, 3}}, "L", {7}),
       {0.9, 0.9, 0.5},
       {{0, 1}, {1, 1}, {2, 1}},
       2},
      {"no fractional binary", binary_rows({{3, 3, 3}}, "L", {7}), {1, 1, 0}, {}, 0},
      {"a single binary",
       DenseLp{{{3, 1}}, "L", {2}, {0, 0}, {0, 0}, {1, 10}, 1, "BC"},
       {0.5, 0},
       {},
       0},
      {"a continuous column moved at its lower bound -5",
       DenseLp{{{3, 3, 3, 1}}, "L", {2}, {0, 0, 0, 0}, {0, 0, 0, -5}, {1, 1, 1, 10}, 1, "BBBC"},
       {0.9, 0.9, 0.5, -5},
       {{0, 1}, {1, 1}, {2, 1}},
       2},
      {"a continuous column without a usable lower bound",
       DenseLp{{{3, 3, 3, 1}}, "L", {2}, {0, 0, 0, 0}, {0, 0, 0, -1e29}, {1, 1, 1, 10}, 1, "BBBC"},
       {0.9, 0.9, 0.5, -5},
       {},
       0},
      {">= row",
       binary_rows({{-3, -3, -3}}, "G", {-7}),
       {0.9, 0.9, 0.5},
       {{0, 1}, {1, 1}, {2, 1}},
       2},
      {"complemented items",
       binary_rows({{3, -3, 3}}, "L", {4}),
       {0.9, 0.1, 0.5},
       {{0, 1}, {1, -1}, {2, 1}},
       1},
      // Weights 2.5 are not integral: the target is U + 1000 Y (max(U, 2.5) + 1), so that
      // 7.5 covers 7.4 but not 7.45.
      {"non-integral weights, capacity 7.4",
       binary_rows({{2.5, 2.5, 2.5}}, "L", {7.4}),
       {0.9, 0.9, 0.5},
       {{0, 1}, {1, 1}, {2, 1}},
       2},
      {"non-integral weights, capacity 7.45",
       binary_rows({{2.5, 2.5, 2.5}}, "L", {7.45}),
       {0.9, 0.9, 0.5},
       {},
       0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CoverFixture f;
    f.build(c.lp);
    EXPECT_EQ(f.separate(0, c.x), 0);
    ASSERT_EQ(f.has_cut(), !c.cut.empty());
    EXPECT_EQ(f.check(), "");
    if (c.cut.empty()) continue;
    const OracleCut cut = f.cut();
    EXPECT_EQ(entries(cut), c.cut);
    EXPECT_NEAR(cut.rhs, c.rhs, 1e-9);
    EXPECT_STREQ(f.rec.tag, "COV");
    EXPECT_GT(oracle_violation(cut, c.x), kMinViolation);
  }
}

// A row handed over with the raw slack of another row: 3 x0 + 3 x1 + 3 x2 + x3 <= 7 less the
// row x3 <= 2 (x3 + s = 2, s in [0, 2]) reads 3 x0 + 3 x1 + 3 x2 - s <= 5; less the row
// -x3 >= -2 (-x3 + s = -2, s in [-2, 0]) it reads 3 x0 + 3 x1 + 3 x2 + s <= 5. Either way the
// slack moves into the capacity at its width and the cover cut is that of capacity 7; without a
// known width there is no cut.
TEST(KnapsackCoverCuts, SlacksMoveIntoTheCapacityAtTheirWidth) {
  const struct {
    const char *name;
    char sense;
    double slack_coef, second_rhs, width;
    bool cut;
  } cases[] = {{"<= row", 'L', -1, 2, 2, true},
               {">= row", 'G', 1, -2, 2, true},
               {"unknown width", 'L', -1, 2, 1e30, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const double sign = c.sense == 'G' ? -1 : 1;
    CoverFixture f;
    f.build(DenseLp{{{3, 3, 3, 1}, {0, 0, 0, sign}},
                    std::string("L") + c.sense,
                    {7, c.second_rhs},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {1, 1, 1, 2},
                    1,
                    "BBBC"});
    f.mip.ctx.structure.row_slack_cap = {1e30, c.width};
    const std::vector<int> idx = {0, 1, 2, 4 + 1};
    const std::vector<double> coefs = {3, 3, 3, c.slack_coef};
    const std::vector<double> x = {0.9, 0.9, 0.5, 0};
    EXPECT_EQ(cutgen_knapsack_cover_cuts(&f.mip.ctx, &f.ws, x.data(), 4, 1, 5, idx.data(),
                                         coefs.data(), &f.buf, kCutTol, kMinViolation, &f.rec, -1),
              0);
    ASSERT_EQ(f.has_cut(), c.cut);
    EXPECT_EQ(f.check(), "");
    if (!c.cut) continue;
    EXPECT_EQ(entries(f.cut()), (Entries{{0, 1}, {1, 1}, {2, 1}}));
  }
}

// x0 + 6 x1 + 6 x2 + 6 x3 + 5 x4 <= 12 at (0.64, 0.19, 0.27, 1, 0.13): with x3 at one, no
// cover of the others costs less than 1 (the cheapest, x0 and x2, costs 1.09), and the weight
// inequality the separator derives, strengthened to x0 + x1 + x2 + 2 x3 <= 3, is violated by 0.1.
TEST(KnapsackCoverCuts, AWeightInequalityWhenNoCoverIsViolated) {
  CoverFixture f;
  f.build(binary_rows({{1, 6, 6, 6, 5}}, "L", {12}));
  const std::vector<double> x = {0.64, 0.19, 0.27, 1, 0.13};
  EXPECT_EQ(f.separate(0, x), 0);
  ASSERT_TRUE(f.has_cut());
  EXPECT_EQ(f.check(), "");
  const OracleCut cut = f.cut();
  EXPECT_EQ(entries(cut), (Entries{{0, 1}, {1, 1}, {2, 1}, {3, 2}}));
  EXPECT_NEAR(cut.rhs, 3, 1e-9);
  EXPECT_GT(oracle_violation(cut, x), kMinViolation);
}

// 5 x0 + 3 x1 + 3 x2 + 3 x3 + 3 x4 <= 10 at (0.55, 0.7, 0.7, 0.7, 0.7): the cheapest cover, x0
// with two others, costs 1.05, but three of x1 ... x4 fit and any two of them do not fit with
// x0: the configuration inequality 2 x0 + (three of them) <= 3 is violated by 0.2.
TEST(KnapsackCoverCuts, AConfigurationInequalityWhenNoCoverIsViolated) {
  CoverFixture f;
  f.build(binary_rows({{5, 3, 3, 3, 3}}, "L", {10}));
  const std::vector<double> x = {0.55, 0.7, 0.7, 0.7, 0.7};
  EXPECT_EQ(f.separate(0, x), 0);
  ASSERT_TRUE(f.has_cut());
  EXPECT_EQ(f.check(), "");
  const OracleCut cut = f.cut();
  const Entries e = entries(cut);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0], (std::pair<int, double>{0, 2}));
  for (int k = 1; k < 4; ++k) EXPECT_EQ(e[k].second, 1);
  EXPECT_NEAR(cut.rhs, 3, 1e-9);
  EXPECT_NEAR(oracle_violation(cut, x), 0.2, 1e-9);
}

// 5 x0 + 6 x1 + 3 x2 + ... + 3 x5 + 4 x6 <= 14 at (0.53, 0.45, 0.72, ..., 0.72, 1): with x6 at
// one, x1 takes the part of z and x0 (which pairs above the room 10 with x1 and with any two
// light items) shares its coefficient; x0 and x1 fit together once x6 is at zero, so x6 takes
// 2 (r - 1) = 4: 2 x0 + 2 x1 + (three light items) + 4 x6 <= 7.
TEST(KnapsackCoverCuts, AConfigurationInequalityWithTwoHeavyItemsAndAnItemAtOne) {
  CoverFixture f;
  f.build(binary_rows({{5, 6, 3, 3, 3, 3, 4}}, "L", {14}));
  const std::vector<double> x = {0.53, 0.45, 0.72, 0.72, 0.72, 0.72, 1};
  EXPECT_EQ(f.separate(0, x), 0);
  ASSERT_TRUE(f.has_cut());
  EXPECT_EQ(f.check(), "");
  const OracleCut cut = f.cut();
  const Entries e = entries(cut);
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0], (std::pair<int, double>{0, 2}));
  EXPECT_EQ(e[1], (std::pair<int, double>{1, 2}));
  for (int k = 2; k < 5; ++k) EXPECT_EQ(e[k].second, 1);
  EXPECT_EQ(e[5], (std::pair<int, double>{6, 4}));
  EXPECT_NEAR(cut.rhs, 7, 1e-9);
  EXPECT_GT(oracle_violation(cut, x), kMinViolation);
}

// Fifty-one items not at zero give no cut; fifty give the cover of all of them (150 > 148).
TEST(KnapsackCoverCuts, RowsWithMoreThanFiftyItemsNotAtZeroGiveNoCut) {
  for (int n : {50, 51}) {
    SCOPED_TRACE(n);
    CoverFixture f;
    f.build(binary_rows({std::vector<double>(n, 3)}, "L", {3.0 * n - 2}));
    std::vector<double> x(n, 1);
    x[0] = x[1] = 0.6;
    EXPECT_EQ(f.separate(0, x), 0);
    ASSERT_EQ(f.has_cut(), n == 50);
    if (n == 51) continue;
    Entries all;
    for (int j = 0; j < n; ++j) all.emplace_back(j, 1);
    const OracleCut cut = f.cut();
    EXPECT_EQ(entries(cut), all);
    EXPECT_NEAR(cut.rhs, n - 1, 1e-9);
  }
}

// Four members of weight 5 and heavy members beyond them. With X = 19 a member of weight 10
// takes coefficient 2 (with it, any two members exceed X). With X = 17 two members of weight 8
// fit together, so neither may take 2: x4 = x5 = 1 would break x0 + ... + x3 + 2 x4 + 2 x5 <= 3.
// A weight raised to the capacity lifts as the capacity.
TEST(KnapsackCoverCuts, LiftedCoversHoldAndAreViolatedAtTheirPoints) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    Entries cut;
    double rhs;
  } cases[] = {
      {"one lifted member",
       binary_rows({{5, 5, 5, 5, 10}}, "L", {19}),
       {0.8, 0.8, 0.8, 0.8, 0.3},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}},
       3},
      // 4 + 3 > 6: the item of weight 4 shares no knapsack point with another item, weighs 6
      // for the cover search and the lifting, and takes coefficient 2.
      {"a raised weight",
       binary_rows({{4, 3, 3, 3}}, "L", {6}),
       {0.3, 0.8, 0.8, 0.8},
       {{0, 2}, {1, 1}, {2, 1}, {3, 1}},
       2},
      {"two heavy members that fit together",
       binary_rows({{5, 5, 5, 5, 8, 8}}, "L", {17}),
       {0.8, 0.8, 0.8, 0.8, 0.3, 0.3},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
       3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CoverFixture f;
    f.build(c.lp);
    EXPECT_EQ(f.separate(0, c.x), 0);
    ASSERT_TRUE(f.has_cut());
    EXPECT_EQ(f.check(), "");
    const OracleCut cut = f.cut();
    EXPECT_EQ(entries(cut), c.cut);
    EXPECT_NEAR(cut.rhs, c.rhs, 1e-9);
    EXPECT_GT(oracle_violation(cut, c.x), kMinViolation);
  }
}

// The items of a test: fractional items first, with their codes, weights and costs.
struct TestItems {
  std::vector<double> weight, cost;
  std::vector<int32_t> in_cover, code, row_pos, marks;
  std::vector<double> saved;
  KnapsackItems it;

  TestItems(std::vector<double> w, std::vector<double> t, std::vector<int32_t> members, int front)
      : weight(std::move(w)), cost(std::move(t)), in_cover(std::move(members)) {
    const int n = static_cast<int>(weight.size());
    code.resize(n);
    row_pos.resize(n);
    for (int i = 0; i < n; ++i) code[i] = row_pos[i] = i;
    marks.assign(n, 0);
    saved.assign(n, 0);
    it = KnapsackItems{n,
                       front,
                       code.data(),
                       row_pos.data(),
                       in_cover.data(),
                       marks.data(),
                       weight.data(),
                       cost.data(),
                       saved.data()};
  }
};

// The cut cutgen_extend_cover and cutgen_build_cover_cut write for a cover of fractional items
// with full target b (no tail items).
Entries extended_cover(TestItems *t, double b, double cover_cost, double *rhs) {
  TinyMip mip;
  const int n = t->it.count;
  EXPECT_EQ(mip.build(binary_rows({std::vector<double>(n, 1)}, "L", {1e6})), 0);
  std::vector<double> x(n), lower(n, 0);
  for (int i = 0; i < n; ++i) x[i] = 1 - t->cost[i];
  KnapsackRowMeasures row;
  row.target = b;
  row.cover_cost = cover_cost;
  row.true_binaries = true;
  KnapsackTolerances tol = knapsack_tolerances(&mip.ctx, kCutTol, kMinViolation);
  std::vector<CutFloatDoubleKey> records(n);
  std::vector<CutFloatKey> keys(n);
  double full = 0, acc = 0, row_weight = 0;
  int lifted = 0, nnz = 0;
  cutgen_extend_cover(&mip.ctx, &t->it, row, tol, x.data(), lower.data(), records.data(),
                      keys.data(), &full, &lifted, &acc);
  std::vector<int> idx(n);
  std::vector<double> coef(n);
  *rhs = cutgen_build_cover_cut(t->it, lower.data(), t->weight.data(), &acc, idx.data(),
                                coef.data(), &nnz, &row_weight);
  Entries out;
  for (int k = 0; k < nnz; ++k) out.emplace_back(idx[k] < 0 ? ~idx[k] : idx[k], coef[k]);
  std::sort(out.begin(), out.end());
  return out;
}

// A cover of weights 4, 4, 4 with b = 10 and nothing to add stays y0 + y1 + y2 <= 2. Members of
// weights 4, 4, 6 with b = 11 and a candidate of weight 5 at cost 0.1: the candidate replaces
// the member of weight 6, which stays in the cut; nothing is lifted without an extension member.
TEST(KnapsackCoverCuts, ExtensionReplacesTheLargestMember) {
  {
    TestItems t({4, 4, 4}, {0.2, 0.2, 0.2}, {1, 1, 1}, 3);
    double rhs = 0;
    EXPECT_EQ(extended_cover(&t, 10, 0.6, &rhs), (Entries{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(rhs, 2);
  }
  TestItems t({4, 4, 6, 5}, {0.2, 0.2, 0.2, 0.1}, {1, 1, 1, 0}, 4);
  double rhs = 0;
  EXPECT_EQ(extended_cover(&t, 11, 0.6, &rhs), (Entries{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(rhs, 2);
  EXPECT_EQ(t.marks, (std::vector<int32_t>{0, 0, 1, 0}));
}

// Item costs: 1 - (x_j - l_j) for code j, x_j - l_j for ~j, clamped to [0, 1].
TEST(KnapsackCoverCuts, ItemValuesFollowTheCodeAndAreClamped) {
  const double lower[] = {2, 0};
  const struct {
    int code;
    double x0, value;
  } cases[] = {{0, 2.3, 0.3}, {~0, 2.3, 0.7}, {0, 3.0000001, 1}, {~0, 1.9999999, 1}};
  for (const auto &c : cases) {
    const double x[] = {c.x0, 0};
    EXPECT_NEAR(knapsack_item_value(c.code, x, lower), c.value, 1e-12) << c.code << " " << c.x0;
  }
}

// Weights 6, 6, 6, X = 10 and T = {item 0} (rho = 4): 6 y0 + 2 y1 + 2 y2 <= 6; written on
// columns with item 1 complemented: 6 x0 - 2 x1 + 2 x2 <= 4.
TEST(KnapsackCoverCuts, WeightInequalityAsWritten) {
  TestItems t({6, 6, 6}, {0.1, 0.5, 0.5}, {1, 0, 0}, 3);
  t.code[1] = ~1;
  const double lower[] = {0, 0, 0};
  double rhs = 6;
  std::vector<int> idx(3);
  std::vector<double> coef(3);
  const int nnz = cutgen_build_weight_cut(t.it, lower, 4, 1e-10, &rhs, idx.data(), coef.data());
  ASSERT_EQ(nnz, 3);
  EXPECT_EQ(coef, (std::vector<double>{6, -2, 2}));
  EXPECT_EQ(idx, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(rhs, 4);
  const OracleCut cut{idx, coef, 'L', rhs};
  EXPECT_TRUE(
      oracle_check_cut(binary_rows({{6, -6, 6}}, "L", {4}), cut, {0, 0, 0}, {1, 1, 1}).valid);
}

// r = 3 chosen items and no marked item besides z: 2 y_z + y1 + y2 + y3 <= 3; an item at one
// with d = 1 adds 2 (y - 1).
TEST(KnapsackCoverCuts, ConfigurationInequalityAsWritten) {
  const double lower[] = {0, 0, 0, 0, 0};
  const double chosen[] = {0, 1, 1, 1, 0};
  std::vector<int> idx(5);
  std::vector<double> coef(5);
  {
    TestItems t({0, 3, 3, 3}, {0.2, 0.5, 0.5, 0.5}, {0, 0, 0, 0}, 4);
    double rhs = 0;
    const int nnz = cutgen_build_config_cut(t.it, lower, chosen, 0, 3, 1, nullptr, &rhs, idx.data(),
                                            coef.data());
    ASSERT_EQ(nnz, 4);
    EXPECT_EQ(coef, (std::vector<double>{2, 1, 1, 1, 0}));
    EXPECT_EQ(rhs, 3);
  }
  TestItems t({0, 3, 3, 3, 2}, {0.2, 0.5, 0.5, 0.5, 0}, {0, 0, 0, 0, 1}, 4);
  double rhs = 0;
  const int nnz =
      cutgen_build_config_cut(t.it, lower, chosen, 0, 3, 1, nullptr, &rhs, idx.data(), coef.data());
  ASSERT_EQ(nnz, 5);
  EXPECT_EQ(coef, (std::vector<double>{2, 1, 1, 1, 2}));
  EXPECT_EQ(rhs, 5);
}

// The cover cut x0 + x1 + x2 <= 2 of row 0 and a second binary knapsack row. When its own
// columns exceed the second row, a heavier column of that row joins (x3 with weight 4 >= 3).
// When the second row reads x1 with the other sign after an agreeing column, nothing changes.
TEST(KnapsackCoverCuts, PackingRowsImproveTheCoverCut) {
  const struct {
    const char *name;
    std::vector<double> second;
    Entries cut;
    double rhs;
    int changed;
  } cases[] = {
      {"a heavier column joins", {3, 3, 3, 4}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 2, 1},
      {"a column of the other sign", {3, -3, 3, 4}, {{0, 1}, {1, 1}, {2, 1}}, 2, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CoverFixture f;
    f.build(binary_rows({{3, 3, 3, 0}, c.second}, "LL", {7, 8}));
    std::vector<int> idx = {0, 1, 2, 0, 0, 0};
    std::vector<double> coef = {1, 1, 1, 0, 0, 0}, work(6);
    double rhs = 2;
    int nnz = 3;
    EXPECT_EQ(cutgen_improve_cover_with_rows(&f.mip.ctx, &f.ws, 0, &nnz, idx.data(), coef.data(),
                                             &rhs, work.data(), 3, f.row_use.data()),
              c.changed);
    OracleCut cut{{}, {}, 'L', rhs};
    for (int k = 0; k < nnz; ++k) {
      cut.cols.push_back(idx[k] < 0 ? ~idx[k] : idx[k]);
      cut.coefs.push_back(coef[k]);
    }
    EXPECT_EQ(entries(cut), c.cut);
    EXPECT_EQ(rhs, c.rhs);
    EXPECT_TRUE(oracle_check_cut(f.mip.lp(), cut, f.mip.lower(), f.mip.upper()).valid);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(f.ws.col_scratch[j], 0);
  }
}

// Only the first 100 rows met through the cut's columns are candidates: with loose rows
// 3 x0 + 3 x1 + 3 x2 + 5 x3 <= 12 ahead of the row 3 x0 + 3 x1 + 3 x2 + 4 x3 <= 8, the cut
// x0 + x1 + x2 <= 2 takes x3 when that row is the 99th or the 100th candidate, not the 101st.
TEST(KnapsackCoverCuts, OnlyTheFirstHundredRowsImproveACut) {
  for (int loose : {98, 99, 100}) {
    SCOPED_TRACE(loose);
    std::vector<std::vector<double>> a = {{3, 3, 3, 0}};
    a.insert(a.end(), loose, {3, 3, 3, 5});
    a.push_back({3, 3, 3, 4});
    std::vector<double> rhs = {7};
    rhs.insert(rhs.end(), loose, 12);
    rhs.push_back(8);
    CoverFixture f;
    f.build(binary_rows(a, std::string(a.size(), 'L'), rhs));
    ASSERT_EQ(f.mip.ctx.lpdata.row_class[1], static_cast<char>(kRowBinaryKnapsack));
    ASSERT_EQ(f.mip.ctx.lpdata.row_class[loose + 1], static_cast<char>(kRowBinaryKnapsack));
    std::vector<int> idx = {0, 1, 2, 0};
    std::vector<double> coef = {1, 1, 1, 0}, work(4);
    double rhs_cut = 2;
    int nnz = 3;
    EXPECT_EQ(cutgen_improve_cover_with_rows(&f.mip.ctx, &f.ws, 0, &nnz, idx.data(), coef.data(),
                                             &rhs_cut, work.data(), 1, f.row_use.data()),
              loose < 100 ? 1 : 0);
    EXPECT_EQ(nnz, loose < 100 ? 4 : 3);
    EXPECT_EQ(rhs_cut, 2);
  }
}

int failing_solve(SolverModel *, int, int, double *, double, const double *, const int *, double *,
                  double *, int *, int, int, double *, int *status, double, double, double, double,
                  PackedTimeStamp) {
  *status = 0;
  return ZKERR_OUT_OF_MEMORY;
}

int giving_up_solve(SolverModel *, int, int, double *, double, const double *, const int *,
                    double *, double *, int *, int, int, double *, int *status, double, double,
                    double, double, PackedTimeStamp) {
  *status = 1;
  return 0;
}

// 7 x0 + 7 x1 + 2 x2 + 2 x3 <= 9 at (0.15, 0.15, 0.9, 0.9): the greedy cover costs more than 1
// while the linear bound does not, so the cover search asks the knapsack routine. Its error
// reaches the caller; a solve that finds nothing gives no cut.
TEST(KnapsackCoverCuts, AFailedKnapsackSolveReachesTheCaller) {
  const struct {
    const char *name;
    CoverKnapsackSolve solve;
    int result;
  } cases[] = {{"solved", knapsolve_knapsack, 0},
               {"out of memory", failing_solve, ZKERR_OUT_OF_MEMORY},
               {"no solution", giving_up_solve, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CoverFixture f;
    f.build(binary_rows({{7, 7, 2, 2}}, "L", {9}));
    EXPECT_EQ(f.separate(0, {0.15, 0.15, 0.9, 0.9}, c.solve), c.result);
    EXPECT_EQ(f.check(), "");
    if (c.solve != knapsolve_knapsack) {
      EXPECT_FALSE(f.has_cut());
    }
  }
}

// Random knapsack rows over 7 binaries (some coefficients negative or fractional, some columns
// at a lower bound of 1 in [1, 2], one row of each sense), with a continuous and a general
// integer column and two further binary knapsack rows, separated at random points: whatever the
// separator offers holds for every feasible point and is violated by the minimum violation.
TEST(KnapsackCoverCuts, EveryCutOnRandomRowsHoldsForEveryFeasiblePoint) {
  int offered = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    const int nb = 7, n = nb + 2;
    std::uniform_int_distribution<int> weight(-3, 9), coin(0, 5);
    std::uniform_real_distribution<double> unit(0, 1);
    DenseLp lp{{},
               "",
               {},
               std::vector<double>(n, 0),
               std::vector<double>(n, 0),
               std::vector<double>(n, 1),
               1,
               std::string(nb, 'B') + "CI"};
    lp.upper[nb] = 3;
    lp.upper[nb + 1] = 2;
    for (int j = 0; j < nb; ++j) {
      if (coin(rng) != 0) continue;
      lp.lower[j] = 1;
      lp.upper[j] = 2;
      lp.var_types[j] = 'I';
    }
    for (int r = 0; r < 3; ++r) {
      std::vector<double> row(n, 0);
      double total = 0;
      for (int j = 0; j < nb; ++j) {
        row[j] = weight(rng);
        if (seed % 4 == 0 && r == 0) row[j] += 0.5;
        total += std::fabs(row[j]);
      }
      if (r == 0) {
        row[nb] = coin(rng) - 2;
        row[nb + 1] = coin(rng) - 3;
      }
      const bool greater = r == 0 && seed % 2 == 0;
      if (greater)
        for (double &a : row) a = -a;
      lp.a.push_back(row);
      lp.types += greater ? 'G' : 'L';
      lp.rhs.push_back((greater ? -1 : 1) * std::floor(total * (0.3 + 0.3 * unit(rng))));
    }
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) {
      const double u = unit(rng);
      x[j] = lp.lower[j] + (u < 0.25 ? 0 : u > 0.75 ? 1 : unit(rng)) * (j < nb ? 1 : lp.upper[j]);
    }
    CoverFixture f;
    f.build(lp);
    EXPECT_EQ(f.separate(0, x), 0) << "seed " << seed;
    EXPECT_EQ(f.check(), "") << "seed " << seed;
    if (!f.has_cut()) continue;
    ++offered;
    const OracleCut cut = f.cut();
    EXPECT_GT(oracle_violation(cut, x), kMinViolation) << "seed " << seed;
  }
  EXPECT_GT(offered, 30);
}

// Four light items near one and two heavy ones near zero, with capacities from three light items
// up to just below four: the extended covers and their lifted members hold for every feasible
// point, whether the heavy items fit together or not.
TEST(KnapsackCoverCuts, EveryLiftedCoverOnRandomRowsHoldsForEveryFeasiblePoint) {
  int lifted = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> light(3, 6);
    const int s = light(rng);
    std::uniform_int_distribution<int> heavy(s + 1, 3 * s), room(3 * s, 4 * s - 1);
    std::uniform_real_distribution<double> high(0.7, 0.9), low(0.1, 0.4);
    const DenseLp lp =
        binary_rows({{1.0 * s, 1.0 * s, 1.0 * s, 1.0 * s, 1.0 * heavy(rng), 1.0 * heavy(rng)}}, "L",
                    {1.0 * room(rng)});
    const std::vector<double> x = {high(rng), high(rng), high(rng), high(rng), low(rng), low(rng)};
    CoverFixture f;
    f.build(lp);
    EXPECT_EQ(f.separate(0, x), 0);
    EXPECT_EQ(f.check(), "") << "seed " << seed;
    if (!f.has_cut()) continue;
    const OracleCut cut = f.cut();
    EXPECT_GT(oracle_violation(cut, x), kMinViolation) << "seed " << seed;
    for (double a : cut.coefs) lifted += std::fabs(a) > 1.5;
  }
  EXPECT_GT(lifted, 10);
}

// Rows whose binaries a second and a third binary knapsack row also hold, a little heavier and
// with columns of their own, and capacities near that of the first: the improvement by those rows
// keeps every cut valid.
TEST(KnapsackCoverCuts, EveryCutImprovedByOtherRowsHoldsForEveryFeasiblePoint) {
  int offered = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    const int n = 8, own = 5;
    std::uniform_int_distribution<int> weight(1, 6), coin(0, 3);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::vector<double>> a(3, std::vector<double>(n, 0));
    double total = 0;
    for (int j = 0; j < own; ++j) total += a[0][j] = weight(rng);
    std::vector<double> rhs(3, std::floor(total * (0.4 + 0.3 * unit(rng))));
    for (int r = 1; r < 3; ++r) {
      for (int j = 0; j < n; ++j) a[r][j] = j < own ? a[0][j] + coin(rng) % 2 : weight(rng);
      rhs[r] = rhs[0] + coin(rng);
    }
    std::vector<double> x(n);
    for (double &v : x) v = unit(rng) < 0.3 ? 1 : unit(rng);
    CoverFixture f;
    f.build(binary_rows(a, "LLL", rhs));
    EXPECT_EQ(f.separate(0, x), 0);
    EXPECT_EQ(f.check(), "") << "seed " << seed;
    if (!f.has_cut()) continue;
    ++offered;
    EXPECT_GT(oracle_violation(f.cut(), x), kMinViolation) << "seed " << seed;
  }
  EXPECT_GT(offered, 20);
}

// A heavy item z (sometimes two, sometimes with an item at one) and four or five lighter ones
// with a capacity that holds the four lightest but not z with any two of them, at points where no
// cover is violated (z below 0.55, two light items with it below 2) but 3 y_z + four light ones is
// above 4: the configuration inequalities hold for every feasible point.
TEST(KnapsackCoverCuts, EveryConfigurationCutOnRandomRowsHoldsForEveryFeasiblePoint) {
  int offered = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> light(2, 4), count(4, 5);
    const int m = count(rng);
    std::vector<int> lights(m);
    for (int &w : lights) w = light(rng);
    std::vector<int> sorted = lights;
    std::sort(sorted.begin(), sorted.end());
    const int room = sorted[0] + sorted[1] + sorted[2] + sorted[3];
    std::uniform_int_distribution<int> heavy(std::max(room - 2 * sorted[0] + 1, sorted.back() + 1),
                                             room - 1);
    std::vector<double> row = {1.0 * heavy(rng)};
    row.insert(row.end(), lights.begin(), lights.end());
    std::uniform_real_distribution<double> zval(0.52, 0.55), val(0.68, 0.72);
    std::vector<double> x = {zval(rng)};
    for (int i = 0; i < m; ++i) x.push_back(val(rng));
    // A second heavy item (z-like), and an item at one whose weight the capacity makes room for.
    if (seed % 2) {
      row.push_back(row[0] - seed % 3 % 2);
      x.push_back(zval(rng) - 0.02);
    }
    double capacity = room;
    if (seed % 3 == 0) {
      row.push_back(light(rng) + 2);
      x.push_back(1);
      capacity += row.back();
    }
    CoverFixture f;
    f.build(binary_rows({row}, "L", {capacity}));
    EXPECT_EQ(f.separate(0, x), 0);
    EXPECT_EQ(f.check(), "") << "seed " << seed;
    if (!f.has_cut()) continue;
    ++offered;
    EXPECT_GT(oracle_violation(f.cut(), x), kMinViolation) << "seed " << seed;
  }
  EXPECT_GT(offered, 20);
}

}  // namespace
