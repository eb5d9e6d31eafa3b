// A tiny MIP made ready for the tableau cuts: its relaxation solved (the basis factorized), the
// rows classified (integral slacks marked), the separation workspace with the residual
// right-hand sides, the round's work buffer and scratch record, and the driver's call record.
#ifndef TESTS_MIP_TABLEAU_FIXTURE_H
#define TESTS_MIP_TABLEAU_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/tableau_cuts.h"
#include "mip/cuts/tableau_row_cuts.h"
#include "mipdata/row_classes.h"
#include "model/cut_pool.h"
#include "simplex/simplex_work.h"
#include "tests/mip/cut_relax_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

struct TableauFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  CutWorkBuffer buf{};
  TableauCutRecord scratch;
  TableauCutRecord held;
  CutStatistics stats;
  int cut_count = 0;
  std::vector<int> col_status, row_status;

  ~TableauFixture() {
    divbandb_sepwork_free(&ws);
    cutgen_workbuf_free(&buf);
  }

  // Builds the fixture; the relaxation is solved when `solve`.
  void build(const DenseLp &lp, bool solve = true) {
    ASSERT_EQ(build_with_relaxation(&mip, lp), 0);
    mip.ctx.settings.inttol = 1e-6;
    // The largest coefficient of each row, as the set-up keeps it for the cut scores.
    for (const std::vector<double> &row : lp.a) {
      double largest = 0;
      for (double a : row) largest = std::max(largest, std::fabs(a));
      mip.ctx.structure.row_max_coef.push_back(largest);
    }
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
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 200), 1);
    const std::vector<double> residual = mip.residual_rhs();
    std::copy(residual.begin(), residual.end(), ws.row_rhs);
    ASSERT_EQ(cutgen_workbuf_init(&buf, 40000, 40000), 1);
    if (solve) solve_again();
  }

  void solve_again() {
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
    ASSERT_EQ(advanced_basis_is_factored(mip.model), 1);
  }

  int pool_size() {
    int count = 0;
    cutpool_get_status(mip.model, &count, nullptr);
    return count;
  }

  // The basis statuses of the solved relaxation (model rows, then cut rows).
  void read_basis() {
    col_status.assign(mip.cols(), 0);
    row_status.assign(mip.rows() + pool_size(), 0);
    ASSERT_EQ(divbandb_tableau_basis(&mip.ctx, col_status.data(), row_status.data()), 0);
  }

  TableauCutsCall call(int bits = 0x100 | 0x200 | 0x400 | 0x4000) {
    TableauCutsCall c;
    c.ws = &ws;
    c.pool_limit = 1000;
    c.pool_count_start = pool_size();
    c.cut_count = &cut_count;
    c.buffer = &buf;
    c.min_violation = 1e-3;
    c.stats = &stats;
    c.level_bits = bits;
    c.scratch = &scratch;
    return c;
  }

  // The record of one tableau row call on the fixture's areas (after read_basis).
  TableauRowCall row_call(int bits = 0x100 | 0x200 | 0x400 | 0x4000) {
    const int entries = mip.cols() + mip.rows() + pool_size();
    EXPECT_EQ(divbandb_grow_cut_record(&scratch, entries), 0);
    EXPECT_EQ(divbandb_grow_cut_record(&held, entries), 0);
    TableauRowCall r;
    r.ctx = &mip.ctx;
    r.ws = &ws;
    r.x = mip.ctx.relax.snapshot.x.data();
    r.lower = mip.model->lower;
    r.col_status = col_status.data();
    r.row_status = row_status.data();
    r.marks = buf.ints;
    r.ints = buf.ints + mip.cols();
    r.int_room = static_cast<int>(buf.int_capacity) - mip.cols();
    r.doubles = buf.doubles;
    r.double_room = static_cast<int>(buf.double_capacity);
    r.min_violation = 1e-3;
    r.cut_count = &cut_count;
    r.pool_limit = 1000;
    r.stats = &stats;
    r.held = &held.cut;
    r.scratch = &scratch.cut;
    r.level_bits = bits;
    return r;
  }

  // Every pool cut holds for every integer point of the MIP (the root's bounds).
  std::string pool_verdict() { return oracle_check_pool(mip, mip.lp().lower, mip.lp().upper); }

  // Every bound the scratch record listed holds for every integer point.
  std::string bound_verdict() {
    const CutCandidate &rec = scratch.cut;
    for (int k = 0; k < rec.bound_count; ++k) {
      OracleCut cut;
      const int code = rec.bound_cols[k];
      cut.cols = {code >= 0 ? code : ~code};
      cut.coefs = {1};
      cut.sense = code >= 0 ? 'L' : 'G';
      cut.rhs = rec.bound_values[k];
      const OracleVerdict v = oracle_check_cut(mip.lp(), cut, mip.lp().lower, mip.lp().upper);
      if (!v.error.empty()) return v.error;
      if (!v.valid) return "bound on column " + std::to_string(cut.cols[0]) + " cuts off a point";
    }
    return "";
  }
};

#endif
