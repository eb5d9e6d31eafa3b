// The gradient tape of the dense-gradient pass (ZKexecuteInstruct mode -2): while the row is
// evaluated, every operator appends one record of its local partial derivatives; one backward
// sweep then accumulates the products of partials into the gradient over all variables.
//
// The tape reuses the interpreter's stacks of the NlpCode: the partials in deriv_stack, the
// links in linear_head, and each slot's tape node in quad_head (a variable index for a pushed
// variable, -2 for a constant, -1 for a computed value). A record of an operator with a operands
// that starts after position p holds at p + m (m = 1..a) the partial by operand m and that
// operand's tape node, and at p + a + 1 the value 0.0 and the arity a.
#ifndef NLP_GRADIENT_TAPE_H
#define NLP_GRADIENT_TAPE_H

#include <cstdint>
#include <vector>

#include "model/nlp_code.h"
#include "zunka.h"

constexpr int32_t kTapeConstant = -2;
constexpr int32_t kTapeComputed = -1;

// Stores `value` at `position`, doubling the capacity first while it is below position + 2.
// Returns 0 or 2001.
int devhescal_tape_put_double(DoubleStack *stack, int32_t position, double value);
int devhescal_tape_put_int(IntStack *stack, int32_t position, int32_t value);

// Room for the tape entries up to `last` in both arrays of the tape, so that a record's entries
// are written without a check each. Returns 0, 2001, or 2015 for a negative `last`.
int devhescal_tape_reserve(NlpCode *code, int32_t last);

// Appends the record of a one- or two-operand operator whose operands are in `slot` (and
// slot + 1); *tape_pos is the last used position and moves to the record's end; the slot's tape
// node becomes -1. partial2 is not read for arity 1. Returns 0, 2001, or 2015 for another arity
// (nothing written). Every operator of one or two operands records here, so the record is
// written in place and only the growth of the arrays is out of line.
inline int devhescal_tape_record(NlpCode *code, int arity, int32_t slot, int32_t *tape_pos,
                                 double partial1, double partial2) {
  if (arity != 1 && arity != 2) return ZKERR_INTERNAL_ERROR;
  const int32_t first = *tape_pos + 1, last = first + arity;
  const int64_t room = static_cast<int64_t>(last) + 2;
  if (last < 0 || code->deriv_stack.capacity < room || code->linear_head.capacity < room) {
    const int rc = devhescal_tape_reserve(code, last);
    if (rc != 0) return rc;
  }
  double *partial = code->deriv_stack.data + first;
  int32_t *link = code->linear_head.data + first;
  int32_t *node = code->quad_head.data + slot;
  partial[0] = partial1;
  link[0] = node[0];
  if (arity == 2) {
    partial[1] = partial2;
    link[1] = node[1];
  }
  partial[arity] = 0.0;
  link[arity] = arity;
  *tape_pos = last;
  node[0] = kTapeComputed;
  return 0;
}

// Appends the record of an operator over `count` operands in slots slot..slot+count-1 with the
// given partials (NULL: every partial 1.0). Returns 0 or 2001.
int devhescal_tape_record_many(NlpCode *code, int32_t slot, int32_t count, const double *partials,
                               int32_t *tape_pos);

// Sweeps the tape that ends at `end` into grad over all variables of the code (cleared first).
// Uses value_stack and quad_head as its pending stack: slot values and nodes are lost. Returns
// 0, 11 when a multiplier became infinite or NaN (the gradient is still complete), or 2001.
int devhescal_tape_gradient(NlpCode *code, int32_t end, double *grad);

// The same sweep added into grad, which the caller keeps zero: only the entries of the variables
// the tape reaches change, and each is appended to `touched` whenever it is reached while still
// zero (once for most), so that the caller pays for the row, not for every variable of the code,
// and clears what `touched` lists.
int devhescal_tape_gradient_add(NlpCode *code, int32_t end, double *grad,
                                std::vector<int32_t> *touched);

#endif
