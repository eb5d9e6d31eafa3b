// Fixing literals of set packing rows ("clique rows") to 0 in the MIP presolve: the common last
// step of the clique reductions, once they have proved that some literals of a row can never be
// 1. A clique row is a live row of class 3 or 15 over binaries with coefficients +-1; its
// orientation is -1 for class 15 and +1 otherwise, and the literal of an entry (column j,
// coefficient a) is x_j when orientation * a > 0 and 1 - x_j otherwise. The row allows at most
// one true literal (exactly one for an equation).
//
// Only active entries take part: coefficient other than 0, column not removed (status 0 or
// more) and not fixed (lower bound below upper). Rows are read through the row-wise copy.
//
// Column marks (caller-owned, one int per column, shared by the clique routines): -(k + 1) marks
// the column of entry k of a reference row (k counted from the row's start in the row-wise
// copy), 0 is unmarked, positive values belong to the caller. Fixed columns (caller-owned list
// and count): every column these routines fix is appended and its mark cleared.
//
// Each fixing moves the column's bound, records the fixing on the stack and follows it through
// the conflict graph and the set packing rows it forces (mippresl_remove_fixed_column with
// propagation). Results: 1 or 0 as each routine says, or kPassNoMemory when a record could not
// be pushed (the fixings made before stay made and listed).
#ifndef PRESOLVE_MIP_CLIQUE_FIXING_H
#define PRESOLVE_MIP_CLIQUE_FIXING_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of the fixings of this module on the stack's call-site trail.
constexpr int kCliqueFixingTag = 441;

// -1 for a row of class 15, +1 otherwise.
int mipgub_row_orientation(const BbLpData *lp, int i);

// Fixes binary column k at `value` (0 or 1) and removes it with its record; `propagate` and
// `tag` as for mippresl_remove_fixed_column. 1, or 0 when the stack cannot grow.
int mipgub_fix_binary(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                      int k, int value, int propagate, int tag);

// The fixed-column list of the routines below.
struct MipFixedColumns {
  int *list = nullptr;  // room for every column the call may fix
  int count = 0;
};

// Fixes to 0 each active literal of row b whose column carries a mark of row a and stands for
// the same literal there (b's sign times a's sign positive). 1 when an active entry of b with a
// negative mark was met, fixed or not; else 0.
int mipgub_fix_common_literals(MipPresolveContext *ctx, PresolveStack *stack,
                               PresolveCounters *counters, int *marks, int row_a, int row_b,
                               MipFixedColumns *fixed);

// Fixes to 0 each active literal of row a (whose columns carry negative marks) whose column is
// not in row b. Marks of b's columns that were negative stay negative, positive ones end
// negative. 1 when a literal was fixed.
int mipgub_fix_literals_outside(MipPresolveContext *ctx, PresolveStack *stack,
                                PresolveCounters *counters, int *marks, int row_a, int row_b,
                                MipFixedColumns *fixed);

// Fixes to 0 each active literal of row i whose column is unmarked (0). 1 when one was fixed.
int mipgub_fix_unmarked_literals(MipPresolveContext *ctx, PresolveStack *stack,
                                 PresolveCounters *counters, int *marks, int i,
                                 MipFixedColumns *fixed);

// Fixes to 0 each active literal of row i whose mark is 0 or positive. 1 when one was fixed.
int mipgub_fix_nonnegative_literals(MipPresolveContext *ctx, PresolveStack *stack,
                                    PresolveCounters *counters, int *marks, int i,
                                    MipFixedColumns *fixed);

#endif
