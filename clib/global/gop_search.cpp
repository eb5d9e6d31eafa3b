#include "global/gop_search.h"

#include <cstdio>

#include "core/error_path.h"
#include "global/gop_box_loop.h"
#include "global/gop_initial_search.h"
#include "global/gop_presolve.h"
#include "global/gop_progress.h"
#include "global/gop_reopt.h"
#include "global/gop_root_box.h"
#include "global/gop_search_state.h"
#include "global/gop_setup.h"
#include "global/gop_termination.h"
#include "global/gop_working_models.h"
#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {

void debug_exit_lines(const GopSearchState &s, int status) {
  FILE *f = s.debug;
  if (!f) return;
  const SolverModel *im = s.Imodel;
  std::fprintf(f, "\nExiting gopbandb: errorcode=%d\n", s.errorcode);
  std::fprintf(f, "\n*Status=%d\n", status);
  if (im->gop_solution)
    std::fprintf(f, "\nImodel->gopsol->GOPstatus=%d\n", im->gop_solution->status);
  if (im->lp_solution)
    std::fprintf(f, "\nImodel->sol->model_status=%d\n", im->lp_solution->model_status);
  if (im->mip_solution)
    std::fprintf(f, "\nImodel->mipsol->MIPstatus=%d\n", im->mip_solution->status);
  std::fflush(f);
}

// The limit that ended the search, from its code.
void note_limit(GopSearchState *s) {
  switch (s->errorcode) {
    case ZKERR_TIME_LIMIT:
      s->time_expired = 1;
      break;
    case ZKERR_ITERATION_LIMIT:
      s->iter_expired = 1;
      break;
    case ZKERR_GOP_BRANCH_LIMIT:
      s->branch_expired = 1;
      break;
    default:
      break;
  }
}

// The status words of the model's continuous or integer record follow the global one; a record
// the search did not make yet is made zeroed. An equation search that found no solution leaves
// them as they are.
int write_record_statuses(GopSearchState *s) {
  SolverModel *im = s->Imodel;
  if (!im->gop_solution) return 0;
  if (s->opt_model_mode == 0 && s->glob_objval >= s->setup.snapshot.gop.gop_opttol) return 0;
  const int status = s->GOPstatus;
  if (s->om_mip) {
    if (!im->mip_solution) ZK_CALL(model_alloc_mipsolution(im));
    im->mip_solution->status = status;
    im->mip_solution->best_bound = im->gop_solution->best_bound;
    return 0;
  }
  if (!im->lp_solution) ZK_CALL(model_alloc_lpsolution(im));
  im->lp_solution->model_status = status;
  im->lp_solution->primal_status = status;
  return 0;
}

// An entry call reports its end to the model's callbacks; a nested call gives its iteration
// totals to the entry model's global record.
void report_end(const GopSearchState &s) {
  SolverModel *im = s.Imodel;
  if (s.flg_entry_model) {
    callback_dispatch(im, s.setup.start, -1, kLocSolveEnd, 1);
    return;
  }
  SolverModel *entry = gopbbman_entry_model(im);
  if (!entry->gop_solution) return;
  entry->gop_solution->sim_iters = s.sim_iters;
  entry->gop_solution->bar_iters = s.bar_iters;
  entry->gop_solution->nlp_iters = s.nlp_iters;
}

// The exit of every call that got past the shortcuts: the final status, the model's settings
// and records, the working models and box lists released, the code in the model's last-error
// word and in the return value.
int finish(GopSearchState *s, int rc, int *status) {
  SolverModel *im = s->Imodel;
  s->errorcode = rc;
  note_limit(s);
  gopbbman_settle_search(s);
  gopbbman_restore_nlp_solver(s);
  gop_search_barrier_back(s);
  const int retries = gopbandb_retry_restore_all(s);
  const int restored = gopbbman_setup_restore(s);
  if (s->errorcode == 0) s->errorcode = retries;
  if (s->errorcode == 0) s->errorcode = restored;
  const int records = write_record_statuses(s);
  if (s->errorcode == 0) s->errorcode = records;
  if (LpSolution *lp = im->lp_solution)
    lp->primal_status =
        linearz_status_has_point(lp->model_status) ? lp->model_status : kSolStatusUnknown;
  const int final_status = im->gop_solution ? im->gop_solution->status : kSolStatusUnknown;
  if (status) *status = final_status;
  im->last_solve_error = s->errorcode;
  debug_exit_lines(*s, final_status);
  report_end(*s);
  gop_search_release(s);
  return s->errorcode;
}

// The root box and the box loop over it; a root box proven empty ends the search without a box.
int box_search(GopSearchState *s) {
  int ended = 0;
  ZK_CALL(gopbbman_root_box(s, &ended));
  if (ended) return 0;
  return gopbbman_box_loop(s);
}

}  // namespace

int ZKsolvGOP_main(SolverModel *Imodel, int *status, const MipModelEdits &edits) {
  GopSearchState s;
  s.Imodel = Imodel;
  s.edits = &edits;
  int returned = 0;
  int rc = gopbbman_setup(&s, status, &returned);
  if (returned) return rc;
  if (rc == 0) rc = gop_presolve_run(&s, status);
  if (rc == 0 && !s.search_settled) rc = gopbbman_build_working_models(&s);
  if (rc == 0 && !s.search_settled) rc = gopbbman_initial_search(&s);
  if (rc == 0 && !s.search_settled) rc = box_search(&s);
  return finish(&s, rc, status);
}
