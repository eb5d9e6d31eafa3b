// The relaxation-induced neighbourhood search (see rins.h).
#include "mip/heuristics/rins.h"

#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/mip_params.h"
#include "mip/heuristics/heuristic_basis.h"
#include "mip/heuristics/heuristic_budget.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/heuristics/submip_shape.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// The binaries on which the relaxation point and the incumbent agree within feas_tol, as a
// fixing list: ~j for a column fixed at 0, j for one fixed at 1.
int agreeing_binaries(const MipBnbContext *ctx, const double *relaxed, const double *incumbent,
                      int *list) {
  const BbIpData &ip = ctx->ipdata;
  const double tol = ctx->settings.feas_tol;
  int count = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    // Columns already fixed and general integers are passed over, so each listed column is a free
    // binary.
    if (ip.int_lower[p] != 0 || ip.int_upper[p] != 1) continue;
    const int j = ip.int_col_list[p];
    // Written as a negated comparison, the test also rejects a NaN difference.
    if (!(std::fabs(relaxed[j] - incumbent[j]) < tol)) continue;
    // The plain index means the upper value here, the reverse of the reduced-cost candidate codes,
    // so the two kinds of list must not be mixed. Comparing with 0.5 lets an incumbent value of
    // 0.9999999 count as 1.
    list[count++] = incumbent[j] < 0.5 ? ~j : j;
  }
  return count;
}

}  // namespace

long long bnbheu_rins_work_need(const MipBnbContext *ctx) {
  int cuts = 0;
  cutpool_get_status(ctx->model, &cuts, nullptr);
  // The 3LL and the cast keep the sum in long long, beyond the reach of int overflow.
  return static_cast<long long>(cuts) + ctx->lpdata.row_count + 3LL * ctx->ipdata.int_col_count +
         ctx->lpdata.col_count;
}

int bnbheu_rins(MipBnbContext *ctx, const FixingCandidate *, int record_count, int *int_work,
                int int_work_len, int, int *error) {
  BbIpData &ip = ctx->ipdata;
  const int n_int = ip.int_col_count, n = ctx->lpdata.col_count;
  const MipSolution *mip = ctx->model->mip_solution;
  // The length must be strictly greater than the need. With 2 cuts, 5 rows, 4 integer columns and
  // 10 columns the need is 29; a length of 30 leaves 30 - 12 - 10 = 8 places for the 7 row
  // statuses.
  if (int_work_len <= bnbheu_rins_work_need(ctx) || record_count < n_int ||
      ctx->outcome.mip_status != 3 || !mip || !mip->x || mip->cols_held < n ||
      static_cast<int>(ctx->relax.snapshot.x.size()) < n)
    return 0;
  const double *relaxed = ctx->relax.snapshot.x.data();
  // int_work is cut into consecutive pieces: the list, both saved bound arrays, the column
  // statuses, and the row statuses in what remains.
  int *list = int_work;
  int *saved_lb = int_work + n_int;
  int *saved_ub = saved_lb + n_int;
  int *col_status = saved_ub + n_int;
  KeptBasis basis =
      bnbheu_keep_basis(ctx, col_status, col_status + n, int_work_len - 3 * n_int - n);
  // Both copies must precede bnbheu_fix_listed_columns, which overwrites the integer bounds they
  // preserve.
  std::copy(ip.int_lower.begin(), ip.int_lower.begin() + n_int, saved_lb);
  std::copy(ip.int_upper.begin(), ip.int_upper.begin() + n_int, saved_ub);
  const int count = agreeing_binaries(ctx, relaxed, mip->x, list);
  // No bound has been changed yet, so this exit has nothing to restore.
  if (count == 0) return 0;
  const double cutoff_before = ctx->incumbent.incumbent_obj;
  // The time budget is written into a copy, which leaves the parameters of the running search
  // alone.
  MipParamBlock submip = ctx->params;
  double budget = 0, left = 0, left2 = 0, min_time = 0;
  bnbheu_submip_time_budget(ctx, &submip, &budget, &left, &left2, &min_time, 0, n_int);
  bnbheu_fix_listed_columns(ctx, count, list);
  // The fixings are the bounds of the sub-MIP's own problem; the model keeps its own.
  SubMipShape fixings;
  if (bnbheu_shape_with_fixings(ctx, saved_lb, saved_ub, ip.int_lower.data(), ip.int_upper.data(),
                                &fixings)) {
    int exhausted = 0, optimal = 0, stopped_early = 0, no_solution = 0, improved = 0,
        presolve_solved = 0;
    bnbheu_solve_restricted_submip(ctx, ctx->work.work_d.data(), budget / 2, left, left, count,
                                   error, &exhausted, &optimal, &stopped_early, &no_solution,
                                   &improved, &presolve_solved, saved_lb, saved_ub, relaxed, 1,
                                   nullptr, nullptr, &submip, &fixings);
  } else if (*error == 0) {
    *error = ZKERR_OUT_OF_MEMORY;
  }
  // Reached whether or not the shape could be built, so the fixings never outlive the call.
  bnbheu_restore_unfixed_bounds(ctx, saved_lb, saved_ub);
  bnbheu_put_basis_back(ctx, &basis);
  // Comparing objectives, not the sub-MIP's flags, decides the result, so an incumbent of equal
  // objective returns 0.
  return ctx->incumbent.incumbent_obj != cutoff_before ? 1 : 0;
}
