// The sub-MIP solve: a complete, smaller branch-and-bound solve that a running solve starts on a
// model (as a rule its own working model, with some bounds changed): presolved when asked, with
// its own context (its own generator, settings and cut pool), lowered effort, the outcome and
// best point left in the model's MipSolution and the work counters handed back.
//
// The sub-MIP shares no mutable state with the solve that starts it. Its settings come by value:
// the block its caller hands it (SubMipSettings::params), of which the settings it switches
// (cutoff, node selection, heuristic level, cut share) go into a copy the set-up reads; it never
// reads or writes the model's parameter blocks for them. Its problem is its own too
// (submip_problem.h): a copy of the model's own rows and its columns with the bounds they have
// when the sub-MIP starts, or those of the shape its caller gives (submip_shape.h), the rows it is
// lent, its MIP callback and a cut pool of its own. The
// model is only read while the sub-MIP runs; its record receives the sub-MIP's result at the end.
#ifndef MIP_SUBMIP_SOLVE_H
#define MIP_SUBMIP_SOLVE_H

#include "mip/context/mip_params.h"
#include "mip/context/submip_request.h"

struct BnbSettings;
struct SolverModel;

MipParamBlock bnbsolve_submip_params(const MipParamBlock &model_params, const SubMipSettings &s,
                                     double parent_bound, int sense);

// The heuristic level h of a presolved sub-MIP (n0 columns, k0 integers before the presolve, n1
// and k1 after) lowered by d: 2 with h above 4 and many integers kept (n1 < 10 k1) or the model
// shrunk to a tenth, or with more integers than before, else 1; by 2 d when the search runs on
// the model itself (same_model). Levels of 1 and below stay.
int bnbsolve_submip_heuristic_level(int h, int n0, int k0, int n1, int k1, bool same_model);

// The effort of a heuristic sub-MIP (mode 0 or 1): strong branching down to a third of its level
// plus one (at most 1 on a nonlinear model), its candidates likewise, at most 20 root cut passes
// and 2 passes without improvement, at most one tree reordering level, the root and tree cuts off
// when cuts_in_heuristics is 0 (a few families off at -1), and an optimality tolerance of 1e-8.
void bnbsolve_submip_lower_effort(BnbSettings *s, int cuts_in_heuristics, bool is_nonlinear);

// The branching of a heuristic sub-MIP (mode 0 or 1) that starts without a reference objective
// (cutoff_flag 0) under the default pseudo-cost rule: rule 1, whose score weighs the up side's
// degradation alone (weights 0 down, 6.25 up). Any other rule, or a reference, stays.
void bnbsolve_submip_branching_rule(BnbSettings *s, int *pseudocost_rule, int cutoff_flag);

// Solves `model` (which must carry a MipSolution) as a sub-MIP, on its own copy of the model.
// The MipSolution receives the status (1 optimal, 3 infeasible, 5 feasible), objective, point,
// bound and counters; the copy's record, which the search and its callbacks see, is one level
// deeper (submip_depth) than the model's. Rows lent by the record are rows of the copy.
// Returns 0, 2001,
// 2017 (time limit before the search, or the time or work limit hit), 2023 (stop asked by the
// progress callback), or the error of the presolve, set-up, search or postsolve.
int bnbsolve_solve_submip(SolverModel *model, SubMipSettings *settings, SubMipCounters *counters,
                          SubMipReport *report, char *message_buffer);

#endif
