// The backward rules of the comparisons, the logical operators, EP_IF, EP_SIGN and the integer
// parts. They follow the value pass: a comparison allows its tolerance, a logical operand is
// true when it is above 0, EP_IF takes every nonzero condition as true, and the integer parts
// snap to a whole number within the comparison tolerance.
#include <algorithm>
#include <cmath>

#include "global/consprop_interval.h"
#include "global/consprop_rule_aids.h"
#include "global/consprop_rules.h"
#include "nlp/opeval_special.h"

namespace {

using namespace consprop_aids;

// Above the comparisons' tolerance (1.1 10^(e - 14) for magnitude 10^e, and 1.1e-14 near 0).
double comparison_margin(double p, double q, double r, double s) {
  const double m = std::max({std::fabs(p), std::fabs(q), std::fabs(r), std::fabs(s)});
  return 2.2e-14 * (std::min(m, kClamp) + 1);
}

// A result of a logical value: surely true when its interval misses 0, surely false at [0, 0].
bool surely_true(double a, double b) {
  return a > 0 || b < 0;
}
bool surely_false(double a, double b) {
  return a == 0 && b == 0;
}

// y >= z (up to margin m) on [*p, *q] and [*r, *s].
int impose_at_least(double m, double *p, double *q, double *r, double *s) {
  if (*q < *r - m) return kIntervalEmpty;
  *s = std::min(*s, *q + m);
  *p = std::max(*p, *r - m);
  return 0;
}

int compare(bool holds_at_least, double a, double b, double *p, double *q, double *r, double *s) {
  if (!surely_true(a, b) && !surely_false(a, b)) return 0;
  const double m = comparison_margin(*p, *q, *r, *s);
  const bool at_least = surely_true(a, b) == holds_at_least;
  return at_least ? impose_at_least(m, p, q, r, s) : impose_at_least(m, r, s, p, q);
}

int equal_or_not(bool equal, double a, double b, double *p, double *q, double *r, double *s) {
  if (!surely_true(a, b) && !surely_false(a, b)) return 0;
  const double m = comparison_margin(*p, *q, *r, *s);
  if (surely_true(a, b) == equal) {
    if (impose_at_least(m, p, q, r, s)) return kIntervalEmpty;
    return impose_at_least(m, r, s, p, q);
  }
  return *p == *q && *r == *s && *p == *r ? kIntervalEmpty : 0;
}

// The smallest value above 0 an operand can take: 1 for a whole one.
double least_positive(bool whole) {
  return whole ? 1 : 1e-300;
}

// An operand made true (above 0) or false (at most 0).
int make_true(double *lo, const double *hi, bool whole) {
  if (*hi <= 0) return kIntervalEmpty;
  *lo = std::max(*lo, least_positive(whole));
  return 0;
}
int make_false(const double *lo, double *hi) {
  if (*lo > 0) return kIntervalEmpty;
  *hi = std::min(*hi, 0.0);
  return 0;
}

// All n operands forced to `truth`, as AND true or OR false require.
int force_all(bool truth, int n, double lo[], double hi[], const char whole[]) {
  for (int j = 0; j < n; ++j)
    if (truth ? make_true(&lo[j], &hi[j], whole[j]) : make_false(&lo[j], &hi[j]))
      return kIntervalEmpty;
  return 0;
}

// AND (`conjunction`) or OR over n operands: the one undecided operand among operands that all
// take the neutral value is forced to give the result.
int logic(bool conjunction, double a, double b, int n, double lo[], double hi[],
          const char whole[]) {
  const bool x_true = surely_true(a, b), x_false = surely_false(a, b);
  if (!x_true && !x_false) return 0;
  if (conjunction == x_true) return force_all(x_true, n, lo, hi, whole);
  // AND false or OR true: some operand must differ from the neutral value.
  int undecided = -1, count = 0;
  for (int j = 0; j < n; ++j) {
    const bool neutral = conjunction ? lo[j] > 0 : hi[j] <= 0;
    const bool decisive = conjunction ? hi[j] <= 0 : lo[j] > 0;
    if (decisive) return 0;
    if (!neutral) {
      undecided = j;
      ++count;
    }
  }
  if (count == 0) return kIntervalEmpty;
  if (count > 1) return 0;
  return conjunction ? make_false(&lo[undecided], &hi[undecided])
                     : make_true(&lo[undecided], &hi[undecided], whole[undecided]);
}

// The operand interval whose integer part lies in [a, b]. `floor` rounds down, else toward zero;
// both snap within the comparison tolerance, which the widening of the ends covers.
int integer_part_rule(bool floor, double a, double b, double *p, double *q) {
  const double lo = std::ceil(a), hi = std::floor(b);
  if (lo > hi) return kIntervalEmpty;
  double c = lo, d = hi + 1;
  if (!floor && lo <= 0) c = lo - 1;
  if (!floor && hi < 0) d = hi;
  c -= comparison_margin(c, c, 0, 0);
  d += comparison_margin(d, d, 0, 0);
  if (lo <= -kInf) c = -kClamp;
  if (hi >= kInf) d = kClamp;
  return narrow({c, d}, p, q);
}

bool meets(double a, double b, double v) {
  return consprop_overlap(a, b, v, v) != kIntervalsDisjoint;
}

}  // namespace

int consprop_back_le(double a, double b, double *p, double *q, double *r, double *s) {
  return compare(false, a, b, p, q, r, s);
}
int consprop_back_lt(double a, double b, double *p, double *q, double *r, double *s) {
  return compare(false, a, b, p, q, r, s);
}
int consprop_back_ge(double a, double b, double *p, double *q, double *r, double *s) {
  return compare(true, a, b, p, q, r, s);
}
int consprop_back_gt(double a, double b, double *p, double *q, double *r, double *s) {
  return compare(true, a, b, p, q, r, s);
}
int consprop_back_equal(double a, double b, double *p, double *q, double *r, double *s) {
  return equal_or_not(true, a, b, p, q, r, s);
}
int consprop_back_not_equal(double a, double b, double *p, double *q, double *r, double *s) {
  return equal_or_not(false, a, b, p, q, r, s);
}

int consprop_back_and(double a, double b, int n, double lo[], double hi[], const char whole[]) {
  return logic(true, a, b, n, lo, hi, whole);
}
int consprop_back_or(double a, double b, int n, double lo[], double hi[], const char whole[]) {
  return logic(false, a, b, n, lo, hi, whole);
}

int consprop_back_not(double a, double b, double *p, double *q) {
  if (surely_true(a, b)) return narrow({0, 0}, p, q);
  if (surely_false(a, b) && *p == 0 && *q == 0) return kIntervalEmpty;
  return 0;
}

int consprop_back_sign(double a, double b, double *p, double *q) {
  const bool negative = meets(a, b, -1), zero = meets(a, b, 0), positive = meets(a, b, 1);
  if (!negative && !zero && !positive) return kIntervalEmpty;
  if (!negative && !zero && *q <= 0) return kIntervalEmpty;
  if (!positive && !zero && *p >= 0) return kIntervalEmpty;
  const double lo = negative ? -kClamp : 0, hi = positive ? kClamp : 0;
  return narrow({lo, hi}, p, q);
}

int consprop_back_floor(double a, double b, double *p, double *q) {
  return integer_part_rule(false, a, b, p, q);
}
int consprop_back_int(double a, double b, double *p, double *q) {
  return integer_part_rule(true, a, b, p, q);
}

int consprop_back_if(double a, double b, IfOperands *v) {
  const bool then_meets = consprop_overlap(a, b, v->then_lo, v->then_hi) != kIntervalsDisjoint;
  const bool else_meets = consprop_overlap(a, b, v->else_lo, v->else_hi) != kIntervalsDisjoint;
  if (!then_meets && !else_meets) return kIntervalEmpty;
  const bool cond_zero = v->cond_lo == 0 && v->cond_hi == 0;
  if (!else_meets) {
    // The condition is nonzero; an interval can leave 0 out only at an end of a whole one.
    if (cond_zero) return kIntervalEmpty;
    if (v->cond_whole && v->cond_lo == 0) v->cond_lo = 1;
    if (v->cond_whole && v->cond_hi == 0) v->cond_hi = -1;
    return narrow({a, b}, &v->then_lo, &v->then_hi);
  }
  if (!then_meets) {
    if (narrow({0, 0}, &v->cond_lo, &v->cond_hi)) return kIntervalEmpty;
    return narrow({a, b}, &v->else_lo, &v->else_hi);
  }
  // Every nonzero condition, however small, chooses the then-value.
  if (v->cond_lo > 0 || v->cond_hi < 0) return narrow({a, b}, &v->then_lo, &v->then_hi);
  if (cond_zero) return narrow({a, b}, &v->else_lo, &v->else_hi);
  return 0;
}
