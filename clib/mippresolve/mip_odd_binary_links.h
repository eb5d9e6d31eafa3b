// Unit binaries tied to the odd binary of their row, a rule of the dual fixing pass "spd"
// (mippresolve/mip_sign_dual_fixing.h). Read over literals in its less-or-equal form, a row
// P L_x + L_1 + ... + L_P <= P over binaries (P >= 2) says that x's literal L_x on turns every
// unit literal L_k off. As an equation it also says that L_x off turns them all on, so that each
// L_k equals 1 - L_x. An inequality says as much at some optimum when every unit literal may turn
// on at no cost and against no other row (its only lock that way is this row): from any point
// with L_x off, turning the units' literals on keeps every row and does not raise the objective.
// Each unit column then becomes x or 1 - x (a binary link record): its terms in its other rows
// and its cost move onto x, and the row, which then always holds, goes.
#ifndef PRESOLVE_MIP_ODD_BINARY_LINKS_H
#define PRESOLVE_MIP_ODD_BINARY_LINKS_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Per column, the live rows that raising it (up) or lowering it (down) can violate; an equation
// or an excluded row counts both ways.
struct ColumnLocks {
  std::vector<int> up, down;
};

ColumnLocks mipdup_count_locks(const MipPresolveContext *ctx);

// The rule over every live row, with the locks counted before the pass removed any column (a
// removal leaves the other columns' locks as they were; a link changes x's, so a row holding a
// column an earlier link of the sweep changed is passed over). `settings` null: the defaults.
// Returns 0 nothing changed, 1 columns were linked, kPassNoMemory when a record could not be
// pushed or the column-wise copy not be rebuilt.
int mipdup_link_odd_binary_units(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 const ColumnLocks &locks);

#endif
