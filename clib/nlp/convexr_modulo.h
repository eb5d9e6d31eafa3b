// The relaxation of MOD(a, b) = a - b trunc(a / b) and WRAP(a, b) = MOD(a - 1, b) + 1. Neither
// is bounded by rows of its own: the operation becomes a result variable y (its enclosure as
// bounds, its exact defining row at level 1) and, at the bounding levels, a chain of pieces,
// each a new variable with its row: q = a / b, f = FLOOR(q), p = b f and y = a - p for MOD;
// d = a - 1, m = MOD(d, b) and y = m + 1 for WRAP. Every nonlinear piece's row is walked at once,
// so that the quotient, the integer part, the product and the inner modulo are relaxed by their
// own routines. MOD(x, x) is 0 and WRAP(x, x) is x; operand bounds past the bound limit leave y
// bounded by its enclosure only.
#ifndef NLP_CONVEXR_MODULO_H
#define NLP_CONVEXR_MODULO_H

#include "nlp/convexr_dispatch.h"

// The routines of EP_MOD and EP_WRAP (operands the slots *top - 1 and *top, code_pos the
// operator).
int convexr_relax_mod(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_wrap(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                       int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
