// The relaxation of a power a ^ b. Constant results (1 ^ b, a ^ 0, 0 ^ b, two constant operands)
// become numbers; otherwise the power becomes a result variable y bounded by its enclosure, with
// its exact defining row at level 1 (1 / a - y = 0 for an exponent of -1, so that the quotient's
// routine relaxes it) and, at the bounding levels, the rows that bound y over the box:
// - a constant exponent: end tangents (and the chord where no end was moved) of a ^ c by the
//   exponent's kind and the base's sign, the two-branch rows of an odd power across zero, and
//   for a fractional exponent over a negative base the row a >= 0 that no point satisfies;
// - a constant base: end tangents of c ^ b, convex in b;
// - variable base and exponent: ln a - u = 0, b u - v = 0 and exp v - y = 0 for a base of no
//   negative value, each relaxed at once by a nested walk; a negative base makes the exponent
//   integral (or fixes it, or makes the box infeasible when its range holds no integer).
// A negative exponent over a base interval through zero, and a variable exponent over a base
// through zero, write no rows but ask the global branch and bound to split the base at 0
// (SolverModel's branching request). At level 1 a product of powers with single-push operands
// becomes the exponential of the sum of its factors' logarithmic terms.
#ifndef NLP_CONVEXR_POWER_H
#define NLP_CONVEXR_POWER_H

#include "nlp/convexr_dispatch.h"

// The routine of EP_POWER (operands the slots *top - 1 and *top, code_pos the operator).
int convexr_relax_power(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
