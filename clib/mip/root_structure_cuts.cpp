// The root structure cut pass (see root_structure_cuts.h).
//
// The pass hands each structure row to the generator of its family with a tolerance that every
// pair or column passes: at the root all the cuts a row proves go in at once, and the re-solve
// decides which of them bind; those that stay slack leave the pool again. The generators prove
// each cut from the row over the current bounds, so no cut depends on the point.
#include "mip/root_structure_cuts.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/bnb_context.h"
#include "mip/bnb_services.h"
#include "mip/bound_candidates.h"
#include "mip/context_rows.h"
#include "mip/cut_resolve.h"
#include "mip/cut_round_loop.h"
#include "mip/cut_statistics.h"
#include "mip/disagg_cuts.h"
#include "mip/disagg_special_rows.h"
#include "mip/implied_bound_cuts.h"
#include "mip/one_binary_cuts.h"
#include "mip/plant_location_cuts.h"
#include "mip/progress_log.h"
#include "mip/relax_solve.h"
#include "mip/relaxation_snapshot.h"
#include "mip/rounding_driver.h"
#include "mip/separation_dispatcher.h"
#include "mip/separation_workspace.h"
#include "mip/tree_search_support.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "presolve/bb_records.h"
#include "presolve/bbipdata.h"

namespace {

constexpr double kPassTolerance = 0.000055625;
// A tolerance every pair or column passes: the generators then offer every cut their row proves.
constexpr double kEveryCut = -1e30;
constexpr double kZeroRhs = 1e-10;
constexpr int kProgressStructurePass = 207;
constexpr int kStatusStopped = 2016;
constexpr int kStatusTimeLimit = 2017;
constexpr int kStatusInterrupted = 2023;

bool is_disagg_class(int cls) {
  return cls == kRowBinarySwitch || cls == kRowBinarySwitchTight || cls == kRowBinarySwitchWeak;
}

bool is_facility_class(int cls) {
  return cls == kRowOddBinaryForcing || cls == kRowOddBinaryForcingReversed;
}

// Rows of one binary among other columns, which give one-binary cuts (class 21 is not given by
// the classification and so never listed).
bool is_one_binary_class(int cls) {
  return cls == kRowOneBinaryMixed || cls == kRowMixed || cls == kRowIntegerManyContinuous;
}

bool is_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j) {
  return bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1;
}

// The state of one call.
struct Pass {
  MipBnbContext *ctx;
  RootStructureCall *call;
  SeparationWorkspace *ws;
  SeparationScratch *scratch;
  const double *x;
  int pool_start = 0;
  int cuts = 0;  // the counter every generator of the pass stores through
  int result = 0;
};

// The row's entries on columns that are not fixed, times `sign`, into the scratch's row arrays;
// *rhs the residual right-hand side times `sign`. Returns the number of entries.
int reduced_row(const Pass &p, int r, double sign, double *rhs) {
  const SparseMatrix *rows = p.ctx->lpdata.row_matrix;
  int len = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (p.ws->lower[j] == p.ws->upper[j]) continue;
    p.scratch->row_cols[len] = j;
    p.scratch->row_coefs[len++] = sign * rows->value[e];
  }
  *rhs = sign * p.ws->row_rhs[r];
  return len;
}

double row_sign(const MipBnbContext *ctx, int r) {
  return ctx->lpdata.row_sense[r] < 0 ? -1.0 : 1.0;
}

bool any_usable_upper_link(const MipBnbContext *ctx, const SeparationWorkspace *ws) {
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (ws->vub_link[j] > 0 && !(ws->col_marks[j] & kColMarkScaledBound)) return true;
  return false;
}

bool pass_wanted(const Pass &p) {
  const MipBnbContext *ctx = p.ctx;
  const RootStructureCall *c = p.call;
  if (ctx->ipdata.int_col_count == 0) return false;
  if (!(c->cut_level & (kCutBitStructureRows | kCutBitDisaggregation))) return false;
  if (c->rows->facility_count == 0 && c->rows->disagg_count == 0 &&
      !any_usable_upper_link(ctx, p.ws))
    return false;
  return !bbipdata_is_integral(&ctx->ipdata, p.x, ctx->settings.inttol, ctx->settings.rel_int_tol,
                               nullptr);
}

void clear_used_marks(MipBnbContext *ctx) {
  std::vector<int> &flags = ctx->lpdata.col_flags;
  for (int j = 0; j < ctx->lpdata.col_count && j < static_cast<int>(flags.size()); ++j)
    flags[j] &= ~kColOneBinaryUsed;
}

// Plant-location cuts of the facility rows: an equation is read in the orientation its class
// gives (class 26 reversed).
void facility_cuts(Pass *p) {
  MipBnbContext *ctx = p->ctx;
  for (StructureRow &fr : p->call->rows->facility_rows) {
    const int cls = mip_row_class(ctx, fr.row);
    if (fr.cuts < 0 || !is_facility_class(cls)) continue;
    const int sense = ctx->lpdata.row_sense[fr.row];
    const int direction = sense == kSenseEqual ? (cls == kRowOddBinaryForcingReversed ? -1 : 1)
                                               : (sense < 0 ? -1 : 1);
    double rhs = 0;
    const int len = reduced_row(*p, fr.row, 1.0, &rhs);
    const int before = p->cuts;
    divbandb_plant_location_cuts(ctx, p->call->room, len, p->scratch->row_cols.data(),
                                 p->scratch->row_coefs.data(), rhs, p->x, &p->cuts, kEveryCut,
                                 direction);
    fr.cuts = p->cuts - before;
    p->call->stats->planloc_cuts += fr.cuts;
  }
}

// The implied-bound pass over the workspace's listed rows and, with `special`, the special-row
// disaggregation. Returns 0 or the pass's stop code.
int implied_bound_passes(Pass *p, int mode, bool special) {
  MipBnbContext *ctx = p->ctx;
  SeparationWorkspace *ws = p->ws;
  ImpliedBoundCall ib;
  ib.ctx = ctx;
  ib.stats = p->call->stats;
  ib.cut_count = &p->cuts;
  ib.max_cuts = p->call->room;
  ib.lower = ws->lower;
  ib.upper = ws->upper;
  ib.x = p->x;
  ib.min_violation = kPassTolerance;
  ib.margin = kPassTolerance;
  ib.cut_level = p->call->cut_level;
  int status = 0;
  const int listed = ws->special_rows_a + ws->special_rows_b + ws->special_rows_c;
  cutgen_implied_bound_pass(ib, ws, 0, listed, mode, &status);
  if (status != 0 || !special) return status;
  divbandb_disagg_special_rows(ctx, ws, nullptr, 0, ctx->lpdata.row_count, p->call->room, p->x,
                               kPassTolerance, p->call->stats, &p->cuts, p->scratch->special, 1);
  return 0;
}

// Disaggregation cuts x_j <= u_j l of the rows in which one binary switches the others.
void disagg_row_cuts(Pass *p) {
  MipBnbContext *ctx = p->ctx;
  for (StructureRow &dr : p->call->rows->disagg_rows) {
    const int cls = mip_row_class(ctx, dr.row);
    const bool zero_rhs =
        cls == kRowOneBinaryTight && std::fabs(p->ws->row_rhs[dr.row]) < ctx->settings.zero_tol;
    if (dr.cuts < 0 || !(is_disagg_class(cls) || zero_rhs)) continue;
    double rhs = 0;
    const int len = reduced_row(*p, dr.row, row_sign(ctx, dr.row), &rhs);
    const int before = p->cuts;
    divbandb_disagg_row_cut(ctx, p->call->room, len, p->scratch->row_cols.data(),
                            p->scratch->row_coefs.data(), rhs, p->x, p->ws->lower, p->ws->upper,
                            nullptr, &p->cuts, kEveryCut, 1);
    dr.cuts = p->cuts - before;
    p->call->stats->disagg_cuts += dr.cuts;
  }
}

// One-binary cuts of every row of one binary among other columns.
void one_binary_cuts(Pass *p) {
  MipBnbContext *ctx = p->ctx;
  SeparationScratch *s = p->scratch;
  for (int r = 0; r < ctx->lpdata.row_count; ++r) {
    if (!is_one_binary_class(mip_row_class(ctx, r))) continue;
    double rhs = 0;
    const int len = reduced_row(*p, r, row_sign(ctx, r), &rhs);
    const bool binary = std::any_of(s->row_cols.begin(), s->row_cols.begin() + len,
                                    [&](int j) { return is_binary(ctx, p->ws, j); });
    if (!binary) continue;
    const int before = p->cuts;
    divbandb_onebin_cut(ctx, len, s->row_cols.data(), s->row_coefs.data(), s->cut_coefs.data(), rhs,
                        1, p->ws->lower, p->ws->upper, p->x, kPassTolerance, &p->cuts,
                        p->call->room, s->int_list.data(), static_cast<int>(s->int_list.size()),
                        s->records.data(), static_cast<int>(s->records.size()));
    p->call->stats->disagg_cuts += p->cuts - before;
  }
}

// The cuts of every family; returns 0 or the stop code of an implied-bound pass.
int separate(Pass *p) {
  const int level = p->call->cut_level;
  if (level & kCutBitStructureRows) facility_cuts(p);
  if (!(level & kCutBitDisaggregation)) return 0;
  if (const int rc = implied_bound_passes(p, 2, true); rc != 0) return rc;
  disagg_row_cuts(p);
  one_binary_cuts(p);
  return implied_bound_passes(p, kImpliedBoundModeUnchecked, false);
}

void take_counts(RootStructureCall *c, const CutRoundCounts &k) {
  c->cuts_added = k.active_cuts;
  c->reserved_used = k.reserved_used;
  c->room = k.room;
  c->reserve = k.reserve;
}

// The pass's cuts taken out again after a failed re-solve, and the relaxation solved without
// them.
void undo_cuts(Pass *p) {
  MipBnbContext *ctx = p->ctx;
  divbandb_delete_last_cuts(ctx, p->cuts);
  p->cuts = 0;
  const int status = divbandb_solve_cut_relaxation(ctx, 0);
  if (status == kRelaxOptimal || status == kRelaxBasicOptimal)
    bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
}

// The rounding heuristic on the new point; returns 0 or the incumbent update's error.
int round_new_point(MipBnbContext *ctx) {
  BbIpData &ip = ctx->ipdata;
  if (!bnbround_wanted(ctx) || static_cast<int>(ip.int_fractional_list.size()) < ip.int_col_count)
    return 0;
  int fixed_fractional = 0, found = 0;
  const int fractional = bbipdata_collect_fractional(
      &ip, ctx->relax.snapshot.x.data(), ip.int_fractional_list.data(), nullptr, &fixed_fractional,
      ctx->settings.inttol, ctx->settings.rel_int_tol);
  if (fractional == 0) return 0;
  return ctx->heuristics.round_relaxation(ctx, fractional, kRoundingEffortNodes, &found);
}

// The slack cuts of the pass leave the pool; the caller's counters get them back.
void drop_slack_cuts(Pass *p, int reserved) {
  RootStructureCall *c = p->call;
  const int removed = divbandb_drop_slack_structure_cuts(
      p->ctx, p->pool_start, p->ctx->relax.snapshot.x.data(), p->ctx->cuts.bound_round_tol);
  c->slack_removed = removed;
  p->cuts -= removed;
  c->cuts_added -= removed;
  c->room += removed;
  const int back = std::min(removed, reserved);
  c->reserved_used -= back;
  c->reserve = std::min(c->reserve + back, c->room);
}

// The re-solve with the pass's cuts and what follows it. Returns the pass's result.
int resolve(Pass *p) {
  MipBnbContext *ctx = p->ctx;
  RootStructureCall *c = p->call;
  CutRoundCounts k;
  k.round_cuts = p->cuts;
  k.reserved_cuts = c->reserve > 0 ? p->cuts : 0;
  k.active_cuts = c->cuts_added;
  k.reserved_used = c->reserved_used;
  k.room = c->room;
  k.reserve = c->reserve;
  ResolveAfterCuts r;
  r.counts = &k;
  r.ws = p->ws;
  r.bound_cands = c->bound_cands;
  r.stats = c->stats;
  r.log_on = 1;
  r.implied_ok = 1;
  const int rc = divbandb_resolve_after_cuts(ctx, &r);
  const int s = r.status;
  if (s == kStatusStopped || s == kStatusTimeLimit || s == kStatusInterrupted) {
    take_counts(c, k);
    c->lp_status = s;
    return s;
  }
  if (s == kRelaxInfeasible || s == kRelaxCutOff) {
    // The cuts stay; the re-solve has counted them only when a later solve of its settle steps
    // found the node infeasible.
    if (k.active_cuts == c->cuts_added) {
      k.active_cuts += k.round_cuts;
      k.room -= k.round_cuts;
    }
    take_counts(c, k);
    c->stop = 1;
    return p->result;
  }
  if (s != kRelaxOptimal && s != kRelaxBasicOptimal && s != kRelaxUnreliable) {
    undo_cuts(p);
    return p->result;
  }
  take_counts(c, k);
  p->cuts = k.round_cuts;
  if (s != kRelaxUnreliable) c->lp_status = r.lp_status;
  if (rc != 0) return rc;
  if (r.stop) {
    c->stop = 1;
    return p->result;
  }
  if (c->heu_level != 0) {
    if (const int error = round_new_point(ctx); error != 0) return error;
  }
  if (bandb_user_tolerance_met(ctx)) c->stop = 2;
  if (p->cuts > 0) drop_slack_cuts(p, k.reserved_cuts);
  return p->result;
}

void count_pass(Pass *p) {
  MipBnbContext *ctx = p->ctx;
  ctx->cuts.cut_rounds += 1;
  clear_used_marks(ctx);
  const bool muted = ctx->settings.is_submip && ctx->settings.submip_mode <= 1;
  if (ctx->settings.print_level > 1 && !muted && ctx->model->log_cb) {
    const int rc = bandb_progress_log(ctx, 0, ctx->settings.timlim, kProgressStructurePass);
    if (rc != 0) p->result = rc;
  }
}

}  // namespace

int cutpool_build_special_row_list(StructureRowList *list, const MipBnbContext *ctx) {
  *list = StructureRowList{};
  try {
    for (int r = 0; r < ctx->lpdata.row_count; ++r) {
      const int cls = mip_row_class(ctx, r);
      const bool zero_rhs = cls == kRowOneBinaryTight && std::fabs(ctx->model->rhs[r]) < kZeroRhs;
      if (is_facility_class(cls)) {
        list->facility_rows.push_back({r, 0});
      } else if (is_disagg_class(cls) || zero_rhs) {
        list->disagg_rows.push_back({r, 0});
      } else if (cls == kRowOneBinaryMixed || cls == kRowOneBinaryTight) {
        list->other_rows.push_back(r);
      }
    }
  } catch (const std::bad_alloc &) {
    *list = StructureRowList{};
    return 2001;
  }
  list->facility_count = static_cast<int>(list->facility_rows.size());
  list->disagg_count = static_cast<int>(list->disagg_rows.size());
  list->other_count = static_cast<int>(list->other_rows.size());
  return 0;
}

int divbandb_root_structure_cuts(MipBnbContext *ctx, RootStructureCall *call) {
  Pass p{ctx, call, call->ws, call->scratch, ctx->relax.snapshot.x.data()};
  call->bound_cands->bound_count = 0;
  cutpool_get_status(ctx->model, &p.pool_start, nullptr);
  call->stop = call->pass_cuts = call->slack_removed = 0;
  std::fill(p.ws->row_used, p.ws->row_used + ctx->lpdata.row_count, 0);
  if (!pass_wanted(p)) return 0;
  if (const int rc = separate(&p); rc != 0) return rc;
  if (p.cuts == 0 && call->bound_cands->bound_count == 0) return 0;
  p.result = bandb_grow_work_arrays(ctx);
  if (call->bound_cands->bound_count > 0) {
    std::vector<int> probe(ctx->lpdata.col_count + 1);
    if (divbandb_apply_bound_candidates(ctx, call->bound_cands, p.ws->row_rhs, probe.data()) < 0) {
      call->stop = 1;
      call->lp_status = kRelaxInfeasible;
      return p.result;
    }
  }
  clear_used_marks(ctx);
  const int rc = resolve(&p);
  call->pass_cuts = p.cuts;
  if (rc == 0 && call->stop != 1 && p.cuts > 0) count_pass(&p);
  return rc != 0 ? rc : p.result;
}

int divbandb_drop_slack_structure_cuts(MipBnbContext *ctx, int first, const double *point,
                                       double tolerance) {
  const int limit = ctx->lpdata.row_count + ctx->lpdata.col_count;
  std::vector<CutSlack> records(limit + 1);
  int count = 0;
  cutpool_find_slack_cuts(ctx->model, point, ctx->model->lower, ctx->model->upper,
                          ctx->cuts.cut_node_depth, records.data(), &count, limit, tolerance, 1);
  std::vector<int> index;
  for (int i = 0; i < count; ++i)
    if (records[i].cut >= first) index.push_back(records[i].cut);
  if (index.empty()) return 0;
  if (cutpool_delete_cuts(ctx->model, static_cast<int>(index.size()), index.data()) != 0) return 0;
  const int status = divbandb_solve_cut_relaxation(ctx, 0);
  if (status == kRelaxOptimal || status == kRelaxBasicOptimal)
    bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
  return static_cast<int>(index.size());
}
