// The relaxation of a quotient N / D whose divisor depends on variables. Numerator and divisor
// become a number or a variable each; zero numerators, divisors of no width or near zero,
// number divisors and a quotient of a variable by itself get their plain answer; at level 1 the
// quotient of two affine functions of one variable becomes a constant plus a constant divided by
// the divisor; otherwise the quotient gets an auxiliary variable z, with its exact defining row at
// level 1 and the rows of convexr_quotient_rows.h at the bounding levels.
#ifndef NLP_CONVEXR_DIVIDE_H
#define NLP_CONVEXR_DIVIDE_H

#include "nlp/convexr_dispatch.h"

// The routine of EP_DIVIDE (operands the slots *top - 1 and *top, code_pos the operator).
int convexr_relax_divide(SolverModel *model, int32_t opcode, int list, int32_t row,
                         int32_t code_pos, int32_t count, RelaxStack *stack, int32_t *top,
                         int level);

#endif
