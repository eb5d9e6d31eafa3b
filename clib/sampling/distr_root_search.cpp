// The search keeps three points: point 0 is the one tried last, points 1 and 2 the ones it is
// compared with. Besides f each point holds a proxy value g (x - lo where f > 0, x - hi where
// f <= 0, the overshoot for a point outside the range) that orders the points like f does but
// does not shrink with f, so points deep in a flat tail still give a usable secant step. The
// phases: 0 start; 1 both points outside the range; 2 extrapolating from the one point inside;
// 3 points on one side of the root; 4 root bracketed.
//
// The tolerances are single-precision values widened to double, as the members' limits and
// inverses have always been computed with them; changing them moves the results in the last
// digits.
#include "sampling/distr_root_search.h"

#include <cmath>

#include "zunka.h"

namespace {

const double kAbsTol = static_cast<double>(1e-17f);
const double kRelTol = static_cast<double>(1e-14f);
// Serves both as the small proxy that replaces a zero g and as the relative nudge in
// same_side_step.
const double kStep = static_cast<double>(1e-6f);
constexpr int kMaxIterations = 2000;

// s is 1 for f > 0, -1 for any other evaluated f, and 0 for a point outside the range. In that
// last case f was not computed and must not be read as belonging to x.
struct RootPoint {
  double x = 0.0;
  double f = 0.0;
  double g = 0.0;
  int s = 0;
};

// Names the formula behind a step. Callers only distinguish kNone from the rest: a kNone step is
// never clamped.
enum class Step { kNone, kQuarter, kSameSide, kProxy };

// Holds the state of a single search, so a new object is needed for each run. The context is kept
// only as a pointer and must stay valid until run returns.
class RootSearch {
 public:
  RootSearch(DistrRootFunction f, const void *context, double lo, double hi)
      : f_(f), context_(context), lo_(lo), hi_(hi) {}

  int run(double a, double b, double *result);

 private:
  void evaluate(RootPoint &p, double x);
  void classify(RootPoint &p, double x);
  // One iteration's step; answers true when the search ends with *done_x.
  bool iterate(double *next, bool *clamp, double *done_x);
  double extrapolate(int k);
  double quarter_step();
  double same_side_step(bool first, Step *taken);
  double proxy_step();
  double bracket();
  bool bracketed_step(double *next);

  DistrRootFunction f_;
  const void *context_;
  double lo_;
  double hi_;
  RootPoint p_[3];
  int phase_ = 0;
  // The code from the latest call of f_, which run returns together with the root.
  int code_ = 0;
  // The x whose size scales the nudge in same_side_step; it is 0 for the first step, which
  // therefore gets no nudge.
  double shift_base_ = 0.0;
};

void RootSearch::evaluate(RootPoint &p, double x) {
  p.x = x;
  code_ = f_(context_, x, &p.f);
  // With lo 0 and hi 10, x = 3 gets g = 3 when f > 0 and g = -7 otherwise, so the sign of g
  // follows the sign of f inside the range.
  if (p.f > 0) {
    p.s = 1;
    p.g = x - lo_;
  } else {
    p.s = -1;
    p.g = x - hi_;
  }
}

// Keeps f from being called outside [lo, hi]; such a point records only its overshoot. With hi 10,
// x = 12 gets g = 2.
void RootSearch::classify(RootPoint &p, double x) {
  if (x < lo_) {
    p.x = x;
    p.s = 0;
    p.g = x - lo_;
  } else if (x > hi_) {
    p.x = x;
    p.s = 0;
    p.g = x - hi_;
  } else {
    evaluate(p, x);
  }
}

double RootSearch::extrapolate(int k) {
  const RootPoint inside = p_[k];
  p_[2] = p_[1 - k];
  p_[2].s = 0;
  p_[1] = inside;
  phase_ = 2;
  return 1.0078125 * p_[1].x - 0.0078125 * p_[2].x;
}

// The last try left the range, so it is remembered in point 2 and the next try goes a quarter of
// the way from point 1 towards it: from 3 with a try at 11, the next is 5.
double RootSearch::quarter_step() {
  phase_ = 3;
  p_[2].x = p_[0].x;
  p_[2].g = p_[0].g;
  return 0.75 * p_[1].x + 0.25 * p_[0].x;
}

double RootSearch::proxy_step() {
  RootPoint &a = p_[0];
  RootPoint &b = p_[1];
  // A zero proxy would make the secant return that same point, so it gets a tiny value with the
  // sign of the other proxy.
  if (a.g == 0) {
    if (b.g > 0) a.g = kStep;
    if (b.g < 0) a.g = -kStep;
  } else if (b.g == 0) {
    b.g = a.g > 0 ? kStep : -kStep;
  }
  // Equal proxies leave no slope to divide by, so the search jumps to another place instead.
  if (std::fabs(a.g - b.g) <= kAbsTol) {
    const double x = -4.0 * a.x;
    return x == 0 ? 16.0 : x;
  }
  // For two points with f > 0, g is x - lo, so the line reaches zero at lo; for two with f <= 0 it
  // reaches zero at hi. With lo 0 and points 3 and 5 the step goes to 0.
  const double x = (b.x * a.g - a.x * b.g) / (a.g - b.g);
  if (std::fabs(a.g) < std::fabs(b.g)) {
    b.x = a.x;
    b.f = a.f;
    b.g = a.g;
  }
  return x;
}

double RootSearch::same_side_step(bool first, Step *taken) {
  RootPoint &a = p_[0];
  RootPoint &b = p_[1];
  if (!first) {
    if (std::fabs(a.f) >= std::fabs(b.f)) {
      shift_base_ = b.x;
    } else {
      shift_base_ = a.x;
      // Halving the gap between the two f values flattens the secant and lengthens the step. For
      // points 2 and 4 with f = 1 and 3 the step would go to 1; with 3 averaged to 2 it goes to 0.
      b.f = (b.f + a.f) / 2;
    }
  }
  // In a flat stretch the f values are too close to give a slope, so the proxies take over.
  if (std::fabs(a.f - b.f) <= kAbsTol) {
    *taken = Step::kProxy;
    return proxy_step();
  }
  *taken = Step::kSameSide;
  const double v = (a.f * b.x - b.f * a.x) / (a.f - b.f);
  const double u = kStep * std::fabs(shift_base_);
  // The nudge pushes the step further away from the worse point. Point 1 stays if it has the
  // smaller |f|; otherwise point 0 is copied into it, because run overwrites point 0 next.
  if (std::fabs(a.f) >= std::fabs(b.f)) return b.x > a.x ? v + u : v - u;
  const double x = b.x > a.x ? v - u : v + u;
  b.x = a.x;
  b.f = a.f;
  b.g = a.g;
  return x;
}

// Orders the ends so that p_[1].x is below p_[2].x, with f on opposite sides of zero. From here
// p_[2].s keeps the sign of the upper end, while p_[1].s holds the sign of the previous try,
// cleared to 0 so that the first try cannot count as a repeat.
double RootSearch::bracket() {
  const RootPoint lower = p_[0].x < p_[1].x ? p_[0] : p_[1];
  const RootPoint upper = p_[0].x < p_[1].x ? p_[1] : p_[0];
  p_[1] = lower;
  p_[2] = upper;
  p_[1].s = 0;
  phase_ = 4;
  return (p_[2].x * p_[1].f - p_[1].x * p_[2].f) / (p_[1].f - p_[2].f);
}

bool RootSearch::bracketed_step(double *next) {
  RootPoint &p0 = p_[0];
  RootPoint &p1 = p_[1];
  RootPoint &p2 = p_[2];
  bool used = false;
  double candidate = 0.0;
  // Two tries in a row fell on the same side, so the secant is creeping. The next candidate is the
  // midpoint between the new point and the opposite end.
  if (p0.s == p1.s) {
    RootPoint &other = p0.s == p2.s ? p1 : p2;
    if (std::isnan(p0.f)) {
      other.f /= 2;
    } else {
      candidate = (p0.x + other.x) / 2;
      used = true;
    }
  }
  if (!used) {
    const RootPoint &end = std::fabs(p2.f) >= std::fabs(p1.f) ? p1 : p2;
    if (end.f != p0.f) {
      candidate = (end.f * p0.x - end.x * p0.f) / (end.f - p0.f);
      // A secant through the new point may leave the bracket, so it is used only if it falls
      // strictly inside.
      used = candidate > p1.x && candidate < p2.x;
    }
  }
  // The new point replaces the end on its own side, which keeps the root enclosed. This must
  // follow the choice of candidate, which still reads the old ends.
  RootPoint &own = p0.s == p2.s ? p2 : p1;
  own.x = p0.x;
  own.f = p0.f;
  own.g = p0.g;
  const double x = used ? candidate : (p2.x * p1.f - p1.x * p2.f) / (p1.f - p2.f);
  *next = x;
  if (std::fabs(x) >= kAbsTol) {
    // Ends the search once the bracket is narrow relative to x: near x = 100 it must be at most
    // 1e-12 wide.
    if (std::fabs(p2.x - p1.x) <= kRelTol * std::fabs(x)) return true;
    p1.s = p0.s;
    return false;
  }
  return std::fabs(x - p2.x) <= kAbsTol;
}

bool RootSearch::iterate(double *next, bool *clamp, double *done_x) {
  RootPoint &p0 = p_[0];
  RootPoint &p1 = p_[1];
  RootPoint &p2 = p_[2];
  // Only an evaluated point can be the root. The first bound grows with |x|, reaching 1e-11 at a
  // million, so the second caps a positive f at 1e-14.
  if (p0.s != 0 && std::fabs(p0.f) <= kAbsTol * (std::fabs(p0.x) + 1) && p0.f <= kRelTol) {
    *done_x = p0.x;
    return true;
  }
  const int r = p0.s * p1.s;
  // Read before the switch, because the steps change phase_.
  const bool began_in_phase3 = phase_ == 3;
  Step taken = Step::kNone;
  *clamp = false;
  switch (phase_) {
    case 0:
      p2 = p1;
      shift_base_ = 0.0;
      if (p1.s != 0 && std::fabs(p1.f) <= kAbsTol) {
        *done_x = p1.x;
        return true;
      }
      if (r == 1) {
        phase_ = 3;
        *next = same_side_step(true, &taken);
      } else if (r == -1) {
        *next = bracket();
      } else if (p1.s != 0) {
        *next = extrapolate(1);
      } else if (p0.s != 0) {
        *next = extrapolate(0);
      } else {
        phase_ = 1;
        taken = Step::kProxy;
        *next = proxy_step();
      }
      break;
    case 1:
      if (p0.s != 0) {
        *next = extrapolate(0);
      } else {
        taken = Step::kProxy;
        *next = proxy_step();
      }
      break;
    case 2:
      if (r == -1) {
        *next = bracket();
      } else if (r == 1) {
        phase_ = 3;
        *next = same_side_step(false, &taken);
      } else {
        taken = Step::kQuarter;
        *next = quarter_step();
      }
      break;
    case 3:
      // A sign change brackets the root and equal signs step on. A try outside the range has no f,
      // so the step comes from the overshoots, or from a quarter step if they have not shrunk.
      if (r == -1) {
        *next = bracket();
      } else if (r == 1) {
        *next = same_side_step(false, &taken);
      } else if (std::fabs(p2.g) > std::fabs(p0.g) + kAbsTol) {
        *next = (p2.x * p0.g - p0.x * p2.g) / (p0.g - p2.g);
        p2.x = p0.x;
        p2.g = p0.g;
      } else {
        taken = Step::kQuarter;
        *next = quarter_step();
      }
      break;
    default:
      if (bracketed_step(next)) {
        *done_x = *next;
        return true;
      }
      break;
  }
  *clamp = began_in_phase3 && taken != Step::kNone;
  return false;
}

// Both starting points are evaluated without a range check, so f must accept a and b as given.
int RootSearch::run(double a, double b, double *result) {
  evaluate(p_[0], a);
  evaluate(p_[1], b);
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    double next = 0.0;
    double done_x = 0.0;
    bool clamp = false;
    if (iterate(&next, &clamp, &done_x)) {
      *result = done_x;
      return code_;
    }
    if (clamp) {
      const double x1 = p_[1].x;
      const double x2 = p_[2].x;
      // A step that jumps past the far remembered point is replaced by a midpoint. With x1 = 2, x2
      // = 6 and the last try at 7, a step to 1 becomes 4.
      if (p_[0].x > x2) {
        if (next < x1) next = (x1 + x2) / 2;
      } else if (next > x2) {
        next = (x1 + x2) / 2;
      }
    }
    classify(p_[0], next);
  }
  *result = p_[0].x;
  // Even when the iterations run out, the last point tried has been stored in *result.
  return ZKERR_DIST_ROOT_ITERATION_LIMIT;
}

}  // namespace

int distr_root_search(DistrRootFunction f, const void *context, double a, double b, double lo,
                      double hi, double *result) {
  RootSearch search(f, context, lo, hi);
  return search.run(a, b, result);
}
