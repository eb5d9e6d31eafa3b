// The per-row clique reduction of the MIP presolve and the pass that runs it over the rows. For
// one row it builds the clique cover (mippresolve/mip_row_clique_cover.h), compares a row of unit
// binaries with the set partitioning rows it nearly holds (mippresolve/mip_partition_rows.h),
// subtracts the partitioning rows it holds whole, adds the implications of covering rows and of
// zero right-hand side rows to the conflict graph, deletes rows its cliques imply (an equation of
// them makes each clique an equation first), and runs the group forcing, propagation and
// coefficient reduction (mippresolve/mip_group_propagation.h, mip_group_coefficients.h) until they
// change nothing.
#ifndef PRESOLVE_MIP_ROW_CLIQUE_REDUCE_H
#define PRESOLVE_MIP_ROW_CLIQUE_REDUCE_H

#include <vector>

#include "mippresolve/mip_partition_rows.h"

// The level bit of the pass: off by default.
constexpr int kMipLevelRowCliques = 0x200000;

// What the pass keeps for all its rows.
struct MipRowCliqueRun {
  MipPresolveContext *ctx = nullptr;
  PresolveStack *stack = nullptr;
  PresolveCounters *counters = nullptr;
  MipCliqueListIndex index;
  MipRowCliqueShared shared;
  MipRowCover cover;
  std::vector<int> changed_cols;
  std::vector<char> col_marks;
  MipDeferredRows deferred;
  int coef_switch = 0;  // the presolve's coefficient stage is on
  int apply = 0;        // the apply sweep over the marked rows
  int first_sweep = 1;
  int listed = 1;  // the coefficient reduction finds groups through the position list
};

// Whether the clique reduction takes rows of class `row_class`.
bool mipgub_clique_reduced_class(int row_class);

// Sizes the run's arrays for the context's model and builds the list index.
void mipgub_row_clique_setup(MipRowCliqueRun *run);

// Reduces row r. A negative value when the model is infeasible, 3 when the stack cannot grow,
// otherwise 0, 1 or 2: the kinds of change made (coefficients or bounds, and rows changed by the
// partitioning rows or r deleted).
int mipgub_row_clique_reduce(MipRowCliqueRun *run, int r);

// The pass over the live rows of the classes the reduction takes (each row at most 10 times while
// it changes), then the apply sweep over the marked rows. The row classes must be current.
// 0 nothing changed, 1 changed, kPassInfeasible, kPassNoMemory.
int mipgub_row_clique_pass(MipPresolveContext *ctx, PresolveStack *stack,
                           PresolveCounters *counters, int coef_switch);

#endif
