// Crossover from the interior point to a basis. At an interior optimum every variable is either
// away from its bounds (its reduced cost near zero) or at a bound (its reduced cost away from
// zero); the ratio of the two tells them apart, and ranking all variables by it picks the m
// that belong in the basis. The guess need not be exact: the primal simplex started from it
// repairs a wrong choice and replaces dependent columns, and is normally done in a few steps.
#include "barlink/barrier_crossover.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "barlink/basis_completion.h"
#include "core/param_blocks.h"
#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kNoBound = std::numeric_limits<double>::infinity();

struct Candidate {
  double basicness;  // primal distance over dual size: large for basic variables
  double dual;       // the size of its reduced cost or row dual
  int var;           // column j, or n + i for the slack of row i
};

double bound_or_none(double v, double bound_inf, double none) {
  return std::fabs(v) >= bound_inf ? none : v;
}

// A distance below tol_x and a dual below the dual tolerance count as zero.
double basicness(double distance, double dual, const CrossoverTolerances &tol, double dual_tol) {
  distance = distance <= tol.tol_x ? 0.0 : distance;
  dual = std::fabs(dual) <= dual_tol ? 0.0 : std::fabs(dual);
  if (dual == 0.0) return distance == 0.0 ? 1.0 : kNoBound;
  return distance / dual;
}

class BasisGuess {
 public:
  BasisGuess(SolverModel *model, const CrossoverTolerances &tol)
      : model_(model),
        sol_(model->lp_solution),
        n_(model->num_cols),
        m_(model->num_rows),
        bound_inf_(model->lp_params->lp_bndinf),
        tol_(tol),
        col_status_(n_),
        row_status_(m_),
        col_value_(sol_->ipm_x, sol_->ipm_x + n_),
        row_activity_(m_) {
    for (int i = 0; i < m_; ++i) row_activity_[i] = rhs(i) - sol_->ipm_slacks[i];
  }

  // Ranks the variables and hands the basis guess and the start point to the simplex run that
  // finishes the crossover.
  int finish(CrossoverCleanup cleanup) {
    rank();
    return cleanup(model_, col_status_.data(), row_status_.data(), col_value_.data(),
                   row_activity_.data());
  }

 private:
  double lower(int j) const {
    return model_->lower ? bound_or_none(model_->lower[j], bound_inf_, -kNoBound) : 0.0;
  }
  double upper(int j) const {
    return model_->upper ? bound_or_none(model_->upper[j], bound_inf_, kNoBound) : kNoBound;
  }
  char row_type(int i) const { return model_->con_types ? model_->con_types[i] : 'N'; }
  double rhs(int i) const { return model_->rhs ? model_->rhs[i] : 0.0; }

  double column_distance(int j) const {
    const double x = sol_->ipm_x[j];
    return std::min(x - lower(j), upper(j) - x);
  }
  // The slack is rhs - activity: non-negative for 'L', non-positive for 'G'.
  double row_distance(int i) const {
    switch (row_type(i)) {
      case 'L':
        return sol_->ipm_slacks[i];
      case 'G':
        return -sol_->ipm_slacks[i];
      case 'E':
        return 0.0;
      default:
        return kNoBound;
    }
  }

  double dual_tolerance() const {
    double largest = 0.0;
    for (int j = 0; j < n_; ++j) largest = std::max(largest, std::fabs(sol_->ipm_dj[j]));
    for (int i = 0; i < m_; ++i) largest = std::max(largest, std::fabs(sol_->ipm_y[i]));
    return std::max(tol_.tol_s, tol_.rel_tol_s * largest);
  }

  void rank() {
    const double dual_tol = dual_tolerance();
    std::vector<Candidate> all;
    all.reserve(n_ + m_);
    for (int j = 0; j < n_; ++j)
      all.push_back({basicness(column_distance(j), sol_->ipm_dj[j], tol_, dual_tol),
                     std::fabs(sol_->ipm_dj[j]), j});
    for (int i = 0; i < m_; ++i)
      all.push_back({basicness(row_distance(i), sol_->ipm_y[i], tol_, dual_tol),
                     std::fabs(sol_->ipm_y[i]), n_ + i});
    // A degenerate optimum has fewer than m variables off their bounds, and the basis is filled
    // up with variables that rest on one: those of the smallest reduced costs, as every basic
    // variable's reduced cost is zero, so that the basis's duals stay near the interior point's.
    // (An equality row's slack, always at its bound, would pin a dual that need not be zero.)
    // Among equals a row's slack comes first: the sparsest candidate, it makes a dependent
    // basis least likely.
    const int n = n_;
    std::stable_sort(all.begin(), all.end(), [n](const Candidate &a, const Candidate &b) {
      if (a.basicness != b.basicness) return a.basicness > b.basicness;
      if (a.dual != b.dual) return a.dual < b.dual;
      return (a.var >= n) > (b.var >= n);
    });
    const std::vector<int> basic = chosen_basis(all);
    std::vector<char> is_basic(n_ + m_, 0);
    for (const int var : basic) is_basic[var] = 1;
    for (int j = 0; j < n_; ++j) col_status_[j] = is_basic[j] ? ZK_BASTYPE_BAS : resting_status(j);
    for (int i = 0; i < m_; ++i)
      row_status_[i] = is_basic[n_ + i] ? ZK_BASTYPE_BAS : ZK_BASTYPE_ATLO;
    // A nonbasic variable nearer its bound than its reduced cost is large rests on the bound;
    // the others keep their interior values for the simplex to move.
    for (const Candidate &c : all) {
      if (c.basicness >= 1.0 || is_basic[c.var]) continue;
      const int var = c.var;
      if (var < n_)
        col_value_[var] = nearest_bound(col_value_[var], lower(var), upper(var));
      else
        row_activity_[var - n_] = nearest_row_bound(var - n_);
    }
    // A free row's slack cannot rest: it is basic, or free at zero when the basis is full.
    for (int i = 0; i < m_; ++i)
      if (row_type(i) == 'N' && row_status_[i] != ZK_BASTYPE_BAS) row_status_[i] = ZK_BASTYPE_FNUL;
  }

  // The basis the ranking `all` prefers: its first m variables, but passing over any whose
  // column depends on those before it, which the simplex's factorization would otherwise
  // throw out for slacks of its own choosing, often columns off their bounds, whose values
  // the simplex then has to repair. The plain first m when the elimination that tells gives up.
  std::vector<int> chosen_basis(const std::vector<Candidate> &all) const {
    std::vector<int> order;
    order.reserve(all.size());
    for (const Candidate &c : all) order.push_back(c.var);
    std::vector<int> basic = independent_basis(model_, order);
    if (basic.empty()) basic.assign(order.begin(), order.begin() + m_);
    return basic;
  }

  static double nearest_bound(double x, double lo, double up) {
    if (lo > -kNoBound && (up == kNoBound || x - lo <= up - x)) return lo;
    return up < kNoBound ? up : x;
  }
  // The row's activity at the bound its slack rests on (the slack is rhs - activity).
  double nearest_row_bound(int i) const {
    switch (row_type(i)) {
      case 'L':
      case 'G':
      case 'E':
        return rhs(i);
      default:
        return row_activity_[i];
    }
  }

  int resting_status(int j) const {
    const double lo = lower(j), up = upper(j), x = sol_->ipm_x[j];
    if (lo > -kNoBound && (up == kNoBound || x - lo <= up - x)) return ZK_BASTYPE_ATLO;
    if (up < kNoBound) return ZK_BASTYPE_ATUP;
    return ZK_BASTYPE_FNUL;
  }

  SolverModel *model_;
  const LpSolution *sol_;
  int n_, m_;
  double bound_inf_;
  CrossoverTolerances tol_;
  std::vector<int> col_status_, row_status_;
  std::vector<double> col_value_, row_activity_;
};

}  // namespace

int barrier_crossover(SolverModel *model, const CrossoverTolerances &tolerances,
                      CrossoverCleanup cleanup) {
  LpSolution *sol = model->lp_solution;
  const double bar_iters = sol->bar_iters;
  const int rc = BasisGuess(model, tolerances).finish(cleanup);
  sol->bar_iters = bar_iters;
  return rc;
}
