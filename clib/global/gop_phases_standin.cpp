/*
 * Ends the global search: one function stops the box loop as unfinished, the other turns the
 * search state into a gap, an optimality verdict, a status and an error code, then copies results
 * to the record of Imodel. The two are linked by flg_gopbandb_fin, since a loop marked unfinished
 * cannot be declared optimal. The verdict must be set before final_status, which reads it first.
 */
#include "global/gop_phases_standin.h"

#include <algorithm>

#include "global/gop_search_state.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

bool stopped_by_limit(const GopSearchState &s) {
  return s.time_expired || s.iter_expired || s.branch_expired;
}

int final_status(const GopSearchState &s) {
  if (s.glob_optimality) return kSolStatusOptimal;
  if (!s.flg_gopbandb_fin && s.errorcode != 0) return s.GOPstatus;
  if (s.GOPstatus == kSolStatusUnbounded || s.GOPstatus == kGopStatusBounded) return s.GOPstatus;
  // A search that holds an incumbent never calls the model infeasible, whatever became of the
  // incumbent's box.
  if (s.n_incumbent_sol > 0 || s.om_feas || s.clinearity == 0) return s.GOPstatus;
  // Infeasibility needs a run without error or expired limit; otherwise the last written status
  // stands.
  if (s.errorcode == 0 && !stopped_by_limit(s)) return kSolStatusInfeasible;
  return s.GOPstatus;
}

}  // namespace

int gop_box_pass_standin(GopSearchState *state) {
  state->flg_gopbandb_fin = 0;
  return kGopBoxSearchMissing;
}

void gop_termination_standin(GopSearchState *s) {
  if (s->om_feas)
    s->opt_gap = s->GOPstatus == kSolStatusUnbounded
                     ? 1e30
                     : std::min(s->opt_gap,
                                gopbbman_reldiff(s->setup.snapshot.gop.gop_optchkmd, s->glob_objval,
                                                 s->glob_floorval, s->setup.snapshot.flttol));
  s->glob_optimality = s->n_incumbent_sol >= 1 && s->clinearity == 1 && s->om_feas &&
                       s->flg_gopbandb_fin && !stopped_by_limit(*s);
  s->GOPstatus = final_status(*s);
  if (s->errorcode == 0 && s->clinearity == 0) s->errorcode = ZKERR_GOP_FUNC_NOT_SUPPORTED;
  GopSolution *g = s->Imodel->gop_solution;
  if (!g) return;
  g->status = s->GOPstatus;
  // With sense -1, a floor of -7 is recorded as 7.
  g->best_bound = s->setup.derived.sense * s->glob_floorval;
  g->opt_gap = std::min(s->opt_gap, 1e30);
  g->n_incumbent_sol = s->n_incumbent_sol;
}
