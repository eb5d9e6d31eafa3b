// The relaxation of MIN and MAX. Operands that can never be the extremum over the box are
// dropped, and one survivor stands for the operator alone; otherwise an auxiliary variable z is
// bounded by the interpreter's enclosure. At level 1 z keeps an exact defining row; at the
// bounding levels z is at least (MAX) or at most (MIN) every operand, a big-M disjunction with one
// binary per kept operand makes it equal to one of them, and two secant rows bound it from the
// other side. The two operators are mirror images: MAX(x) = -MIN(-x), and the rows are formed for
// MIN in the mirrored operands and written back in the operator's own.
#ifndef NLP_CONVEXR_EXTREMUM_H
#define NLP_CONVEXR_EXTREMUM_H

#include "nlp/convexr_dispatch.h"

// The routines of EP_MIN and EP_MAX (code_pos the count word, count the operand count).
int convexr_relax_min(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_max(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
