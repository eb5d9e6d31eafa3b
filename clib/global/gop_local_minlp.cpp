// The local MINLP search of the global branch and bound (see gop_local_minlp.h).
#include "global/gop_local_minlp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/gop_box.h"
#include "global/gop_candidate.h"
#include "global/gop_iterlog.h"
#include "global/gop_model_bounds.h"
#include "global/gop_search_state.h"
#include "global/gop_solutions.h"
#include "global/gop_subsolve.h"
#include "mip/context/sets_rewrite.h"
#include "mippresolve/point_checks.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {

// Solves a model with integer parts through the MIP solver in passes; a pass that improved the
// objective makes the next one beat it under a cutoff and a smaller branch limit. solve_once
// leaves its answer in the solved model's MIP record, and last_solve turns that record into the
// minimization sense for the pass decisions. prepare_next_pass moves the record to Amodel, so
// after the loop keep_better_of_two must settle which record the solved model owns before
// search_status and measure_candidate read it.
constexpr int kLongMipRepsSeconds = 60;
constexpr int kListingCount = 10;

// The pass decisions accept these statuses; the search's final test takes 1, 5 and 8, so 2 and 7
// can lead to a further pass without making a candidate.
bool carries_point(int status) {
  return status == 1 || status == 2 || status == 5 || status == 7 || status == 8;
}

bool numerical_error(int rc) {
  return rc == ZKERR_INTERNAL_ERROR || rc == ZKERR_NUMERIC_INSTABILITY || rc == 11;
}

// Omodel's branch limit as the search found it, given back on every path.
class BranchLimitScope {
 public:
  // Remembers whether the read succeeded: without that flag the destructor would write the initial
  // 0 as the branch limit after a failed read.
  explicit BranchLimitScope(SolverModel *m) : model_(m) {
    ok_ = model_get_int_param(m, ZK_IPARAM_MIP_BRANCH_LIMIT, &saved_) == 0;
  }
  ~BranchLimitScope() {
    if (ok_) model_set_int_param(model_, ZK_IPARAM_MIP_BRANCH_LIMIT, saved_);
  }
  BranchLimitScope(const BranchLimitScope &) = delete;
  BranchLimitScope &operator=(const BranchLimitScope &) = delete;

 private:
  SolverModel *model_;
  int saved_ = 0;
  bool ok_;
};

struct Pass {
  SolverModel *om = nullptr;  // the model solved: Omodel, or the copy that stands in for it
  int rc = 0;                 // the pending code of the last solve
  int second = 0;             // a solution is parked in Amodel
};

// The counters of Omodel's MIP solve into the search's totals and records.
void add_counts(GopSearchState *s, const SolverModel *om) {
  const MipSolution *mip = om->mip_solution;
  if (!mip) return;
  gop_search_add_mip_counts(s, *mip);
  SolverModel *im = s->Imodel;
  if (im->mip_solution) gopbbman_mipsol_add_stats(mip, im->mip_solution);
  // Both in the search's sense: the initial search compares the incumbent with it.
  s->reopt.lowest_mip_bound =
      std::min(s->reopt.lowest_mip_bound, s->setup.derived.sense * mip->best_bound);
}

// Returns a code for a failed setup step; the solve's own code goes to p->rc, where the pass
// decision and search_status judge it. The time limit is asked for anew in each pass, since
// earlier passes have used part of the time.
int solve_once(GopSearchState *s, Pass *p) {
  s->reopt.counters.mip_count += 1;
  int limit = 0;
  double elapsed = 0;
  ZK_CALL(gop_candidate_solve_seconds(s, &limit, &elapsed));
  ZK_CALL(model_set_int_param(p->om, ZK_IPARAM_MIP_TIMLIM, limit));
  if (s->debug) {
    int read_back = 0;
    model_get_int_param(p->om, ZK_IPARAM_MIP_TIMLIM, &read_back);
    std::fprintf(s->debug, "%d call gopsub_zksolvemip, time = %f, time_limit = %d\n", __LINE__,
                 elapsed, read_back);
  }
  p->rc = gopsub_zksolvemip(p->om, *s->edits, nullptr, s->Imodel);
  // A nonzero check replaces the solve's code and skips the counting; returning 0 still lets
  // keep_better_of_two choose a record before search_status sees the code.
  const int check = gopbbman_callback_check(s->Imodel, s->setup.start, s->setup.derived.time_limit);
  if (check != 0) {
    p->rc = check;
    return 0;
  }
  add_counts(s, p->om);
  return 0;
}

// The last solve as the pass decisions read it, in the search's sense.
GopMinlpSolve last_solve(const GopSearchState &s, const Pass &p) {
  const MipSolution *mip = p.om->mip_solution;
  const double sense = s.setup.derived.sense;
  if (!mip) return GopMinlpSolve{p.rc, kSolStatusUnknown, 1e30, -1e30};
  // A maximization with objective 40 and bound 50 becomes -40 and -50, so the bound stays below
  // the objective in either sense.
  return GopMinlpSolve{p.rc, mip->status, sense * mip->obj, sense * mip->best_bound};
}

GopMinlpTolerances tolerances(const GopSearchState &s) {
  return GopMinlpTolerances{s.setup.snapshot.gop.gop_optchkmd, s.setup.snapshot.gop.gop_opttol,
                            s.setup.snapshot.flttol};
}

// The solution parks in Amodel and the next solve must beat it by the cutoff with a third of
// the branches.
int prepare_next_pass(GopSearchState *s, Pass *p) {
  // A record is present here: the decision for another pass needs a status that last_solve cannot
  // report without one.
  SolverModel *om = p->om;
  MipSolution *mip = om->mip_solution;
  if (mip->active_nodes == 0) {
    s->incumbent.mip_reps_timlim = kLongMipRepsSeconds;
    if (s->debug)
      std::fprintf(s->debug,
                   "Line %d: Reset mip_reps_timlim to long, due to potential-difficult converge\n",
                   __LINE__);
  }
  const double sense = s->setup.derived.sense;
  s->reopt.objval = sense * mip->obj;
  const int branches = gopbbman_minlp_branch_limit(mip->branch_count);
  ZK_CALL(model_set_int_param(om, ZK_IPARAM_MIP_BRANCH_LIMIT, branches));
  const double cutoff =
      gopbbman_minlp_cutoff(s->reopt.objval, sense, s->setup.snapshot.gop.gop_opttol);
  if (std::fabs(cutoff) < 1e30) {
    ZK_CALL(model_set_double_param(om, ZK_DPARAM_MIP_CUTOFFOBJ, cutoff));
    // When a copy is solved, Omodel gets the same cutoff. BranchLimitScope gives back the branch
    // limit but not this value.
    if (om != s->Omodel)
      ZK_CALL(model_set_double_param(s->Omodel, ZK_DPARAM_MIP_CUTOFFOBJ, cutoff));
  }
  // The record changes owner without a copy: Amodel's earlier one is freed first, and clearing
  // om's pointer keeps two models from holding the same record. A following solve that makes no
  // record is then seen as having none.
  model_free_mipsolution(&s->Amodel->mip_solution);
  s->Amodel->mip_solution = om->mip_solution;
  om->mip_solution = nullptr;
  p->second = 1;
  if (s->debug)
    std::fprintf(s->debug,
                 "Line %d: Reopt pre local MINLP search: branch limit=%d objcut=%20.18f  "
                 "CPUtime=%8.2f\n",
                 __LINE__, branches, cutoff, tstamp_cpu_seconds() - s->setup.cpu_start);
  return 0;
}

// The better of the last solution and the parked one stays in Omodel.
void keep_better_of_two(GopSearchState *s, const Pass &p) {
  if (!p.second) return;
  SolverModel *om = p.om;
  const MipSolution *parked = s->Amodel->mip_solution;
  const double parked_objective = parked ? s->setup.derived.sense * parked->obj : 1e30;
  if (gopbbman_minlp_keeps_last(last_solve(*s, p), parked != nullptr, parked_objective,
                                tolerances(*s)))
    return;
  // The last solve found nothing or something worse, which the cutoff makes a normal end of the
  // passes, so the parked record returns and Amodel gives up its ownership.
  model_free_mipsolution(&om->mip_solution);
  om->mip_solution = s->Amodel->mip_solution;
  s->Amodel->mip_solution = nullptr;
}

// The search's status from the last code and Omodel's MIP status; a code that is no soft stop
// ends the call.
int search_status(const SolverModel *om, int rc, int *optstat) {
  // The status comes from the record that keep_better_of_two left, while rc belongs to the last
  // solve. A time limit in the second pass can therefore go with the first pass's point and
  // status; a numerical error gives 11 whatever the record says.
  const MipSolution *mip = om->mip_solution;
  const int status = mip ? mip->status : kSolStatusUnknown;
  if (rc == ZKERR_BRANCH_LIMIT || rc == ZKERR_TIME_LIMIT) {
    *optstat = status;
  } else if (numerical_error(rc)) {
    *optstat = 11;
  } else if (rc != 0 && !linearz_is_soft_stop(rc)) {
    return rc;
  } else {
    *optstat = status;
  }
  return 0;
}

void measure_candidate(GopSearchState *s, SolverModel *om) {
  MipSolution *mip = om->mip_solution;
  if (!s->flg_nonc_sol || !mip) return;
  s->reopt.objval = s->setup.derived.sense * mip->obj;
  double row = 0, integrality = 0;
  int failures = 0;
  const int measured = mippre_check_point(om, &row, &integrality, &failures, 0);
  // A point that could not be measured or failed a check gets 1e30; otherwise the larger violation
  // counts, so a row error of 2e-7 with an integrality error of 1e-9 gives 2e-7.
  s->reopt.pfeas =
      measured && failures == 0 ? std::max(std::fabs(row), std::fabs(integrality)) : 1e30;
  if (s->debug)
    std::fprintf(s->debug,
                 "Find sol with presolv-mipsol:\n  flg_nonc_sol=%d objval=%20.18f pfeas=%20.18f\n",
                 s->flg_nonc_sol, s->reopt.objval, s->reopt.pfeas);
}

}  // namespace

// With OPTTOL 1e-4, a minimum of 100 gives the cutoff 99.99. A maximum of 100 arrives as -100,
// becomes -100.01 and leaves as 100.01 in the model's sense. Near zero the absolute OPTTOL keeps
// the step from vanishing.
double gopbbman_minlp_cutoff(double objval, double sense, double opttol) {
  return sense * (objval - std::max(opttol, std::fabs(objval) * opttol));
}

int gopbbman_minlp_wants_another_pass(const GopMinlpSolve &last, double objval,
                                      const GopMinlpTolerances &t) {
  if (!linearz_is_soft_stop(last.rc) || !carries_point(last.status)) return 0;
  if (gopbbman_reldiff(t.optchkmd, last.objective, last.bound, t.flttol) <= t.opttol) return 0;
  return gopbbman_reldiff(t.optchkmd, objval, last.objective, t.flttol) > t.opttol;
}

int gopbbman_minlp_keeps_last(const GopMinlpSolve &last, int has_parked, double parked_objective,
                              const GopMinlpTolerances &t) {
  if (!linearz_is_soft_stop(last.rc) || !carries_point(last.status)) return 0;
  return !has_parked ||
         gopbbman_reldiff(t.optchkmd, last.objective, parked_objective, t.flttol) <= t.opttol;
}

int gopbbman_minlp_branch_limit(double branches) {
  // 900 branches give 300; 2 would truncate to 0 and are lifted to 1.
  return std::max(1, static_cast<int>(branches / 3));
}

int gopbbman_local_minlp_search(GopSearchState *s, GopMinlpOutcome *out) {
  *out = GopMinlpOutcome{};
  Pass pass;
  ZK_CALL(gop_candidate_local_model(s, &pass.om));
  SolverModel *om = pass.om;
  if (s->debug) std::fprintf(s->debug, "Line %d: Starting local MINLP search\n", __LINE__);
  ZK_CALL(gopbbman_clamp_binary_bounds(om));
  // The first pass is measured against the incumbent, later ones against the pass before.
  s->reopt.objval = s->glob_objval;
  // Stays 0 on an error return and becomes 1 once the search has settled on a status.
  s->flg_gopbandb_fin = 0;
  {
    const BranchLimitScope branch_limit(om);
    for (;;) {
      ZK_CALL(solve_once(s, &pass));
      if (!gopbbman_minlp_wants_another_pass(last_solve(*s, pass), s->reopt.objval, tolerances(*s)))
        break;
      ZK_CALL(prepare_next_pass(s, &pass));
    }
    keep_better_of_two(s, pass);
  }
  ZK_CALL(search_status(om, pass.rc, &out->optstat));
  s->flg_gopbandb_fin = 1;
  if (s->debug) gopbbman_solution_listing(om, s->debug, kListingCount, 1);
  s->incumbent.local_status = out->optstat;
  if (out->optstat == 8 || out->optstat == 5 || out->optstat == 1) {
    s->flg_nonc_sol = 1;
    s->reopt.ever_found = std::max(s->reopt.ever_found, 1);
    gop_candidate_take_times(s);
    gop_candidate_notify(s, om, 1);
  } else {
    s->flg_nonc_sol = 0;
    if (out->optstat == kSolStatusUnbounded) {
      s->incumbent.status_candidate = kSolStatusUnbounded;
      out->unbounded = 1;
    }
  }
  if (s->debug)
    std::fprintf(s->debug, "Line %d: End of MIP presolving0 - flg_nonc_sol=%d\n", __LINE__,
                 s->flg_nonc_sol);
  measure_candidate(s, om);
  return gop_candidate_take_local_answer(s, om, 1);
}
