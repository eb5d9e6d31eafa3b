// The relaxation of the standard normal distribution function PSN(x): an auxiliary variable z
// bounded by the function's enclosure, with tangents and chords on the operand's range at the
// bounding levels. The function is convex below 0 and concave above; tangent points are kept
// within [-8, 8], beyond which it is flat to double precision.
#ifndef NLP_CONVEXR_PSN_H
#define NLP_CONVEXR_PSN_H

#include "nlp/convexr_dispatch.h"

// The routine of EP_PSN (the top slot, code_pos the operator).
int convexr_relax_psn(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
