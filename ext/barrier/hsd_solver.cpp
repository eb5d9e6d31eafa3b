// Homogeneous self-dual interior-point iterations for linear programs (see hsd_solver.h).
#include "ext/barrier/hsd_solver.h"

#include <algorithm>
#include <cmath>

#include "ext/barrier/normal_equations.h"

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

// Complementarity targets of one Newton system.
struct Targets {
  Vec xs, vw;
  double tk = 0.0;
};

class HsdSolver {
 public:
  HsdSolver(const StandardForm &sf, const IpmOptions &options)
      : sf_(sf), a_(sf.a), opt_(options), ne_(sf.a), m_(a_.num_rows), n_(a_.num_cols) {
    for (int j = 0; j < n_; ++j) num_upper_ += sf.has_upper[j];
    b_norm_ = norm_inf(sf.b);
    c_norm_ = norm_inf(sf.c);
    u_norm_ = 0.0;
    for (int j = 0; j < n_; ++j)
      if (sf.has_upper[j]) u_norm_ = std::max(u_norm_, std::fabs(sf.u[j]));
  }

  HsdOutcome run();

 private:
  void start();
  void residuals(Residuals &r) const;
  double mu() const;
  void multiply(const Vec &x, Vec &out) const;            // A x
  void multiply_transpose(const Vec &y, Vec &out) const;  // A'y
  void solve_augmented(const Vec &f, const Vec &g, Vec &dx, Vec &dy) const;
  void solve_normal(const Vec &f, const Vec &g, Vec &dx, Vec &dy) const;
  void direction(const Residuals &r, double eta, const Targets &t, Direction &d) const;
  double max_step(const Direction &d) const;
  void step(const Direction &d, double alpha);
  bool is_optimal(const Residuals &r, double tol_scale, IpmProgress &progress) const;
  IpmStatus certificate() const;
  void fill(HsdOutcome &out) const;
  bool upper(int j) const { return sf_.has_upper[j] != 0; }

  const StandardForm &sf_;
  const SparseColumns &a_;
  const IpmOptions &opt_;
  NormalEquations ne_;
  int m_, n_;
  int num_upper_ = 0;
  double b_norm_, c_norm_, u_norm_;
  Point pt_;
  Vec dinv_, p_, q_, chat_, ctilde_;
  double u_wv_u_ = 0.0;  // u' V^-1 W u
};

void HsdSolver::start() {
  pt_.x.assign(n_, 1.0);
  pt_.s.assign(n_, 1.0);
  pt_.y.assign(m_, 0.0);
  pt_.v.assign(n_, 0.0);
  pt_.w.assign(n_, 0.0);
  for (int j = 0; j < n_; ++j)
    if (upper(j)) pt_.v[j] = pt_.w[j] = 1.0;
  pt_.tau = pt_.kappa = 1.0;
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
  return (dot(pt_.x, pt_.s) + dot(pt_.v, pt_.w) + pt_.tau * pt_.kappa) / (n_ + num_upper_ + 1);
}

// Solves -D dx + A'dy = f, A dx = g through the normal equations, then refines the pair
// against both equations: the normal equations lose accuracy when D spans many magnitudes,
// and the primal residual would stall at that accuracy.
void HsdSolver::solve_augmented(const Vec &f, const Vec &g, Vec &dx, Vec &dy) const {
  solve_normal(f, g, dx, dy);
  Vec rf(n_), rg, cx, cy, product;
  double last = HUGE_VAL;
  for (int step = 0; step < 3; ++step) {
    multiply_transpose(dy, rf);
    for (int j = 0; j < n_; ++j) rf[j] = f[j] + dx[j] / dinv_[j] - rf[j];
    multiply(dx, rg);
    for (int i = 0; i < m_; ++i) rg[i] = g[i] - rg[i];
    const double size = std::max(norm_inf(rg), norm_inf(rf) * 1e-8);
    if (!(size < 0.5 * last)) break;
    last = size;
    solve_normal(rf, rg, cx, cy);
    for (int j = 0; j < n_; ++j) dx[j] += cx[j];
    for (int i = 0; i < m_; ++i) dy[i] += cy[i];
  }
}

void HsdSolver::solve_normal(const Vec &f, const Vec &g, Vec &dx, Vec &dy) const {
  Vec scaled(n_), rhs;
  for (int j = 0; j < n_; ++j) scaled[j] = dinv_[j] * f[j];
  multiply(scaled, rhs);
  for (int i = 0; i < m_; ++i) rhs[i] += g[i];
  ne_.solve(rhs, dy);
  multiply_transpose(dy, dx);
  for (int j = 0; j < n_; ++j) dx[j] = dinv_[j] * (dx[j] - f[j]);
}

void HsdSolver::direction(const Residuals &r, double eta, const Targets &t, Direction &d) const {
  const Point &z = pt_;
  Vec xi_d(n_), xi_p(m_), rx, ry;
  double u_term = 0.0;  // u' V^-1 (r_vw + W eta R_u)
  for (int j = 0; j < n_; ++j) {
    xi_d[j] = -eta * r.rd[j] - t.xs[j] / z.x[j];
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
  for (int j = 0; j < n_; ++j) {
    d.dx[j] = rx[j] + p_[j] * d.dtau;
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
    limit(pt_.x[j], d.dx[j]);
    limit(pt_.s[j], d.ds[j]);
    if (!upper(j)) continue;
    limit(pt_.v[j], d.dv[j]);
    limit(pt_.w[j], d.dw[j]);
  }
  limit(pt_.tau, d.dtau);
  limit(pt_.kappa, d.dkappa);
  return alpha;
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

bool HsdSolver::is_optimal(const Residuals &r, double tol_scale, IpmProgress &progress) const {
  const double tau = pt_.tau;
  double uw = 0.0;
  for (int j = 0; j < n_; ++j)
    if (upper(j)) uw += sf_.u[j] * pt_.w[j];
  progress.primal_obj = dot(sf_.c, pt_.x) / tau + sf_.offset;
  progress.dual_obj = (dot(sf_.b, pt_.y) - uw) / tau + sf_.offset;
  progress.primal_infeas =
      std::max(norm_inf(r.rp) / tau / (1.0 + b_norm_), norm_inf(r.ru) / tau / (1.0 + u_norm_));
  progress.dual_infeas = norm_inf(r.rd) / tau / (1.0 + c_norm_);
  const double gap =
      std::fabs(progress.primal_obj - progress.dual_obj) / (1.0 + std::fabs(progress.primal_obj));
  return progress.primal_infeas <= opt_.tol_pfeas * tol_scale &&
         progress.dual_infeas <= opt_.tol_dfeas * tol_scale && gap <= opt_.tol_rel_gap * tol_scale;
}

// Checks the iterate for a certificate of infeasibility (used once tau has fallen below kappa).
IpmStatus HsdSolver::certificate() const {
  const Point &z = pt_;
  Vec ray;
  double by = dot(sf_.b, z.y);
  for (int j = 0; j < n_; ++j)
    if (upper(j)) by -= sf_.u[j] * z.w[j];
  if (by > 0.0) {
    multiply_transpose(z.y, ray);
    for (int j = 0; j < n_; ++j) ray[j] += z.s[j] - z.w[j];
    if (norm_inf(ray) <= opt_.tol_infeas * by) return IpmStatus::kPrimalInfeasible;
  }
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

HsdOutcome HsdSolver::run() {
  HsdOutcome out;
  if (!ne_.ready()) return out;
  start();
  Residuals r;
  Direction affine, full;
  Targets t;
  const int count = n_ + num_upper_ + 1;
  int slow_steps = 0;
  for (int iter = 0;; ++iter) {
    out.iterations = iter;
    residuals(r);
    const double mu_now = mu();
    IpmProgress progress{iter, 0, 0, 0, 0, mu_now};
    if (is_optimal(r, 1.0, progress)) {
      out.status = IpmStatus::kOptimal;
      break;
    }
    if (pt_.tau < pt_.kappa) {
      const IpmStatus cert = certificate();
      if (cert != IpmStatus::kOptimal) {
        out.status = cert;
        return out;
      }
    }
    if (opt_.progress && opt_.progress(progress)) {
      out.status = IpmStatus::kStopped;
      break;
    }
    if (iter >= opt_.max_iterations) {
      out.status = IpmStatus::kIterationLimit;
      break;
    }
    // Scaling of this iteration and the two solves that serve both directions.
    dinv_.resize(n_);
    chat_ = sf_.c;
    ctilde_ = sf_.c;
    u_wv_u_ = 0.0;
    for (int j = 0; j < n_; ++j) {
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
    if (!ne_.factor(dinv_)) {
      out.status =
          is_optimal(r, 1e3, progress) ? IpmStatus::kOptimal : IpmStatus::kNumericalFailure;
      break;
    }
    solve_augmented(chat_, sf_.b, p_, q_);
    // Predictor.
    t.xs.resize(n_);
    t.vw.assign(n_, 0.0);
    for (int j = 0; j < n_; ++j) {
      t.xs[j] = -pt_.x[j] * pt_.s[j];
      if (upper(j)) t.vw[j] = -pt_.v[j] * pt_.w[j];
    }
    t.tk = -pt_.tau * pt_.kappa;
    direction(r, 1.0, t, affine);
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
    const double target = sigma * mu_now;
    for (int j = 0; j < n_; ++j) {
      t.xs[j] = target - pt_.x[j] * pt_.s[j] - affine.dx[j] * affine.ds[j];
      if (upper(j)) t.vw[j] = target - pt_.v[j] * pt_.w[j] - affine.dv[j] * affine.dw[j];
    }
    t.tk = target - pt_.tau * pt_.kappa - affine.dtau * affine.dkappa;
    direction(r, 1.0 - sigma, t, full);
    const double alpha = std::min(1.0, 0.995 * max_step(full));
    step(full, alpha);
    slow_steps = (alpha < 1e-3 || mu() > 0.99 * mu_now) ? slow_steps + 1 : 0;
    if (slow_steps >= 8) {
      residuals(r);
      out.status = is_optimal(r, 1e3, progress) ? IpmStatus::kOptimal : IpmStatus::kStalled;
      out.iterations = iter + 1;
      break;
    }
  }
  fill(out);
  return out;
}

}  // namespace

HsdOutcome solve_hsd(const StandardForm &sf, const IpmOptions &options) {
  HsdSolver solver(sf, options);
  return solver.run();
}

}  // namespace barrier
