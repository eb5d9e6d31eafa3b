// Binaries of two rows, a rule of the dual fixing pass "spd" (mippresolve/mip_sign_dual_fixing.h).
// A binary x whose only rows are two inequalities is fixed at a value v when, from any point
// with x at 1 - v, moving x to v and repairing its rows by moves that may violate no other row
// keeps every row and does not raise the objective. Per row, moving x to v either only loosens
// the row (nothing to repair), or one other binary free to move its way makes the row hold
// whatever the row's other columns hold (a stand-in: a literal of a cover row, the bounding
// binary of a variable-bound row; one stand-in may serve both rows), or the row is a packing
// row that x's move puts a literal of on, and whichever other literal was on turns off (every
// one of them free to turn off, the dearest counted). x is fixed when what it saves covers the
// cheapest repair; a repair's gains count as nothing.
#ifndef PRESOLVE_MIP_TWO_ROW_DUAL_FIXING_H
#define PRESOLVE_MIP_TWO_ROW_DUAL_FIXING_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_odd_binary_links.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of its fixings on the stack's call-site trail.
constexpr int kTwoRowDualFixingTag = 4303;

// One sweep over the binary columns of two active rows, with the locks counted before the pass
// removed any column (removals only lower the true counts). `settings` null: the defaults.
// Returns 0 nothing changed, 1 columns were fixed, 3 out of memory, 4 or 5 when the progress
// callback or the time limit of `counters` stops the sweep (asked before each column).
int mipdup_fix_two_row_binaries(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                const ColumnLocks &locks);

#endif
