// Columns fixed by repairing their rows, a step of the dual fixing pass "spd"
// (mippresolve/mip_sign_dual_fixing.h). A free-moving column is locked one way only: moving it the
// other way never violates a row. A repairable row is an inequality whose free-moving columns
// can satisfy it whatever its other columns do, all of them continuous; restoring a unit of its
// activity costs at most c_max, the dearest per-unit cost of those columns. A column whose other
// rows (the rows that matter) all leave one direction free moves that way to its bound when its
// objective gain per unit covers the sum, over its repairable rows, of |a| x max(0, c_max): from
// any point, moving it there and restoring each repairable row with its free-moving columns
// keeps every row and does not raise the objective.
#ifndef PRESOLVE_MIP_REPAIR_DUAL_FIXING_H
#define PRESOLVE_MIP_REPAIR_DUAL_FIXING_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of its fixings on the stack's call-site trail.
constexpr int kRepairFixingTag = 4302;

// What the caller's classification of the columns and rows says (arrays over the working copy's
// columns and rows).
struct MipRepairClasses {
  // +1: raising the column tightens only repairable rows; -1: lowering it; 0: neither.
  const int8_t *free_direction = nullptr;
  const uint8_t *free_moving = nullptr;  // nonzero for a column locked one way only
  const uint8_t *repairable = nullptr;   // nonzero for a row its free-moving columns satisfy
};

// One sweep over the columns of a free direction. `settings` null: the defaults. Returns 0
// nothing changed, 1 columns were fixed, 3 out of memory.
int mipdup_fix_by_repairs(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipRepairClasses &classes);

#endif
