// The root structure cut pass (see root_structure_cuts.h).
//
// The pass hands each structure row to the generator of its family with a tolerance that every
// pair or column passes: at the root all the cuts a row proves go in at once, and the re-solve
// decides which of them bind; those that stay slack leave the pool again. The generators prove
// each cut from the row over the current bounds, so no cut depends on the point.
#include "mip/tree/root_structure_cuts.h"
#include "mip/heuristics/heuristic_family.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "dispatch/basis_install.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/gap_test.h"
#include "mip/context/progress_log.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/bound_candidates.h"
#include "mip/cuts/disagg_special_rows.h"
#include "mip/cuts/implied_bound_cuts.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/structure_row_cuts.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/cut_resolve.h"
#include "mipdata/bb_records.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

constexpr double kPassTolerance = 0.000055625;
// A tolerance every pair or column passes: the generators then offer every cut their row proves.
constexpr double kEveryCut = -1e30;
constexpr double kInfinity = 1e30;
constexpr int kProgressStructurePass = 207;
constexpr int kStatusStopped = 2016;
constexpr int kStatusTimeLimit = 2017;
constexpr int kStatusInterrupted = 2023;

// Rows of one binary among other columns, which give one-binary cuts (class 21 is not given by
// the classification and so never listed).
bool is_one_binary_class(int cls) {
  return cls == kRowOneBinaryMixed || cls == kRowMixed || cls == kRowIntegerManyContinuous;
}

// Basis statuses of the columns and of the rows the model's basis covers.
struct Statuses {
  std::vector<int> cols, rows;
};

// The model's basis now into *b; false when it keeps none or memory ran out.
bool read_basis(MipBnbContext *ctx, Statuses *b) {
  if (ctx->structure.nonlinear) return false;
  try {
    b->cols.resize(static_cast<size_t>(ctx->lpdata.col_count));
    b->rows.resize(static_cast<size_t>(basis_row_count(ctx->model)));
  } catch (const std::bad_alloc &) {
    return false;
  }
  return query_basis(ctx->model, b->cols.data(), b->rows.data()) == 0;
}

// Two statuses agree when both are basic (a basic status's value names no position) or equal.
bool same_status(int a, int b) {
  return (a >= 0 && b >= 0) || a == b;
}

// The state of one call.
struct Pass {
  MipBnbContext *ctx = nullptr;
  RootStructureCall *call = nullptr;
  SeparationWorkspace *ws = nullptr;
  SeparationScratch *scratch = nullptr;
  const double *x = nullptr;
  int pool_start = 0;
  int cuts = 0;  // the counter every generator of the pass stores through
  int result = 0;
  Statuses saved;  // the basis before the pass
  Statuses start;  // the saved basis with the statuses moved for the disaggregation cuts
  bool has_basis = false;
};

// Before the re-solve: when the statuses of the columns or the model rows differ from the start
// (the basis the point came from, moved for the disaggregation cuts), they are set to it; the
// new cut rows keep their statuses.
void restore_saved_basis(Pass *p) {
  Statuses now;
  if (!p->has_basis || !read_basis(p->ctx, &now)) return;
  const size_t m = static_cast<size_t>(p->ctx->lpdata.row_count);
  const Statuses &start = p->start;
  if (now.rows.size() < m || start.rows.size() < m) return;
  const auto start_rows_end = start.rows.begin() + static_cast<std::ptrdiff_t>(m);
  if (std::equal(start.cols.begin(), start.cols.end(), now.cols.begin(), same_status) &&
      std::equal(start.rows.begin(), start_rows_end, now.rows.begin(), same_status))
    return;
  std::copy(start.cols.begin(), start.cols.end(), now.cols.begin());
  std::copy(start.rows.begin(), start_rows_end, now.rows.begin());
  load_install_basis(p->ctx->model, now.cols.data(), now.rows.data());
}

constexpr int kAtLower = -1, kAtUpper = -2;

bool is_basic(int status) {
  return status >= 0;
}

// The one binary y among the free columns of switch row `row` and og, its coefficient in the row
// read as a <= row; -1 when the row has none or several.
int switch_binary(const StructureRowCuts &c, int row, double *og) {
  const SparseMatrix *rows = c.ctx->lpdata.row_matrix;
  const double sign = c.ctx->lpdata.row_sense[row] < 0 ? -1.0 : 1.0;
  int y = -1;
  for (int e = rows->start[row]; e < rows->start[row + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (bnb_int_index(c.ctx, j) < 0 || c.lower[j] != 0 || c.upper[j] != 1) continue;
    if (y >= 0) return -1;
    y = j;
    *og = sign * rows->value[e];
  }
  return y;
}

// The switched column of each pool cut from `first` on: its column other than y.
std::vector<int> cut_columns(MipBnbContext *ctx, int first, int y) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  std::vector<int> xs;
  for (int k = first; k < count; ++k) {
    int length = 0, *cols = nullptr;
    cutpool_get_cut(ctx->model, k, nullptr, nullptr, nullptr, &length, &cols, nullptr, nullptr);
    for (int e = 0; e < length; ++e)
      if (cols[e] != y) xs.push_back(cols[e]);
  }
  return xs;
}

// The rows read over the workspace's bounds and residual right-hand sides, with tolerance tol.
StructureRowCuts row_cuts(Pass *p, double tol) {
  StructureRowCuts c;
  c.ctx = p->ctx;
  c.lower = p->ws->lower;
  c.upper = p->ws->upper;
  c.row_rhs = p->ws->row_rhs;
  c.x = p->x;
  c.scratch = p->scratch;
  c.room = p->call->room;
  c.cut_count = &p->cuts;
  c.tol = tol;
  return c;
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

// Plant-location cuts of the facility rows.
void facility_cuts(Pass *p) {
  const StructureRowCuts c = row_cuts(p, kEveryCut);
  for (StructureRow &fr : p->call->rows->facility_rows) {
    if (fr.cuts < 0 || !structure_facility_class(mip_row_class(p->ctx, fr.row))) continue;
    fr.cuts = structure_facility_row_cuts(c, fr.row);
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

// Disaggregation cuts x_j <= u_j l of the rows in which one binary switches the others; the
// start of the re-solve moves for them.
void disagg_row_cuts(Pass *p) {
  const StructureRowCuts c = row_cuts(p, kEveryCut);
  for (StructureRow &dr : p->call->rows->disagg_rows) {
    if (dr.cuts < 0 || !structure_switch_row(c, dr.row)) continue;
    int first = 0;
    cutpool_get_status(p->ctx->model, &first, nullptr);
    dr.cuts = structure_switch_row_cuts(c, dr.row);
    p->call->stats->disagg_cuts += dr.cuts;
    double og = 0;
    const int y = switch_binary(c, dr.row, &og);
    if (dr.cuts > 0 && p->has_basis && y >= 0)
      divbandb_disagg_cut_statuses(p->ctx, y, og, cut_columns(p->ctx, first, y), &p->start.cols,
                                   &p->start.rows);
  }
}

// One-binary cuts of every row of one binary among other columns.
void one_binary_cuts(Pass *p) {
  const StructureRowCuts c = row_cuts(p, kPassTolerance);
  for (int r = 0; r < p->ctx->lpdata.row_count; ++r) {
    if (!is_one_binary_class(mip_row_class(p->ctx, r))) continue;
    p->call->stats->disagg_cuts += structure_one_binary_row_cuts(c, r, p->ctx->lpdata.col_count);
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
// them from the basis the pass began with.
void undo_cuts(Pass *p) {
  MipBnbContext *ctx = p->ctx;
  divbandb_delete_last_cuts(ctx, p->cuts);
  p->cuts = 0;
  if (p->has_basis && p->saved.rows.size() == static_cast<size_t>(basis_row_count(ctx->model)))
    load_install_basis(ctx->model, p->saved.cols.data(), p->saved.rows.data());
  const int status = divbandb_solve_cut_relaxation(ctx, 0);
  if (status == kRelaxOptimal || status == kRelaxBasicOptimal)
    bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
}

// The rounding heuristic on the new point; returns 0 or the incumbent update's error.
int round_new_point(MipBnbContext *ctx) {
  BbIpData &ip = ctx->ipdata;
  if (!heuristic_wanted(ctx, HeuristicId::kRounding, MipCallPlace::kRootCutRound) ||
      static_cast<int>(ip.int_fractional_list.size()) < ip.int_col_count)
    return 0;
  int fixed_fractional = 0;
  const int fractional = bbipdata_collect_fractional(
      &ip, ctx->relax.snapshot.x.data(), ip.int_fractional_list.data(), nullptr, &fixed_fractional,
      ctx->settings.inttol, ctx->settings.rel_int_tol);
  if (fractional == 0) return 0;
  HeuristicCall call;
  call.num_candidates = fractional;
  call.max_hard = kRoundingEffortNodes;
  return heuristic_run(ctx, HeuristicId::kRounding, MipCallPlace::kRootCutRound, call);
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
  structure_clear_used_marks(ctx);
  const bool muted = ctx->settings.light_submip();
  if (ctx->settings.print_level > 1 && !muted && ctx->model->log_cb) {
    const int rc = bandb_progress_log(ctx, 0, ctx->settings.timlim, kProgressStructurePass);
    if (rc != 0) p->result = rc;
  }
}

}  // namespace

int divbandb_root_structure_cuts(MipBnbContext *ctx, RootStructureCall *call) {
  Pass p;
  p.ctx = ctx;
  p.call = call;
  p.ws = call->ws;
  p.scratch = call->scratch;
  p.x = ctx->relax.snapshot.x.data();
  call->bound_cands->bound_count = 0;
  cutpool_get_status(ctx->model, &p.pool_start, nullptr);
  call->stop = call->pass_cuts = call->slack_removed = 0;
  std::fill(p.ws->row_used, p.ws->row_used + ctx->lpdata.row_count, 0);
  if (!pass_wanted(p)) return 0;
  p.has_basis = read_basis(ctx, &p.saved);
  p.start = p.saved;
  if (const int rc = separate(&p); rc != 0) return rc;
  if (p.cuts == 0 && call->bound_cands->bound_count == 0) return 0;
  p.result = bandb_grow_work_arrays(ctx);
  if (call->bound_cands->bound_count > 0) {
    std::vector<int> probe(ctx->lpdata.col_count + 1);
    if (divbandb_apply_bound_candidates(ctx, call->bound_cands, p.ws->row_rhs, probe.data()) == -1) {
      call->stop = 1;
      call->lp_status = kRelaxInfeasible;
      return p.result;
    }
  }
  structure_clear_used_marks(ctx);
  restore_saved_basis(&p);
  const int rc = resolve(&p);
  call->pass_cuts = p.cuts;
  if (rc == 0 && call->stop != 1 && p.cuts > 0) count_pass(&p);
  return rc != 0 ? rc : p.result;
}

int divbandb_disagg_cut_statuses(const MipBnbContext *ctx, int y, double og,
                                 const std::vector<int> &xs, std::vector<int> *cols,
                                 std::vector<int> *rows) {
  const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
  if (static_cast<size_t>(y) >= n || cols->size() < n) return 0;
  const int opening = og < 0 ? kAtUpper : kAtLower;
  const BbColumnEntries entries = bblpdata_column_entries(&ctx->lpdata, y);
  int &ys = (*cols)[y];
  if (!is_basic(ys)) {
    if (ys == opening || (ys != kAtLower && ys != kAtUpper)) return 0;
    ys = opening;
    return 1;
  }
  if (entries.count == 1) {
    const size_t r = static_cast<size_t>(entries.rows[0]);
    if (r >= rows->size() || is_basic((*rows)[r])) return 0;
    (*rows)[r] = 0;
    ys = opening;
    return 2;
  }
  int moved = 0;
  const double *lower = ctx->model->lower;
  for (int x : xs) {
    if (static_cast<size_t>(x) >= n || (*cols)[x] != kAtUpper || !(lower[x] > -kInfinity)) continue;
    const size_t cls_at = static_cast<size_t>(x);
    const int cls = cls_at < ctx->lpdata.col_class.size() ? ctx->lpdata.col_class[cls_at] : 0;
    if (bblpdata_column_entries(&ctx->lpdata, x).count != 1 && cls != kColLockedUp &&
        cls != kColVbDownLock)
      continue;
    (*cols)[x] = kAtLower;
    ++moved;
  }
  return moved;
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
