// The fixing steps of the fix-and-solve heuristic: structural steps that read the special rows
// of the model (rows over every integer column, set-packing rows, rows of an odd binary forcing
// the others) and cost-based steps that fix columns whose reduced-cost estimate pins them to a
// bound. Each step changes only the integer bounds of the branch-and-bound data, the row data
// told first; the heuristic writes the result into the model later. Every step stops at the
// limit it is given, and no step allocates beyond the per-column mark array's first sizing.
//
// Conventions: x is the relaxation point and scores the per-column reduced-cost estimates, both
// indexed by column; scores are in the minimising sense (a positive score prices a move up from
// the lower bound). Saved bounds are per integer index (fixing_budget.h). A member of an
// oriented row (orientation s, coefficient a) has the oriented value x when s a > 0 and 1 - x
// otherwise; fixing it at its zero side makes s a x small (the lower bound when s a > 0), at its
// one side large. The row groups are those of the structure analysis (BnbBranchState::
// special_rows, fixing_rows.h).
#ifndef MIP_FIXING_STEPS_H
#define MIP_FIXING_STEPS_H

#include "mip/heuristics/fixing_bookkeeping.h"

struct MipBnbContext;

// A candidate with two keys.
struct FixingPair {
  int index;
  float key, key2;
};

// Results of the packing, knapsack and leader steps.
enum FixingStepResult : int {
  kFixingNothingToDo = 0,
  kFixingDone = 1,
  kFixingStop = 2,  // too many fixed while the values turn poor
};

// The rows of unit coefficients over every integer column: an equality row whose free binaries
// sit at 1 (or 0, complemented) has the leading ones fixed there, cheapest first, up to a
// quarter of what is left of its right-hand side; then in every such row each free binary at
// exactly 0 or 1 with |score| > 2 x gap is fixed there. *fixed_count grows by the fixings;
// *unsettled is set when an equality row stopped on the limit or on its quarter. records has
// room for every column. Returns 1 when any free binary was met, else 0.
int bnbheu_fix_in_full_rows(MipBnbContext *ctx, const double *x, const double *scores, double gap,
                            int *fixed_count, const int *saved_lb, const int *saved_ub,
                            int no_cost_fixing, int limit, FixingPair *records, int *unsettled);

// Fixes the set-packing members whose oriented value is near 0 at their zero side, the costliest
// to move first when the reduced-cost estimates are ready, propagating each fixing; a fixing
// that conflicts is undone with what it implied. *count is the running count of fixed columns.
// records has room for every column.
FixingStepResult bnbheu_fix_packing_members(MipBnbContext *ctx, const double *x,
                                            FixingPair *records, int *count, const int *saved_lb,
                                            const int *saved_ub, int limit);

// The same over the forcing rows (classes 6 and 26): per row its first free unit member.
FixingStepResult bnbheu_fix_knapsack_members(MipBnbContext *ctx, const double *x,
                                             FixingPair *records, int *count, const int *saved_lb,
                                             const int *saved_ub, int limit);

// Fixes the leader (largest oriented value) of each set-packing row at its one side, the rows of
// the highest leaders first, while the leaders stay high; `marked` is the number of integer
// columns with a defining row. records has room for every row.
FixingStepResult bnbheu_fix_packing_leaders(MipBnbContext *ctx, const double *x,
                                            FixingCandidate *records, int *count,
                                            const int *saved_lb, const int *saved_ub, int limit,
                                            int marked);

// Votes of the covering rows (classes 4 and 22) that no member fixed at its one side satisfies:
// each gives its members free in the model a vote for their one side; the columns of many
// agreeing votes and a relaxation value leaning that way are fixed there, heaviest first, each
// propagated (a conflict ends the step), until the rows they satisfy reach half the covering
// rows or a third of all rows. records has room for every column, votes for 2 x columns ints
// and row_state for one int per row. *count is the running count of fixed columns. Returns the
// number of rows the fixings satisfied.
int bnbheu_fix_by_row_votes(MipBnbContext *ctx, const double *x, FixingCandidate *records,
                            int *count, int *votes, int *row_state);

// The binaries of the variable-upper-bound links (a column of lower bound 0 bounded by the
// binary) at exactly 0 or 1 in the relaxation are fixed there, the largest |score| first (a
// binary at 1 also with a zero score). Returns the number fixed.
int bnbheu_fix_linked_pairs(MipBnbContext *ctx, FixingCandidate *records, const double *x,
                            const double *scores, int limit);

// Free binaries at exactly 0 or 1 whose switching and variable-bound rows all vote for that
// value are fixed there, the largest |score| first; only on models with fewer integer columns
// than rows and than five times the columns. Returns the number fixed.
int bnbheu_fix_by_row_signs(MipBnbContext *ctx, FixingCandidate *records, const double *x,
                            const double *scores, int limit);

// The binaries of variable-upper-bound links whose bounded column lies below a tenth of the
// link's bound are fixed at 0, the lowest ratio of the column to the bound first. Returns the
// number fixed.
int bnbheu_fix_pairs_by_ratio(MipBnbContext *ctx, FixingCandidate *records, const double *x,
                              int limit);

// Fixes the columns of the largest |score| that sit at a bound at the bound their score points
// to (the upper bound for a negative score, or for a zero score with status -2), skipping those
// the incumbent (when given) contradicts; each fixing is propagated and *cost_fixed grows by
// what the propagation fixed. *force becomes 1 when it stopped on its count rules with a last
// score above 1000 x feas_tol. order and records have room for every integer column. Returns
// the front group's size when it holds every integer column, else the last propagation count,
// negative on a conflict.
int bnbheu_fix_by_cost_order(MipBnbContext *ctx, const double *scores, const int *saved_lb,
                             const int *saved_ub, const int *statuses, int by_basis,
                             int no_cost_fixing, int *force, const double *x,
                             const double *incumbent, int limit, int *cost_fixed, int *order,
                             FixingCandidate *records);

// The same rule in integer-column order over the columns with |score| > 1e-9, skipping also
// those the interior point (when given) contradicts.
int bnbheu_fix_by_cost_scan(MipBnbContext *ctx, const double *scores, const int *saved_lb,
                            const int *saved_ub, const int *statuses, const double *x,
                            const double *interior, const double *incumbent, int limit,
                            int *cost_fixed);

// What the reduced-cost dive reads.
struct ReducedCostDive {
  const double *x = nullptr;          // the relaxation point
  const double *interior = nullptr;   // an interior point, or null
  const double *incumbent = nullptr;  // or null
  const double *scores = nullptr;
  const int *saved_lb = nullptr, *saved_ub = nullptr;
  double smax = 0;        // the largest |score| over the free integer columns
  double gap = 0;         // the heuristic's gap g0
  double target = 0;      // the target objective, minimising sense
  double gap_offset = 0;  // 0 or 10
  double tol_gap = 0;
  int one_sided = 0;   // free integer columns of column classes 3, 4, 17 and 18
  int fix_target = 0;  // positive; else the column count
  int level = 0;
  int strong_count = 0;  // free integer columns whose 0.99 |score| exceeds the gap
  int target_from_cutoff = 0;
  int dive = 0, use_relaxation = 0, by_basis = 0;
  const int *statuses = nullptr;  // per column, for by_basis
  int cut_round = 0;
  int limit = 0;
  int *order = nullptr;                // room for every integer column
  FixingCandidate *records = nullptr;  // the same
};

// The reduced-cost dive: passes over the columns in candidate order with a shrinking gap fix
// each column whose score pins it to a bound at that bound (one-sided column classes without
// the cost test while the target did not come from the cutoff), propagating each; after a pass
// the bound tightening (with the objective kept at most the target) tests them, and an
// infeasible answer sets *no_solution and *fixed_out. A closing visit fixes one-sided columns
// of small scores at their bounds. *cost_fixed grows by what propagation and tightening fixed.
void bnbheu_fix_by_reduced_cost(MipBnbContext *ctx, const ReducedCostDive &in, int *no_solution,
                                int *fixed_out, int *cost_fixed);

// The row step of models with exactly one row of unit integer coefficients: fixes nothing.
int bnbheu_no_fixing();

#endif
