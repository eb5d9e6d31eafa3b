// The root entry of the feasibility pump (see pump_driver.h).
#include "mip/heuristics/pump_driver.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/error_path.h"
#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "dispatch/basis_install.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/debug_solution.h"
#include "mip/context/gap_test.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/heuristics/heuristic_clock.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/incumbent_polish.h"
#include "mip/heuristics/objective_pump.h"
#include "mip/heuristics/pump_measures.h"
#include "mip/heuristics/pump_model_swaps.h"
#include "mip/heuristics/pump_round.h"
#include "mip/heuristics/pump_rounding.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

int pool_cut_count(SolverModel *model) {
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  return count;
}

bool is_unfixed(const BbIpData &ip, int p) {
  return ip.int_lower[p] != ip.int_upper[p];
}

bool movable_class(int cls) {
  return cls == kColLockedUp || cls == kColLockedDown || cls == kColRefinedUp ||
         cls == kColRefinedDown;
}

// Each unfixed integer column pushed from its fractional part toward the side it can move to.
void fractional_part_objective(const MipBnbContext *ctx, const double *point, double *objective) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (!is_unfixed(ip, p)) continue;
    const int j = ip.int_col_list[p];
    double whole = 0;
    const double f = std::modf(point[j], &whole);
    const int cls = bnbround_col_class(lp, j);
    if (cls == kColRefinedUp || cls == kColLockedUp) objective[j] -= f * lp.obj_sign;
    if (cls == kColRefinedDown || cls == kColLockedDown) objective[j] += (1 - f) * lp.obj_sign;
  }
}

// The orientation of a set-packing row: +1 for class 3, -1 for class 15, 0 for other rows.
int packing_sign(const BbLpData &lp, int r) {
  const auto cls = static_cast<unsigned char>(lp.row_class[r]);
  if (cls == kRowSetPacking) return 1;
  return cls == kRowSetPackingReversed ? -1 : 0;
}

// How far the entry (column j, coefficient a) of a packing row of orientation s is "on".
double packing_level(const double *point, int j, double a, int s) {
  return s * a >= 0 ? point[j] : 1 - point[j];
}

// An equality packing row: its leading member (the largest level, the first on ties) is pushed
// on when it is half on, every member below half off.
void equality_packing_terms(const MipBnbContext *ctx, const double *point, int r, int s,
                            double *objective) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const double g = ctx->lpdata.obj_sign * s;
  int lead = rm->start[r];
  double best = 0;
  for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
    const double e = packing_level(point, lmatrix_plain_index(rm->index[q]), rm->value[q], s);
    if (e > best) {
      best = e;
      lead = q;
    }
  }
  for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
    const int j = lmatrix_plain_index(rm->index[q]);
    if (bnb_int_index(ctx, j) < 0) continue;
    const double a = rm->value[q];
    const double e = packing_level(point, j, a, s);
    if (q == lead && e >= 0.5)
      objective[j] -= a * g;
    else if (e < 0.5)
      objective[j] += a * g;
  }
}

// An inequality row: a packing row pushes its members below half toward slack; another row
// pushes every integer column toward slack, scaled by its largest coefficient.
void inequality_terms(const MipBnbContext *ctx, const double *point, int r, double *objective) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  const int sigma = lp.row_sense[r];
  if (packing_sign(lp, r) != 0 && point) {
    for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
      const int j = lmatrix_plain_index(rm->index[q]);
      if (bnb_int_index(ctx, j) < 0) continue;
      if (packing_level(point, j, rm->value[q], sigma) < 0.5)
        objective[j] += rm->value[q] * lp.obj_sign * sigma;
    }
    return;
  }
  double scale = 1;
  for (int q = rm->start[r]; q < rm->start[r + 1]; ++q)
    scale = std::max(scale, std::fabs(rm->value[q]));
  for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
    const int j = lmatrix_plain_index(rm->index[q]);
    if (bnb_int_index(ctx, j) >= 0) objective[j] += rm->value[q] * sigma * lp.obj_sign / scale;
  }
}

void row_objective(const MipBnbContext *ctx, const double *point, double *objective) {
  const BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix) return;
  for (int r = 0; r < lp.row_count; ++r) {
    const auto cls = static_cast<unsigned char>(lp.row_class[r]);
    const int sigma = lp.row_sense[r];
    if (sigma == kSenseEqual) {
      const int s = packing_sign(lp, r);
      if (s != 0 && point) equality_packing_terms(ctx, point, r, s, objective);
      continue;
    }
    if (std::abs(sigma) != 1 || cls == kRowContinuous || cls == kRowContinuousUniform ||
        cls == kRowNonlinearTerms || (lp.row_flags[r] & kRowAlwaysSatisfiable))
      continue;
    inequality_terms(ctx, point, r, objective);
  }
}

void add_costs(const MipBnbContext *ctx, const double *costs, double *objective) {
  for (int j = 0; j < ctx->lpdata.col_count; ++j) objective[j] += costs[j];
}

// What the root pump changes in the working model for a while, given back on every exit: the
// objective cut it adds (deleted), the objective and constant (reloaded), the basis (reloaded
// when it could be saved).
class RootPumpScope {
 public:
  explicit RootPumpScope(MipBnbContext *ctx)
      : region_(ctx),
        ctx_(ctx),
        costs_(ctx->lpdata.col_count, 0.0),
        constant_(ctx->model->obj_const),
        col_list_(ctx->lpdata.col_count),
        pool_at_entry_(pool_cut_count(ctx->model)) {
    std::iota(col_list_.begin(), col_list_.end(), 0);
    if (const double *c = ctx->model->obj_coef) std::copy(c, c + costs_.size(), costs_.begin());
    col_status_.resize(ctx->lpdata.col_count);
    row_status_.resize(static_cast<size_t>(ctx->model->num_rows) + pool_at_entry_);
    basis_saved_ = query_basis(ctx->model, col_status_.data(), row_status_.data()) == 0;
  }
  ~RootPumpScope() {
    const int added = pool_cut_count(ctx_->model) - pool_at_entry_;
    if (added > 0) divbandb_delete_last_cuts(ctx_, added);
    restore_objective();
    if (basis_saved_) load_install_basis(ctx_->model, col_status_.data(), row_status_.data());
  }
  int restore_objective() const {
    return bnbheu_set_objective(ctx_, costs_.data(), col_list_.data(), constant_);
  }
  RootPumpScope(const RootPumpScope &) = delete;
  RootPumpScope &operator=(const RootPumpScope &) = delete;

  const double *costs() const { return costs_.data(); }
  const int *col_list() const { return col_list_.data(); }
  int pool_at_entry() const { return pool_at_entry_; }

 private:
  // Declared first, so that it ends after the destructor deleted the pump's rows.
  const MipDebugHeuristicRegion region_;
  MipBnbContext *ctx_;
  std::vector<double> costs_;
  double constant_;
  std::vector<int> col_list_, col_status_, row_status_;
  int pool_at_entry_;
  bool basis_saved_ = false;
};

// One round with `objective` loaded as it is; *outcome receives the round's result.
int start_round(MipBnbContext *ctx, const RootPumpScope &scope, RelaxationSnapshot *point,
                double *objective, double time_limit, int *outcome) {
  BnbWorkArrays &work = ctx->work;
  const int int_size = std::min(work.work_i_len, static_cast<int>(work.work_i.size()));
  const int dbl_size = std::min(work.work_d_len, static_cast<int>(work.work_d.size()));
  int warn = 0;
  return bnbheu_pump_round(ctx, point, nullptr, nullptr, nullptr, scope.costs(), objective, nullptr,
                           1.0, 1.0, 1.0, 0, 0, time_limit, int_size, dbl_size, work.work_i.data(),
                           work.work_d.data(), scope.col_list(), outcome, 0, nullptr, nullptr,
                           &warn);
}

// The distance of the point x from its rounding over the unfixed integer columns.
double rounding_distance(MipBnbContext *ctx, const double *x) {
  std::vector<double> rounded(ctx->ipdata.int_col_count);
  bnbheu_pump_round_point(ctx, x, rounded.data(), 1, 0.49999999, 0, nullptr, nullptr, nullptr);
  return bnbheu_integer_distance(ctx, x, rounded.data(), 1);
}

// Whether every unfixed integer column can be moved one way without breaking a row.
bool all_unfixed_movable(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int cls = bnbround_col_class(ctx->lpdata, ip.int_col_list[p]);
    if (is_unfixed(ip, p) && cls != kColLockedUp && cls != kColLockedDown) return false;
  }
  return true;
}

// The polish of a new incumbent under the model's own objective, in the context's work arrays.
int polish_new_incumbent(MipBnbContext *ctx, const RootPumpScope &scope, double time_limit) {
  ZK_CALL(scope.restore_objective());
  BnbWorkArrays &work = ctx->work;
  int flag = 0;
  return bnbheu_polish_incumbent(ctx, time_limit, 1, &flag, work.work_i.data(), work.work_d.data(),
                                 std::min(work.work_i_len, static_cast<int>(work.work_i.size())),
                                 std::min(work.work_d_len, static_cast<int>(work.work_d.size())));
}

// The cut sigma c x <= B + max(100, 5 |B|), B the best bound without the constant, which bounds
// an unbounded start objective. Returns 1 when it was added, 0 when there was nothing to add,
// or -1 when the work arrays could not grow for it (the cut is deleted again).
int add_unbounded_cut(MipBnbContext *ctx, const double *costs) {
  const BbLpData &lp = ctx->lpdata;
  const double b = ctx->bounds.best_bound - lp.obj_constant * lp.obj_sign;
  const double rhs = b + std::max(100.0, 5 * std::fabs(b));
  std::vector<int> cols;
  std::vector<double> coefs;
  for (int j = 0; j < lp.col_count; ++j) {
    if (costs[j] == 0) continue;
    cols.push_back(j);
    coefs.push_back(costs[j] * lp.obj_sign);
  }
  if (cols.empty()) return 0;
  int stored = 0;
  const MipDebugTentativeRows own(ctx);
  if (heuristic_add_cut(
          ctx, heuristic_cut(1, rhs, static_cast<int>(cols.size()), cols.data(), coefs.data(),
                             "OBJ", 1, ctx->settings.zero_tol, &stored)) != 1)
    return 0;
  if (bandb_grow_work_arrays(ctx) == 0) return 1;
  // The row-sized work arrays cannot hold the new row: the cut goes at once.
  divbandb_delete_last_cuts(ctx, 1);
  return -1;
}

}  // namespace

void bnbheu_pump_start_objective(const MipBnbContext *ctx, const double *point, double *objective,
                                 const double *costs, int *binary_mode) {
  *binary_mode = 0;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  std::fill(objective, objective + lp.col_count, 0.0);
  bool all_movable = true;
  for (int p = 0; p < ip.int_col_count && all_movable; ++p)
    all_movable = !is_unfixed(ip, p) || movable_class(bnbround_col_class(lp, ip.int_col_list[p]));
  if (all_movable && point) {
    *binary_mode = 1;
    fractional_part_objective(ctx, point, objective);
    if (costs) add_costs(ctx, costs, objective);
    return;
  }
  row_objective(ctx, point, objective);
  if (all_movable && costs) add_costs(ctx, costs, objective);
}

int bnbheu_root_pump(MipBnbContext *ctx, int *found, double time_limit, double soft_limit) {
  *found = 0;
  const BbLpData &lp = ctx->lpdata;
  // The round's relaxation works on the linear model only.
  if (lp.has_nonlinear || lp.cone_count > 0) return 0;
  if (ctx->relax.snapshot.x.size() < static_cast<size_t>(lp.col_count)) return 0;
  const HeuristicClock clock(ctx);
  const RootPumpScope scope(ctx);
  const double incumbent_at_entry = ctx->incumbent.incumbent_obj;
  std::vector<double> objective(lp.col_count);
  RelaxationSnapshot point;
  if (bnb_snapshot_create(&point, ctx->model->num_cols, ctx->model->num_rows, 0) != 0) return 0;
  const double *x = ctx->relax.snapshot.x.data();
  const double start_distance = rounding_distance(ctx, x);
  int binary_mode = 0;
  bnbheu_pump_start_objective(ctx, x, objective.data(), scope.costs(), &binary_mode);
  int outcome = kPumpRoundNothing;
  int rc = start_round(ctx, scope, &point, objective.data(), time_limit, &outcome);
  if (rc == 0 && outcome == kPumpRoundUnbounded) {
    const PumpCutRowsOn cut_rows(ctx->model);
    const int added = add_unbounded_cut(ctx, scope.costs());
    if (added < 0) rc = ZKERR_OUT_OF_MEMORY;
    if (added > 0) rc = start_round(ctx, scope, &point, objective.data(), time_limit, &outcome);
  }
  const bool measured = rc == 0 && outcome >= 0 && binary_mode == 0 && !all_unfixed_movable(ctx);
  const double round_distance = measured ? rounding_distance(ctx, point.x.data()) : 0;
  bool changed = ctx->incumbent.incumbent_obj != incumbent_at_entry;
  if (outcome > 0 || (ctx->outcome.mip_status == 3 && changed)) *found = 1;
  if (rc == 0 && changed) rc = polish_new_incumbent(ctx, scope, time_limit);
  // The objective pump takes over from a round whose point lies much closer to integrality than
  // the relaxation's.
  double gap = 0, aopt = 0;
  if (rc == 0 && outcome >= 0 && binary_mode == 0 &&
      bandb_gap_test(ctx, &gap, &aopt) == kGapContinue &&
      (round_distance > ctx->settings.feas_tol || ctx->outcome.mip_status != 3) &&
      start_distance > 2 * round_distance) {
    rc = scope.restore_objective();
    int flag = 0;
    if (rc == 0)
      rc = bnbheu_objective_pump(ctx, &flag, point.x.data(), time_limit, soft_limit,
                                 kObjectivePumpFromRoot, 0, 0, &clock.start());
    changed = ctx->incumbent.incumbent_obj != incumbent_at_entry;
    if (!*found && ctx->outcome.mip_status == 3 && changed) *found = 1;
  }
  bnb_snapshot_free(&point);
  return rc;
}

int bnbheu_root_pump_run(const MipView &view, HeuristicCall &call) {
  return bnbheu_root_pump(view.records, &call.result, call.time_limit, call.soft_limit);
}
