// The one door through which every integer-feasible point found anywhere in branch and bound is
// offered: acceptance against the incumbent and the user cutoff, the new cutoff that prunes
// later nodes, the published solution, the callbacks and the pruning of the held nodes.
//
// Senses: the cutoff (incumbent_obj) and the best bound are kept in the internal minimising
// sense, incumbent_user_obj and cutoffobj in the model's own sense (s = lpdata.obj_sign).
#ifndef MIP_INCUMBENT_H
#define MIP_INCUMBENT_H

struct MipBnbContext;
struct SolverModel;

// The measures of a candidate point.
struct PointCheck {
  double infeasibility = 0;        // largest row or bound violation
  double row_infeasibility = 0;    // largest row violation
  double bound_infeasibility = 0;  // largest bound violation
  double int_infeasibility = 0;    // largest distance of an integer column from an integer
  int failures = 0;                // evaluations of nonlinear rows that failed
};

// Where a point came from: its code is published as the MIP solution's location word. A code
// of 100 or more (or below -100) carries an offset that skips the independent-block check.
constexpr int kFoundInTree = 1;
constexpr int kFoundAtRoot = 5;
constexpr int kFoundBySubMip = 7;

// What the one check of a candidate point found, in the order the checks run.
enum class CandidateVerdict {
  kFeasible,          // every bound, the integrality and every row hold within the tolerances
  kNotMeasured,       // the model holds cones, whose rows are not measured: taken as it is
  kEvaluationFailed,  // a nonlinear row or the objective could not be evaluated at the point
  kBoundViolated,
  kNotIntegral,
  kRowViolated,
  // every measure holds, but with the integer columns at their nearest integers a row or bound
  // breaks: the point leans on integer columns within the integrality tolerance yet off their
  // integers (a binary at 1e-7 opening a big-M row)
  kFailsAtIntegers,
};

struct CandidateTolerances {
  double integrality = 1e-6;  // largest distance of an integer column from an integer
  double feasibility = 1e-6;  // largest violation of a row or a bound
};

// The check every candidate point passes before it may become the incumbent: x (one value per
// column of `model`, the model the caller solves) against every bound, the integrality of every
// integer column and every row, each measured absolutely against `tol`, and then, when an integer
// column is not whole, the point with every integer column at its nearest integer against the
// rows and bounds again: a point is an integer solution only when its integers hold the rows. The
// integrality tolerance lets a relaxation's noise pass, not a fraction a row depends on. An
// integer column whose bounds fix it is left where it is: its distance from the fixed value is a
// bound's noise, measured by the bound test.
// *check receives the measures of x. The model is only read.
CandidateVerdict bandb_check_candidate(SolverModel *model, const double *x,
                                       const CandidateTolerances &tol, PointCheck *check);

// The tolerances of the search: the integrality tolerance and the feasibility tolerance it was
// set up with.
CandidateTolerances bandb_candidate_tolerances(const MipBnbContext *ctx);

// bandb_check_candidate of x (a full point of the working model) under the search's tolerances.
CandidateVerdict bandb_search_verdict(MipBnbContext *ctx, const double *x);

// Whether a verdict takes the point: it holds, or it could not be measured (memory) and is then
// judged by its own measures.
bool bandb_verdict_takes(CandidateVerdict verdict);

// Offers x (a full primal point of the working model) with its objective (model sense). This is
// the one road to the incumbent for the search and for every heuristic: a point that is not better
// than the incumbent, lies above the user cutoff, or fails bandb_check_candidate is refused; a
// point that is no improvement found at `node` closes that node. A
// point whose integer columns all lie within the integrality tolerance of integers is taken at
// those integers (a column flagged for strict integrality only within 1e-12), with the objective
// there, when it passes the check so and its objective does not get worse (the offered
// objective must be the linear objective of the search at x); else, when its integer columns lie
// within the tolerances of their integers but not at them, as its completion at those integers
// (integer_completion.h), with the objective there, refused when they have no continuous part;
// else, or when the completion cannot be made, as it is.
// `node`: where it was found, -1 none (the held nodes are then pruned later by the caller).
// A point judged at its completion, or one the check refuses, closes its node only when every
// integer column is fixed by the node's bounds or the node's bound reaches the cutoff: otherwise
// a point at other integers may lie below the node, the node stays open and *node_closed (when
// given) receives false, so that the caller branches on it; true when the node closed (false
// with `node` -1).
// `log_progress`: write a progress row for a new incumbent. `fix_after`/`fix_arg`: run node
// fixing on the global bounds after an accepted point. `time_limit`: handed to the progress
// callback (-1 none). *error receives 0, 2023 (the MIP callback or the progress callback asked
// to stop), 2017 (time limit) or a pruning failure; the incumbent is stored before any callback
// runs, so it survives an interrupt. Returns the fixing result (fixings, -1 infeasible), else 0.
int bandb_new_incumbent(MipBnbContext *ctx, const double *x, double objective, int node,
                        int log_progress, int fix_after, int fix_arg, double time_limit, int *error,
                        int location, bool *node_closed = nullptr);

// Whether the branch-and-bound search must branch at a node whose relaxation point x has every
// integer column within the integrality tolerance: x fails the candidate check only at its
// integers (kFailsAtIntegers). Then the columns of list[0 .. count) whose values are not whole
// are moved, in their order, to its front, and their number is returned; else 0, the list as it
// was.
int bandb_inexact_integer_columns(MipBnbContext *ctx, const double *x, int *list, int count);

// The cutoff that a point of objective w (minimising sense, already lowered to the user
// cutoff) leaves: w less the smallest improvement that counts, less a relative tolerance, and
// for a granular objective the largest lattice value below w. Never above `cutoff`.
double bandb_cutoff_after(const MipBnbContext *ctx, double cutoff, double w);

// Removes every open node (heap, dive list, set-aside stack) whose bound reaches the cutoff or
// lies above the user cutoff, with the finished ancestors left without children. Returns 0 or
// the error of a removal (2001, 2015).
int bandb_prune_open_nodes(MipBnbContext *ctx);

#endif
