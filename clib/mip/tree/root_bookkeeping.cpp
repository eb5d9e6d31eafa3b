// Root relaxation and bound bookkeeping (see root_bookkeeping.h).
#include "mip/tree/root_bookkeeping.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/log_format.h"
#include "mip/context/progress_log.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_structure.h"
#include "mip/tree/tree_search_support.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/row_classes.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/modify.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Turns the result of a relaxation solve at the root into search state, and repeats fixing,
// preprocessing and solving there until a pass brings nothing new. Each solve status goes through
// bandb_relaxation_outcome, which for a usable status fills the relaxation snapshot and updates
// the best bound; the root loop then reads that snapshot for fractional columns, for a possible
// incumbent and for the test against tightened bounds. Two sets of bounds are in play: ctx->node
// holds the ones the search works with, while ctx->lpdata keeps the copies that
// bandb_restore_model writes back. The bound relaxation is separate from the loop and loosens the
// model only where a switch row already does the limiting.
constexpr double kInfinity = 1e30;
constexpr int kStatusOptimal = 1;
constexpr int kStatusInfeasible = 3;
constexpr int kColVbDownLockClass = 14;
constexpr int kColNoRelax = 0x8;

// Factor between the model's own objective direction and the internal one, in which smaller is
// better. The root loop compares incumbent_obj with snapshot.obj times this factor, so a value
// that skips it is wrong for one of the two directions.
double sign(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_sign;
}

void log_line(const MipBnbContext *ctx, const std::string &text) {
  if (ctx->settings.print_level > 1 && !ctx->settings.is_submip && ctx->model->log_cb)
    model_forward_log_line(ctx->model, text.c_str());
}

// Status 3 means an incumbent in a search that is still open. bandb_settle_root moves it to 4,
// after which this answers false although the solution is still there.
bool has_incumbent(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status == 3;
}

double print_multiplier(const MipBnbContext *ctx) {
  double mul = 1;
  model_get_double_param(ctx->model, ZK_DPARAM_OBJPRINTMUL, &mul);
  return mul;
}

// The relaxation point of a solved root: bound and, at the root, the structure analysis.
int take_solved(MipBnbContext *ctx, int root, int *error) {
  *error = bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
  // The model is put back here already, so the caller that sees kOutcomeRestored has only to
  // leave.
  if (*error) {
    bandb_restore_model(ctx);
    return kOutcomeRestored;
  }
  // Set only after the snapshot was filled, so a failed fill does not mark the relaxation as
  // valid.
  ctx->relax.relax_valid = 1;
  if (root)
    log_line(ctx, "\nInitial continuous objective: " +
                      log_fixed(ctx->relax.snapshot.obj * print_multiplier(ctx)) + "\n");
  *error = bandb_update_best_bound(ctx, ctx->relax.snapshot.obj * sign(ctx),
                                   ctx->relax.snapshot.x.data(), ctx->settings.timlim, 1, 0);
  if (root) {
    *error = bandb_analyze_root_structure(ctx);
    return *error ? kOutcomeSettled : kOutcomeUsable;
  }
  return *error ? kOutcomeSettled : kOutcomeUsable;
}

}  // namespace

// Ends the search with a proof: with an incumbent it is optimal, without one the problem is
// infeasible. The branch is chosen from mip_status, which is then overwritten, so this may run
// only once; a second call would find 4 instead of 3 and report infeasible.
void bandb_settle_root(MipBnbContext *ctx) {
  MipSolution *mip = ctx->model->mip_solution;
  if (has_incumbent(ctx)) {
    ctx->outcome.mip_status = 4;
    mip->status = kStatusOptimal;
    // The bound is made equal to the incumbent's objective, which closes the gap. It is stored in
    // the internal direction but published in the model's own.
    ctx->bounds.best_bound = mip->obj * sign(ctx);
    bandb_publish_best_bound(ctx, mip->obj);
  } else {
    ctx->outcome.mip_status = 2;
    mip->status = kStatusInfeasible;
  }
  ctx->outcome.end_reason = kEndFinished;
}

// Moves the best bound up once the remaining problem is proved empty: nothing better than the
// incumbent, or else than the cutoff, can exist. With neither of them the bound stays as it is and
// 0 is returned.
int bandb_close_on_infeasible(MipBnbContext *ctx) {
  if (has_incumbent(ctx))
    return bandb_update_best_bound(ctx, ctx->incumbent.incumbent_user_obj * sign(ctx), nullptr, -1,
                                   0, 0);
  // The maximum keeps the bound from falling. When minimizing with bound 90 and cutoff 100 it
  // becomes 100; with bound 105 it stays 105.
  if (ctx->incumbent.usecutoffobj > 0)
    return bandb_update_best_bound(
        ctx, std::max(ctx->bounds.best_bound, ctx->incumbent.cutoffobj * sign(ctx)), nullptr, -1, 0,
        0);
  return 0;
}

// Tells whether bounds tightened since the last solve cut off its point, with c as the allowance.
// With c = 1e-6, a column at 0.4 whose upper bound has become 0 gives true, while one at 1 whose
// lower bound has become 1 does not.
bool bandb_point_outside_bounds(const MipBnbContext *ctx, double c) {
  const std::vector<double> &x = ctx->relax.snapshot.x;
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (x[j] < ctx->node.col_lower[j] - c || x[j] > ctx->node.col_upper[j] + c) return true;
  return false;
}

namespace {

int column_length(const SparseMatrix *a, int j) {
  return a->start[j + 1] - a->start[j];
}

// Judged by the node's current bounds, not by the declared type: a general integer column
// tightened to 0..1 counts, a binary that is already fixed does not.
bool is_binary_now(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  return p >= 0 && ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1;
}

// Raises the bound in the model and in the local copy, so that a later row with the same column
// sees the new value and does not raise it again. The node's bound is not touched here, and the
// callers go on measuring against it. Returns 1 only when the model took the change.
int raise_model_upper(MipBnbContext *ctx, std::vector<double> &model_upper, int j, double v) {
  model_upper[j] = v;
  return modify_upper_bounds(ctx->model, 1, &j, &v) == 0 ? 1 : 0;
}

// The two-entry rule of bandb_relax_linked_bounds for row i.
int linked_pair(MipBnbContext *ctx, int mode, int i, std::vector<double> &model_upper,
                std::vector<char> &marked, std::vector<int> &pairs) {
  // Reads the row as t*bin + u*other against b, where f is the limit on the other column at bin =
  // 0 and g the limit at bin = 1. For x - 10y <= 0 with y binary and x <= 10: t = -10, u = 1, b =
  // 0, so f = 0 and g = 10. The upper bound 10 covers both limits, so the row alone already
  // implies it and the bound can be loosened without admitting new points.
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix;
  const int e0 = rows->start[i];
  if (rows->start[i + 1] - e0 != 2 || lp.row_sense[i] == kSenseFree) return 0;
  const int c0 = lmatrix_plain_index(rows->index[e0]);
  const int c1 = lmatrix_plain_index(rows->index[e0 + 1]);
  if (ctx->node.col_lower[c0] == ctx->node.col_upper[c0] ||
      ctx->node.col_lower[c1] == ctx->node.col_upper[c1])
    return 0;
  const bool i0 = bnb_int_index(ctx, c0) >= 0, i1 = bnb_int_index(ctx, c1) >= 0;
  const int p1 = bnb_int_index(ctx, c1);
  // The second column is the switch when it is the only integer one, or when both are integer and
  // its stored bounds are 0 and 1; of two binaries the second is therefore taken. Otherwise the
  // first is tried, and the is_binary_now test below drops the row if that one is no switch. p1
  // may be negative, so it is used as an index only after i1 holds.
  const bool second_binary =
      i1 && (!i0 || (ctx->ipdata.int_lower[p1] == 0 && ctx->ipdata.int_upper[p1] == 1));
  const int bin = second_binary ? c1 : c0, other = second_binary ? c0 : c1;
  const double t = rows->value[second_binary ? e0 + 1 : e0];
  const double u = rows->value[second_binary ? e0 : e0 + 1];
  if (!is_binary_now(ctx, bin)) return 0;
  const double at = std::fabs(t), au = std::fabs(u);
  // Both coefficients must have a moderate size, because f and g come from divisions by u.
  if (at < 1e-5 || at > 1e8 || au < 1e-5 || au > 1e8) return 0;
  if (lp.row_sense[i] * u <= 0) return 0;
  const double b = lp.rhs.empty() ? ctx->node.row_rhs[i] : lp.rhs[i];
  const double f = b / u, g = (b - t) / u, top = ctx->node.col_upper[other];
  const double z = ctx->settings.zero_tol, s = sign(ctx);
  // Stays 0 for a column without an objective entry, which passes the later test that raising the
  // switch does not improve the objective.
  double cost = 0;
  for (int k = 0; k < lp.obj_count; ++k)
    if (lp.obj_index[k] == bin) cost = lp.obj_value[k];
  const bool vb_class = !lp.col_class.empty() && lp.col_class[bin] == kColVbDownLockClass;
  const bool covers = top >= f - z && top >= g - z;
  // Mode 0 changes nothing here. It only collects the switches, each one once through marked, and
  // bandb_relax_linked_bounds handles their rows after the scan.
  if (mode == 0) {
    if (vb_class && s * cost > -z && top < 1e28 && covers && !marked[bin]) {
      marked[bin] = 1;
      pairs.push_back(bin);
    }
    return 0;
  }
  const bool other_int = bnb_int_index(ctx, other) >= 0;
  if (top < 1e28 && vb_class && s * cost > -z && covers && other_int) {
    // A model bound clearly above the node's has been raised before, so repeated calls do not push
    // it up step by step.
    if (model_upper[other] < top + 1e-5) return raise_model_upper(ctx, model_upper, other, top + 1);
    return 0;
  }
  const bool continuous_free = !other_int && !(lp.col_flags[other] & kColNoRelax);
  // The room is one percent of the bound but at least 1: an upper bound of 500 becomes 505, one of
  // 50 becomes 51.
  if (top > 0 && top < kInfinity && covers && continuous_free && model_upper[other] < top + 1e-5)
    return raise_model_upper(ctx, model_upper, other, top + std::max(top / 100, 1.0));
  return 0;
}

// The class-27 rule: the continuous members of a weak switch row get room above their bounds.
int weak_switch_row(MipBnbContext *ctx, int i, std::vector<double> &model_upper) {
  // The first entry that is binary now serves as the switch, and e is its coefficient. A row
  // without such an entry is left alone.
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix;
  int first = -1;
  for (int e = rows->start[i]; e < rows->start[i + 1] && first < 0; ++e)
    if (is_binary_now(ctx, lmatrix_plain_index(rows->index[e]))) first = e;
  if (first < 0) return 0;
  const double e = rows->value[first], f = lp.row_sense[i] * e;
  const double b = lp.rhs.empty() ? ctx->node.row_rhs[i] : lp.rhs[i], z = ctx->settings.zero_tol;
  // Accepts the two forms in which one value of the switch leaves a right-hand side of zero for
  // the rest: x - 10y <= 0 (coefficient -10, b = 0, off at y = 0) and x + 10y <= 10 (coefficient
  // equal to b, off at y = 1).
  if (!((f <= 0 && std::fabs(b) < z) || (f > 0 && std::fabs(b - f) < z))) return 0;
  int changed = 0;
  for (int k = rows->start[i]; k < rows->start[i + 1]; ++k) {
    const int j = lmatrix_plain_index(rows->index[k]);
    if (k == first || bnb_int_index(ctx, j) >= 0 || ctx->node.col_lower[j] != 0) continue;
    const double top = ctx->node.col_upper[j];
    // A bound tighter than the row's own limit has to stay, since raising it would admit new
    // points. In 2x - 10y <= 0 the row gives x <= 5, so an upper bound of 3 is skipped and one of
    // 5 goes on.
    if (top <= z || top + z < std::fabs(e) / std::fabs(rows->value[k])) continue;
    if (model_upper[j] > top + 1e-5) continue;
    // Below 10000 the bound gets one percent of room, at least 1; from 10000 on it is dropped
    // altogether.
    changed |= raise_model_upper(ctx, model_upper, j,
                                 top < 10000 ? top + std::max(top / 100, 1.0) : kInfinity);
  }
  return changed;
}

// Puts back the caller's bounds, right-hand sides and row types from the data's copies.
int restore_copies(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  // Without complete copies of the bounds there is nothing to write back, which counts as success.
  if (static_cast<int>(lp.lower.size()) < n || static_cast<int>(lp.upper.size()) < n) return 0;
  std::vector<int> cols, rows;
  try {
    cols.resize(static_cast<size_t>(n));
    rows.resize(static_cast<size_t>(m));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  for (int j = 0; j < n; ++j) cols[j] = j;
  for (int i = 0; i < m; ++i) rows[i] = i;
  int rc = n > 0 ? modify_lower_bounds(ctx->model, n, cols.data(), lp.lower.data()) : 0;
  if (!rc && n > 0) rc = modify_upper_bounds(ctx->model, n, cols.data(), lp.upper.data());
  // Right-hand sides and row types are written only when their copies cover all rows. The first
  // call that fails stops the later ones, and its code is returned.
  if (!rc && m > 0 && static_cast<int>(lp.rhs.size()) >= m)
    rc = modify_rhs(ctx->model, m, rows.data(), lp.rhs.data());
  if (!rc && m > 0 && static_cast<int>(lp.row_type.size()) >= m)
    rc = modify_constraint_types(ctx->model, m, rows.data(), lp.row_type.data());
  return rc;
}

}  // namespace

// Maps a solve status to what the caller may do next. Usable means that the snapshot and the bound
// are filled and work can go on; settled means that it ends here with the model left as it stands;
// restored means that it ends and bandb_restore_model has already run. *error is independent of
// this: an infeasible relaxation is settled with error 0, a user interrupt is settled with an
// error.
int bandb_relaxation_outcome(MipBnbContext *ctx, int status, int root, int *error) {
  *error = 0;
  switch (status) {
    case kRelaxOptimal:
    case kRelaxBasicOptimal:
    case kRelaxUnreliable:
      return take_solved(ctx, root, error);
    case kRelaxInfeasible:
    case kRelaxCutOff:
      // Only the initial 0 is replaced. A status of 3 must survive, because an infeasible or
      // cut-off relaxation then proves the incumbent and does not make the problem infeasible.
      if (ctx->outcome.mip_status == 0) ctx->outcome.mip_status = 2;
      ctx->outcome.end_reason = kEndFinished;
      return kOutcomeSettled;
    case kRelaxUnbounded:
      ctx->outcome.mip_status = 1;
      ctx->outcome.end_reason = kEndFinished;
      return kOutcomeSettled;
    case kRelaxFailed:
      ctx->outcome.end_reason = kEndNumerics;
      log_line(ctx, root ? "Solver failed at the root node.\n" : "\nBENIGN on the top. \n");
      return kOutcomeSettled;
    case 25:
      bandb_restore_model(ctx);
      *error = ZKERR_INTERNAL_ERROR;
      return kOutcomeRestored;
    case kRelaxNotConvex:
      ctx->outcome.end_reason = kEndNotConvex;
      log_line(ctx, "Solver found root node not Convex (use NLP solver).\n");
      return kOutcomeSettled;
    case kRelaxMethodUnsuitable:
      log_line(ctx, "Given topopt solver can not be used on given problem.\n");
      ctx->outcome.end_reason = kEndMethod;
      *error = ZKERR_UNKNOWN_SOLVER;
      return kOutcomeSettled;
    case ZKERR_OUT_OF_MEMORY:
      bandb_restore_model(ctx);
      *error = ZKERR_OUT_OF_MEMORY;
      return kOutcomeRestored;
    case ZKERR_ITERATION_LIMIT:
      ctx->outcome.end_reason = kEndIterations;
      bandb_restore_model(ctx);
      *error = ZKERR_ITERATION_LIMIT;
      return kOutcomeRestored;
    case ZKERR_TIME_LIMIT:
      ctx->outcome.end_reason = kEndLimit;
      bandb_restore_model(ctx);
      *error = ZKERR_TIME_LIMIT;
      return kOutcomeRestored;
    case ZKERR_USER_INTERRUPT:
      ctx->outcome.end_reason = kEndInterrupt;
      *error = ZKERR_USER_INTERRUPT;
      return kOutcomeSettled;
    default:
      *error = ZKERR_INTERNAL_ERROR;
      return kOutcomeSettled;
  }
}

// Best objective value, in the model's own direction, when columns with equal entries in a and b
// are held at that value and the others may move within the node's bounds. Minimizing 3x - 2y with
// x = 4 in both and y in 0..5 gives 12 - 10 = 2: the negative coefficient takes the upper bound.
double bandb_objective_bound(const MipBnbContext *ctx, const double *a, const double *b) {
  const BbLpData &lp = ctx->lpdata;
  const double s = sign(ctx);
  double sum = 0;
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    const double c = lp.obj_value[k];
    if (a[j] == b[j]) {
      sum += c * a[j];
    } else if (std::fabs(c) > ctx->settings.zero_tol) {
      if (s * c < 0)
        sum += c * ctx->node.col_upper[j];
      else if (ctx->node.col_lower[j] > -kInfinity)
        sum += c * ctx->node.col_lower[j];
    }
  }
  return sum;
}

// Mode 1 raises upper bounds that switch rows already imply; mode 0 turns tight rows of the
// collected switches back into inequalities. Returns 1 when something changed, so that the caller
// can tell the relaxation is out of date. This is optional work: a failed allocation or query just
// gives 0.
int bandb_relax_linked_bounds(MipBnbContext *ctx, int mode) {
  BbLpData &lp = ctx->lpdata;
  if (lp.has_nonlinear || !lp.row_matrix || lp.col_count <= 0) return 0;
  const int n = lp.col_count, m = lp.row_count;
  std::vector<double> model_upper;
  std::vector<char> marked;
  std::vector<int> pairs;
  try {
    model_upper.resize(static_cast<size_t>(n));
    marked.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  // The starting point must be the model's present bounds and not the node's, since the difference
  // between them shows which columns already have room.
  if (query_lp_data(ctx->model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, model_upper.data()))
    return 0;
  int result = 0;
  for (int i = 0; i < m; ++i) {
    result |= linked_pair(ctx, mode, i, model_upper, marked, pairs);
    // The class is compared as an unsigned byte, so that a stored value does not turn negative on
    // the way.
    if (mode == 1 && static_cast<unsigned char>(lp.row_class[i]) == kRowBinarySwitchWeak)
      result |= weak_switch_row(ctx, i, model_upper);
  }
  if (mode != 0 || !lp.col_matrix) return result;
  const SparseMatrix *cols = lp.col_matrix;
  for (const int bin : pairs) {
    for (int e = cols->start[bin]; e < cols->start[bin] + column_length(cols, bin); ++e) {
      int i = cols->index[e];
      if (i < 0 || i >= m || !(lp.row_flags[i] & kRowTight)) continue;
      // Flag and row type change together: the root loop finds tight rows by this flag, so a row
      // that is an inequality again must not keep it.
      lp.row_flags[i] &= ~kRowTight;
      const char type = lp.row_sense[i] == kSenseGreater ? 'G' : 'L';
      if (lp.row_sense[i] == kSenseGreater || lp.row_sense[i] == kSenseLess)
        modify_constraint_types(ctx->model, 1, &i, &type);
      result = 1;
    }
  }
  return result;
}

// All three steps run even when an earlier one fails, so that as much as possible of the model is
// put back; the first error is the one returned.
int bandb_restore_model(MipBnbContext *ctx) {
  int rc = restore_copies(ctx);
  const int zeros_rc = bandb_put_back_explicit_zeros(ctx);
  if (rc == 0) rc = zeros_rc;
  int changed = 0;
  const int rc2 = bandb_rows_from_equality(ctx, &changed);
  return rc ? rc : rc2;
}

// Returns 0 when the search should go on into the tree and 1 when the root ends it, with the
// reason in *error or end_reason. extra_passes counts the passes after the first: with 2, up to
// three are made.
int bandb_root_node_loop(MipBnbContext *ctx, int extra_passes, int first_time, int changed,
                         int *error) {
  *error = 0;
  const int m = ctx->lpdata.row_count;
  const double c = std::min(1e-6, ctx->settings.feas_tol);
  // Node fixing needs a cutoff or an incumbent; the rounding of a pass may give the first one.
  const auto fixing = [ctx] { return ctx->incumbent.usecutoffobj > 0 || has_incumbent(ctx); };
  int no_more_fixing = 0, last = 0;
  for (int pass = 0;; ++pass) {
    int fresh = 0, changes = 0, first_tight = m;
    if (pass == 0 && first_time) {
      if (fixing())
        last = propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootRelaxation, 0,
                                   error);
      if (*error) return 1;
      // Node fixing ran against a cutoff or an incumbent, so a negative result means nothing
      // better is left. An incumbent is thereby optimal; with a cutoff alone the problem counts as
      // infeasible.
      if (last < 0) {
        bandb_settle_root(ctx);
        return 1;
      }
      // first_tight keeps the value m when no row is tight. A tight row found here rules out the
      // early return below.
      for (int i = 0; i < m && first_tight == m; ++i)
        if (ctx->lpdata.row_flags[i] & kRowTight) first_tight = i;
      // Each step runs only while the one before reported 0, so last keeps the first result that
      // is not zero.
      if (last == 0)
        last = propagator_run_mode(ctx, PropagatorId::kRootProbing, MipCallPlace::kRootRelaxation,
                                   0, error);
      if (*error) return 1;
      if (last == 0 && ctx->settings.root_tightening) {
        last = propagator_run_mode(ctx, PropagatorId::kRootTightening,
                                   MipCallPlace::kRootRelaxation, 0, error);
        if (*error) return 1;
      }
    }
    // A heuristic sub-MIP skips node preprocessing; that says nothing about feasibility.
    if (!ctx->settings.light_submip()) {
      PropagatorCall pre;
      pre.pass = pass;
      pre.first_pass = pass == 0 ? 1 : 0;
      *error =
          propagator_run(ctx, PropagatorId::kNodePreprocess, MipCallPlace::kRootRelaxation, pre);
      if (*error) return 1;
      changes = pre.outcome.changes;
      if (pre.outcome.status != -1) fresh = 1;
      // In the first pass one change is enough to probe again; later passes need more than 10
      // processed as well, so that small gains do not pay for another probing.
      if (changes != 0 && (pre.outcome.processed > 10 || pass == 0)) {
        last = propagator_run_mode(ctx, PropagatorId::kRootProbing, MipCallPlace::kRootRelaxation,
                                   0, error);
        if (*error) return 1;
        if (last != 0) fresh = 0;
      }
    }
    if (last == -1 || changes == -1) {
      *error = bandb_close_on_infeasible(ctx);
      ctx->outcome.end_reason = kEndFinished;
      return 1;
    }
    // Nothing has changed since the last solve, so its result still stands and no new one is made.
    if (last == 0 && first_tight == m && !changed && !fresh && changes == 0) return 0;
    int status = 0;
    // Runs a second time only after a fixing that cut off the point. That sets no_more_fixing,
    // which is never cleared, so such a repeat happens at most once in the whole call.
    for (;;) {
      const PackedTimeStamp t0 = tstamp_now();
      if (!fresh) {
        const int kind = ctx->settings.is_submip ? kRelaxCallTree : kRelaxCallRoot;
        int below = 0;
        bandb_solve_relaxation(ctx, &status, ctx->settings.timlim, -1, kind,
                               ctx->work.work_i.data(), 0, &below, 0, bandb_current_bound(ctx), 1);
      }
      const PackedTimeStamp t1 = tstamp_now();
      const int outcome = bandb_relaxation_outcome(ctx, status, 0, error);
      // The outcome of a failed solve carries no error of its own. Without this line it would pass
      // for an infeasible relaxation below, and the bound would be closed without a proof.
      if (status == kRelaxFailed && *error == 0) *error = ZKERR_NUMERIC_INSTABILITY;
      if (outcome == kOutcomeRestored) return 1;
      if (outcome == kOutcomeSettled) {
        if (*error) return 1;
        *error = bandb_close_on_infeasible(ctx);
        ctx->outcome.end_reason = kEndFinished;
        return 1;
      }
      // Keeps the next pass from returning early at the test above, unless its own probing
      // overwrites the value with 0.
      last = 1;
      // An unreliable point is not used for an incumbent, rounding or fixing; the tree takes over
      // from it.
      if (status != kRelaxOptimal && status != kRelaxBasicOptimal) break;
      std::vector<int> &list = ctx->ipdata.int_fractional_list;
      int fractional = 0, fixed_fractional = 0;
      if (static_cast<int>(list.size()) >= ctx->ipdata.int_col_count)
        fractional = bbipdata_collect_fractional(&ctx->ipdata, ctx->relax.snapshot.x.data(),
                                                 list.data(), nullptr, &fixed_fractional,
                                                 ctx->settings.inttol, ctx->settings.rel_int_tol);
      // An integral point settles the root only when the candidate check takes it: one whose
      // integers within the tolerance break a row proves nothing, and the tree goes on with it.
      if (fractional == 0 && ctx->incumbent.incumbent_obj > ctx->relax.snapshot.obj * sign(ctx) &&
          bandb_verdict_takes(bandb_search_verdict(ctx, ctx->relax.snapshot.x.data()))) {
        int offered_error = 0;
        bandb_new_incumbent(ctx, ctx->relax.snapshot.x.data(), ctx->relax.snapshot.obj, -1, 1, 0, 0,
                            ctx->settings.timlim, &offered_error, kFoundAtRoot);
        *error = offered_error;
        // The accepted point attains the relaxation's own optimum, so no other can beat it. Status
        // 3 confirms that it really became the incumbent.
        if (ctx->outcome.mip_status == 3) bandb_settle_root(ctx);
        ctx->outcome.end_reason = kEndFinished;
        return 1;
      }
      if (fractional > 0 &&
          heuristic_wanted(ctx, HeuristicId::kRounding, MipCallPlace::kRootCutRound)) {
        HeuristicCall call;
        call.num_candidates = fractional;
        call.max_hard = kRoundingEffortNodes;
        *error = heuristic_run(ctx, HeuristicId::kRounding, MipCallPlace::kRootCutRound, call);
        if (*error) return 1;
      }
      const PackedTimeStamp took = tstamp_diff(&t1, &t0);
      // Stops once a solve costs more than half of the first root relaxation. If that took 400
      // centiseconds, a solve of 200 goes on and one of 201 returns.
      if (2 * tstamp_centiseconds(took) > tstamp_centiseconds(ctx->relax.root_relax_time)) return 0;
      if (fixing() && pass <= 10 && !no_more_fixing) {
        const int fixed = propagator_run_mode(ctx, PropagatorId::kNodeFixing,
                                              MipCallPlace::kRootRelaxation, 0, error);
        if (*error) return 1;
        if (fixed < 0) {
          ctx->outcome.end_reason = kEndFinished;
          return 1;
        }
        // Fixings count as changes, so they can bring on another pass even when preprocessing
        // found nothing.
        changes = std::max(changes, fixed);
        // A point still inside the tightened bounds remains the optimum and needs no new solve.
        // Otherwise fresh = 0 makes the repeated round solve again.
        if (fixed > 0 && bandb_point_outside_bounds(ctx, c)) {
          fresh = 0;
          no_more_fixing = 1;
          continue;
        }
      }
      break;
    }
    // Another pass is worth its cost only when this one changed something and the allowance is not
    // used up.
    if (*error || changes == 0 || pass + 1 > extra_passes) return 0;
    if ((status != kRelaxOptimal && status != kRelaxBasicOptimal) || no_more_fixing) return 0;
  }
}
