// The relaxation of the present-value operators FPA(r, n) = (1 - (1 + r)^-n) / r (n at r = 0)
// and FPL(r, n) = (1 + r)^-n of a rate r and a number of periods n. The operator becomes an
// auxiliary variable y bounded by the interpreter's enclosure, with its exact defining row at
// level 1; at the bounding levels a range wholly below zero gets the domain row operand >= 0,
// ranges reaching below zero are used from 0, and y is tied to a single variable operand by the
// end tangents of its convex side and the chord of the other: both operators are convex in r,
// FPA is concave and FPL convex in n. With two variable operands FPA keeps its bounds alone and
// FPL gets the gradient cut at the start point where it is convex over the whole box; FPL(x, x)
// is a function of x with one inflection point. FPA with the rate 0 is its periods operand,
// with no periods 0; FPL with either 1.
#ifndef NLP_CONVEXR_FINANCIAL_H
#define NLP_CONVEXR_FINANCIAL_H

#include "nlp/convexr_dispatch.h"

// The routines of EP_FPA and EP_FPL (rate the slot *top - 1, periods *top, code_pos the
// operator).
int convexr_relax_fpa(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_fpl(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
