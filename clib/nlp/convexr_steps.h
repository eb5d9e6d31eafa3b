// The relaxation routines of the step functions SIGN, FLOOR (the integer part toward zero) and
// INT (the greatest integer not above the operand), each the one-operand frame of
// convexr_unary.h with a result variable of type 'I' and linear rows that tie it to the operand
// exactly up to the steps: y <= x < y + 1 for INT and for FLOOR of a non-negative operand, the
// mirror image for a non-positive one, a disjunction on the operand's sign for one that changes
// sign, and for SIGN a split of the operand into its negative and positive parts with one
// indicator per case. The rows enclose the interpreter's steps as it evaluates them: a value
// within its comparison tolerance of a whole number counts as that number, so the closed side
// of each step gets that tolerance, and the open side is written closed (a step's own point is
// admitted on both sides; a margin there would cut off operands just short of the step).
#ifndef NLP_CONVEXR_STEPS_H
#define NLP_CONVEXR_STEPS_H

#include "nlp/convexr_dispatch.h"

int convexr_relax_sign(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                       int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_floor(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_int(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
