// The bounding rows of PSL, NORMDENS and NORMSINV on the one-operand frame (see
// convexr_normal.h). The rows follow each function's curvature: the linear loss is convex and
// decreasing, the density concave on [-1, 1] and convex outside it, the inverse distribution
// function concave on [0, 0.5] and convex on [0.5, 1]. Beyond [-8, 8] the loss and the density
// are flat to double precision, so their tangent points stay inside that window.
#include <algorithm>

#include "core/error_path.h"
#include "nlp/convexr_normal.h"
#include "nlp/convexr_unary.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_tangents.h"
#include "nlp/linearz_univariate.h"
#include "zunka.h"

namespace {

constexpr double kWindow = 8;
constexpr int kConvex = 1;
constexpr int kConcave = 0;
constexpr int kLowerRows = 1;
constexpr int32_t kCodeOne = -6;
// How far inside 0 and 1 the inverse distribution function's last tangent point lies.
constexpr double kInsideEdge = 1e-6;

double clamp_to_window(double t) {
  return std::clamp(t, -kWindow, kWindow);
}

bool within(double t, double lo, double hi) {
  return lo <= t && t <= hi;
}

// The lower rows over the whole operand interval (as clamped) around the inflection point c;
// an evaluation outside the domain (11) drops them and is no error.
int lower_side(const UnaryRelax &r, double lo, double hi, double c, int cls) {
  const int rc = linearz_relax_univariate(r.model, r.v, r.list, r.x, lo, hi, c, r.start,
                                          r.code_pos + 1, cls, kLowerRows);
  return rc == kEvalDomainFault ? 0 : rc;
}

// The upper rows of the density over [a, b] around the inflection point c, which may be a part
// of the operand interval: the line from the end [a, b] has on its convex side (`convex_left`:
// a) that touches the concave side, and the tangents of the concave side from the touching
// point to the other end of [a, b]. Each is a tangent of the concave envelope of the density
// over [a, b], so that two such parts joined at 0 bound the density over their union; the
// two-branch writer would take the concave side's tangents up to the operand's own bound,
// across the other inflection point.
int upper_side(const UnaryRelax &r, double a, double b, double c, bool convex_left) {
  const UnivariateFunction g(r.model, r.list, r.x, r.start, r.code_pos + 1);
  double o = 0, anchor = 0, f = 0, s = 0;
  const int rc =
      linearz_find_inflection_tangent(r.model, r.list, r.x, c, a, b, r.start, r.code_pos + 1,
                                      convex_left ? 0 : 1, 0, &o, &anchor, &f, &s);
  if (rc != 0) return rc == kEvalDomainFault ? 0 : rc;
  ZK_CALL(linearz_push_tangent_row(g.rows(), g.numbers(), r.v, r.x, anchor, f, s, 'L'));
  return convexr_unary_end_tangents(r, convex_left ? o : a, convex_left ? b : o, 0, kConcave);
}

int psl_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  const bool inside = r.lo >= -kWindow && r.hi <= kWindow;
  return convexr_unary_end_tangents(r, clamp_to_window(r.lo), clamp_to_window(r.hi), inside,
                                    kConvex);
}

// The density over an interval through an inflection point at -1 or 1: the lower rows (the
// chord when it lies under the graph, else those of the convex branch the interval reaches on
// one side only), then the upper rows of its concave middle.
int crossing_density_rows(const UnaryRelax &r) {
  const double lo = r.lo, hi = r.hi;
  const double a = clamp_to_window(lo), b = clamp_to_window(hi);
  const UnivariateFunction g(r.model, r.list, r.x, r.start, r.code_pos + 1);
  double fa = 0, fb = 0, da = 0, db = 0;
  ZK_CALL(g.slope(a, &fa, &da));
  ZK_CALL(g.slope(b, &fb, &db));
  const double s = (fb - fa) / (b - a);
  if (da >= s && s >= db) {
    ZK_CALL(linearz_push_secant_row(g.rows(), g.numbers(), r.boxtol, r.v, r.x, a, fa, b, fb, 'G'));
  } else if (lo <= -1 && within(hi, -1, 1)) {
    ZK_CALL(lower_side(r, a, b, -1, 0));
  } else if (within(lo, -1, 1) && hi >= 1) {
    ZK_CALL(lower_side(r, a, b, 1, 3));
  }
  const bool left_tail = within(lo, -kWindow, -1), right_tail = within(hi, 1, kWindow);
  if (left_tail && within(hi, -1, 0)) return upper_side(r, a, b, -1, true);
  if (within(lo, 0, 1) && right_tail) return upper_side(r, a, b, 1, false);
  if (left_tail && within(hi, 0, 1)) {
    ZK_CALL(upper_side(r, a, 0, -1, true));
    return convexr_unary_end_tangents(r, 0, b, 0, kConcave);
  }
  if (within(lo, -1, 0) && right_tail) {
    ZK_CALL(upper_side(r, 0, b, 1, false));
    return convexr_unary_end_tangents(r, a, 0, 0, kConcave);
  }
  if (left_tail && right_tail) {
    ZK_CALL(upper_side(r, -kWindow, 0, -1, true));
    return upper_side(r, 0, kWindow, 1, false);
  }
  return 0;
}

int normdens_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  if (r.lo >= -1 && r.hi <= 1) return convexr_unary_end_tangents(r, r.lo, r.hi, 1, kConcave);
  if (r.hi <= -1 || r.lo >= 1) return convexr_unary_end_tangents(r, r.lo, r.hi, 1, kConvex);
  return crossing_density_rows(r);
}

// Defined on [0, 1]: a box wholly outside it gets the one row on p that no point of it holds.
int normsinv_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  double lo = r.lo, hi = r.hi;
  if (lo < 0 && hi < 0) return convexr_unary_sign_row(r);
  lo = std::max(lo, 0.0);
  if (hi > 1 && lo > 1) return convexr_unary_domain_row(r, kCodeOne, 'L');
  hi = std::min(hi, 1.0);
  // The function has no value at 0 and 1: an interval that reaches one keeps the tangents of
  // its side from points just inside it (a tangent of a convex or concave side bounds the
  // whole side), without the chord.
  if (lo >= 0.5) {
    if (hi < 1) return convexr_unary_end_tangents(r, lo, hi, 1, kConvex);
    return lo < 1 - kInsideEdge ? convexr_unary_end_tangents(r, lo, 1 - kInsideEdge, 0, kConvex)
                                : 0;
  }
  if (hi <= 0.5) {
    if (lo > 0) return convexr_unary_end_tangents(r, lo, hi, 1, kConcave);
    return hi > kInsideEdge ? convexr_unary_end_tangents(r, kInsideEdge, hi, 0, kConcave) : 0;
  }
  return convexr_unary_two_branch(r, lo, hi, 0.5, 1);
}

int relax_with(UnaryRows rows, SolverModel *model, int32_t opcode, int list, int32_t row,
               int32_t code_pos, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_unary(convexr_plain_shape(rows), model, opcode, list, row, code_pos, stack,
                             top, level);
}

}  // namespace

#define CONVEXR_NORMAL_UNARY_ROUTINE(name, rows)                                                 \
  int name(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos, int32_t, \
           RelaxStack *stack, int32_t *top, int level) {                                         \
    return relax_with(rows, model, opcode, list, row, code_pos, stack, top, level);              \
  }

CONVEXR_NORMAL_UNARY_ROUTINE(convexr_relax_psl, psl_rows)
CONVEXR_NORMAL_UNARY_ROUTINE(convexr_relax_normdens, normdens_rows)
CONVEXR_NORMAL_UNARY_ROUTINE(convexr_relax_normsinv, normsinv_rows)

#undef CONVEXR_NORMAL_UNARY_ROUTINE
