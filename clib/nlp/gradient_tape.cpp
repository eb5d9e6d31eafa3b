// The gradient tape (see gradient_tape.h).
#include "nlp/gradient_tape.h"

#include <algorithm>
#include <cmath>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "zunka.h"

namespace {

template <typename Stack>
int make_room(Stack *stack, int32_t position) {
  if (position < 0) return ZKERR_INTERNAL_ERROR;
  if (stack->capacity >= static_cast<int64_t>(position) + 2) return 0;
  int64_t capacity = std::max<int64_t>(stack->capacity, 2);
  while (capacity < static_cast<int64_t>(position) + 2) capacity *= 2;
  if (capacity > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(mem_detail::resize_block(&stack->data, static_cast<uint64_t>(capacity)));
  stack->capacity = static_cast<int32_t>(capacity);
  return 0;
}

// Room for the tape entries up to `last` in both arrays of the tape, so that a record's entries
// are written without a check each.
int reserve_entries(NlpCode *code, int32_t last) {
  ZK_CALL(make_room(&code->deriv_stack, last));
  return make_room(&code->linear_head, last);
}

// Room for the sweep's pending operands up to `last`.
int reserve_pending(NlpCode *code, int32_t last) {
  ZK_CALL(make_room(&code->value_stack, last));
  return make_room(&code->quad_head, last);
}

}  // namespace

int devhescal_tape_put_double(DoubleStack *stack, int32_t position, double value) {
  ZK_CALL(make_room(stack, position));
  stack->data[position] = value;
  return 0;
}

int devhescal_tape_put_int(IntStack *stack, int32_t position, int32_t value) {
  ZK_CALL(make_room(stack, position));
  stack->data[position] = value;
  return 0;
}

int devhescal_tape_reserve(NlpCode *code, int32_t last) {
  return reserve_entries(code, last);
}

int devhescal_tape_record_many(NlpCode *code, int32_t slot, int32_t count, const double *partials,
                               int32_t *tape_pos) {
  const int32_t first = *tape_pos + 1;
  ZK_CALL(reserve_entries(code, first + count));
  double *partial = code->deriv_stack.data + first;
  int32_t *link = code->linear_head.data + first;
  const int32_t *node = code->quad_head.data + slot;
  for (int32_t m = 0; m < count; ++m) {
    partial[m] = partials ? partials[m] : 1.0;
    link[m] = node[m];
  }
  partial[count] = 0.0;
  link[count] = count;
  *tape_pos = first + count;
  code->quad_head.data[slot] = kTapeComputed;
  return 0;
}

// The tape is in postfix order, so a depth-first walk from the root visits the records from the
// end backwards: an operator's last operand was recorded just before it, the operand before
// that just before those. The walk keeps a cursor at the end of the next record to open and a
// stack of operands still to visit with their multipliers.
int devhescal_tape_gradient(NlpCode *code, int32_t end, double *grad) {
  std::fill(grad, grad + code->vars.count, 0.0);
  return devhescal_tape_gradient_add(code, end, grad, nullptr);
}

int devhescal_tape_gradient_add(NlpCode *code, int32_t end, double *grad,
                                std::vector<int32_t> *touched) {
  if (end < 0) return 0;
  // The tape's arrays stay put during the sweep; the pending stack's may grow, and its pointers
  // and room are kept in locals so that the stores into it and into grad do not force the
  // code's fields to be read again at every record.
  const double *partials = code->deriv_stack.data;
  const int32_t *links = code->linear_head.data;
  double *pending_w = code->value_stack.data;
  int32_t *pending_node = code->quad_head.data;
  int64_t room = std::min(code->value_stack.capacity, code->quad_head.capacity);
  bool finite = true;
  int32_t cursor = end, pending = 0, node = kTapeComputed;
  double w = 1.0;
  while (true) {
    if (node == kTapeComputed && cursor >= 0) {
      const int32_t arity = links[cursor], base = cursor - arity - 1;
      if (arity < 1 || base < -1) return ZKERR_INTERNAL_ERROR;
      // Most records are of two operands: one pending, no loop.
      if (arity == 2 && static_cast<int64_t>(pending) + 2 <= room) {
        pending_w[pending] = w * partials[base + 1];
        pending_node[pending++] = links[base + 1];
      } else if (arity > 1) {
        if (static_cast<int64_t>(pending) + arity > room) {
          ZK_CALL(reserve_pending(code, pending + arity - 2));
          pending_w = code->value_stack.data;
          pending_node = code->quad_head.data;
          room = std::min(code->value_stack.capacity, code->quad_head.capacity);
        }
        for (int32_t m = 1; m < arity; ++m, ++pending) {
          pending_w[pending] = w * partials[base + m];
          pending_node[pending] = links[base + m];
        }
      }
      w *= partials[base + arity];
      node = links[base + arity];
      cursor = base;
      continue;
    }
    // Every multiplier is the product of the one above it and a partial, and an infinite or NaN
    // factor keeps the product infinite or NaN: testing the multipliers where the walk ends
    // finds every one that became so.
    finite = finite && std::isfinite(w);
    if (node >= 0) {
      if (touched && grad[node] == 0.0) touched->push_back(node);
      grad[node] += w;
    }
    if (pending == 0) break;
    --pending;
    w = pending_w[pending];
    node = pending_node[pending];
  }
  return finite ? 0 : 11;
}
