// The relaxation of IF(c, t, e) when its condition depends on variables. A condition whose range
// cannot hold zero takes the then-value; a binary condition choosing between 1 and 0 is the
// condition itself (or its complement); equal branches are that branch. Otherwise the IF is an
// auxiliary variable z, and at the bounding levels a binary s (1 exactly when c is not within
// DELTATOL of zero) splits z into a then-part equal to t when s = 1 and an else-part equal to e
// when s = 0.
#ifndef NLP_CONVEXR_IF_H
#define NLP_CONVEXR_IF_H

#include "nlp/convexr_dispatch.h"

// The routine of EP_IF (the slots *top - 2 to *top, code_pos the operator).
int convexr_relax_if(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                     int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
