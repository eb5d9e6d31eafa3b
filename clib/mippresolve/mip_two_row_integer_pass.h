// The two-row integer pass of the MIP presolve ("sp5"): integer columns x that lie in exactly two
// rows, one of them a three-term row g x + b y + c z (sense) r.
//
// - Equation by dominance: when both rows are inequalities and the objective moves x the way
//   that loosens the other row and tightens the three-term row, an optimum can always take x to
//   where the three-term row is tight; with |g| = 1, whole data and that value always within x's
//   bounds (checked from the least or greatest value of b y + c z), the row becomes an equation.
// - Parallel rows: once the three-term row is an equation, every other row h holding y and z in
//   the ratio b : c and a further column becomes h - (a_y / b) e, which takes y and z out of it (x
//   enters it, or changes its coefficient there); the points of the model stay the same. Only while
//   x lies in two rows.
// - Elimination: x is written as (r - b y - c z) / g and substituted into its other row, when
//   that value is always whole (|g| = 1, whole b, c and r, integer y and z) and always within x's
//   bounds, as the bounds of y and z and the rows over y and z alone in the same ratio (an image
//   of the equation) show; the equation goes. When only one bound of x follows, the equation
//   stays as the other one, written over y and z (x in [0, 1] with x + y + z = 1 over binaries
//   leaves y + z <= 1). The substitution is recorded (kind 5).
//
// Columns a step used and rows it changed are not used again in the same call.
#ifndef PRESOLVE_MIP_TWO_ROW_INTEGER_PASS_H
#define PRESOLVE_MIP_TWO_ROW_INTEGER_PASS_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Scratch the caller keeps between calls.
struct MipTwoRowWork {
  std::vector<uint8_t> col_done;     // per column
  std::vector<uint8_t> row_touched;  // per row
  std::vector<int> candidates;       // pairs (x, equation row)
};

// One sweep. Returns 0 nothing changed, 1 something changed, 3 a record push failed or the
// matrices found no room when they were rebuilt.
int mippre_two_row_integer_pass(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                MipTwoRowWork *work);

#endif
