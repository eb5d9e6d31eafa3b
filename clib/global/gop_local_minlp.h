// The local MINLP search of the global branch and bound: before the box loop, a model with
// integer variables, SETS or semicontinuous variables has its operation model Omodel solved by
// the library's MIP solver, again and again with a tightening objective cutoff while each solve
// improves the objective; the better of the last two solutions is kept and becomes the search's
// candidate (flg_nonc_sol, cand.objval, cand.pfeas).
#ifndef GLOBAL_GOP_LOCAL_MINLP_H
#define GLOBAL_GOP_LOCAL_MINLP_H

struct GopSearchState;

// The outcome that the initial solution search reads besides the candidate.
struct GopMinlpOutcome {
  int optstat;    // the MIP status of the search (11 for a numerical error)
  int unbounded;  // the MIP found the model unbounded: the search ends with status 4
};

// The search on state->Omodel (Amodel's MIP record parks the previous solution between passes;
// Omodel's branch limit is given back on every path). Each MIP solve gets the sub-solve time cap
// or the time left, whichever is smaller; no time left before a solve ends the call with 2017
// (time_expired set). Comparisons of objectives are made in the search's minimization sense, so a
// maximization is treated as the same minimization. Returns 0, 2017, 2023 (interrupted) or a
// code of the MIP solve that is not a soft stop.
int gopbbman_local_minlp_search(GopSearchState *state, GopMinlpOutcome *out);

// A MIP solve of the search: its code, MIP status, objective and best bound in the search's
// minimization sense.
struct GopMinlpSolve {
  int rc;
  int status;
  double objective;
  double bound;
};
struct GopMinlpTolerances {
  int optchkmd;  // ZK_IPARAM_GOP_OPTCHKMD
  double opttol;
  double flttol;
};
// 1 when another pass follows: the solve stopped softly at a point, it is not solved (its
// objective is more than OPTTOL above its bound) and it improved on `objval` (the previous
// pass's objective, or the incumbent's before the first) by more than OPTTOL.
int gopbbman_minlp_wants_another_pass(const GopMinlpSolve &last, double objval,
                                      const GopMinlpTolerances &t);
// 1 when the last solve's point stays rather than the parked one: it stopped softly at a point
// that is not worse than the parked one by more than OPTTOL (or nothing is parked).
int gopbbman_minlp_keeps_last(const GopMinlpSolve &last, int has_parked, double parked_objective,
                              const GopMinlpTolerances &t);

// The objective cutoff of the next pass after a solve at `objval` (search sense): sense x
// (objval - max(OPTTOL, |objval| x OPTTOL)), and the branch limit max(1, branches / 3).
double gopbbman_minlp_cutoff(double objval, double sense, double opttol);
int gopbbman_minlp_branch_limit(double branches);

#endif  // GLOBAL_GOP_LOCAL_MINLP_H
