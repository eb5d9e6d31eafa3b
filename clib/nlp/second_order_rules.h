// The higher partial derivatives of each operator for the second-order pass. The first partials
// come from the operator's own numeric step, so that gradients agree whichever pass computes
// them; these routines add the second and third partials that belong to the same function (for
// the comparisons, to the same smooth surrogate of width 0.05).
#ifndef NLP_SECOND_ORDER_RULES_H
#define NLP_SECOND_ORDER_RULES_H

#include <cstdint>

#include "nlp/second_order.h"

// How the second-order pass treats a one-operand opcode.
enum class UnaryRule { kChain, kIdentity };

// The second and third derivatives of a one-operand opcode at x (its value r). kIdentity: the
// operator passes its operand's derivatives through (the record stays as it is).
UnaryRule devhescal_unary_partials(int32_t op, double x, double r, double *d2, double *d3);

// The second and third partials of a two-operand opcode at (a, b); p->a and p->b hold the first
// partials already.
void devhescal_binary_partials(int32_t op, double a, double b, BinaryPartials *p);

// The partials of a^b in the base alone (p->aa, p->aaa), as devhescal_binary_partials gives
// them: all that the rules read of a power whose exponent is a constant of the row.
void devhescal_power_base_partials(double a, double b, BinaryPartials *p);

// True for the opcodes whose result is a linear combination of their operands (the combination
// rule applies).
bool devhescal_is_linear_op(int32_t op);

#endif
