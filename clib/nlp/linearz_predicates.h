// Small pure classifications of the row-writing toolkit: which opcodes carry inline operand
// words (every code walker steps over operands with these), which opcodes make a model
// nonlinear, linearizable or nonsmooth, which solution statuses leave a usable point, which
// error codes still leave a usable result, and four numeric helpers. Each predicate returns 1
// or 0; a word that is no listed opcode is in no class.
#ifndef NLP_LINEARZ_PREDICATES_H
#define NLP_LINEARZ_PREDICATES_H

#include <cstdint>

// The linearizable class also holds this value, which stands for a product the linearization
// rewrites as such.
constexpr int32_t kLinearizableProductMark = -1003;

// Operand layout.
int linearz_takes_one_operand(int32_t opcode);   // one operand word follows
int linearz_is_sumprod_vlookup(int32_t opcode);  // EP_SUMPROD, EP_VLOOKUP: two words follow
int linearz_is_vector_push(int32_t opcode);      // a count word and that many operand words follow
int linearz_takes_operands(int32_t opcode);      // one or two operand words follow

// EP_EQUAL to EP_GTHAN.
int linearz_is_comparison(int32_t opcode);
// Opcode classes of the global optimizer and the constraint propagation.
int linearz_is_nonlinear_op(int32_t opcode);
// Operators the linearization rewrites exactly (and the product mark).
int linearz_is_linearizable_op(int32_t opcode);
int linearz_is_nonsmooth_op(int32_t opcode);
int linearz_is_pel_peb_pps(int32_t opcode);
// Operators the constraint propagation treats apart: periodic, sign, modulo and density.
int linearz_is_prop_special_op(int32_t opcode);

// Variable types and solution statuses.
int linearz_is_int_type(char type);           // 'I' or 'B'
int linearz_status_optimal(int status);       // 1, 2
int linearz_status_has_point(int status);     // 1, 2, 5, 7, 8
int linearz_status_opt_or_local(int status);  // 1, 2, 8
int linearz_status_decided(int status);       // 1, 2, 3, 5, 7, 8, 9
// A sub-solve error code after which its result is still usable: 0 and the limit, convexity,
// instability, step-size and unsupported-function stops.
int linearz_is_soft_stop(int error);

// Clamps *value into [-1e30, 1e30]; NULL does nothing.
void linearz_clamp_inf(double *value);
// The integer at or below x, or the next one when x lies within `tol` below it.
double linearz_round_tol(double x, double tol);
// linearz_round_tol with tol 1e-10, as a 32-bit integer: 2147483647 from there up,
// -2147483648 from there down.
int32_t linearz_round_int(double x);
// 1 when lo <= |a| <= hi. A value that is not finite is refused (0): a NaN compares false on
// both sides and would otherwise pass as within any range.
int linearz_magnitude_within(double a, double lo, double hi);

#endif
