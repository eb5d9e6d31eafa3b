// Models solved by the library's local nonlinear solver (loaded as instruction lists, first
// derivatives by the gradient tape (ZK_IPARAM_NLP_AUTODERIV 2), exact second derivatives by the
// library's Hessian routine (ZK_IPARAM_NLP_AUTOHESS 1), one start (ZK_IPARAM_NLP_MAXLOCALSEARCH
// 1), without the start-point procedure (ZK_IPARAM_NLP_USE_ZUNKA_CRASH 0), which would move the
// start Ipopt gets and whose coordinate search evaluates every row per try) and by standalone Ipopt
// with hand-written exact derivatives of the same model, one after the other in the same run, three
// times in turn. Reported per model: iterations to the optimum, total processor time (of the
// fastest run) and time per iteration of each, and the ratio of the times per iteration (goal: at
// most 1.2, with iteration counts within 10 %). Each side's time spans what its solve does: the
// library's from loading the lists to the end of ZKoptimize (which makes and releases its Ipopt
// application), Ipopt's from making its application to releasing it.
//
// The models (n variables):
//   sum       min sum_i x_i^4 + x_i^2 - c_i x_i, c_i = 1 + i mod 7: one wide row, diagonal Hessian
//   sumpow    the same with the powers written by the power operator
//   products  min sum_i x_i^2  s.t.  x_i x_{i+1} = 1: a pair per row
//   rosen     min sum_{i even} 100 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2 from (-1.2, 1, -1.2, ...):
//             one wide row, a 2 x 2 Hessian block per pair (the chained form, with every i, takes
//             Newton's method about 1.5 n iterations from any of the customary starts: 1480 on
//             both sides at 10^3 variables)
//   control   N = (n - 2) / 3 steps of h = 1 / N, states x_0..x_N, costs y_0..y_N, controls u_i:
//             min y_N  s.t.  x_{i+1} - x_i - h (u_i - x_i^3) = 0,
//                            y_{i+1} - y_i - h (x_i^2 + u_i^2) / 2 = 0,
//             x_0 = 1, y_0 = 0 (fixed), -2 <= u_i <= 2
//   hs21, hs35, hs71, hs76, hs100  the Hock-Schittkowski problems of those numbers
//
// Run: build/bench/nlp_vs_ipopt [model ...] [size ...] (default every model at 10^3, 10^4 and
// 10^5 variables; `control 30002` is the control model of 10^4 steps). OpenBLAS is held to one
// thread for the process, as the library holds it during its solves, so both sides factorize
// under the same BLAS settings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <cblas.h>

#include "IpIpoptApplication.hpp"
#include "IpTNLP.hpp"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Times are the processor time of the calling thread, which runs every evaluation, the
// sequential MUMPS and the single-threaded BLAS of both sides: on a loaded machine the wall clock
// of the same solve varies by a factor of three, this clock by a few per cent.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
constexpr double kInf = 1e30;

// Instruction lists of a model: the objective first, then one list per row.
struct Code {
  std::vector<int> words;
  std::vector<double> numbers;
  std::vector<int> begin, len;

  void var(int j) { words.insert(words.end(), {EP_PUSH_VAR, j}); }
  void num(double v) {
    words.insert(words.end(), {EP_PUSH_NUM, static_cast<int>(numbers.size())});
    numbers.push_back(v);
  }
  void op(int o) { words.push_back(o); }
  void open() { begin.push_back(static_cast<int>(words.size())); }
  void close() { len.push_back(static_cast<int>(words.size()) - begin.back()); }
};

// One entry of a sparse matrix.
struct Entry {
  int row, col;
};

class Model {
 public:
  virtual ~Model() = default;
  virtual int vars() const = 0;
  virtual std::string row_types() const { return ""; }  // 'E', 'G' or 'L' per row (expr vs 0)
  virtual void bounds(double *lo, double *up) const {
    std::fill(lo, lo + vars(), -kInf), std::fill(up, up + vars(), kInf);
  }
  virtual void start(double *x) const { std::fill(x, x + vars(), 0.0); }
  virtual void emit(Code *c) const = 0;
  // Ipopt's side: objective, its gradient (dense), rows, Jacobian, Lagrangian Hessian (lower).
  virtual double f(const double *x) const = 0;
  virtual void grad(const double *x, double *g) const = 0;
  virtual void rows(const double *, double *) const {}
  virtual std::vector<Entry> jac_structure() const { return {}; }
  virtual void jac(const double *, double *) const {}
  virtual std::vector<Entry> hess_structure() const = 0;
  virtual void hess(const double *x, double sigma, const double *lambda, double *v) const = 0;
};

// A model without rows of its own has the loose row x_0 + 10^6 >= 0, as the library takes no
// model without rows.
class Unconstrained : public Model {
 public:
  std::string row_types() const override { return "G"; }
  void emit_loose_row(Code *k) const {
    k->open();
    k->var(0), k->num(1e6), k->op(EP_PLUS);
    k->close();
  }
  void rows(const double *x, double *g) const override { g[0] = x[0] + 1e6; }
  std::vector<Entry> jac_structure() const override { return {{0, 0}}; }
  void jac(const double *, double *v) const override { v[0] = 1.0; }
};

// sum_i x_i^4 + x_i^2 - c_i x_i, the powers by products or (as the modelling language writes
// them) by the power operator
class SeparableSum : public Unconstrained {
 public:
  SeparableSum(int n, bool powers) : n_(n), powers_(powers) {}
  int vars() const override { return n_; }
  void start(double *x) const override { std::fill(x, x + n_, 1.0); }
  static double c(int i) { return 1.0 + i % 7; }
  void emit(Code *k) const override {
    k->open();
    for (int i = 0; i < n_; ++i) {
      if (powers_) {
        k->var(i), k->num(4), k->op(EP_POWER), k->var(i), k->num(2), k->op(EP_POWER);
      } else {
        k->var(i), k->var(i), k->op(EP_MULTIPLY), k->var(i), k->op(EP_MULTIPLY), k->var(i);
        k->op(EP_MULTIPLY), k->var(i), k->var(i), k->op(EP_MULTIPLY);
      }
      k->op(EP_PLUS);
      k->num(c(i)), k->var(i), k->op(EP_MULTIPLY), k->op(EP_MINUS);
      if (i > 0) k->op(EP_PLUS);
    }
    k->close();
    emit_loose_row(k);
  }
  double f(const double *x) const override {
    double s = 0;
    for (int i = 0; i < n_; ++i) s += std::pow(x[i], 4) + x[i] * x[i] - c(i) * x[i];
    return s;
  }
  void grad(const double *x, double *g) const override {
    for (int i = 0; i < n_; ++i) g[i] = 4 * std::pow(x[i], 3) + 2 * x[i] - c(i);
  }
  std::vector<Entry> hess_structure() const override {
    std::vector<Entry> e;
    for (int i = 0; i < n_; ++i) e.push_back({i, i});
    return e;
  }
  void hess(const double *x, double sigma, const double *, double *v) const override {
    for (int i = 0; i < n_; ++i) v[i] = sigma * (12 * x[i] * x[i] + 2);
  }

 private:
  int n_;
  bool powers_;
};

// min sum_i x_i^2 s.t. x_i x_{i+1} = 1
class ProductChain : public Model {
 public:
  explicit ProductChain(int n) : n_(n) {}
  int vars() const override { return n_; }
  std::string row_types() const override { return std::string(n_ - 1, 'E'); }
  void start(double *x) const override { std::fill(x, x + n_, 2.0); }
  void emit(Code *k) const override {
    k->open();
    for (int i = 0; i < n_; ++i) {
      k->var(i), k->var(i), k->op(EP_MULTIPLY);
      if (i > 0) k->op(EP_PLUS);
    }
    k->close();
    for (int i = 0; i + 1 < n_; ++i) {
      k->open();
      k->var(i), k->var(i + 1), k->op(EP_MULTIPLY), k->num(1.0), k->op(EP_MINUS);
      k->close();
    }
  }
  double f(const double *x) const override {
    double s = 0;
    for (int i = 0; i < n_; ++i) s += x[i] * x[i];
    return s;
  }
  void grad(const double *x, double *g) const override {
    for (int i = 0; i < n_; ++i) g[i] = 2 * x[i];
  }
  void rows(const double *x, double *g) const override {
    for (int i = 0; i + 1 < n_; ++i) g[i] = x[i] * x[i + 1] - 1;
  }
  std::vector<Entry> jac_structure() const override {
    std::vector<Entry> e;
    for (int i = 0; i + 1 < n_; ++i) e.push_back({i, i}), e.push_back({i, i + 1});
    return e;
  }
  void jac(const double *x, double *v) const override {
    for (int i = 0; i + 1 < n_; ++i) v[2 * i] = x[i + 1], v[2 * i + 1] = x[i];
  }
  std::vector<Entry> hess_structure() const override {
    std::vector<Entry> e;
    for (int i = 0; i < n_; ++i) e.push_back({i, i});
    for (int i = 0; i + 1 < n_; ++i) e.push_back({i + 1, i});
    return e;
  }
  void hess(const double *, double sigma, const double *lambda, double *v) const override {
    for (int i = 0; i < n_; ++i) v[i] = 2 * sigma;
    for (int i = 0; i + 1 < n_; ++i) v[n_ + i] = lambda[i];
  }

 private:
  int n_;
};

// sum_i 100 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2
class Rosenbrock : public Unconstrained {
 public:
  explicit Rosenbrock(int n) : n_(n - n % 2) {}
  int vars() const override { return n_; }
  void start(double *x) const override {
    for (int i = 0; i < n_; ++i) x[i] = i % 2 == 0 ? -1.2 : 1.0;
  }
  void emit(Code *k) const override {
    k->open();
    for (int i = 0; i < n_; i += 2) {
      k->num(100.0), k->var(i + 1), k->var(i), k->var(i), k->op(EP_MULTIPLY), k->op(EP_MINUS);
      k->op(EP_SQR), k->op(EP_MULTIPLY);
      k->num(1.0), k->var(i), k->op(EP_MINUS), k->op(EP_SQR), k->op(EP_PLUS);
      if (i > 0) k->op(EP_PLUS);
    }
    k->close();
    emit_loose_row(k);
  }
  double f(const double *x) const override {
    double s = 0;
    for (int i = 0; i < n_; i += 2)
      s += 100 * std::pow(x[i + 1] - x[i] * x[i], 2) + std::pow(1 - x[i], 2);
    return s;
  }
  void grad(const double *x, double *g) const override {
    for (int i = 0; i < n_; i += 2) {
      const double t = x[i + 1] - x[i] * x[i];
      g[i] = -400 * x[i] * t - 2 * (1 - x[i]);
      g[i + 1] = 200 * t;
    }
  }
  // Per pair: (x_i, x_i), (x_{i+1}, x_i), (x_{i+1}, x_{i+1}).
  std::vector<Entry> hess_structure() const override {
    std::vector<Entry> e;
    for (int i = 0; i < n_; i += 2)
      e.push_back({i, i}), e.push_back({i + 1, i}), e.push_back({i + 1, i + 1});
    return e;
  }
  void hess(const double *x, double sigma, const double *, double *v) const override {
    for (int i = 0; i < n_; i += 2) {
      v[3 * (i / 2)] = sigma * (1200 * x[i] * x[i] - 400 * x[i + 1] + 2);
      v[3 * (i / 2) + 1] = sigma * -400 * x[i];
      v[3 * (i / 2) + 2] = sigma * 200;
    }
  }

 private:
  int n_;
};

// The discretized optimal-control problem of the header.
class Control : public Model {
 public:
  explicit Control(int n) : n_(n) {}
  int x(int i) const { return i; }
  int y(int i) const { return n_ + 1 + i; }
  int u(int i) const { return 2 * (n_ + 1) + i; }
  double h() const { return 1.0 / n_; }
  int vars() const override { return 3 * n_ + 2; }
  std::string row_types() const override { return std::string(2 * n_, 'E'); }
  void bounds(double *lo, double *up) const override {
    Model::bounds(lo, up);
    lo[x(0)] = up[x(0)] = 1.0;
    lo[y(0)] = up[y(0)] = 0.0;
    for (int i = 0; i < n_; ++i) lo[u(i)] = -2, up[u(i)] = 2;
  }
  void start(double *v) const override {
    Model::start(v);
    for (int i = 0; i <= n_; ++i) v[x(i)] = 1.0;
  }
  void emit(Code *k) const override {
    k->open();
    k->var(y(n_));
    k->close();
    for (int i = 0; i < n_; ++i) {
      // x_{i+1} - x_i - h * (u_i - x_i * x_i * x_i)
      k->open();
      k->var(x(i + 1)), k->var(x(i)), k->op(EP_MINUS), k->num(h()), k->var(u(i));
      k->var(x(i)), k->var(x(i)), k->op(EP_MULTIPLY), k->var(x(i)), k->op(EP_MULTIPLY);
      k->op(EP_MINUS), k->op(EP_MULTIPLY), k->op(EP_MINUS);
      k->close();
      // y_{i+1} - y_i - h / 2 * (x_i * x_i + u_i * u_i)
      k->open();
      k->var(y(i + 1)), k->var(y(i)), k->op(EP_MINUS), k->num(0.5 * h());
      k->var(x(i)), k->var(x(i)), k->op(EP_MULTIPLY), k->var(u(i)), k->var(u(i));
      k->op(EP_MULTIPLY), k->op(EP_PLUS), k->op(EP_MULTIPLY), k->op(EP_MINUS);
      k->close();
    }
  }
  double f(const double *v) const override { return v[y(n_)]; }
  void grad(const double *, double *g) const override {
    std::fill(g, g + vars(), 0.0);
    g[y(n_)] = 1.0;
  }
  void rows(const double *v, double *g) const override {
    for (int i = 0; i < n_; ++i) {
      const double xi = v[x(i)], ui = v[u(i)];
      g[2 * i] = v[x(i + 1)] - xi - h() * (ui - xi * xi * xi);
      g[2 * i + 1] = v[y(i + 1)] - v[y(i)] - 0.5 * h() * (xi * xi + ui * ui);
    }
  }
  std::vector<Entry> jac_structure() const override {
    std::vector<Entry> e;
    for (int i = 0; i < n_; ++i) {
      const int r = 2 * i;
      e.insert(e.end(), {{r, x(i + 1)}, {r, x(i)}, {r, u(i)}});
      e.insert(e.end(), {{r + 1, y(i + 1)}, {r + 1, y(i)}, {r + 1, x(i)}, {r + 1, u(i)}});
    }
    return e;
  }
  void jac(const double *v, double *j) const override {
    int k = 0;
    for (int i = 0; i < n_; ++i) {
      const double xi = v[x(i)];
      j[k++] = 1.0, j[k++] = -1.0 + 3 * h() * xi * xi, j[k++] = -h();
      j[k++] = 1.0, j[k++] = -1.0, j[k++] = -h() * xi, j[k++] = -h() * v[u(i)];
    }
  }
  std::vector<Entry> hess_structure() const override {
    std::vector<Entry> e;
    for (int i = 0; i < n_; ++i) e.push_back({x(i), x(i)}), e.push_back({u(i), u(i)});
    return e;
  }
  void hess(const double *v, double, const double *lambda, double *out) const override {
    for (int i = 0; i < n_; ++i) {
      const double lx = lambda[2 * i], ly = lambda[2 * i + 1];
      out[2 * i] = lx * 6 * h() * v[x(i)] - ly * h();
      out[2 * i + 1] = -ly * h();
    }
  }

 private:
  int n_;
};

// A quadratic objective c0 + sum b_i x_i + sum c x_i x_j over rows a0 + sum a_j x_j >= 0 (the
// Hock-Schittkowski problems 21, 35 and 76).
class QuadraticHs : public Model {
 public:
  struct Term {
    int i, j;
    double c;
  };
  struct Row {
    double a0;
    std::vector<double> a;
  };
  QuadraticHs(int n, double c0, std::vector<double> b, std::vector<Term> q, std::vector<Row> rows,
              std::vector<double> lo, std::vector<double> up, double start)
      : n_(n),
        c0_(c0),
        b_(std::move(b)),
        q_(std::move(q)),
        rows_(std::move(rows)),
        lo_(std::move(lo)),
        up_(std::move(up)),
        start_(start) {}
  int vars() const override { return n_; }
  std::string row_types() const override { return std::string(rows_.size(), 'G'); }
  void bounds(double *lo, double *up) const override {
    std::copy(lo_.begin(), lo_.end(), lo), std::copy(up_.begin(), up_.end(), up);
  }
  void start(double *x) const override { std::fill(x, x + n_, start_); }
  void emit(Code *k) const override {
    k->open();
    k->num(c0_);
    for (int i = 0; i < n_; ++i)
      if (b_[i] != 0) k->num(b_[i]), k->var(i), k->op(EP_MULTIPLY), k->op(EP_PLUS);
    for (const Term &t : q_) {
      k->num(t.c), k->var(t.i), k->var(t.j), k->op(EP_MULTIPLY), k->op(EP_MULTIPLY);
      k->op(EP_PLUS);
    }
    k->close();
    for (const Row &r : rows_) {
      k->open();
      k->num(r.a0);
      for (int j = 0; j < n_; ++j)
        if (r.a[j] != 0) k->num(r.a[j]), k->var(j), k->op(EP_MULTIPLY), k->op(EP_PLUS);
      k->close();
    }
  }
  double f(const double *x) const override {
    double s = c0_;
    for (int i = 0; i < n_; ++i) s += b_[i] * x[i];
    for (const Term &t : q_) s += t.c * x[t.i] * x[t.j];
    return s;
  }
  void grad(const double *x, double *g) const override {
    std::copy(b_.begin(), b_.end(), g);
    for (const Term &t : q_) g[t.i] += t.c * x[t.j], g[t.j] += t.c * x[t.i];
  }
  void rows(const double *x, double *g) const override {
    for (size_t r = 0; r < rows_.size(); ++r) {
      g[r] = rows_[r].a0;
      for (int j = 0; j < n_; ++j) g[r] += rows_[r].a[j] * x[j];
    }
  }
  std::vector<Entry> jac_structure() const override {
    std::vector<Entry> e;
    for (size_t r = 0; r < rows_.size(); ++r)
      for (int j = 0; j < n_; ++j) e.push_back({static_cast<int>(r), j});
    return e;
  }
  void jac(const double *, double *v) const override {
    for (const Row &r : rows_) v = std::copy(r.a.begin(), r.a.end(), v);
  }
  // One entry per term, (max, min) of its pair: Ipopt adds entries that repeat.
  std::vector<Entry> hess_structure() const override {
    std::vector<Entry> e;
    for (const Term &t : q_) e.push_back({std::max(t.i, t.j), std::min(t.i, t.j)});
    return e;
  }
  void hess(const double *, double sigma, const double *, double *v) const override {
    for (size_t k = 0; k < q_.size(); ++k) v[k] = sigma * q_[k].c * (q_[k].i == q_[k].j ? 2 : 1);
  }

 private:
  int n_;
  double c0_;
  std::vector<double> b_;
  std::vector<Term> q_;
  std::vector<Row> rows_;
  std::vector<double> lo_, up_;
  double start_;
};

// min 0.01 x1^2 + x2^2 - 100 s.t. 10 x1 - x2 >= 10, 2 <= x1 <= 50, -50 <= x2 <= 50
std::unique_ptr<Model> hs21() {
  return std::make_unique<QuadraticHs>(2, -100.0, std::vector<double>{0, 0},
                                       std::vector<QuadraticHs::Term>{{0, 0, 0.01}, {1, 1, 1.0}},
                                       std::vector<QuadraticHs::Row>{{-10, {10, -1}}},
                                       std::vector<double>{2, -50}, std::vector<double>{50, 50},
                                       -1.0);
}

// min 9 - 8 x1 - 6 x2 - 4 x3 + 2 x1^2 + 2 x2^2 + x3^2 + 2 x1 x2 + 2 x1 x3
// s.t. x1 + x2 + 2 x3 <= 3, x >= 0
std::unique_ptr<Model> hs35() {
  return std::make_unique<QuadraticHs>(
      3, 9.0, std::vector<double>{-8, -6, -4},
      std::vector<QuadraticHs::Term>{{0, 0, 2}, {1, 1, 2}, {2, 2, 1}, {0, 1, 2}, {0, 2, 2}},
      std::vector<QuadraticHs::Row>{{3, {-1, -1, -2}}}, std::vector<double>(3, 0.0),
      std::vector<double>(3, kInf), 0.5);
}

// min x1^2 + 0.5 x2^2 + x3^2 + 0.5 x4^2 - x1 x3 + x3 x4 - x1 - 3 x2 + x3 - x4
// s.t. x1 + 2 x2 + x3 + x4 <= 5, 3 x1 + x2 + 2 x3 - x4 <= 4, x2 + 4 x3 >= 1.5, x >= 0
std::unique_ptr<Model> hs76() {
  return std::make_unique<QuadraticHs>(
      4, 0.0, std::vector<double>{-1, -3, 1, -1},
      std::vector<QuadraticHs::Term>{
          {0, 0, 1}, {1, 1, 0.5}, {2, 2, 1}, {3, 3, 0.5}, {0, 2, -1}, {2, 3, 1}},
      std::vector<QuadraticHs::Row>{
          {5, {-1, -2, -1, -1}}, {4, {-3, -1, -2, 1}}, {-1.5, {0, 1, 4, 0}}},
      std::vector<double>(4, 0.0), std::vector<double>(4, kInf), 0.5);
}

// min x1 x4 (x1 + x2 + x3) + x3 s.t. x1 x2 x3 x4 >= 25, sum x_i^2 = 40, 1 <= x <= 5
class Hs71 : public Model {
 public:
  int vars() const override { return 4; }
  std::string row_types() const override { return "GE"; }
  void bounds(double *lo, double *up) const override {
    std::fill(lo, lo + 4, 1.0), std::fill(up, up + 4, 5.0);
  }
  void start(double *x) const override { x[0] = 1, x[1] = 5, x[2] = 5, x[3] = 1; }
  void emit(Code *k) const override {
    k->open();
    k->var(0), k->var(3), k->op(EP_MULTIPLY), k->var(0), k->var(1), k->op(EP_PLUS), k->var(2);
    k->op(EP_PLUS), k->op(EP_MULTIPLY), k->var(2), k->op(EP_PLUS);
    k->close();
    k->open();
    k->var(0), k->var(1), k->op(EP_MULTIPLY), k->var(2), k->op(EP_MULTIPLY), k->var(3);
    k->op(EP_MULTIPLY), k->num(25), k->op(EP_MINUS);
    k->close();
    k->open();
    for (int i = 0; i < 4; ++i) {
      k->var(i), k->op(EP_SQR);
      if (i > 0) k->op(EP_PLUS);
    }
    k->num(40), k->op(EP_MINUS);
    k->close();
  }
  double f(const double *x) const override { return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]; }
  void grad(const double *x, double *g) const override {
    g[0] = x[0] * x[3] + x[3] * (x[0] + x[1] + x[2]);
    g[1] = x[0] * x[3];
    g[2] = x[0] * x[3] + 1;
    g[3] = x[0] * (x[0] + x[1] + x[2]);
  }
  void rows(const double *x, double *g) const override {
    g[0] = x[0] * x[1] * x[2] * x[3] - 25;
    g[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40;
  }
  std::vector<Entry> jac_structure() const override {
    std::vector<Entry> e;
    for (int r = 0; r < 2; ++r)
      for (int j = 0; j < 4; ++j) e.push_back({r, j});
    return e;
  }
  void jac(const double *x, double *v) const override {
    v[0] = x[1] * x[2] * x[3], v[1] = x[0] * x[2] * x[3];
    v[2] = x[0] * x[1] * x[3], v[3] = x[0] * x[1] * x[2];
    for (int j = 0; j < 4; ++j) v[4 + j] = 2 * x[j];
  }
  std::vector<Entry> hess_structure() const override {
    std::vector<Entry> e;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j <= i; ++j) e.push_back({i, j});
    return e;
  }
  void hess(const double *x, double s, const double *l, double *v) const override {
    v[0] = s * 2 * x[3] + l[1] * 2;                            // (0,0)
    v[1] = s * x[3] + l[0] * x[2] * x[3];                      // (1,0)
    v[2] = l[1] * 2;                                           // (1,1)
    v[3] = s * x[3] + l[0] * x[1] * x[3];                      // (2,0)
    v[4] = l[0] * x[0] * x[3];                                 // (2,1)
    v[5] = l[1] * 2;                                           // (2,2)
    v[6] = s * (2 * x[0] + x[1] + x[2]) + l[0] * x[1] * x[2];  // (3,0)
    v[7] = s * x[0] + l[0] * x[0] * x[2];                      // (3,1)
    v[8] = s * x[0] + l[0] * x[0] * x[1];                      // (3,2)
    v[9] = l[1] * 2;                                           // (3,3)
  }
};

// min (x1-10)^2 + 5 (x2-12)^2 + x3^4 + 3 (x4-11)^2 + 10 x5^6 + 7 x6^2 + x7^4 - 4 x6 x7 - 10 x6
// - 8 x7 s.t. four rows >= 0.
class Hs100 : public Model {
 public:
  int vars() const override { return 7; }
  std::string row_types() const override { return "GGGG"; }
  void start(double *x) const override {
    const double s[7] = {1, 2, 0, 4, 0, 1, 1};
    std::copy(s, s + 7, x);
  }
  // c * (x_j - a)^p with p 2, 4 or 6 by squaring.
  static void power_term(Code *k, double c, int j, double a, int p) {
    k->num(c), k->var(j);
    if (a != 0.0) k->num(a), k->op(EP_MINUS);
    k->op(EP_SQR);
    if (p >= 4) {
      if (p == 4) k->op(EP_SQR);
      if (p == 6)
        k->var(j), k->op(EP_SQR), k->var(j), k->op(EP_SQR), k->op(EP_MULTIPLY), k->op(EP_MULTIPLY);
    }
    k->op(EP_MULTIPLY);
  }
  void emit(Code *k) const override {
    k->open();
    power_term(k, 1, 0, 10, 2), power_term(k, 5, 1, 12, 2), k->op(EP_PLUS);
    power_term(k, 1, 2, 0, 4), k->op(EP_PLUS), power_term(k, 3, 3, 11, 2), k->op(EP_PLUS);
    power_term(k, 10, 4, 0, 6), k->op(EP_PLUS), power_term(k, 7, 5, 0, 2), k->op(EP_PLUS);
    power_term(k, 1, 6, 0, 4), k->op(EP_PLUS);
    k->num(4), k->var(5), k->op(EP_MULTIPLY), k->var(6), k->op(EP_MULTIPLY), k->op(EP_MINUS);
    k->num(10), k->var(5), k->op(EP_MULTIPLY), k->op(EP_MINUS);
    k->num(8), k->var(6), k->op(EP_MULTIPLY), k->op(EP_MINUS);
    k->close();
    // 127 - 2 x1^2 - 3 x2^4 - x3 - 4 x4^2 - 5 x5
    k->open();
    k->num(127), power_term(k, 2, 0, 0, 2), k->op(EP_MINUS), power_term(k, 3, 1, 0, 4);
    k->op(EP_MINUS), k->var(2), k->op(EP_MINUS), power_term(k, 4, 3, 0, 2), k->op(EP_MINUS);
    k->num(5), k->var(4), k->op(EP_MULTIPLY), k->op(EP_MINUS);
    k->close();
    // 282 - 7 x1 - 3 x2 - 10 x3^2 - x4 + x5
    k->open();
    k->num(282), k->num(7), k->var(0), k->op(EP_MULTIPLY), k->op(EP_MINUS), k->num(3), k->var(1);
    k->op(EP_MULTIPLY), k->op(EP_MINUS), power_term(k, 10, 2, 0, 2), k->op(EP_MINUS), k->var(3);
    k->op(EP_MINUS), k->var(4), k->op(EP_PLUS);
    k->close();
    // 196 - 23 x1 - x2^2 - 6 x6^2 + 8 x7
    k->open();
    k->num(196), k->num(23), k->var(0), k->op(EP_MULTIPLY), k->op(EP_MINUS);
    power_term(k, 1, 1, 0, 2), k->op(EP_MINUS), power_term(k, 6, 5, 0, 2), k->op(EP_MINUS);
    k->num(8), k->var(6), k->op(EP_MULTIPLY), k->op(EP_PLUS);
    k->close();
    // -4 x1^2 - x2^2 + 3 x1 x2 - 2 x3^2 - 5 x6 + 11 x7
    k->open();
    k->num(3), k->var(0), k->op(EP_MULTIPLY), k->var(1), k->op(EP_MULTIPLY);
    power_term(k, 4, 0, 0, 2), k->op(EP_MINUS), power_term(k, 1, 1, 0, 2), k->op(EP_MINUS);
    power_term(k, 2, 2, 0, 2), k->op(EP_MINUS), k->num(5), k->var(5), k->op(EP_MULTIPLY);
    k->op(EP_MINUS), k->num(11), k->var(6), k->op(EP_MULTIPLY), k->op(EP_PLUS);
    k->close();
  }
  double f(const double *x) const override {
    return std::pow(x[0] - 10, 2) + 5 * std::pow(x[1] - 12, 2) + std::pow(x[2], 4) +
           3 * std::pow(x[3] - 11, 2) + 10 * std::pow(x[4], 6) + 7 * x[5] * x[5] +
           std::pow(x[6], 4) - 4 * x[5] * x[6] - 10 * x[5] - 8 * x[6];
  }
  void grad(const double *x, double *g) const override {
    g[0] = 2 * (x[0] - 10), g[1] = 10 * (x[1] - 12), g[2] = 4 * std::pow(x[2], 3);
    g[3] = 6 * (x[3] - 11), g[4] = 60 * std::pow(x[4], 5);
    g[5] = 14 * x[5] - 4 * x[6] - 10, g[6] = 4 * std::pow(x[6], 3) - 4 * x[5] - 8;
  }
  void rows(const double *x, double *g) const override {
    g[0] = 127 - 2 * x[0] * x[0] - 3 * std::pow(x[1], 4) - x[2] - 4 * x[3] * x[3] - 5 * x[4];
    g[1] = 282 - 7 * x[0] - 3 * x[1] - 10 * x[2] * x[2] - x[3] + x[4];
    g[2] = 196 - 23 * x[0] - x[1] * x[1] - 6 * x[5] * x[5] + 8 * x[6];
    g[3] =
        -4 * x[0] * x[0] - x[1] * x[1] + 3 * x[0] * x[1] - 2 * x[2] * x[2] - 5 * x[5] + 11 * x[6];
  }
  std::vector<Entry> jac_structure() const override {
    return {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4},
            {2, 0}, {2, 1}, {2, 5}, {2, 6}, {3, 0}, {3, 1}, {3, 2}, {3, 5}, {3, 6}};
  }
  void jac(const double *x, double *v) const override {
    const double j[19] = {-4 * x[0],
                          -12 * std::pow(x[1], 3),
                          -1,
                          -8 * x[3],
                          -5,
                          -7,
                          -3,
                          -20 * x[2],
                          -1,
                          1,
                          -23,
                          -2 * x[1],
                          -12 * x[5],
                          8,
                          -8 * x[0] + 3 * x[1],
                          -2 * x[1] + 3 * x[0],
                          -4 * x[2],
                          -5,
                          11};
    std::copy(j, j + 19, v);
  }
  std::vector<Entry> hess_structure() const override {
    std::vector<Entry> e;
    for (int i = 0; i < 7; ++i) e.push_back({i, i});
    e.push_back({1, 0});
    e.push_back({6, 5});
    return e;
  }
  void hess(const double *x, double s, const double *l, double *v) const override {
    v[0] = s * 2 + l[0] * -4 + l[2] * 0 + l[3] * -8;
    v[1] = s * 10 + l[0] * -36 * x[1] * x[1] + l[2] * -2 + l[3] * -2;
    v[2] = s * 12 * x[2] * x[2] + l[1] * -20 + l[3] * -4;
    v[3] = s * 6 + l[0] * -8;
    v[4] = s * 300 * std::pow(x[4], 4);
    v[5] = s * 14 + l[2] * -12;
    v[6] = s * 12 * x[6] * x[6];
    v[7] = l[3] * 3;
    v[8] = s * -4;
  }
};

struct RunResult {
  bool ok = false;
  double objective = 0;
  int iterations = 0;
  double seconds = 0;
};

// ---- The library, through instruction lists --------------------------------------------------

RunResult solve_with_library(const Model &m) {
  Code code;
  m.emit(&code);
  const int n = m.vars();
  const std::string types = m.row_types();
  const int rows = static_cast<int>(types.size());
  std::vector<double> lower(n), upper(n), start(n);
  m.bounds(lower.data(), upper.data());
  m.start(start.data());
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  int sense = 1;
  RunResult r;
  const double t0 = thread_seconds();
  // The settings come first, as a program that knows them would give them: a load that knows
  // exact second derivatives are wanted makes their pattern with its own analysis.
  int rc = ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2);
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1);
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_NLP_MAXLOCALSEARCH, 1);
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, 0);
  if (rc == 0)
    rc =
        ZKloadNLPCode(model, rows, 1, n, static_cast<int>(code.numbers.size()), &sense,
                      types.data(), nullptr, code.words.data(), static_cast<int>(code.words.size()),
                      nullptr, code.numbers.data(), start.data(), &code.begin[0], &code.len[0],
                      code.begin.data() + 1, code.len.data() + 1, lower.data(), upper.data());
  int status = 0;
  if (rc == 0) rc = ZKoptimize(model, 0, &status);
  r.seconds = thread_seconds() - t0;
  r.ok = rc == 0 && (status == 8 || status == 1);
  if (model->lp_solution) {
    r.objective = model->lp_solution->pobj;
    r.iterations = static_cast<int>(model->lp_solution->nlp_iters);
  }
  ZKdeleteEnv(&env);
  return r;
}

// ---- Standalone Ipopt with hand-written derivatives -------------------------------------------

class ModelTnlp : public Ipopt::TNLP {
 public:
  explicit ModelTnlp(const Model &m)
      : m_(m), types_(m.row_types()), jac_(m.jac_structure()), hess_(m.hess_structure()) {}
  using Index = Ipopt::Index;
  using Number = Ipopt::Number;

  bool get_nlp_info(Index &n, Index &m, Index &nnz_jac, Index &nnz_h,
                    IndexStyleEnum &style) override {
    n = m_.vars();
    m = static_cast<Index>(types_.size());
    nnz_jac = static_cast<Index>(jac_.size());
    nnz_h = static_cast<Index>(hess_.size());
    style = C_STYLE;
    return true;
  }
  bool get_bounds_info(Index n, Number *x_l, Number *x_u, Index m, Number *g_l,
                       Number *g_u) override {
    m_.bounds(x_l, x_u);
    for (Index j = 0; j < n; ++j) {
      if (x_l[j] <= -kInf) x_l[j] = -1e20;
      if (x_u[j] >= kInf) x_u[j] = 1e20;
    }
    for (Index i = 0; i < m; ++i) {
      g_l[i] = types_[i] == 'L' ? -1e20 : 0.0;
      g_u[i] = types_[i] == 'G' ? 1e20 : 0.0;
    }
    return true;
  }
  bool get_starting_point(Index, bool, Number *x, bool, Number *, Number *, Index, bool,
                          Number *) override {
    m_.start(x);
    return true;
  }
  bool eval_f(Index, const Number *x, bool, Number &f) override {
    f = m_.f(x);
    return true;
  }
  bool eval_grad_f(Index, const Number *x, bool, Number *g) override {
    m_.grad(x, g);
    return true;
  }
  bool eval_g(Index, const Number *x, bool, Index, Number *g) override {
    m_.rows(x, g);
    return true;
  }
  bool eval_jac_g(Index, const Number *x, bool, Index, Index, Index *row, Index *col,
                  Number *v) override {
    if (v) {
      m_.jac(x, v);
      return true;
    }
    for (size_t k = 0; k < jac_.size(); ++k) row[k] = jac_[k].row, col[k] = jac_[k].col;
    return true;
  }
  bool eval_h(Index, const Number *x, bool, Number sigma, Index, const Number *lambda, bool, Index,
              Index *row, Index *col, Number *v) override {
    if (v) {
      m_.hess(x, sigma, lambda, v);
      return true;
    }
    for (size_t k = 0; k < hess_.size(); ++k) row[k] = hess_[k].row, col[k] = hess_[k].col;
    return true;
  }
  bool intermediate_callback(Ipopt::AlgorithmMode, Index iter, Number, Number, Number, Number,
                             Number, Number, Number, Number, Index, const Ipopt::IpoptData *,
                             Ipopt::IpoptCalculatedQuantities *) override {
    iterations = iter;
    return true;
  }
  void finalize_solution(Ipopt::SolverReturn, Index, const Number *, const Number *, const Number *,
                         Index, const Number *, const Number *, Number obj,
                         const Ipopt::IpoptData *, Ipopt::IpoptCalculatedQuantities *) override {
    objective = obj;
  }

  int iterations = 0;
  double objective = 0;

 private:
  const Model &m_;
  std::string types_;
  std::vector<Entry> jac_, hess_;
};

// The application is made, set up and released inside the timed span, as the library's solve
// makes and releases its own: a standalone program pays for both.
RunResult solve_with_ipopt(const Model &m) {
  RunResult r;
  const double t0 = thread_seconds();
  {
    Ipopt::SmartPtr<Ipopt::IpoptApplication> app = new Ipopt::IpoptApplication(false);
    app->Options()->SetStringValue("sb", "yes");
    app->Options()->SetIntegerValue("print_level", 0);
    // The tolerances the library's solver hands over by default.
    app->Options()->SetNumericValue("tol", 1e-7);
    app->Options()->SetNumericValue("constr_viol_tol", 1e-6);
    app->Options()->SetNumericValue("dual_inf_tol", 1e-7);
    std::istringstream no_file;
    if (app->Initialize(no_file) != Ipopt::Solve_Succeeded) return r;
    Ipopt::SmartPtr<ModelTnlp> tnlp = new ModelTnlp(m);
    const Ipopt::ApplicationReturnStatus status = app->OptimizeTNLP(GetRawPtr(tnlp));
    r.ok = status == Ipopt::Solve_Succeeded;
    r.objective = tnlp->objective;
    r.iterations = tnlp->iterations;
  }
  r.seconds = thread_seconds() - t0;
  return r;
}

std::unique_ptr<Model> make_model(const std::string &name, int n) {
  if (name == "sum") return std::make_unique<SeparableSum>(n, false);
  if (name == "sumpow") return std::make_unique<SeparableSum>(n, true);
  if (name == "products") return std::make_unique<ProductChain>(n);
  if (name == "rosen") return std::make_unique<Rosenbrock>(n);
  if (name == "control") return std::make_unique<Control>(std::max(1, (n - 2) / 3));
  if (name == "hs21") return hs21();
  if (name == "hs35") return hs35();
  if (name == "hs71") return std::make_unique<Hs71>();
  if (name == "hs76") return hs76();
  if (name == "hs100") return std::make_unique<Hs100>();
  return nullptr;
}

// Each side solves a model this many times, in turn, and keeps its fastest run: on a shared
// machine a single run's time varies by a factor of two.
constexpr int kRuns = 3;

RunResult fastest(const RunResult &a, const RunResult &b) {
  return b.seconds < a.seconds ? b : a;
}

void run(const std::string &name, const Model &m) {
  RunResult ours = solve_with_library(m);
  RunResult ipopt = solve_with_ipopt(m);
  for (int k = 1; k < kRuns; ++k) {
    ours = fastest(ours, solve_with_library(m));
    ipopt = fastest(ipopt, solve_with_ipopt(m));
  }
  const double ours_per = ours.seconds / std::max(1, ours.iterations);
  const double ipopt_per = ipopt.seconds / std::max(1, ipopt.iterations);
  std::printf("%-9s %7d | %6d %8.3f %10.5f | %6d %8.3f %10.5f | %7.2f %.8g %.8g%s\n", name.c_str(),
              m.vars(), ours.iterations, ours.seconds, ours_per, ipopt.iterations, ipopt.seconds,
              ipopt_per, ours_per / ipopt_per, ours.objective, ipopt.objective,
              ours.ok && ipopt.ok ? "" : "  (a solve failed)");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  openblas_set_num_threads(1);
  std::vector<std::string> names;
  std::vector<int> sizes;
  for (int k = 1; k < argc; ++k) {
    const int n = std::atoi(argv[k]);
    if (n > 0)
      sizes.push_back(n);
    else
      names.push_back(argv[k]);
  }
  if (names.empty())
    names = {"sum",  "sumpow", "products", "rosen", "control",
             "hs21", "hs35",   "hs71",     "hs76",  "hs100"};
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  // The library opens its solver module (Ipopt, MUMPS and their dependencies) on its first
  // solve; a solve before the table keeps that out of the first row's time.
  solve_with_library(*make_model("hs71", 4));
  std::printf("%-9s %7s | %6s %8s %10s | %6s %8s %10s | %7s %s\n", "model", "vars", "iters",
              "time(s)", "s/iter", "iters", "time(s)", "s/iter", "ratio", "objectives");
  for (const std::string &name : names) {
    const bool fixed_size = name.rfind("hs", 0) == 0;
    for (const int n : sizes) {
      const std::unique_ptr<Model> m = make_model(name, n);
      if (!m) {
        std::fprintf(stderr, "unknown model %s\n", name.c_str());
        return 1;
      }
      run(name, *m);
      if (fixed_size) break;
    }
  }
  return 0;
}
