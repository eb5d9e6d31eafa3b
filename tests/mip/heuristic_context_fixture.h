// A branch-and-bound context set up on a small dense MIP, for the tests of the root fixing
// heuristics: an incumbent can be offered and a relaxation point set as the snapshot's, and the
// state a heuristic must give back (integer data, model bounds, parameters, cut pool) can be
// taken before and compared after the call. The rows can be classified as the solve does.
#ifndef TESTS_MIP_HEURISTIC_CONTEXT_FIXTURE_H
#define TESTS_MIP_HEURISTIC_CONTEXT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_params.h"
#include "mip/entry/mip_view_services.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/incumbent.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "model/cut_pool.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"

// What a heuristic that takes back its fixings leaves as it found: the integer bounds, the
// model's bounds, the MIP parameter block (as bytes) and the number of pool cuts.
struct HeuristicVisibleState {
  std::vector<int> int_lower, int_upper;
  std::vector<double> lower, upper;
  std::vector<unsigned char> params;
  int cuts = 0;
  bool operator==(const HeuristicVisibleState &o) const {
    return int_lower == o.int_lower && int_upper == o.int_upper && lower == o.lower &&
           upper == o.upper && params == o.params && cuts == o.cuts;
  }
};

// What a progress callback finds of the search's model while the sub-MIP runs: its bounds,
// column types and row senses in every call, against those it had when the sub-MIP started.
struct SearchModelWatch {
  const SolverModel *search = nullptr;
  std::vector<double> bounds;
  std::string col_types, row_types;
  int calls = 0, changed = 0;
  // The column types and row senses of the sub-MIP's own model in the last call that heard from
  // one of the search model's size (a presolved one may be smaller).
  std::string sub_col_types, sub_row_types;

  static std::vector<double> bounds_of(const SolverModel *m) {
    std::vector<double> b(m->lower, m->lower + m->num_cols);
    b.insert(b.end(), m->upper, m->upper + m->num_cols);
    return b;
  }
  void take(const SolverModel *m) {
    search = m;
    bounds = bounds_of(m);
    col_types.assign(m->var_types, m->var_types + m->num_cols);
    row_types.assign(m->con_types, m->con_types + m->num_rows);
  }
  bool same() const {
    return bounds_of(search) == bounds &&
           col_types == std::string(search->var_types, search->var_types + search->num_cols) &&
           row_types == std::string(search->con_types, search->con_types + search->num_rows);
  }
};

// The callback gets the caller's handle; the sub-MIP's own model answers through it.
inline int watch_the_search_model(SolverModel *handed, int, void *data) {
  auto *w = static_cast<SearchModelWatch *>(data);
  const SolverModel *sub = routine_answering_model(handed);
  ++w->calls;
  w->changed += !w->same();
  if (sub != w->search && sub->num_cols == w->search->num_cols &&
      sub->num_rows >= w->search->num_rows) {
    w->sub_col_types.assign(sub->var_types, sub->var_types + sub->num_cols);
    w->sub_row_types.assign(sub->con_types, sub->con_types + w->search->num_rows);
  }
  return 0;
}

struct HeuristicContextRun : ModelFixture {
  SearchContext ctx;
  DenseLp lp;

  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  void start(const DenseLp &dense) {
    bandb_free_context(&ctx);
    ctx = SearchContext();
    lp = dense;
    fresh();
    load_dense_lp(model, lp);
    if (!model->mip_solution) {
      ASSERT_EQ(model_alloc_mipsolution(model), 0);
    }
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
  }
  // Classifies the rows over the context's integer data, as the solve does before its root.
  void classify_rows() {
    BbLpData &d = ctx.lpdata;
    std::vector<double> work(ctx.node.row_rhs.size() + 1);
    ASSERT_EQ(bblpdata_reset_rows(&d, model, work.data(), 0, ctx.node.col_lower.data(),
                                  ctx.node.col_upper.data(), ctx.ipdata.int_map.data(),
                                  ctx.ipdata.int_lower.data(), ctx.ipdata.int_upper.data()),
              1);
    BbRowClassInput in;
    in.model = model;
    in.int_map = ctx.ipdata.int_map.data();
    in.int_lower = ctx.ipdata.int_lower.data();
    in.int_upper = ctx.ipdata.int_upper.data();
    std::vector<double> bound_work(2 * static_cast<size_t>(d.col_count));
    in.bound_work = bound_work.data();
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&d, d.row_class.data(), in, &out), 0);
  }
  double objective_of(const std::vector<double> &x) const {
    double objective = 0;
    for (size_t j = 0; j < lp.costs.size(); ++j) objective += lp.costs[j] * x[j];
    return objective;
  }
  void offer(const std::vector<double> &x) {
    int error = 0;
    bandb_new_incumbent(&ctx, x.data(), objective_of(x), -1, 0, 0, 0, -1.0, &error, kFoundAtRoot);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(ctx.outcome.mip_status, 3);
  }
  void set_relaxation(const std::vector<double> &x) { ctx.relax.snapshot.x = x; }
  // Fixes every other integer column at its value in x, in the integer data and the model; the
  // bounds before go to saved_lb / saved_ub, the fixed ones to *lower / *upper.
  void fix_every_other_at(const std::vector<double> &x, std::vector<double> *lower,
                          std::vector<double> *upper) {
    BbIpData &ip = ctx.ipdata;
    saved_lb = ip.int_lower;
    saved_ub = ip.int_upper;
    *lower = lp.lower;
    *upper = lp.upper;
    for (int p = 0; p < ip.int_col_count; p += 2) {
      const int j = ip.int_col_list[p];
      const int v = static_cast<int>(x[j]);
      bblpdata_int_lower_changed(&ctx.lpdata, j, ip.int_lower[p], v);
      bblpdata_int_upper_changed(&ctx.lpdata, j, ip.int_upper[p], v);
      ip.int_lower[p] = ip.int_upper[p] = v;
      (*lower)[j] = (*upper)[j] = v;
    }
    std::vector<int> iw(ip.int_col_count);
    std::vector<double> dw(ip.int_col_count);
    ASSERT_EQ(
        bnbheu_restore_integer_bounds(&ctx, saved_lb.data(), saved_ub.data(), ip.int_lower.data(),
                                      ip.int_upper.data(), iw.data(), dw.data()),
        0);
  }
  // Takes the fixings back, in the model one bound at a time.
  void take_back_fixings() {
    BbIpData &ip = ctx.ipdata;
    ASSERT_EQ(bnbheu_restore_integer_bounds(&ctx, ip.int_lower.data(), ip.int_upper.data(),
                                            saved_lb.data(), saved_ub.data(), nullptr, nullptr),
              0);
  }
  std::vector<int> saved_lb, saved_ub;
  HeuristicVisibleState visible_state() {
    HeuristicVisibleState s;
    s.int_lower = ctx.ipdata.int_lower;
    s.int_upper = ctx.ipdata.int_upper;
    s.lower.assign(model->lower, model->lower + model->num_cols);
    s.upper.assign(model->upper, model->upper + model->num_cols);
    s.params.resize(sizeof(MipParamBlock));
    std::memcpy(s.params.data(), model->mip_params, sizeof(MipParamBlock));
    cutpool_get_status(model, &s.cuts, nullptr);
    return s;
  }
  // The incumbent's objective in the minimising sense of the enumeration.
  double incumbent_min_objective() const { return ctx.incumbent.incumbent_user_obj * lp.sense; }
  std::vector<double> incumbent_point() const {
    const MipSolution *mip = model->mip_solution;
    return std::vector<double>(mip->x, mip->x + lp.costs.size());
  }
};

#endif
