// The kept solution of the last relaxation solve.
#include "mip/context/relaxation_snapshot.h"

#include <cmath>
#include <new>

#include "mip/context/bnb_context.h"
#include "model/info_items.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Assigning instead of resizing also zeroes an array that already held values. A failed allocation
// comes back as false, so callers can turn it into an error code or do without the array.
template <class T>
bool resize(std::vector<T> &v, size_t n) {
  try {
    v.assign(n, T{});
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// No quadratic, cone or nonlinear nonzeros: the basis describes the solution.
bool is_linear(SolverModel *model) {
  int qc = 0, cone = 0, nlp = 0, nlp_obj = 0;
  // A failed query counts as not linear, so the basis rule is never applied to a model whose kind
  // is unknown.
  if (query_dimensions(model, nullptr, nullptr, nullptr, nullptr, &qc, &cone, &nlp, &nlp_obj,
                       nullptr, nullptr, nullptr))
    return false;
  return qc == 0 && cone == 0 && nlp == 0 && nlp_obj == 0;
}

double sense_sign(SolverModel *model) {
  int sense = 1;
  model_get_int_param(model, ZK_IPARAM_OBJSENSE, &sense);
  return sense == -1 ? -1.0 : 1.0;
}

// Reduced costs below `tol` whose sign does not fit the column's status are noise.
void clean_by_basis(RelaxationSnapshot *s, const SolverModel *model, const int *status,
                    double sigma, double tol) {
  for (int j = 0; j < s->ncols; ++j) {
    const double d = sigma * s->dj[j];
    // Fixed columns are skipped because either sign of reduced cost fits them. Values of `tol` or
    // more stay even with the wrong sign, since they are too large to be noise.
    if (model->lower[j] == model->upper[j] || std::fabs(d) >= tol) continue;
    const int st = status[j];
    // Basic columns (status 0 or more) and those at -3 or below lose either sign; -1 keeps only d
    // >= 0 and -2 only d <= 0. When maximising, dj = 4e-9 gives d = -4e-9, which is cleared under
    // status -1 and kept under -2.
    if (st >= 0 || st <= -3 || (st == -2 && d > 0) || (st == -1 && d < 0)) s->dj[j] = 0;
  }
}

void clean_by_tolerance(RelaxationSnapshot *s, SolverModel *model, double sigma) {
  double ftol = 1e-6;
  model_get_double_param(model, ZK_DPARAM_SOLVER_FEASTOL, &ftol);
  for (int j = 0; j < s->ncols; ++j) {
    const double d = sigma * s->dj[j];
    if (std::fabs(d) >= 1e-8) continue;
    // Without a basis, the position of x between the bounds, each moved inwards by ftol, stands in
    // for the status. With bounds 0 and 1, x = 0.5 loses a tiny reduced cost of either sign, while
    // x = 0 loses only a negative one. A column with equal bounds passes both end tests, so unlike
    // under the basis rule it loses either sign.
    const double v = s->x[j], lo = model->lower[j] + ftol, up = model->upper[j] - ftol;
    if ((lo < v && v < up) || (v >= up && d > 0) || (v <= lo && d < 0)) s->dj[j] = 0;
  }
}

void copy_duals(RelaxationSnapshot *s, SolverModel *model, const std::vector<int> *row_status) {
  if (query_dual_solution(model, s->dual.data())) return;
  if (!row_status) return;
  // A basic row has its slack in the basis, so its dual is zero in exact terms and anything else
  // is rounding.
  for (int i = 0; i < s->nrows; ++i)
    if ((*row_status)[i] >= 0) s->dual[i] = 0;
}

void fill_barrier(RelaxationSnapshot *s, MipBnbContext *ctx) {
  SolverModel *model = ctx->model;
  // Cleared first, so that each early return below leaves the barrier part marked as not valid,
  // even if an earlier fill had set it.
  s->ipm_valid = 0;
  if (!s->keep_ipm) return;
  int status = 0;
  if (model_get_info(model, ZK_IINFO_IPM_STATUS, &status) || status == 13 || status == 14) return;
  // The arrays are allocated at the first fill that has a barrier solution and reused later;
  // `ncuts` is set only here, together with the size of the dual array.
  if (s->ipm_x.empty()) {
    s->ncuts = ctx->cuts.cut_count;
    if (!resize(s->ipm_x, s->ncols) || !resize(s->ipm_slack, s->nrows) ||
        !resize(s->ipm_dj, s->ncols) || !resize(s->ipm_dual, s->nrows + 1 + s->ncuts)) {
      // Running out of memory is not an error here: the arrays are emptied and `keep_ipm` goes
      // off, so later fills skip the barrier part and the main solution stays usable.
      s->ipm_x.clear();
      s->ipm_slack.clear();
      s->ipm_dj.clear();
      s->ipm_dual.clear();
      s->keep_ipm = 0;
      return;
    }
  }
  s->ipm_status = status;
  model_get_info(model, ZK_DINFO_IPM_POBJ, &s->ipm_pobj);
  model_get_info(model, ZK_DINFO_IPM_DOBJ, &s->ipm_dobj);
  model_get_info(model, ZK_DINFO_IPM_PINFEAS, &s->ipm_pinf);
  model_get_info(model, ZK_DINFO_IPM_DINFEAS, &s->ipm_dinf);
  query_solution(model, 15, s->ipm_x.data());
  query_solution(model, 18, s->ipm_dj.data());
  double dist = 0;
  for (int j = 0; j < s->ncols; ++j) {
    const double r = s->ipm_dj[j];
    // Takes out of the dual objective each column's term at the bound its oriented reduced cost
    // points to: the lower one for r >= 0, else the upper one. With obj_sign 1, r = 2 and a lower
    // bound of 3 take off 6. Infinite bounds are skipped.
    if (ctx->lpdata.obj_sign * r >= 0) {
      if (model->lower[j] > -1e30) s->ipm_dobj -= r * model->lower[j];
    } else if (model->upper[j] < 1e30) {
      s->ipm_dobj -= r * model->upper[j];
    }
    // Measures how far the barrier point lies from the main solution, so `x` must be filled before
    // this function runs.
    const double gap = s->ipm_x[j] - s->x[j];
    dist += gap * gap;
  }
  s->ipm_dist = std::sqrt(dist);
  query_slacks(model, s->ipm_slack.data());
  query_dual_solution(model, s->ipm_dual.data());
  s->ipm_valid = 1;
}

}  // namespace

int bnb_snapshot_create(RelaxationSnapshot *s, int columns, int rows, int keep_ipm) {
  *s = RelaxationSnapshot{};
  s->ncols = columns;
  s->nrows = rows;
  s->keep_ipm = keep_ipm;
  if (!resize(s->x, columns) || !resize(s->slack, rows) || !resize(s->dj, columns) ||
      !resize(s->dual, rows)) {
    // Freeing resets the counts and `keep_ipm` too, so a failed create leaves an empty snapshot.
    bnb_snapshot_free(s);
    return 2001;
  }
  return 0;
}

int bnb_snapshot_fill(RelaxationSnapshot *s, MipBnbContext *ctx, int with_duals, int *basis) {
  SolverModel *model = ctx->model;
  if (query_objective(model, &s->obj)) return 2015;
  model_get_solution_info(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, &s->pinf, &s->dinf);
  if (query_primal_solution(model, s->x.data())) return 2015;
  if (!s->slack.empty()) query_slacks(model, s->slack.data());
  const double sigma = sense_sign(model);
  int result = 0;
  std::vector<int> row_status;
  bool basis_clean = false;
  if (with_duals && !s->dj.empty()) {
    if (query_reduced_costs(model, s->dj.data())) return 2015;
    s->dj_tag = ctx->relax.dj_tag;
    if (basis) {
      const bool linear = is_linear(model);
      int rc = 0;
      if (linear) {
        try {
          row_status.resize(static_cast<size_t>(s->nrows));
        } catch (const std::bad_alloc &) {
          return 2001;
        }
        rc = query_basis(model, basis, row_status.data());
      }
      // A nonlinear model arrives here with rc 0 and is cleaned by tolerance without an error. A
      // failed basis query takes the same path, but its code is returned after the rest of the
      // snapshot is filled.
      if (linear && rc == 0) {
        clean_by_basis(s, model, basis, sigma, 1e-8);
        basis_clean = true;
      } else {
        result = rc;
        clean_by_tolerance(s, model, sigma);
      }
    }
  }
  if (with_duals && !s->dual.empty()) copy_duals(s, model, basis_clean ? &row_status : nullptr);
  fill_barrier(s, ctx);
  return result;
}

int bnb_snapshot_refresh_duals(RelaxationSnapshot *s, MipBnbContext *ctx, int *basis) {
  SolverModel *model = ctx->model;
  model_get_solution_info(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, &s->dinf);
  // Without reduced costs only `dinf` is renewed; the duals are left as they were.
  if (s->dj.empty()) return 0;
  if (query_reduced_costs(model, s->dj.data())) return 2015;
  s->dj_tag = ctx->relax.dj_tag;
  std::vector<int> row_status;
  bool have_rows = false;
  int result = 0;
  if (basis && is_linear(model)) {
    try {
      row_status.resize(static_cast<size_t>(s->nrows));
    } catch (const std::bad_alloc &) {
      return 2001;
    }
    result = query_basis(model, basis, row_status.data());
    if (result == 0) {
      // The threshold is a hundred times that of the fill: a misfitting reduced cost of 5e-7
      // survives there and is dropped here. If the basis cannot be read, the reduced costs stay as
      // queried.
      clean_by_basis(s, model, basis, sense_sign(model), 1e-6);
      have_rows = true;
    }
  }
  if (!s->dual.empty()) copy_duals(s, model, have_rows ? &row_status : nullptr);
  return result;
}

void bnb_snapshot_free(RelaxationSnapshot *s) {
  *s = RelaxationSnapshot{};
}
