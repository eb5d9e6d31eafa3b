// Binaries of two cover rows, a rule of the dual fixing pass "spd"
// (presolve/mip_sign_dual_fixing.h). A binary x whose only rows are two cover rows (literals
// summing to at least 1) holding its literal alike is fixed with its literal off when that
// literal costs at least what covering both rows otherwise costs: a literal of both rows, or one
// of each row on two other columns, each free to turn on (no row but the cover rows' kind locks
// it that way) and costing no more together. From any point with x's literal on, turning it off
// and those literals on keeps every row and does not raise the objective.
#ifndef PRESOLVE_MIP_COVER_DUAL_FIXING_H
#define PRESOLVE_MIP_COVER_DUAL_FIXING_H

#include "presolve/lp_presolve_context.h"
#include "presolve/mip_odd_binary_links.h"
#include "presolve/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of its fixings on the stack's call-site trail.
constexpr int kCoverDualFixingTag = 4303;

// One sweep over the binary columns of two active rows, read over freshly classified rows, with
// the locks counted before the pass removed any column. `settings` null: the defaults. Returns 0
// nothing changed, 1 columns were fixed, 3 out of memory.
int mipdup_fix_two_cover_binaries(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings, PresolveCounters *counters,
                                  const ColumnLocks &locks);

#endif
