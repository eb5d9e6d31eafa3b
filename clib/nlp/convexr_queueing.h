// The relaxation of the queueing probability operators PEL(r, s) (the loss probability of s
// servers at the offered load r), PEB(r, s) (the probability that an arrival waits) and PPS(m, x)
// (the Poisson distribution function P(X <= x) of mean m), as the interpreter evaluates them:
// PEL and PPS interpolate linearly between whole second operands. The operator becomes an
// auxiliary variable z bounded by its enclosure, with its exact defining row at level 1; at the
// bounding levels a range wholly below zero gets the domain row operand >= 0, ranges reaching
// below zero are used from 0, and z is tied to the variable operands:
// - PEL (increasing in r, decreasing and convex in s): the chords between whole server counts,
//   at the load's lower end when the load varies, and the planes through the box's corners;
// - PEB: the over-estimators of r / s; where the whole box lies below the busy share of the
//   servers (the interpreter's value is 1 from 0.99999 s on) also the tangents in r, the chords
//   in s, the corner planes and the chords at the box's ends;
// - PPS (decreasing in m; in x convex below m - 1 and concave above): the rows in x of the
//   distribution at the mean's lower end above z and at its upper end below z.
#ifndef NLP_CONVEXR_QUEUEING_H
#define NLP_CONVEXR_QUEUEING_H

#include "nlp/convexr_dispatch.h"

// The routines of EP_PEL, EP_PEB and EP_PPS (first operand the slot *top - 1, second *top,
// code_pos the operator).
int convexr_relax_pel(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_peb(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);
int convexr_relax_pps(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
