// Homogeneous self-dual interior-point iterations for linear programs over non-negative
// columns and second-order cones (see hsd_solver.h).
#include "ext/barrier/hsd_solver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ext/barrier/cholesky_factor.h"
#include "ext/barrier/cone_algebra.h"
#include "ext/barrier/normal_equations.h"
#include "ext/barrier/step_times.h"

namespace barrier {
namespace {

using Vec = std::vector<double>;

double dot(const Vec &a, const Vec &b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

double norm_inf(const Vec &a) {
  double m = 0.0;
  for (double v : a) m = std::max(m, std::fabs(v));
  return m;
}

// The iterate of the embedding; v and w are zero where a column has no upper bound.
struct Point {
  Vec x, y, s, v, w;
  double tau = 1.0, kappa = 1.0;
};

struct Direction {
  Vec dx, dy, ds, dv, dw;
  double dtau = 0.0, dkappa = 0.0;
};

// Residuals of the embedding's linear equations.
struct Residuals {
  Vec rp, ru, rd;
  double rg = 0.0;
};

// Complementarity targets of one Newton system. For a column outside the cones xs is the target
// of x_j s_j; over a cone's columns it is the target of lambda o (W dx + W^-1 ds) in the scaled
// space of its Nesterov-Todd scaling.
struct Targets {
  Vec xs, vw;
  double tk = 0.0;
};

// The share of a column's distance to its bounds that the final projection may use, and the
// share of the primal tolerance, relative to a row's own sizes, it leaves in each row.
constexpr double kProjectionReach = 0.9;
constexpr double kRowPrecision = 1e-2;

// Centring steps taken once a conic program meets the tolerances.
constexpr int kCentringSteps = 4;

// Whether the optimality ratio still falls: the iterations stall when it has not come below
// half of its value at the last gain for kStallIterations. At a floor of the residuals (where
// the Newton directions have lost their accuracy) mu keeps falling by large steps, so the
// step-length test does not see the stall, until mu underflows and the point turns to NaN.
// Exact directions shrink the residuals at the rate of mu, so once a point within
// kSettleRatio of the tolerances sees mu fall a thousand times below its value at the last
// gain without the ratio following, the floor is reached and the iterations stop after
// kFloorIterations rather than waiting out the full count. (Far from the tolerances a fall of
// mu alone is the picture of an infeasible program, whose certificate is still to come.)
constexpr double kSettleRatio = 1e3;
// A certificate of infeasibility is exact when the wrong-signed reach on every column without
// an upper bound is below kCancelledReach of the size of its terms (a tenth of the share that
// the library's proof of infeasibility takes as cancelled, leaving room for the rounding of
// undoing the scaling); the iterations go on for at most kExactingSteps to make it so.
constexpr double kCancelledReach = 1e-13;
constexpr double kNegligibleShare = 1e-12;
constexpr int kExactingSteps = 8;
constexpr int kStallIterations = 20;
constexpr int kFloorIterations = 5;
constexpr double kFloorMuFall = 1e-3;
struct StallWatch {
  double ratio_at_gain = HUGE_VAL;
  double mu_at_gain = HUGE_VAL;
  int gain_iteration = 0;
  bool stalled(int iteration, double ratio, double mu) {
    if (ratio < 0.5 * ratio_at_gain) {
      ratio_at_gain = ratio;
      mu_at_gain = mu;
      gain_iteration = iteration;
    }
    const int since = iteration - gain_iteration;
    const bool at_floor = ratio_at_gain <= kSettleRatio && mu < kFloorMuFall * mu_at_gain;
    return since >= kStallIterations || (since >= kFloorIterations && at_floor);
  }
};

class HsdSolver {
 public:
  HsdSolver(const StandardForm &sf, const IpmOptions &options)
      : sf_(sf), a_(sf.a), opt_(options), m_(a_.num_rows), n_(a_.num_cols) {
    for (int j = 0; j < n_; ++j) num_upper_ += sf.has_upper[j];
    in_cone_.assign(n_, 0);
    for (const ConeRange &cone : sf.cones) {
      std::fill(in_cone_.begin() + cone.first, in_cone_.begin() + cone.first + cone.size, 1);
      num_cone_members_ += cone.size;
    }
    nt_.resize(sf.cones.size());
    // Conic programs keep the regularisation sized to the largest entry: with rows scaled,
    // quadratic programs rewritten into cones lost accuracy (see interior_point.md).
    if (sf.cones.empty()) {
      ne_ = std::make_unique<NormalEquations>(sf.a, options.threads, true);
    } else {
      build_scaled_pattern();
      ne_ = std::make_unique<NormalEquations>(scaled_, options.threads, false);
      ones_.assign(n_, 1.0);
    }
    b_norm_ = norm_inf(sf.b);
    c_norm_ = norm_inf(sf.c);
    u_norm_ = 0.0;
    for (int j = 0; j < n_; ++j)
      if (sf.has_upper[j]) u_norm_ = std::max(u_norm_, std::fabs(sf.u[j]));
  }

  HsdOutcome run();

 private:
  void build_scaled_pattern();
  bool scale();
  bool factor();
  void apply_h(const Vec &u, Vec &out) const;
  void apply_h_inv(const Vec &u, Vec &out) const;
  void set_predictor_targets(Targets &t) const;
  void set_corrector_targets(const Direction &affine, double target, Targets &t) const;
  void start();
  bool start_near_least_squares();
  void residuals(Residuals &r) const;
  double mu() const;
  void multiply(const Vec &x, Vec &out) const;            // A x
  void multiply_transpose(const Vec &y, Vec &out) const;  // A'y
  void solve_augmented(const Vec &f, const Vec &g, Vec &dx, Vec &dy) const;
  void solve_normal(const Vec &f, const Vec &g, Vec &dx, Vec &dy) const;
  void direction(const Residuals &r, double eta, const Targets &t, Direction &d) const;
  double max_step(const Direction &d) const;
  void add_centrality_targets(const Direction &d, double reach, double target, Targets &t) const;
  void correct_centrality(const Residuals &r, double eta, double target, Targets &t,
                          Direction &d) const;
  double central_step(const Direction &d, double alpha) const;
  bool centre(const Residuals &r);
  // With cones, tau below kappa does not yet tell an infeasible program from one whose optimum
  // is large (the quadratic rewrite squares the columns' sizes): kappa then falls towards zero
  // with mu, where a certificate keeps it. Certificates are looked for only while kappa holds
  // and tau has fallen far below it.
  bool too_early_for_certificate(double last_kappa) const {
    return !sf_.cones.empty() && (pt_.kappa < 0.5 * last_kappa || pt_.tau > 1e-6 * pt_.kappa);
  }
  void step(const Direction &d, double alpha);
  // The largest of the relative residuals and gap, each divided by its tolerance (at most 1
  // at an optimum); fills the measures into `progress`.
  double optimality_ratio(const Residuals &r, IpmProgress &progress) const;
  bool is_optimal(const Residuals &r, double tol_scale, IpmProgress &progress) const {
    return optimality_ratio(r, progress) <= tol_scale;
  }
  IpmStatus settle_on_best(IpmStatus failure);
  IpmStatus certificate() const;
  bool rows_certificate(const Vec &y) const;
  bool exact_certificate(Vec &y) const;
  void fill(HsdOutcome &out) const;
  void project_onto_rows(HsdOutcome &out) const;
  bool upper(int j) const { return sf_.has_upper[j] != 0; }
  // Whether the caller stops the solve before `next` starts, told on request how long it is
  // expected to take.
  bool stops_before(LongStep next) {
    return opt_.interrupted && opt_.interrupted([this, next] { return times_.expected(next); });
  }
  // The barrier degree: one per column outside the cones, per upper bound and per cone, and
  // one for the pair tau, kappa.
  int degree() const {
    return n_ - num_cone_members_ + static_cast<int>(sf_.cones.size()) + num_upper_ + 1;
  }

  const StandardForm &sf_;
  const SparseColumns &a_;
  const IpmOptions &opt_;
  // With cones the normal equations are those of scaled_ = A H^-1/2 (the columns of a cone
  // share the pattern of the cone's rows); without them, those of A with a diagonal.
  std::unique_ptr<NormalEquations> ne_;
  SparseColumns scaled_;
  std::vector<std::vector<int>> cone_rows_;  // per cone: the rows its columns touch
  Vec ones_;
  std::vector<char> in_cone_;
  std::vector<NtScaling> nt_;
  int m_, n_;
  int num_upper_ = 0;
  int num_cone_members_ = 0;
  double b_norm_, c_norm_, u_norm_;
  Point pt_;
  Point best_;  // the point with the smallest optimality ratio so far
  double best_ratio_ = HUGE_VAL;
  Vec dinv_, p_, q_, chat_, ctilde_;
  double u_wv_u_ = 0.0;  // u' V^-1 W u
  StepTimes times_{0.0};
};

// A linear program starts at Mehrotra's point: the least-squares solutions of A x = b and
// A'y + s = c, shifted into the positive orthant by a margin that balances x's against the
// sizes of x and s. From x = s = 1 a program whose solution is far from the unit sizes (most
// of the larger netlib ones) spends many iterations walking there with tau and kappa out of
// balance. Conic programs keep the unit start, which lies on their central path.
void HsdSolver::start() {
  if (sf_.cones.empty() && start_near_least_squares()) return;
  pt_.x.assign(n_, 1.0);
  pt_.s.assign(n_, 1.0);
  pt_.y.assign(m_, 0.0);
  pt_.v.assign(n_, 0.0);
  pt_.w.assign(n_, 0.0);
  for (int j = 0; j < n_; ++j)
    if (upper(j)) pt_.v[j] = pt_.w[j] = 1.0;
  for (const ConeRange &cone : sf_.cones)
    for (int j = cone.first + 1; j < cone.first + cone.size; ++j) pt_.x[j] = pt_.s[j] = 0.0;
  pt_.tau = pt_.kappa = 1.0;
}

// False, with the point untouched, when the factor with unit weights fails or the point is
// not finite.
bool HsdSolver::start_near_least_squares() {
  dinv_.assign(n_, 1.0);
  if (!ne_->factor(dinv_)) return false;
  const Vec zero_n(n_, 0.0), zero_m(m_, 0.0);
  Vec x, y, dx, z;
  // With unit weights the augmented system reads -dx + A'dy = f, A dx = g: f = 0, g = b gives
  // x = A'(AA')^-1 b; f = c, g = 0 gives y = (AA')^-1 A c and dx = A'y - c = -s.
  solve_augmented(zero_n, sf_.b, x, dx);
  solve_augmented(sf_.c, zero_m, z, y);
  Vec v(n_, 0.0), s(n_, 0.0), w(n_, 0.0);
  double low_primal = HUGE_VAL, low_dual = HUGE_VAL;
  for (int j = 0; j < n_; ++j) {
    const double reduced = -z[j];
    s[j] = reduced;
    low_primal = std::min(low_primal, x[j]);
    if (upper(j)) {
      v[j] = sf_.u[j] - x[j];
      low_primal = std::min(low_primal, v[j]);
      s[j] = std::max(reduced, 0.0);
      w[j] = std::max(-reduced, 0.0);
      low_dual = std::min(low_dual, w[j]);
    }
    low_dual = std::min(low_dual, s[j]);
  }
  const double shift_primal = std::max(-1.5 * low_primal, 0.0);
  const double shift_dual = std::max(-1.5 * low_dual, 0.0);
  double product = 0.0, sum_primal = 0.0, sum_dual = 0.0;
  for (int j = 0; j < n_; ++j) {
    const double xj = x[j] + shift_primal, sj = s[j] + shift_dual;
    product += xj * sj;
    sum_primal += xj;
    sum_dual += sj;
    if (upper(j)) {
      const double vj = v[j] + shift_primal, wj = w[j] + shift_dual;
      product += vj * wj;
      sum_primal += vj;
      sum_dual += wj;
    }
  }
  const double margin_primal = shift_primal + 0.5 * product / sum_dual;
  const double margin_dual = shift_dual + 0.5 * product / sum_primal;
  if (!(margin_primal > 0.0 && margin_dual > 0.0) || !std::isfinite(margin_primal + margin_dual))
    return false;
  for (int j = 0; j < n_; ++j) {
    x[j] += margin_primal;
    s[j] += margin_dual;
    if (upper(j)) {
      v[j] += margin_primal;
      w[j] += margin_dual;
    }
    if (!std::isfinite(x[j] + s[j] + v[j] + w[j])) return false;
  }
  pt_.x = std::move(x);
  pt_.y = std::move(y);
  pt_.s = std::move(s);
  pt_.v = std::move(v);
  pt_.w = std::move(w);
  pt_.tau = pt_.kappa = 1.0;
  return true;
}

void HsdSolver::build_scaled_pattern() {
  scaled_.num_rows = m_;
  scaled_.num_cols = n_;
  scaled_.start.assign(1, 0);
  cone_rows_.resize(sf_.cones.size());
  std::vector<char> seen(m_, 0);
  for (size_t k = 0; k < sf_.cones.size(); ++k) {
    const ConeRange &cone = sf_.cones[k];
    for (int j = cone.first; j < cone.first + cone.size; ++j)
      for (int p = a_.start[j]; p < a_.start[j + 1]; ++p)
        if (!seen[a_.index[p]]) {
          seen[a_.index[p]] = 1;
          cone_rows_[k].push_back(a_.index[p]);
        }
    std::sort(cone_rows_[k].begin(), cone_rows_[k].end());
    for (int i : cone_rows_[k]) seen[i] = 0;
  }
  size_t next_cone = 0;
  for (int j = 0; j < n_; ++j) {
    if (in_cone_[j]) {
      while (sf_.cones[next_cone].first + sf_.cones[next_cone].size <= j) ++next_cone;
      const std::vector<int> &rows = cone_rows_[next_cone];
      scaled_.index.insert(scaled_.index.end(), rows.begin(), rows.end());
    } else {
      scaled_.index.insert(scaled_.index.end(), a_.index.begin() + a_.start[j],
                           a_.index.begin() + a_.start[j + 1]);
    }
    scaled_.start.push_back(static_cast<int>(scaled_.index.size()));
  }
  scaled_.value.assign(scaled_.index.size(), 0.0);
}

// The scaling of this iteration: the diagonal D^-1 of the columns outside the cones (with the
// upper-bound pairs folded in) and the Nesterov-Todd scaling of each cone.
bool HsdSolver::scale() {
  dinv_.assign(n_, 0.0);
  chat_ = sf_.c;
  ctilde_ = sf_.c;
  u_wv_u_ = 0.0;
  for (int j = 0; j < n_; ++j) {
    if (in_cone_[j]) continue;
    double dj = pt_.s[j] / pt_.x[j];
    if (upper(j)) {
      const double ratio = pt_.w[j] / pt_.v[j];
      dj += ratio;
      chat_[j] -= ratio * sf_.u[j];
      ctilde_[j] += ratio * sf_.u[j];
      u_wv_u_ += sf_.u[j] * ratio * sf_.u[j];
    }
    dinv_[j] = 1.0 / dj;
  }
  for (size_t k = 0; k < sf_.cones.size(); ++k) {
    const ConeRange &cone = sf_.cones[k];
    if (!nt_[k].compute(&pt_.x[cone.first], &pt_.s[cone.first], cone.size)) return false;
  }
  return true;
}

bool HsdSolver::factor() {
  if (sf_.cones.empty()) return ne_->factor(dinv_);
  for (int j = 0; j < n_; ++j) {
    if (in_cone_[j]) continue;
    const double root = std::sqrt(dinv_[j]);
    for (int p = a_.start[j], r = scaled_.start[j]; p < a_.start[j + 1]; ++p, ++r)
      scaled_.value[r] = a_.value[p] * root;
  }
  // A cone's columns of A W^-1 (W^-1 is symmetric): column c sums A's columns l with weights
  // (W^-1)_{lc}.
  std::vector<int> position(m_, -1);
  Vec unit, w_inv_col;
  for (size_t k = 0; k < sf_.cones.size(); ++k) {
    const ConeRange &cone = sf_.cones[k];
    const std::vector<int> &rows = cone_rows_[k];
    for (size_t r = 0; r < rows.size(); ++r) position[rows[r]] = static_cast<int>(r);
    unit.assign(cone.size, 0.0);
    w_inv_col.resize(cone.size);
    for (int c = 0; c < cone.size; ++c) {
      unit[c] = 1.0;
      nt_[k].apply_w_inv(unit.data(), w_inv_col.data());
      unit[c] = 0.0;
      // Pointer arithmetic, not indexing: a cone whose columns meet no row has no entries, and
      // its start may be the end of an empty value array.
      double *out = scaled_.value.data() + scaled_.start[cone.first + c];
      std::fill(out, out + rows.size(), 0.0);
      for (int l = 0; l < cone.size; ++l) {
        const int j = cone.first + l;
        for (int p = a_.start[j]; p < a_.start[j + 1]; ++p)
          out[position[a_.index[p]]] += a_.value[p] * w_inv_col[l];
      }
    }
    for (int i : rows) position[i] = -1;
  }
  return ne_->factor(ones_);
}

void HsdSolver::apply_h(const Vec &u, Vec &out) const {
  out.resize(n_);
  for (int j = 0; j < n_; ++j)
    if (!in_cone_[j]) out[j] = u[j] / dinv_[j];
  Vec half;
  for (size_t k = 0; k < sf_.cones.size(); ++k) {
    const ConeRange &cone = sf_.cones[k];
    half.resize(cone.size);
    nt_[k].apply_w(&u[cone.first], half.data());
    nt_[k].apply_w(half.data(), &out[cone.first]);
  }
}

void HsdSolver::apply_h_inv(const Vec &u, Vec &out) const {
  out.resize(n_);
  for (int j = 0; j < n_; ++j)
    if (!in_cone_[j]) out[j] = dinv_[j] * u[j];
  Vec half;
  for (size_t k = 0; k < sf_.cones.size(); ++k) {
    const ConeRange &cone = sf_.cones[k];
    half.resize(cone.size);
    nt_[k].apply_w_inv(&u[cone.first], half.data());
    nt_[k].apply_w_inv(half.data(), &out[cone.first]);
  }
}

void HsdSolver::set_predictor_targets(Targets &t) const {
  t.xs.resize(n_);
  t.vw.assign(n_, 0.0);
  for (int j = 0; j < n_; ++j) {
    if (in_cone_[j]) continue;
    t.xs[j] = -pt_.x[j] * pt_.s[j];
    if (upper(j)) t.vw[j] = -pt_.v[j] * pt_.w[j];
  }
  for (size_t k = 0; k < sf_.cones.size(); ++k) {
    const ConeRange &cone = sf_.cones[k];
    const double *lambda = nt_[k].lambda().data();
    jordan_product(lambda, lambda, cone.size, &t.xs[cone.first]);
    for (int i = 0; i < cone.size; ++i) t.xs[cone.first + i] = -t.xs[cone.first + i];
  }
  t.tk = -pt_.tau * pt_.kappa;
}

// The corrector's targets: target e - lambda o lambda - (W dx_a) o (W^-1 ds_a), which for a
// column outside the cones reads target - x s - dx_a ds_a.
void HsdSolver::set_corrector_targets(const Direction &affine, double target, Targets &t) const {
  t.xs.resize(n_);
  t.vw.assign(n_, 0.0);
  for (int j = 0; j < n_; ++j) {
    if (in_cone_[j]) continue;
    t.xs[j] = target - pt_.x[j] * pt_.s[j] - affine.dx[j] * affine.ds[j];
    if (upper(j)) t.vw[j] = target - pt_.v[j] * pt_.w[j] - affine.dv[j] * affine.dw[j];
  }
  Vec wdx, wds, product;
  for (size_t k = 0; k < sf_.cones.size(); ++k) {
    const ConeRange &cone = sf_.cones[k];
    const int q = cone.size;
    wdx.resize(q);
    wds.resize(q);
    product.resize(q);
    nt_[k].apply_w(&affine.dx[cone.first], wdx.data());
    nt_[k].apply_w_inv(&affine.ds[cone.first], wds.data());
    jordan_product(wdx.data(), wds.data(), q, product.data());
    double *out = &t.xs[cone.first];
    const double *lambda = nt_[k].lambda().data();
    jordan_product(lambda, lambda, q, out);
    for (int i = 0; i < q; ++i) out[i] = -out[i] - product[i];
    out[0] += target;
  }
  t.tk = target - pt_.tau * pt_.kappa - affine.dtau * affine.dkappa;
}

void HsdSolver::multiply(const Vec &x, Vec &out) const {
  out.assign(m_, 0.0);
  for (int j = 0; j < n_; ++j)
    for (int p = a_.start[j]; p < a_.start[j + 1]; ++p) out[a_.index[p]] += a_.value[p] * x[j];
}

void HsdSolver::multiply_transpose(const Vec &y, Vec &out) const {
  out.assign(n_, 0.0);
  for (int j = 0; j < n_; ++j) {
    double sum = 0.0;
    for (int p = a_.start[j]; p < a_.start[j + 1]; ++p) sum += a_.value[p] * y[a_.index[p]];
    out[j] = sum;
  }
}

void HsdSolver::residuals(Residuals &r) const {
  const Point &z = pt_;
  multiply(z.x, r.rp);
  for (int i = 0; i < m_; ++i) r.rp[i] -= sf_.b[i] * z.tau;
  r.ru.assign(n_, 0.0);
  multiply_transpose(z.y, r.rd);
  double uw = 0.0;
  for (int j = 0; j < n_; ++j) {
    r.rd[j] += z.s[j] - z.w[j] - sf_.c[j] * z.tau;
    if (!upper(j)) continue;
    r.ru[j] = z.x[j] + z.v[j] - sf_.u[j] * z.tau;
    uw += sf_.u[j] * z.w[j];
  }
  r.rg = dot(sf_.c, z.x) - dot(sf_.b, z.y) + uw + z.kappa;
}

double HsdSolver::mu() const {
  return (dot(pt_.x, pt_.s) + dot(pt_.v, pt_.w) + pt_.tau * pt_.kappa) / degree();
}

// Solves -D dx + A'dy = f, A dx = g through the normal equations, then refines the pair
// against both equations: the normal equations lose accuracy when D spans many magnitudes,
// and the primal residual would stall at that accuracy. The refinement stops once both
// residuals are within kDirectionAccuracy of their right-hand sides (or of 1): the
// directions need no more than the tolerances the iterations aim at, and each refinement
// costs a solve with the factor. Conic programs refine to the end, as their iterations were
// tuned with (not measured without).
constexpr double kDirectionAccuracy = 1e-8;

void HsdSolver::solve_augmented(const Vec &f, const Vec &g, Vec &dx, Vec &dy) const {
  solve_normal(f, g, dx, dy);
  Vec rf(n_), rg, cx, cy, product;
  const double enough_f = kDirectionAccuracy * std::max(1.0, norm_inf(f));
  const double enough_g = kDirectionAccuracy * std::max(1.0, norm_inf(g));
  double last = HUGE_VAL;
  for (int step = 0; step < 3; ++step) {
    multiply_transpose(dy, rf);
    apply_h(dx, product);
    for (int j = 0; j < n_; ++j) rf[j] = f[j] + product[j] - rf[j];
    multiply(dx, rg);
    for (int i = 0; i < m_; ++i) rg[i] = g[i] - rg[i];
    const double size_f = norm_inf(rf), size_g = norm_inf(rg);
    if (sf_.cones.empty() && size_f <= enough_f && size_g <= enough_g) break;
    const double size = std::max(size_g, size_f * 1e-8);
    if (!(size < 0.5 * last)) break;
    last = size;
    solve_normal(rf, rg, cx, cy);
    for (int j = 0; j < n_; ++j) dx[j] += cx[j];
    for (int i = 0; i < m_; ++i) dy[i] += cy[i];
  }
}

void HsdSolver::solve_normal(const Vec &f, const Vec &g, Vec &dx, Vec &dy) const {
  Vec scaled, rhs;
  apply_h_inv(f, scaled);
  multiply(scaled, rhs);
  for (int i = 0; i < m_; ++i) rhs[i] += g[i];
  ne_->solve(rhs, dy);
  multiply_transpose(dy, rhs);
  for (int j = 0; j < n_; ++j) rhs[j] -= f[j];
  apply_h_inv(rhs, dx);
}

void HsdSolver::direction(const Residuals &r, double eta, const Targets &t, Direction &d) const {
  const Point &z = pt_;
  Vec xi_d(n_), xi_p(m_), rx, ry;
  // Over a cone, W rho with lambda o rho = target takes the place of target / x.
  Vec w_rho(n_), rho;
  for (size_t k = 0; k < sf_.cones.size(); ++k) {
    const ConeRange &cone = sf_.cones[k];
    rho.resize(cone.size);
    arrow_solve(nt_[k].lambda().data(), &t.xs[cone.first], cone.size, rho.data());
    nt_[k].apply_w(rho.data(), &w_rho[cone.first]);
  }
  for (int j = 0; j < n_; ++j)
    if (!in_cone_[j]) w_rho[j] = t.xs[j] / z.x[j];
  double u_term = 0.0;  // u' V^-1 (r_vw + W eta R_u)
  for (int j = 0; j < n_; ++j) {
    xi_d[j] = -eta * r.rd[j] - w_rho[j];
    if (!upper(j)) continue;
    const double extra = (t.vw[j] + z.w[j] * eta * r.ru[j]) / z.v[j];
    xi_d[j] += extra;
    u_term += sf_.u[j] * extra;
  }
  for (int i = 0; i < m_; ++i) xi_p[i] = -eta * r.rp[i];
  solve_augmented(xi_d, xi_p, rx, ry);
  const double rhs = -eta * r.rg - u_term - t.tk / z.tau;
  const double denom = dot(ctilde_, p_) - dot(sf_.b, q_) - u_wv_u_ - z.kappa / z.tau;
  d.dtau = (rhs - dot(ctilde_, rx) + dot(sf_.b, ry)) / denom;
  d.dx.resize(n_);
  d.dy.resize(m_);
  d.ds.resize(n_);
  d.dv.assign(n_, 0.0);
  d.dw.assign(n_, 0.0);
  for (int i = 0; i < m_; ++i) d.dy[i] = ry[i] + q_[i] * d.dtau;
  for (int j = 0; j < n_; ++j) d.dx[j] = rx[j] + p_[j] * d.dtau;
  Vec h_dx;
  if (!sf_.cones.empty()) apply_h(d.dx, h_dx);
  for (int j = 0; j < n_; ++j) {
    if (in_cone_[j]) {
      d.ds[j] = w_rho[j] - h_dx[j];
      continue;
    }
    d.ds[j] = (t.xs[j] - z.s[j] * d.dx[j]) / z.x[j];
    if (!upper(j)) continue;
    d.dv[j] = -eta * r.ru[j] - d.dx[j] + sf_.u[j] * d.dtau;
    d.dw[j] = (t.vw[j] - z.w[j] * d.dv[j]) / z.v[j];
  }
  d.dkappa = (t.tk - z.kappa * d.dtau) / z.tau;
}

double HsdSolver::max_step(const Direction &d) const {
  double alpha = 1.0;
  auto limit = [&alpha](double value, double change) {
    if (change < 0.0) alpha = std::min(alpha, -value / change);
  };
  for (int j = 0; j < n_; ++j) {
    if (in_cone_[j]) continue;
    limit(pt_.x[j], d.dx[j]);
    limit(pt_.s[j], d.ds[j]);
    if (!upper(j)) continue;
    limit(pt_.v[j], d.dv[j]);
    limit(pt_.w[j], d.dw[j]);
  }
  for (const ConeRange &cone : sf_.cones) {
    alpha = std::min(alpha, cone_step(&pt_.x[cone.first], &d.dx[cone.first], cone.size));
    alpha = std::min(alpha, cone_step(&pt_.s[cone.first], &d.ds[cone.first], cone.size));
  }
  limit(pt_.tau, d.dtau);
  limit(pt_.kappa, d.dkappa);
  return alpha;
}

// Gondzio's centrality correctors: the complementarity products of the point a longer step
// along d would reach are brought into [kCentralLow, kCentralHigh] times the target by a
// further direction of the same system with those corrections added to the targets; the
// corrected direction is kept while it allows a longer step. Outliers among the products are
// what shortens the steps of the Mehrotra direction on the larger programs.
constexpr int kCentralityCorrectors = 2;
constexpr double kCentralLow = 0.1;
constexpr double kCentralHigh = 10.0;
constexpr double kCorrectorReach = 0.2;  // the trial step is alpha + kCorrectorReach
constexpr double kCorrectorGain = 0.1;   // kept when alpha grows by this share of the reach

void HsdSolver::add_centrality_targets(const Direction &d, double reach, double target,
                                       Targets &t) const {
  auto correction = [&](double value, double change, double dual, double dual_change) {
    const double product = (value + reach * change) * (dual + reach * dual_change);
    if (product < kCentralLow * target) return kCentralLow * target - product;
    if (product > kCentralHigh * target)
      return std::max(kCentralHigh * target - product, -kCentralHigh * target);
    return 0.0;
  };
  for (int j = 0; j < n_; ++j) {
    t.xs[j] += correction(pt_.x[j], d.dx[j], pt_.s[j], d.ds[j]);
    if (upper(j)) t.vw[j] += correction(pt_.v[j], d.dv[j], pt_.w[j], d.dw[j]);
  }
  t.tk += correction(pt_.tau, d.dtau, pt_.kappa, d.dkappa);
}

void HsdSolver::correct_centrality(const Residuals &r, double eta, double target, Targets &t,
                                   Direction &d) const {
  double alpha = max_step(d);
  Targets corrected;
  Direction trial;
  for (int k = 0; k < kCentralityCorrectors && alpha < 1.0; ++k) {
    const double reach = std::min(1.0, alpha + kCorrectorReach);
    corrected = t;
    add_centrality_targets(d, reach, target, corrected);
    direction(r, eta, corrected, trial);
    const double alpha_trial = max_step(trial);
    if (!(alpha_trial >= alpha + kCorrectorGain * (reach - alpha))) break;
    std::swap(d, trial);
    std::swap(t, corrected);
    alpha = alpha_trial;
  }
}

// Shortens a step until every cone keeps its pair near the central path: the smaller
// eigenvalue of lambda, squared, at least a tenth of mu. Without this, long steps leave pairs
// badly centred, and the points then approach the optimum only as the square root of mu.
// Columns outside the cones are left to the usual rule.
double HsdSolver::central_step(const Direction &d, double alpha) const {
  if (sf_.cones.empty()) return alpha;
  auto det = [](const double *v, int q) {
    double tail = 0.0;
    for (int i = 1; i < q; ++i) tail += v[i] * v[i];
    tail = std::sqrt(tail);
    return (v[0] - tail) * (v[0] + tail);
  };
  Vec x, s;
  for (int attempt = 0; attempt < 50; ++attempt, alpha *= 0.9) {
    double gap = (pt_.tau + alpha * d.dtau) * (pt_.kappa + alpha * d.dkappa);
    for (int j = 0; j < n_; ++j) {
      gap += (pt_.x[j] + alpha * d.dx[j]) * (pt_.s[j] + alpha * d.ds[j]);
      if (upper(j)) gap += (pt_.v[j] + alpha * d.dv[j]) * (pt_.w[j] + alpha * d.dw[j]);
    }
    const double mu_trial = gap / degree();
    bool central = true;
    for (const ConeRange &cone : sf_.cones) {
      x.resize(cone.size);
      s.resize(cone.size);
      double xs = 0.0;
      for (int i = 0; i < cone.size; ++i) {
        x[i] = pt_.x[cone.first + i] + alpha * d.dx[cone.first + i];
        s[i] = pt_.s[cone.first + i] + alpha * d.ds[cone.first + i];
        xs += x[i] * s[i];
      }
      // lambda'lambda = x's and det(lambda) = sqrt(det x det s).
      const double root_det = std::sqrt(std::max(det(x.data(), cone.size), 0.0) *
                                        std::max(det(s.data(), cone.size), 0.0));
      const double l0 = std::sqrt(0.5 * (xs + root_det));
      const double tail = std::sqrt(std::max(0.5 * (xs - root_det), 0.0));
      if ((l0 - tail) * (l0 - tail) < 0.1 * mu_trial) central = false;
    }
    if (central) break;
  }
  return alpha;
}

// One pure centring step at the current mu (its residuals already meet the tolerances).
// Over a cone an optimal point is only as accurate along the cone's boundary as the pair is
// centred: a pair off the central path by a fraction theta leaves the point off by about
// theta sqrt(mu) there, where the objective does not see it. Centring brings that down to
// about mu. False, with the point as it was, when the step could not be computed or its point
// no longer meets the tolerances.
bool HsdSolver::centre(const Residuals &r) {
  const Point before = pt_;
  if (!scale() || !factor()) return false;
  solve_augmented(chat_, sf_.b, p_, q_);
  Targets t;
  Direction none, d;
  none.dx.assign(n_, 0.0);
  none.ds.assign(n_, 0.0);
  none.dv.assign(n_, 0.0);
  none.dw.assign(n_, 0.0);
  set_corrector_targets(none, mu(), t);
  direction(r, 0.0, t, d);
  const double alpha = central_step(d, std::min(1.0, 0.995 * max_step(d)));
  step(d, alpha);
  Residuals after;
  residuals(after);
  IpmProgress progress{};
  if (is_optimal(after, 1.0, progress)) return true;
  pt_ = before;
  return false;
}

void HsdSolver::step(const Direction &d, double alpha) {
  for (int j = 0; j < n_; ++j) {
    pt_.x[j] += alpha * d.dx[j];
    pt_.s[j] += alpha * d.ds[j];
    pt_.v[j] += alpha * d.dv[j];
    pt_.w[j] += alpha * d.dw[j];
  }
  for (int i = 0; i < m_; ++i) pt_.y[i] += alpha * d.dy[i];
  pt_.tau += alpha * d.dtau;
  pt_.kappa += alpha * d.dkappa;
}

double HsdSolver::optimality_ratio(const Residuals &r, IpmProgress &progress) const {
  const double tau = pt_.tau;
  double uw = 0.0;
  for (int j = 0; j < n_; ++j)
    if (upper(j)) uw += sf_.u[j] * pt_.w[j];
  const double objective_scale = sf_.primal_scale * sf_.dual_scale;
  progress.primal_obj = objective_scale * dot(sf_.c, pt_.x) / tau + sf_.offset;
  progress.dual_obj = objective_scale * (dot(sf_.b, pt_.y) - uw) / tau + sf_.offset;
  progress.primal_infeas =
      std::max(norm_inf(r.rp) / tau / (1.0 + b_norm_), norm_inf(r.ru) / tau / (1.0 + u_norm_));
  progress.dual_infeas = norm_inf(r.rd) / tau / (1.0 + c_norm_);
  const double gap =
      std::fabs(progress.primal_obj - progress.dual_obj) / (1.0 + std::fabs(progress.primal_obj));
  return std::max({progress.primal_infeas / opt_.tol_pfeas, progress.dual_infeas / opt_.tol_dfeas,
                   gap / opt_.tol_rel_gap});
}

// When the iterations break down or stall, the best point met so far is the answer if it
// came within a thousand times the tolerances: near the end the last digits of the residuals
// are noise, and the last point need not be the best.
IpmStatus HsdSolver::settle_on_best(IpmStatus failure) {
  if (!(best_ratio_ <= kSettleRatio)) return failure;
  pt_ = best_;
  return IpmStatus::kOptimal;
}

// Whether y certifies the rows infeasible (looked for once tau has fallen below kappa).
//
// The rows are infeasible when some y has b'y above the most that A'y can reach over the
// bounds: a point within them gives at most the sum of u_j max((A'y)_j, 0) over the columns with
// an upper bound, and a column without one must have (A'y)_j <= 0. The certificate is measured
// from y alone in that form, rather than from the iterate's own dual slacks, whose small
// residual would be multiplied by the size of the point: with bounds of 1e9 such a residual
// covers a gap far larger than b'y. A cone's members keep the iterate's dual slacks, which lie
// in the dual cone: A'y + s must vanish there.
bool HsdSolver::rows_certificate(const Vec &y) const {
  Vec ray;
  multiply_transpose(y, ray);
  double by = dot(sf_.b, y);
  double excess = 0.0;
  for (int j = 0; j < n_; ++j) {
    const double reach = std::max(ray[j], 0.0);
    if (in_cone_[j])
      excess = std::max(excess, std::fabs(ray[j] + pt_.s[j]));
    else if (upper(j))
      by -= sf_.u[j] * reach;
    else
      excess = std::max(excess, reach);
  }
  return by > 0.0 && excess <= opt_.tol_infeas * by;
}

// Checks the iterate for a certificate of infeasibility, of the rows or of the dual.
IpmStatus HsdSolver::certificate() const {
  const Point &z = pt_;
  if (rows_certificate(z.y)) return IpmStatus::kPrimalInfeasible;
  Vec ray;
  const double cx = dot(sf_.c, z.x);
  if (cx < 0.0) {
    multiply(z.x, ray);
    double worst = norm_inf(ray);
    for (int j = 0; j < n_; ++j)
      if (upper(j)) worst = std::max(worst, std::fabs(z.x[j] + z.v[j]));
    if (worst <= opt_.tol_infeas * -cx) return IpmStatus::kDualInfeasible;
  }
  return IpmStatus::kOptimal;  // no certificate yet
}

// The iterate's certificate in the form a caller proving infeasibility on its own data can
// accept, in y, when it has one: that proof takes a column's reach (A'y)_j as 0 only when it is
// no more than what is left of cancelling terms, and a column without an upper bound turns any
// reach of the wrong sign beyond that into room without end. In the limit A'y + s = tau c the
// wrong-signed reach shrinks with tau, and the multipliers that vanish in the limit with it:
// those below kNegligibleShare of the largest are taken as 0, and the result must still be a
// certificate with no wrong-signed reach beyond kCancelledReach of a column's terms.
bool HsdSolver::exact_certificate(Vec &y) const {
  y = pt_.y;
  const double negligible = kNegligibleShare * norm_inf(y);
  for (double &v : y)
    if (std::fabs(v) <= negligible) v = 0.0;
  for (int j = 0; j < n_; ++j) {
    if (in_cone_[j] || upper(j)) continue;
    double reach = 0.0, terms = 0.0;
    for (int p = a_.start[j]; p < a_.start[j + 1]; ++p) {
      const double term = a_.value[p] * y[a_.index[p]];
      reach += term;
      terms += std::fabs(term);
    }
    if (reach > kCancelledReach * terms) return false;
  }
  return rows_certificate(y);
}

void HsdSolver::fill(HsdOutcome &out) const {
  const double tau = pt_.tau;
  out.x.resize(n_);
  out.s.resize(n_);
  out.w.resize(n_);
  out.y.resize(m_);
  for (int j = 0; j < n_; ++j) {
    out.x[j] = pt_.x[j] / tau;
    out.s[j] = pt_.s[j] / tau;
    out.w[j] = pt_.w[j] / tau;
  }
  for (int i = 0; i < m_; ++i) out.y[i] = pt_.y[i] / tau;
}

// Moves the optimum's columns towards A x = b by the smallest change in the norm of the last
// scaling, dx = D^-1 A'(A D^-1 A')^-1 r, as far as the bounds allow, where r is what each
// row's residual exceeds of kRowPrecision times the tolerance relative to the row's own sizes.
// The iterations stop with a primal residual at the tolerance relative to the largest
// right-hand side, and a caller that undoes a presolve can turn that into a violation of a
// small row of more than its size. A column near a bound has a small weight and barely moves.
void HsdSolver::project_onto_rows(HsdOutcome &out) const {
  if (!sf_.cones.empty() || dinv_.empty()) return;
  Vec rows, terms(m_, 0.0), dx, dy;
  multiply(out.x, rows);
  for (int j = 0; j < n_; ++j)
    for (int p = a_.start[j]; p < a_.start[j + 1]; ++p)
      terms[a_.index[p]] += std::fabs(a_.value[p] * out.x[j]);
  bool beyond = false;
  for (int i = 0; i < m_; ++i) {
    const double limit =
        kRowPrecision * opt_.tol_pfeas * (1.0 + std::max(std::fabs(sf_.b[i]), terms[i]));
    const double residual = sf_.b[i] - rows[i];
    rows[i] = residual - std::clamp(residual, -limit, limit);
    beyond = beyond || rows[i] != 0.0;
  }
  if (!beyond) return;
  solve_augmented(Vec(n_, 0.0), rows, dx, dy);
  double alpha = 1.0;
  for (int j = 0; j < n_; ++j) {
    if (dx[j] < 0.0) alpha = std::min(alpha, -kProjectionReach * out.x[j] / dx[j]);
    if (upper(j) && dx[j] > 0.0)
      alpha = std::min(alpha, std::max(kProjectionReach * (sf_.u[j] - out.x[j]) / dx[j], 0.0));
  }
  if (!(alpha > 0.0)) return;
  for (int j = 0; j < n_; ++j) out.x[j] += alpha * dx[j];
}

HsdOutcome HsdSolver::run() {
  HsdOutcome out;
  if (!ne_->ready()) {
    if (!cholesky_library_loaded(&out.message)) out.status = IpmStatus::kLibraryMissing;
    return out;
  }
  times_ = StepTimes(ne_->factor_flops());
  // The analysis of the pattern may have taken long, and the first factorization may too.
  if (stops_before(LongStep::kFactor)) {
    out.status = IpmStatus::kStopped;
    return out;
  }
  start();
  Residuals r;
  Direction affine, full;
  Targets t;
  const int count = degree();
  int slow_steps = 0, centring_steps = 0;
  double last_kappa = HUGE_VAL;
  StallWatch gains;
  // A certificate of infeasibility met so far, with the iteration it came at.
  Vec held_y;
  int held_iter = 0;
  for (int iter = 0;; ++iter) {
    out.iterations = iter;
    residuals(r);
    const double mu_now = mu();
    IpmProgress progress{iter, 0, 0, 0, 0, mu_now};
    const double ratio = optimality_ratio(r, progress);
    if (!std::isfinite(ratio) || !std::isfinite(mu_now)) {
      // The point has overflowed or lost its last digits: the best point seen stands for it.
      if (best_ratio_ < HUGE_VAL) pt_ = best_;
      out.status = settle_on_best(IpmStatus::kNumericalFailure);
      break;
    }
    if (ratio < best_ratio_) {
      best_ratio_ = ratio;
      best_ = pt_;
    }
    if (gains.stalled(iter, ratio, mu_now)) {
      out.status = settle_on_best(IpmStatus::kStalled);
      break;
    }
    if (ratio <= 1.0) {
      if (centring_steps < kCentringSteps && !sf_.cones.empty() && centre(r)) {
        ++centring_steps;
        continue;
      }
      out.status = IpmStatus::kOptimal;
      break;
    }
    bool exact = false;
    if (pt_.tau < pt_.kappa && !too_early_for_certificate(last_kappa)) {
      const IpmStatus cert = certificate();
      if (cert == IpmStatus::kDualInfeasible) {
        out.status = cert;
        return out;
      }
      if (cert == IpmStatus::kPrimalInfeasible) {
        Vec y;
        exact = exact_certificate(y);
        if (held_y.empty() || exact) {
          held_y = exact ? std::move(y) : pt_.y;
          if (!exact) held_iter = iter;
        }
      }
    }
    // The certificate held stands once it is exact or further iterations have not made it so.
    if (!held_y.empty() && (exact || iter >= held_iter + kExactingSteps)) {
      out.status = IpmStatus::kPrimalInfeasible;
      break;
    }
    if (opt_.progress && opt_.progress(progress)) {
      out.status = IpmStatus::kStopped;
      break;
    }
    if (iter >= opt_.max_iterations) {
      out.status = IpmStatus::kIterationLimit;
      break;
    }
    if (stops_before(LongStep::kFactor)) {
      out.status = IpmStatus::kStopped;
      break;
    }
    // Scaling of this iteration and the two solves that serve both directions.
    times_.begin(LongStep::kFactor);
    if (!scale() || !factor()) {
      out.status = settle_on_best(IpmStatus::kNumericalFailure);
      break;
    }
    times_.end();
    if (stops_before(LongStep::kPredictor)) {
      out.status = IpmStatus::kStopped;
      break;
    }
    times_.begin(LongStep::kPredictor);
    solve_augmented(chat_, sf_.b, p_, q_);
    // Predictor.
    set_predictor_targets(t);
    direction(r, 1.0, t, affine);
    times_.end();
    if (stops_before(LongStep::kCorrector)) {
      out.status = IpmStatus::kStopped;
      break;
    }
    times_.begin(LongStep::kCorrector);
    const double alpha_aff = max_step(affine);
    double mu_aff = (pt_.tau + alpha_aff * affine.dtau) * (pt_.kappa + alpha_aff * affine.dkappa);
    for (int j = 0; j < n_; ++j) {
      mu_aff += (pt_.x[j] + alpha_aff * affine.dx[j]) * (pt_.s[j] + alpha_aff * affine.ds[j]);
      if (upper(j))
        mu_aff += (pt_.v[j] + alpha_aff * affine.dv[j]) * (pt_.w[j] + alpha_aff * affine.dw[j]);
    }
    mu_aff /= count;
    const double sigma = std::clamp(std::pow(mu_aff / mu_now, 3.0), 0.0, 1.0);
    // Corrector.
    set_corrector_targets(affine, sigma * mu_now, t);
    direction(r, 1.0 - sigma, t, full);
    if (sf_.cones.empty()) correct_centrality(r, 1.0 - sigma, sigma * mu_now, t, full);
    const double alpha = central_step(full, std::min(1.0, 0.995 * max_step(full)));
    last_kappa = pt_.kappa;
    step(full, alpha);
    times_.end();
    slow_steps = (alpha < 1e-3 || mu() > 0.99 * mu_now) ? slow_steps + 1 : 0;
    if (slow_steps >= 8) {
      residuals(r);
      if (optimality_ratio(r, progress) < best_ratio_) {
        best_ratio_ = 0.0;  // the point as it stands is the best
        best_ = pt_;
      }
      out.status = settle_on_best(IpmStatus::kStalled);
      out.iterations = iter + 1;
      break;
    }
  }
  if (!held_y.empty() && out.status != IpmStatus::kOptimal) {
    out.status = IpmStatus::kPrimalInfeasible;
    out.y = std::move(held_y);
    return out;
  }
  fill(out);
  if (out.status == IpmStatus::kOptimal) project_onto_rows(out);
  return out;
}

}  // namespace

HsdOutcome solve_hsd(const StandardForm &sf, const IpmOptions &options) {
  // No analysis of the pattern starts once a stop is asked.
  if (options.interrupted && options.interrupted([] { return 0.0; })) {
    HsdOutcome out;
    out.status = IpmStatus::kStopped;
    return out;
  }
  HsdSolver solver(sf, options);
  return solver.run();
}

}  // namespace barrier
