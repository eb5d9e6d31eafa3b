// Bound propagation on a row's clique cover (mippresolve/mip_row_clique_cover.h) and the forcing of
// its packing groups. Because a clique group contributes only its best literal, the row proves
// more than plain bound propagation: rows the cliques make redundant go, inequalities that can
// only hold with equality become equations, singleton columns are bounded or fixed, clique
// literals that would violate the row are fixed to 0, and a packing group that the row forces to
// hold a 1 makes its clique row an equation (every literal of it outside the group fixed to 0).
//
// Every fixing removes the column with its record and lists it; after it the cover's extremes
// and activity are computed again from the bounds, so every later step reads the current state.
#ifndef PRESOLVE_MIP_GROUP_PROPAGATION_H
#define PRESOLVE_MIP_GROUP_PROPAGATION_H

#include <vector>

#include "mippresolve/mip_row_clique_cover.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// What the reductions on one row's cover share.
struct MipGroupWork {
  MipPresolveContext *ctx = nullptr;
  PresolveStack *stack = nullptr;
  PresolveCounters *counters = nullptr;
  MipRowCliqueShared *shared = nullptr;
  MipRowCover *cover = nullptr;
  std::vector<int> *changed_cols = nullptr;  // columns whose bounds moved or that were removed
  std::vector<char> *col_marks = nullptr;    // per column: listed already
  // Added to the cover's slacks by the propagation: the strengthened activity of the forcing.
  double min_shift = 0, max_shift = 0;
  // Entries the coefficient reduction leaves alone, or null: those of a row whose bound on their
  // joint activity strengthens the slacks (no single column's share of that bound is known).
  const std::vector<int> *held = nullptr;
};

// Results besides the pass results of mippresolve/mip_removal.h.
constexpr int kGroupRowDeleted = 1;

// The tolerances of the group reductions, from the presolve's.
struct MipGroupTolerances {
  double tol, eqtol, inttol, zero, feas;
};
MipGroupTolerances mipgub_group_tolerances(const MipPresolveContext *ctx);

// One sweep of the propagation over the row. -1 infeasible; 1 the row was deleted as redundant;
// 3 a column removal failed; 0 otherwise. *changed is set when anything changed, *refixed
// (cleared on entry) when a column was fixed. In restricted mode the row tests are skipped and
// the literals of packing groups are left alone.
int mipgub_group_propagate(MipGroupWork *w, int restricted, int *changed, int *refixed);

// The extremes of group g and the cover's activity again, after a member left it.
void mipgub_group_refresh(MipGroupWork *w, int g);

// Whether continuous column j lies in a live row of a class that ties it to a binary or an
// integer (7, 8, 12, 17, 19, 20, 21, 27): only there is a tighter upper bound worth writing.
int mipgub_column_in_bound_rows(int j, const MipPresolveContext *ctx);

// The packing groups of the row forced to hold a 1 (their clique row becomes an equation, its
// literals outside the group 0) or to be all zero, and the propagation on the activity that the
// forcing of several groups implies. 0 nothing changed, 1 changed, 2 the restricted propagation
// changed something, -1 infeasible, 3 out of memory.
int mipgub_group_forcing(MipGroupWork *w, int *changed);

// Fixes the literal of clique member k to `value` and removes its column (a partition group's
// other members follow to 0 when it is 1), then the cover's activity is computed again. 1, -1
// infeasible, 3 out of memory.
int mipgub_fix_member(MipGroupWork *w, int k, int value);

// Lists column j as changed, once.
void mipgub_list_column(MipGroupWork *w, int j);

#endif
