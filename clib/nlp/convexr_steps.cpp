// The step functions in the convex relaxation (see convexr_steps.h).
#include "nlp/convexr_steps.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_result.h"
#include "nlp/convexr_unary.h"
#include "nlp/convexr_words.h"
#include "nlp/linearz_write.h"
#include "nlp/opeval_special.h"
#include "zunka.h"

namespace {

// The interpreter's factor of its comparison tolerance in the integer parts.
constexpr double kSnapFactor = 1.1;

// The largest distance from a whole number at which the interpreter takes an operand of the
// interval [lo, hi] as that number (its tolerance grows with the magnitude).
double snap_tolerance(const UnaryRelax &r) {
  return opeval_compare_tolerance(std::max(std::fabs(r.lo), std::fabs(r.hi)), kSnapFactor);
}

// y - x, then `tol` subtracted (sign -1) or added (sign 1) when it is not 0.
RelaxWords &difference(RelaxWords &w, const UnaryRelax &r, double tol, int sign) {
  w.var(r.v).var(r.x).op(EP_MINUS);
  if (tol > 0) w.value(tol).op(sign < 0 ? EP_MINUS : EP_PLUS);
  return w;
}

// x - 1 <= y <= x + tol: the integer part rounding down, snapped up within tol.
int rounding_down_rows(const UnaryRelax &r, double tol) {
  RelaxWords w(r.model);
  ZK_CALL(difference(w, r, tol, -1).end('L'));
  return w.var(r.v).var(r.x).op(EP_MINUS).code(kNumberCodeOne).op(EP_PLUS).end('G');
}

// x - tol <= y <= x + 1: the integer part of a non-positive operand, snapped down within tol.
int rounding_up_rows(const UnaryRelax &r, double tol) {
  RelaxWords w(r.model);
  ZK_CALL(difference(w, r, tol, 1).end('G'));
  return w.var(r.v).var(r.x).op(EP_MINUS).code(kNumberCodeOne).op(EP_MINUS).end('L');
}

int int_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  return rounding_down_rows(r, snap_tolerance(r));
}

// An operand through zero: b1 (the negative side, x - tol <= y <= 0) or b2 (the non-negative
// side, 0 <= y <= x + tol), with x - 1 <= y <= x + 1 on both.
int floor_split_rows(const UnaryRelax &r, double tol) {
  NlpCode *c = r.model->nlp_code;
  NlpVarTable &vars = c->vars;
  int32_t ylo = 0, yhi = 0, xlo = 0, xhi = 0;
  ZK_CALL(linearz_add_number(&c->numbers, vars.lower[r.v], &ylo));
  ZK_CALL(linearz_add_number(&c->numbers, vars.upper[r.v], &yhi));
  ZK_CALL(linearz_add_number(&c->numbers, r.lo, &xlo));
  ZK_CALL(linearz_add_number(&c->numbers, r.hi, &xhi));
  int32_t b1 = -1, b2 = -1;
  ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &b1));
  ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &b2));
  RelaxWords w(r.model);
  ZK_CALL(w.var(b1).var(b2).op(EP_PLUS).code(kNumberCodeOne).op(EP_MINUS).end('E'));
  ZK_CALL(w.var(r.v).var(r.x).op(EP_MINUS).code(kNumberCodeOne).op(EP_PLUS).end('G'));
  ZK_CALL(w.var(r.v).var(r.x).op(EP_MINUS).code(kNumberCodeOne).op(EP_MINUS).end('L'));
  ZK_CALL(w.var(r.v).code(ylo).var(b1).op(EP_MULTIPLY).op(EP_MINUS).end('G'));
  difference(w, r, 0, 0).code(xlo).var(b1).op(EP_MULTIPLY).op(EP_PLUS);
  if (tol > 0) w.value(tol).op(EP_MINUS);
  ZK_CALL(w.end('L'));
  ZK_CALL(w.var(r.v).code(yhi).var(b2).op(EP_MULTIPLY).op(EP_MINUS).end('L'));
  difference(w, r, 0, 0).code(xhi).var(b2).op(EP_MULTIPLY).op(EP_PLUS);
  if (tol > 0) w.value(tol).op(EP_PLUS);
  return w.end('G');
}

int floor_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  const double tol = snap_tolerance(r);
  if (r.lo >= 0) return rounding_down_rows(r, tol);
  if (r.hi <= 0) return rounding_up_rows(r, tol);
  return floor_split_rows(r, tol);
}

// x = xpos - xneg, y = bpos - bneg, bneg + bpos + zero = 1, xneg <= |xlo| bneg, xpos <= |xhi|
// bpos: one indicator per sign (the interpreter's sign has no tolerance: any positive x is 1).
int sign_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  NlpVarTable &vars = r.model->nlp_code->vars;
  const double limit = (1 + r.boxtol) * r.bndlim;
  const double ylo = vars.lower[r.v], yhi = vars.upper[r.v];
  if (std::fabs(r.lo) >= limit || std::fabs(r.hi) >= limit) return 0;
  if (ylo > 0 || yhi < 0 || (ylo == 0 && yhi == 0)) return 0;
  int32_t bneg = -1, bpos = -1, zero = -1, xneg = -1, xpos = -1;
  ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &bneg));
  ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &bpos));
  ZK_CALL(linearz_add_variable(&vars, 0, 1, 'C', &zero));
  ZK_CALL(linearz_add_variable(&vars, 0, std::fabs(r.lo), 'C', &xneg));
  ZK_CALL(linearz_add_variable(&vars, 0, std::fabs(r.hi), 'C', &xpos));
  RelaxWords w(r.model);
  ZK_CALL(w.var(r.x).var(xneg).op(EP_PLUS).var(xpos).op(EP_MINUS).end('E'));
  ZK_CALL(w.var(r.v).var(bneg).op(EP_PLUS).var(bpos).op(EP_MINUS).end('E'));
  ZK_CALL(w.var(bneg)
              .var(bpos)
              .op(EP_PLUS)
              .var(zero)
              .op(EP_PLUS)
              .code(kNumberCodeOne)
              .op(EP_MINUS)
              .end('E'));
  ZK_CALL(w.var(xneg).value(std::fabs(r.lo)).var(bneg).op(EP_MULTIPLY).op(EP_MINUS).end('L'));
  return w.var(xpos).value(std::fabs(r.hi)).var(bpos).op(EP_MULTIPLY).op(EP_MINUS).end('L');
}

int relax_step(UnaryRows rows, SolverModel *model, int32_t opcode, int list, int32_t row,
               int32_t code_pos, RelaxStack *stack, int32_t *top, int level) {
  UnaryShape shape = convexr_plain_shape(rows);
  shape.step_result = true;
  return convexr_relax_unary(shape, model, opcode, list, row, code_pos, stack, top, level);
}

}  // namespace

int convexr_relax_sign(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                       int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax_step(sign_rows, model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_floor(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax_step(floor_rows, model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_int(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax_step(int_rows, model, opcode, list, row, code_pos, stack, top, level);
}
