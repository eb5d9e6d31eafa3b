// The relaxation of sums and differences. They are linear and never bounded; in the pass at
// level -1 that follows the first relaxation, a sum or difference whose defining row the
// relaxation wrote (as the auxiliary variable of a compound operand) is replaced by that row's
// variable, so that every occurrence of the sub-expression is the same variable.
#ifndef NLP_CONVEXR_SUMS_H
#define NLP_CONVEXR_SUMS_H

#include "nlp/convexr_dispatch.h"

// The routine of EP_PLUS and EP_MINUS (operands the slots *top - 1 and *top, code_pos the
// operator). Writes no rows and makes no variables; always returns 0.
int convexr_relax_plus_minus(SolverModel *model, int32_t opcode, int list, int32_t row,
                             int32_t code_pos, int32_t count, RelaxStack *stack, int32_t *top,
                             int level);

#endif
