// Random small MIPs of continuous columns switched by binaries, for the end-to-end tests of the
// reductions on switched columns: 12 continuous columns x_i in [0, u_i], each with a binary y_i
// of no other row in its switch row x_i <= u_i y_i (or x_i <= u_i (1 - y_i)), split into three
// groups whose columns share two rows (a demand row and a capacity row) with coefficients a
// group ratio apart; in a group the costs, bounds and switch costs follow the ratio (so that the
// columns merge) or, one time in three, one column is drawn apart. Either objective sense.
#ifndef TESTS_PRESOLVE_RANDOM_SWITCHED_MIP_H
#define TESTS_PRESOLVE_RANDOM_SWITCHED_MIP_H

#include <random>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"

inline DenseLp random_switched_mip(std::mt19937 &gen) {
  constexpr int n = 12, groups = 3;
  std::uniform_int_distribution<int> small(1, 3), cost(-4, 4), group(0, groups - 1);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  const double orient = lp.sense;  // costs drawn for a minimisation
  std::vector<int> of(n);
  for (int i = 0; i < n; ++i) of[i] = i < groups ? i : group(gen);
  std::vector<double> g_cost(groups), g_upper(groups), g_switch(groups), g_a(groups), g_b(groups);
  for (int g = 0; g < groups; ++g) {
    g_cost[g] = cost(gen);
    g_upper[g] = small(gen) + 1;
    g_switch[g] = small(gen);
    g_a[g] = small(gen);
    g_b[g] = small(gen);
  }
  std::vector<double> ratio(n), a_row(n), b_row(n);
  std::vector<bool> complemented(n);
  lp.costs.assign(2 * n, 0);
  lp.lower.assign(2 * n, 0);
  lp.upper.assign(2 * n, 1);
  lp.var_types = std::string(n, 'C') + std::string(n, 'B');
  for (int i = 0; i < n; ++i) {
    const int g = of[i];
    const bool apart = gen() % 9 == 0;
    ratio[i] = gen() % 3 == 0 ? 2 : 1;
    complemented[i] = gen() % 3 == 0;
    lp.costs[i] = orient * (apart ? cost(gen) : g_cost[g] / ratio[i]);
    lp.upper[i] = (apart && gen() % 2 ? g_upper[g] + 1 : g_upper[g]) * ratio[i];
    const double literal = apart && gen() % 2 ? g_switch[g] + 1 : g_switch[g];
    lp.costs[n + i] = orient * (complemented[i] ? -literal : literal);
  }
  for (int i = 0; i < n; ++i) {
    std::vector<double> row(2 * n, 0.0);
    const double u = lp.upper[i];
    row[i] = 1;
    row[n + i] = complemented[i] ? u : -u;
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(complemented[i] ? u : 0);
  }
  for (int g = 0; g < groups; ++g) {
    std::vector<double> demand(2 * n, 0.0), capacity(2 * n, 0.0);
    double total = 0;
    for (int i = 0; i < n; ++i) {
      if (of[i] != g) continue;
      demand[i] = g_a[g] / ratio[i];
      capacity[i] = g_b[g] / ratio[i];
      total += g_upper[g];
    }
    lp.a.push_back(demand);
    lp.types += 'G';
    lp.rhs.push_back(g_a[g] * total * (gen() % 4) / 6);
    lp.a.push_back(capacity);
    lp.types += 'L';
    lp.rhs.push_back(g_b[g] * total * (2 + gen() % 3) / 5);
  }
  return lp;
}

#endif
