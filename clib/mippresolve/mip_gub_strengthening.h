// The GUB implication sub-step of the GUB list pass (mippresolve/mip_gub_list_pass.h). For each
// listed binary x_j, the literal t of j that is true in most of j's small GUB rows is assumed
// true, and the assumption is followed through the GUB rows:
// 1. in each GUB row that holds t, every other literal is false;
// 2. when one of those literals belongs to a column that the dual fixing flagged
//    (kColGubBothLiterals: its literals lie in GUB rows of both signs), its true literal makes
//    the other literals of its own GUB rows false;
// 3. the GUB rows and the knapsack rows (classes 1, 4 and 22) of the columns decided so far are
//    then read under the assumption.
// What the rows say becomes a reduction:
// - a contradiction (a column implied both ways, two true literals in a GUB row, an equation
//   with none, a knapsack row the decided columns break by more than 0.5) fixes t to 0;
// - an equation left with one open literal l gives the conflict edge {t, 1 - l};
// - a GUB inequality whose literals are all false takes t (it stays a clique), after the
//   comparison with t's own GUB rows (mippresolve/mip_gub_row_extension.h) has deleted it as
//   redundant or found more literals that join it with t;
// - a knapsack inequality a x <= b (or >= b) whose columns are all decided, with activity A and
//   |b - A| > 0.5, takes (b - A) t: at t = 1 the decided columns give exactly b, at t = 0 the
//   row is as it was (at most ten such rows a column).
// Rows are read against the current bounds and coefficients (mippresolve/mip_gub_rows.h), so a
// stale class only hides a row. New entries go into both copies through the checked insertion
// of mippresolve/mip_clique_rows.h, which reserves the slots it needs or changes nothing.
#ifndef PRESOLVE_MIP_GUB_STRENGTHENING_H
#define PRESOLVE_MIP_GUB_STRENGTHENING_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of the fixings of a contradiction on the stack's call-site trail.
constexpr int kGubImpliedFixingTag = 4261;

struct MipGubStrengtheningArgs {
  int count = 0;
  const int *columns = nullptr;  // taken from the last to the first
  // A row with more live literals than this takes part only when its index is first_new_row
  // or more.
  int max_old_row_size = 100;
  int first_new_row = 0;
  // Above 0: the walk stops after a column once the work of the columns that changed nothing
  // passes it, or, after 1000 columns and unless no_average_stop, once the average work of a
  // column passes 100. A column's work is the number of implied columns it reads at the third
  // level times its own active rows.
  long long work_limit = -1;
  int no_average_stop = 0;
  double time_limit = -1;  // handed to the progress call, made every 100 columns
};

// Returns 0 nothing changed, 1 changed, -1 infeasible, 3 a fixing cannot be recorded, 4 stopped
// by the progress callback (a time limit ends the walk with the result so far).
int mipgub_strengthen_by_implications(MipPresolveContext *ctx, PresolveStack *stack,
                                      PresolveCounters *counters,
                                      const MipGubStrengtheningArgs &args);

#endif
