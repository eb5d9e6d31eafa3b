// The optimum of a small pure integer MIP by enumeration, for the tests of reductions that must
// keep some optimal solution rather than every feasible point.
#ifndef TESTS_MIP_ENUMERATED_OPTIMUM_H
#define TESTS_MIP_ENUMERATED_OPTIMUM_H

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "tests/presolve/lp_model.h"

// Calls visit(x, objective) for every integer point x of a pure integer MIP within [lower,
// upper] that satisfies its rows, the objective in the minimising sense.
template <typename Visit>
void enumerate_feasible_points(const DenseLp &lp, const std::vector<double> &lower,
                               const std::vector<double> &upper, Visit visit) {
  const int n = static_cast<int>(lp.costs.size());
  std::vector<double> x(lower);
  for (;;) {
    bool feasible = true;
    for (size_t i = 0; i < lp.a.size() && feasible; ++i) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      const char t = lp.types[i];
      feasible = t == 'L'   ? act <= lp.rhs[i] + 1e-9
                 : t == 'G' ? act >= lp.rhs[i] - 1e-9
                            : std::fabs(act - lp.rhs[i]) < 1e-9;
    }
    if (feasible) {
      double obj = 0;
      for (int j = 0; j < n; ++j) obj += lp.costs[j] * x[j] * lp.sense;
      visit(x, obj);
    }
    int j = 0;
    while (j < n && x[j] >= upper[j]) x[j] = lower[j], ++j;
    if (j == n) return;
    x[j] += 1;
  }
}

// The best objective over the integer points of a pure integer MIP within [lower, upper] (1e30
// when there is none), by enumeration.
inline double enumerated_optimum(const DenseLp &lp, const std::vector<double> &lower,
                                 const std::vector<double> &upper) {
  double best = 1e30;
  enumerate_feasible_points(lp, lower, upper,
                            [&](const std::vector<double> &, double obj) { best = std::min(best, obj); });
  return best;
}

// A whole point drawn in the box of `lp` and rows laid through it: a row's right-hand side lies
// `slack` past the point's activity on the side its type allows (an equation passes through the
// point), so that the random models of the tests are mostly feasible.
struct RowsThroughAPoint {
  RowsThroughAPoint(DenseLp &model, std::mt19937 &gen) : lp(model), point(model.costs.size()) {
    for (size_t j = 0; j < point.size(); ++j)
      point[j] = lp.lower[j] + static_cast<double>(gen() % (int(lp.upper[j] - lp.lower[j]) + 1));
  }
  void add(std::vector<double> row, char type, int slack) {
    double act = 0;
    for (size_t j = 0; j < point.size(); ++j) act += row[j] * point[j];
    lp.a.push_back(std::move(row));
    lp.types += type;
    lp.rhs.push_back(type == 'G' ? act - slack : type == 'L' ? act + slack : act);
  }
  DenseLp &lp;
  std::vector<double> point;
};

#endif
