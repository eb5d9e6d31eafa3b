// The row and flow cover cut driver: when an inequality gets its second pass with the slack
// column, the slack's removal from a candidate, the 50-entry guard of the substituted copy,
// the two modes (insertion counts by tag and marks the row used, record-only leaves both), the
// row classes without flow covers, and a fuzz in which every cut the driver adds to the pool
// holds at every feasible point (the enumeration oracle).
#include "mip/cuts/flow_cover_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/cuts/row_cut_methods.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/flow_cover_fixture.h"

namespace {

constexpr int kAllBits = kCutBitFlowCovers | kRowCutBitCovers | kRowCutBitLattice |
                         kRowCutBitGomory | kRowCutBitCoefficient | kRowCutBitGcd | kRowCutBitMir;
constexpr int kSentinel = -7;

// The driver's call on row 0 of a fixture: the row's entries with their spare entry, the row
// methods' buffers and the relaxation's slacks.
struct DriverCall {
  TinyMip *mip = nullptr;
  SeparationWorkspace *ws = nullptr;
  std::vector<double> *lower = nullptr;
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
  CutWorkBuffer cover;
  std::vector<double> cut, ranges, work;
  std::vector<int> ints;
  RowCutBuffers buffers;
  CutStatistics stats;
  int cut_count = 0;

  ~DriverCall() { cutgen_workbuf_free(&cover); }
  void attach(TinyMip *m, SeparationWorkspace *w, std::vector<double> *lo, double slack) {
    mip = m, ws = w, lower = lo;
    const DenseLp &lp = mip->lp();
    cols.clear(), coefs.clear();
    for (int j = 0; j < mip->cols(); ++j)
      if (lp.a[0][j] != 0) cols.push_back(j), coefs.push_back(lp.a[0][j]);
    rhs = lp.rhs[0];
    if (lp.types[0] == 'G') {
      for (double &a : coefs) a = -a;
      rhs = -rhs;
    }
    cols.push_back(kSentinel);
    coefs.push_back(0);
    ASSERT_EQ(cutgen_workbuf_init(&cover, 20000, 20000), 1);
    const size_t n = cols.size();
    cut.assign(n, 0), ranges.assign(2 * n + 40, 0), work.assign(8 * n + 200, 0);
    ints.assign(4 * n + 60, 0);
    buffers.cut = cut.data();
    buffers.ranges = ranges.data();
    buffers.room = static_cast<int>(ranges.size());
    buffers.work = work.data();
    buffers.work_room = static_cast<int>(work.size());
    buffers.ints = ints.data();
    buffers.int_room = static_cast<int>(ints.size());
    buffers.cover = &cover;
    fill_row_structure();
    ASSERT_EQ(model_alloc_lpsolution(mip->model), 0);
    for (int i = 0; i < mip->rows(); ++i) mip->model->lp_solution->slacks[i] = 1;
    mip->model->lp_solution->slacks[0] = slack;
  }
  // The set-up's largest slack and largest coefficient of each row, from the bounds.
  void fill_row_structure() {
    const DenseLp &lp = mip->lp();
    BnbModelStructure &st = mip->ctx.structure;
    st.row_slack_cap.assign(mip->rows(), 0);
    st.row_max_coef.assign(mip->rows(), 0);
    for (int i = 0; i < mip->rows(); ++i) {
      double least = 0, most = 0;
      for (int j = 0; j < mip->cols(); ++j) {
        const double a = lp.a[i][j];
        least += std::min(a * lp.lower[j], a * lp.upper[j]);
        most += std::max(a * lp.lower[j], a * lp.upper[j]);
        st.row_max_coef[i] = std::max(st.row_max_coef[i], std::fabs(a));
      }
      st.row_slack_cap[i] = lp.types[i] == 'G' ? most - lp.rhs[i] : lp.rhs[i] - least;
    }
  }
  int run(std::vector<double> x, CutCandidate *cand, int insert, int cut_level = kAllBits,
          int use_slack = 1) {
    FlowCoverRow row;
    row.row = 0;
    row.rhs = rhs;
    row.nnz = static_cast<int>(cols.size()) - 1;
    row.cols = cols.data();
    row.coefs = coefs.data();
    return divbandb_flow_cover_cuts(&mip->ctx, row, 100, &cut_count, x.data(), ws, lower->data(),
                                    &buffers, 1e-4, &stats, cut_level, use_slack, cand, insert);
  }
};

TEST(FlowCoverCuts, TightInequalityGetsItsSlackColumn) {
  const struct {
    const char *name;
    char type;
    double slack;
    int use_slack;
    int want_spare;  // column of the spare entry afterwards (kSentinel: untouched)
    double want_coef;
  } cases[] = {
      {"slack above the tolerance: one pass", 'L', 1e-3, 1, kSentinel, 0},
      {"slack 0: the slack of a <= row", 'L', 0, 1, 4, 1},
      {"slack 0: the slack of a >= row", 'G', 0, 1, 4, -1},
      {"slack 0 without use_slack", 'L', 0, 0, kSentinel, 0},
      {"an equation gets no slack", 'E', 0, 1, kSentinel, 0},
  };
  for (const auto &c : cases) {
    FlowCutCall call;
    FlowRowModel m{{{'F', 1, 3}, {'F', 1, 3}}, c.type, 4};
    call.load(m);
    DriverCall d;
    d.attach(&call.mip, &call.ws, &call.lower, c.slack);
    d.run({2, 2, 2.0 / 3, 2.0 / 3}, &call.cand, 0, kAllBits, c.use_slack);
    EXPECT_EQ(d.cols.back(), c.want_spare) << c.name;
    EXPECT_EQ(d.coefs.back(), c.want_coef) << c.name;
    EXPECT_EQ(std::vector<int>(d.cols.begin(), d.cols.end() - 1), (std::vector<int>{0, 1}))
        << c.name;
  }
}

TEST(FlowCoverCuts, SlackTakenOutOfTheCandidate) {
  // Row 0: x0 + x1 <= 4 over integers, its slack column 4 + 0 (n = 4).
  FlowCutCall call;
  call.load({{{'I', 1, 3}, {'I', 1, 3}}, 'L', 4});
  const int slack = call.mip.cols();
  const std::vector<int> row_cols = {0, 1};
  const std::vector<double> row_coefs = {1, 1};
  const struct {
    const char *name;
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs, sign;
    std::vector<int> want_cols;
    std::vector<double> want_coefs;
    double want_rhs;
  } cases[] = {
      // x0 + s <= 3 with s = 4 - x0 - x1: -x1 <= -1.
      {"slack of a <= row", {0, slack}, {1, 1}, 3, 1, {1}, {-1}, -1},
      // Scaled by 1/250: 0.004 x0 + s <= 1.2 gives -0.996 x0 - x1 <= -2.8.
      {"coefficient 250 scaled first", {0, slack}, {1, 250}, 300, 1, {0, 1}, {-0.996, -1}, -2.8},
      {"tiny slack coefficient removed", {0, slack}, {1, 1e-11}, 3, 1, {0}, {1}, 3},
      // The row as handed is -x0 - x1 <= -4 with slack -s: x0 + 2 s <= 3 gives -x0 - 2 x1 <= -5.
      {"slack of a >= row", {0, slack}, {1, 2}, 3, -1, {0, 1}, {-1, -2}, -5},
      {"no slack in the candidate", {0, 1}, {1, 2}, 3, 1, {0, 1}, {1, 2}, 3},
  };
  for (const auto &c : cases) {
    std::vector<double> row_a = row_coefs;
    double row_b = 4;
    if (c.sign < 0) {
      row_a = {-1, -1};
      row_b = -4;
    }
    call.clear_candidate();
    call.cand.sense = 1;
    call.cand.score = 1;
    call.cand.nnz = static_cast<int>(c.cols.size());
    for (size_t k = 0; k < c.cols.size(); ++k)
      call.cand.cols[k] = c.cols[k], call.cand.coefs[k] = c.coefs[k];
    call.cand.rhs = c.rhs;
    const std::vector<double> x = {1, 1, 0, 0};
    divbandb_flow_cover_drop_slack(&call.mip.ctx, &call.ws, &call.cand, slack, c.sign, 2,
                                   row_cols.data(), row_a.data(), row_b, x.data());
    ASSERT_EQ(call.cand.nnz, static_cast<int>(c.want_cols.size())) << c.name;
    for (size_t k = 0; k < c.want_cols.size(); ++k) {
      EXPECT_EQ(call.cand.cols[k], c.want_cols[k]) << c.name;
      EXPECT_NEAR(call.cand.coefs[k], c.want_coefs[k], 1e-12) << c.name;
    }
    EXPECT_NEAR(call.cand.rhs, c.want_rhs, 1e-12) << c.name;
    EXPECT_EQ(call.cand.int_count, static_cast<int>(c.want_cols.size())) << c.name;
  }
}

// x0 + w1 + w2 (+ padding fixed at 0) <= 4 with x0 <= 3 y0 and w_i >= 3 z_i, at y0 = 1 (no
// fractional binary: the row itself gives no flow cover), w_i = 3 z_i = 1.8: with the tight
// variable lower bounds substituted the row reads x0 + 3 z1 + 3 z2 <= 4, whose cover {z1, z2}
// gives z1 + z2 <= 1.
DenseLp substitution_model(int padding) {
  const int n = 6 + padding;
  DenseLp lp;
  lp.costs.assign(n, 0);
  lp.var_types = "CCCBBB" + std::string(padding, 'C');
  lp.lower.assign(n, 0);
  lp.upper = {3, 3, 3, 1, 1, 1};
  lp.upper.resize(n, 0);
  std::vector<double> row(n, 1);
  row[3] = row[4] = row[5] = 0;
  auto link = [n](int x, int y, double c) {
    std::vector<double> r(n, 0);
    r[x] = 1, r[y] = -c;
    return r;
  };
  lp.a = {row, link(0, 3, 3), link(1, 4, 3), link(2, 5, 3)};
  lp.types = "LLGG";
  lp.rhs = {4, 0, 0, 0};
  return lp;
}

TEST(FlowCoverCuts, SubstitutedCopyOnlyForRowsBelowFiftyEntries) {
  for (int entries : {49, 50}) {
    const DenseLp lp = substitution_model(entries - 3);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    SeparationWorkspace ws;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    ws.lower = lower.data();
    ws.upper = upper.data();
    ws.vub_link[0] = 4;
    ws.vlb_link[1] = 5, ws.vlb_coef[1] = 3;
    ws.vlb_link[2] = 6, ws.vlb_coef[2] = 3;
    std::vector<int> cand_cols(200);
    std::vector<double> cand_coefs(200);
    CutCandidate cand;
    cand.cols = cand_cols.data(), cand.coefs = cand_coefs.data(), cand.capacity = 200;
    ws.bound_record = &cand;
    DriverCall d;
    d.attach(&mip, &ws, &lower, 1);
    std::vector<double> x(mip.cols(), 0);
    x[0] = 0.2, x[1] = x[2] = 1.8, x[3] = 1, x[4] = x[5] = 0.6;
    d.run(x, &cand, 0, kCutBitFlowCovers);
    if (entries == 49) {
      ASSERT_NE(cand.sense, 0);
      EXPECT_STREQ(cand.tag, "FLOW");
      OracleCut c{std::vector<int>(cand.cols, cand.cols + cand.nnz),
                  std::vector<double>(cand.coefs, cand.coefs + cand.nnz), 'L', cand.rhs};
      EXPECT_TRUE(oracle_check_cut(lp, c, lp.lower, lp.upper).valid);
      EXPECT_GT(oracle_violation(c, x), 0.1);
    } else {
      EXPECT_EQ(cand.sense, 0);
    }
    EXPECT_EQ(std::vector<int>(d.cols.begin(), d.cols.end() - 1).size(), size_t(entries));
    divbandb_sepwork_free(&ws);
  }
}

TEST(FlowCoverCuts, InsertionAndRecordOnly) {
  // x0 + x1 <= 4, x_i <= 3 y_i at x = (2, 2), y = (2/3, 2/3): a flow cover cut.
  const std::vector<double> x = {2, 2, 2.0 / 3, 2.0 / 3};
  for (int insert : {0, 1}) {
    FlowCutCall call;
    call.load({{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4});
    DriverCall d;
    d.attach(&call.mip, &call.ws, &call.lower, 1);
    const int got = d.run(x, &call.cand, insert, kCutBitFlowCovers);
    EXPECT_EQ(got, insert) << insert;
    EXPECT_EQ(call.ws.row_used[0], insert) << insert;
    EXPECT_NE(call.cand.sense, 0) << insert;
    const std::string tag = call.cand.tag;
    EXPECT_TRUE(tag == "FLOW" || tag == "FLOS") << tag;
    EXPECT_EQ(d.stats.flow_cuts + d.stats.flos_cuts, static_cast<uint32_t>(insert));
    EXPECT_EQ(d.cut_count, insert);
    EXPECT_EQ(oracle_check_pool(call.mip, call.lower, call.upper), "");
  }
}

TEST(FlowCoverCuts, StoredFlosCutCountsAsFlos) {
  // 3 x0 + x1 <= 4 with x0 <= y0, x1 <= 5 y1, at a point where the lifted flow cover finds
  // nothing and the knapsack flow cover gives 3 x0 + x1 - y1 <= 3.
  FlowCutCall call;
  call.load({{{'F', 3, 1}, {'F', 1, 5}}, 'L', 4});
  DriverCall d;
  d.attach(&call.mip, &call.ws, &call.lower, 1);
  const std::vector<double> x = {0.73244347014887823, 3.3416878573675546, 0.78927018714770303, 1};
  EXPECT_EQ(d.run(x, &call.cand, 1, kCutBitFlowCovers), 1);
  EXPECT_STREQ(call.cand.tag, "FLOS");
  EXPECT_EQ(d.stats.flos_cuts, 1u);
  EXPECT_EQ(d.stats.flow_cuts, 0u);
  EXPECT_EQ(oracle_check_pool(call.mip, call.lower, call.upper), "");
}

TEST(FlowCoverCuts, OddBinaryRowsGetNoFlowCovers) {
  const std::vector<double> x = {2, 2, 2.0 / 3, 2.0 / 3};
  for (char cls : {char(0), char(kRowOddBinary), char(kRowBinaryKnapsack)}) {
    FlowCutCall call;
    call.load({{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4});
    call.mip.ctx.lpdata.row_class.assign(call.mip.rows() + 1, 0);
    call.mip.ctx.lpdata.row_class[0] = cls;
    DriverCall d;
    d.attach(&call.mip, &call.ws, &call.lower, 1);
    d.run(x, &call.cand, 0, kCutBitFlowCovers);
    EXPECT_EQ(call.cand.sense != 0, cls == 0) << int(cls);
  }
}

// A lot-sizing balance row x + s_in - s_out = 30 whose production x is switched by y only
// through its link row x - 100 y <= 0 (a row reference in the workspace, as when x has no direct
// link), at the relaxation's x = 30, y = 0.3, no stock: the driver gives the lifted flow cover
// the bound-row reading, and its cut is the one the cover {x, s_out} (excess 70) builds,
// x - 30 y - s_out <= 0 (violated by 21), which holds at every feasible point. Without the
// reading x had no binary and the row no flow cover; the same row with x linked directly gives
// the same cut.
TEST(FlowCoverCuts, BalanceRowFlowSwitchedThroughItsLinkRow) {
  const std::vector<double> x = {30, 0, 0, 0.3};
  for (bool through_row : {true, false}) {
    FlowCutCall call;
    call.load({{{'F', 1, 100}, {'U', 1, 1000}, {'U', -1, 1000}}, 'E', 30});
    if (through_row) call.link_to_rows();
    DriverCall d;
    d.attach(&call.mip, &call.ws, &call.lower, 0);
    EXPECT_EQ(d.run(x, &call.cand, 1, kCutBitFlowCovers), 1) << through_row;
    EXPECT_STREQ(call.cand.tag, "FLOW") << through_row;
    EXPECT_EQ(d.stats.flow_cuts, 1u) << through_row;
    const std::vector<OracleCut> pool = oracle_pool_cuts(call.mip.model);
    ASSERT_EQ(pool.size(), 1u) << through_row;
    const OracleCut &cut = pool[0];
    std::vector<double> dense(4, 0);
    for (size_t k = 0; k < cut.cols.size(); ++k) dense[cut.cols[k]] += cut.coefs[k];
    const double scale = dense[0];
    ASSERT_GT(scale, 0) << through_row;
    EXPECT_EQ(cut.sense, 'L') << through_row;
    EXPECT_NEAR(dense[1] / scale, 0, 1e-9) << through_row;
    EXPECT_NEAR(dense[2] / scale, -1, 1e-9) << through_row;
    EXPECT_NEAR(dense[3] / scale, -30, 1e-9) << through_row;
    EXPECT_NEAR(cut.rhs / scale, 0, 1e-9) << through_row;
    EXPECT_EQ(oracle_check_pool(call.mip, call.lower, call.upper), "") << through_row;
  }
}

// Below the root the workspace holds the node's bounds (one column's range cut down) and the
// residual right-hand sides under them; the cuts then hold in the node's subtree.
void go_to_node(FlowCutCall *call, std::mt19937 *gen) {
  const int j = static_cast<int>((*gen)() % call->lower.size());
  if (call->upper[j] - call->lower[j] == 1 && bnb_int_index(&call->mip.ctx, j) >= 0) {
    const double v = (*gen)() % 2 == 0 ? call->lower[j] : call->upper[j];
    call->lower[j] = call->upper[j] = v;
  } else {
    call->upper[j] = call->lower[j] + std::floor(0.5 * (call->upper[j] - call->lower[j]));
  }
  const DenseLp &lp = call->mip.lp();
  for (int i = 0; i < call->mip.rows(); ++i) {
    double r = lp.rhs[i];
    for (int c = 0; c < call->mip.cols(); ++c)
      if (call->lower[c] == call->upper[c]) r -= lp.a[i][c] * call->lower[c];
    call->ws.row_rhs[i] = r;
  }
  call->mip.at_node(2, 5);
}

TEST(FlowCoverCuts, EveryStoredCutHoldsAtEveryFeasiblePoint) {
  int stored = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 gen(seed);
    const FlowRowModel row = flow_fuzz::random_row(&gen);
    FlowCutCall call;
    call.load(row);
    if (seed % 2 == 0) go_to_node(&call, &gen);
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<double> x = flow_fuzz::random_point(row, &gen);
      for (size_t j = 0; j < x.size(); ++j) x[j] = std::clamp(x[j], call.lower[j], call.upper[j]);
      DriverCall d;
      d.attach(&call.mip, &call.ws, &call.lower, trial % 2 == 0 ? 0.0 : 1.0);
      call.relink();
      stored += d.run(x, &call.cand, 1);
      EXPECT_EQ(std::vector<int>(d.cols.begin(), d.cols.end() - 1), call.row_cols());
    }
    EXPECT_EQ(oracle_check_pool(call.mip, call.lower, call.upper), "") << "seed " << seed;
  }
  EXPECT_GT(stored, 50);
}

}  // namespace
