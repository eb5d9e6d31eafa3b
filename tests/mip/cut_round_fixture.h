// A tiny MIP made ready for the separation dispatcher and the cut round loop: the relaxation
// solved, the rows classified, the separation workspace with the current bounds, the residual
// right-hand sides and the variable-bound links of the point, the round's work buffer, the
// dispatcher's scratch and a candidate with room.
#ifndef TESTS_MIP_CUT_ROUND_FIXTURE_H
#define TESTS_MIP_CUT_ROUND_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/variable_bounds.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/cut_round_loop.h"
#include "mipdata/row_classes.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip/cut_relax_fixture.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

// Every cut-level bit of the root's default level and the flow paths' bit.
constexpr int kRoundAllBits = 0x57FE;

struct CutRoundFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  CutWorkBuffer work{};
  SeparationScratch scratch;
  CutStatistics stats;
  std::vector<int> cand_cols;
  std::vector<double> cand_coefs;
  CutCandidate cand;

  ~CutRoundFixture() {
    divbandb_sepwork_free(&ws);
    cutgen_workbuf_free(&work);
  }

  // Builds the fixture; `solve`: solves the relaxation and finds the variable bounds at its
  // point (a test that sets the point itself passes false).
  void build(const DenseLp &lp, bool solve = true) {
    ASSERT_EQ(build_with_relaxation(&mip, lp), 0);
    MipBnbContext &ctx = mip.ctx;
    ctx.settings.inttol = 1e-6;
    ctx.settings.add_cut_obj_tol = 1e-5;
    ctx.settings.cut_time_limit = -1;
    for (const std::vector<double> &row : lp.a) {
      double largest = 0;
      for (double a : row) largest = std::max(largest, std::fabs(a));
      ctx.structure.row_max_coef.push_back(largest);
    }
    BbLpData &d = ctx.lpdata;
    BbRowClassInput in;
    in.model = mip.model;
    in.int_map = ctx.ipdata.int_map.data();
    in.int_lower = ctx.ipdata.int_lower.data();
    in.int_upper = ctx.ipdata.int_upper.data();
    std::vector<double> bound_work(2 * d.col_count);
    in.bound_work = bound_work.data();
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&d, d.row_class.data(), in, &out), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &ctx, 200), 1);
    ASSERT_EQ(cutgen_workbuf_init(&work, 40000, 40000), 1);
    ASSERT_EQ(divbandb_separation_scratch_init(&scratch, &ctx, &work), 1);
    cand_cols.assign(4 * mip.cols() + 400, 0);
    cand_coefs.assign(4 * mip.cols() + 400, 0);
    cand.cols = cand_cols.data();
    cand.coefs = cand_coefs.data();
    cand.capacity = static_cast<int>(cand_cols.size());
    ws.bound_record = &cand;
    if (solve) solve_at_bounds();
  }

  // Solves the relaxation within the model's current bounds and refreshes the workspace.
  void solve_at_bounds() {
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
    refresh_workspace(mip.ctx.relax.snapshot.x);
  }

  // Bounds and residual right-hand sides of the model; the variable bounds at x when `links`.
  void refresh_workspace(const std::vector<double> &x, bool links = true) {
    MipBnbContext &ctx = mip.ctx;
    ws.lower = mip.model->lower;
    ws.upper = mip.model->upper;
    const std::vector<double> residual = mip.residual_rhs();
    std::copy(residual.begin(), residual.end(), ws.row_rhs);
    if (links) cutgen_find_variable_bounds(&ctx, &ws, x.data(), ctx.cuts.cut_node_depth > 0);
  }

  int pool_size() {
    int count = 0;
    cutpool_get_status(mip.model, &count, nullptr);
    return count;
  }

  // The dispatcher's call over the fixture's records with the given counters.
  SeparationCall call(int *round_cuts, int *reserved, int *room, int *reserve, int *dispatch,
                      int *err, int level) {
    SeparationCall c;
    c.ctx = &mip.ctx;
    c.ws = &ws;
    c.scratch = &scratch;
    c.work = &work;
    c.stats = &stats;
    c.x = mip.ctx.relax.snapshot.x.data();
    c.bound_cands = &cand;
    c.round_cuts = round_cuts;
    c.reserved_cuts = reserved;
    c.room = room;
    c.reserve = reserve;
    c.cut_level = level;
    c.sep_tol = 1e-3;
    c.agg_tol = 1e-3;
    c.dispatch_count = dispatch;
    c.err = err;
    c.min_tol = 0.0055625;
    c.dispatch_flag = 1;
    c.no_time_budget = 1;
    return c;
  }

  // The round loop's record at the root's settings.
  CutRoundLoop loop(int level, int max_passes) {
    CutRoundLoop l;
    l.stats = &stats;
    l.ws = &ws;
    l.work = &work;
    l.scratch = &scratch;
    l.bound_cands = &cand;
    l.counts.room = 200;
    l.max_passes = max_passes;
    l.cut_level = level;
    l.tableau_ok = 1;
    l.max_nonimp = 3;
    l.in_tree = mip.ctx.cuts.cut_node_depth > 0;
    l.start_time = tstamp_now();
    l.round_limit = 50;
    return l;
  }
};

#endif
