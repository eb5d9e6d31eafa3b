// The relaxation routines of the one-operand special functions, each the frame of
// convexr_unary.h with the operator's own bounding rows, in the routine form of
// convexr_dispatch.h (operand the top slot, code_pos the operator word, count unused):
// - exponential, square (end tangents on the operand interval cut where the values would pass
//   the row writers' limits), hyperbolic cosine (cut at the upper end only);
// - logarithms, log-gamma and the entropy products x ln x, x log10 x, square root and inverse
//   hyperbolic cosine (the domain-limited form: a box wholly outside the domain gets the one
//   row on the operand that makes it infeasible);
// - absolute value (an exact split into positive and negative parts with one binary);
// - sine, cosine (rows located within periods) and tangent (rows within one branch);
// - the monotone functions of one inflection point at 0: arc tangent, arc sine, arc cosine,
//   hyperbolic sine and tangent, inverse hyperbolic sine and tangent (the arc sine, arc cosine
//   and inverse hyperbolic tangent clip the operand to [-1, 1] first).
// Each returns 0 or the code of what failed (counts put back as the frame says).
#ifndef NLP_CONVEXR_SPECIAL_H
#define NLP_CONVEXR_SPECIAL_H

#include "nlp/convexr_dispatch.h"

#define CONVEXR_UNARY_ROUTINE(name)                                                     \
  int name(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos, \
           int32_t count, RelaxStack *stack, int32_t *top, int level)

CONVEXR_UNARY_ROUTINE(convexr_relax_exp);
CONVEXR_UNARY_ROUTINE(convexr_relax_log);  // EP_LOG, EP_LN
CONVEXR_UNARY_ROUTINE(convexr_relax_lgm);  // EP_LGM, EP_LOGX, EP_LNX
CONVEXR_UNARY_ROUTINE(convexr_relax_sqr);
CONVEXR_UNARY_ROUTINE(convexr_relax_sqrt);
CONVEXR_UNARY_ROUTINE(convexr_relax_abs);
CONVEXR_UNARY_ROUTINE(convexr_relax_sin);
CONVEXR_UNARY_ROUTINE(convexr_relax_cos);
CONVEXR_UNARY_ROUTINE(convexr_relax_tan);
CONVEXR_UNARY_ROUTINE(convexr_relax_atan);
CONVEXR_UNARY_ROUTINE(convexr_relax_asin);
CONVEXR_UNARY_ROUTINE(convexr_relax_acos);
CONVEXR_UNARY_ROUTINE(convexr_relax_sinh);
CONVEXR_UNARY_ROUTINE(convexr_relax_cosh);
CONVEXR_UNARY_ROUTINE(convexr_relax_tanh);
CONVEXR_UNARY_ROUTINE(convexr_relax_asinh);
CONVEXR_UNARY_ROUTINE(convexr_relax_atanh);
CONVEXR_UNARY_ROUTINE(convexr_relax_acosh);

#undef CONVEXR_UNARY_ROUTINE

#endif
