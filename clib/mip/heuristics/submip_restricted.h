// The restricted sub-MIP: the step every fixing heuristic ends with. The heuristic has tightened
// integer bounds of the branch-and-bound data and hands them as the bounds of the sub-MIP's own
// problem (a shape, submip_shape.h, built by bnbheu_shape_with_fixings); the rest is solved as a
// short sub-MIP (submip_solve.h) under the heuristic's time budget (heuristic_budget.h),
// measured on the work clock (work_clock.h), and a better point it finds goes to the incumbent
// update. The sub-MIP's settings are a copy of the search's with a lower minimum heuristic time,
// no passes without improvement, fewer local branches and tree cut families (its cut rounds end
// on their pass limits, not on a share of its clock); in its problem the rows the search made
// equations have their inequality sense back. The search's model is only read: its bounds, types
// and row senses stay as they are. The sub-MIP works with its own cut pool; the solve's active
// cuts of the root bind it as rows of its problem (the objective cut and the tree's cuts do not),
// and the solve's pool comes back as it was.
//
// A model that the search has split into independent blocks is solved block by block when the
// caller hands its saved bounds (submip_blocks.h): the blocks take the parts of what each block's
// sub-MIP finds, and compose the incumbent. A solve that itself serves a block pass (a reference
// mode, submip_ref_mode) solves the whole model, hands its mode on and gives its sub-MIP a target
// time and gap. A root that the automatic method choice left to the barrier makes the sub-MIP's
// root take the barrier too (submip_keep_barrier_root).
#ifndef MIP_SUBMIP_RESTRICTED_H
#define MIP_SUBMIP_RESTRICTED_H

struct MipBnbContext;
struct MipParamBlock;
struct SubMipLentRows;
struct SubMipSettings;
struct SubMipShape;

// Presolve levels of the restricted sub-MIP: 766, or 762 when the presolve took long against
// the root and fewer than half of the integer columns are fixed.
constexpr int kRestrictedPresolveLevel = 766;
constexpr int kRestrictedPresolveLevelSlow = 762;
constexpr int kRestrictedNodeLimit = 10000;
// Tree cut families the restricted sub-MIP leaves out.
constexpr int kRestrictedTreeCutsOff = 0x7CB0;

// The time T the sub-MIP may take: the caller's budget, or the model's minimum heuristic time
// less 2 s when that is longer, but at most three quarters of the time left. The sub-MIP's work
// limit is T + 2 seconds on the work clock, but no more than the solve has left on it; its wall
// time limit is what is left of the solve's.
double bnbheu_restricted_time(double min_heuristic_time, double time_budget, double time_left);

// The presolve level for a presolve of presolve_time seconds, a root of root_time seconds (both
// on the work clock) and num_fixed of num_int integer columns fixed.
int bnbheu_restricted_presolve_level(double presolve_time, double root_time, int num_fixed,
                                     int num_int);

// The local-branching count of the sub-MIP: 5 for a count of 1 to 20, else the count itself.
int bnbheu_restricted_local_branches(int count);

// A heuristic sub-MIP's branch limit after a nested solve made `made` branches (the counts run
// on from the parent's, so every limit is one of the whole run): grown by them without a parent
// limit, else up to that limit when they are more than ten times the limit; never above the
// user's branch limit (-1: none).
int bnbheu_charged_branch_limit(int limit, int made, int parent_branch_limit,
                                int user_branch_limit);

// What the target of the restricted sub-MIP is drawn from.
struct RestrictedTargetInput {
  double time = 0;                           // T, seconds
  double root_time = 0;                      // seconds of the root's relaxation
  double cutoff = 1e30, best_bound = -1e30;  // minimising sense
  bool blocks = false;                       // the search holds blocks
  int ref_mode = 0;                          // the solve's reference mode (submip_ref_mode)
  double rel_tol = 0;                        // relative optimality tolerance
  // The target this solve was itself given as a sub-MIP: seconds (-1 none) and gap.
  double own_target_time = -1, own_target_gap = 0;
  bool heuristic_submip = false;  // the solve is a heuristic's sub-MIP (submip_is_heuristic)
  double aopt_time = -1;          // ZK_DPARAM_MIP_AOPTTIMLIM
  double per_opt_tol = 0;         // ZK_DPARAM_MIP_PEROPTTOL
  int mode = 0;                   // the block passes' mode
};

// Once its target time has passed the sub-MIP may stop at the target gap; time -1: no target,
// the gap is then the approximate-optimality tolerance.
struct SubMipTarget {
  double time = -1, gap = 0;
};

// The restricted sub-MIP's target: time min(T, max(5, 3 x root time)), raised to the solve's
// own target time in a heuristic sub-MIP; gap min(0.05, a tenth of the cutoff's relative
// distance to the bound), the solve's own target gap when it has a target time, or 0.005 (blocks)
// and 0.05 without a cutoff; without blocks and reference mode, a long sub-MIP (T > 600 s) or
// one inside a solve with a target takes at most that target gap or one drawn from the
// tolerance. The target goes to the sub-MIP when the approximate-optimality rule would not stop
// it first, the search has blocks, a reference mode or a derived gap, and mode is below 2.
SubMipTarget bnbheu_restricted_target(const RestrictedTargetInput &in);

// Solves the working model, with the bounds of `fixings` (null: the model's own), as a
// restricted sub-MIP. saved_point (lp.col_count doubles) keeps the
// incumbent's point while the sub-MIP overwrites the MipSolution and receives an accepted point.
// time_budget and time_left in seconds of the work clock; nothing is solved unless run_gate is
// positive and the nesting allows one more sub-MIP (bandb_nested_too_deep). Outputs: *error
// receives 2016, 2023 or 2037 of the sub-MIP (2016 only once the search's own iteration limit is
// spent: a sub-MIP that stops at its own limit ends as at its time budget), 2023 of the incumbent
// update, 2001 (it is not cleared on entry); *exhausted 1 when the sub-MIP ended optimal without
// stopping at its target gap, 2 when it proved its region infeasible (no error); *optimal 1 when it
// ended optimal; *stopped_early 1 when it stopped at its gap tolerance with a solution;
// *no_solution 1 when it ended with no solution and no error; *improved set to 1 when a point
// better than the reference was accepted (never cleared); *presolve_solved 1 when the sub-MIP's
// presolve settled it. saved_int_lb, saved_int_ub (per integer index, the bounds before the
// caller's fixings; null: the whole model is solved), reference_point (may be null) and mode (0: a
// first pass under the caller's fixings inside the block; 1: a second pass without them after a
// first that found nothing; 2 and above: the second pass alone) select the block passes
// (submip_blocks.h), in which *exhausted, *optimal, *stopped_early and *no_solution stay 0.
// cut_indices receives the pool cuts switched off for the sub-MIP (none: the sub-MIP searches
// without the pool, its active cuts of the root lent to it as rows, submip_rows_to_obey).
// lent_rows: rows the sub-MIP must obey besides those (the rows a heuristic needs it to obey,
// submip_lent_rows.h). params: the parameter block the sub-MIP starts from before the
// restricted search's own changes (a copy of the search's own that the caller changed); null: the
// search's own.
void bnbheu_solve_restricted_submip(MipBnbContext *ctx, double *saved_point, double time_budget,
                                    double time_left, double run_gate, int num_fixed, int *error,
                                    int *exhausted, int *optimal, int *stopped_early,
                                    int *no_solution, int *improved, int *presolve_solved,
                                    const int *saved_int_lb, const int *saved_int_ub,
                                    const double *reference_point, int mode, int *cut_indices,
                                    const SubMipLentRows *lent_rows = nullptr,
                                    const MipParamBlock *params = nullptr,
                                    const SubMipShape *fixings = nullptr);

// The shape of a restricted sub-MIP's problem (submip_shape.h): the model's, with the integer
// bounds of new_lb / new_ub (per integer index) that differ from old_lb / old_ub, in the model's
// terms as bnbheu_restore_integer_bounds would write them. False when the room cannot be had.
bool bnbheu_shape_with_fixings(const MipBnbContext *ctx, const int *old_lb, const int *old_ub,
                               const int *new_lb, const int *new_ub, SubMipShape *shape);

// Writes into the model the integer bounds of new_lb / new_ub (per integer index) that differ
// from old_lb / old_ub (a value at or below -2147483646 becomes -1e30, at or above 2147483645
// 1e30): in one call per side when both work arrays (num_int long each) are given, else one
// call per bound. Returns 0 or 2015.
int bnbheu_restore_integer_bounds(MipBnbContext *ctx, const int *old_lb, const int *old_ub,
                                  const int *new_lb, const int *new_ub, int *int_work,
                                  double *dbl_work);

// Fixes the listed integer columns in the branch-and-bound data (not in the model): an entry j
// at its integer upper bound, a complemented entry ~j at its integer lower bound; the row data
// is told first.
void bnbheu_fix_listed_columns(MipBnbContext *ctx, int count, const int *list);

// Takes fixings back in the branch-and-bound data (not in the model): every integer column that
// the saved bounds (per integer index) leave free gets them back, the row data told first;
// columns fixed in the saved copy keep their present bounds.
void bnbheu_restore_unfixed_bounds(MipBnbContext *ctx, const int *saved_lb, const int *saved_ub);

#endif
