// Random small facility-location MIPs: facility rows over binary or continuous assignments,
// the customers' rows and a few rows of one binary among other columns, the structure the root
// structure pass and the node structure cuts work on.
#ifndef TESTS_MIP_RANDOM_FACILITY_MIP_H
#define TESTS_MIP_RANDOM_FACILITY_MIP_H

#include <cstdint>
#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

// F facilities (binary y_f, columns 0 .. F - 1) serve C customers through assignments x_fc
// (columns F + f C + c): binary ones (a pure integer model) or continuous ones in [0, u]. Each
// facility row bounds its assignments by y_f, each customer is served, and a few rows tie one
// assignment pair to a facility's binary with random coefficients. The rows hold at a random
// point, so that the model is never empty.
inline DenseLp random_facility_mip(uint32_t seed, bool binary_assignments) {
  std::mt19937 gen(seed);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  const int F = in(2, 3), C = binary_assignments ? in(2, 3) : in(2, 4);
  const int n = F + F * C;
  const double served = binary_assignments ? 1 : 0.5;
  DenseLp lp;
  lp.sense = 1;
  std::vector<double> point(n, 0.0);
  for (int f = 0; f < F; ++f) {
    lp.lower.push_back(0), lp.upper.push_back(1), lp.costs.push_back(in(2, 9));
    lp.var_types.push_back('B');
  }
  std::vector<double> cap(F * C);
  for (int k = 0; k < F * C; ++k) {
    cap[k] = binary_assignments ? 1 : in(1, 3);
    lp.lower.push_back(0), lp.upper.push_back(cap[k]), lp.costs.push_back(in(-1, 4));
    lp.var_types.push_back(binary_assignments ? 'B' : 'C');
  }
  auto x = [&](int f, int c) { return F + f * C + c; };
  for (int c = 0; c < C; ++c) {
    const int f = in(0, F - 1);
    point[f] = 1;
    point[x(f, c)] = served;
  }
  for (int f = 0; f < F; ++f) {
    std::vector<double> row(n, 0.0);
    double total = 0;
    for (int c = 0; c < C; ++c) row[x(f, c)] = 1, total += cap[f * C + c];
    // Binary assignments: the facility row proper; continuous ones: the binary's coefficient the
    // group's range or one less.
    row[f] = -(binary_assignments ? C : total - in(0, 1));
    lp.a.push_back(row), lp.types.push_back('L'), lp.rhs.push_back(0);
  }
  for (int c = 0; c < C; ++c) {
    std::vector<double> row(n, 0.0);
    for (int f = 0; f < F; ++f) row[x(f, c)] = 1;
    lp.a.push_back(row), lp.types.push_back('G'), lp.rhs.push_back(served);
  }
  for (int t = in(1, 2); t > 0; --t) {
    std::vector<double> row(n, 0.0);
    const int f = in(0, F - 1), g = in(0, F - 1), c1 = in(0, C - 1), c2 = (c1 + 1) % C;
    row[x(g, c1)] = in(1, 3), row[x(g, c2)] = in(1, 3), row[f] = in(1, 4);
    double activity = 0;
    for (int j = 0; j < n; ++j) activity += row[j] * point[j];
    lp.a.push_back(row), lp.types.push_back('L'), lp.rhs.push_back(activity + in(0, 2));
  }
  return lp;
}

#endif
