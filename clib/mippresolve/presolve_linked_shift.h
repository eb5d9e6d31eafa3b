// The lower-bound shift of linked columns in the MIP presolve: a column with a nonzero lower
// bound that two variable-bound rows tie to one binary, from below and from above (the column
// classification flags it kColOffsetSwitched), is replaced by x = l + x', so that the binary
// switches it between zero and a range. Only columns whose bounds and coefficients keep the shift
// well scaled are taken: |l| M below 10000, M the largest coefficient met so far in the scan (it
// is not reset between columns, so a column after one with large coefficients may be refused),
// and an upper bound below 10000.
#ifndef MIP_PRESOLVE_LINKED_SHIFT_H
#define MIP_PRESOLVE_LINKED_SHIFT_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

// Returns 0 when no column was shifted, 1 when one was, or 3 when the stack could not grow (the
// columns shifted before stay shifted).
int mippre_shift_linked_lower_bounds(MipPresolveContext *ctx, PresolveStack *stack);

#endif
