// The bounding rows of the sine, the cosine and the tangent (see convexr_special.h).
//
// The sine and the cosine change curvature every half period. An operand interval inside one
// concave or one convex piece gets the end tangents of that piece; any other gets its rows from
// the two ends separately, located within the periods that hold them: a tangent at an end on the
// quarter that leads to the nearest peak (upper rows, 'L') or trough (lower rows, 'G'), chords
// through a point of height 1 or -1 one unit inside the next quarter for an end lying farther
// away, and in their place the chord between the ends when no peak (trough) lies between them
// and its slope lies between the end slopes. An end exactly on a peak (trough) gets no row from
// its side. The tangent is bounded within one branch between two poles only.
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "nlp/convexr_special.h"
#include "nlp/convexr_unary.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_univariate.h"
#include "zunka.h"

namespace {

constexpr int kConvex = 1;
constexpr int kConcave = 0;

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double k3HalfPi = 4.71238898038469;
constexpr double kTwoPi = 6.283185307179586;
constexpr double k5HalfPi = 7.853981633974483;
constexpr double k3Pi = 9.42477796076938;
constexpr double k7HalfPi = 10.995574287564276;
// The points one unit inside a quarter, as offsets from the start of a period.
constexpr double kTwoPiPlus1 = 7.283185307179586;
constexpr double kPiMinus1 = 2.141592653589793;
constexpr double kPiPlus1 = 4.141592653589793;
constexpr double k3PiPlus1 = 10.42477796076938;
constexpr double k3HalfPiPlus1 = 5.71238898038469;
constexpr double kHalfPiMinus1 = 0.5707963267948966;
constexpr double kHalfPiPlus1 = 2.5707963267948966;
constexpr double k5HalfPiPlus1 = 8.853981633974483;
constexpr double k3HalfPiMinus1 = 3.7123889803846897;
// Two branch indices of the tangent differ when they are this far apart.
constexpr double kBranchTolerance = 1e-6;

bool in_closed(double x, double lo, double hi) {
  return lo <= x && x <= hi;
}
bool in_closed_open(double x, double lo, double hi) {
  return lo <= x && x < hi;
}
bool in_open_closed(double x, double lo, double hi) {
  return lo < x && x <= hi;
}
bool in_open(double x, double lo, double hi) {
  return lo < x && x < hi;
}

// The index of the period [2 pi k, 2 pi (k + 1)) that holds x.
double period_index(double x) {
  double whole = 0;
  std::modf(x * 0.5 / kPi, &whole);
  return x < 0 ? whole - 1 : whole;
}

// The rows of the sine or cosine over one operand interval [L, U].
class PeriodicRows {
 public:
  explicit PeriodicRows(const UnaryRelax &r)
      : r_(r),
        g_(r.model, r.list, r.x, r.start, r.code_pos + 1),
        L_(r.lo),
        U_(r.hi),
        a_(g_.lower()),
        b_(g_.upper()),
        P_(g_.start_value()),
        kL_(period_index(r.lo)),
        kH_(period_index(r.hi)),
        o_(kTwoPi * kL_),
        t_(kTwoPi * kH_) {}

  // The end tangents of the piece the whole interval lies in, when it lies in one (mark 1
  // concave, 2 convex; the convex test is the last, so it wins on a shared end).
  int one_piece(int mark, bool *done) {
    *done = mark != 0;
    return mark == 0 ? 0 : convexr_unary_end_tangents(r_, L_, U_, 1, mark - 1);
  }
  int sine_piece() const {
    int mark = 0;
    if (both_in(o_, o_ + kPi)) mark = 1;
    if (both_in(o_ + kPi, o_ + kTwoPi)) mark = 2;
    return mark;
  }
  int cosine_piece() const {
    int mark = 0;
    if (both_in(o_, o_ + kHalfPi) ||
        (in_closed(L_, o_ + k3HalfPi, o_ + kTwoPi) && in_closed(U_, o_ + k3HalfPi, o_ + k5HalfPi)))
      mark = 1;
    if (both_in(o_ + kHalfPi, o_ + k3HalfPi)) mark = 2;
    return mark;
  }

  // The values and slopes at both ends (the start value is put back by each evaluation).
  int evaluate_ends() {
    ZK_CALL(g_.slope(a_, &ga_, &da_));
    ZK_CALL(g_.slope(b_, &gb_, &db_));
    s_ = (gb_ - ga_) / (b_ - a_);
    return 0;
  }

  int sine_upper() {
    const double o = o_, t = t_;
    if (in_open_closed(L_, o + kHalfPi, o + kTwoPi) &&
        ((kH_ == kL_ && in_closed(U_, t + kPi, t + kTwoPi)) ||
         (kH_ == kL_ + 1 && in_closed_open(U_, t, t + kHalfPi))) &&
        da_ <= s_ && s_ <= db_)
      return end_chord('L');
    if (in_closed_open(L_, o, o + kHalfPi)) {
      ZK_CALL(low_tangent('L', in_closed_open(P_, o, o + kHalfPi)));
    } else if (in_open_closed(L_, o + kHalfPi, o + kTwoPi) && U_ >= o + kTwoPi) {
      ZK_CALL(chords_from_low(o + kTwoPiPlus1, 1, o + k5HalfPi, 'L'));
    }
    if (in_open_closed(U_, t + kHalfPi, t + kPi))
      return high_tangent('L', in_open_closed(P_, t + kHalfPi, t + kPi));
    if (in_closed(U_, t + kPi, t + kTwoPi) && L_ <= t + kPi)
      return chords_to_high(t + kPiMinus1, 1, t + kHalfPi, 'L');
    if (in_closed_open(U_, t, t + kHalfPi) && L_ <= t - kPi)
      return chords_to_high((t - kPi) - 1.0, 1, t - k3HalfPi, 'L');
    return 0;
  }

  int sine_lower() {
    const double o = o_, t = t_;
    if (in_closed_open(U_, t, t + k3HalfPi) &&
        ((kL_ == kH_ && in_closed(L_, o, o + kPi)) ||
         (kH_ == kL_ + 1 && in_open_closed(L_, o + k3HalfPi, o + kTwoPi))) &&
        db_ <= s_ && s_ <= da_)
      return end_chord('G');
    if (in_closed_open(L_, o + kPi, o + k3HalfPi)) {
      ZK_CALL(low_tangent('G', in_closed_open(P_, o + kPi, o + k3HalfPi)));
    } else if (in_closed_open(L_, o, o + kPi) && U_ >= o + kPi) {
      ZK_CALL(chords_from_low(o + kPiPlus1, -1, o + k3HalfPi, 'G'));
    } else if (in_open(L_, o + k3HalfPi, o + kTwoPi) && U_ >= o + k3Pi) {
      ZK_CALL(chords_from_low(o + k3PiPlus1, -1, o + k7HalfPi, 'G'));
    }
    if (in_open_closed(U_, t + k3HalfPi, t + kTwoPi) || U_ == t)
      return high_tangent('G', U_ == t ? P_ == t : in_open(P_, t + k3HalfPi, t + kTwoPi));
    if (in_closed_open(U_, t, t + k3HalfPi) && L_ <= t)
      return chords_to_high(t - 1.0, -1, t - kHalfPi, 'G');
    return 0;
  }

  int cosine_upper() {
    const double o = o_, t = t_;
    if (in_open_closed(L_, o, o + k3HalfPi) &&
        ((kH_ == kL_ && in_closed(U_, t + kHalfPi, t + kTwoPi)) || (kH_ == kL_ + 1 && U_ == t)) &&
        da_ <= s_ && s_ <= db_)
      return end_chord('L');
    if (in_closed_open(L_, o + k3HalfPi, o + kTwoPi)) {
      ZK_CALL(low_tangent('L', in_closed_open(P_, o + k3HalfPi, o + kTwoPi)));
    } else if (in_open_closed(L_, o, o + k3HalfPi) && U_ >= o + k3HalfPi) {
      ZK_CALL(chords_from_low(o + k3HalfPiPlus1, 1, o + kTwoPi, 'L'));
    }
    if (in_open_closed(U_, t, t + kHalfPi))
      return high_tangent('L', in_open_closed(P_, t, t + kHalfPi));
    if (in_closed_open(U_, t + kHalfPi, t + kTwoPi) && L_ <= t + kHalfPi)
      return chords_to_high(t + kHalfPiMinus1, 1, t, 'L');
    return 0;
  }

  int cosine_lower() {
    const double o = o_, t = t_;
    if (((in_open_closed(L_, o + kPi, o + kTwoPi) && in_closed_open(U_, o + k3HalfPi, o + k3Pi)) ||
         (in_closed(L_, o, o + kHalfPi) && in_closed_open(U_, o, o + kPi))) &&
        db_ <= s_ && s_ <= da_)
      return end_chord('G');
    if (in_closed_open(L_, o + kHalfPi, o + kPi)) {
      ZK_CALL(low_tangent('G', in_closed_open(P_, o + kHalfPi, o + kPi)));
    } else if (in_closed_open(L_, o, o + kHalfPi) && U_ >= o + kHalfPi) {
      ZK_CALL(chords_from_low(o + kHalfPiPlus1, -1, o + kPi, 'G'));
    } else if (in_open(L_, o + kPi, o + k3HalfPi) && U_ >= o + k5HalfPi) {
      ZK_CALL(chords_from_low(o + k5HalfPiPlus1, -1, o + k3Pi, 'G'));
    } else if (in_closed_open(L_, o + k3HalfPi, o + kTwoPi) && U_ >= o + k5HalfPi) {
      // The rising quarter before a peak: as the sine does there, the chord to the point of
      // height -1 inside the quarter that descends to the next trough.
      ZK_CALL(chords_from_low(o + k5HalfPiPlus1, -1, o + k3Pi, 'G'));
    }
    if (in_open_closed(U_, t + kPi, t + k3HalfPi))
      return high_tangent('G', in_open_closed(P_, t + kPi, t + k3HalfPi));
    if (in_closed_open(U_, t, t + kPi) && L_ <= t - kHalfPi)
      return chords_to_high((t - kHalfPi) - 1.0, -1, t - kPi, 'G');
    if (in_closed(U_, t + k3HalfPi, t + kTwoPi) && L_ <= t + k3HalfPi)
      return chords_to_high(t + k3HalfPiMinus1, -1, t + kPi, 'G');
    return 0;
  }

 private:
  bool both_in(double lo, double hi) const {
    return in_closed(L_, lo, hi) && in_closed(U_, lo, hi);
  }

  int tangent(double at, double value, double slope, char type) {
    return linearz_push_tangent_row(g_.rows(), g_.numbers(), r_.v, r_.x, at, value, slope, type);
  }
  int chord(double x0, double f0, double x1, double f1, char type) {
    return linearz_push_secant_row(g_.rows(), g_.numbers(), r_.boxtol, r_.v, r_.x, x0, f0, x1, f1,
                                   type);
  }
  int end_chord(char type) { return chord(a_, ga_, b_, gb_, type); }
  // The tangent at an end and, when the start value lies where the end's quarter says (and in
  // the interval), the tangent there.
  int low_tangent(char type, bool start_on_quarter) {
    ZK_CALL(tangent(a_, ga_, da_, type));
    return start_tangent(type, start_on_quarter);
  }
  int high_tangent(char type, bool start_on_quarter) {
    ZK_CALL(tangent(b_, gb_, db_, type));
    return start_tangent(type, start_on_quarter);
  }
  int start_tangent(char type, bool start_on_quarter) {
    if (!start_on_quarter || !(L_ <= P_ && P_ <= U_)) return 0;
    double value = 0, slope = 0;
    ZK_CALL(g_.slope(P_, &value, &slope));
    return tangent(P_, value, slope, type);
  }
  // The chord from the low end to (c, height), and on to the high end when U lies in
  // [c, second_until).
  int chords_from_low(double c, double height, double second_until, char type) {
    ZK_CALL(chord(a_, ga_, c, height, type));
    return in_closed_open(U_, c, second_until) ? chord(c, height, b_, gb_, type) : 0;
  }
  // The chord from (c, height) to the high end, and from the low end to it when L lies in
  // (first_after, c].
  int chords_to_high(double c, double height, double first_after, char type) {
    ZK_CALL(chord(c, height, b_, gb_, type));
    return in_open_closed(L_, first_after, c) ? chord(a_, ga_, c, height, type) : 0;
  }

  const UnaryRelax &r_;
  const UnivariateFunction g_;
  double L_, U_, a_, b_, P_;
  double kL_, kH_, o_, t_;
  double ga_ = 0, da_ = 0, gb_ = 0, db_ = 0, s_ = 0;
};

int sin_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  PeriodicRows rows(r);
  bool done = false;
  ZK_CALL(rows.one_piece(rows.sine_piece(), &done));
  if (done) return 0;
  ZK_CALL(rows.evaluate_ends());
  ZK_CALL(rows.sine_upper());
  return rows.sine_lower();
}

int cos_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  PeriodicRows rows(r);
  bool done = false;
  ZK_CALL(rows.one_piece(rows.cosine_piece(), &done));
  if (done) return 0;
  ZK_CALL(rows.evaluate_ends());
  ZK_CALL(rows.cosine_upper());
  return rows.cosine_lower();
}

// The index k of the branch (k pi - pi/2, k pi + pi/2) that holds x, a pole counting to the
// branch on its right.
double branch_index(double x) {
  double k = std::trunc(x / kPi);
  if (x >= 0 && x >= kPi * k + kHalfPi) k += 1;
  if (x < 0 && kPi * k - kHalfPi > x) k -= 1;
  return k;
}

// Within one branch: convex right of its centre, concave left of it.
int tan_rows(const UnaryRelax &r) {
  if (!convexr_unary_writes_rows(r)) return 0;
  const double kL = branch_index(r.lo), kH = branch_index(r.hi);
  if (std::fabs(kH - kL) >= kBranchTolerance) return 0;
  const double centre = kPi * kL;
  if (r.lo >= centre) return convexr_unary_end_tangents(r, r.lo, r.hi, 1, kConvex);
  if (r.hi <= centre) return convexr_unary_end_tangents(r, r.lo, r.hi, 1, kConcave);
  return convexr_unary_two_branch(r, r.lo, r.hi, centre, 1);
}

}  // namespace

int convexr_relax_sin(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_unary(convexr_plain_shape(sin_rows), model, opcode, list, row, code_pos,
                             stack, top, level);
}

int convexr_relax_cos(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_unary(convexr_plain_shape(cos_rows), model, opcode, list, row, code_pos,
                             stack, top, level);
}

int convexr_relax_tan(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_unary(convexr_plain_shape(tan_rows), model, opcode, list, row, code_pos,
                             stack, top, level);
}
