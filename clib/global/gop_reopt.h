// The re-optimization attempts of the global search: when a local solve of the operation model
// (Omodel) gives no point, a poor one or one far out in space, a fresh copy (Rmodel) of the
// input, operation or convex model is prepared for one purpose (another start point, the
// starting bounds, a thin box around a point, a bound limit that fits the point) and re-solved
// locally (global/gop_local_reopt.h). One member of the family below is one such try; a rule of
// the member decides whether its point replaces the candidate held in Omodel. Also here: the
// retries of the initial search that run its next pass with other settings of the nonlinear and
// integer solvers (automatic derivatives, nonlinear presolve, MIP presolve), and the give-back
// of every setting they changed.
#ifndef GLOBAL_GOP_REOPT_H
#define GLOBAL_GOP_REOPT_H

#include "global/gop_reopt_values.h"

struct GopSearchState;
struct SolverModel;

// The members of the attempt family, one per purpose text.
enum class GopAttempt : int {
  // Initial solution search.
  kFeasible,        // "for feasible sol": mode -5 relaxation of Imodel; take-any
  kNumErr,          // "due to NumErr/Inf in Omodel": copy of Imodel; standard rule
  kThinStartBox,    // "with thin stpt box": Imodel with Omodel's start point; standard rule
  kRelaxedPoint,    // "for relaxed point sol": Omodel at the starting bounds, solved globally
  kGoodSol,         // "for good sol": mode -2 relaxation of Omodel; take-any
  kNarrowSol,       // "for narrow sol": presolve, refitted bound limit; take-any
  kLargePoint,      // "due to large pt in Omodel sol": clamped box; large-point rule
  kReeval0,         // "Re-eval0 Reopt local sol": thin box; the caller checks the point
  kReeval0Eqnsolv,  // "Re-eval0 Start final sol for eqnsolv"; the caller takes it
  // Box loop.
  kStart00ConvSol,    // "Start00 reopt ConvSol by Rmodel": Cmodel at the convex solution
  kLoopThinStartBox,  // "with thin stpt box": Omodel, thin box; take-any
  kLoopNumErr,        // "due to NumErr/Inf in Omodel": Imodel, current box; the caller decides
  kLoopNarrowSol,     // "for narrow sol": Imodel, no box; standard rule
  kLoopGoodSol,       // "for good sol": mode -2 relaxation of Omodel; take-any
  kReeval1,           // "Re-eval1", "Re-eval2", "Re-eval1 Start final sol for eqnsolv":
  kReeval2,           //   thin box; the caller decides
  kReeval1Eqnsolv,
};

// What some members need beyond the search state.
struct GopAttemptExtras {
  const double *start_point =
      nullptr;            // Start00: the convex solution of the box (Cmodel's columns)
  int load_mode = 3;      // box-loop thin-box member: 3 or -3
  int allow_autodev = 0;  // box-loop members: the autodev permission of the re-solve
};

// Runs `member` on the search state: the thirteen common steps (debug lines, the candidate saved
// in st->reopt, Rmodel deleted and made anew, its preparation, the box reset, the time step, the
// local re-solve, pfeas, the member's rule, the taken point copied into Omodel with the GOP
// callback called, Rmodel kept only with a point, the progress check). Reads and writes
// st->flg_nonc_sol and st->reopt (objval, pfeas, the old copies, ever_found, the times, the
// lowest MIP bound, the relaxed-solve flag, start_floorval) and the iteration totals; "for
// relaxed point sol" also raises st->glob_floorval. Imodel's settings are never written: the
// re-solve's time budget is passed as a value. The members that the caller decides on (kReeval*,
// kLoopNumErr, kStart00ConvSol) leave a found point in Rmodel (kept) with st->flg_nonc_sol 1 and
// take nothing. st->curr_box and st->thin_box are made (one box over Omodel's columns) when
// missing; the thin-box members use st->thin_box as the caller filled it. Returns 0, 2017
// (st->time_expired set) when an initial-phase member finds the time spent before its sub-solve,
// 2023, or the first code of a model copy, parameter set, start point load, re-solve, solution copy
// or progress check (2015 without Imodel or Omodel); on an error Rmodel may be left for the run's
// exit to delete.
int gopbandb_reopt_attempt(GopSearchState *st, GopAttempt member,
                           const GopAttemptExtras &extras = GopAttemptExtras{});

// Which rule a member follows, and its pure decision.
enum class GopAttemptRule { kTakeAny, kStandard, kLargePoint, kCallerDecides };
GopAttemptRule gopbandb_attempt_rule(GopAttempt member);

// The candidate as a rule sees it.
struct GopRuleInput {
  int found;             // the re-solve found a point
  double objval;         // its objective (search sense)
  double pfeas;          // its infeasibility measure
  int old_flg_nonc_sol;  // the candidate before the attempt
  double old_objval;
  double old_pfeas;
  int om_feas;  // an incumbent exists
  double opttol;
  double flttol;
  int optchkmd;
};
struct GopRuleOutcome {
  int take;          // copy the new point into Omodel
  int flg_nonc_sol;  // the candidate flag after the rule
  double objval;     // the candidate objective after the rule
};
// The standard rule and the large-point rule (the take-any rule takes every found point).
GopRuleOutcome gopbandb_standard_rule(const GopRuleInput &in);
GopRuleOutcome gopbandb_large_point_rule(const GopRuleInput &in);

// The bound limit of the narrow attempt refitted to the magnitude m of the point: 1 for m <= 0,
// 10 for m <= 1, bndlim for m >= bndlim, else min(bndlim, 10^(floor(log10 m) + 1)).
double gopbandb_narrow_bound_limit(double m, double bndlim);

// Infeasibility measure of Rmodel's point: with om_mip the larger of the row and integrality
// violations of mippre_check_point (1e30 when it cannot measure), after lowering
// *lowest_mip_bound to Rmodel's MIP bound when Rmodel has a continuous record; else the primal
// infeasibility of its continuous record (1e30 without one).
double gopbandb_point_pfeas(SolverModel *rmodel, int om_mip, double *lowest_mip_bound);

// The retries of the initial search. Each frees Omodel's solver work and solution records and
// changes a setting of Imodel and Omodel after saving both in st->retry_saved; the next pass runs
// with it. The matching give-back puts the saved values back (nothing when none are held).
// gopbandb_retry_restore_all gives back every setting still held; the frame calls it on every
// exit, before the set-up's own restore (which puts back the settings the set-up saved). Each
// returns 0 or the first code of a parameter set or a memory release; the give-backs try every
// value even after a failed one.
// "Reopt0 with autodev for good sol": AUTODERIV of both := 0 when Imodel's is nonzero, else 2;
// NLP_FEASTOL of both saved as well.
int gopbandb_retry_autodev_good(GopSearchState *st);
// "Reopt0 with autodev for better sol": the same switch of AUTODERIV (FEASTOL not saved); with
// om_mip the MIP cutoff of both := sense x (glob_ceilval - max(OPTTOL, |glob_ceilval| OPTTOL))
// when finite (saved too); sub-solve time cap := 30.
int gopbandb_retry_autodev_better(GopSearchState *st);
int gopbandb_restore_autodev(GopSearchState *st);  // AUTODERIV, NLP_FEASTOL, the MIP cutoff
// "Reopt0 with nlppres for good sol": NLP_PRELEVEL of both := 0 when Imodel's is nonzero, else 126.
int gopbandb_retry_nlppres(GopSearchState *st);
int gopbandb_restore_nlppres(GopSearchState *st);
// "Reopt0 with mippres for good sol": MIP_PRELEVEL of both := 0 when Imodel's is nonzero, else 126.
int gopbandb_retry_mippres(GopSearchState *st);
int gopbandb_restore_mippres(GopSearchState *st);
int gopbandb_retry_restore_all(GopSearchState *st);

// The box loop's repeats of a box's local search, given back by the same give-backs:
// "Reopt1 with autodev for good sol": AUTODERIV of both := 0 when Imodel's is nonzero, else the
// value Imodel had when the search began; NLP_FEASTOL of both := FLTTOL (both saved first).
int gopbandb_repeat_autodev(GopSearchState *st);
// "Reopt1 with nlppres for good sol" and "Reopt1 with mippres for good sol": as the retries.
int gopbandb_repeat_nlppres(GopSearchState *st);
int gopbandb_repeat_mippres(GopSearchState *st);

#endif  // GLOBAL_GOP_REOPT_H
