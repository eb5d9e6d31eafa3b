// EVLROW, SECSLV, ROOTER and the rounding helpers (see fixed_variable_solver.h).
#include "engine/interpreter/fixed_variable_solver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/message_values.h"
#include "engine/core/model_tables.h"
#include "engine/core/numtext.h"
#include "engine/core/workmem.h"
#include "engine/interpreter/instruction_interpreter.h"

namespace {

// The engine's tolerances are single-precision values widened to double.
constexpr double kRootTol = static_cast<double>(1e-12f);
// Trial points closer together than this count as the same point, and one is moved by kNudge.
constexpr double kDistinct = 1e-11;
constexpr double kNudge = static_cast<double>(0.01f);
constexpr double kGrow = static_cast<double>(1.1f);
constexpr double kEps1 = static_cast<double>(1e-17f);
constexpr double kEps2 = static_cast<double>(1e-14f);
constexpr double kEps3 = static_cast<double>(1e-7f);
// Just inside the 32-bit integer range, so whatever number the rounding helpers return can be
// converted to int32_t.
constexpr double kClamp = 2147483640.0;
constexpr int32_t kNoEnd = 2147483640;
constexpr int32_t kDomainStatus = 5;
constexpr int32_t kTooComplexStatus = 8;
constexpr int32_t kIterationMax = 120;
constexpr double kBoundStep = 1e-5;

double sign(double v) {
  return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

std::string real(double v) {
  char field[24];
  // The formatted text is taken from the right end of the field, and the sign is added here.
  int32_t length = 0;
  FMTREAL(&v, field, &length);
  return (v < 0 ? "-" : "") + std::string(field + 24 - length, static_cast<size_t>(length));
}

std::string padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

void traceLine(TPOTYPE *tpo, const std::string &text) {
  const auto length = static_cast<int32_t>(text.size());
  OUTLIN(tpo, &tpo->OUTUNIT, text.data(), &length);
}

// The next abscissa from the bracketing secant; e is the entry mode.
class Rooter {
 public:
  // The points are references into the caller's RootSearch, so whatever a step changes is still
  // there at the next call.
  explicit Rooter(RootSearch *s) : s_(s), p0_(s->p[0]), p1_(s->p[1]), p2_(s->p[2]) {}

  // On entry p0 holds the newest evaluated point and on exit p0.x is the next one to evaluate. The
  // caller must fill in p0's f, g and s before the next step. s is the sign of f, or 0 for a point
  // that cannot be used, and then g, the guide value, steers the search. Leaving with mode
  // kRootStart tells the caller that the search has ended.
  void step() {
    entry_ = s_->mode;
    old_x0_ = p0_.x;
    if (p0_.s != 0 && std::fabs(p0_.f) <= (std::fabs(p0_.x) + 1) * kEps1 && p0_.f <= kEps2) {
      s_->mode = kRootStart;
      return;
    }
    // -1 means that the two points enclose a sign change, 1 that both lie on the same side, and 0
    // that at least one is unusable.
    const int32_t p = p0_.s * p1_.s;
    switch (entry_) {
      case kRootStart:
        p2_.g = p1_.g;
        if (p1_.s != 0 && std::fabs(p1_.f) <= kEps1) {
          p2_ = p1_;
          p0_.x = p1_.x;
          s_->mode = kRootStart;
          return;
        }
        if (p == 1) {
          p2_.x = p1_.x;
          p2_.f = p1_.f;
          p2_.s = p1_.s;
          return extrapolate();
        }
        if (p == -1) return bracket();
        p2_.x = p1_.x;
        p2_.f = p1_.f;
        // The signs' product is 0 here, so at most one point is usable, and the search continues
        // from that one.
        if (p1_.s != 0) return stepBack(p1_, p0_);
        if (p0_.s != 0) return stepBack(p0_, p1_);
        s_->mode = kRootNoPoint;
        p2_.s = 0;
        return guideSecant();
      case kRootNoPoint:
        if (p0_.s != 0) return stepBack(p0_, p1_);
        return guideSecant();
      case kRootStepBack:
        if (p == -1) return bracket();
        if (p == 1) return extrapolate();
        return fallback();
      case kRootOneSided:
        if (p == -1) return bracket();
        if (p == 1) return extrapolate();
        // The guide is shrinking, so follow it to its zero: from x = 10 with g = 4 to x = 8 with g
        // = 2, the next point is 6.
        if (std::fabs(p0_.g) + kEps1 < std::fabs(p2_.g)) {
          const double next = (p2_.x * p0_.g - p0_.x * p2_.g) / (p0_.g - p2_.g);
          p2_.x = p0_.x;
          p2_.g = p0_.g;
          p0_.x = next;
          return;
        }
        return fallback();
      default:
        return bracketedStep();
    }
  }

 private:
  // The points come by value because p1_ and p2_ are overwritten while v and w are still needed.
  void stepBack(RootPoint v, RootPoint w) {
    p2_.s = 0;
    p2_.x = w.x;
    p2_.f = w.f;
    p2_.g = w.g;
    p1_ = v;
    s_->mode = kRootStepBack;
    // Moves from v away from w by 1/128 of their distance: v = 10 and w = 2 give 10.0625. The new
    // point stays close to v, which is usable.
    p0_.x = 1.0078125 * v.x - 0.0078125 * w.x;
  }

  void guideSecant() {
    // A zero guide takes a tiny value with the other's sign. If both are zero they stay zero, and
    // the equal-guides branch below applies.
    if (p0_.g == 0.0) {
      p0_.g = kEps3 * sign(p1_.g);
    } else if (p1_.g == 0.0) {
      p1_.g = kEps3 * sign(p0_.g);
    }
    double next = 0.0;
    if (std::fabs(p0_.g - p1_.g) > kEps1) {
      next = (p1_.x * p0_.g - p1_.g * p0_.x) / (p0_.g - p1_.g);
      if (std::fabs(p0_.g) < std::fabs(p1_.g)) takeNewest(&p1_);
    } else {
      // Equal guides give no direction, so jump far to the other side of zero: 3 leads to -12, and
      // 0 to 16.
      next = -4 * p0_.x;
      if (next == 0.0) next = 16;
    }
    finish(next);
  }

  // Both points have the same sign, so the secant is followed beyond them in search of a sign
  // change.
  void extrapolate() {
    s_->mode = kRootOneSided;
    double t = 0.0;
    if (entry_ != kRootStart) {
      if (std::fabs(p0_.f) < std::fabs(p1_.f)) {
        // Averaging lengthens the step. With f = 8 at x = 1 and f = 4 at x = 2 the secant gives 3;
        // with 8 lowered to 6 it gives 4.
        p1_.f = (p1_.f + p0_.f) / 2;
        t = p0_.x;
      } else {
        t = p1_.x;
      }
    }
    // Equal values would divide by zero below, so the guides decide instead.
    if (std::fabs(p0_.f - p1_.f) <= kEps1) return guideSecant();
    // A small push past the secant's zero, away from both points, to help the next point land on
    // the other side. On the first step t is 0 and there is no push.
    const double delta = std::fabs(t) * kEps3;
    const double secant = (p0_.f * p1_.x - p1_.f * p0_.x) / (p0_.f - p1_.f);
    const bool behind = p1_.x <= p0_.x;
    double next = 0.0;
    if (std::fabs(p1_.f) <= std::fabs(p0_.f)) {
      next = behind ? secant - delta : secant + delta;
    } else {
      next = behind ? secant + delta : secant - delta;
      // p1 keeps the point with the smaller value, and p0 is about to be replaced by the next
      // abscissa.
      takeNewest(&p1_);
    }
    finish(next);
  }

  void bracket() {
    s_->mode = kRootBracketed;
    // The signs differ, so the denominator cannot be 0 and the result lies between the points.
    const double next = (p0_.x * p1_.f - p1_.x * p0_.f) / (p1_.f - p0_.f);
    // Copies are needed because p1_ is overwritten below while b still has to supply an end.
    const RootPoint a = p0_;
    const RootPoint b = p1_;
    const RootPoint &low = a.x <= b.x ? a : b;
    const RootPoint &high = a.x <= b.x ? b : a;
    p1_.x = low.x;
    p1_.f = low.f;
    p1_.g = low.g;
    p2_ = high;
    // From here on p1.s no longer describes p1: it holds the sign of the previous newest point,
    // and 0 means there is none yet. p2.s stays the sign at the upper end.
    p1_.s = 0;
    p0_.x = next;
  }

  void bracketedStep() {
    double next = 0.0;
    bool taken = false;
    // Two points in a row fell on the same side, so halve the distance to the opposite end, which
    // stops one end from staying put. With ends 0 and 8 and a newest point 2 on the lower side,
    // the next is 5.
    if (p0_.s == p1_.s) {
      next = (p0_.x + (p0_.s == p2_.s ? p1_.x : p2_.x)) / 2;
      taken = true;
    } else {
      const RootPoint &end = std::fabs(p2_.f) < std::fabs(p1_.f) ? p2_ : p1_;
      if (end.f != p0_.f) {
        const double secant = (end.x * p0_.f - p0_.x * end.f) / (p0_.f - end.f);
        // A secant through the newest point and the better end can leave the bracket, so it is
        // taken just when strictly inside.
        if (secant > std::min(p1_.x, p2_.x) && secant < std::max(p1_.x, p2_.x)) {
          next = secant;
          taken = true;
        }
      }
    }
    // The newest point replaces the end of its own sign, which keeps the sign change inside. This
    // must follow the choice above, which uses the old ends.
    RootPoint &same = p0_.s == p2_.s ? p2_ : p1_;
    same.x = p0_.x;
    same.f = p0_.f;
    if (!taken) next = (p2_.x * p1_.f - p1_.x * p2_.f) / (p1_.f - p2_.f);
    const double size = std::fabs(next);
    // The bracket has closed relative to the size of x; near zero, where a relative test fails, an
    // absolute one is used.
    if ((size >= kEps1 && std::fabs(p1_.x - p2_.x) <= size * kEps2) ||
        (size < kEps1 && std::fabs(next - p2_.x) <= kEps1)) {
      s_->mode = kRootStart;
    }
    if (size >= kEps1) p1_.s = p0_.s;
    p0_.x = next;
  }

  void fallback() {
    s_->mode = kRootOneSided;
    p2_.x = p0_.x;
    p2_.g = p0_.g;
    // A quarter of the way from p1 to p0: 4 and 8 give 5.
    finish(0.75 * p1_.x + 0.25 * p0_.x);
  }

  void takeNewest(RootPoint *to) const {
    // s is not copied. In extrapolate both points have the same sign, so p1.s stays right there.
    to->x = p0_.x;
    to->f = p0_.f;
    to->g = p0_.g;
  }

  // A one-sided search keeps the new point inside the interval it has.
  void finish(double next) {
    if (entry_ == kRootOneSided &&
        ((old_x0_ <= p2_.x && next > p2_.x) || (old_x0_ > p2_.x && next < p1_.x))) {
      next = (p1_.x + p2_.x) / 2;
    }
    p0_.x = next;
  }

  RootSearch *s_;
  RootPoint &p0_;
  RootPoint &p1_;
  RootPoint &p2_;
  // The mode on entry, kept because s_->mode is already changed when extrapolate and finish ask
  // for it.
  int32_t entry_ = kRootStart;
  double old_x0_ = 0.0;
};

// One SECSLV call: the variable's bounds, its trial values and the evaluations.
class Solve {
 public:
  Solve(WORKAREA *work, TPOTYPE *tpo, const ScalarRowCode *row, const int32_t *ilist, int32_t v)
      : work_(work), tpo_(tpo), row_(row), il_(ilist), v_(v) {}

  int32_t run();
  double x() const { return x_; }
  double f() const { return f_; }
  // Evaluations that ended in a domain error, including row values or guides that overflowed.
  int32_t count = 0;

 private:
  // Sets the variable to x and evaluates the row: the status, with f_ and guide_ set.
  int32_t at(double x) {
    // Each trial is stored in the variable itself, so code that ends the search must put back the
    // value it wants to keep.
    x_ = x;
    putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, v_, x);
    int32_t status = 0;
    EVLROW(work_, tpo_, row_, il_, &f_, &status, &guide_);
    // An overflowing row value cannot guide the search: the point is unusable, as at a domain
    // error, and a finite stand-in keeps the secant arithmetic finite.
    if (status == 0 && (!std::isfinite(f_) || !std::isfinite(guide_))) {
      status = kDomainStatus;
      f_ = std::isnan(f_) ? tpo_->BIGNUM : std::copysign(tpo_->BIGNUM, f_);
    }
    if (status == kDomainStatus) ++count;
    return status;
  }
  double clamp(double x) const { return std::min(std::max(x, lower_), upper_); }
  int32_t root();
  bool linearAround(double x);

  WORKAREA *work_;
  TPOTYPE *tpo_;
  const ScalarRowCode *row_;
  const int32_t *il_;
  int32_t v_;
  double lower_ = 0.0;
  double upper_ = 0.0;
  bool integer_ = false;
  double x_ = 0.0;
  double f_ = 0.0;
  double guide_ = 0.0;
};

int32_t Solve::run() {
  lower_ = isLiveBlock(tpo_, tpo_->GENLOBLK) ? blockDblAt(work_, tpo_, tpo_->GENLOBLK, v_) : 0.0;
  upper_ = isLiveBlock(tpo_, tpo_->GENUPBLK) ? blockDblAt(work_, tpo_, tpo_->GENUPBLK, v_)
                                             : tpo_->BIGNUM;
  integer_ =
      isLiveBlock(tpo_, tpo_->GENINTBLK) && blockIntAt(work_, tpo_, tpo_->GENINTBLK, v_) == 1;
  // This pair of bounds stands for a variable without bounds.
  if (lower_ == 0.0 && upper_ == -tpo_->BIGNUM) {
    lower_ = -tpo_->BIGNUM;
    upper_ = tpo_->BIGNUM;
  }
  // Taken before rounding, to tell two failures apart: bounds 2.2 to 2.8 become 3 to 2 and give
  // kSolveNotIntegral, while 5 to 3 gives kSolveFailed.
  const bool bounds_hold = lower_ <= upper_;
  if (integer_) {
    lower_ = RNDUP(&lower_);
    upper_ = RNDDOWN(&upper_);
  }
  if (upper_ < lower_) {
    x_ = 0.0;
    putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, v_, 0.0);
    return bounds_hold ? kSolveNotIntegral : kSolveFailed;
  }
  double start = blockDblAt(work_, tpo_, tpo_->VARPRIMAL, v_);
  if (integer_) start = RNDNEAR(&start);
  RootSearch search;
  RootPoint &p0 = search.p[0];
  RootPoint &p1 = search.p[1];
  int32_t status = at(clamp(start));
  p0.x = x_;
  p0.f = f_;
  if (status == 0 && std::fabs(f_) <= kRootTol) return root();
  p0.g = status == 0 ? guide_ : f_;
  p0.s = status == 0 ? (f_ >= 0 ? 1 : -1) : 0;

  if (at(0.0) == 0) {
    // Solves a row of the form x + c at once: for x - 5 the value at 0 is -5, and the trial at 5
    // gives 0.
    double direct = -f_;
    // The start value is already known not to be a root, so trying it again would gain nothing.
    if (std::fabs(direct - p0.x) <= kDistinct) direct += kNudge;
    if (at(direct) == 0 && std::fabs(f_) <= kRootTol && direct >= lower_ && direct <= upper_) {
      return root();
    }
  }

  p1.x = kGrow * p0.x + kNudge;
  // Scaling and nudge can cancel: -0.1 * 1.1 + 0.01 is -0.1 again, so -0.09 is used.
  if (std::fabs(p1.x - p0.x) <= kDistinct) p1.x = p0.x + kNudge;
  status = at(p1.x);
  p1.f = f_;
  // A point outside the bounds counts as unusable even if the row evaluates there, so it cannot
  // form a bracket.
  const bool usable = status == 0 && p1.x >= lower_ && p1.x <= upper_;
  p1.g = usable ? guide_ : f_;
  p1.s = usable ? (f_ >= 0 ? 1 : -1) : 0;

  for (int32_t i = 1;; ++i) {
    ROOTER(&search);
    if (!std::isfinite(p0.x)) return kSolveFailed;
    status = at(p0.x);
    p0.f = f_;
    if (status == 0 && x_ >= lower_ - tpo_->FLFTOL && x_ <= upper_ + tpo_->FLFTOL) {
      p0.g = guide_;
      p0.s = f_ >= 0 ? 1 : -1;
    } else if (status == 0 && x_ > upper_) {
      // Outside the bounds the guide is the distance back to a point just within them, positive on
      // either side. With upper bound 10, x = 12 and i = 1 it is 2.00001; the margin shrinks as i
      // grows.
      p0.g = x_ - std::max(upper_ - kBoundStep / i, lower_);
      p0.s = 0;
    } else if (status == 0) {
      p0.g = std::min(lower_ + kBoundStep / i, upper_) - x_;
      p0.s = 0;
    } else {
      p0.g = x_ - 1;
      p0.s = 0;
    }
    if (tpo_->TRACELVL >= 3) {
      traceLine(tpo_, " AFTER ROOTER, I, X, F( X), ISFZ:   " + std::to_string(i) + "   " +
                          real(x_) + "   " + real(f_) + "   " + std::to_string(search.mode));
    }
    // Tested after the evaluation, so x_ and f_ belong to the final point.
    if (search.mode == kRootStart) return root();
    if (i >= kIterationMax) return kSolveFailed;
  }
}

// Checks a root: an integer variable needs an integral one, and probes around it tell whether
// the row also holds nearby.
int32_t Solve::root() {
  // The probes below overwrite x_ and f_, so the root is saved here and restored before each
  // return.
  const double x = x_;
  const double fx = f_;
  if (integer_ && std::fabs(x - RNDNEAR(&x)) > kRootTol) {
    // A linear row has no other root, so no integral solution exists; otherwise one may exist
    // elsewhere, and the result is a plain failure.
    const int32_t result = linearAround(x) ? kSolveNotIntegral : kSolveFailed;
    x_ = x;
    f_ = fx;
    return result;
  }
  int32_t result = kSolveDone;
  const double jump = integer_ ? 1.0 : 0.1;
  double probes[4] = {};
  int32_t n = 0;
  // For a continuous root at 10 the probes are 11, 9.09, 10.1 and 9.9; an integer variable gets
  // just its two neighbours.
  if (!integer_ && std::fabs(x) > kRootTol) {
    probes[n++] = clamp(x * kGrow);
    probes[n++] = clamp(x / kGrow);
  }
  probes[n++] = clamp(x + jump);
  probes[n++] = clamp(x - jump);
  for (int32_t k = 0; k < n; ++k) {
    // A probe clamped back onto the root, as at a bound, would tell nothing.
    if (std::fabs(probes[k] - x) <= kRootTol) continue;
    // The first probe that can be evaluated decides, so their order matters. If the row holds
    // there too, the root is not isolated.
    if (at(probes[k]) == 0) {
      result = std::fabs(f_) > kRootTol ? kSolveDone : kSolveNotIsolated;
      break;
    }
  }
  x_ = x;
  f_ = fx;
  putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, v_, x);
  return result;
}

// Whether the row is linear in the variable around x: equal steps of the value at x - 1, x + 1
// and x + 2 (a linear row's only root is then x).
// The probes leave the variable at x and count no domain errors.
bool Solve::linearAround(double x) {
  const int32_t errors = count;
  double f[3] = {};
  const double points[3] = {x - 1, x + 1, x + 2};
  bool evaluated = true;
  for (int32_t k = 0; k < 3 && evaluated; ++k) {
    evaluated = at(points[k]) == 0;
    f[k] = f_;
  }
  count = errors;
  putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, v_, x);
  if (!evaluated) return false;
  // The first two points are 2 apart, hence the halving. For 2x - 5 around 2.5 the values are -2,
  // 2 and 4: the slope is 2 and the last step is also 2.
  const double slope = (f[1] - f[0]) / 2;
  const double scale = std::max({std::fabs(f[0]), std::fabs(f[1]), std::fabs(f[2]), 1.0});
  // A slope near 0 is refused, since a flat row has no single root.
  return std::fabs(slope) > kRootTol && std::fabs(f[2] - f[1] - slope) <= 1e-9 * scale;
}

}  // namespace

void EVLROW(WORKAREA *work, TPOTYPE *tpo, const ScalarRowCode *row, const int32_t *ilist,
            double *value, int32_t *status, double *guide) {
  const int32_t *tuple = row->run;
  const int32_t n = row->run_length;
  *value = 0.0;
  *guide = 0.0;
  if (n > kEvalIndexMax) {
    *status = kTooComplexStatus;
    return;
  }
  // An end beyond the code, so that EVALIL is not stopped by a position.
  const int32_t end = kNoEnd;
  const int32_t options = 0;
  int32_t stop = 0;
  int32_t run_status = 0;
  EVALIL(work, tpo, ilist, &row->code_start, &end, tuple, &n, nullptr, &stop, &options, &run_status,
         guide, value);
  *status = run_status > 0 ? run_status : 0;
}

// When the search fails, the variable is left at the last trial value and *residual is the row's
// value there. With contradictory bounds nothing is evaluated, and both are 0.
void SECSLV(WORKAREA *work, TPOTYPE *tpo, const ScalarRowCode *row, const int32_t *ilist,
            const int32_t *variable, double *residual, int32_t *count, int32_t *status) {
  const StateMessageValues names(work, tpo);
  if (tpo->TRACELVL >= 3) {
    const double current = blockDblAt(work, tpo, tpo->VARPRIMAL, *variable);
    traceLine(tpo, "");
    traceLine(tpo, " IN SECSLV, ROW, VAR, DTEMP:   " + padded(names.rowName(row->number), 60) +
                       "   " + padded(names.variableName(*variable), 60) + "   " + real(current));
  }
  Solve solve(work, tpo, row, ilist, *variable);
  *status = solve.run();
  *count = solve.count;
  *residual = solve.f();
  if (tpo->TRACELVL >= 3) {
    traceLine(tpo, " EXIT SECSLV, NOSOLN, X, F(X):   " + std::to_string(*status) + "   " +
                       real(solve.x()) + "   " + real(solve.f()));
  }
}

void ROOTER(RootSearch *search) {
  Rooter(search).step();
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double RNDNEAR(const double *x) {
  if (*x > kClamp) return kClamp;
  if (*x <= -kClamp) return -kClamp;
  return std::round(*x);
}

double RNDUP(const double *x) {
  if (*x >= kClamp) return kClamp;
  if (*x < -kClamp) return -kClamp;
  const double n = std::round(*x);
  // Rounding to nearest may land below x: 2.2 gives 2 and is raised to 3, while 2.7 gives 3
  // directly.
  return n < *x ? n + 1 : n;
}

double RNDDOWN(const double *x) {
  if (*x > kClamp) return kClamp;
  if (*x <= -kClamp) return -kClamp;
  const double n = std::round(*x);
  // 2.7 rounds to 3 and is lowered to 2. An infinite or huge bound comes back as the clamp value.
  return n > *x ? n - 1 : n;
}
