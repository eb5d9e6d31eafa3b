// Bound reductions inside one proportional group of parallel columns, which the rows see only
// through the weighted sum Y of the members: the members' bounds are tightened, and members
// fixed, where an optimal solution can always be moved between members (along a row-neutral
// exchange) or toward a level of Y beyond which no row cares.
//
// The group bound tightening (continuous members) compares the cheapest and the costliest member
// per unit of Y with the levels its rows give Y; the unit-ratio shift (members whose coefficients
// equal the head's or its negatives) moves bound range off members in cost order until the range
// of Y fits the bounds the rows force on it, and its integer twin does so in whole steps.
#ifndef PRESOLVE_MIP_PARALLEL_GROUPS_H
#define PRESOLVE_MIP_PARALLEL_GROUPS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_merged_columns.h"
#include "presolve/lp_presolve_context.h"

// Scratch of the duplicate-column reductions, lent by their pass.
struct MipDuplicateWork {
  ColumnKey *keys = nullptr;  // sort records
  double *factors = nullptr;  // one per sort record
  int capacity = 0;           // records that keys and factors hold
  int *marks = nullptr;       // per column, zero between uses
};

// Tightens the bounds of the cheapest and costliest of the n continuous members of a
// proportional group (`list`, the head first) against the levels its rows give the group's sum;
// groups of 11 or more first tighten the other continuous columns of the head's rows to their
// implied bounds. A member whose bounds meet is removed at that value. Returns 0 nothing changed
// (also when the work holds fewer than n records, or a row of the head is excluded, or a head's
// coefficient lies outside [1e-3, 1e3] in magnitude), 1 a member's bound changed, 3 out of
// memory.
int mipdup_group_dual_bounds(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             int n, const int *list, const MipDuplicateWork &work);

// The unit part of a proportional group of continuous columns: its first m entries of `list`
// (the head first), whose *count entries are the whole group. Moves bound range off members in
// cost order while the range of Y = sum s_j x_j (s_j the sign of the member's coefficient against
// the head's) exceeds the bounds the rows force on Y, else tightens members toward their
// cost-preferred bounds; fixed members are removed and leave the list (*count falls). Returns 0,
// 1 a bound changed noticeably or a member was fixed, 3 out of memory. Nothing for m below 2.
int mipdup_unit_group_shift(MipPresolveContext *ctx, PresolveStack *stack,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            int m, int *count, int *list);

// The same for integer members, with the levels rounded to whole numbers and the integer bounds
// moved with the double ones; returns 1 only when a member's integer bounds came to meet (the
// member is then removed with propagation).
int mipdup_integer_unit_shift(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int m, int *count, int *list);

#endif
