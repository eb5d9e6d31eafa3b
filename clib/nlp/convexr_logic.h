// The relaxation of the logical operators AND, OR (and their counted forms) and NOT. A result the
// operands' ranges decide is a number, or a binary operand itself; otherwise the result is a
// binary variable z. At the bounding levels AND and OR tie z to one 0-1 indicator per operand
// that may be zero (the operand itself when it is a 0-1 variable, else a new binary), and NOT
// splits its operand's range into below -DELTATOL, within DELTATOL of zero, and above DELTATOL.
#ifndef NLP_CONVEXR_LOGIC_H
#define NLP_CONVEXR_LOGIC_H

#include "nlp/convexr_dispatch.h"

// The routine of EP_AND, EP_OR (code_pos the operator, count 2) and EP_VAND, EP_VOR (code_pos
// the count word, count its value).
int convexr_relax_logical(SolverModel *model, int32_t opcode, int list, int32_t row,
                          int32_t code_pos, int32_t count, RelaxStack *stack, int32_t *top,
                          int level);
// The routine of EP_NOT (the top slot, code_pos the operator).
int convexr_relax_not(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
