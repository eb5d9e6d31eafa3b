// The feasibility pump's round (see pump_round.h).
#include "mip/heuristics/pump_round.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "mip/blocks/independent_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/context/candidate_check.h"
#include "mip/context/mip_view.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/sets_rewrite.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/pump_cuts.h"
#include "mip/heuristics/pump_model_swaps.h"
#include "mip/heuristics/pump_repair.h"
#include "mip/heuristics/rounding_driver.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bbipdata.h"
#include "mippresolve/point_checks.h"
#include "model/cut_pool.h"
#include "model/modify.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr double kPumpOptTol = 1e-7;
constexpr int kRoundingEffort = 100;

// The relaxation settings of a pump solve, given back when the round leaves. The pump solves by
// its own method (the pump method, else the primal simplex), which the method choice reads only
// under the tree's rules: the pumps run at the root, where the root's rules would solve the
// distance objective by the root's method and leave a pump method that is set without effect.
// With none set, a round at the root keeps the root's method: primal rounds from a barrier root
// cost air04 and air05 their solves within a minute, where the root's method solves them.
class PumpSolveSettings {
 public:
  explicit PumpSolveSettings(MipBnbContext *ctx)
      : ctx_(ctx),
        reopt_(ctx->relax.reopt),
        solve_phase_(ctx->relax.solve_phase),
        lp_opt_tol_(ctx->settings.lp_opt_tol),
        request_opt_tol_(ctx->relax.request.opt_tol) {
    if (!ctx->structure.nonlinear)
      ctx->relax.reopt = ctx->settings.fp_opt_method != 0 ? ctx->settings.fp_opt_method : 1;
    if (ctx->settings.fp_opt_method != 0 &&
        (solve_phase_ == kSolvePhaseRootFirst || solve_phase_ == kSolvePhaseRootResolve))
      ctx->relax.solve_phase = kSolvePhaseTree;
    ctx->settings.lp_opt_tol = kPumpOptTol;
    ctx->relax.request.opt_tol = kPumpOptTol;
  }
  ~PumpSolveSettings() {
    ctx_->relax.reopt = reopt_;
    ctx_->relax.solve_phase = solve_phase_;
    ctx_->settings.lp_opt_tol = lp_opt_tol_;
    ctx_->relax.request.opt_tol = request_opt_tol_;
  }
  PumpSolveSettings(const PumpSolveSettings &) = delete;
  PumpSolveSettings &operator=(const PumpSolveSettings &) = delete;

 private:
  MipBnbContext *ctx_;
  int reopt_, solve_phase_;
  double lp_opt_tol_, request_opt_tol_;
};

int int_value(double r) {
  return static_cast<int>(
      std::clamp(std::round(r), double{kIntMinusInfinity}, double{kIntPlusInfinity}));
}

double lower_of(int l) {
  return l <= kIntLowerInfinite ? -kStoredInfinity : l;
}

// The auxiliary column's upper bound for rounded value r over lower bound l.
double aux_upper(int r, int l) {
  return l <= kIntLowerInfinite ? kStoredInfinity : static_cast<double>(r) - l;
}

int set_lower(SolverModel *model, int j, double value) {
  return modify_lower_bounds(model, 1, &j, &value);
}

int set_upper(SolverModel *model, int j, double value) {
  return modify_upper_bounds(model, 1, &j, &value);
}

// Appends the auxiliary column of integer column j: the negated entries of j, cost 0, bounds
// [0, upper].
int add_aux_column(MipBnbContext *ctx, const PumpAuxColumns &aux, int j, double upper,
                   double *scratch_costs, int *scratch_rows) {
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    scratch_rows[e] = col.row(e);
    scratch_costs[e] = -col.values[e];
  }
  const int begins[2] = {0, col.count};
  const double zero = 0;
  return aux.edits->add_cols(ctx->model, 1, "C", nullptr, begins, nullptr, scratch_costs,
                             scratch_rows, &zero, &zero, &upper);
}

// The relaxation status as the round's outcome; false for the statuses that go on.
bool ends_round(int status, int *result) {
  switch (status) {
    case kRelaxOptimal:
    case kRelaxBasicOptimal:
    case kRelaxUnreliable:
      return false;
    case kRelaxInfeasible:
    case kRelaxCutOff:
    case kRelaxFailed:
    case kRelaxNotConvex:
      *result = kPumpRoundInfeasible;
      return true;
    case kRelaxUnbounded:
      *result = kPumpRoundUnbounded;
      return true;
    case ZKERR_TIME_LIMIT:
      *result = kPumpRoundTimeLimit;
      return true;
    default:
      *result = kPumpRoundFailed;
      return true;
  }
}

bool is_error_status(int status) {
  return status == ZKERR_OUT_OF_MEMORY || status == ZKERR_ITERATION_LIMIT ||
         status == ZKERR_USER_INTERRUPT;
}

// Widens the objective cut by the auxiliary columns made since it was last widened: the cut holds
// sigma c_j on integer column j, so its auxiliary column takes -sigma c_j and the cut measures the
// effective value x_j - x_a, in either sense.
int widen_objective_cut(MipBnbContext *ctx, PumpCutInfo *cut, const PumpAuxColumns &aux,
                        const double *costs, int *int_work, double *dbl_work) {
  const BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.col_count;
  int added = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (aux.state[p] == kAuxNone || aux.entries[p].column - n < cut->aux_in_cut) continue;
    const int j = ip.int_col_list[p];
    if (std::fabs(costs[j]) <= ctx->settings.zero_tol) continue;
    int_work[added] = aux.entries[p].column;
    dbl_work[added++] = -ctx->lpdata.obj_sign * costs[j];
  }
  cut->aux_in_cut = aux.count;
  if (added == 0) return 0;
  int cuts = 0;
  cutpool_get_status(ctx->model, &cuts, nullptr);
  std::vector<int> extra(cuts, 0);
  extra[cut->objective_cut] = added;
  ZK_CALL(cutpool_extend_rows(ctx->model, extra.data()));
  const PumpCutRow row = bnbheu_read_objective_cut(ctx->model, *cut);
  // The row rebuilt: its structural entries first, then its auxiliary ones and the new ones.
  std::vector<int> row_cols;
  std::vector<double> row_coefs;
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < row.length; ++k) {
      if (row.coefs[k] == 0 || (row.cols[k] < n) != (pass == 0)) continue;
      row_cols.push_back(row.cols[k]);
      row_coefs.push_back(row.coefs[k]);
    }
  row_cols.insert(row_cols.end(), int_work, int_work + added);
  row_coefs.insert(row_coefs.end(), dbl_work, dbl_work + added);
  cutpool_replace_cut(ctx->model, cut->objective_cut, static_cast<int>(row_cols.size()), row.rhs,
                      row_cols.data(), row_coefs.data(), row.sense, row.type);
  return 0;
}

// Loads the distance objective (and, in general mode, the costs of the active auxiliary
// columns).
int load_objective(MipBnbContext *ctx, const double *dist_costs, const int *col_list,
                   double constant, const PumpAuxColumns *aux) {
  ZK_CALL(bnbheu_set_objective(ctx, dist_costs, col_list, constant));
  if (!aux || aux->count == 0) return 0;
  std::vector<int> cols;
  std::vector<double> values;
  for (size_t p = 0; p < aux->state.size(); ++p) {
    if (aux->state[p] < kAuxActive) continue;
    cols.push_back(aux->entries[p].column);
    values.push_back(aux->entries[p].cost);
  }
  if (cols.empty()) return 0;
  return modify_objective(ctx->model, static_cast<int>(cols.size()), cols.data(), values.data());
}

// Reads the relaxation point into `point`, sized for the model as it stands. In general mode
// every integer column with an active auxiliary column takes its effective value, and the lower
// bounds the auxiliary step raised go back to the integer bounds.
int read_point(MipBnbContext *ctx, RelaxationSnapshot *point, const PumpAuxColumns *aux) {
  const SolverModel *m = ctx->model;
  if (point->x.size() < static_cast<size_t>(m->num_cols)) point->x.resize(m->num_cols);
  if (point->slack.size() < static_cast<size_t>(m->num_rows)) point->slack.resize(m->num_rows);
  int rc = bnb_snapshot_fill(point, ctx, 0, nullptr);
  if (!aux) return rc;
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (aux->state[p] == kAuxActive) point->x[j] -= point->x[aux->entries[p].column];
    if (aux->state[p] == kAuxNone) continue;
    const int err = set_lower(ctx->model, j, lower_of(ip.int_lower[p]));
    if (rc == 0) rc = err;
  }
  return rc;
}

// Offers an integral point under the problem objective, its integer columns snapped to the
// integers they lie within the tolerance of, so that the relaxation's noise reaches neither the
// incumbent nor its objective; the point as the relaxation gave it when the snapped one breaks a
// row by more than the tolerance. Returns the update's error.
int offer_integral(MipBnbContext *ctx, const double *x, const double *costs) {
  SolverModel *model = ctx->model;
  const PumpObjectiveSwap own(model, costs, ctx->lpdata.obj_constant);
  std::vector<double> snapped(model->num_cols);
  double violation = 0, value = 0;
  int failures = 0;
  const bool snap =
      mippre_round_point(model, x, snapped.data(), &violation, &value, &failures) == 1 &&
      violation <= bandb_candidate_tolerances(ctx).feasibility;
  if (!snap) value = nlpeval_objective(model, x, &failures);
  int error = 0;
  MipPointOffer offer = heuristic_point(snap ? snapped.data() : x, value, kFoundByPump);
  offer.fix_after = offer.fix_arg = 1;
  heuristic_offer_point(ctx, offer, &error);
  return error;
}

// Hands a fractional point to the rounding heuristic (block by block with 2 to 50 blocks)
// under the problem objective. *improved is 1 when the cutoff fell.
int round_fractional(MipBnbContext *ctx, const RelaxationSnapshot &point, const double *costs,
                     int num_frac, int *int_work, double *dbl_work, int int_work_size,
                     int dbl_work_size, int *improved) {
  const PumpObjectiveSwap own(ctx->model, costs, ctx->lpdata.obj_constant);
  const double cutoff = ctx->incumbent.incumbent_obj;
  const double *x = point.x.data();
  int error = 0;
  if (ctx->blocks.block_count > 0)
    bandb_offer_block_solution(ctx, x, kFoundByPump, 1, &error, -1.0, 1);
  if (error != 0) return error;
  double value = ctx->lpdata.obj_constant;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) value += costs[j] * x[j];
  const int *candidates = ctx->ipdata.int_fractional_list.data();
  const int blocks = ctx->blocks.block_count;
  auto *round = blocks < 2 || blocks > 50 ? bnbround_round_relaxation : bnbround_round_by_block;
  int found = 0;
  const int rc = round(ctx, x, point.slack.data(), value, num_frac, 0, 0, candidates, &found,
                       int_work, dbl_work, int_work_size, dbl_work_size, kRoundingEffort);
  *improved = found && ctx->incumbent.incumbent_obj < cutoff;
  return rc;
}

}  // namespace

void bnbheu_pump_aux_init(const MipBnbContext *ctx, PumpAuxColumns *aux) {
  aux->count = 0;
  aux->state.assign(ctx->ipdata.int_col_count, kAuxNone);
  aux->entries.assign(ctx->ipdata.int_col_count, PumpAuxEntry{});
}

int bnbheu_set_objective(MipBnbContext *ctx, const double *costs, const int *col_list,
                         double constant) {
  ZK_CALL(modify_objective(ctx->model, ctx->lpdata.col_count, col_list, costs));
  return modify_objective_constant(ctx->model, constant);
}

int bnbheu_pump_general_columns(MipBnbContext *ctx, PumpAuxColumns *aux, const double *rounded,
                                double *scratch_costs, int *scratch_rows, const int *col_mask) {
  const BbIpData &ip = ctx->ipdata;
  SolverModel *model = ctx->model;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const int l = ip.int_lower[p], u = ip.int_upper[p];
    if (static_cast<long long>(l) + 1 >= u || (col_mask && col_mask[j])) continue;
    const int r = int_value(rounded[p]);
    PumpAuxEntry &e = aux->entries[p];
    int &state = aux->state[p];
    const bool inside = r != l && r != u;
    if (state == kAuxNone) {
      if (!inside) continue;
      if (!aux->edits || !aux->edits->add_cols) return 0;
      if (add_aux_column(ctx, *aux, j, aux_upper(r, l), scratch_costs, scratch_rows) != 0) return 0;
      state = kAuxActive;
      e.column = ctx->lpdata.col_count + aux->count;
      e.rounded_value = r;
      ++aux->count;
      set_lower(model, j, r);
      continue;
    }
    if (!inside) {
      if (r != e.rounded_value) {
        state = kAuxParked;
        const double zero = 0;
        modify_objective(model, 1, &e.column, &zero);
        set_upper(model, e.column, 0);
        set_lower(model, j, lower_of(l));
      }
      e.rounded_value = r;
      continue;
    }
    set_lower(model, j, r);
    if (r != e.rounded_value) set_upper(model, e.column, aux_upper(r, l));
    state = kAuxActive;
    e.rounded_value = r;
  }
  return 1;
}

void bnbheu_pump_distance_costs(const MipBnbContext *ctx, double *dist_costs, const double *costs,
                                const double *weights, const double *rounded, double alpha,
                                double weight_div, double norm, int general_mode,
                                double *constant_out, PumpAuxColumns *aux) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.col_count;
  std::fill(dist_costs, dist_costs + n, 0.0);
  double K = 0;
  const double f = lp.obj_sign * (1 - alpha);
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const double l = ip.int_lower[p], u = ip.int_upper[p], r = rounded[p];
    const double fw = f * (weights ? weights[j] : 1.0);
    if (u == l + 1) {
      if (r == l) {
        dist_costs[j] = fw;
        K -= l * fw;
      } else {
        dist_costs[j] = -fw;
        K += u * fw;
      }
      continue;
    }
    if (!(u > l + 1) || !general_mode) continue;
    PumpAuxEntry *e = weights && aux ? &aux->entries[p] : nullptr;
    if (e) e->cost = 0;
    if (r == l) {
      dist_costs[j] = fw;
      K -= l * fw;
    } else if (r == u) {
      dist_costs[j] = -fw;
      K += u * fw;
    } else {
      dist_costs[j] = fw;
      K -= r * fw;
      if (e) e->cost = fw;
    }
  }
  const bool nonlinear_objective = lp.obj_nonlinear_terms > 0;
  const double scale = std::max(norm * norm, 4.0) * weight_div;
  if (!nonlinear_objective) {
    if (std::fabs(alpha) > 1e-30) {
      const double s = alpha / scale;
      for (int j = 0; j < n; ++j) {
        const int p = bnb_int_index(ctx, j);
        if (p < 0 || !general_mode || !aux || aux->state[p] < kAuxActive)
          dist_costs[j] += costs[j] * s;
        else
          aux->entries[p].cost -= costs[j] * s;
      }
      const std::vector<int> &links = ctx->structure.dup_column_links;
      if (!links.empty() && !general_mode && s < 0.1)
        for (int j = 0; j < n; ++j)
          if (bnb_int_index(ctx, j) < 0 && (links[2 * j] != 0 || links[2 * j + 1] != 0))
            dist_costs[j] = 10 * s * costs[j];
    }
  } else {
    const double s = std::max(alpha, 1e-30) / scale;
    for (int j = 0; j < n; ++j) dist_costs[j] = dist_costs[j] / s + costs[j];
  }
  *constant_out = K;
}

int bnbheu_pump_round(MipBnbContext *ctx, RelaxationSnapshot *point, PumpAuxColumns *aux,
                      PumpCutInfo *cut, const double *rounded, const double *costs,
                      double *dist_costs, const double *weights, double weight_div, double alpha,
                      double norm, int general_mode, int build_objective, double time_limit,
                      int int_work_size, int dbl_work_size, int *int_work, double *dbl_work,
                      const int *col_list, int *result, int repair_count, const int *repair_rows,
                      const int *col_mask, int *warn) {
  *result = kPumpRoundNothing;
  *warn = 0;
  const bool general = general_mode && aux;
  if (general) {
    bnbheu_pump_general_columns(ctx, aux, rounded, dbl_work, int_work, col_mask);
    if (cut && cut->objective_cut >= 0 && cut->aux_in_cut < aux->count)
      ZK_CALL(widen_objective_cut(ctx, cut, *aux, costs, int_work, dbl_work));
    else if (cut)
      cut->aux_in_cut = aux->count;
  }
  double K = 0;
  if (build_objective)
    bnbheu_pump_distance_costs(ctx, dist_costs, costs, weights, rounded, alpha, weight_div, norm,
                               general_mode, &K, aux);
  ZK_CALL(load_objective(ctx, dist_costs, col_list, K, general ? aux : nullptr));
  int status = 0;
  {
    const PumpSolveSettings pump_settings(ctx);
    const double iterations_before = ctx->stats.sim_iters;
    int below = 0;
    // No cutoff: the relaxation's objective is the distance, not the problem's.
    bandb_solve_relaxation(ctx, &status, time_limit, -1, kRelaxCallTree, int_work, 3, &below, 0, 0,
                           0);
    const double iterations = ctx->stats.sim_iters - iterations_before;
    if (ctx->settings.fp_opt_method == 0 && !ctx->structure.nonlinear && ctx->relax.topopt == 2 &&
        iterations >= ctx->relax.root_simplex_iterations)
      ctx->settings.fp_opt_method = 2;
  }
  if (is_error_status(status)) return status;
  if (status == kRelaxUnreliable && ctx->relax.relax_dual_infeas > 0.001) *warn = 1;
  if (ends_round(status, result)) return 0;
  ZK_CALL(read_point(ctx, point, general ? aux : nullptr));
  if (repair_count > 0 &&
      !bnbheu_pump_repair_point(ctx, point, repair_count, repair_rows, dbl_work, int_work,
                                dbl_work_size, int_work_size, ctx->settings.feas_tol))
    return 0;
  BbIpData &ip = ctx->ipdata;
  ip.int_fractional_list.resize(
      std::max<size_t>(ip.int_fractional_list.size(), static_cast<size_t>(ip.int_col_count)));
  int weak = 0, fixed_fractional = 0;
  const int num_frac = bbipdata_collect_fractional(
      &ip, point->x.data(), ip.int_fractional_list.data(), &weak, &fixed_fractional,
      ctx->settings.inttol, ctx->settings.rel_int_tol);
  const PumpColumnCountHide structural(ctx->model, ctx->lpdata.col_count);
  if (num_frac == 0) {
    if (status == kRelaxUnreliable && 10 * ctx->settings.feas_tol <= ctx->relax.relax_violation)
      return 0;
    ZK_CALL(offer_integral(ctx, point->x.data(), costs));
    *result = kPumpRoundIntegral;
    return 0;
  }
  if (num_frac < 0) return 0;
  int improved = 0;
  ZK_CALL(round_fractional(ctx, *point, costs, num_frac, int_work, dbl_work, int_work_size,
                           dbl_work_size, &improved));
  if (improved) *result = kPumpRoundImproved;
  return 0;
}
