// Tangents over an interval, end tangents and the lines through anchor points (see
// linearz_tangents.h).
#include "nlp/linearz_tangents.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_chords.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_univariate.h"
#include "zunka.h"

namespace {

constexpr int kMostSearchSteps = 100;
constexpr double kNoPoint = 1e30;

struct GraphPoint {
  double t = 0, value = 0, slope = 0;
};

// The slope search on [p, q] for the slope S, from the end derivatives gp, gq: secant steps,
// bisection where a step would land within w of an end (or is not a number, as when gp = gq).
// *found is false when the interval is no wider than w.
int slope_search(const UnivariateFunction &g, double w, double p, double q, double gp, double gq,
                 double S, GraphPoint *point, bool *found) {
  *found = false;
  for (int step = 0; step < kMostSearchSteps && q - p > w; ++step) {
    double t = p + (q - p) * (S - gp) / (gq - gp);
    if (!(t - p >= w && q - t >= w)) t = (p + q) / 2;
    ZK_CALL(g.slope(t, &point->value, &point->slope));
    point->t = t;
    *found = true;
    if (std::fabs(point->slope - S) < w) break;
    const double r = S - point->slope;
    if (r * (S - gp) < 0) {
      q = t;
      gq = point->slope;
    } else if (r * (S - gq) < 0) {
      p = t;
      gp = point->slope;
    } else {
      break;  // the interval would not change: the same point again
    }
  }
  return 0;
}

// Refines [a, b] level by level: each pair of neighbouring points gives the point where g'
// equals the blend of the pair's end slopes. Points not within w of m are added to `tangents`.
int refine_levels(const UnivariateFunction &g, double w, double a, double b, double m,
                  double middle, int levels, double delta, std::vector<double> *tangents) {
  std::vector<double> points = {a, b};
  for (int level = 1; level <= levels; ++level) {
    const size_t pairs = points.size() - 1;
    for (size_t i = 0; i < pairs; ++i) {
      const double p = points[i], q = points[i + 1];
      double value = 0, gp = 0, gq = 0;
      ZK_CALL(g.slope(p, &value, &gp));
      ZK_CALL(g.slope(q, &value, &gq));
      if (q - p <= w) continue;
      const double S = ((1 + delta) * gp + (1 - delta) * gq) / 2;
      GraphPoint found;
      bool any = false;
      ZK_CALL(slope_search(g, w, p, q, gp, gq, S, &found, &any));
      if (!any) continue;
      // At the first level a point at the middle adds nothing the spread did not.
      if (level == 1 && std::fabs(found.t - middle) < w) break;
      points.push_back(found.t);
      if (std::fabs(found.t - m) > w) tangents->push_back(found.t);
    }
    std::sort(points.begin(), points.end());
  }
  return 0;
}

// The tangent at t, moved outward by eps, on M's lists (mode 0) or paired on R's (mode 1).
int write_spread_tangent(const NlpRowEdits *edits, const UnivariateFunction &g, SolverModel *R,
                         int32_t y, double t, double eps, char type, int mode) {
  double value = 0, slope = 0;
  if (g.slope(t, &value, &slope) != 0) return 0;
  value += type == 'G' ? -eps : eps;
  if (mode == 0)
    return linearz_push_tangent_row(g.rows(), g.numbers(), y, g.x(), t, value, slope, type);
  return linearz_push_tangent_row_paired(*edits, R, y, g.x(), t, value, slope, type);
}

// One end of linearz_add_end_tangents: the tangent at `at`, or, where g' fails there, at the
// point `inward`. *point receives the tangent point, *value the end value when it evaluates.
int end_tangent(const UnivariateFunction &g, int32_t y, double at, double inward, char type,
                double *point, bool *has_value, double *value) {
  double slope = 0;
  *point = at;
  *has_value = g.slope(at, value, &slope) == 0;
  if (*has_value)
    return linearz_push_tangent_row(g.rows(), g.numbers(), y, g.x(), at, *value, slope, type);
  *has_value = g.value(at, value) == 0;
  *point = inward;
  double inner = 0;
  if (g.slope(inward, &inner, &slope) != 0) return 0;
  return linearz_push_tangent_row(g.rows(), g.numbers(), y, g.x(), inward, inner, slope, type);
}

// Status 11 of a called writer counts as success.
int success_on_domain_fault(int rc) {
  return rc == kEvalDomainFault ? 0 : rc;
}

bool accepted(bool lower_side, double anchor_value, double tangent_value, double eps) {
  return lower_side ? anchor_value - tangent_value > eps : tangent_value - anchor_value > eps;
}

// One side of linearz_relax_univariate: the line from the inflection search, then the end
// tangents of the part of x's range where tangents bound g from that side. *search_rc receives
// the search's failure, which the caller weighs; the writers' failures are returned.
int relax_one_side(SolverModel *M, int32_t y, int p, int32_t x, double a, double b, double c,
                   int32_t start, int32_t end, bool convex_left, bool lower, int *search_rc) {
  const UnivariateFunction g(M, p, x, start, end);
  double w = 0, eps = 0;
  ZK_CALL(g.tolerances(&w, &eps));
  // The line starts at the end on the side where the function's curvature is against this
  // side's tangents.
  const int anchorhigh = convex_left == lower ? 1 : 0;
  double o = 0, A = 0, F = 0, s = 0;
  *search_rc = linearz_find_inflection_tangent(M, p, x, c, a, b, start, end, anchorhigh,
                                               lower ? 1 : 0, &o, &A, &F, &s);
  if (*search_rc != 0) return 0;
  ZK_CALL(linearz_push_tangent_row(g.rows(), g.numbers(), y, x, A, F, s, lower ? 'G' : 'L'));
  const bool left_part = convex_left == lower;
  const double lo = left_part ? g.lower() : o, hi = left_part ? o : g.upper();
  return success_on_domain_fault(
      linearz_add_end_tangents(M, y, p, w, x, lo, hi, start, end, 0, lower ? 1 : 0, 1));
}

}  // namespace

int linearz_find_slope_point(SolverModel *M, int p, int32_t x, double lo, double hi, int32_t start,
                             int32_t end, double S, double *t, double *v, double *d) {
  const UnivariateFunction g(M, p, x, start, end);
  double w = 0, eps = 0;
  ZK_CALL(g.tolerances(&w, &eps));
  if (hi - lo <= w) return 0;
  double value = 0, gp = 0, gq = 0;
  ZK_CALL(g.slope(lo, &value, &gp));
  ZK_CALL(g.slope(hi, &value, &gq));
  GraphPoint point;
  bool found = false;
  ZK_CALL(slope_search(g, w, lo, hi, gp, gq, S, &point, &found));
  if (found) {
    *t = point.t;
    *v = point.value;
    *d = point.slope;
  }
  return 0;
}

int linearz_add_multi_tangents(const NlpRowEdits *edits, SolverModel *M, SolverModel *R, int32_t y,
                               double a, double m, double b, int p, int32_t x, int32_t start,
                               int32_t end, char type, int levels, int mode) {
  return linearz_guard_alloc([&]() -> int {
    if (mode != 0 && mode != 1) return 0;
    if (mode == 1 && (!edits || !R)) return ZKERR_ERROR_IN_INPUT;
    const UnivariateFunction g(M, p, x, start, end);
    double w = 0, eps = 0;
    ZK_CALL(g.tolerances(&w, &eps));
    const int32_t N = linearz_level_points(levels);
    const double delta = mode == 1 ? 0.05 : 0;
    const std::vector<double> spread = linearz_spread_points(a, b, N, delta);
    std::vector<double> tangents;
    for (double t : spread)
      if (std::fabs(t - m) > w) tangents.push_back(t);
    if (N >= 2) {
      const int run = std::countr_zero(static_cast<uint32_t>(N));
      ZK_CALL(refine_levels(g, w, a, b, m, spread[static_cast<size_t>(N / 2 - 1)], run, delta,
                            &tangents));
    }
    std::sort(tangents.begin(), tangents.end());
    double previous = kNoPoint;
    for (double t : tangents) {
      if (std::fabs(t - previous) <= w || std::fabs(t - a) <= w || std::fabs(t - b) <= w ||
          std::fabs(t - m) <= w)
        continue;
      previous = t;
      ZK_CALL(write_spread_tangent(edits, g, R, y, t, eps, type, mode));
    }
    return 0;
  });
}

int linearz_add_end_tangents(SolverModel *M, int32_t y, int p, double w, int32_t x, double lo,
                             double hi, int32_t start, int32_t end, int chord, int side,
                             int levels) {
  if (hi - lo < w) return 0;
  const UnivariateFunction g(M, p, x, start, end);
  const char tangent = side == 1 ? 'G' : 'L', opposite = side == 1 ? 'L' : 'G';
  double a = lo, b = hi, f_lo = 0, f_hi = 0;
  bool has_lo = false, has_hi = false;
  ZK_CALL(end_tangent(g, y, lo, lo + w * (hi - lo), tangent, &a, &has_lo, &f_lo));
  ZK_CALL(end_tangent(g, y, hi, hi - w * (hi - a), tangent, &b, &has_hi, &f_hi));
  double c = g.start_value();
  if (!(a + w < c && c < b - w)) c = (a + b) / 2;
  double value = 0, slope = 0;
  if (g.slope(c, &value, &slope) == 0)
    ZK_CALL(linearz_push_tangent_row(g.rows(), g.numbers(), y, x, c, value, slope, tangent));
  if (b - a > 10 * w)
    ZK_CALL(success_on_domain_fault(linearz_add_multi_tangents(nullptr, M, nullptr, y, a, c, b, p,
                                                               x, start, end, tangent, levels, 0)));
  if (chord && has_lo && has_hi)
    ZK_CALL(linearz_push_secant_row(g.rows(), g.numbers(), w, y, x, lo, f_lo, hi, f_hi, opposite));
  if (linearz_is_int_type(g.type()))
    return success_on_domain_fault(
        linearz_add_secant_cut(M, y, p, w, x, lo, hi, start, end, 0, side, levels));
  return 0;
}

int linearz_find_inflection_tangent(SolverModel *M, int p, int32_t x, double c, double a, double b,
                                    int32_t start, int32_t end, int anchorhigh, int lower,
                                    double *o, double *A, double *F, double *s) {
  const UnivariateFunction g(M, p, x, start, end);
  double w = 0, eps = 0;
  ZK_CALL(g.tolerances(&w, &eps));
  *A = anchorhigh == 1 ? b : a;
  const double E = anchorhigh == 1 ? a : b;
  *o = 0;
  *s = 0;
  ZK_CALL(g.value(*A, F));
  *o = E;
  GraphPoint far;
  ZK_CALL(g.slope(E, &far.value, &far.slope));
  const double far_at_anchor = far.value + far.slope * (*A - E);
  if (!(a < c && c < b) || accepted(!lower, *F, far_at_anchor, eps)) {
    *s = (*F - far.value) / (*A - E);
    return 0;
  }
  // Bisection between the far end and c for the last touching point whose tangent passes the
  // anchor on the bounding side.
  GraphPoint touch{E, far.value, far.slope};
  double outer = E, inner = c;
  for (int step = 0; step < kMostSearchSteps && std::fabs(inner - outer) > w; ++step) {
    const double mid = (outer + inner) / 2;
    GraphPoint at{mid, 0, 0};
    const int rc = g.slope(mid, &at.value, &at.slope);
    if (rc != 0) {
      *o = mid;
      return rc;
    }
    if (accepted(lower != 0, *F, at.value + at.slope * (*A - mid), eps)) {
      touch = at;
      outer = mid;
    } else {
      inner = mid;
    }
  }
  *s = (*F - (touch.value + touch.slope * (c - touch.t))) / (*A - c);
  *o = touch.t;
  return 0;
}

int linearz_relax_univariate(SolverModel *M, int32_t y, int p, int32_t x, double a, double b,
                             double c, int32_t start, int32_t end, int cls, int sides) {
  if (cls < 0 || cls > 3) return ZKERR_ERROR_IN_INPUT;
  const bool convex_left = cls == 0 || cls == 2;
  if (sides >= 0) {
    int search = 0;
    ZK_CALL(relax_one_side(M, y, p, x, a, b, c, start, end, convex_left, true, &search));
    if (search != 0 && sides > 0) return search;
  }
  if (sides <= 0) {
    int search = 0;
    ZK_CALL(relax_one_side(M, y, p, x, a, b, c, start, end, convex_left, false, &search));
    return search;
  }
  return 0;
}

int linearz_find_anchor_tangent(SolverModel *M, int p, int32_t x, double c, double fc, double lo,
                                double hi, int32_t start, int32_t end, int *side, double *t,
                                double *s) {
  *side = 0;
  const UnivariateFunction g(M, p, x, start, end);
  double w = 0, eps = 0;
  ZK_CALL(g.tolerances(&w, &eps));
  GraphPoint at_c, low, high;
  ZK_CALL(g.value(c, &at_c.value));
  ZK_CALL(g.slope(lo, &low.value, &low.slope));
  ZK_CALL(g.slope(hi, &high.value, &high.slope));
  if (lo <= c && c <= hi) return 0;
  const bool convex = high.slope >= low.slope;
  *side = convex ? 1 : -1;
  const bool right = c >= hi;
  GraphPoint touch;
  bool found = false;
  double left = lo, rightmost = hi;
  for (int step = 0; step < kMostSearchSteps && rightmost - left > w; ++step) {
    const double mid = (left + rightmost) / 2;
    GraphPoint at{mid, 0, 0};
    const int rc = g.slope(mid, &at.value, &at.slope);
    if (rc != 0) {
      if (found) *t = touch.t;
      *s = 0;
      return rc;
    }
    const bool take = accepted(convex, fc, at.value + at.slope * (c - mid), eps);
    if (take) {
      touch = at;
      found = true;
    }
    // An accepted point moves the search towards the anchor, a refused one away from it.
    if (take == right)
      left = mid;
    else
      rightmost = mid;
  }
  // Without a touching point no line through the anchor is known to bound g.
  if (!found) {
    *side = 0;
    return 0;
  }
  const double e = right ? hi : lo;
  *t = touch.t;
  *s = (fc - (touch.value + touch.slope * (e - touch.t))) / (c - e);
  return 0;
}

int linearz_relax_tangent_then_ends(SolverModel *M, int32_t y, int p, int32_t x, double lo,
                                    double hi, double c, double fc, int32_t start, int32_t end) {
  int side = 0;
  double t = 0, s = 0;
  ZK_CALL(linearz_find_anchor_tangent(M, p, x, c, fc, lo, hi, start, end, &side, &t, &s));
  if (side == 0) return 0;
  const UnivariateFunction g(M, p, x, start, end);
  double w = 0, eps = 0;
  ZK_CALL(g.tolerances(&w, &eps));
  ZK_CALL(linearz_push_tangent_row(g.rows(), g.numbers(), y, x, c, fc, s, side == 1 ? 'G' : 'L'));
  const int end_side = side == 1 ? 1 : 0;
  if (c >= hi) return linearz_add_end_tangents(M, y, p, w, x, lo, t, start, end, 0, end_side, 1);
  if (c <= lo) return linearz_add_end_tangents(M, y, p, w, x, t, hi, start, end, 0, end_side, 1);
  return 0;
}
