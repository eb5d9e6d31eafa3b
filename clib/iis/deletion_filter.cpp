// The deletion filter: tests the rows one at a time on the elastic sub-model, keeping a row
// only when relaxing it makes the sub-model feasible, then the bounds, then sorts out the
// sufficient members; the model gets back all its data at the end, whatever the outcome.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "dispatch/optimize.h"
#include "iis/iis_work.h"
#include "model/callback_dispatch.h"
#include "model/info_items.h"
#include "model/load_linear.h"
#include "model/modify.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

int rows_active(const SolverModel *model, const IisWork &work) {
  const IisResult *iis = model->iis_result;
  return work.m - iis->num_dropped_rows - iis->num_iis_rows;
}

int bnds_active(const SolverModel *model, const IisWork &work) {
  const IisResult *iis = model->iis_result;
  return work.n - iis->num_iis_bnds - iis->num_dropped_bnds;
}

int progress(SolverModel *model, IisWork *work, int force) {
  int rows = 0, bnds = 0;
  if (work->phase <= 2) {
    rows = rows_active(model, *work);
    bnds = bnds_active(model, *work);
  } else {
    rows = model->iis_result->num_iis_rows - work->cursor_rows;
    bnds = model->iis_result->num_iis_bnds - work->cursor_bnds;
  }
  return iis_progress_code(iisius_print_progress(model, work, -1, rows, bnds, force));
}

// Opens a pass: its phase, its count of members found at 0, the bound cursor (and the row
// cursor unless the rows are done) at the start, a fresh log, and the first progress line.
int open_pass(SolverModel *model, IisWork *work, int phase, int32_t *found, bool rows_from_start) {
  *found = 0;
  work->phase = phase;
  if (rows_from_start) work->cursor_rows = 0;
  work->cursor_bnds = 0;
  work->line_count = 0;
  work->tag = "-";
  return progress(model, work, 1);
}

void set_tag(SolverModel *model, IisWork *work, const char *format, int index) {
  if (work->print_level < 3 || !model->log_cb) return;
  char text[64];
  std::snprintf(text, sizeof text, format, index);
  work->tag = text;
}

int set_bound(SolverModel *model, int col, bool lower, double value) {
  const int rc = lower ? modify_lower_bounds(model, 1, &col, &value)
                       : modify_upper_bounds(model, 1, &col, &value);
  return rc == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

}  // namespace

int iisius_sensitivity_drop_rows(SolverModel *model, IisWork *work, int start) {
  // Only a continuous elastic sub-model (norms 1 and 2) has an optimum whose dual proves
  // infeasibility; an infeasible solve's prices prove nothing, and an integer one has none.
  const LpSolution *sol = model->lp_solution;
  if (work->is_mip || !sol || !sol->y || (work->norm != 1 && work->norm != 2)) return 0;
  double tol = work->feas_tol;
  model_get_double_param(model, ZK_DPARAM_SOLVER_FEASTOL, &tol);
  IisResult *iis = model->iis_result;
  // A row priced 0 by an optimal dual of the infeasible sub-model can go: that dual still
  // proves infeasibility without it.
  std::vector<int> prices;
  for (int p = start; p < work->m; ++p) {
    IisCandidate &cand = work->row_cands[p];
    if (cand.state != -1 || std::fabs(sol->y[cand.index]) > tol) continue;
    prices.push_back(p);
  }
  int dropped = 0;
  for (int p : prices) {
    IisCandidate &cand = work->row_cands[p];
    if (iisius_relax_row(model, work, cand.index) != 0) return ZKERR_INTERNAL_ERROR;
    cand.state = 0;
    --iis->num_active;
    ++dropped;
    iis_log(model, *work, 3, "\nSF-DELE_R(%7d)", cand.index);
  }
  iis->num_dropped_rows += dropped;
  return 0;
}

int iisius_deletion_necessary_rows(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  int rc = open_pass(model, work, 1, &iis->num_iis_rows, true);
  if (rc != 0) return rc;
  bool changed = true;
  for (;;) {
    if ((rc = progress(model, work, 0)) != 0) return rc;
    if (changed && work->use_sfilter) {
      if ((rc = iisius_sensitivity_drop_rows(model, work, work->cursor_rows)) != 0) return rc;
    }
    while (work->cursor_rows < work->m && work->row_cands[work->cursor_rows].state != -1)
      ++work->cursor_rows;
    if (work->cursor_rows >= work->m) break;
    IisCandidate &cand = work->row_cands[work->cursor_rows];
    const int r = cand.index;
    if ((rc = iisius_relax_row(model, work, r)) != 0) return rc;
    int verdict = -1;
    if ((rc = iisius_solve_submodel(model, work, &verdict)) != 0) return rc;
    // A row goes only when the rest is proven infeasible without it.
    if (verdict != 0) {
      iis->rows[iis->num_iis_rows++] = r;
      set_tag(model, work, "\nDF-KEEP_R(%7d)", r);
      if ((rc = iisius_enforce_row(model, work, r)) != 0) return rc;
      cand.state = 1;
      changed = false;
    } else {
      set_tag(model, work, "\nDF-DELE_R(%7d)", r);
      cand.state = 0;
      ++iis->num_dropped_rows;
      changed = true;
    }
    ++work->cursor_rows;
    --iis->num_active;
  }
  return progress(model, work, 1);
}

int iisius_necessary_bounds(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  int rc = open_pass(model, work, 2, &iis->num_iis_bnds, true);
  if (rc != 0) return rc;
  double opt_tol = 1e-7;
  model_get_double_param(model, ZK_DPARAM_SOLVER_OPTTOL, &opt_tol);
  bool changed = false;
  for (;;) {
    if ((rc = progress(model, work, 0)) != 0) return rc;
    const LpSolution *sol = model->lp_solution;
    if (changed && work->use_sfilter && !work->is_mip && sol && sol->dj &&
        (work->norm == 1 || work->norm == 2)) {
      // A bound whose reduced cost is 0 in the infeasible sub-model's optimum can go: the same
      // dual still proves infeasibility without it.
      int freed = 0;
      for (int p = work->cursor_bnds; p < work->n; ++p) {
        IisCandidate &cand = work->col_cands[p];
        if (cand.state != -1 || std::fabs(sol->dj[cand.index]) > opt_tol / 100) continue;
        cand.state = 0;
        if (set_bound(model, cand.index, true, -kIisInfinity) != 0 ||
            set_bound(model, cand.index, false, kIisInfinity) != 0)
          return ZKERR_INTERNAL_ERROR;
        iis_log(model, *work, 3, "\nSF-DELE_C(%7d)", cand.index);
        --iis->num_active;
        ++freed;
        sol = model->lp_solution;
        if (!sol || !sol->dj) break;
      }
      iis->num_dropped_bnds += freed;
      if ((rc = progress(model, work, 0)) != 0) return rc;
    }
    while (work->cursor_bnds < work->n && work->col_cands[work->cursor_bnds].state != -1)
      ++work->cursor_bnds;
    if (work->cursor_bnds >= work->n) break;
    IisCandidate &cand = work->col_cands[work->cursor_bnds];
    const int j = cand.index;
    const double lo = model->lower[j], up = model->upper[j];
    if (lo <= -kIisInfinity && up >= kIisInfinity) {
      ++iis->num_dropped_bnds;
      cand.state = 0;
      iis_log(model, *work, 3, "\nFR-SKIP_N(%7d)", j);
      set_tag(model, work, "\nFR-SKIP_N(%7d)", j);
    } else {
      // The upper bound goes first unless only the lower one is finite; a bound found needed
      // releases the column's other bound, so that a column gives at most one bound.
      const bool both = lo > -kIisInfinity && up < kIisInfinity;
      bool test_lower = up >= kIisInfinity;
      for (int test = 0; test < (both ? 2 : 1); ++test) {
        if (set_bound(model, j, test_lower, test_lower ? -kIisInfinity : kIisInfinity) != 0)
          return ZKERR_INTERNAL_ERROR;
        int verdict = -1;
        if ((rc = iisius_solve_submodel(model, work, &verdict)) != 0) return rc;
        const char *side = test_lower ? "LB" : "UB";
        // A bound goes only when the rest is proven infeasible without it.
        if (verdict != 0) {
          iis->bnd_cols[iis->num_iis_bnds] = j;
          iis->bnd_types[iis->num_iis_bnds++] = test_lower ? -1 : 1;
          cand.state = 1;
          if (set_bound(model, j, test_lower,
                        test_lower ? work->saved_lower[j] : work->saved_upper[j]) != 0 ||
              set_bound(model, j, !test_lower, test_lower ? kIisInfinity : -kIisInfinity) != 0)
            return ZKERR_INTERNAL_ERROR;
          iis_log(model, *work, 3, "\n%s-KEEP_N(%7d)", side, j);
          set_tag(model, work, test_lower ? "\nLB-KEEP_N(%7d)" : "\nUB-KEEP_N(%7d)", j);
          changed = false;
          break;
        }
        iis_log(model, *work, 3, "\n%s-DELE_N(%7d)", side, j);
        set_tag(model, work, test_lower ? "\nLB-DELE_N(%7d)" : "\nUB-DELE_N(%7d)", j);
        changed = true;
        test_lower = !test_lower;
      }
      if (cand.state != 1) {
        cand.state = 0;
        ++iis->num_dropped_bnds;
      }
    }
    ++work->cursor_bnds;
    --iis->num_active;
  }
  return progress(model, work, 1);
}

int iisius_sufficient_rows(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  int rc = open_pass(model, work, 4, &iis->num_suf_rows, true);
  if (rc != 0) return rc;
  while (work->cursor_rows < iis->num_iis_rows) {
    if ((rc = progress(model, work, 0)) != 0) return rc;
    const int r = iis->rows[work->cursor_rows];
    if ((rc = iisius_relax_row(model, work, r)) != 0) return rc;
    int verdict = -1;
    if ((rc = iisius_solve_submodel(model, work, &verdict)) != 0) return rc;
    if (verdict == 1) {
      std::swap(iis->rows[work->cursor_rows], iis->rows[iis->num_suf_rows++]);
      set_tag(model, work, "\nDF-SUFF_R(%7d)", r);
    } else {
      set_tag(model, work, "\nDF-NECE_R(%7d)", r);
    }
    if ((rc = iisius_enforce_row(model, work, r)) != 0) return rc;
    --iis->num_active;
    ++work->cursor_rows;
  }
  return progress(model, work, 1);
}

int iisius_sufficient_bounds(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  int rc = open_pass(model, work, 8, &iis->num_suf_bnds, false);
  if (rc != 0) return rc;
  while (work->cursor_bnds < iis->num_iis_bnds) {
    if ((rc = progress(model, work, 0)) != 0) return rc;
    const int j = iis->bnd_cols[work->cursor_bnds];
    const bool lower = iis->bnd_types[work->cursor_bnds] < 1;
    if (set_bound(model, j, lower, lower ? -kIisInfinity : kIisInfinity) != 0)
      return ZKERR_INTERNAL_ERROR;
    int verdict = -1;
    if ((rc = iisius_solve_submodel(model, work, &verdict)) != 0) return rc;
    if (verdict == 1) {
      std::swap(iis->bnd_cols[work->cursor_bnds], iis->bnd_cols[iis->num_suf_bnds]);
      std::swap(iis->bnd_types[work->cursor_bnds], iis->bnd_types[iis->num_suf_bnds]);
      ++iis->num_suf_bnds;
      set_tag(model, work, "\nDF-SUFF_C(%7d)", j);
    } else {
      set_tag(model, work, "\nDF-NECE_C(%7d)", j);
    }
    if (set_bound(model, j, lower, lower ? work->saved_lower[j] : work->saved_upper[j]) != 0)
      return ZKERR_INTERNAL_ERROR;
    --iis->num_active;
    ++work->cursor_bnds;
  }
  return progress(model, work, 1);
}

namespace {

int read_int(SolverModel *model, int code, int *value) {
  return model_get_info(model, code, value) == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

// Takes the quadratic terms of the objective out of the model for the search (the elastic
// objective replaces the model's); deletion_cleanup gives them back.
int set_objective_terms_aside(SolverModel *model, IisWork *work) {
  if (!work->is_qcp || model->qc_nz <= 0) return 0;
  const size_t count = static_cast<size_t>(model->qc_nz);
  std::vector<int> rows(count), cols1(count), cols2(count);
  std::vector<double> values(count);
  if (query_qc_data(model, rows.data(), cols1.data(), cols2.data(), values.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  for (size_t k = 0; k < count; ++k) {
    if (rows[k] >= 0) continue;
    work->objective_qc_cols1.push_back(cols1[k]);
    work->objective_qc_cols2.push_back(cols2[k]);
    work->objective_qc_values.push_back(values[k]);
  }
  if (work->objective_qc_values.empty()) return 0;
  const int objective = -1;
  if (modify_delete_qc_terms(model, 1, &objective) != 0) return ZKERR_INTERNAL_ERROR;
  work->objective_qc_set_aside = true;
  return 0;
}

int restore_objective_terms(SolverModel *model, const IisWork &work) {
  if (!work.objective_qc_set_aside) return 0;
  const int count = static_cast<int>(work.objective_qc_values.size());
  const std::vector<int> rows(static_cast<size_t>(count), -1);
  return modify_add_qc_terms(model, count, rows.data(), work.objective_qc_cols1.data(),
                             work.objective_qc_cols2.data(), work.objective_qc_values.data());
}

// Runs the search proper with `row_pass` finding the necessary rows; the caller restores the
// model after it, whatever it returns.
int filter_search(SolverModel *model, IisWork *work, IisRowPass row_pass) {
  IisResult *iis = model->iis_result;
  int rc = 0;
  if (read_int(model, ZK_IINFO_NUM_VARS, &work->n) != 0 ||
      read_int(model, ZK_IINFO_NUM_CONS, &work->m) != 0 ||
      read_int(model, ZK_IINFO_NUM_NONZ, &work->nz) != 0 ||
      model_get_int_param(model, ZK_IPARAM_IIS_ANALYZE_LEVEL, &work->level) != 0)
    return ZKERR_INTERNAL_ERROR;
  const int level = work->level;
  const bool nec_rows = level & 1, nec_bnds = level & (2 | 8), suf_rows = level & 4,
             suf_bnds = level & 8;
  if (!nec_rows && !nec_bnds && !suf_rows) return ZKERR_ERROR_IN_INPUT;
  iis->num_active = (nec_rows ? work->m : 0) + (suf_rows ? work->m : 0) +
                    (level & 2 ? work->n : 0) + (suf_bnds ? work->n : 0);
  const int m = work->m, n = work->n;
  work->saved_costs.resize(n);
  work->saved_lower.resize(n);
  work->saved_upper.resize(n);
  work->saved_row_types.resize(m + 1);
  if (query_lp_data(model, &work->saved_obj_sense, &work->saved_obj_const, work->saved_costs.data(),
                    nullptr, work->saved_row_types.data(), nullptr, nullptr, nullptr, nullptr,
                    work->saved_lower.data(), work->saved_upper.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  if ((rc = iisius_apply_model_defaults(model, work)) != 0) return rc;
  if ((rc = set_objective_terms_aside(model, work)) != 0) return rc;
  if (model->lp_solution) {
    iis->sim_iters += model->lp_solution->sim_iters;
    iis->bar_iters += model->lp_solution->bar_iters;
  }
  if ((rc = iisius_default_methods(model, work)) != 0) return rc;
  if ((rc = iisius_build_augmented_model(model, work)) != 0) return rc;
  if (read_int(model, ZK_IINFO_NUM_VARS, &work->aug_n) != 0 ||
      read_int(model, ZK_IINFO_NUM_CONS, &work->aug_m) != 0 ||
      read_int(model, ZK_IINFO_NUM_NONZ, &work->aug_nz) != 0)
    return ZKERR_INTERNAL_ERROR;
  iisius_print_header(model, work);
  iis_log(model, *work, 3, "\nReoptimizing augmented model...\n");
  if ((rc = iisius_prepare_start(model, work)) != 0) return rc;
  int verdict = -1;
  if ((rc = iisius_solve_submodel(model, work, &verdict)) != 0) return rc;
  if (verdict != 0) {
    iis_log(model, *work, 2, "\nAugmented model is not proven infeasible (status = %d.) ",
            work->last_status);
    return ZKERR_NUMERIC_INSTABILITY;
  }
  work->row_cands.resize(m);
  for (int i = 0; i < m; ++i) {
    int count = 0;
    query_lp_row(model, i, nullptr, nullptr, &count, nullptr, nullptr);
    work->row_cands[i] = {i, static_cast<double>(count), -1};
  }
  // Rows with many nonzeros are tested first; ties keep row order so that runs repeat.
  std::stable_sort(work->row_cands.begin(), work->row_cands.end(),
                   [](const IisCandidate &a, const IisCandidate &b) { return a.key > b.key; });
  work->col_cands.resize(n);
  for (int j = 0; j < n; ++j) work->col_cands[j] = {j, -static_cast<double>(j), -1};
  const PackedTimeStamp start = iis->start;
  auto after_phase = [&](int kind) {
    callback_dispatch(model, start, -1.0, 15, 1);
    iisius_print_isolated(model, work, kind);
  };
  if (nec_rows) {
    iis_log(model, *work, 1, "\n\nSearching for necessary constraints.\n");
    if ((rc = row_pass(model, work)) != 0) return rc;
    after_phase(1);
  }
  if (nec_bnds) {
    if (!work->bounds_found) {
      iis_log(model, *work, 1, "\n\nSearching for necessary variable bounds.\n");
      if ((rc = iisius_necessary_bounds(model, work)) != 0) return rc;
    }
    after_phase(2);
  }
  if ((rc = iisius_reset_augmented_model(model, work)) != 0) return rc;
  if (suf_rows) {
    iis_log(model, *work, 1, "\n\nSearching for sufficient constraints.\n");
    iis->num_active = iis->num_iis_rows + (suf_bnds ? iis->num_iis_bnds : 0);
    if ((rc = iisius_sufficient_rows(model, work)) != 0) return rc;
    after_phase(4);
  }
  if (suf_bnds) {
    iis_log(model, *work, 1, "\n\nSearching for sufficient variable bounds.\n");
    iis->num_active = iis->num_iis_bnds;
    if ((rc = iisius_sufficient_bounds(model, work)) != 0) return rc;
    after_phase(8);
  }
  return 0;
}

// Takes out what the search added and puts back what it changed; 2015 when some datum could
// not be put back (the rest is still restored).
int deletion_cleanup(SolverModel *model, IisWork *work) {
  int failed = 0;
  const int m = work->m, n = work->n;
  if (work->saved_costs.size() == static_cast<size_t>(n) && n > 0) {
    std::vector<int> cols(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    failed |= modify_lower_bounds(model, n, cols.data(), work->saved_lower.data());
    failed |= modify_upper_bounds(model, n, cols.data(), work->saved_upper.data());
    failed |= modify_objective(model, n, cols.data(), work->saved_costs.data());
  }
  if (work->saved_costs.size() == static_cast<size_t>(n))
    failed |= modify_objective_constant(model, work->saved_obj_const);
  if (work->augmented) {
    const int added = work->num_elastic + (work->norm == 2 ? 1 : 0);
    if (work->norm == 2) {
      std::vector<int> links(work->num_elastic);
      for (int k = 0; k < work->num_elastic; ++k) links[k] = m + k;
      failed |= work->edits->delete_rows(model, work->num_elastic, links.data());
    }
    std::vector<int> cols(added);
    for (int k = 0; k < added; ++k) cols[k] = n + k;
    failed |= work->edits->delete_cols(model, added, cols.data());
  }
  iisius_put_back_start(model, work);
  if (work->saved_row_types.size() == static_cast<size_t>(m + 1)) {
    for (int i = 0; i < m; ++i)
      if (model->con_types[i] != work->saved_row_types[i])
        failed |= modify_constraint_types(model, 1, &i, &work->saved_row_types[i]);
  }
  failed |= restore_objective_terms(model, *work);
  return failed != 0 ? ZKERR_INTERNAL_ERROR : 0;
}

// Loads into `sub` the rows of the set found (the other rows free) and, when the bounds were
// analysed, its bounds (the other bounds free; else every bound), with no objective.
int load_set_model(SolverModel *model, const IisWork &work, SolverModel *sub) {
  const IisResult *iis = model->iis_result;
  const int m = work.m, n = work.n;
  int nz = 0;
  ZK_CALL(read_int(model, ZK_IINFO_NUM_NONZ, &nz));
  std::vector<int> begins(n + 1), lens(n), rows(nz);
  std::vector<double> rhs(m), values(nz), lower(n), upper(n), zeros(n, 0.0);
  std::vector<char> types(m + 1);
  if (query_lp_data(model, nullptr, nullptr, nullptr, rhs.data(), types.data(), begins.data(),
                    lens.data(), values.data(), rows.data(), lower.data(), upper.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  std::vector<char> in_set(m, 0);
  for (int k = 0; k < iis->num_iis_rows; ++k) in_set[iis->rows[k]] = 1;
  for (int i = 0; i < m; ++i)
    if (!in_set[i]) types[i] = 'N';
  if (work.level & (2 | 8)) {
    std::vector<double> lo(n, -kIisInfinity), up(n, kIisInfinity);
    for (int k = 0; k < iis->num_iis_bnds; ++k) {
      const int j = iis->bnd_cols[k];
      if (iis->bnd_types[k] < 0) lo[j] = lower[j];
      if (iis->bnd_types[k] > 0) up[j] = upper[j];
    }
    lower.swap(lo);
    upper.swap(up);
  }
  if (load_lp_data(sub, m, n, 1, 0.0, zeros.data(), rhs.data(), types.data(), nz, begins.data(),
                   lens.data(), values.data(), rows.data(), lower.data(), upper.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  if (!work.is_mip) return 0;
  std::vector<char> col_types(n + 1);
  if (query_var_types(model, col_types.data()) != 0 || load_var_types(sub, col_types.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  return 0;
}

// A copy of the model (quadratic terms, cones and instruction lists included) restricted to the
// set found, as load_set_model restricts the linear data: the other rows free, the other bounds
// (when bounds were analysed) free, no objective but a nonlinear one that the copy cannot drop.
int copy_set_model(SolverModel *model, const IisWork &work, SolverModel **sub) {
  int error = 0;
  *sub = model_copy_whole(model, &error);
  if (!*sub) return error != 0 ? error : ZKERR_OUT_OF_MEMORY;
  const IisResult *iis = model->iis_result;
  const int m = work.m, n = work.n;
  std::vector<char> in_set(static_cast<size_t>(m), 0);
  for (int k = 0; k < iis->num_iis_rows; ++k) in_set[static_cast<size_t>(iis->rows[k])] = 1;
  const char free_row = 'N';
  int failed = 0;
  for (int i = 0; i < m; ++i)
    if (!in_set[static_cast<size_t>(i)]) failed |= modify_constraint_types(*sub, 1, &i, &free_row);
  std::vector<int> cols(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) cols[static_cast<size_t>(j)] = j;
  const std::vector<double> zeros(static_cast<size_t>(n), 0.0);
  if (n > 0) failed |= modify_objective(*sub, n, cols.data(), zeros.data());
  failed |= modify_objective_constant(*sub, 0.0);
  const int objective = -1;
  if (work.objective_qc_set_aside) failed |= modify_delete_qc_terms(*sub, 1, &objective);
  if (work.level & (2 | 8)) {
    std::vector<double> lower(static_cast<size_t>(n), -kIisInfinity),
        upper(static_cast<size_t>(n), kIisInfinity);
    for (int k = 0; k < iis->num_iis_bnds; ++k) {
      const size_t j = static_cast<size_t>(iis->bnd_cols[k]);
      if (iis->bnd_types[k] < 0) lower[j] = work.saved_lower[j];
      if (iis->bnd_types[k] > 0) upper[j] = work.saved_upper[j];
    }
    if (n > 0) {
      failed |= modify_lower_bounds(*sub, n, cols.data(), lower.data());
      failed |= modify_upper_bounds(*sub, n, cols.data(), upper.data());
    }
  }
  return failed != 0 ? ZKERR_INTERNAL_ERROR : 0;
}

// The status of the set's own model, by the dual simplex (the primal simplex when the dual
// fails), or by branch and bound for an integer model, whose time is capped as the search's
// sub-solves are (a stop by the cap leaves a status other than infeasible).
int solve_set_model(SolverModel *model, SolverModel *sub, const IisWork &work, int *status) {
  if (work.is_mip) {
    SolveRequest request = solve_request_of(sub, 0);
    const bool capped = iisius_cap_mip_time(model, &request);
    const int rc = iisius_solve_mip(sub, *work.edits, request, true, status);
    return capped && rc == ZKERR_TIME_LIMIT ? 0 : rc;
  }
  SolveOutcome outcome;
  if (!work.is_lp) {
    // The solver the model's kind takes, quiet.
    SolveRequest request = solve_request_of(sub, 0);
    request.lp_print_level = request.nlp_print_level = 0;
    const int rc = dispatch_solve(sub, request, &outcome);
    *status = outcome.status;
    return rc;
  }
  int rc = dispatch_solve(sub, solve_request_of(sub, 2), &outcome);
  if (rc != 0) rc = dispatch_solve(sub, solve_request_of(sub, 1), &outcome);
  *status = outcome.status;
  return rc;
}

// The check of a set before it is reported: its sub-model solved once more, afresh in a model of
// its own (solve_set_model). The filters decide on
// many warm-started sub-solves, and one wrong verdict among them gives a set that has a
// feasible point. Such a set is no infeasible set at all: it is taken back and the search ends
// with 2019, as when a test stays undecided, rather than handing the caller a set that the
// caller's own solve would find feasible.
int confirm_infeasible_set(SolverModel *model, const IisWork &work) {
  SolverModel *sub = nullptr;
  int rc = 0;
  const bool linear = !work.is_nlp && !work.is_qcp && !work.is_socp;
  if (linear) {
    int error = 0;
    sub = model_create(model->env, &error);
    if (!sub) return ZKERR_OUT_OF_MEMORY;
    rc = load_set_model(model, work, sub);
  } else {
    rc = copy_set_model(model, work, &sub);
  }
  int status = 0;
  if (rc == 0) rc = solve_set_model(model, sub, work, &status);
  const int deleted = sub ? model_delete(&sub) : 0;
  if (rc != 0) return rc;
  if (deleted != 0) return deleted;
  // A local solver's infeasible answer is the verdict the search took for a nonlinear model.
  if (status == 3 || (work.is_nlp && status == 9)) return 0;
  IisResult *iis = model->iis_result;
  iis_log(model, work, 1, "\nThe set found is not infeasible on its own (status %d): no set.\n",
          status);
  iis->num_iis_rows = iis->num_suf_rows = iis->num_iis_bnds = iis->num_suf_bnds = 0;
  return ZKERR_NUMERIC_INSTABILITY;
}

}  // namespace

int iisius_run_filter(SolverModel *model, const IisModelEdits &edits, const SolveRequest &request,
                      IisRowPass row_pass) {
  IisWork work;
  work.edits = &edits;
  work.request = request;
  int rc = filter_search(model, &work, row_pass);
  const int restored = deletion_cleanup(model, &work);
  if (rc == 0) rc = restored;
  model->iis_result->work = nullptr;
  if (rc == 0) rc = confirm_infeasible_set(model, work);
  return rc;
}
