// The fixture of the probing tests: a MIP presolve context over a small dense MIP, classified as
// the presolve classifies it, with the probing state and the arrays of one probe laid out as the
// driver lays them out, and the checks every probe must pass (sums equal to a recompute, bounds
// back at the snapshot).
#ifndef TESTS_PRESOLVE_MIP_PROBE_FIXTURE_H
#define TESTS_PRESOLVE_MIP_PROBE_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "mipdata/row_classes.h"
#include "mippresolve/mip_probe_column.h"
#include "mippresolve/mip_probe_setup.h"
#include "mippresolve/mip_probing.h"
#include "tests/presolve/mip_dense_work.h"

// The arrays of one probe, laid out as the driver lays them out.
struct ProbeArrays {
  std::vector<double> lower, upper, reserves, saved_bounds;
  std::vector<int> col_marks, col_list, row_marks, row_list, saved, implied;
  std::vector<uint8_t> bits;
  std::vector<ProbeEquation> equations = std::vector<ProbeEquation>(kProbeEquationCapacity);
  MipProbeWork w;
  void build(const MipPresolveContext &ctx) {
    const int n = ctx.lp->col_count, m = ctx.lp->row_count;
    lower.assign(ctx.lower, ctx.lower + n);
    upper.assign(ctx.upper, ctx.upper + n);
    reserves.assign(2 * m, kInf);
    saved_bounds.assign(2 * n, 0);
    col_marks.assign(n, 0);
    col_list.assign(n + 1, 0);
    row_marks.assign(m, 0);
    row_list.assign(m + 1, 0);
    saved.assign(n + 1, 0);
    implied.assign(n + 1, 0);
    bits.assign(n, 0);
    w = MipProbeWork{};
    w.lower_work = lower.data();
    w.upper_work = upper.data();
    w.max_reserve = reserves.data();
    w.min_reserve = reserves.data() + m;
    w.col_marks = col_marks.data();
    w.col_list = col_list.data();
    w.row_marks = row_marks.data();
    w.row_list = row_list.data();
    w.saved_cols = saved.data();
    w.saved_bounds = saved_bounds.data();
    w.implied_cols = implied.data();
    w.implication_bits = bits.data();
    w.equations = equations.data();
  }
};

struct Probing : DenseMipWork {
  void load_model(const DenseLp &lp) {
    fresh();
    load(lp);
    classify();
    counters().model = model;
    counters().start = tstamp_now();
    ASSERT_TRUE(state.reset(lp_().col_count, lp_().row_count));
    state.row_max_coef.assign(lp_().row_count + 1, 0);
    bblpdata_row_max_coefficients(&lp_(), state.row_max_coef.data(), ctx().col_status);
  }
  BbLpData &lp_() { return lp(); }
  void classify() {
    mip.ip.int_map.resize(lp().col_count + lp().row_count + 1, -1);
    BbRowClassInput rows;
    rows.model = model;
    rows.int_map = mip.ip.int_map.data();
    rows.int_lower = mip.ip.int_lower.data();
    rows.int_upper = mip.ip.int_upper.data();
    rows.lower = ctx().lower;
    rows.upper = ctx().upper;
    rows.rhs = ctx().rhs;
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&lp(), lp().row_class.data(), rows, &out), 0);
    BbColClassInput cols;
    cols.model = model;
    cols.row_classes = lp().row_class.data();
    cols.int_map = mip.ip.int_map.data();
    cols.lower = ctx().lower;
    cols.upper = ctx().upper;
    cols.objective = ctx().costs;
    cols.rhs = ctx().rhs;
    partner.assign(2 * lp().col_count, -1);
    lp().col_class.resize(lp().col_count + 1, 0);
    ASSERT_EQ(bblpdata_classify_columns(&lp(), lp().col_class.data(), partner.data(), cols), 0);
  }
  int run(const MipProbeRequest &request = {}) {
    return mipprobe_probe_integers(&ctx(), &state, nullptr, &counters(), request, &outcome);
  }
  // One probe of integer column j at the split below `down`.
  int probe(int j, int down, int *matrix_changed, int level = 0) {
    arrays.build(ctx());
    mipprobe_row_slack_bounds(&ctx(), arrays.reserves.data(),
                              arrays.reserves.data() + lp().row_count);
    MipProbeCall call;
    call.j = j;
    const int q = mip.ip.int_map[j];
    call.lo = mip.ip.int_lower[q];
    call.hi = mip.ip.int_upper[q];
    call.down = down;
    call.up = down + 1;
    call.level = level;
    return mipprobe_probe_column(&ctx(), &state, MipPresolveTolerances{}, &counters(), call,
                                 &arrays.w, matrix_changed);
  }
  // Coefficient of column j in row r of the row-wise copy (0 when absent).
  double coef(int r, int j) {
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
      if (lmatrix_plain_index(rw->index[p]) == j) return rw->value[p];
    return 0;
  }
  // The same from the column-wise copy: both copies must agree.
  double column_coef(int r, int j) {
    const SparseMatrix *cw = lp().col_matrix;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      if (lmatrix_plain_index(cw->index[p]) == r) return cw->value[p];
    return 0;
  }
  // "" when every live row's sums equal a recompute from the current bounds.
  std::string sums_match_recompute() {
    BbLpData copy = lp();
    for (int r = 0; r < lp().row_count; ++r) {
      if (lp().row_flags[r] & (kRowIgnored | kRowStale)) continue;
      bblpdata_recompute_row(&copy, ctx().rhs, ctx().lower, ctx().upper, mip.ip.int_map.data(),
                             mip.ip.int_lower.data(), mip.ip.int_upper.data(), r, ctx().col_status);
      const bool same = copy.min_finite[r] == lp().min_finite[r] &&
                        copy.max_finite[r] == lp().max_finite[r] &&
                        copy.term_count[r] == lp().term_count[r] &&
                        std::fabs(copy.min_residual[r] - lp().min_residual[r]) < 1e-9 &&
                        std::fabs(copy.max_residual[r] - lp().max_residual[r]) < 1e-9;
      if (!same) return "row " + std::to_string(r) + " sums drifted";
    }
    copy.col_matrix = copy.row_matrix = nullptr;
    copy.full_col_matrix = nullptr;
    return "";
  }
  // "" when the context's bounds (doubles and integers) are those of the snapshot arrays.
  std::string at_snapshot() {
    for (int j = 0; j < lp().col_count; ++j) {
      if (ctx().col_status[j] < 0) continue;
      if (ctx().lower[j] != arrays.lower[j] || ctx().upper[j] != arrays.upper[j])
        return "column " + std::to_string(j) + " off its snapshot";
      const int q = mip.ip.int_map[j];
      if (q >= 0 &&
          (mip.ip.int_lower[q] != arrays.lower[j] || mip.ip.int_upper[q] != arrays.upper[j]))
        return "integer bounds of column " + std::to_string(j) + " off the snapshot";
    }
    return "";
  }
  MipProbeState state;
  MipProbeOutcome outcome;
  ProbeArrays arrays;
  std::vector<int> partner;
};

#endif
