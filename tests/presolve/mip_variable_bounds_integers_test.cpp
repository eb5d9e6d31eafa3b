// The variable-bound pass on general integer columns: P <= ub(P) c, P <= d and
// d <= P + q (1 - c) make the row P <= d an equation where some optimum has d = P, and otherwise
// take P's integrality away where P is 0 or d at every feasible point. Random models check both
// against enumeration: the optimum stays, and a column made continuous takes whole values only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_variable_bounds.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

constexpr int kP = 0, kC = 1, kD = 2;

struct GeneralIntegers : DenseMipWork {
  int run(const DenseLp &model) {
    fresh();
    load(model);
    return mippre_variable_bound_pass(&ctx(), &stack(), nullptr, &counters(), options, &work);
  }
  bool integral(int j) { return mippresl_integer_index(&ctx(), j) >= 0; }
  MipVariableBoundWork work;
  MipVariableBoundOptions options;
};

// P in [lp, 4], c a binary (or the integer type given), d in [ld, 4], a fourth integer e:
// P - 4c <= 0, P - d <= 0 (or = 0), -P + d + q c <= q, and a row e + P + d <= 9 that holds d.
DenseLp linked_model(double q, double cost_d, double lp = 0, double ld = 0, char c_type = 'B',
                     char follower = 'L') {
  DenseLp m;
  m.a = {{1, -4, 0, 0}, {1, 0, -1, 0}, {-1, q, 1, 0}, {1, 0, 1, 1}};
  m.types = std::string("L") + follower + "LL";
  m.rhs = {0, 0, q, 9};
  m.costs = {-1, 5, cost_d, -1};
  m.lower = {lp, 0, ld, 0};
  m.upper = {4, c_type == 'B' ? 1.0 : 2.0, 4, 3};
  m.var_types = std::string("I") + c_type + "II";
  return m;
}

TEST_F(GeneralIntegers, TheFollowerRowBecomesAnEquationOrTheColumnLosesItsIntegrality) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    bool follower_equation;  // row 1 is P = d afterwards
    bool p_integral;         // P is still an integer column
  };
  const std::vector<Case> cases = {
      {"d costs and no other row lifts it: P = d", linked_model(4, 1), 1, true, true},
      {"d is paid for: P is 0 or d", linked_model(4, -1), 1, false, false},
      {"lb(d) above lb(P): P = d would bar c = 0, so P loses its integrality instead",
       linked_model(4, 1, 0, 1), 1, false, false},
      {"a negative q breaks d <= P + q (1 - c) at d = P, c = 0", linked_model(-1, 1), 1, false,
       false},
      {"c a general integer: P may be fractional", linked_model(4, -1, 0, 0, 'I'), 0, false, true},
      {"P = d already: P loses its integrality", linked_model(4, 1, 0, 0, 'B', 'E'), 1, true,
       false},
      {"lb(P) = 1 is still at least 0", linked_model(4, -1, 1, 0), 1, false, false},
  };
  options.general_integers = true;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.lp);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(lp().row_sense[1] == kSenseEqual, c.follower_equation);
    EXPECT_EQ(integral(kP), c.p_integral);
    EXPECT_TRUE(integral(kC) && integral(kD));
    EXPECT_EQ(counters().int_cols, c.p_integral ? 4 : 3);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
  }
}

TEST_F(GeneralIntegers, TheyAreLeftAloneWithoutTheirSwitchOrBelowZero) {
  for (const bool on : {false, true}) {
    options.general_integers = on;
    SCOPED_TRACE(on);
    DenseLp below = linked_model(4, -1);
    below.lower[kP] = -1;
    EXPECT_EQ(run(below), 0);
    EXPECT_TRUE(integral(kP));
    EXPECT_EQ(run(linked_model(4, -1)), on ? 1 : 0);
    EXPECT_EQ(integral(kP), !on);
  }
}

TEST_F(GeneralIntegers, ALeavingColumnKeepsTheIntegerArraysInStep) {
  // Integer columns 0 (P), 1 (c), 2 (d), 3 (e) and a general integer 4 after P in the list.
  DenseLp m = linked_model(4, -1);
  for (auto &row : m.a) row.push_back(0);
  m.a[3][4] = 1;
  m.costs.push_back(1);
  m.lower.push_back(2);
  m.upper.push_back(7);
  m.var_types += 'I';
  options.general_integers = true;
  ASSERT_EQ(run(m), 1);
  const BbIpData &ip = *ctx().ip;
  ASSERT_EQ(ip.int_col_count, 4);
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    EXPECT_NE(j, kP);
    EXPECT_EQ(ip.int_map[j], q);
    EXPECT_EQ(ip.int_lower[q], m.lower[j]) << j;
    EXPECT_EQ(ip.int_upper[q], m.upper[j]) << j;
  }
  EXPECT_EQ(ip.int_map[kP], -1);
}

// P's interval in `reduced` with the other columns at x; false when it is empty.
bool column_interval(const DenseLp &reduced, const std::vector<double> &x, int P, double *lo,
                     double *hi) {
  *lo = reduced.lower[P];
  *hi = reduced.upper[P];
  for (size_t i = 0; i < reduced.a.size(); ++i) {
    const double a = reduced.a[i][P];
    double rest = reduced.rhs[i];
    for (size_t j = 0; j < x.size(); ++j)
      if (static_cast<int>(j) != P) rest -= reduced.a[i][j] * x[j];
    const char t = reduced.types[i];
    if (a == 0) {
      if ((t == 'L' && rest < -1e-9) || (t == 'G' && rest > 1e-9) ||
          (t == 'E' && std::fabs(rest) > 1e-9))
        return false;
      continue;
    }
    const double v = rest / a;
    const bool upper = (t == 'L') == (a > 0);
    if (t == 'E' || upper) *hi = std::min(*hi, v);
    if (t == 'E' || !upper) *lo = std::max(*lo, v);
  }
  return *lo <= *hi + 1e-9;
}

// With continuous P in the reduced model: "" when every feasible point has a whole P and the
// reduced optimum (P at its best end) is `optimum`.
std::string continuous_column_check(const MipPresolveContext &ctx, const DenseLp &original, int P,
                                    double optimum) {
  double constant = 0;
  DenseLp reduced = reduced_dense_model(ctx, original, &constant);
  reduced.var_types[P] = 'C';
  std::vector<int> cols;
  for (int j = 0; j < static_cast<int>(original.costs.size()); ++j)
    if (ctx.col_status[j] >= 0 && j != P) cols.push_back(j);
  double best = std::numeric_limits<double>::infinity();
  std::string fault;
  enumerate_box(std::vector<double>(original.costs.size(), 0.0), cols, reduced.lower, reduced.upper,
                [&](std::vector<double> x) {
                  double lo = 0, hi = 0;
                  if (!fault.empty() || !column_interval(reduced, x, P, &lo, &hi)) return;
                  if (std::fabs(lo - std::round(lo)) > 1e-9 || hi - lo > 1e-9) {
                    fault = "P takes " + std::to_string(lo) + " to " + std::to_string(hi);
                    return;
                  }
                  x[P] = lo;
                  if (!mip_point_violation(reduced, x).empty()) return;
                  best = std::min(best, reduced.sense * (mip_objective(reduced, x) + constant));
                });
  if (!fault.empty()) return fault;
  if (std::fabs(best - optimum) > 1e-6 && !(std::isinf(best) && std::isinf(optimum)))
    return "reduced optimum " + std::to_string(best) + " against " + std::to_string(optimum);
  return "";
}

// The linked structure with its variants drawn (c binary or not, the bounds of P and d, q, rows
// written as >= rows or the follower as an equation), a fifth integer column, and two or three
// rows of fractional coefficients around a random point.
DenseLp random_linked_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), qdraw(-1, 4), rows(2, 3);
  const double halves[] = {-2.5, -1.5, -1, 0.5, 1, 1.5, 2.5};
  DenseLp m;
  m.sense = gen() % 2 ? 1 : -1;
  const double up = 3 + gen() % 2;
  m.var_types = std::string("I") + (gen() % 4 ? 'B' : 'I') + "III";
  m.lower = {gen() % 4 ? 0.0 : 1.0, 0, gen() % 3 ? 0.0 : 1.0, 0, 0};
  m.upper = {up, m.var_types[kC] == 'B' ? 1.0 : 2.0, 4, 2, 3};
  for (int j = 0; j < 5; ++j) m.costs.push_back(coef(gen));
  const double q = qdraw(gen);
  const auto add = [&](std::vector<double> row, char type, double rhs) {
    if (type != 'E' && gen() % 3 == 0) {
      for (double &v : row) v = -v;
      rhs = -rhs;
      type = type == 'L' ? 'G' : 'L';
    }
    m.a.push_back(row);
    m.types += type;
    m.rhs.push_back(rhs);
  };
  add({1, -up, 0, 0, 0}, 'L', 0);
  add({1, 0, -1, 0, 0}, gen() % 4 ? 'L' : 'E', 0);
  add({-1, q, 1, 0, 0}, 'L', q);
  const int extra = rows(gen);
  for (int i = 0; i < extra; ++i) {
    std::vector<double> row(5, 0.0);
    for (int t = 0; t < 3; ++t) row[gen() % 5] = halves[gen() % 7];
    double act = 0;
    for (int j = 0; j < 5; ++j)
      act += row[j] * (m.lower[j] + static_cast<double>(gen() % int(m.upper[j] - m.lower[j] + 1)));
    const char type = gen() % 2 ? 'L' : 'G';
    m.a.push_back(row);
    m.types += type;
    m.rhs.push_back(act + (type == 'L' ? 0.5 : -0.5) * static_cast<double>(gen() % 3));
  }
  return m;
}

TEST_F(GeneralIntegers, RandomLinkedModelsKeepTheirOptimumAndWholeValues) {
  std::mt19937 gen(20261228);
  options.general_integers = true;
  int equations = 0, dropped = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_linked_model(gen);
    const int result = run(model);
    ASSERT_TRUE(result >= -1 && result <= 1) << result;
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
    if (result != 1) continue;
    equations += lp().row_sense[1] == kSenseEqual && model.types[1] != 'E';
    if (integral(kP) || ctx().col_status[kP] < 0) continue;
    ++dropped;
    EXPECT_EQ(continuous_column_check(ctx(), model, kP, brute_force_minimum(model)), "");
  }
  EXPECT_GT(equations, 100);
  EXPECT_GT(dropped, 100);
}

}  // namespace
