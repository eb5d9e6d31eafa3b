// The fast scan filter (method 5): one solve of the alternative system of the model finds the set.
// The model {A x ~ b, l <= x <= u} has no point exactly when non-negative multipliers w of its
// rows and bounds, all written as "<=" (a 'G' row negated, an 'E' row as two opposite rows, a
// lower bound as -x <= -l), combine to 0 x <= -K for some K > 0. Those w form the polyhedron
//   P' w = 0 (one row per column),  h' w = -K,  w >= 0,
// and the supports of its vertices are exactly the irreducible infeasible sets of rows and bounds.
// A simplex vertex of it therefore gives the rows and the bounds of one set at once.
//
// The system is an ordinary model of the caller's environment, deleted before the pass returns.
// When the bounds are not analysed the rows must be irreducible with every bound of the model in
// force, which a vertex does not promise (its rows are irreducible with its own bounds only): the
// deletion pass then confirms its rows one by one.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dispatch/optimize.h"
#include "iis/iis_work.h"
#include "model/info_items.h"
#include "model/load_linear.h"
#include "model/modify.h"
#include "model/query_model.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// A column of the alternative system: what it multiplies.
struct Multiplier {
  int row;   // the model's row, or -1 for a bound
  int col;   // the model's column of a bound
  int side;  // bound side: -1 lower, 1 upper
};

struct AlternativeSystem {
  std::vector<Multiplier> of;
  std::vector<int> begins, rows;
  std::vector<double> values, costs, lower, upper, rhs;
  std::string types;
};

// Builds the system from the model's first m rows and n columns, as they stand with every row
// enforced.
int build_system(SolverModel *model, const IisWork &work, AlternativeSystem *sys) {
  int aug_n = 0, aug_m = 0, aug_nz = 0;
  if (model_get_info(model, ZK_IINFO_NUM_VARS, &aug_n) != 0 ||
      model_get_info(model, ZK_IINFO_NUM_CONS, &aug_m) != 0 ||
      model_get_info(model, ZK_IINFO_NUM_NONZ, &aug_nz) != 0)
    return ZKERR_INTERNAL_ERROR;
  std::vector<int> begins(aug_n + 1), lens(aug_n), rows(aug_nz);
  std::vector<double> values(aug_nz), rhs(aug_m), lower(aug_n), upper(aug_n);
  if (query_lp_data(model, nullptr, nullptr, nullptr, rhs.data(), nullptr, begins.data(),
                    lens.data(), values.data(), rows.data(), lower.data(), upper.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  const int m = work.m, n = work.n;
  // Row-wise entries of the original part.
  std::vector<std::vector<std::pair<int, double>>> by_row(static_cast<size_t>(m));
  for (int j = 0; j < n; ++j)
    for (int k = begins[j]; k < begins[j] + lens[j]; ++k)
      if (rows[k] < m) by_row[rows[k]].emplace_back(j, values[k]);
  auto add_column = [sys](const Multiplier &what,
                          const std::vector<std::pair<int, double>> &entries, double sign,
                          double h) {
    sys->of.push_back(what);
    sys->begins.push_back(static_cast<int>(sys->rows.size()));
    for (const auto &[j, a] : entries) {
      sys->rows.push_back(j);
      sys->values.push_back(sign * a);
    }
    if (h != 0.0) {
      sys->rows.push_back(static_cast<int>(sys->rhs.size()) - 1);
      sys->values.push_back(sign * h);
    }
  };
  sys->rhs.assign(static_cast<size_t>(n) + 1, 0.0);
  sys->types.assign(static_cast<size_t>(n) + 1, 'E');
  for (int i = 0; i < m; ++i) {
    const char type = work.saved_row_types[i];
    if (type == 'L' || type == 'E') add_column({i, -1, 0}, by_row[i], 1.0, rhs[i]);
    if (type == 'G' || type == 'E') add_column({i, -1, 0}, by_row[i], -1.0, rhs[i]);
  }
  for (int j = 0; j < n; ++j) {
    if (upper[j] < kIisInfinity) add_column({-1, j, 1}, {{j, 1.0}}, 1.0, upper[j]);
    if (lower[j] > -kIisInfinity) add_column({-1, j, -1}, {{j, 1.0}}, -1.0, lower[j]);
  }
  sys->begins.push_back(static_cast<int>(sys->rows.size()));
  const size_t cols = sys->of.size();
  // The scale of the multipliers: with h' w = -1 alone, large right-hand sides and bounds give
  // multipliers as small as the solver's tolerances, and a vertex made of noise. A right-hand side
  // of max(N, S / N), N multipliers and S the sum of |h|, keeps them of the size of the data.
  double sum = 0.0;
  for (size_t k = 0; k < sys->rows.size(); ++k)
    if (sys->rows[k] == n) sum += std::fabs(sys->values[k]);
  const double count = static_cast<double>(std::max<size_t>(cols, 1));
  sys->rhs[n] = -std::max(count, sum / count);
  sys->costs.assign(cols, 1.0);
  sys->lower.assign(cols, 0.0);
  sys->upper.assign(cols, kIisInfinity);
  return 0;
}

// Solves the system by the simplex, whose answer is a vertex, and reads its support.
int solve_system(SolverModel *model, IisWork *work, const AlternativeSystem &sys,
                 std::vector<double> *w) {
  IisResult *iis = model->iis_result;
  int error = 0;
  SolverModel *alt = model_create(model->env, &error);
  if (!alt) return ZKERR_OUT_OF_MEMORY;
  const int cols = static_cast<int>(sys.of.size());
  int rc = load_lp_data(alt, static_cast<int>(sys.rhs.size()), cols, 1, 0.0, sys.costs.data(),
                        sys.rhs.data(), sys.types.data(), static_cast<int>(sys.values.size()),
                        sys.begins.data(), nullptr, sys.values.data(), sys.rows.data(),
                        sys.lower.data(), sys.upper.data());
  SolveRequest request = solve_request_of(alt, 1);
  if (iisius_share_stop_relay(model, alt)) request.callback_freq = work->request.callback_freq;
  if (rc == 0) rc = iisius_apply_budget(alt, iis->sim_iters + iis->bar_iters, iis->start, &request);
  SolveOutcome outcome;
  if (rc == 0) rc = dispatch_solve(alt, request, &outcome);
  const int status = outcome.status;
  if (rc == 0) rc = iisius_stop_code(alt);
  if (alt->lp_solution) {
    iis->sim_iters += alt->lp_solution->sim_iters;
    iis->bar_iters += alt->lp_solution->bar_iters;
  }
  ++iis->num_lp_solves;
  ++work->num_solves;
  // Without multipliers that prove it, the model is not infeasible as the solver sees it.
  if (rc == 0 && status != 1 && status != 2) rc = ZKERR_NUMERIC_INSTABILITY;
  w->assign(static_cast<size_t>(cols), 0.0);
  if (rc == 0 && query_primal_solution(alt, w->data()) != 0) rc = ZKERR_INTERNAL_ERROR;
  const int deleted = model_delete(&alt);
  return rc != 0 ? rc : deleted;
}

int set_bound(SolverModel *model, int col, bool lower, double value) {
  const int rc = lower ? modify_lower_bounds(model, 1, &col, &value)
                       : modify_upper_bounds(model, 1, &col, &value);
  return rc == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

}  // namespace

int iisius_fast_scan_rows(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  work->phase = 1;
  work->line_count = 0;
  work->tag = "O";
  iis->num_iis_rows = 0;
  int rc = iis_progress_code(iisius_print_progress(model, work, -1, work->m, work->n, 1));
  if (rc != 0) return rc;
  AlternativeSystem sys;
  std::vector<double> w;
  if ((rc = build_system(model, *work, &sys)) != 0) return rc;
  if ((rc = solve_system(model, work, sys, &w)) != 0) return rc;
  std::vector<char> in_set(static_cast<size_t>(work->m), 0);
  std::vector<int> bound_side(static_cast<size_t>(work->n), 0);
  for (size_t k = 0; k < w.size(); ++k) {
    if (std::fabs(w[k]) <= work->feas_tol) continue;
    const Multiplier &what = sys.of[k];
    if (what.row >= 0)
      in_set[what.row] = 1;
    else
      bound_side[what.col] = what.side;
  }
  // The other rows are dropped and relaxed; the rows of the set stay enforced, in index order.
  for (IisCandidate &cand : work->row_cands) {
    cand.state = in_set[cand.index] ? 1 : 0;
    if (in_set[cand.index]) continue;
    if ((rc = iisius_relax_row(model, work, cand.index)) != 0) return rc;
    ++iis->num_dropped_rows;
    --iis->num_active;
  }
  for (int i = 0; i < work->m; ++i)
    if (in_set[i]) iis->rows[iis->num_iis_rows++] = i;
  if (!(work->level & (2 | 8))) {
    // Confirm the rows with every bound in force.
    for (IisCandidate &cand : work->row_cands)
      if (cand.state == 1) cand.state = -1;
    return iisius_deletion_necessary_rows(model, work);
  }
  // The bounds of the vertex complete the set; the others are freed for the passes that follow.
  iis->num_iis_bnds = 0;
  for (IisCandidate &cand : work->col_cands) {
    const int j = cand.index;
    cand.state = bound_side[j] != 0 ? 1 : 0;
    if (bound_side[j] != 0) {
      iis->bnd_cols[iis->num_iis_bnds] = j;
      iis->bnd_types[iis->num_iis_bnds++] = bound_side[j];
    } else {
      ++iis->num_dropped_bnds;
    }
    if ((bound_side[j] >= 0 && set_bound(model, j, true, -kIisInfinity) != 0) ||
        (bound_side[j] <= 0 && set_bound(model, j, false, kIisInfinity) != 0))
      return ZKERR_INTERNAL_ERROR;
  }
  work->bounds_found = true;
  iis->num_active -= iis->num_iis_rows;
  return iis_progress_code(iisius_print_progress(model, work, -1, 0, 0, 1));
}
