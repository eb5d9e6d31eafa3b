// ATAN2, LOGB and TRUNC in the convex relaxation (see convexr_enclosed.h).
#include "nlp/convexr_enclosed.h"

#include "nlp/convexr_two_operand.h"

namespace {

// Zero means no shortcut applies, so ATAN2 is never settled here.
int32_t no_shortcut(const RelaxOperand &, const RelaxOperand &) {
  return 0;
}
// logb(x, x) = 1.
int32_t logb_shortcut(const RelaxOperand &a, const RelaxOperand &b) {
  // The constant flags come first because the comparison is meant for two variables: logb(x, x)
  // gives the code for 1, logb(x, y) gives 0.
  return !a.is_const && !b.is_const && a.var == b.var ? kNumberCodeOne : 0;
}
// trunc(0, n) = 0.
int32_t trunc_shortcut(const RelaxOperand &a, const RelaxOperand &b) {
  // Only a variable second operand is taken: trunc(0, n) yields the code for the number 0, while
  // trunc(0, 3) yields no shortcut.
  return a.is_const && a.point == 0 && !b.is_const ? kNumberCodeZero : 0;
}

// Taking the shortcut as a template argument makes each instance a plain function that fits a
// constexpr shape. The test relies on number codes being nonzero, even the code for the number 0;
// on false, *out is left untouched.
template <int32_t (*shortcut)(const RelaxOperand &, const RelaxOperand &)>
bool settles(int32_t, const RelaxOperand (&operands)[2], RelaxOutcome *out) {
  const int32_t code = shortcut(operands[0], operands[1]);
  if (code != 0) *out = convexr_number_result(code);
  return code != 0;
}

// Reports success without writing a row, so the result variable keeps just its bounds.
int bounds_only(const RelaxSite &, int32_t, RelaxOperand (&)[2], int32_t) {
  return 0;
}

// LOGB: an operand wholly below zero must be >= 0.
int domain_row(const RelaxSite &site, int32_t, RelaxOperand (&operands)[2], int32_t) {
  bool written = false;
  // The call needs the flag, but LOGB adds no further rows either way, so its value is dropped.
  return convexr_negative_operand_row(site.model, operands, 2, &written);
}

}  // namespace

int convexr_relax_atan2(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t, RelaxStack *stack, int32_t *top, int level) {
  constexpr TwoOperandShape shape{false, settles<no_shortcut>, bounds_only};
  return convexr_relax_two_operands(shape, model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_logb(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                       int32_t, RelaxStack *stack, int32_t *top, int level) {
  constexpr TwoOperandShape shape{true, settles<logb_shortcut>, domain_row};
  return convexr_relax_two_operands(shape, model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_trunc(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t, RelaxStack *stack, int32_t *top, int level) {
  constexpr TwoOperandShape shape{true, settles<trunc_shortcut>, bounds_only};
  return convexr_relax_two_operands(shape, model, opcode, list, row, code_pos, stack, top, level);
}
