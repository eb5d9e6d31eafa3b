// The set-up of the aggregated-row cut tests: a tiny MIP with its separation workspace (bounds,
// residual right-hand sides, variable upper bound links), the set-up's row structure that
// TinyMip leaves empty, the relaxation's row slacks at a chosen point, the row cut methods'
// buffers, the scratch of one call and a candidate with room.
#ifndef TESTS_MIP_AGGREGATION_FIXTURE_H
#define TESTS_MIP_AGGREGATION_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/aggregated_row_cuts.h"
#include "mip/cuts/row_cut_methods.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

// Every cut-level bit the trials read.
constexpr int kAggregationAllBits = 0x4 | kRowCutBitCovers | kRowCutBitGomory |
                                    kRowCutBitCoefficient | kRowCutBitGcd | kRowCutBitMir;

struct AggregationFixture {
  DenseLp lp;
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> lower, upper, x;
  std::vector<int> cand_cols = std::vector<int>(400, 0);
  std::vector<double> cand_coefs = std::vector<double>(400, 0);
  CutCandidate cand;
  CutWorkBuffer cover;
  std::vector<double> cut_buf, ranges, work, dbl_scratch;
  std::vector<int> ints, int_scratch;
  RowCutBuffers buffers;
  CutStatistics stats;
  int round_cuts = 0;
  AggregatedRowCall call;

  ~AggregationFixture() {
    cutgen_workbuf_free(&cover);
    divbandb_sepwork_free(&ws);
  }
  // vub: pairs (continuous column, binary column) of x_j <= u_j y links.
  void load(const DenseLp &model, std::vector<std::pair<int, int>> vub = {}) {
    lp = model;
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    lower = lp.lower;
    upper = lp.upper;
    ws.lower = lower.data();
    ws.upper = upper.data();
    const std::vector<double> residual = mip.residual_rhs();
    std::copy(residual.begin(), residual.end(), ws.row_rhs);
    for (const auto &[j, y] : vub) ws.vub_link[j] = y + 1;
    cand.cols = cand_cols.data();
    cand.coefs = cand_coefs.data();
    cand.capacity = 400;
    ws.bound_record = &cand;
    clear_candidate();
    fill_row_structure();
    ASSERT_EQ(cutgen_workbuf_init(&cover, 20000, 20000), 1);
    const int n = mip.cols();
    cut_buf.assign(4 * n + 40, 0), ranges.assign(8 * n + 80, 0), work.assign(16 * n + 400, 0);
    ints.assign(8 * n + 120, 0);
    buffers.cut = cut_buf.data();
    buffers.ranges = ranges.data();
    buffers.room = static_cast<int>(ranges.size());
    buffers.work = work.data();
    buffers.work_room = static_cast<int>(work.size());
    buffers.ints = ints.data();
    buffers.int_room = static_cast<int>(ints.size());
    buffers.cover = &cover;
    dbl_scratch.assign(4 * n + 40, 0), int_scratch.assign(4 * n + 40, 0);
    ASSERT_EQ(model_alloc_lpsolution(mip.model), 0);
    call.ctx = &mip.ctx;
    call.ws = &ws;
    call.lower = lower.data();
    call.buffers = &buffers;
    call.dbl_scratch = dbl_scratch.data();
    call.dbl_room = static_cast<int>(dbl_scratch.size());
    call.int_scratch = int_scratch.data();
    call.int_room = static_cast<int>(int_scratch.size());
    call.sep_tol = 1e-4;
    call.cut_bits = kAggregationAllBits;
    call.room = 100;
    call.round_cuts = &round_cuts;
    call.stats = &stats;
    call.cut = &cand;
  }
  // The point, with the relaxation's raw row slacks (rhs less activity) at it.
  void at(std::vector<double> point) {
    x = std::move(point);
    call.x = x.data();
    for (int i = 0; i < mip.rows(); ++i) {
      double activity = 0;
      for (int j = 0; j < mip.cols(); ++j) activity += lp.a[i][j] * x[j];
      mip.model->lp_solution->slacks[i] = lp.rhs[i] - activity;
    }
  }
  void fill_row_structure() {
    BnbModelStructure &st = mip.ctx.structure;
    st.row_slack_cap.assign(mip.rows(), 0);
    st.row_max_coef.assign(mip.rows(), 0);
    for (int i = 0; i < mip.rows(); ++i) {
      double least = 0, most = 0;
      for (int j = 0; j < mip.cols(); ++j) {
        const double a = lp.a[i][j];
        least += std::min(a * lp.lower[j], a * lp.upper[j]);
        most += std::max(a * lp.lower[j], a * lp.upper[j]);
        st.row_max_coef[i] = std::max(st.row_max_coef[i], std::fabs(a));
      }
      st.row_slack_cap[i] = lp.types[i] == 'G' ? most - lp.rhs[i] : lp.rhs[i] - least;
    }
  }
  void clear_candidate() {
    cand.sense = 0;
    cand.score = 0;
    cand.nnz = 0;
    cand.bound_count = 0;
    std::memset(cand.tag, 0, sizeof cand.tag);
  }
  // Puts a cut into the candidate as a method would have left it.
  void hold(std::vector<int> cols, std::vector<double> coefs, int sense, double rhs, double score,
            const char *tag) {
    std::copy(cols.begin(), cols.end(), cand.cols);
    std::copy(coefs.begin(), coefs.end(), cand.coefs);
    cand.nnz = static_cast<int>(cols.size());
    cand.sense = sense;
    cand.rhs = rhs;
    cand.score = score;
    std::memset(cand.tag, 0, sizeof cand.tag);
    std::memcpy(cand.tag, tag, std::min(std::strlen(tag), sizeof cand.tag - 1));
  }
  OracleCut candidate_cut() const {
    OracleCut c;
    c.cols.assign(cand.cols, cand.cols + cand.nnz);
    c.coefs.assign(cand.coefs, cand.coefs + cand.nnz);
    c.sense = cand.sense < 0 ? 'G' : 'L';
    c.rhs = cand.rhs;
    return c;
  }
  // Appends the dense row a (one entry per column, zeros left out) to the pool with the given
  // status and flags; returns its index.
  int add_pool_cut(const std::vector<double> &a, char sense, double rhs, uint8_t flags = 0,
                   int8_t status = 1) {
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int j = 0; j < static_cast<int>(a.size()); ++j)
      if (a[j] != 0) cols.push_back(j), coefs.push_back(a[j]);
    const int k = pool_cuts();
    const int begin[] = {0, static_cast<int>(cols.size())};
    EXPECT_EQ(
        cutpool_add_cuts(mip.model, 1, &status, &sense, begin, coefs.data(), cols.data(), &rhs, 0),
        0);
    if (flags) cutpool_set_flags(mip.model, 1, &k, &flags);
    return k;
  }
  int pool_cuts() const { return static_cast<int>(oracle_pool_cuts(mip.model).size()); }
  // "" when every pool cut holds at every feasible point.
  std::string pool_verdict() const { return oracle_check_pool(mip, lp.lower, lp.upper); }
};

// Arcs s-m (x0, switched by y4, up to 4), a-m (x1, up to 10), m-t (x2, up to 10) and s-t (x3,
// switched by y5, up to 4), the outflow x6 of t (up to 4) and the supply x7 of a: the sink
// x2 + x3 - x6 = 3, the middle node x0 + x1 - x2 = 0 and the source x1 - x7 = 0.
inline DenseLp flow_path_network() {
  DenseLp d;
  d.costs.assign(8, 0);
  d.lower.assign(8, 0);
  d.upper = {4, 10, 10, 4, 1, 1, 4, 10};
  d.var_types = "CCCCBBCC";
  d.a = {{1, 0, 0, 0, -4, 0, 0, 0}, {0, 0, 0, 1, 0, -4, 0, 0}, {0, 0, 1, 1, 0, 0, -1, 0},
         {1, 1, -1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, -1}, {0, 0, 0, 0, 0, 0, 1, 0}};
  d.types = "LLEEEL";
  d.rhs = {0, 0, 3, 0, 0, 4};
  return d;
}

// The sink's switched arc near its capacity, the middle node's a little open.
const std::vector<double> kFlowPathPoint = {0.2, 0, 0.2, 2.8, 0.05, 0.7, 0, 0};

// A random fixed-charge network on four nodes: 3 or 4 arcs whose flows (columns 0..arcs-1, up to
// capacities of 2 to 5) are switched by binaries (columns arcs..2 arcs-1) through rows
// flow - u y <= 0 (some arcs have no switch row), then one balance row per node that holds at a
// random point `x`, tight or with a slack of 0.5, in a random sense.
struct RandomSwitchedNetwork {
  DenseLp lp;
  std::vector<std::pair<int, int>> links;  // (flow, binary) of each switch row
  std::vector<int> switch_rows;
  int first_balance = 0;
  std::vector<double> x;

  template <typename Rng>
  explicit RandomSwitchedNetwork(Rng &rng) {
    const int arcs = 3 + static_cast<int>(rng() % 2);
    const int n = 2 * arcs;
    lp.costs.assign(n, 0);
    lp.lower.assign(n, 0);
    lp.upper.assign(n, 1);
    lp.var_types.assign(n, 'B');
    x.assign(n, 0);
    std::vector<int> tail(arcs), head(arcs);
    for (int i = 0; i < arcs; ++i) {
      tail[i] = static_cast<int>(rng() % 4);
      head[i] = (tail[i] + 1 + static_cast<int>(rng() % 3)) % 4;
      const double u = 2 + static_cast<int>(rng() % 4);
      lp.var_types[i] = 'C';
      lp.upper[i] = u;
      x[arcs + i] = 0.1 + 0.8 * (rng() % 1001) / 1000.0;
      x[i] = u * x[arcs + i] * (rng() % 2 ? 1.0 : (rng() % 1001) / 1000.0);
      if (rng() % 4 == 0) continue;
      std::vector<double> link(n, 0);
      link[i] = 1;
      link[arcs + i] = -u;
      switch_rows.push_back(static_cast<int>(lp.a.size()));
      lp.a.push_back(link);
      lp.types.push_back('L');
      lp.rhs.push_back(0);
      links.push_back({i, arcs + i});
    }
    first_balance = static_cast<int>(lp.a.size());
    for (int v = 0; v < 4; ++v) {
      std::vector<double> bal(n, 0);
      double net = 0;
      for (int i = 0; i < arcs; ++i) {
        if (head[i] == v) bal[i] += 1, net += x[i];
        if (tail[i] == v) bal[i] -= 1, net -= x[i];
      }
      const int type = static_cast<int>(rng() % 3);
      const double slack = rng() % 2 ? 0 : 0.5;
      lp.a.push_back(bal);
      lp.types.push_back("GLE"[type]);
      lp.rhs.push_back(type == 0 ? net - slack : type == 1 ? net + slack : net);
    }
  }
};

#endif
