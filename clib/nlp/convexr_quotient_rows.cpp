// The rows of a quotient at the bounding levels (see convexr_quotient_rows.h).
#include "nlp/convexr_quotient_rows.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/convexr_result.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_tangents.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr double kZBoundLimit = 1e22;  // the largest |z bound| carried into n and d
constexpr double kCheckLow = 1e-29;    // an estimator's check value lies strictly within these
constexpr double kCheckHigh = 1.0000000000000001e29;
constexpr double kNudge = 1e-10;  // a zero numerator bound is moved this far off zero

// One corner estimator z - (1/e) n + c d - K compared with 0, its data formed from one of the
// numerator's bounds and the divisor's ends; `check` must be of moderate magnitude.
struct Estimator {
  bool at_high;  // e = dhi, else dlo
  char type;
  double c, k, check;
};

class QuotientRows {
 public:
  QuotientRows(SolverModel *model, const QuotientParts &p) : model_(model), p_(p) {
    const NlpVarTable &vars = model->nlp_code->vars;
    z_ = p.z;
    d_ = p.d;
    n_ = p.n_var;
    zlo_ = vars.lower[z_];
    zhi_ = vars.upper[z_];
    dlo_ = vars.lower[d_];
    dhi_ = vars.upper[d_];
    nlo_ = p.nlo;
    nhi_ = p.nhi;
  }

  int run() {
    ZK_CALL(convexr_tolerances(model_, &tol_));
    ZK_CALL(model_get_double_param(model_, ZK_DPARAM_SOLVER_FEASTOL, &feastol_));
    t_ = 1.1 * tol_.deltatol;
    if (dhi_ - dlo_ <= tol_.boxtol) return 0;
    if ((nlo_ == 0 && nhi_ == 0) || (zlo_ == 0 && zhi_ == 0)) {
      set_z_bounds(0, 0);
      return 0;
    }
    bool rescaled = false;
    if (needs_rescaling()) {
      if (!can_rescale()) return 0;
      ZK_CALL(rescale());
      rescaled = true;
    }
    ZK_CALL(z_bound_rows());
    if (dlo_ <= 0 && 0 <= dhi_) {
      if (-t_ < dlo_ && dlo_ < t_) {
        dlo_ = t_;
      } else if (-t_ < dhi_ && dhi_ < t_) {
        dhi_ = -t_;
      } else {
        return divisor_disjunction();
      }
    }
    ZK_CALL(estimators());
    ZK_CALL(square_root_cuts());
    if (nlo_ == 0 && nhi_ >= kNudge) nlo_ = kNudge;
    if (nhi_ == 0 && nlo_ <= -kNudge) nhi_ = -kNudge;
    // After a rescaling the quotient's own code no longer names the variables the rows use.
    if (rescaled) return 0;
    return final_cut();
  }

 private:
  NlpVarTable &vars() const { return model_->nlp_code->vars; }
  bool numerator_is_number() const { return n_ < 0; }
  void set_z_bounds(double lo, double hi) {
    vars().lower[z_] = lo;
    vars().upper[z_] = hi;
  }
  // A row's numerator term coef * n (a constant for a number numerator).
  void add_numerator(RelaxLinearRow *row, double coef) const {
    if (numerator_is_number()) {
      row->add_constant(coef * p_.n_value);
    } else {
      row->add(coef, n_);
    }
  }

  double bound_limit() const { return (1 + tol_.flttol) * tol_.bndlim; }
  bool needs_rescaling() const {
    const double b = bound_limit();
    return std::fabs(nlo_) >= b || std::fabs(nhi_) >= b || std::fabs(dlo_) >= b ||
           std::fabs(dhi_) >= b;
  }
  // Bounds past B / FEASTOL get no row at all; a number numerator that large cannot be scaled.
  bool can_rescale() const {
    const double largest =
        std::max({std::fabs(nlo_), std::fabs(nhi_), std::fabs(dlo_), std::fabs(dhi_)});
    if (largest > bound_limit() / feastol_) return false;
    return !(numerator_is_number() && std::max(std::fabs(nlo_), std::fabs(nhi_)) >= bound_limit());
  }
  // v' = v / s with its defining row; lo and hi become v''s bounds.
  int scaled_copy(int32_t v, double s, double *lo, double *hi, int32_t *copy) {
    *lo /= s;
    *hi /= s;
    ZK_CALL(linearz_add_variable(&vars(), *lo, *hi, 'C', copy));
    if (vars().start) vars().start[*copy] = vars().start[v] / s;
    ZK_CALL(convexr_push_var(model_, v));
    ZK_CALL(convexr_push_value(model_, s));
    ZK_CALL(convexr_push_op(model_, EP_DIVIDE));
    ZK_CALL(convexr_push_var(model_, *copy));
    ZK_CALL(convexr_push_op(model_, EP_MINUS));
    return convexr_end_row(model_, 'E');
  }
  int rescale() {
    const double b = bound_limit();
    double sn = 1, sd = 1;
    if (std::fabs(nlo_) >= b || std::fabs(nhi_) >= b) {
      sn = std::max(std::fabs(nlo_), std::fabs(nhi_)) / b;
      ZK_CALL(scaled_copy(n_, sn, &nlo_, &nhi_, &n_));
    }
    if (std::fabs(dlo_) >= b || std::fabs(dhi_) >= b) {
      sd = std::max(std::fabs(dlo_), std::fabs(dhi_)) / b;
      ZK_CALL(scaled_copy(d_, sd, &dlo_, &dhi_, &d_));
    }
    const double s = sn / sd;
    double lo = zlo_, hi = zhi_;
    ZK_CALL(scaled_copy(z_, s, &lo, &hi, &z_));
    zlo_ = lo;
    zhi_ = hi;
    return 0;
  }

  // n - zhi d and n - zlo d for a divisor of one sign.
  int z_bound_rows() {
    if (!(dlo_ > tol_.flttol || dhi_ < -tol_.flttol)) return 0;
    const bool positive = dlo_ >= tol_.flttol;
    if (std::fabs(zhi_) < kZBoundLimit) {
      RelaxLinearRow row;
      add_numerator(&row, 1);
      ZK_CALL(row.add(-zhi_, d_).write(model_, positive ? 'L' : 'G'));
    }
    if (std::fabs(zlo_) < kZBoundLimit) {
      RelaxLinearRow row;
      add_numerator(&row, 1);
      ZK_CALL(row.add(-zlo_, d_).write(model_, positive ? 'G' : 'L'));
    }
    return 0;
  }

  // d <= -t or d >= t, and z within the numerator's largest magnitude over t.
  int divisor_disjunction() {
    const double m = std::max(std::fabs(nlo_), std::fabs(nhi_));
    set_z_bounds(-m / t_, m / t_);
    int32_t b1 = -1, b2 = -1;
    ZK_CALL(linearz_add_variable(&vars(), 0, 1, 'B', &b1));
    ZK_CALL(linearz_add_variable(&vars(), 0, 1, 'B', &b2));
    RelaxLinearRow one;
    ZK_CALL(one.add(1, b1).add(1, b2).add_constant(-1).write(model_, 'E'));
    RelaxLinearRow above;
    ZK_CALL(above.add(1, d_).add(-dlo_, b2).add(-t_, b1).write(model_, 'G'));
    RelaxLinearRow below;
    return below.add(1, d_).add(t_, b2).add(-dhi_, b1).write(model_, 'L');
  }

  int estimator_row(const Estimator &e) {
    const double end = e.at_high ? dhi_ : dlo_;
    const double magnitude = std::fabs(e.check);
    if (!(kCheckLow < magnitude && magnitude < kCheckHigh) || std::fabs(end) < t_) return 0;
    RelaxLinearRow row;
    row.add(1, z_);
    add_numerator(&row, -1 / end);
    return row.add(e.c, d_).add_constant(-e.k).write(model_, e.type);
  }
  int estimator_block(const Estimator (&rows)[3], bool need_high_end) {
    if (need_high_end && std::fabs(dhi_) < t_) return 0;
    for (const Estimator &e : rows) ZK_CALL(estimator_row(e));
    return 0;
  }
  int estimators() {
    const double lo = dlo_, hi = dhi_;
    const bool negative = hi<0, positive = lo> 0;
    if ((negative && nhi_ >= 0) || (positive && nhi_ < 0)) {
      const double b = nhi_;
      const Estimator rows[3] = {
          {true, 'L', b / (hi * hi), b / hi, b / hi},
          {true, 'L', b / (lo * lo), 2 * b / lo - b / hi, b * hi / (lo * lo)},
          {false, 'G', b / (lo * hi), b / hi, b / hi},
      };
      ZK_CALL(estimator_block(rows, true));
    }
    if ((negative && nhi_ < 0) || (positive && nhi_ >= 0)) {
      const double b = nhi_;
      const Estimator rows[3] = {
          {true, 'L', b / (lo * hi), b / lo, b / lo},
          {false, 'G', b / (lo * lo), b / lo, b / lo},
          {false, 'G', b / (hi * hi), 2 * b / hi - b / lo, b * lo / (hi * hi)},
      };
      ZK_CALL(estimator_block(rows, false));
    }
    if ((negative && nlo_ >= 0) || (positive && nlo_ < 0)) {
      const double b = nlo_;
      const Estimator rows[3] = {
          {false, 'L', b / (lo * lo), b / lo, b / lo},
          {false, 'L', b / (hi * hi), 2 * b / hi - b / lo, b * lo / (hi * hi)},
          {true, 'G', b / (lo * hi), b / lo, b / lo},
      };
      ZK_CALL(estimator_block(rows, false));
    }
    if ((negative && nlo_ < 0) || (positive && nlo_ >= 0)) {
      const double b = nlo_;
      const Estimator rows[3] = {
          {false, 'L', b / (lo * hi), b / hi, b / hi},
          {true, 'G', b / (hi * hi), b / hi, b / hi},
          {true, 'G', b / (lo * lo), 2 * b / lo - b / hi, b * hi / (lo * lo)},
      };
      ZK_CALL(estimator_block(rows, false));
    }
    return 0;
  }

  // The chord of 2 sqrt(u) over [A, C], or its one value when the range is too short.
  void sqrt_chord(double a, double c, double scale, double *c0, double *c1, bool *chord) const {
    *chord = c - a >= tol_.boxtol;
    if (*chord) {
      *c0 = 2 * (c * std::sqrt(a) - a * std::sqrt(c)) / (c - a);
      *c1 = 2 * scale * (std::sqrt(c) - std::sqrt(a)) / (c - a);
    } else {
      *c0 = 2 * std::sqrt(a);
      *c1 = 0;
    }
  }
  // (s z + d)^2 >= 4 s z d = 4 s n for z and d of one sign: |s z + d| is at least the chord of
  // 2 sqrt(s n); the mirror (s z - d) for a non-positive numerator.
  int square_root_cuts() {
    const double width = zhi_ - zlo_;
    const double ratio = width > 0 ? (dhi_ - dlo_) / width : 1 / tol_.boxtol;
    const double s = std::min(1 / tol_.boxtol, std::max(tol_.boxtol, ratio));
    if (nlo_ >= 0 && ((zlo_ >= 0 && dlo_ >= t_) || (zhi_ <= 0 && dhi_ <= -t_))) {
      const double sigma = zhi_ <= 0 && dhi_ <= 0 ? -1 : 1;
      double c0 = 0, c1 = 0;
      bool chord = false;
      sqrt_chord(s * nlo_, s * nhi_, s, &c0, &c1, &chord);
      RelaxLinearRow row;
      row.add(sigma * s, z_).add(sigma, d_).add_constant(-c0);
      if (chord) add_numerator(&row, -c1);
      ZK_CALL(row.write(model_, 'G'));
    }
    if (nhi_ <= 0 && ((zlo_ >= 0 && dhi_ <= -tol_.flttol) || (zhi_ <= 0 && dhi_ >= tol_.flttol))) {
      const double sigma = zhi_ <= 0 && dlo_ >= 0 ? -1 : 1;
      double c0 = 0, c1 = 0;
      bool chord = false;
      sqrt_chord(-s * nhi_, -s * nlo_, s, &c0, &c1, &chord);
      RelaxLinearRow row;
      row.add(sigma * s, z_).add(-sigma, d_).add_constant(-c0);
      if (chord) add_numerator(&row, c1);
      ZK_CALL(row.write(model_, 'G'));
    }
    return 0;
  }

  // Moves a start value to the middle of [lo, hi] unless strictly inside; *saved keeps it.
  void center_start(int32_t v, double lo, double hi, double *saved) {
    double &x = vars().start[v];
    *saved = x;
    if (!(lo < x && x < hi)) x = 0.5 * (lo + hi);
  }
  int final_cut() {
    if (!(nlo_ > 0 || nhi_ < 0) || !vars().start) return 0;
    double n_saved = 0, d_saved = 0;
    if (!numerator_is_number()) center_start(n_, nlo_, nhi_, &n_saved);
    center_start(d_, dlo_, dhi_, &d_saved);
    const int rc = final_cut_at_start();
    if (!numerator_is_number()) vars().start[n_] = n_saved;
    vars().start[d_] = d_saved;
    return rc;
  }
  int final_cut_at_start() {
    const bool nearly_constant = gopbbman_reldiff(2, nhi_, nlo_, tol_.flttol) < tol_.flttol;
    if (nearly_constant || numerator_is_number()) {
      if (!(dlo_ >= 0 || dhi_ <= 0)) return 0;
      const bool convex = (nlo_ > 0 && dlo_ >= 0) || (nhi_ < 0 && dhi_ <= 0);
      return linearz_add_end_tangents(model_, z_, p_.list, tol_.boxtol, d_, dlo_, dhi_, p_.start,
                                      p_.end, 0, convex ? 1 : 0, 1);
    }
    // The underestimator needs the square roots of the numerator's bounds: a negative
    // numerator gets no cut.
    if (!(dlo_ > 0 || dhi_ < 0) || !(nlo_ > 0)) return 0;
    if (vars().start[n_] == 0 || vars().start[d_] == 0) return 0;
    return gradient_cut();
  }
  // The tangent plane of ((n + sqrt(nlo nhi)) / (sqrt(nlo) + sqrt(nhi)))^2 / d, which lies
  // below n / d over the box and is convex for d > 0 (concave and above for d < 0).
  int gradient_cut() {
    InstructionList *rows = model_->nlp_code->lists[1];
    const int32_t begin = rows->code_len, rows_before = rows->num_rows;
    const double root_lo = std::sqrt(nlo_), root_hi = std::sqrt(nhi_);
    ZK_CALL(convexr_push_var(model_, n_));
    ZK_CALL(convexr_push_value(model_, root_lo * root_hi));
    ZK_CALL(convexr_push_op(model_, EP_PLUS));
    ZK_CALL(convexr_push_value(model_, root_lo + root_hi));
    ZK_CALL(convexr_push_op(model_, EP_DIVIDE));
    ZK_CALL(convexr_push_value(model_, 2));
    ZK_CALL(convexr_push_op(model_, EP_POWER));
    ZK_CALL(convexr_push_var(model_, d_));
    ZK_CALL(convexr_push_op(model_, EP_DIVIDE));
    const int32_t end = model_->nlp_code->lists[1]->code_len;
    const int32_t idx[2] = {n_, d_};
    const double lo[2] = {nlo_, dlo_}, hi[2] = {nhi_, dhi_};
    ZK_CALL(linearz_add_gradient_cut(model_, 1, begin, end, vars().start, z_, 2, idx, lo, hi,
                                     dlo_ > 0 ? 1 : 0));
    rows = model_->nlp_code->lists[1];
    if (rows->num_rows == rows_before) {
      rows->code_len = begin;  // no cut: the expression goes again
      return 0;
    }
    linearz_blank_code(rows, begin, end);
    return 0;
  }

  SolverModel *model_;
  const QuotientParts &p_;
  RelaxTolerances tol_{};
  double feastol_ = 0, t_ = 0;
  int32_t z_, d_, n_;
  double zlo_, zhi_, dlo_, dhi_, nlo_, nhi_;
};

}  // namespace

int convexr_quotient_rows(SolverModel *model, const QuotientParts &parts) {
  QuotientRows rows(model, parts);
  return rows.run();
}
