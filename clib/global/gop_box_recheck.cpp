// The candidate of one box of the global box loop after its local search (see gop_box_recheck.h).
#include "global/gop_box_recheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/gop_box_local_search.h"
#include "global/gop_boxlist.h"
#include "global/gop_incumbent.h"
#include "global/gop_initial_search.h"
#include "global/gop_iterlog.h"
#include "global/gop_local_reopt.h"
#include "global/gop_measures.h"
#include "global/gop_reopt.h"
#include "global/gop_search_state.h"
#include "global/gop_solutions.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

constexpr int kNestedRunsBit = 32;  // ZK_IPARAM_GOP_PRELEVEL: the re-check path
constexpr int kRigorousCheck = 4;   // ZK_IPARAM_GOP_RELBRNDMD
constexpr int kHeuModeMip = 4;
constexpr double kModerate = 1e6;  // the narrow test's range of moderate bounds
constexpr int kValueMode = 1;
constexpr int kObjectiveProgram = 0;
constexpr int kListingCount = 10;

double &floor_of(GopSearchState *s) {
  return s->curr_box->floorval[0];
}

// The gap test of the stages: the box may still hold a better point.
bool gap_open(GopSearchState *s) {
  return gop_search_reldiff(*s, s->glob_objval, floor_of(s)) > gop_search_opttol(*s);
}

bool recheck_path(const GopSearchState &s) {
  const GopParamBlock &gop = s.setup.snapshot.gop;
  return gop.gop_use_nlpsolve != 0 && (gop.gop_prelevel & kNestedRunsBit) &&
         gop.gop_heu_mode != kHeuModeMip;
}

void delete_rmodel(GopSearchState *s) {
  if (s->Rmodel) model_delete(&s->Rmodel);
  s->Rmodel = nullptr;
}

// The record of a model that holds the candidate, and its point.
const double *record_point(const SolverModel *m, int mip, int *held) {
  *held = 0;
  if (mip && m->mip_solution && m->mip_solution->x) {
    *held = m->mip_solution->cols_held;
    return m->mip_solution->x;
  }
  if (!mip && m->lp_solution && m->lp_solution->x) {
    *held = m->lp_solution->cols_held;
    return m->lp_solution->x;
  }
  return nullptr;
}

// Stage E: the objective of the input model enclosed by interval arithmetic at a model's point
// (its columns are the input model's first ones); *objval := sense x (the upper end for a
// minimization, the lower end for a maximization): a value the point surely attains or beats.
// False when the point is missing or the evaluation fails.
bool enclosed_objective(GopSearchState *s, const SolverModel *holder, int mip, double *objval) {
  int held = 0;
  const double *x = record_point(holder, mip, &held);
  SolverModel *im = s->Imodel;
  if (!x || !im->nlp_code) return false;
  const NlpVarTable &v = im->nlp_code->vars;
  std::vector<double> point(static_cast<size_t>(std::max(v.count, im->num_cols)), 0.0);
  const int n = std::min<int>(held, static_cast<int>(point.size()));
  std::copy(x, x + n, point.begin());
  for (int j = n; j < v.count; ++j) point[j] = v.start ? v.start[j] : 0.0;
  double f = 0, lo = 0, hi = 0;
  if (executenlp_run(im, kValueMode, kObjectiveProgram, 0, 0, 0, 0, point.data(), point.data(),
                     point.data(), &f, nullptr, &lo, &hi) != 0)
    return false;
  if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
  const double sense = s->setup.derived.sense;
  *objval = sense * (sense > 0 ? hi : lo);
  return true;
}

// The candidate's progress through the stages: which record of Omodel holds it.
struct Candidate {
  int mip = 0;  // Omodel's MIP record (1) or its continuous one
};

void take_rmodel_point(GopSearchState *s, Candidate *c) {
  c->mip = s->om_mip;
}

int copy_rmodel_into_omodel(GopSearchState *s, Candidate *c) {
  ZK_CALL(gopbbman_copy_back_solution(s->Rmodel, s->Omodel, s->om_mip, s->obj_var));
  take_rmodel_point(s, c);
  return 0;
}

// The thin box around Omodel's candidate.
int thin_box_around_candidate(GopSearchState *s, const Candidate &c) {
  ZK_CALL(gop_search_box_holder(&s->thin_box, 1, s->Omodel->num_cols));
  return gopbbman_box_around_point(s->Omodel, s->thin_box, c.mip, 10 * s->width_tol, kAroundFull);
}

// The re-check of a re-optimized point in Rmodel: the input model's rows, and on request the
// interval check of its integrality and rows. `tag` names the re-check in the debug log.
void recheck_rmodel(GopSearchState *s, const char *tag, const char *rigorous_tag) {
  int row = -1;
  double infeas = 0;
  const int source = s->om_mip ? kFromMip : kFromLp;
  if (s->debug) gopbbman_solution_listing(s->Rmodel, s->debug, kListingCount, s->om_mip);
  s->flg_nonc_sol = gopbbman_check_feasibility(s->Rmodel, source, &row, &infeas);
  if (s->debug)
    std::fprintf(s->debug,
                 "Line %d: %s better sol by Rmodel: flg_nonc_sol=%d inf_row=%d infeas=%e\n",
                 __LINE__, tag, s->flg_nonc_sol, row, infeas);
  if (s->flg_nonc_sol && (s->setup.snapshot.gop.gop_relbrndmd & kRigorousCheck)) {
    s->flg_nonc_sol = gopbbman_check_integrality(s->Rmodel, source);
    if (s->debug)
      std::fprintf(s->debug, "Line %d: %s double check feas using IA: flg_nonc_sol=%d\n", __LINE__,
                   rigorous_tag, s->flg_nonc_sol);
  }
}

// Stage A: a point after a numerical error of the local solve, or in the first box.
int numerical_error_attempt(GopSearchState *s, Candidate *c) {
  if (!s->setup.sw.numerr_reopt || s->flg_nonc_sol || s->om_feas || s->opt_model_mode == 0 ||
      !gap_open(s))
    return 0;
  if (s->incumbent.local_status != kSolStatusNumericalError && s->niter != 1) return 0;
  ZK_CALL(gopbandb_reopt_attempt(s, GopAttempt::kLoopNumErr));
  if (s->flg_nonc_sol && s->Rmodel) ZK_CALL(copy_rmodel_into_omodel(s, c));
  return 0;
}

// The narrow test: every branching variable is narrow, or wide beyond any moderate range.
bool box_is_narrow(const GopSearchState &s) {
  const GopBoxList *b = s.curr_box;
  const std::vector<int> &flags = s.loop.branch_flags;
  const int n = std::min<int>(b->nvars, static_cast<int>(flags.size()));
  for (int j = 0; j < n; ++j) {
    if (!flags[j]) continue;
    const double lo = b->lb[j], hi = b->ub[j];
    if (gop_search_reldiff(s, hi, lo) < s.setup.snapshot.widtol) continue;
    const bool moderate = lo >= -kModerate && hi <= kModerate;
    const bool beyond = lo >= kModerate || hi <= -kModerate;
    if (moderate || beyond) return false;
  }
  return true;
}

// Stage B: the search's one narrow attempt, in its first box.
int narrow_attempt(GopSearchState *s, Candidate *c) {
  if (!s->upper.narrow_pending || s->niter != 1 || s->nonsmooth_ops) return 0;
  if ((s->flg_nonc_sol || s->om_feas) && !box_is_narrow(*s)) return 0;
  if (!gap_open(s)) return 0;
  s->upper.narrow_pending = 0;
  const int before = s->flg_nonc_sol;
  const double before_objval = s->reopt.objval;
  ZK_CALL(gopbandb_reopt_attempt(s, GopAttempt::kLoopNarrowSol));
  // The attempt's rule copied a taken point into Omodel.
  if (s->flg_nonc_sol && (!before || s->reopt.objval != before_objval)) take_rmodel_point(s, c);
  return 0;
}

// Stage C: a point of a relaxed copy of Omodel, re-optimized in a thin box on the input model.
int good_solution_attempt(GopSearchState *s, Candidate *c) {
  if (s->flg_nonc_sol || s->om_feas || s->upper.repeat_mippres || s->opt_model_mode == 0 ||
      s->niter >= 2 || !gap_open(s))
    return 0;
  ZK_CALL(gopbandb_reopt_attempt(s, GopAttempt::kLoopGoodSol));
  if (!s->flg_nonc_sol) return 0;
  take_rmodel_point(s, c);
  ZK_CALL(thin_box_around_candidate(s, *c));
  ZK_CALL(gopbandb_reopt_attempt(s, GopAttempt::kReeval1));
  if (s->flg_nonc_sol && s->Rmodel)
    recheck_rmodel(s, "Re-check2", "Rigorously");
  else
    s->flg_nonc_sol = 0;
  if (!s->flg_nonc_sol) delete_rmodel(s);
  return 0;
}

// Without a candidate, the incumbent in the box stands in for it.
void incumbent_stands_in(GopSearchState *s) {
  if (s->flg_nonc_sol || !s->relax.bestin || !s->om_feas) return;
  s->flg_nonc_sol = 1;
  s->reopt.objval = s->glob_objval;
  s->upper.incumbent_stands_in = 1;
}

// Stage E on Omodel's candidate.
void reevaluate_candidate(GopSearchState *s, const Candidate &c) {
  if (!s->flg_nonc_sol) return;
  double v = 0;
  if (enclosed_objective(s, s->Omodel, c.mip, &v)) {
    s->reopt.objval = v;
    return;
  }
  s->flg_nonc_sol = 0;
  if (s->debug)
    std::fprintf(s->debug, "Line %d: candidate dropped: its objective cannot be enclosed\n",
                 __LINE__);
}

double omodel_objective(const GopSearchState &s, const Candidate &c) {
  const SolverModel *om = s.Omodel;
  if (c.mip) return om->mip_solution ? om->mip_solution->obj : 1e30;
  return om->lp_solution ? om->lp_solution->pobj : 1e30;
}

// Stage F: a better candidate re-optimized in a thin box around it and checked there.
int reeval2(GopSearchState *s, Candidate *c) {
  if (!s->flg_nonc_sol || s->upper.incumbent_stands_in ||
      !gopbbman_is_better(s->Imodel, s->glob_objval, s->reopt.objval))
    return 0;
  ZK_CALL(thin_box_around_candidate(s, *c));
  if (s->opt_model_mode == 0 && s->obj_var >= 0 &&
      omodel_objective(*s, *c) > s->setup.snapshot.gop.gop_bndlim) {
    s->flg_nonc_sol = 0;
    if (s->debug)
      std::fprintf(s->debug,
                   "Line %d: Re-eval Rmodel, eqnsolv has too large ubn: flg_nonc_sol=%d \n",
                   __LINE__, s->flg_nonc_sol);
    return 0;
  }
  ZK_CALL(gopbandb_reopt_attempt(s, GopAttempt::kReeval2));
  if (!s->flg_nonc_sol || !s->Rmodel) {
    s->flg_nonc_sol = 0;
    return 0;
  }
  recheck_rmodel(s, "Re-check1", "Rigorously1");
  if (!s->flg_nonc_sol) return 0;
  double v = 0;
  if (!enclosed_objective(s, s->Rmodel, s->om_mip, &v)) {
    s->flg_nonc_sol = 0;
    return 0;
  }
  s->reopt.objval = v;
  if (s->opt_model_mode == 0) ZK_CALL(copy_rmodel_into_omodel(s, c));
  return 0;
}

// Stage G: a solved system of equations takes its point through the final re-optimization.
int equation_finish(GopSearchState *s, Candidate *c) {
  if (s->opt_model_mode != 0 || !s->flg_nonc_sol || s->upper.incumbent_stands_in || !s->Rmodel)
    return 0;
  if (!gopbbman_is_better(s->Imodel, s->glob_objval, s->reopt.objval)) return 0;
  if (!(gop_search_reldiff(*s, s->reopt.objval, s->incumbent.known_obj_limit) <
        gop_search_opttol(*s)))
    return 0;
  ZK_CALL(copy_rmodel_into_omodel(s, c));
  ZK_CALL(thin_box_around_candidate(s, *c));
  return gopbandb_reopt_attempt(s, GopAttempt::kReeval1Eqnsolv);
}

// Stage H: a candidate below the box's floor is dropped.
void floor_test(GopSearchState *s) {
  if (!s->flg_nonc_sol || !(floor_of(s) > s->reopt.objval)) return;
  s->flg_nonc_sol = 0;
  s->upper.incumbent_stands_in = 0;
  if (s->debug)
    std::fprintf(s->debug,
                 "Line %d: final obj range check flg_nonc_sol=%d objval=%20.18f "
                 "curr_floorval=%20.18f\n",
                 __LINE__, s->flg_nonc_sol, s->reopt.objval, floor_of(s));
}

// Stage I: the acceptance of a remaining candidate (not the incumbent standing in).
int accept(GopSearchState *s) {
  if (!s->flg_nonc_sol || s->upper.incumbent_stands_in) return 0;
  int better = 0;
  ZK_CALL(gopbbman_acceptance_test(s, s->om_mip, &better));
  if (!better) return 0;
  s->loop.marks.new_incumbent = 1;
  ZK_CALL(gopbbman_incumbent_update(s, s->om_mip));
  // The update widened the box to hold the new incumbent.
  s->relax.bestin = 1;
  return 0;
}

void debug_gaps(GopSearchState *s) {
  if (!s->debug) return;
  const double floor = floor_of(s);
  const double rise = std::fabs(s->glob_floorval) < s->setup.snapshot.flttol
                          ? floor
                          : (floor - s->glob_floorval) / std::fabs(s->glob_floorval);
  std::fprintf(s->debug, "dtemp=%20.18f dtemp1=%20.18f \n",
               gop_search_reldiff(*s, s->glob_objval, floor), rise);
}

// One repeat: its flag is 1 while its setting is changed; each runs at most once per box.
struct Repeat {
  int GopBoxUpper::*active;
  int (*change)(GopSearchState *);
  int (*give_back)(GopSearchState *);
};

}  // namespace

int gopbandb_box_recheck(GopSearchState *s) {
  s->upper.incumbent_stands_in = 0;
  debug_gaps(s);
  Candidate c;
  c.mip = s->loop.box_mip;
  ZK_CALL(numerical_error_attempt(s, &c));
  if (recheck_path(*s)) {
    ZK_CALL(narrow_attempt(s, &c));
    ZK_CALL(good_solution_attempt(s, &c));
  }
  if (s->flg_nonc_sol && !s->upper.incumbent_stands_in) reevaluate_candidate(s, c);
  if (!s->flg_nonc_sol) incumbent_stands_in(s);
  ZK_CALL(reeval2(s, &c));
  ZK_CALL(equation_finish(s, &c));
  floor_test(s);
  if (s->debug)
    std::fprintf(s->debug, "Line %d: End of re-checks - flg_nonc_sol=%d CPUtime=%8.2f\n", __LINE__,
                 s->flg_nonc_sol, gop_search_cpu_time(*s));
  return 0;
}

namespace {

// The objective-range flag of the autodev repeat.
int objective_range_flag(const GopSearchState &s) {
  return gopbbman_objective_pinned(s);
}

bool repeat_wanted(GopSearchState *s, int which) {
  if (s->flg_nonc_sol || !gap_open(s)) return false;
  const GopSwitches &sw = s->setup.sw;
  switch (which) {
    case 0:
      return sw.reopt_autoderiv && (s->reopt.ever_found || objective_range_flag(*s));
    case 1:
      return sw.reopt_presolve2 && !s->om_feas;
    case 2:
      return sw.reopt_presolve && s->om_mip && !s->om_feas && s->niter < 2;
    default:
      return false;
  }
}

// Which repeats ran in the current box (a bit per repeat).
int &tried_in_box(GopSearchState *s) {
  return s->upper.repeats_tried;
}

}  // namespace

int gopbandb_box_repeats(GopSearchState *s, int *restart) {
  *restart = 0;
  static const Repeat kRepeats[] = {
      {&GopBoxUpper::repeat_autodev, gopbandb_repeat_autodev, gopbandb_restore_autodev},
      {&GopBoxUpper::repeat_nlppres, gopbandb_repeat_nlppres, gopbandb_restore_nlppres},
      {&GopBoxUpper::repeat_mippres, gopbandb_repeat_mippres, gopbandb_restore_mippres},
  };
  for (int k = 0; k < 3; ++k) {
    const Repeat &r = kRepeats[k];
    if (s->upper.*r.active) {
      s->upper.*r.active = 0;
      ZK_CALL(r.give_back(s));
      continue;
    }
    // A repeat runs once per box: the repeats come back after every restart, and one that
    // could start again after its own give-back would restart the box's local search forever.
    if ((tried_in_box(s) & (1 << k)) || !repeat_wanted(s, k)) continue;
    tried_in_box(s) |= 1 << k;
    s->upper.*r.active = 1;
    ZK_CALL(r.change(s));
    *restart = 1;
    return 0;
  }
  return 0;
}

int gopbandb_box_upper_side(GopSearchState *s) {
  if (!gopbandb_box_local_search_wanted(*s)) return 0;
  s->upper.repeats_tried = 0;
  s->upper.repeat_autodev = s->upper.repeat_nlppres = s->upper.repeat_mippres = 0;
  s->reopt.ever_found = 0;
  for (;;) {
    ZK_CALL(gopbandb_box_local_search(s));
    ZK_CALL(gopbandb_box_recheck(s));
    ZK_CALL(accept(s));
    delete_rmodel(s);
    int restart = 0;
    ZK_CALL(gopbandb_box_repeats(s, &restart));
    if (!restart) return 0;
  }
}
