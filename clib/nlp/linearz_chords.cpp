// Integer chord rows and piecewise chords (see linearz_chords.h).
#include "nlp/linearz_chords.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr double kInfinity = 1e30;

// The chord (s, t) of g on y with tolerance w: g(s) is evaluated first.
int push_chord(const UnivariateFunction &g, double w, int32_t y, double s, double t, char type) {
  double gs = 0, gt = 0;
  ZK_CALL(g.value(s, &gs));
  ZK_CALL(g.value(t, &gt));
  return linearz_push_secant_row(g.rows(), g.numbers(), w, y, g.x(), s, gs, t, gt, type);
}

// An evaluation outside g's domain skips the chord at hand.
int skipping_domain_fault(int rc) {
  return rc == kEvalDomainFault ? 0 : rc;
}

bool holds_variable(const SolverModel *M, int32_t x) {
  return x >= 0 && x < M->nlp_code->vars.count;
}

char opposite_of(char type) {
  return type == 'G' ? 'L' : 'G';
}

// The chords of one spread integer t (see linearz_add_integer_chords).
int chords_at_spread_point(const UnivariateFunction &g, double w, int32_t y, double t, double L,
                           double C, double U, char type) {
  double gt = 0;
  ZK_CALL(g.value(t, &gt));
  if (t - 1 > L && t - 1 > C) ZK_CALL(skipping_domain_fault(push_chord(g, w, y, t - 1, t, type)));
  if (t + 1 < U && t + 1 < C) ZK_CALL(skipping_domain_fault(push_chord(g, w, y, t, t + 1, type)));
  return 0;
}

// The segment variables and chords of linearz_add_piecewise_chords; *lower, *upper receive the
// bounds of each segment variable.
int write_segments(const UnivariateFunction &g, double w, double a, double b,
                   const std::vector<double> &breakpoints, char type, std::vector<double> *lower,
                   std::vector<double> *upper) {
  double from = a, g_from = 0;
  ZK_CALL(g.value(a, &g_from));
  NlpVarTable *vars = &g.model()->nlp_code->vars;
  for (double t : breakpoints) {
    // A breakpoint at the segment's start would give it no width and no slope.
    if (!(t - from > w)) continue;
    double gt = 0;
    ZK_CALL(g.value(t, &gt));
    const double s = (gt - g_from) / (t - from);
    const double at_a = g_from + s * (a - from), at_b = g_from + s * (b - from);
    int32_t z = 0;
    ZK_CALL(linearz_add_variable(vars, std::min(at_a, at_b), std::max(at_a, at_b), 'C', &z));
    lower->push_back(std::min(at_a, at_b));
    upper->push_back(std::max(at_a, at_b));
    ZK_CALL(linearz_push_secant_row(g.rows(), g.numbers(), w, z, g.x(), from, g_from, t, gt, type));
    from = t;
    g_from = gt;
  }
  return 0;
}

// The row `first` - (sum of vars) = 0 (first < 0: sum of vars - 1 = 0).
int push_sum_row(InstructionList *list, int32_t first, const std::vector<int32_t> &vars) {
  if (first >= 0) ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, first));
  for (int32_t v : vars) ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, v));
  ZK_CALL(linearz_push_op(list, EP_SUM, static_cast<int32_t>(vars.size())));
  if (first < 0) ZK_CALL(linearz_push_op(list, EP_PUSH_NUM, kNumOne));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  return linearz_end_row(list, 'E');
}

}  // namespace

int linearz_add_secant_cut(SolverModel *M, int32_t y, int p, double w, int32_t x, double lo,
                           double hi, int32_t start, int32_t end, int chord, int side, int levels) {
  if (!holds_variable(M, x)) return 0;
  const UnivariateFunction g(M, p, x, start, end);
  double boxtol = 0, eps = 0;
  ZK_CALL(g.tolerances(&boxtol, &eps));
  double L = linearz_round_tol(lo, eps);
  const double U = linearz_round_tol(hi, eps);
  const double C = linearz_round_tol(g.start_value(), eps);
  const bool continuous = g.type() == 'C';
  if (continuous && hi - lo >= w && (U == L || (U - L <= 1 && hi - lo <= 1 && U == hi)))
    return skipping_domain_fault(push_chord(g, w, y, lo, hi, 'E'));
  const char type = side == 1 ? 'G' : 'L';
  if (L < lo && lo <= L + 1 && L + 1 <= hi) L += 1;
  if (U > L) ZK_CALL(skipping_domain_fault(push_chord(g, w, y, L, L + 1, type)));
  if (U > L + 1) ZK_CALL(skipping_domain_fault(push_chord(g, w, y, U, U - 1, type)));
  if (C - 1 > L && C + 1 < U) {
    ZK_CALL(skipping_domain_fault(push_chord(g, w, y, C, C - 1, type)));
    ZK_CALL(skipping_domain_fault(push_chord(g, w, y, C, C + 1, type)));
  }
  if (U - L >= 2)
    ZK_CALL(skipping_domain_fault(
        linearz_add_integer_chords(M, y, L, C, U, p, x, start, end, type, levels, 0)));
  if (chord) {
    const bool whole_range = continuous || U - L <= 0;
    ZK_CALL(skipping_domain_fault(
        push_chord(g, w, y, whole_range ? lo : L, whole_range ? hi : U, opposite_of(type))));
  }
  return 0;
}

int linearz_add_integer_chords(SolverModel *M, int32_t y, double L, double C, double U, int p,
                               int32_t x, int32_t start, int32_t end, char type, int levels,
                               int mode) {
  return linearz_guard_alloc([&]() -> int {
    if (!holds_variable(M, x) || U - L <= 1) return 0;
    const UnivariateFunction g(M, p, x, start, end);
    double w = 0, eps = 0;
    ZK_CALL(g.tolerances(&w, &eps));
    std::vector<double> points;
    for (double t :
         linearz_spread_points(L, U, linearz_level_points(levels), mode == 1 ? 0.05 : 0)) {
      const double integer = linearz_round_tol(t, eps);
      if (std::fabs(integer - C) > w) points.push_back(integer);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (double t : points)
      if (L + 1 < t && t < U - 1)
        ZK_CALL(skipping_domain_fault(chords_at_spread_point(g, w, y, t, L, C, U, type)));
    return 0;
  });
}

int linearz_add_piecewise_chords(SolverModel *M, int32_t y, double a, double m, double b, int p,
                                 int32_t x, int32_t start, int32_t end, char type, int levels,
                                 int mode) {
  return linearz_guard_alloc([&]() -> int {
    const UnivariateFunction g(M, p, x, start, end);
    double w = 0, eps = 0;
    ZK_CALL(g.tolerances(&w, &eps));
    std::vector<double> breakpoints;
    for (double t : linearz_spread_points(a, b, linearz_level_points(levels), mode == 1 ? 0.05 : 0))
      if (std::fabs(t - m) > w) breakpoints.push_back(t);
    breakpoints.push_back(b);
    const double inverse_e = std::exp(-1.0);
    if (a < inverse_e && inverse_e < b) breakpoints.push_back(inverse_e);
    std::sort(breakpoints.begin(), breakpoints.end());
    std::vector<double> lower, upper;
    ZK_CALL(write_segments(g, w, a, b, breakpoints, type, &lower, &upper));
    if (lower.empty()) return 0;
    NlpVarTable *vars = &M->nlp_code->vars;
    std::vector<int32_t> binaries, parts;
    for (size_t i = 0; i < lower.size(); ++i) {
      int32_t v = 0;
      ZK_CALL(linearz_add_variable(vars, 0, 1, 'B', &v));
      binaries.push_back(v);
    }
    // With two segments or more, the line of a segment other than x's own bounds g at x from the
    // side where the segment's own line does not, so the sum of the parts' ranges holds g's values.
    // A single segment has only its own line, whose range over [a, b] need not hold them (x^2 - 10
    // on [-1, 0.3]: the line gives [-9.91, -9], g(0) = -10): its part is left unbounded.
    const bool one_segment = lower.size() == 1;
    for (size_t i = 0; i < lower.size(); ++i) {
      int32_t v = 0;
      ZK_CALL(linearz_add_variable(vars, one_segment ? -kInfinity : std::min(lower[i], 0.0),
                                   one_segment ? kInfinity : std::max(upper[i], 0.0), 'C', &v));
      parts.push_back(v);
    }
    ZK_CALL(push_sum_row(g.rows(), y, parts));
    return push_sum_row(g.rows(), -1, binaries);
  });
}
