// The relaxation of two-operand operators with no envelope of their own: ATAN2, LOGB and TRUNC.
// The sub-expression becomes an auxiliary variable bounded by the interpreter's enclosure over
// the box, with its exact defining row at level 1 and its bounds alone at the other levels; LOGB
// adds the domain row operand >= 0 for an operand whose range lies wholly below zero, which
// leaves such a box with no point.
#ifndef NLP_CONVEXR_ENCLOSED_H
#define NLP_CONVEXR_ENCLOSED_H

#include "nlp/convexr_dispatch.h"

// The routines of EP_ATAN2, EP_LOGB and EP_TRUNC (slots *top - 1 and *top, code_pos the
// operator).
int convexr_relax_atan2(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_logb(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                       int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_trunc(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
