// The bounding rows of the monotone functions with one inflection point at 0 (arc tangent, arc
// sine, arc cosine, hyperbolic sine and tangent, inverse hyperbolic sine and tangent) and of the
// hyperbolic cosine (see convexr_special.h). One template serves the first seven: what tells
// them apart is the curvature right of 0, the curvature left of 0 and the class of the
// two-branch rows across 0; the functions of the domain [-1, 1] clip the operand to it first.
#include <cmath>

#include "model/nlp_code.h"
#include "nlp/convexr_special.h"
#include "nlp/convexr_unary.h"
#include "zunka.h"

namespace {

constexpr int32_t kCodeOne = -6;
constexpr int32_t kCodeMinusOne = -7;
constexpr int kConvex = 1;
constexpr int kConcave = 0;

struct Inflection {
  int right;         // the curvature on [0, inf): kConvex or kConcave
  int left;          // on (-inf, 0]
  int cls;           // the two-branch class across 0 (0, 2 convex left of 0; 1, 3 concave left)
  bool unit_domain;  // defined on [-1, 1] only
};

int inflection_rows(const UnaryRelax &r, const Inflection &shape) {
  if (!convexr_unary_writes_rows(r)) return 0;
  double lo = r.lo, hi = r.hi;
  if (shape.unit_domain) {
    if (lo < -1 && hi < -1) return convexr_unary_domain_row(r, kCodeMinusOne, 'G');
    if (lo < -1) lo = -1;
    if (hi > 1 && lo > 1) return convexr_unary_domain_row(r, kCodeOne, 'L');
    if (hi > 1) hi = 1;
  }
  if (lo >= 0) return convexr_unary_end_tangents(r, lo, hi, 1, shape.right);
  if (hi <= 0) return convexr_unary_end_tangents(r, lo, hi, 1, shape.left);
  return convexr_unary_two_branch(r, lo, hi, 0.0, shape.cls);
}

int atan_rows(const UnaryRelax &r) {
  return inflection_rows(r, {kConcave, kConvex, 0, false});
}
int asin_rows(const UnaryRelax &r) {
  return inflection_rows(r, {kConvex, kConcave, 1, true});
}
int acos_rows(const UnaryRelax &r) {
  return inflection_rows(r, {kConcave, kConvex, 2, true});
}
int sinh_rows(const UnaryRelax &r) {
  return inflection_rows(r, {kConvex, kConcave, 1, false});
}
int tanh_rows(const UnaryRelax &r) {
  return inflection_rows(r, {kConcave, kConvex, 0, false});
}
int asinh_rows(const UnaryRelax &r) {
  return inflection_rows(r, {kConcave, kConvex, 0, false});
}
int atanh_rows(const UnaryRelax &r) {
  return inflection_rows(r, {kConvex, kConcave, 1, true});
}

// Convex everywhere; the upper end is cut at ln 1e29 when the interval holds it (the lower end
// never is: the tangent writer's limits drop the rows whose values or slopes pass them).
int cosh_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  const double limit = std::log(1e29);
  const double hi = r.lo < limit && limit < r.hi ? limit : r.hi;
  return convexr_unary_end_tangents(r, r.lo, hi, hi == r.hi, kConvex);
}

int relax_with(UnaryRows rows, SolverModel *model, int32_t opcode, int list, int32_t row,
               int32_t code_pos, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_unary(convexr_plain_shape(rows), model, opcode, list, row, code_pos, stack,
                             top, level);
}

}  // namespace

#define CONVEXR_TEMPLATE_ROUTINE(name, rows)                                                     \
  int name(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos, int32_t, \
           RelaxStack *stack, int32_t *top, int level) {                                         \
    return relax_with(rows, model, opcode, list, row, code_pos, stack, top, level);              \
  }

CONVEXR_TEMPLATE_ROUTINE(convexr_relax_atan, atan_rows)
CONVEXR_TEMPLATE_ROUTINE(convexr_relax_asin, asin_rows)
CONVEXR_TEMPLATE_ROUTINE(convexr_relax_acos, acos_rows)
CONVEXR_TEMPLATE_ROUTINE(convexr_relax_sinh, sinh_rows)
CONVEXR_TEMPLATE_ROUTINE(convexr_relax_cosh, cosh_rows)
CONVEXR_TEMPLATE_ROUTINE(convexr_relax_tanh, tanh_rows)
CONVEXR_TEMPLATE_ROUTINE(convexr_relax_asinh, asinh_rows)
CONVEXR_TEMPLATE_ROUTINE(convexr_relax_atanh, atanh_rows)

#undef CONVEXR_TEMPLATE_ROUTINE
