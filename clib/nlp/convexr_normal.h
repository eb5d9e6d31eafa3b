// The relaxation routines of the normal distribution's operators, in the routine form of
// convexr_dispatch.h:
// - NORMCDF(x, mu, sigma) = Phi((x - mu) / sigma) and NORMPDF(x, mu, sigma) =
//   phi((x - mu) / sigma) / sigma, the three operands the top slots: at level 1 the operator is
//   split into auxiliary variables joined by defining rows (x - mu - D = 0, D / sigma - Z = 0,
//   Phi(Z) - W = 0 or phi(Z) - N = 0, N / sigma - Y = 0), whose quotients, PSN and NORMDENS the
//   later passes over defining rows relax; other levels leave the operator in place. A sigma
//   that may be 0 or below is cut at the delta tolerance by the row sigma - delta >= 0.
// - PSL (the linear loss), NORMDENS (the standard density) and NORMSINV (the inverse of the
//   standard distribution function): the one-operand frame of convexr_unary.h with rows that
//   follow the function's curvature (PSL and NORMDENS flat beyond [-8, 8], NORMSINV defined on
//   [0, 1], a box outside it made infeasible by one row on the operand).
// Each returns 0 or the code of what failed, with the variable, auxiliary and row counts put
// back.
#ifndef NLP_CONVEXR_NORMAL_H
#define NLP_CONVEXR_NORMAL_H

#include "nlp/convexr_dispatch.h"

#define CONVEXR_NORMAL_ROUTINE(name)                                                    \
  int name(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos, \
           int32_t count, RelaxStack *stack, int32_t *top, int level)

CONVEXR_NORMAL_ROUTINE(convexr_relax_normcdf);
CONVEXR_NORMAL_ROUTINE(convexr_relax_normpdf);
CONVEXR_NORMAL_ROUTINE(convexr_relax_psl);
CONVEXR_NORMAL_ROUTINE(convexr_relax_normdens);
CONVEXR_NORMAL_ROUTINE(convexr_relax_normsinv);

#undef CONVEXR_NORMAL_ROUTINE

#endif
