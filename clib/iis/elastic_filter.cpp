// The elastic filter: while the elastic model (norm 1) has a solution, every row whose elastic
// column is in use joins the set and has that column closed; once the closed rows leave the
// elastic model without a solution, they cannot all hold together and form the set. One solve per
// round, not per row; the set is infeasible but need not be irreducible. It serves as the filter
// of method 6 and as the pre-filter of the deletion filter, which then tests only its rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "iis/iis_work.h"
#include "model/info_items.h"
#include "model/modify.h"
#include "model/param_access.h"
#include "model/query_solution.h"
#include "zunka.h"

namespace {

int set_upper(SolverModel *model, int col, double value) {
  return modify_upper_bounds(model, 1, &col, &value) == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

// The elastic columns of row i: its own and, for an equality row, the second one.
std::vector<int> elastic_of(const IisWork &work, int i) {
  std::vector<int> cols = {work.elastic_cols[i]};
  auto it = std::lower_bound(work.eq_rows.begin(), work.eq_rows.end(), i);
  if (it != work.eq_rows.end() && *it == i)
    cols.push_back(work.elastic_cols[work.m + static_cast<int>(it - work.eq_rows.begin())]);
  return cols;
}

int progress(SolverModel *model, IisWork *work, int force) {
  const IisResult *iis = model->iis_result;
  return iis_progress_code(
      iisius_print_progress(model, work, -1, work->m - iis->num_dropped_rows - iis->num_iis_rows,
                            work->n - iis->num_iis_bnds - iis->num_dropped_bnds, force));
}

// Rounds of solves and closings; `in_set` marks the rows closed so far.
int elastic_rounds(SolverModel *model, IisWork *work, std::vector<char> *in_set) {
  IisResult *iis = model->iis_result;
  std::vector<double> x;
  int rc = 0;
  for (;;) {
    if ((rc = progress(model, work, 0)) != 0) return rc;
    int verdict = -1;
    if ((rc = iisius_solve_submodel(model, work, &verdict)) != 0) return rc;
    // Without a solution the closed rows cannot hold together: the rounds are over.
    const int status = work->last_status;
    if (status != 1 && status != 2 && status != 4 && status != 5 && status != 8) return 0;
    int cols = 0;
    model_get_info(model, ZK_IINFO_NUM_VARS, &cols);
    x.assign(static_cast<size_t>(cols), 0.0);
    if (iisius_query_point(model, *work, x.data()) != 0) return ZKERR_INTERNAL_ERROR;
    int closed = 0;
    for (int i = 0; i < work->m; ++i) {
      bool used = false;
      for (int c : elastic_of(*work, i)) {
        if (std::fabs(x[c]) <= work->feas_tol) continue;
        if (set_upper(model, c, 0.0) != 0) return ZKERR_INTERNAL_ERROR;
        used = true;
        ++closed;
      }
      if (used && !(*in_set)[i]) {
        (*in_set)[i] = 1;
        iis->rows[iis->num_iis_rows++] = i;
      }
    }
    // A round that closes nothing would repeat itself: the rows found so far are the set.
    if (closed == 0) return 0;
  }
}

}  // namespace

int iisius_elastic_necessary_rows(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  if (work->norm != 1) return 0;
  work->phase = 1;
  work->line_count = 0;
  work->tag = "-";
  int rc = progress(model, work, 1);
  if (rc != 0) return rc;
  std::vector<char> in_set(static_cast<size_t>(work->m), 0);
  rc = elastic_rounds(model, work, &in_set);
  // The closed columns open again; the rows of the set are enforced by their elastic cost and the
  // others relaxed, as the bound and sufficiency passes expect.
  for (int i = 0; i < work->m; ++i) {
    for (int c : elastic_of(*work, i))
      if (set_upper(model, c, kIisInfinity) != 0 && rc == 0) rc = ZKERR_INTERNAL_ERROR;
    const int switched =
        in_set[i] ? iisius_enforce_row(model, work, i) : iisius_relax_row(model, work, i);
    if (switched != 0 && rc == 0) rc = switched;
  }
  for (IisCandidate &cand : work->row_cands) {
    cand.state = in_set[cand.index] ? 1 : 0;
    if (!in_set[cand.index]) {
      ++iis->num_dropped_rows;
      --iis->num_active;
    }
  }
  if (rc != 0) return rc;
  if ((rc = progress(model, work, 1)) != 0) return rc;
  iis->num_active -= iis->num_iis_rows;
  return 0;
}

int iisius_deletion_rows(SolverModel *model, IisWork *work) {
  int efilter = 0;
  model_get_int_param(model, ZK_IPARAM_IIS_USE_EFILTER, &efilter);
  if (!efilter || work->norm != 1) return iisius_deletion_necessary_rows(model, work);
  int rc = iisius_elastic_necessary_rows(model, work);
  if (rc != 0) return rc;
  // The deletion filter tests the rows of the elastic set only; the others stay relaxed.
  IisResult *iis = model->iis_result;
  for (IisCandidate &cand : work->row_cands)
    if (cand.state == 1) {
      cand.state = -1;
      ++iis->num_active;
    }
  iis->num_iis_rows = 0;
  return iisius_deletion_necessary_rows(model, work);
}
