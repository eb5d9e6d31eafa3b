// The one-flip fixing (see one_flip_fixing.h).
#include "mip/heuristics/one_flip_fixing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/heuristics/exclusion_cuts.h"
#include "mip/heuristics/heuristic_basis.h"
#include "mip/nodes/node_changes.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/reduced_cost_data.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

// The root one-flip pass chooses more than this many binaries, and more than a tenth of the
// integer columns.
constexpr int kRootLeastChoice = 10;

// Continuous columns (negative index), general integers and binaries already fixed in the current
// bounds all fail this test, so a choice holds only columns that can still take either value.
bool free_binary(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  return p >= 0 && ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

// The one-flip row: the chosen binaries' distances from their bounds sum to exactly 1.
SubMipLentRows one_flip_row(int count, const int *columns, const double *coefficients) {
  // A binary at 0 contributes x and one at 1 contributes 1 - x. Moving the constants to the right
  // leaves 1 minus the number of -1 coefficients: for two at 0 and one at 1 the row is x1 + x2 -
  // x3 = 0. The point that moves none gives -1 there and is cut off.
  int negatives = 0;
  for (int k = 0; k < count; ++k) negatives += coefficients[k] < 0;
  SubMipLentRows row;
  row.add('E', 1.0 - negatives, count, columns, coefficients);
  return row;
}

// Fixes every chosen binary at the bound its coefficient names (+1: 0, -1: 1) for the rest of
// the solve, in the saved copy too when there is one. Returns 0 or 2015.
int fix_chosen(MipBnbContext *ctx, int count, const int *columns, const double *coefficients,
               int *saved_lb, int *saved_ub) {
  for (int k = 0; k < count; ++k) {
    const int j = columns[k], p = bnb_int_index(ctx, j);
    if (p < 0) continue;
    int infeasible = 0, rc = 0;
    const int v = coefficients[k] > 0 ? 0 : 1;
    if (v == 0) {
      BnbChangeRecord rec{static_cast<double>(ctx->ipdata.int_upper[p]), 0.0, j, 0,
                          kChangeIntUpper};
      rc = node_tighten_int_upper(&rec, ctx, 0, 0, &infeasible);
    } else {
      BnbChangeRecord rec{static_cast<double>(ctx->ipdata.int_lower[p]), 1.0, j, 0,
                          kChangeIntLower};
      rc = node_tighten_int_lower(&rec, ctx, 0, 0, &infeasible);
    }
    // Fixings made before an error stay in place; there is no rollback here.
    if (rc) return rc;
    // Only saved_lb is tested, so the two saved arrays must be passed together or both be null.
    if (saved_lb) saved_lb[p] = saved_ub[p] = v;
    ++ctx->stats.one_flip_fixings;
  }
  return 0;
}

// After the fixings: node fixing on the reduced costs, and whether the relaxation point still
// lies within the bounds.
int outcome_after_fixing(MipBnbContext *ctx, int *error) {
  // Node fixing runs before the point is compared, so bounds it tightens count in the comparison
  // as well. A negative result means that nothing better is left. The return value has meaning
  // only while *error is 0.
  const int k =
      propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootRelaxation, 0, error);
  if (*error) return kOneFlipFixed;
  if (k < 0) return kOneFlipSettled;
  const SolverModel *model = ctx->model;
  const std::vector<double> &x = ctx->relax.snapshot.x;
  const double tol = ctx->settings.feas_tol;
  // The size test covers a snapshot shorter than the column count; with an empty one no column is
  // compared and the outcome is kOneFlipFixed.
  for (int j = 0; j < ctx->lpdata.col_count && j < static_cast<int>(x.size()); ++j)
    if (x[j] < model->lower[j] - tol || x[j] > model->upper[j] + tol) return kOneFlipFixedOffPoint;
  return kOneFlipFixed;
}

}  // namespace

// Testing neighbours is enough: in decreasing order the last two taken form the cheapest pair, so
// if they reach `needed`, every other pair does too, up to tol. With magnitudes 9, 7, 4, 2 and
// needed 10 the sums are 16, 11 and 6, so three are taken. The first is taken without a test,
// because a single binary forms no pair.
int bnbheu_one_flip_prefix(const double *magnitudes, int k, double needed, double tol) {
  if (k <= 0) return 0;
  int taken = 1;
  double previous = magnitudes[0];
  for (int i = 1; i < k; ++i) {
    const double r = magnitudes[i];
    // A magnitude that rises beyond tol ends the prefix, since the pair argument fails once the
    // order is broken.
    if (r - tol > previous || previous + r < needed) break;
    previous = r;
    ++taken;
  }
  return taken;
}

// Works in the minimising sense, hence the factor obj_sign on the root objective. The larger of
// the two gaps is used: with incumbent 100, best bound 90 and relaxation 85 it is 15, not 10. A
// larger gap or a smaller divisor raises the demand and shortens the choice.
double bnbheu_one_flip_needed(const MipBnbContext *ctx) {
  const double cutoff = ctx->incumbent.incumbent_obj;
  if (cutoff >= 1e30) return 1e30;
  const double relaxation = ctx->rcdata.root_objective * ctx->lpdata.obj_sign;
  // The reduced costs price moves from their own relaxation's bound: the gap is measured from
  // it unless the best bound lies lower.
  const double gap = std::max(std::fabs(ctx->bounds.best_bound - cutoff), cutoff - relaxation);
  const double divisor =
      std::min(bandb_reduced_cost_gap_factor(ctx, std::fabs(ctx->bounds.best_bound - cutoff)),
               ctx->settings.redcost_fix_cutoff);
  // A divisor that is not positive gives 1e30, a sum that ordinary reduced costs do not reach, so
  // no second binary joins the first.
  return divisor > 0 ? gap / divisor : 1e30;
}

// The list is not sorted here; the prefix rule relies on its order and stops at the first rise.
// Entries of the output arrays past the returned number are leftovers that callers must ignore.
int bnbheu_choose_one_flip_binaries(const MipBnbContext *ctx, int *columns, double *coefficients) {
  const BnbReducedCostData &d = ctx->rcdata;
  const int listed = std::min(d.rc_clique_count, static_cast<int>(d.rc_clique_list.size()));
  if (listed < 2 || d.root_rc.size() < static_cast<size_t>(ctx->lpdata.col_count)) return 0;
  const double tol = ctx->settings.zero_tol;
  std::vector<double> magnitudes;
  int n = 0;
  for (int t = 0; t < listed; ++t) {
    const int j = d.rc_clique_list[t];
    const double r = d.root_rc[j] * ctx->lpdata.obj_sign;
    // Unusable columns are dropped before the prefix rule, so they neither end it nor count as a
    // neighbour in a pair.
    if (!free_binary(ctx, j) || !(std::fabs(r) > tol)) continue;
    columns[n] = j;
    coefficients[n++] = r >= 0 ? 1.0 : -1.0;
    magnitudes.push_back(std::fabs(r));
  }
  return bnbheu_one_flip_prefix(magnitudes.data(), n, bnbheu_one_flip_needed(ctx), tol);
}

int bnbheu_one_flip_fixing(MipBnbContext *ctx, int *outcome, int exclusion_cut, int member_count,
                           int *saved_lb, int *saved_ub, double time_limit, int candidate_count,
                           int heu_level, int *ran) {
  *outcome = kOneFlipNothing;
  const BnbReducedCostData &d = ctx->rcdata;
  if (d.rc_clique_count < 2) return 0;
  std::vector<int> columns(d.rc_clique_count);
  std::vector<double> coefficients(d.rc_clique_count);
  const int chosen = bnbheu_choose_one_flip_binaries(ctx, columns.data(), coefficients.data());
  // For a cut of 20 members at least 11 binaries must be chosen.
  if (chosen < 1 || 2 * chosen <= member_count) return 0;
  double budget = 0, left = 0;
  bnbheu_step_budget(ctx, heu_level, member_count, candidate_count, &budget, &left);
  if (left <= 0) return 0;
  const double T = std::min(time_limit / 2, left / 4);
  *ran = 1;
  int error = 0;
  const SubMipLentRows row = one_flip_row(chosen, columns.data(), coefficients.data());
  // A search that was not complete proves nothing about the region, so the function leaves without
  // fixing and the outcome stays kOneFlipNothing.
  if (!bnbheu_search_under_lent_rows(ctx, row, T, left, &error) || error) return error;
  if ((error = fix_chosen(ctx, chosen, columns.data(), coefficients.data(), saved_lb, saved_ub)))
    return error;
  *outcome = outcome_after_fixing(ctx, &error);
  if (error || *outcome == kOneFlipSettled || exclusion_cut < 0) return error;
  // What is left of the search: the model within its bounds now, outside the region the
  // exclusion cut took away.
  SubMipLentRows remaining;
  if (!remaining.add_pool_cut(ctx->model, exclusion_cut, 0)) return 0;
  // The first search has used up time, so the budget is taken afresh before the second one is
  // sized.
  bnbheu_step_budget(ctx, heu_level, member_count, candidate_count, &budget, &left);
  if (left > 0 &&
      bnbheu_search_under_lent_rows(ctx, remaining, std::min(2 * T, left / 4), left, &error) &&
      !error)
    *outcome = kOneFlipSettled;
  return error;
}

int bnbheu_root_one_flip_fixing(MipBnbContext *ctx, int *outcome) {
  *outcome = kOneFlipNothing;
  const BnbReducedCostData &d = ctx->rcdata;
  if (ctx->incumbent.incumbent_obj >= 1e30 || d.rc_clique_count < 2 || ctx->lpdata.has_nonlinear)
    return 0;
  std::vector<int> columns(d.rc_clique_count);
  std::vector<double> coefficients(d.rc_clique_count);
  const int chosen = bnbheu_choose_one_flip_binaries(ctx, columns.data(), coefficients.data());
  // Both limits are strict: with 150 integer columns 15 binaries are too few and 16 are enough.
  if (chosen <= kRootLeastChoice || 10 * chosen <= ctx->ipdata.int_col_count) return 0;
  double budget = 0, left = 0;
  bnbheu_step_budget(ctx, ctx->params.mip_heulevel, chosen, 0, &budget, &left);
  if (left <= 0) return 0;
  int pool = 0;
  cutpool_get_status(ctx->model, &pool, nullptr);
  // Row statuses need room for the model's rows plus the current pool cuts.
  std::vector<int> col_status(ctx->lpdata.col_count),
      row_status(static_cast<size_t>(ctx->model->num_rows) + pool);
  KeptBasis basis = bnbheu_keep_basis(ctx, col_status.data(), row_status.data(),
                                      static_cast<int>(row_status.size()));
  int error = 0;
  const SubMipLentRows row = one_flip_row(chosen, columns.data(), coefficients.data());
  const int searched = bnbheu_search_under_lent_rows(
      ctx, row, bnbheu_exclusion_step_time(budget, left), left, &error);
  // The basis goes back before the result is looked at, so the failing and incomplete exits
  // restore it too.
  bnbheu_put_basis_back(ctx, &basis);
  if (!searched || error) return error;
  if ((error = fix_chosen(ctx, chosen, columns.data(), coefficients.data(), nullptr, nullptr)))
    return error;
  *outcome = outcome_after_fixing(ctx, &error);
  return error;
}
