// The second-order pass of the interpreter (ZKexecuteInstruct mode 4): every evaluation slot
// carries a dense record of its first, second and (on request) third derivatives over the
// positions of the row's variables, and each operator updates its first operand's record in
// place by the chain rule. When the pass ends, slot 0's record becomes the row's result block,
// from which the Hessian routine reads the Hessian and the gradient routine the gradient.
//
// A record is general (marker 1) or, more cheaply, a constant (marker 0) or exactly one
// variable (marker p + 2). A general record is valid on its support only: every rule reads an
// operand's entries through its marker and support and writes every entry of the result's
// support, so entries left from an earlier use of a slot are never read and need no clearing.
#ifndef NLP_SECOND_ORDER_H
#define NLP_SECOND_ORDER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/nlp_code.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "zunka.h"

struct SolverModel;

// The partial derivatives of a two-operand function at its operands' values.
struct BinaryPartials {
  double a = 0, b = 0;
  double aa = 0, ab = 0, bb = 0;
  double aaa = 0, aab = 0, abb = 0, bbb = 0;
};

constexpr int kMarkerConstant = 0;
constexpr int kMarkerGeneral = 1;

// At least `slots` slots of at least max(length, 10) doubles, and a result block of as many.
// Returns 0 or 2001 (also when the records would exceed what the library allows for one pass).
int devhescal_reserve_slots(NlpCode *code, int32_t slots, int64_t length);

// Starts a pass over `n` positions at `order` (0 to 3).
void devhescal_begin_pass(NlpCode *code, int32_t n, int order);

// Slot `slot`'s record.
[[gnu::always_inline]] inline double *devhescal_slot_record(SecondOrderStack &s, int32_t slot) {
  return s.records.data() + static_cast<int64_t>(slot) * s.slot_len;
}

// A pass over one position (a piece of one variable, as each term of a separable sum is) at order
// 1 or 2: its records hold at most a first and a second derivative, so the rules read and write
// them directly, past the masks and the set unions that wider supports need; the formulas and
// their order of operations are the general rules' at that position. They run for most
// operators of a separable sum's pieces: inlined into their callers, the interpreter's loop
// among them, their operands and stores stay in registers.
[[gnu::always_inline]] inline bool devhescal_one_position(const SecondOrderStack &s) {
  return s.num_positions == 1 && s.order >= 1 && s.order <= 2;
}

// The derivatives of a slot's record at the only position.
struct ScalarDerivatives {
  double first, second;
  bool in_support;
};

[[gnu::always_inline]] inline ScalarDerivatives devhescal_scalar_derivatives(SecondOrderStack &s,
                                                                             int32_t slot) {
  const double *rec = devhescal_slot_record(s, slot);
  const int marker = static_cast<int>(rec[0]);
  if (marker == kMarkerGeneral) {
    if (s.support[slot].empty()) return {0.0, 0.0, false};
    return {rec[deriv_first(0)], s.order >= 2 ? rec[deriv_second(1, 0, 0)] : 0.0, true};
  }
  return {marker == 2 ? 1.0 : 0.0, 0.0, marker == 2};
}

[[gnu::always_inline]] inline void devhescal_store_scalar(SecondOrderStack &s, int32_t slot,
                                                          bool in_support, double first,
                                                          double second) {
  double *rec = devhescal_slot_record(s, slot);
  rec[0] = kMarkerGeneral;
  std::vector<int32_t> &support = s.support[slot];
  support.clear();
  if (!in_support) return;
  support.push_back(0);
  if (s.order >= 2) rec[deriv_second(1, 0, 0)] = second;
  rec[deriv_first(0)] = first;
}

// z = w[0] x[0] + ... + w[count-1] x[count-1] at the only position.
[[gnu::always_inline]] inline void devhescal_scalar_linear(SecondOrderStack &s, int32_t count,
                                                           const int32_t *slots, const double *w) {
  double first = 0.0, second = 0.0;
  bool in_support = false;
  for (int32_t k = 0; k < count; ++k) {
    const ScalarDerivatives x = devhescal_scalar_derivatives(s, slots[k]);
    first += w[k] * x.first;
    second += w[k] * x.second;
    in_support = in_support || x.in_support;
  }
  devhescal_store_scalar(s, slots[0], in_support, first, second);
}

// z = phi(a, b) into slot a at the only position.
[[gnu::always_inline]] inline void devhescal_scalar_binary(SecondOrderStack &s, int32_t a,
                                                           int32_t b, const BinaryPartials &p) {
  const ScalarDerivatives x = devhescal_scalar_derivatives(s, a),
                          y = devhescal_scalar_derivatives(s, b);
  const double xi = x.first, yi = y.first;
  devhescal_store_scalar(s, a, x.in_support || y.in_support, p.a * xi + p.b * yi,
                         p.a * x.second + p.b * y.second + p.aa * xi * xi +
                             p.ab * (xi * yi + xi * yi) + p.bb * yi * yi);
}

// A pushed constant (marker 0), or a pushed variable at `position` (marker position + 2; a
// variable outside the row, position -1, is a constant of the row). Every push of a pass makes
// one, so it is written where the push is.
[[gnu::always_inline]] inline void devhescal_push(NlpCode *code, int32_t slot, int32_t position) {
  SecondOrderStack &s = *code->second_order;
  s.records[static_cast<size_t>(static_cast<int64_t>(slot) * s.slot_len)] =
      position >= 0 ? position + 2 : kMarkerConstant;
  std::vector<int32_t> &support = s.support[static_cast<size_t>(slot)];
  support.clear();
  if (position >= 0) support.push_back(position);
}

// z = phi(x) in place, with phi', phi'' and phi''' at x.
void devhescal_unary(NlpCode *code, int32_t slot, double d1, double d2, double d3);
// z = phi(a, b) into slot a; b's support joins a's.
void devhescal_binary(NlpCode *code, int32_t a, int32_t b, const BinaryPartials &p);
// z = w[0] x[0] + ... + w[count-1] x[count-1] into slot `slots[0]` (at most 7 distinct slots);
// the supports join. Cheaper than the general rule when w[0] is 1: entries of x[0] that no other
// operand touches stay as they are.
void devhescal_linear(NlpCode *code, int32_t count, const int32_t *slots, const double *w);
// Whether the pass runs over one to four positions at order 1 or 2, whose records the rules
// write directly: +, - and * may then take devhescal_arithmetic.
bool devhescal_takes_arithmetic(const NlpCode *code);
// devhescal_arithmetic over two to four positions; out of line, so that the one-position rules
// it serves far more often keep a lean frame.
void devhescal_few_arithmetic(SecondOrderStack &s, bool linear, const int32_t *slots,
                              const double *w);
// The marker of a slot's record.
[[gnu::always_inline]] inline int devhescal_marker(const NlpCode *code, int32_t slot) {
  const SecondOrderStack &s = *code->second_order;
  return static_cast<int>(s.records[static_cast<size_t>(slot * s.slot_len)]);
}
// z = a + b, a - b or a * b (op EP_PLUS, EP_MINUS or EP_MULTIPLY, with its partials pa and pb)
// into slot a, in a pass that takes arithmetic: the result of devhescal_linear or
// devhescal_binary for that operator, without the interpreter's dispatch of the general rules.
[[gnu::always_inline]] inline void devhescal_arithmetic(NlpCode *code, int32_t op, int32_t a,
                                                        int32_t b, double pa, double pb) {
  SecondOrderStack &s = *code->second_order;
  const int32_t slots[2] = {a, b};
  const double w[2] = {pa, pb};
  // A product with a constant factor is linear in the other; only a product of two
  // variable-dependent operands has a cross term.
  const bool linear = op != EP_MULTIPLY || devhescal_marker(code, a) == kMarkerConstant ||
                      devhescal_marker(code, b) == kMarkerConstant;
  // The caller holds devhescal_takes_arithmetic: more than one position are a few.
  if (s.num_positions > 1) {
    devhescal_few_arithmetic(s, linear, slots, w);
    return;
  }
  if (linear) {
    devhescal_scalar_linear(s, 2, slots, w);
    return;
  }
  BinaryPartials p;
  p.a = pa;
  p.b = pb;
  p.ab = 1.0;
  devhescal_scalar_binary(s, a, b, p);
}
// z = phi(x[0], ..., x[count-1]) into slot `slots[0]` (at most 7 distinct slots) from phi's
// partials at the operands: g[a], hessian[a * count + b] and, for a pass of order 3, third[(a *
// count + b) * count + c] (null: 0); the supports join.
void devhescal_nary(NlpCode *code, int32_t count, const int32_t *slots, const double *g,
                    const double *hessian, const double *third);
// Marks the slot general with every derivative 0 (a domain fault of its operator).
void devhescal_reset_slot(NlpCode *code, int32_t slot);

// Copies slot 0's record, with `value`, into the result block (length of the pass; entries
// outside slot 0's support 0).
void devhescal_store_result(NlpCode *code, double value);

// The dense gradient of the row after an order-1 pass: the nonlinear variables' entries from the
// result block, the linear coefficients from the row linear lists. Entries of other variables
// are not touched. Returns 0, or 2015 when a linear list holds an entry of another row.
int devhescal_scatter_gradient(SolverModel *model, int program, int row, double *grad);

#endif
