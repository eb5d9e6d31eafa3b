// A discretized optimal-control problem solved by the library's local nonlinear solver (model
// loaded as instruction lists, first derivatives by forward passes (ZK_IPARAM_NLP_AUTODERIV 1:
// the gradient tape fills a dense gradient per row, quadratic in the size here), second
// derivatives by the library's Hessian routine) and by standalone Ipopt with hand-written
// derivatives of the same model. Reported: iterations to the optimum, total time and time per
// iteration of each, and the ratio of the times per iteration (goal: at most 1.2).
//
// The model, with N steps of h = 1 / N, states x_0..x_N, costs y_0..y_N and controls
// u_0..u_{N-1} (3N + 2 variables, 2N rows):
//   min y_N
//   x_{i+1} - x_i - h (u_i - x_i^3) = 0
//   y_{i+1} - y_i - h (x_i^2 + u_i^2) / 2 = 0
//   x_0 = 1, y_0 = 0 (fixed), -2 <= u_i <= 2.
//
// Run: build/bench/nlp_vs_ipopt [N ...] (default 3333 and 33333: about 10^4 and 10^5
// variables). The library's solve runs first and leaves OpenBLAS single-threaded for the
// process, so both sides factorize under the same BLAS settings.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "IpIpoptApplication.hpp"
#include "IpTNLP.hpp"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Layout {
  int n;  // steps
  int x(int i) const { return i; }
  int y(int i) const { return n + 1 + i; }
  int u(int i) const { return 2 * (n + 1) + i; }
  int vars() const { return 3 * n + 2; }
  int rows() const { return 2 * n; }
  double h() const { return 1.0 / n; }
};

struct RunResult {
  bool ok = false;
  double objective = 0;
  int iterations = 0;
  double seconds = 0;
};

// ---- The library, through instruction lists --------------------------------------------------

RunResult solve_with_library(const Layout &l) {
  std::vector<int> code;
  std::vector<double> numbers = {l.h(), 0.5 * l.h()};  // 0: h, 1: h / 2
  const auto var = [&](int j) { code.insert(code.end(), {EP_PUSH_VAR, j}); };
  const auto num = [&](int k) { code.insert(code.end(), {EP_PUSH_NUM, k}); };
  std::vector<int> con_begin, con_len;
  const int obj_begin = 0;
  var(l.y(l.n));
  const int obj_len = static_cast<int>(code.size());
  for (int i = 0; i < l.n; ++i) {
    // x_{i+1} - x_i - h * (u_i - x_i * x_i * x_i)
    con_begin.push_back(static_cast<int>(code.size()));
    var(l.x(i + 1));
    var(l.x(i));
    code.push_back(EP_MINUS);
    num(0);
    var(l.u(i));
    var(l.x(i));
    var(l.x(i));
    code.push_back(EP_MULTIPLY);
    var(l.x(i));
    code.push_back(EP_MULTIPLY);
    code.push_back(EP_MINUS);
    code.push_back(EP_MULTIPLY);
    code.push_back(EP_MINUS);
    con_len.push_back(static_cast<int>(code.size()) - con_begin.back());
    // y_{i+1} - y_i - h / 2 * (x_i * x_i + u_i * u_i)
    con_begin.push_back(static_cast<int>(code.size()));
    var(l.y(i + 1));
    var(l.y(i));
    code.push_back(EP_MINUS);
    num(1);
    var(l.x(i));
    var(l.x(i));
    code.push_back(EP_MULTIPLY);
    var(l.u(i));
    var(l.u(i));
    code.push_back(EP_MULTIPLY);
    code.push_back(EP_PLUS);
    code.push_back(EP_MULTIPLY);
    code.push_back(EP_MINUS);
    con_len.push_back(static_cast<int>(code.size()) - con_begin.back());
  }
  std::vector<double> lower(l.vars(), -1e30), upper(l.vars(), 1e30), start(l.vars(), 0.0);
  lower[l.x(0)] = upper[l.x(0)] = 1.0;
  lower[l.y(0)] = upper[l.y(0)] = 0.0;
  for (int i = 0; i < l.n; ++i) {
    lower[l.u(i)] = -2;
    upper[l.u(i)] = 2;
  }
  for (int i = 0; i <= l.n; ++i) start[l.x(i)] = 1.0;
  const std::string types(l.rows(), 'E');
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  int sense = 1;
  RunResult r;
  const Clock::time_point t0 = Clock::now();
  int rc = ZKloadNLPCode(model, l.rows(), 1, l.vars(), static_cast<int>(numbers.size()), &sense,
                         types.data(), nullptr, code.data(), static_cast<int>(code.size()), nullptr,
                         numbers.data(), start.data(), &obj_begin, &obj_len, con_begin.data(),
                         con_len.data(), lower.data(), upper.data());
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 1);
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1);
  int status = 0;
  if (rc == 0) rc = ZKoptimize(model, 0, &status);
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.ok = rc == 0 && status == 8;
  if (model->lp_solution) {
    r.objective = model->lp_solution->pobj;
    r.iterations = static_cast<int>(model->lp_solution->nlp_iters);
  }
  ZKdeleteEnv(&env);
  return r;
}

// ---- Standalone Ipopt with hand-written derivatives -------------------------------------------

class ControlTnlp : public Ipopt::TNLP {
 public:
  explicit ControlTnlp(const Layout &l) : l_(l) {}
  using Index = Ipopt::Index;
  using Number = Ipopt::Number;

  bool get_nlp_info(Index &n, Index &m, Index &nnz_jac, Index &nnz_h,
                    IndexStyleEnum &style) override {
    n = l_.vars();
    m = l_.rows();
    nnz_jac = 7 * l_.n;  // per step: 3 entries in the state row, 4 in the cost row
    nnz_h = 2 * l_.n;    // diagonal in x_i and u_i
    style = C_STYLE;
    return true;
  }
  bool get_bounds_info(Index n, Number *x_l, Number *x_u, Index m, Number *g_l,
                       Number *g_u) override {
    for (Index j = 0; j < n; ++j) {
      x_l[j] = -1e20;
      x_u[j] = 1e20;
    }
    x_l[l_.x(0)] = x_u[l_.x(0)] = 1.0;
    x_l[l_.y(0)] = x_u[l_.y(0)] = 0.0;
    for (int i = 0; i < l_.n; ++i) {
      x_l[l_.u(i)] = -2;
      x_u[l_.u(i)] = 2;
    }
    for (Index i = 0; i < m; ++i) g_l[i] = g_u[i] = 0.0;
    return true;
  }
  bool get_starting_point(Index n, bool, Number *x, bool, Number *, Number *, Index, bool,
                          Number *) override {
    for (Index j = 0; j < n; ++j) x[j] = 0.0;
    for (int i = 0; i <= l_.n; ++i) x[l_.x(i)] = 1.0;
    return true;
  }
  bool eval_f(Index, const Number *x, bool, Number &f) override {
    f = x[l_.y(l_.n)];
    return true;
  }
  bool eval_grad_f(Index n, const Number *, bool, Number *g) override {
    for (Index j = 0; j < n; ++j) g[j] = 0.0;
    g[l_.y(l_.n)] = 1.0;
    return true;
  }
  bool eval_g(Index, const Number *x, bool, Index, Number *g) override {
    const double h = l_.h();
    for (int i = 0; i < l_.n; ++i) {
      const double xi = x[l_.x(i)], ui = x[l_.u(i)];
      g[2 * i] = x[l_.x(i + 1)] - xi - h * (ui - xi * xi * xi);
      g[2 * i + 1] = x[l_.y(i + 1)] - x[l_.y(i)] - 0.5 * h * (xi * xi + ui * ui);
    }
    return true;
  }
  bool eval_jac_g(Index, const Number *x, bool, Index, Index, Index *row, Index *col,
                  Number *v) override {
    const double h = l_.h();
    int k = 0;
    for (int i = 0; i < l_.n; ++i) {
      const int r = 2 * i;
      if (v == nullptr) {
        const int cols[7] = {l_.x(i + 1), l_.x(i), l_.u(i), l_.y(i + 1), l_.y(i), l_.x(i), l_.u(i)};
        const int rows[7] = {r, r, r, r + 1, r + 1, r + 1, r + 1};
        for (int t = 0; t < 7; ++t, ++k) {
          row[k] = rows[t];
          col[k] = cols[t];
        }
      } else {
        const double xi = x[l_.x(i)];
        v[k++] = 1.0;
        v[k++] = -1.0 + 3 * h * xi * xi;
        v[k++] = -h;
        v[k++] = 1.0;
        v[k++] = -1.0;
        v[k++] = -h * xi;
        v[k++] = -h * x[l_.u(i)];
      }
    }
    return true;
  }
  bool eval_h(Index, const Number *x, bool, Number, Index, const Number *lambda, bool, Index,
              Index *row, Index *col, Number *v) override {
    const double h = l_.h();
    for (int i = 0; i < l_.n; ++i) {
      if (v == nullptr) {
        row[2 * i] = col[2 * i] = l_.x(i);
        row[2 * i + 1] = col[2 * i + 1] = l_.u(i);
      } else {
        const double lx = lambda[2 * i], ly = lambda[2 * i + 1];
        v[2 * i] = lx * 6 * h * x[l_.x(i)] - ly * h;
        v[2 * i + 1] = -ly * h;
      }
    }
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
  Layout l_;
};

RunResult solve_with_ipopt(const Layout &l) {
  Ipopt::SmartPtr<Ipopt::IpoptApplication> app = new Ipopt::IpoptApplication(false);
  app->Options()->SetStringValue("sb", "yes");
  app->Options()->SetIntegerValue("print_level", 0);
  // The tolerances the library's solver hands over by default.
  app->Options()->SetNumericValue("tol", 1e-7);
  app->Options()->SetNumericValue("constr_viol_tol", 1e-6);
  app->Options()->SetNumericValue("dual_inf_tol", 1e-7);
  std::istringstream no_file;
  RunResult r;
  const Clock::time_point t0 = Clock::now();
  if (app->Initialize(no_file) != Ipopt::Solve_Succeeded) return r;
  Ipopt::SmartPtr<ControlTnlp> tnlp = new ControlTnlp(l);
  const Ipopt::ApplicationReturnStatus status = app->OptimizeTNLP(GetRawPtr(tnlp));
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.ok = status == Ipopt::Solve_Succeeded;
  r.objective = tnlp->objective;
  r.iterations = tnlp->iterations;
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<int> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  if (sizes.empty()) sizes = {3333, 33333};
  std::printf("%8s %8s | %6s %8s %10s | %6s %8s %10s | %7s %s\n", "steps", "vars", "iters",
              "time(s)", "s/iter", "iters", "time(s)", "s/iter", "ratio", "objectives");
  for (const int n : sizes) {
    const Layout l{n};
    const RunResult ours = solve_with_library(l);
    const RunResult ipopt = solve_with_ipopt(l);
    const double ours_per = ours.seconds / std::max(1, ours.iterations);
    const double ipopt_per = ipopt.seconds / std::max(1, ipopt.iterations);
    std::printf("%8d %8d | %6d %8.3f %10.5f | %6d %8.3f %10.5f | %7.2f %.8f %.8f%s\n", n, l.vars(),
                ours.iterations, ours.seconds, ours_per, ipopt.iterations, ipopt.seconds, ipopt_per,
                ours_per / ipopt_per, ours.objective, ipopt.objective,
                ours.ok && ipopt.ok ? "" : "  (a solve failed)");
  }
  return 0;
}
