// The variable-bound code: the links the root pass finds by row class (direct, complemented,
// row references, the literal of smaller value, the several-binary rule off at nodes), the
// state every pass leaves (no link on a free binary or a column with a lower bound other than 0),
// the store kept for the whole solve, the released coefficient arrays, the candidate groups and
// their keys, the propagation through rows without binaries, the column scores, the refresh after
// bound changes, the node variant, the re-selection, and an oracle fuzz: every link found holds for
// all feasible points of random MIPs with variable-bound structure.
#include "mip/cuts/variable_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "mip/cuts/vub_substitution.h"
#include "mip/tree/root_bookkeeping.h"
#include "mipdata/row_classes.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// A tiny MIP with its rows classified and a separation workspace over its bounds, the residual
// right-hand sides filled.
struct VbFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> x;

  ~VbFixture() { divbandb_sepwork_free(&ws); }
  int n() const { return mip.cols(); }
  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    mip.ctx.settings.cut_level_top = kCutBitSwitchCapacity;
    classify();
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    fill_residual();
    x.assign(n(), 0.0);
  }
  void classify() {
    BbIpData &ip = mip.ctx.ipdata;
    BbRowClassInput in;
    in.model = mip.model;
    in.int_map = ip.int_map.data();
    in.int_lower = ip.int_lower.data();
    in.int_upper = ip.int_upper.data();
    in.lower = mip.model->lower;
    in.upper = mip.model->upper;
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&mip.ctx.lpdata, mip.ctx.lpdata.row_class.data(), in, &out),
              0);
  }
  void fill_residual() {
    const std::vector<double> r = mip.residual_rhs();
    std::copy(r.begin(), r.end(), ws.row_rhs);
  }
  int row_class(int r) const { return static_cast<unsigned char>(mip.ctx.lpdata.row_class[r]); }
  void find(int node_flag = 0) { cutgen_find_variable_bounds(&mip.ctx, &ws, x.data(), node_flag); }
  std::vector<int> group(int first, int count) const {
    return std::vector<int>(ws.special_rows + first, ws.special_rows + first + count);
  }
  bool in_some_group(int r) const {
    const int total = ws.special_rows_a + ws.special_rows_b + ws.special_rows_c;
    return std::find(ws.special_rows, ws.special_rows + total, r) != ws.special_rows + total;
  }
};

// The cuts a workspace's links stand for, for the oracle.
std::vector<OracleCut> link_cuts(const VbFixture &f, std::vector<std::string> *names) {
  std::vector<OracleCut> cuts;
  const int n = f.n();
  const double *u = f.mip.model->upper;
  for (int j = 0; j < n; ++j) {
    const int up = f.ws.vub_link[j], down = f.ws.vlb_link[j];
    const bool scaled_up = f.ws.col_marks[j] & kColMarkScaledBound;
    const bool scaled_down = f.ws.col_marks[j] & kColMarkScaledLowerBound;
    if (up > 0 && scaled_up) {
      cuts.push_back({{j, up - 1}, {1, -f.ws.vub_coef[j]}, 'L', 0});
    } else if (up > 0 && up <= n) {
      cuts.push_back({{j, up - 1}, {1, -sepwork_vub_capacity(f.ws, j)}, 'L', 0});
    } else if (up > n) {
      cuts.push_back({{j, up - n - 1}, {1, u[j]}, 'L', u[j]});
    }
    if (up > 0) names->push_back("upper link of column " + std::to_string(j));
    if (down > 0 && f.ws.vlb_coef) {
      const double c = f.ws.vlb_coef[j];
      if (down <= n)
        cuts.push_back({{j, down - 1}, {1, -c}, 'G', 0});
      else
        cuts.push_back({{j, down - n - 1}, {1, c}, 'G', c});
      names->push_back(std::string(scaled_down ? "scaled " : "") + "lower link of column " +
                       std::to_string(j));
    }
  }
  return cuts;
}

// Checks every link of the workspace against the MIP's feasible points.
void expect_links_valid(const VbFixture &f, const std::string &what) {
  std::vector<std::string> names;
  const std::vector<OracleCut> cuts = link_cuts(f, &names);
  const DenseLp &lp = f.mip.lp();
  const std::vector<OracleVerdict> v = oracle_check_cuts(lp, cuts, f.mip.lower(), f.mip.upper());
  for (size_t k = 0; k < v.size(); ++k) {
    EXPECT_TRUE(v[k].error.empty()) << what << ": " << v[k].error;
    EXPECT_TRUE(v[k].valid) << what << ": " << names[k] << " cuts off a feasible point by "
                            << v[k].excess;
  }
}

DenseLp one_row(std::vector<double> row, char type, double rhs, std::vector<double> upper,
                std::string types) {
  const size_t n = row.size();
  return DenseLp{{row},
                 std::string(1, type),
                 {rhs},
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 0),
                 upper,
                 1,
                 types};
}

// x in [0, u], y binary: the variable-bound rows of class 12 and what they give x, with the
// switch-row capacity bit and without. A row whose coefficient is below x's bound (or x has
// none) links x with the row's capacity under the bit, else gives a row reference or nothing.
TEST(VariableBoundDetection, VariableBoundRowsLinkTheirColumn) {
  const int n = 2;
  const double inf = 1e30;
  const struct {
    const char *name;
    std::vector<double> row;
    char type;
    double rhs, u;
    int expected_upper;
    double capacity;
    int without_bit;
  } table[] = {
      {"x - 10 y <= 0: x <= 10 y", {1, -10}, 'L', 0, 10, 1 + 1, 10, 1 + 1},
      {"x + 10 y <= 10: x <= 10 (1 - y)", {1, 10}, 'L', 10, 10, n + 1 + 1, 10, n + 1 + 1},
      {"x - 5 y <= 0, x <= 10: x <= 5 y", {1, -5}, 'L', 0, 10, 1 + 1, 5, ~0},
      {"2 x - 10 y <= 0, x free above: x <= 5 y", {2, -10}, 'L', 0, inf, 1 + 1, 5, ~0},
      {"x - 5 y <= -1e-9, x free above: x <= 5 y", {1, -5}, 'L', -1e-9, inf, 1 + 1, 5, ~0},
      {"-x + 5 y >= 0, x free above: x <= 5 y", {-1, 5}, 'G', 0, inf, 1 + 1, 5, ~0},
      {"-x - 5 y >= -5, x free above: x <= 5 (1 - y)", {-1, -5}, 'G', -5, inf, n + 1 + 1, 5, 0},
      {"x - 5 y <= 1: a row reference", {1, -5}, 'L', 1, 10, ~0, 10, ~0},
      {"x - 5 y <= 1e-9, x free above: a row reference", {1, -5}, 'L', 1e-9, inf, ~0, inf, ~0},
      {"x + 5 y <= 5, x free above: x <= 5 (1 - y)", {1, 5}, 'L', 5, inf, n + 1 + 1, 5, 0},
      {"x + 5 y <= 4, x in [0, 10]: not the row's shape", {1, 5}, 'L', 4, 10, 0, 10, 0},
      {"x + 5 y <= 5 + 1e-9, x free above: no link", {1, 5}, 'L', 5 + 1e-9, inf, 0, inf, 0},
  };
  for (const auto &c : table) {
    for (const bool bit : {true, false}) {
      const std::string name = std::string(c.name) + (bit ? "" : ", without the bit");
      VbFixture f;
      f.build(one_row(c.row, c.type, c.rhs, {c.u, 1}, "CB"));
      ASSERT_EQ(f.row_class(0), kRowVariableBound) << name;
      if (!bit) f.mip.ctx.settings.cut_level_top = 0;
      f.x = {2, 0.4};
      f.find();
      EXPECT_EQ(f.ws.vub_link[0], bit ? c.expected_upper : c.without_bit) << name;
      if (bit) {
        EXPECT_DOUBLE_EQ(sepwork_vub_capacity(f.ws, 0), c.capacity) << name;
      }
      EXPECT_FALSE(f.ws.col_marks[0] & kColMarkScaledBound) << name;
      EXPECT_EQ(f.ws.row_link_a[0], -1) << name;
      EXPECT_FALSE(f.in_some_group(0)) << name;
      EXPECT_EQ(f.ws.vub_link[1], 0) << name;
      expect_links_valid(f, name);
    }
  }
}

// x <= 10 y1 and x <= 10 y2: the literal of smaller value at the point keeps the link; on equal
// values the first row in index order keeps it.
TEST(VariableBoundDetection, TheLiteralOfSmallerValueWins) {
  const struct {
    double y1, y2;
    int expected;
  } table[] = {{0.7, 0.3, 2 + 1}, {0.3, 0.7, 1 + 1}, {0.5, 0.5, 1 + 1}};
  for (const auto &c : table) {
    VbFixture f;
    f.build(DenseLp{
        {{1, -10, 0}, {1, 0, -10}}, "LL", {0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 1, 1}, 1, "CBB"});
    f.x = {3, c.y1, c.y2};
    f.find();
    EXPECT_EQ(f.ws.vub_link[0], c.expected) << c.y1 << " " << c.y2;
  }
}

// The several-binary rule: x1 + x2 + 4 y1 + 4 y2 <= 4 (class 8, x in [0, 3]) makes each y at 1
// push the x to 0, x <= 3 (1 - y1); node rounds do not run the rule.
TEST(VariableBoundDetection, SeveralBinaryRowsGiveLinksOnlyAtTheRoot) {
  for (int node_flag : {0, 1}) {
    VbFixture f;
    f.build(one_row({1, 1, 4, 4}, 'L', 4, {3, 3, 1, 1}, "CCBB"));
    ASSERT_TRUE(f.row_class(0) == kRowOneBinaryMixed || f.row_class(0) == kRowMixed);
    f.x = {0.5, 0.5, 0.3, 0.2};
    f.find(node_flag);
    if (node_flag == 0) {
      EXPECT_GT(f.ws.vub_link[0], 0);
      EXPECT_GT(f.ws.vub_link[1], 0);
      expect_links_valid(f, "several binaries");
    } else {
      EXPECT_EQ(f.ws.vub_link[0], 0);
      EXPECT_EQ(f.ws.vub_link[1], 0);
    }
  }
}

// After a pass no free binary has a link and no column with a lower bound other than 0 has one;
// a second root pass keeps the store's first entries; the store takes nothing below the root.
TEST(VariableBoundDetection, PassLeavesNoBinaryOrShiftedLinksAndKeepsTheStore) {
  // x0 <= 10 y2 (r0), x1 in [1, 10] with x1 <= 10 y3 (r1), x0 <= 10 y3 (r2), y2 <= y3 (r3).
  VbFixture f;
  f.build(DenseLp{{{1, 0, -10, 0}, {0, 1, 0, -10}, {1, 0, 0, -10}, {0, 0, 1, -1}},
                  "LLLL",
                  {0, 0, 0, 0},
                  {0, 0, 0, 0},
                  {0, 1, 0, 0},
                  {10, 10, 1, 1},
                  1,
                  "CCBB"});
  BnbVariableBoundStore &store = f.mip.ctx.cuts.var_bounds;
  store.vub_link_store.assign(4, 0);
  f.x = {3, 4, 0.3, 0.6};
  f.find();
  EXPECT_EQ(f.ws.vub_link[0], 2 + 1);
  for (int j : {1, 2, 3}) EXPECT_EQ(f.ws.vub_link[j], 0) << j;
  for (int j : {1, 2, 3}) EXPECT_EQ(f.ws.vlb_link[j], 0) << j;
  EXPECT_EQ(store.vub_link_store, std::vector<int>({3, 0, 0, 0}));
  // At another point y3 gives the tighter link; the store keeps the first one.
  f.x = {3, 4, 0.6, 0.3};
  f.find();
  EXPECT_EQ(f.ws.vub_link[0], 3 + 1);
  EXPECT_EQ(store.vub_link_store, std::vector<int>({3, 0, 0, 0}));
  store.vub_link_store.assign(4, 0);
  f.mip.at_node(2, 0);
  f.find();
  EXPECT_EQ(store.vub_link_store, std::vector<int>({0, 0, 0, 0}));
}

// The store's readers take the column's bound as a link's capacity: a link whose capacity comes
// from its row (x0 <= 5 y1 with x0 in [0, 10]) stays out of it, the one of x2 <= 10 y1 goes in.
TEST(VariableBoundDetection, StoreKeepsOnlyLinksOfTheColumnsBound) {
  VbFixture f;
  f.build(DenseLp{
      {{1, -5, 0}, {0, -10, 1}}, "LL", {0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 1, 10}, 1, "CBC"});
  BnbVariableBoundStore &store = f.mip.ctx.cuts.var_bounds;
  store.vub_link_store.assign(3, 0);
  f.x = {2, 0.5, 3};
  f.find();
  EXPECT_EQ(f.ws.vub_link[0], 1 + 1);
  EXPECT_EQ(f.ws.vub_link[2], 1 + 1);
  EXPECT_EQ(store.vub_link_store, std::vector<int>({0, 0, 2}));
}

// x <= 3 z (class 17, z a general integer in [0, 4]) is a bound with an explicit coefficient;
// a pass that stores none releases the coefficient arrays, and a later pass on the same
// workspace runs without the rules that need them.
TEST(VariableBoundDetection, ReleasedCoefficientArraysSwitchTheirRulesOff) {
  VbFixture f;
  f.build(one_row({1, -3}, 'L', 0, {10, 4}, "CI"));
  ASSERT_EQ(f.row_class(0), kRowIntegerContinuous);
  f.x = {3, 1.5};
  f.find();
  ASSERT_NE(f.ws.vub_coef, nullptr);
  EXPECT_EQ(f.ws.vub_link[0], 1 + 1);
  EXPECT_TRUE(f.ws.col_marks[0] & kColMarkScaledBound);
  EXPECT_DOUBLE_EQ(f.ws.vub_coef[0], 3);
  EXPECT_TRUE(f.ws.row_marks[0] & kRowMarkExplicitBound);
  EXPECT_EQ(f.ws.vlb_coef, nullptr);
  expect_links_valid(f, "x <= 3 z");

  // 2 y - x <= 0 gives x >= 2 y; with y fixed in the first pass nothing is stored and the
  // lower-bound coefficients go, so the second pass, with y free again, keeps a row reference.
  VbFixture g;
  g.build(one_row({-1, 2}, 'L', 0, {10, 1}, "CB"));
  g.mip.model->upper[1] = 0;
  g.find();
  EXPECT_EQ(g.ws.vub_coef, nullptr);
  EXPECT_EQ(g.ws.vlb_coef, nullptr);
  g.mip.model->upper[1] = 1;
  g.find();
  EXPECT_EQ(g.ws.vlb_link[0], ~0);

  VbFixture h;
  h.build(one_row({-1, 2}, 'L', 0, {10, 1}, "CB"));
  h.find();
  ASSERT_NE(h.ws.vlb_coef, nullptr);
  EXPECT_EQ(h.ws.vlb_link[0], 1 + 1);
  EXPECT_DOUBLE_EQ(h.ws.vlb_coef[0], 2);
  expect_links_valid(h, "x >= 2 y");
}

// x in [0, 1], y binary, -x - y <= -1 (x >= 1 - y): the lower bound through the complement
// stores the positive level 1, so that x >= 1 (1 - y) reads as the readers take it.
TEST(VariableBoundDetection, ComplementLowerBoundStoresAPositiveLevel) {
  VbFixture f;
  f.build(one_row({-2, -2}, 'L', -2, {1, 1}, "CB"));
  ASSERT_EQ(f.row_class(0), kRowVariableBound);
  f.find();
  ASSERT_NE(f.ws.vlb_coef, nullptr);
  EXPECT_EQ(f.ws.vlb_link[0], 2 + 1 + 1);
  EXPECT_DOUBLE_EQ(f.ws.vlb_coef[0], 1);
  expect_links_valid(f, "x >= 1 - y");
}

// The lone-binary rule: x integer in [0, 5], x - 5 y <= 0 with y in this row only gives
// x >= y when y's own cost pushes y down; the cost of x decides nothing.
TEST(VariableBoundDetection, LoneBinaryRuleReadsTheCostOfTheBinary) {
  const struct {
    double cost_x, cost_y;
    int expected_lower;
  } table[] = {{0, 1, 1 + 1}, {1, 0, 0}, {1, -1, 0}, {-1, 2, 1 + 1}};
  for (const auto &c : table) {
    VbFixture f;
    DenseLp lp = one_row({1, -5}, 'L', 0, {5, 1}, "IB");
    lp.costs = {c.cost_x, c.cost_y};
    f.build(lp);
    f.find();
    EXPECT_EQ(f.ws.vlb_link[0], c.expected_lower) << c.cost_x << " " << c.cost_y;
  }
}

// An implied lower bound of the store comes with its own literal: x >= 2 y1 found from
// 2 y1 - x <= 0 stays when the store's x >= 5 y2 names a binary that is fixed now (taking only
// its coefficient would make x >= 5 y1 and cut off x = 2, y1 = 1).
TEST(VariableBoundDetection, ImpliedLowerBoundIsTakenWithItsLiteralOnly) {
  for (double y2_lower : {1.0, 0.0}) {
    VbFixture f;
    f.build(DenseLp{{{-1, 2, 0}}, "L", {0}, {0, 0, 0}, {0, 0, y2_lower}, {10, 1, 1}, 1, "CBB"});
    BnbVariableBoundStore &store = f.mip.ctx.cuts.var_bounds;
    store.implied_vlb_coef = {5, 0, 0};
    store.implied_vlb_link = {2 + 1, 0, 0};
    f.find();
    ASSERT_NE(f.ws.vlb_coef, nullptr);
    if (y2_lower == 1) {
      EXPECT_EQ(f.ws.vlb_link[0], 1 + 1);
      EXPECT_DOUBLE_EQ(f.ws.vlb_coef[0], 2);
      expect_links_valid(f, "implied lower bound");
    } else {
      // The store's bound (which this tiny model does not imply) is taken as it stands.
      EXPECT_EQ(f.ws.vlb_link[0], 2 + 1);
      EXPECT_DOUBLE_EQ(f.ws.vlb_coef[0], 5);
    }
  }
}

// A row of class 20 whose other columns stand on both sides: x1 - x2 - 5 y <= 0 with x1 in
// [2, 4] and x2 in [0, 2]. With y at 0 the row leaves x2 = 2 feasible, so x2 <= 2 y would cut
// that point off: the switch rule offers links only when every other column is switched.
TEST(VariableBoundDetection, SwitchRuleNeedsEveryOtherColumnOnTheSwitchedSide) {
  VbFixture f;
  f.build(DenseLp{{{1, -1, -5}}, "L", {0}, {0, 0, 0}, {2, 0, 0}, {4, 2, 1}, 1, "CCB"});
  f.mip.ctx.lpdata.row_class[0] = static_cast<char>(kRowOneBinaryTight);
  f.find();
  EXPECT_EQ(f.ws.vub_link[1], 0);
  expect_links_valid(f, "mixed switch row");
}

// The continuous and switch groups are ordered by (weight div 10 + length) / n, plus 1 and half
// the slack for a row without dual, less a tenth of the scaled dual otherwise.
TEST(VariableBoundDetection, CandidateGroupKeysOrderByLengthDualAndSlack) {
  // Four continuous rows of class 16 over x0..x3 in [0, 5] (no links): r0 of length 3 with
  // slack 2, r1 of length 2 with slack 0.5, r2 of length 3 with slack 0, r3 of length 3 with a
  // dual.
  VbFixture f;
  f.build(DenseLp{{{1, 1, 1, 0}, {1, 1, 0, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}},
                  "LLLL",
                  {6, 6, 6, 6},
                  {0, 0, 0, 0},
                  {0, 0, 0, 0},
                  {5, 5, 5, 5},
                  1,
                  "CCCC"});
  for (int r = 0; r < 4; ++r) ASSERT_EQ(f.row_class(r), kRowContinuousUniform) << r;
  RelaxationSnapshot &snap = f.mip.ctx.relax.snapshot;
  snap.dual = {0, 0, 0, -2};
  snap.slack = {2, 0.5, 0, 0};
  f.x = {0, 0, 0, 0};
  f.find();
  EXPECT_EQ(f.ws.special_rows_a, 0);
  ASSERT_EQ(f.ws.special_rows_b, 4);
  // keys: r3 3/4 - 2/2 * 0.1 = 0.65, r1 2/4 + 1 + 0.25 = 1.75, r2 3/4 + 1 = 1.75, r0 2.75;
  // r1 and r2 tie on the key and on the weight 0, the sort order of ties is not fixed.
  const std::vector<int> g = f.group(0, 4);
  EXPECT_EQ(g.front(), 3);
  EXPECT_EQ(g.back(), 0);
  EXPECT_DOUBLE_EQ(f.ws.dual_norm, 2);
}

// Propagation through rows without binaries.
TEST(VariableBoundPropagation, LinksPassThroughRowsWithoutBinaries) {
  // y4, y5 binary; x0, x1, x2, x3 continuous in [0, 10]; r0: x0 - 10 y4 <= 0,
  // r1: x1 - 10 y? <= 0 (y4 or y5), r2: x0 + x1 - x2 >= 0, r3: x3 - x2 <= 0.
  const struct {
    const char *name;
    int second_binary;  // column of the binary that bounds x1
    double lower_x1;
    int expected_x2, expected_x3;
  } table[] = {
      {"equal links on the positive side", 4, 0, 4 + 1, 4 + 1},
      {"different links", 5, 0, 0, 0},
      {"a negative lower bound stops the row", 4, -1, 0, 0},
  };
  for (const auto &c : table) {
    std::vector<double> r1(6, 0);
    r1[1] = 1;
    r1[c.second_binary] = -10;
    VbFixture f;
    f.build(DenseLp{{{1, 0, 0, 0, -10, 0}, r1, {1, 1, -1, 0, 0, 0}, {0, 0, -1, 1, 0, 0}},
                    "LLGL",
                    {0, 0, 0, 0},
                    std::vector<double>(6, 0),
                    {0, c.lower_x1, 0, 0, 0, 0},
                    {10, 10, 10, 10, 1, 1},
                    1,
                    "CCCCBB"});
    f.x = {2, 2, 4, 1, 0.3, 0.4};
    f.find();
    EXPECT_EQ(f.ws.vub_link[2], c.expected_x2) << c.name;
    EXPECT_EQ(f.ws.vub_link[3], c.expected_x3) << c.name;
    expect_links_valid(f, c.name);
  }
}

// x4 - x5 <= 0 before x5 has a link: the row waits and the pending step hands x5's link on.
TEST(VariableBoundPropagation, PendingRowIsSettledLater) {
  // r0: x0 - x1 <= 0 (x0 <= x1, x1 gets its link only in this call), r1: x1 - x2 <= 0,
  // r2: x2 - 10 y <= 0.
  VbFixture f;
  f.build(DenseLp{{{1, -1, 0, 0}, {0, 1, -1, 0}, {0, 0, 1, -10}},
                  "LLL",
                  {0, 0, 0},
                  {0, 0, 0, 0},
                  {0, 0, 0, 0},
                  {10, 10, 10, 1},
                  1,
                  "CCCB"});
  f.x = {1, 1, 1, 0.2};
  f.find();
  EXPECT_EQ(f.ws.vub_link[2], 3 + 1);
  EXPECT_EQ(f.ws.vub_link[1], 3 + 1);
  EXPECT_EQ(f.ws.vub_link[0], 3 + 1);
  expect_links_valid(f, "chain");
}

TEST(VariableBoundScores, ScoresMeasureTheDistanceToASwitch) {
  // x0 integer in [0, 10], x1 continuous in [0, 10], x2 free continuous.
  VbFixture f;
  f.build(DenseLp{{{1, 1, 1}}, "L", {100}, {0, 0, 0}, {0, 0, -1e30}, {10, 10, 1e30}, 1, "ICC"});
  const struct {
    int column;
    double value, expected, tol;
  } table[] = {
      {0, 2.3, 0.3, 1e-12}, {0, 2.7, 0.3, 1e-12}, {0, 1.999995, 5e-6, 1e-9},
      {1, 4, 4, 0},         {2, 3, 1e30, 0},
  };
  for (const auto &c : table) {
    f.x = {0, 0, 0};
    f.x[c.column] = c.value;
    cutgen_column_scores(&f.mip.ctx, &f.ws, f.x.data());
    EXPECT_NEAR(f.ws.col_values[c.column], c.expected, c.tol) << c.column << " " << c.value;
  }
}

// The refresh drops a link whose binary became fixed and never makes a bound by a general
// integer that the root pass did not make.
TEST(VariableBoundRefresh, RefreshFollowsBoundChanges) {
  // x0 <= 10 y2 (r0); x1 <= 3 z3 (r1, z3 integer in [0, 4]).
  VbFixture f;
  f.build(DenseLp{{{1, 0, -10, 0}, {0, 1, 0, -3}},
                  "LL",
                  {0, 0},
                  {0, 0, 0, 0},
                  {0, 0, 0, 0},
                  {10, 10, 1, 4},
                  1,
                  "CCBI"});
  f.x = {3, 3, 0.5, 1.5};
  f.find();
  ASSERT_EQ(f.ws.vub_link[0], 2 + 1);
  ASSERT_EQ(f.ws.vub_link[1], 3 + 1);
  // The root's link of x1 is removed by hand: the refresh must not bring a bound by z3 back.
  f.ws.vub_link[1] = 0;
  f.ws.col_marks[1] &= ~kColMarkScaledBound;
  // y2 becomes fixed at 1.
  f.mip.model->lower[2] = 1;
  f.fill_residual();
  cutgen_update_variable_bounds(&f.mip.ctx, &f.ws, f.x.data());
  EXPECT_EQ(f.ws.vub_link[0], 0);
  EXPECT_EQ(f.ws.vub_link[1], 0);
}

// The node variant reads the working model's right-hand sides less the fixed columns.
TEST(VariableBoundNodeVariant, RowScratchHoldsTheRightHandSideLessFixedColumns) {
  // x0 fixed at 3 with coefficient 2 in x1 - 10 y2 + 2 x0 <= 10: e = 4; the row then gives
  // x1 <= 4 + 10 y2 (a row reference, as x1's bound 10 is not what y2 switches).
  VbFixture f;
  f.build(DenseLp{{{2, 1, -10}}, "L", {10}, {0, 0, 0}, {3, 0, 0}, {3, 10, 1}, 1, "CCB"});
  std::vector<double> scratch(1, -1);
  cutgen_find_variable_bounds_local(&f.mip.ctx, &f.ws, f.x.data(), scratch.data());
  EXPECT_DOUBLE_EQ(scratch[0], 4);
  EXPECT_EQ(f.ws.vub_link[1], ~0);
}

// The node variant's propagation reads the node's right-hand sides: x2 fixed at 2 in
// x0 - x1 + 2 x2 <= 4 leaves x0 <= x1, so x1's link x1 <= 10 y3 reaches x0, whatever the
// workspace's residual right-hand sides of the root say.
TEST(VariableBoundNodeVariant, PropagationReadsTheNodeRightHandSides) {
  VbFixture f;
  f.build(DenseLp{{{0, 1, 0, -10}, {1, -1, 2, 0}},
                  "LL",
                  {0, 4},
                  {0, 0, 0, 0},
                  {0, 0, 0, 0},
                  {10, 10, 2, 1},
                  1,
                  "CCCB"});
  f.mip.model->lower[2] = 2;
  f.x = {1, 1, 2, 0.3};
  std::vector<double> scratch(2);
  cutgen_find_variable_bounds_local(&f.mip.ctx, &f.ws, f.x.data(), scratch.data());
  EXPECT_DOUBLE_EQ(scratch[1], 0);
  EXPECT_EQ(f.ws.vub_link[1], 3 + 1);
  EXPECT_EQ(f.ws.vub_link[0], 3 + 1);
  EXPECT_DOUBLE_EQ(f.ws.row_rhs[1], 4);
  expect_links_valid(f, "node propagation");
}

// The root pass finds x <= 10 y, and the substitution of a row of the model then uses it.
// x0 - 10 y1 <= 0; r1: -x0 + 3 y1 + 2 y2 <= 0 read as <=: x0 >= 3 y1 + 2 y2. The link's
// capacity is the row's 10 whether x0's own bound is 10, looser, or absent.
TEST(VariableBoundDetection, FoundUpperBoundIsSubstituted) {
  for (const double u : {10.0, 40.0, 1e30}) {
    VbFixture f;
    f.build(DenseLp{
        {{1, -10, 0}, {-1, 3, 2}}, "LL", {0, 0}, {0, 0, 0}, {0, 0, 0}, {u, 1, 1}, 1, "CBB"});
    f.x = {2, 0.2, 0.5};
    f.find();
    ASSERT_EQ(f.ws.vub_link[0], 1 + 1) << u;
    std::vector<int> cols = {0, 1, 2}, positions(3);
    std::vector<double> coefs = {-1, 3, 2};
    double rhs = 0;
    int count = 3;
    ASSERT_EQ(divbandb_substitute_variable_bounds(&f.mip.ctx, &count, 1, cols.data(), coefs.data(),
                                                  &rhs, &f.ws, f.x.data(), positions.data()),
              kVubSubstituted)
        << u;
    // -x0 >= -10 y1: -7 y1 + 2 y2 <= 0.
    ASSERT_EQ(count, 2) << u;
    EXPECT_EQ(cols[0], 1);
    EXPECT_DOUBLE_EQ(coefs[0], -7) << u;
    EXPECT_EQ(cols[1], 2);
    EXPECT_DOUBLE_EQ(coefs[1], 2) << u;
    EXPECT_DOUBLE_EQ(rhs, 0) << u;
  }
}

// The set-up lifts the working model's bound of a column held by a switch row (x <= c y with x in
// [0, u], u <= c: the model's bound becomes u + max(u / 100, 1), so that the relaxation leaves the
// row to bind). Without the capacity bit the row still links x to y with its capacity c when the
// search's bound of x is at most c; a column whose own bound lies above c keeps only the row.
TEST(VariableBoundDetection, LiftedSwitchColumnKeepsItsLink) {
  const struct {
    double bound;  // of x, before the lift
    bool linked;
  } table[] = {{10, true}, {12, false}};
  for (const auto &c : table) {
    VbFixture f;
    f.build(DenseLp{{{1, -10}}, "L", {0}, {1, 5}, {0, 0}, {c.bound, 1}, 1, "CB"});
    f.mip.ctx.settings.cut_level_top = 0;
    ASSERT_EQ(bandb_relax_linked_bounds(&f.mip.ctx, 1), 1);
    ASSERT_GT(f.mip.model->upper[0], 10) << c.bound;
    f.x = {5, 0.5};
    f.find();
    EXPECT_EQ(f.ws.vub_link[0] == 1 + 1, c.linked) << c.bound;
    if (c.linked) {
      EXPECT_DOUBLE_EQ(f.ws.vub_coef[0], 10);
      EXPECT_DOUBLE_EQ(sepwork_vub_capacity(f.ws, 0), 10);
    }
  }
}

// The re-selection under its cut-level bit: a later variable-bound row (class 12) or bound by a
// general integer (class 17) whose literal is at most 1e-4 above the current link's takes the
// link over; a later switch row (class 19) never does; without the bit the first row keeps it.
TEST(VariableBoundReselection, LaterRowOfNearlyEqualValueTakesTheLink) {
  // Columns x0 in [0, 10], y1, y2 binary, z3 in [0, 2] integer, w4 in [0, 10].
  const DenseLp bound_rows{{{1, -10, 0, 0, 0}, {1, 0, -10, 0, 0}},
                           "LL",
                           {0, 0},
                           {0, 0, 0, 0, 0},
                           {0, 0, 0, 0, 0},
                           {10, 1, 1, 2, 10},
                           1,
                           "CBBIC"};
  // The third row keeps a bound by z3 stored, so that the root pass keeps its coefficients.
  const DenseLp integer_row{{{1, -10, 0, 0, 0}, {1, 0, 0, -5, 0}, {0, 0, 0, -5, 1}},
                            "LLL",
                            {0, 0, 0},
                            {0, 0, 0, 0, 0},
                            {0, 0, 0, 0, 0},
                            {10, 1, 1, 2, 10},
                            1,
                            "CBBIC"};
  const DenseLp switch_row{{{1, -10, 0, 0, 0}, {1, 0, -20, 0, 1}},
                           "LL",
                           {0, 0},
                           {0, 0, 0, 0, 0},
                           {0, 0, 0, 0, 0},
                           {10, 1, 1, 2, 10},
                           1,
                           "CBBIC"};
  const struct {
    const char *name;
    const DenseLp *lp;
    int second_class;
    double y2, z3;
    bool bit;
    int expected;
    bool scaled;
  } table[] = {
      {"nearly equal binary", &bound_rows, kRowVariableBound, 0.50005, 0, true, 2 + 1, false},
      {"bit off", &bound_rows, kRowVariableBound, 0.50005, 0, false, 1 + 1, false},
      {"binary too far above", &bound_rows, kRowVariableBound, 0.5002, 0, true, 1 + 1, false},
      {"general integer", &integer_row, kRowIntegerContinuous, 0, 1, true, 3 + 1, true},
      {"switch row", &switch_row, kRowBinarySwitchTight, 0.50005, 0, true, 1 + 1, false},
  };
  for (const auto &c : table) {
    VbFixture f;
    f.build(*c.lp);
    ASSERT_EQ(f.row_class(0), kRowVariableBound) << c.name;
    ASSERT_EQ(f.row_class(1), c.second_class) << c.name;
    f.mip.ctx.settings.cut_level_top = c.bit ? kCutBitReselectBounds : 0;
    f.x = {4, 0.5, c.y2, c.z3, 0};
    f.find();
    EXPECT_EQ(f.ws.vub_link[0], c.expected) << c.name;
    EXPECT_EQ((f.ws.col_marks[0] & kColMarkScaledBound) != 0, c.scaled) << c.name;
    if (c.scaled) {
      EXPECT_DOUBLE_EQ(f.ws.vub_coef[0], 5) << c.name;
    }
    EXPECT_TRUE(std::all_of(f.ws.col_scratch, f.ws.col_scratch + f.n(), [](int v) {
      return v == 0;
    })) << c.name;
    expect_links_valid(f, c.name);
  }
}

// The re-selection reports a change, rescores, and leaves no link on a free binary or on a
// column whose lower bound is not 0.
TEST(VariableBoundReselection, ChangeIsReportedAndRescored) {
  VbFixture f;
  f.build(DenseLp{
      {{1, -10, 0}, {1, 0, -10}}, "LL", {0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 1, 1}, 1, "CBB"});
  f.x = {4, 0.5, 0.5};
  f.find();
  ASSERT_EQ(f.ws.vub_link[0], 1 + 1);
  std::vector<int> given_by(f.n());
  f.x[2] = 0.50005;
  f.ws.col_values[0] = -1;
  EXPECT_EQ(cutgen_reselect_variable_bounds(&f.mip.ctx, &f.ws, f.x.data(), given_by.data()), 1);
  EXPECT_EQ(f.ws.vub_link[0], 2 + 1);
  EXPECT_EQ(given_by[0], 1);
  EXPECT_GE(f.ws.col_values[0], 0);
  EXPECT_EQ(cutgen_reselect_variable_bounds(&f.mip.ctx, &f.ws, f.x.data(), given_by.data()), 0);
}

// The node variant keeps no coefficients, so a bound by a general integer (class 17) gives a
// link only where the node left the integer binary: x0 - 2 z1 <= 0 with z1 in [0, 3] would
// otherwise hand x0 the literal code of z1, read as x0 <= u_x0 z1 with z1 a binary.
TEST(VariableBoundNodeVariant, BoundByAnIntegerNeedsOneFreeBinary) {
  const struct {
    double ux, uz;
    int expected;
  } table[] = {{6, 3, 0}, {2, 1, 1 + 1}};
  for (const auto &c : table) {
    VbFixture f;
    f.build(DenseLp{{{1, -2}}, "L", {0}, {0, 0}, {0, 0}, {6, 3}, 1, "CI"});
    ASSERT_EQ(f.row_class(0), kRowIntegerContinuous);
    f.mip.model->upper[0] = c.ux;
    f.mip.model->upper[1] = c.uz;
    f.x = {1, 0.5};
    std::vector<double> scratch(1);
    cutgen_find_variable_bounds_local(&f.mip.ctx, &f.ws, f.x.data(), scratch.data());
    EXPECT_EQ(f.ws.vub_link[0], c.expected) << c.uz;
  }
}

// Random MIPs built from variable-bound shapes (direct and complemented bounds, bounds by a
// general integer, chains, sums, switch rows, rows of several binaries and random rows): every
// link the root pass, the refresh and the node variant keep holds for every feasible point.
TEST(VariableBoundFuzz, EveryLinkHoldsForEveryFeasiblePoint) {
  int links = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 gen(seed);
    auto pick = [&gen](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    const int nb = 3, nc = 4, n = nb + nc + 1;  // y0..y2, x3..x6, z7 in [0, 3]
    DenseLp lp;
    lp.var_types = std::string(nb, 'B') + std::string(nc, 'C') + "I";
    lp.costs.assign(n, 0);
    lp.lower.assign(n, 0);
    lp.upper.assign(n, 1);
    for (int j = nb; j < nb + nc; ++j) lp.upper[j] = pick(1, 6);
    lp.upper[n - 1] = 3;
    auto add = [&lp, n](std::vector<std::pair<int, double>> terms, char type, double rhs) {
      std::vector<double> row(n, 0);
      for (auto [j, a] : terms) row[j] += a;
      lp.a.push_back(row);
      lp.types += type;
      lp.rhs.push_back(rhs);
    };
    for (int r = 0; r < 6; ++r) {
      const int x = nb + pick(0, nc - 1), x2 = nb + pick(0, nc - 1), y = pick(0, nb - 1);
      const double u = lp.upper[x], c = pick(1, 4);
      switch (pick(0, 6)) {
        case 0:
          // A coefficient below, at or above x's bound.
          add({{x, 1}, {y, -u * pick(1, 4) / 2}}, 'L', 0);
          break;
        case 1: {
          const double k = u * pick(1, 4) / 2;
          add({{x, 1}, {y, k}}, 'L', k);
          break;
        }
        case 2:
          add({{x, 1}, {n - 1, -c}}, 'L', 0);
          break;
        case 3:
          if (x != x2) add({{x, 1}, {x2, -1}}, pick(0, 1) ? 'L' : 'E', 0);
          break;
        case 4:
          add({{x, 1}, {x2 == x ? nb : x2, 1}, {y, -c * 4}}, 'L', 0);
          break;
        case 5:
          add({{x, -c}, {y, c}}, pick(0, 1) ? 'L' : 'G', pick(0, 1) ? 0 : c);
          break;
        default: {
          std::vector<std::pair<int, double>> terms;
          for (int j = 0; j < n; ++j)
            if (pick(0, 2) == 0) terms.push_back({j, static_cast<double>(pick(-3, 3))});
          add(terms, pick(0, 1) ? 'L' : 'G', pick(-2, 4));
        }
      }
    }
    VbFixture f;
    f.build(lp);
    if (::testing::Test::HasFatalFailure()) return;
    std::uniform_real_distribution<double> unit(0, 1);
    for (int j = 0; j < n; ++j) f.x[j] = lp.upper[j] * unit(gen);
    f.find();
    std::vector<std::string> names;
    links += static_cast<int>(link_cuts(f, &names).size());
    expect_links_valid(f, "root pass, seed " + std::to_string(seed));
    cutgen_update_variable_bounds(&f.mip.ctx, &f.ws, f.x.data());
    expect_links_valid(f, "refresh, seed " + std::to_string(seed));
    std::vector<int> given_by(n);
    cutgen_reselect_variable_bounds(&f.mip.ctx, &f.ws, f.x.data(), given_by.data());
    expect_links_valid(f, "re-selection, seed " + std::to_string(seed));
    std::vector<double> scratch(f.mip.rows());
    cutgen_find_variable_bounds_local(&f.mip.ctx, &f.ws, f.x.data(), scratch.data());
    expect_links_valid(f, "node variant, seed " + std::to_string(seed));
  }
  EXPECT_GT(links, 100);
}

}  // namespace
