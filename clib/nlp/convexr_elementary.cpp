// The bounding rows of the exponential, the logarithms, log-gamma and the entropy products, the
// square, the square root, the absolute value and the inverse hyperbolic cosine (see
// convexr_special.h), and their routines over the frame of convexr_unary.h.
#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_special.h"
#include "nlp/convexr_unary.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr int32_t kCodeOne = -6;
constexpr int32_t kCodeZero = -8;
constexpr int kConvex = 1;
constexpr int kConcave = 0;

// The largest operand of the square whose value stays within the row writers' limit of 1e29.
constexpr double kSqrLimit = 316227766016837.94;
// The square of 5e-30, where the slope of the square root reaches 1e29.
constexpr double kSqrtSteepEnd = 2.4999999999999996e-59;
// Where the slopes of ln and log10 reach 1e29.
constexpr double kLnSteepEnd = 1e-29;
// An operand bounded above by exactly this gets its upper tangent a little further out.
constexpr double kLogUpperBound = 1e10;
constexpr double kLogUpperTangent = 1.1e10;
// The least fraction of the width by which a tangent moves in from an end at 0 where the slope
// is unbounded (a box tolerance of 0 would leave it at the end).
constexpr double kLeastInnerFraction = 1e-12;

// The largest operand of the exponential whose value stays within the limit of 1e29.
double exp_limit() {
  return std::log(1e29);
}

// End tangents of a convex function over the operand interval, each end cut to +-limit where
// the interval crosses it; the chord only when neither end moved.
int clamped_convex_rows(const UnaryRelax &r, double limit) {
  if (!convexr_unary_writes_rows(r)) return 0;
  const double hi = r.hi > limit && r.lo < limit ? limit : r.hi;
  const double lo = r.lo < -limit && hi > -limit ? -limit : r.lo;
  return convexr_unary_end_tangents(r, lo, hi, lo == r.lo && hi == r.hi, kConvex);
}

int exp_rows(const UnaryRelax &r) {
  return clamped_convex_rows(r, exp_limit());
}
int sqr_rows(const UnaryRelax &r) {
  return clamped_convex_rows(r, kSqrLimit);
}

// The domain step of a function defined from `edge` on (0 or 1): an operand interval wholly
// below it gets the one row x >= edge, which no point of the box satisfies, even at level 3;
// one that reaches below it is cut there (*lo). *go says whether the function's rows follow:
// not at level 3, and under ZK_IPARAM_GOP_OPT_MODE 2 only for ends below the bound-size limit.
int half_line_gate(const UnaryRelax &r, double edge, double *lo, bool *go) {
  *go = false;
  *lo = r.lo;
  if (r.lo < edge && r.hi < edge)
    return edge == 0 ? convexr_unary_sign_row(r) : convexr_unary_domain_row(r, kCodeOne, 'G');
  if (r.lo < edge) *lo = edge;
  if (!convexr_unary_writes_rows(r)) return 0;
  const double limit = (1 + r.flttol) * r.bndlim;
  *go = r.opt_mode != 2 || (std::fabs(*lo) < limit && std::fabs(r.hi) < limit);
  return 0;
}

// A concave increasing function whose slope passes every limit at the domain's edge: the lower
// end moves in to `steep` (where no tangent is written) and the chord is then left out.
int steep_concave_rows(const UnaryRelax &r, double lo, double hi, double steep) {
  const double a = lo < steep && steep < hi ? steep : lo;
  return convexr_unary_end_tangents(r, a, hi, a == lo, kConcave);
}

int log_rows(const UnaryRelax &r) {
  double lo = 0;
  bool go = false;
  ZK_CALL(half_line_gate(r, 0, &lo, &go));
  if (!go) return 0;
  const double steep = r.opcode == EP_LOG ? kLnSteepEnd / std::log(10.0) : kLnSteepEnd;
  const double hi = r.hi == kLogUpperBound ? kLogUpperTangent : r.hi;
  return steep_concave_rows(r, lo, hi, steep);
}

// Log-gamma and the entropy products. Log-gamma's operand is raised off its pole at 0 before
// this; x ln x and x log10 x keep an operand interval from 0, where their value is 0 but their
// slope falls without bound (the interpreter's stand-in slope there would give a tangent that
// cuts off the whole box). Their lower tangent then moves in by the box tolerance's fraction of
// the width, at least kLeastInnerFraction of it (a tangent of a convex function holds over the
// whole domain; where even that point is 0, no tangent is written), and the chord still
// runs from (0, 0), since one from the moved point would pass below the graph at 0.
int lgm_rows(const UnaryRelax &r) {
  double lo = 0;
  bool go = false;
  ZK_CALL(half_line_gate(r, 0, &lo, &go));
  if (!go) return 0;
  if (lo > 0) return convexr_unary_end_tangents(r, lo, r.hi, 1, kConvex);
  const double inside = r.hi * std::max(r.boxtol, kLeastInnerFraction);
  if (inside > 0) ZK_CALL(convexr_unary_end_tangents(r, inside, r.hi, 0, kConvex));
  return convexr_unary_chord(r, 0, r.hi, kConvex);
}

int sqrt_rows(const UnaryRelax &r) {
  double lo = 0;
  bool go = false;
  ZK_CALL(half_line_gate(r, 0, &lo, &go));
  if (!go) return 0;
  return steep_concave_rows(r, lo, r.hi, kSqrtSteepEnd);
}

int acosh_rows(const UnaryRelax &r) {
  double lo = 0;
  bool go = false;
  ZK_CALL(half_line_gate(r, 1, &lo, &go));
  if (!go) return 0;
  return convexr_unary_end_tangents(r, lo, r.hi, 1, kConcave);
}

// v = |x| exactly over the box: v = p+ + p-, x = p+ - p-, p+ <= h b and p- <= m (1 - b) with a
// binary b, h and m the positive and negative extents of x's interval.
int abs_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  const double limit = (1 + r.boxtol) * r.bndlim;
  if (!(std::fabs(r.lo) < limit && std::fabs(r.hi) < limit)) return 0;
  NlpCode *c = r.model->nlp_code;
  const double h = std::max(0.0, r.hi), m = -std::min(0.0, r.lo);
  int32_t b = -1, pos = -1, neg = -1;
  ZK_CALL(linearz_add_variable(&c->vars, 0, 1, 'B', &b));
  ZK_CALL(linearz_add_variable(&c->vars, std::max(0.0, r.lo), h, 'C', &pos));
  ZK_CALL(linearz_add_variable(&c->vars, -std::min(0.0, r.hi), m, 'C', &neg));
  InstructionList *rows = c->lists[1];
  NumberTable *numbers = &c->numbers;
  const auto var = [&](int32_t j) { return linearz_push_op(rows, EP_PUSH_VAR, j); };
  const auto op = [&](int32_t opcode) { return linearz_push_op(rows, opcode, 0); };
  const auto number = [&](double value) { return linearz_push_number(rows, numbers, value); };
  ZK_CALL(var(r.v));
  ZK_CALL(var(pos));
  ZK_CALL(op(EP_MINUS));
  ZK_CALL(var(neg));
  ZK_CALL(op(EP_MINUS));
  ZK_CALL(linearz_end_row(rows, 'E'));
  ZK_CALL(var(pos));
  ZK_CALL(number(h));
  ZK_CALL(var(b));
  ZK_CALL(op(EP_MULTIPLY));
  ZK_CALL(op(EP_MINUS));
  ZK_CALL(linearz_end_row(rows, 'L'));
  ZK_CALL(var(neg));
  ZK_CALL(number(m));
  ZK_CALL(op(EP_MINUS));
  ZK_CALL(number(m));
  ZK_CALL(var(b));
  ZK_CALL(op(EP_MULTIPLY));
  ZK_CALL(op(EP_PLUS));
  ZK_CALL(linearz_end_row(rows, 'L'));
  ZK_CALL(var(r.x));
  ZK_CALL(var(pos));
  ZK_CALL(op(EP_MINUS));
  ZK_CALL(var(neg));
  ZK_CALL(op(EP_PLUS));
  return linearz_end_row(rows, 'E');
}

UnaryShape domain_limited(UnaryRows rows, bool raise_lower) {
  UnaryShape shape = convexr_plain_shape(rows);
  shape.domain_limited = true;
  shape.raise_lower = raise_lower;
  return shape;
}

}  // namespace

int convexr_relax_exp(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_unary(convexr_plain_shape(exp_rows), model, opcode, list, row, code_pos,
                             stack, top, level);
}

int convexr_relax_log(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_unary(domain_limited(log_rows, true), model, opcode, list, row, code_pos,
                             stack, top, level);
}

int convexr_relax_lgm(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  // Only log-gamma has a pole at 0: x ln x and x log10 x are 0 there, and an operand raised
  // off 0 would cut that point off (for an integer operand, the value 0 altogether).
  return convexr_relax_unary(domain_limited(lgm_rows, opcode == EP_LGM), model, opcode, list, row,
                             code_pos, stack, top, level);
}

int convexr_relax_sqr(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  UnaryShape shape = convexr_plain_shape(sqr_rows);
  shape.integer_result = true;
  return convexr_relax_unary(shape, model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_sqrt(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                       int32_t, RelaxStack *stack, int32_t *top, int level) {
  UnaryShape shape = domain_limited(sqrt_rows, false);
  shape.exact[0] = {1, kCodeOne};
  shape.exact[1] = {0, kCodeZero};
  return convexr_relax_unary(shape, model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_abs(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  UnaryShape shape = convexr_plain_shape(abs_rows);
  shape.integer_result = true;
  return convexr_relax_unary(shape, model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_acosh(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t, RelaxStack *stack, int32_t *top, int level) {
  UnaryShape shape = domain_limited(acosh_rows, false);
  shape.exact[0] = {1, kCodeZero};
  shape.nonnegative_result = true;
  return convexr_relax_unary(shape, model, opcode, list, row, code_pos, stack, top, level);
}
