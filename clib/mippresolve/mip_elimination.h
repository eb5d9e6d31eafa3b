// The elimination pass of the MIP presolve: columns in few rows, implied free columns and the
// columns of two-entry equations are substituted out through an equation that holds them. Each
// substitution pushes a substitution record (kind 5) that gives the column its value back; the
// other rows of the column take the equation's multiple, their right-hand sides and activity
// sums following, the costs move onto the equation's other columns and the objective constant.
//
// The pass never grows the matrices while it runs: the entries a substitution creates wait in a
// store whose capacity is the free room of the column-wise copy, and are merged into it at the
// end, after which the row-wise copy is its transpose again. A pivot is taken only when every
// coefficient it would create or change is numerically safe, when the fill stays under a limit
// that grows by schedule up to the fill ceiling, and when integer columns stay integral.
#ifndef PRESOLVE_MIP_ELIMINATION_H
#define PRESOLVE_MIP_ELIMINATION_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Results of mipeli_eliminate.
constexpr int kEliminateNothing = 0;
constexpr int kEliminateChanged = 1;
constexpr int kEliminateNoMemory = 3;

// The fill ceiling of the elimination (the default of its presolve setting).
constexpr int kEliminationFillCeiling = 100;

struct MipEliminationArgs {
  const MipPresolveTolerances *settings = nullptr;  // null: the defaults
  double int_tol = 1e-6;                            // integrality of rounded bounds
  int mode = 1;                                     // 0, 1, or 2 and more (continuous columns only)
  int class12_switch = 1;  // 0: a continuous column of a variable-bound row waits
  int compact = 1;         // compact the matrices first (else the caller guarantees it)
  int fill_ceiling = kEliminationFillCeiling;
  int few_integers = 0;  // set when the integer columns are fewer than a tenth of all
  const int *row_preference = nullptr;  // per row, may be null (all zeros)
  // 1: the column test's dual route (a column in inequalities only, pushed by its cost against
  // the one row that blocks the move, gets that row as its pivot, made an equation). Off in the
  // presolve for now: it lets the presolve settle models whose held optimum the integer solve
  // then replaces by an equally good one.
  int dual_route = 0;
  // Per column, kept by the caller across calls: bit kEliminationNoRetry marks a column whose
  // fill stayed above the ceiling; such a column in more than two rows is not tried again.
  uint8_t *col_info = nullptr;
};

constexpr uint8_t kEliminationNoRetry = 0x1;

// Runs the pass. Returns kEliminateNothing (also when there is no candidate, no free room or a
// work allocation fails), kEliminateChanged or kEliminateNoMemory (a record push failed: the
// matrices are merged and rebuilt all the same, and the caller ends the presolve). *infeasible
// is set to 1 when a row or bound test proves the model infeasible.
int mipeli_eliminate(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                     const MipEliminationArgs &args, int *infeasible);

#endif
