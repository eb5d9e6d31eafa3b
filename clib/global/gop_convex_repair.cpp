/*
 * Takes the relaxation's point of the current box, tries to bring it onto the operation model's
 * rows and onto integral values, and leaves the result in relax.conv_sol. gopbandb_convex_repair
 * runs up to three steps in order, adjust, sharpness and reoptimize, which hand results to each
 * other only through the fields of s->relax. The sharp flag decides whether the last step does
 * anything. gopbandb_point_is_sharp is the shared measure, applied both to the incoming point and
 * to a re-optimized one.
 */
#include "global/gop_convex_repair.h"

#include <algorithm>
#include <cstdio>

#include "core/error_path.h"
#include "global/gop_boxlist.h"
#include "global/gop_logical_repair.h"
#include "global/gop_measures.h"
#include "global/gop_reopt.h"
#include "global/gop_search_state.h"
#include "mipdata/bbipdata.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kAdjustThreshold = 0.001;
constexpr int kUnboundednessMode = 2;

void log_measure(const GopSearchState &s, const char *what, double avg, double max, int ndx,
                 double sub) {
  if (s.debug)
    std::fprintf(s.debug,
                 "Line %d: %s: avg_inf=%20.18f max_infeas=%20.18f max_ndx=%d sub_obj=%20.18f\n",
                 __LINE__, what, avg, max, ndx, sub);
}

// Step 1: a point of a model with logic functions moved onto the branches its values lie at.
void adjust(GopSearchState *s) {
  GopBoxRelax &r = s->relax;
  if (!s->linearizable_ops || r.conv_sol.empty()) return;
  double avg = 0, max = 0, sub = 0;
  int ndx = -1;
  gopbbman_point_infeasibility(s->Omodel, s->obj_var, s->obj_con, r.conv_sol.data(), &avg, &max,
                               &ndx, &sub);
  log_measure(*s, "Measure before adjust sol", avg, max, ndx, sub);
  if (max <= kAdjustThreshold) return;
  gopbbman_repair_logical_point(s->Omodel, s->Amodel, r.conv_sol.data());
  if (!s->debug) return;
  gopbbman_point_infeasibility(s->Omodel, s->obj_var, s->obj_con, r.conv_sol.data(), &avg, &max,
                               &ndx, &sub);
  log_measure(*s, "Measure after adjust sol", avg, max, ndx, sub);
}

// Step 2: the sharp flag, tested only when the relaxation's integrality tolerances are looser
// than FLTTOL (else its own integrality already is that sharp).
int sharpness(GopSearchState *s) {
  // The flag keeps its earlier value when either tolerance is already tight. With flttol 1e-6,
  // tolerances of 1e-5 and 1e-5 lead to the test, while 1e-5 and 1e-6 do not.
  double inttol = 0, relinttol = 0;
  ZK_CALL(model_get_double_param(s->Cmodel, ZK_DPARAM_MIP_INTTOL, &inttol));
  ZK_CALL(model_get_double_param(s->Cmodel, ZK_DPARAM_MIP_RELINTTOL, &relinttol));
  const double flttol = s->setup.snapshot.flttol;
  if (inttol <= flttol || relinttol <= flttol) return 0;
  double max = 0, integ = 0;
  s->relax.sharp = gopbandb_point_is_sharp(s, s->relax.conv_sol.data(), flttol, &max, &integ);
  return 0;
}

// Step 3: the re-optimization of a point that is not sharp, on a copy of the relaxation.
int reoptimize(GopSearchState *s) {
  GopBoxRelax &r = s->relax;
  if (r.sharp || !r.flg_conv_sol || !(r.flg_logfnc || s->linearizable_ops) ||
      s->opt_model_mode == kUnboundednessMode || bbipdata_count_integers(s->Cmodel) == 0)
    return 0;
  r.flg_imp_conv_sol = 0;
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Start00 reopt ConvSol by Rmodel : flg_imp_conv_sol=%d\n",
                 __LINE__, r.flg_imp_conv_sol);
  GopAttemptExtras extras;
  extras.start_point = r.conv_sol.data();
  // The flag is cleared so that after the attempt it tells only whether this attempt found a
  // point; the search's own value is put back below.
  const int had = s->flg_nonc_sol;
  s->flg_nonc_sol = 0;
  ZK_CALL(gopbandb_reopt_attempt(s, GopAttempt::kStart00ConvSol, extras));
  // The attempt keeps Rmodel only when it found a point.
  const SolverModel *found = s->Rmodel;
  r.flg_imp_conv_sol =
      s->flg_nonc_sol && found && (found->lp_solution || found->mip_solution) ? 1 : 0;
  s->flg_nonc_sol = had;
  // After a failed attempt a relaxation with logic functions gives up its point; otherwise the old
  // point stays valid for the local search.
  if (!r.flg_imp_conv_sol) {
    if (r.flg_logfnc) r.flg_conv_sol = 0;
    return 0;
  }
  const double *x = found->mip_solution ? found->mip_solution->x : found->lp_solution->x;
  // The copy's column count can differ from the point's length, so only the common part is
  // replaced: with 12 columns and a point of 10 values, 10 are copied.
  const int n = std::min<int>(found->num_cols, static_cast<int>(r.conv_sol.size()));
  std::copy(x, x + n, r.conv_sol.begin());
  r.conv_sol_copy = r.conv_sol;
  GopBoxList *b = s->curr_box;
  std::copy(r.conv_sol_copy.begin(), r.conv_sol_copy.begin() + std::min(n, b->nvars), b->pt);
  b->ptval[0] = s->reopt.objval;
  b->mptype[0] = kPointLocal;
  double max = 0, integ = 0;
  // The point has just changed, so the flag from before the attempt no longer describes it and is
  // measured again.
  r.sharp = gopbandb_point_is_sharp(s, r.conv_sol.data(), s->setup.snapshot.flttol, &max, &integ);
  return 0;
}

}  // namespace

int gopbandb_point_is_sharp(GopSearchState *s, double *x, double tol, double *max_infeas,
                            double *int_infeas) {
  double avg = 0, sub = 0;
  int ndx = -1, col = -1;
  gopbbman_point_infeasibility(s->Omodel, s->obj_var, s->obj_con, x, &avg, max_infeas, &ndx, &sub);
  gopbbman_int_violation(s->Cmodel, x, int_infeas, &col);
  log_measure(*s, "Measure for sharpen step", avg, *max_infeas, ndx, sub);
  return *max_infeas <= tol && *int_infeas <= tol ? 1 : 0;
}

int gopbandb_convex_repair(GopSearchState *s, bool from_adjust) {
  if (!s->Cmodel) return 0;
  if (from_adjust) {
    adjust(s);
    // This must follow adjust, which may move conv_sol; the flag has to describe the moved point.
    if (s->relax.cm_mip == 1) ZK_CALL(sharpness(s));
  }
  return reoptimize(s);
}
