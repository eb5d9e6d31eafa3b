// The distribution members against scipy.stats: the table in fixtures/sampling/distr_reference.tsv
// is written by make_distr_reference.py beside this file (see there for its columns and
// tolerances). Also inverse(distribution(x)) = x over each member's support.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sampling/distr_members.h"
#include "zunka.h"

namespace {

struct ReferenceRow {
  std::string member;
  std::string function;
  double params[3];
  double point;
  double expected;
  double rel;
  double abs;
};

std::vector<ReferenceRow> read_reference() {
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/sampling/distr_reference.tsv");
  std::vector<ReferenceRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ReferenceRow r;
    fields >> r.member >> r.function >> r.params[0] >> r.params[1] >> r.params[2] >> r.point >>
        r.expected >> r.rel >> r.abs;
    rows.push_back(r);
  }
  return rows;
}

TEST(DistrReference, EveryMemberMatchesScipyWithinItsTolerance) {
  const std::vector<ReferenceRow> rows = read_reference();
  ASSERT_GT(rows.size(), 500u);
  for (const ReferenceRow &r : rows) {
    const Member *m = find_member(r.member);
    ASSERT_NE(m, nullptr) << r.member;
    const MemberFunction f = r.function == "pdf"   ? m->pdf
                             : r.function == "cdf" ? m->cdf
                                                   : m->inverse;
    double got = -1;
    const int code = f(r.params, r.point, &got);
    EXPECT_EQ(code, 0) << r.member << " " << r.function << " at " << r.point;
    EXPECT_LE(std::fabs(got - r.expected), r.rel * std::fabs(r.expected) + r.abs)
        << r.member << " " << r.function << "(" << r.params[0] << ", " << r.params[1] << ", "
        << r.params[2] << ") at " << r.point << ": got " << got << ", scipy " << r.expected;
  }
}

struct SupportCase {
  const char *member;
  double params[3];
  double from;
  double to;
  double rel;  // the inverse's own error, relative to |x| + 1
};

// Continuous members over their support inside the truncation limits.
const SupportCase kSupports[] = {
    {"normal", {0, 1, 0}, -8.1, 8.1, 1e-8},
    {"normal", {3, 2, 0}, -13, 19, 1e-8},
    {"lognormal", {0, 1, 0}, 1e-3, 3e3, 1e-8},
    {"lognormal", {1, 0.5, 0}, 0.1, 50, 1e-8},
    {"cauchy", {0, 1, 0}, -1e6, 1e6, 1e-12},
    {"gumbel", {2, 3, 0}, -8.9, 100, 1e-12},
    {"laplace", {-1, 0.5, 0}, -18, 16, 1e-12},
    {"logistic", {5, 2, 0}, -60, 70, 1e-12},
    {"pareto", {1, 2, 0}, 1, 1e5, 1e-12},
    {"triangular", {0, 2, 1}, 0, 2, 1e-12},
    {"triangular", {-1, 5, 0}, -1, 5, 1e-12},
    {"uniform", {-2, 3, 0}, -2, 3, 1e-12},
    {"weibull", {1, 1, 0}, 0, 34, 1e-12},
    {"weibull", {2, 3, 0}, 0, 6.5, 1e-12},
    {"weibull", {1.5, 0.5, 0}, 1e-6, 1e3, 1e-12},
    {"gamma", {1, 2.5, 0}, 0.01, 25, 1e-12},
    {"gamma", {3, 0.3, 0}, 1e-6, 80, 1e-12},
    {"chisquare", {7, 0, 0}, 0.1, 40, 1e-12},
    {"exponential", {0.5, 0, 0}, 0.01, 60, 1e-12},
    {"fdist", {5, 5, 0}, 0.05, 50, 1e-12},
    {"fdist", {1, 3, 0}, 1e-3, 1e3, 1e-12},
    {"studentst", {2.5, 0, 0}, -30, 30, 1e-12},
    {"studentst", {1, 0, 0}, -1e5, 1e5, 1e-12},
    // The beta inverse stops once its Newton step falls below about 1e-7.
    {"beta", {2, 3, 0}, 0.01, 0.99, 1e-7},
    {"beta", {0.5, 0.5, 0}, 0.001, 0.999, 1e-7},
};

// The distribution value at x carries an absolute error of about 1e-16; the inverse can give x
// back only as well as that error allows through the density, plus the inverse's own
// approximation (Acklam's, about 1.2e-9 relative in the standard point, which lognormal
// values multiply by x) or the root search's stop (|F(x) - p| <= 1e-17·(|x| + 1)).
TEST(DistrReference, InverseOfDistributionGivesThePointBackAcrossTheSupport) {
  for (const SupportCase &c : kSupports) {
    const Member *m = find_member(c.member);
    ASSERT_NE(m, nullptr);
    const bool log_grid = c.from > 0 && c.to / c.from > 1e3;
    for (int i = 0; i <= 200; ++i) {
      const double t = i / 200.0;
      const double x =
          log_grid ? c.from * std::pow(c.to / c.from, t) : c.from + t * (c.to - c.from);
      double p = 0;
      double density = 0;
      ASSERT_EQ(m->cdf(c.params, x, &p), 0) << c.member << " at " << x;
      ASSERT_EQ(m->pdf(c.params, x, &density), 0) << c.member << " at " << x;
      if (p <= 0 || p >= 1) continue;
      double back = 0;
      ASSERT_EQ(m->inverse(c.params, p, &back), 0) << c.member << " p " << p;
      const double allowed = c.rel * (std::fabs(x) + 1) +
                             (density > 0 ? (4e-16 + 1e-17 * (std::fabs(x) + 1)) / density : 0);
      EXPECT_LE(std::fabs(back - x), allowed) << c.member << " at " << x << " (p " << p << ")";
    }
  }
}

TEST(DistrReference, DiscreteInverseOfDistributionGivesThePointBack) {
  // The log-series inverse gives the smallest k with F(k) >= p.
  for (double q : {0.5, 0.9}) {
    for (int k = 1; k <= 40; ++k) {
      double f = 0;
      const int code = ZKcalcCdfLogarithmic(k, q, &f);
      if (code != 0) break;
      int back = 0;
      ASSERT_EQ(ZKcalcCdfInverseLogarithmic(f, q, &back), 0);
      EXPECT_EQ(back, k) << "q " << q;
    }
  }
  // The geometric inverse counts failures by floor(ln(1-p)/ln(1-q)): between F(k-1) and F(k)
  // it gives k.
  for (double q : {0.5, 0.1, 0.01}) {
    for (int k = 0; k <= 60; ++k) {
      double below = 0;
      double at = 0;
      if (k > 0) ZKcalcCdfGeometric(k - 1, q, &below);
      ZKcalcCdfGeometric(k, q, &at);
      if (at - below < 1e-12) break;
      int back = -1;
      ASSERT_EQ(ZKcalcCdfInverseGeometric((below + at) / 2, q, &back), 0);
      EXPECT_EQ(back, k) << "q " << q;
    }
  }
}

}  // namespace
