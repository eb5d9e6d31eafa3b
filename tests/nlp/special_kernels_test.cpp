// The special-function and probability kernels against reference values from an independent
// library (fixtures/special_kernels.inc, written by fixtures/make_special_kernels.py), their
// seeded derivatives against differences of their values, and the guards at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "nlp/opeval_special.h"

namespace {

// Checks each kernel through one dispatcher, run, which turns a kernel name, a mode, four operands
// and four seeds into the matching opeval call. The first two tests walk the reference table: one
// compares mode-1 values with it, the other sets mode-2 derivatives against differences of mode-1
// values, leaving out the operands that kink rejects. Two more tests feed hand-picked edge and
// tail points through the shorter overload of run, which fills operands three and four with zeros.
// The random-number kernel has its own test, which recomputes the sequence in integers.
struct Reference {
  const char *kernel;
  double at[4];
  double value;
};

const std::vector<Reference> kReference = {
#include "fixtures/special_kernels.inc"
};

// The number of operands of a kernel.
int arity(const std::string &kernel) {
  if (kernel == "lgamma" || kernel == "digamma" || kernel == "norminv" || kernel == "normal_cdf")
    return 1;
  if (kernel == "pbn" || kernel == "pfd" || kernel == "pfs") return 3;
  return kernel == "phg" ? 4 : 2;
}

// The kernel named `kernel` at `at` in `mode` with `seeds`; returns its code.
int run(const std::string &kernel, int mode, const double *at, const double *seeds, double *v,
        double *d) {
  // The first two operands and seeds are read for every kernel, so both arrays need at least two
  // entries even for one operand.
  const double a = at[0], b = at[1], da = seeds[0], db = seeds[1];
  double other = 0, dother = 0;
  *d = 0.0;
  if (kernel == "lgamma") return opeval_lgamma(mode, a, da, v, d);
  if (kernel == "norminv") return opeval_norminv(mode, a, 0.0, 1.0, da, 0.0, 0.0, v, d);
  if (kernel == "pel") return opeval_pel(mode, a, b, da, db, v, d);
  if (kernel == "peb") return opeval_peb(mode, a, b, da, db, v, d);
  // One kernel yields both pps and ppl. The pair of names differs just in which outputs go to the
  // caller and which to the discarded locals, so swapping v and &other here would test the wrong
  // function.
  if (kernel == "pps") return opeval_pps_ppl(mode, a, b, da, db, v, &other, d, &dother);
  if (kernel == "ppl") return opeval_pps_ppl(mode, a, b, da, db, &other, v, &dother, d);
  if (kernel == "ptd") return opeval_ptd(mode, a, b, da, db, v, d);
  if (kernel == "pcx") return opeval_pcx(mode, a, b, da, db, v, d);
  if (kernel == "expoinv") return opeval_expoinv(mode, a, b, da, db, v, d);
  if (kernel == "pbn") return opeval_pbn(mode, a, b, at[2], seeds, v, d);
  if (kernel == "pfd") return opeval_pfd(mode, a, b, at[2], seeds, v, d);
  if (kernel == "pfs") return opeval_pfs(mode, a, b, at[2], seeds, v, d);
  if (kernel == "phg") return opeval_phg(mode, a, b, at[2], at[3], seeds, v, d);
  if (kernel == "normal_cdf") {
    opeval_normal(a, v, nullptr, nullptr);
    return 0;
  }
  // The derivative of ln Gamma, read through the seed.
  return opeval_lgamma(2, a, 1.0, &other, v);
}

int run(const std::string &kernel, int mode, double a, double b, double da, double db, double *v,
        double *d) {
  const double at[4] = {a, b, 0, 0}, seeds[4] = {da, db, 0, 0};
  return run(kernel, mode, at, seeds, v, d);
}

double tolerance(const std::string &kernel, double value) {
  if (kernel == "norminv") return 4.5e-8 * std::max(1.0, std::fabs(value));
  // Purely relative, so tiny tail values are really tested: a value of 1e-20 may be off by 1e-33,
  // where the general rule below would accept 0. The 1e-300 covers values that underflow.
  if (kernel == "normal_cdf") return 1e-13 * std::fabs(value) + 1e-300;
  return 1e-10 * (1 + std::fabs(value));
}

TEST(SpecialKernels, MatchTheReferenceTable) {
  const double none[4] = {0, 0, 0, 0};
  for (const Reference &r : kReference) {
    SCOPED_TRACE(::testing::Message() << r.kernel << "(" << r.at[0] << ", " << r.at[1] << ", "
                                      << r.at[2] << ", " << r.at[3] << ")");
    double v = 0, d = 0;
    // A nonzero code ends the whole test here, while a value out of tolerance is reported and the
    // loop goes on.
    ASSERT_EQ(run(r.kernel, 1, r.at, none, &v, &d), 0);
    EXPECT_NEAR(v, r.value, tolerance(r.kernel, r.value));
  }
}

// Whole-number operands that a kernel interpolates, and domain edges, are kinks: no difference
// is taken across them.
bool kink(const std::string &k, const Reference &r, int j) {
  const double v = r.at[j];
  const bool whole = v == std::floor(v);
  if (k == "norminv") return v == 0.5;
  // Looks at the first operand whatever j is, so at p = 0 both partials are skipped.
  if (k == "expoinv") return r.at[0] == 0;
  if (k == "pel" || k == "peb" || k == "ptd" || k == "pcx") return j == 1 && whole;
  // Operand j is skipped when it and the second operand are both whole. At (2, 3) both are
  // skipped, at (2.5, 3) just the second, at (2, 3.5) neither.
  if (k == "pps" || k == "ppl") return whole && r.at[1] == std::floor(r.at[1]);
  if (k == "pbn") return j > 0 && whole;
  if (k == "pfd") return j < 2 && whole;
  if (k == "pfs") return j > 0 && whole;
  if (k == "phg") return j > 1 && whole;
  return false;
}

// Mode 2 gives the derivative of the mode-1 value: along each unit seed against central
// differences, and along a mixed seed as the weighted sum of the partials.
TEST(SpecialKernels, SeededDerivativesAreThoseOfTheValue) {
  for (const Reference &r : kReference) {
    const std::string k = r.kernel;
    // For these two, run ignores the seeds and leaves the derivative at 0, so there is nothing to
    // compare.
    if (k == "normal_cdf" || k == "digamma") continue;
    SCOPED_TRACE(::testing::Message() << k << "(" << r.at[0] << ", " << r.at[1] << ", " << r.at[2]
                                      << ", " << r.at[3] << ")");
    const int n = arity(k);
    double partial[4] = {0, 0, 0, 0};
    bool all = true;
    for (int j = 0; j < n; ++j) {
      // One skipped operand also rules out the mixed-seed check, which needs every partial. The
      // first two operands of phg are skipped at every point, so phg gets no mixed check.
      if (kink(k, r, j) || (k == "phg" && j < 2)) {
        all = false;
        continue;
      }
      // Near p = 1 the step must stay large against the rounding of 1 - p.
      const double h = k == "norminv" ? 1e-3 * std::min(r.at[0], 1 - r.at[0])
                                      : 1e-6 * (r.at[j] == 0 ? 1.0 : std::fabs(r.at[j]));
      double seeds[4] = {0, 0, 0, 0}, up_at[4], down_at[4], v = 0, v1 = 0, up = 0, down = 0, d = 0;
      seeds[j] = 1;
      std::copy(r.at, r.at + 4, up_at);
      std::copy(r.at, r.at + 4, down_at);
      up_at[j] += h;
      down_at[j] -= h;
      const double none[4] = {0, 0, 0, 0};
      ASSERT_EQ(run(k, 2, r.at, seeds, &v, &partial[j]), 0);
      run(k, 1, up_at, none, &up, &d);
      run(k, 1, down_at, none, &down, &d);
      run(k, 1, r.at, none, &v1, &d);
      const double fd = (up - down) / (2 * h), tol = k == "norminv" ? 1e-4 : 1e-5;
      EXPECT_NEAR(partial[j], fd, tol * (1 + std::fabs(fd))) << "operand " << j;
      // Exact equality is meant: asking for a derivative must not change the value by even a
      // rounding.
      EXPECT_EQ(v, v1) << "modes 1 and 2 give the same value";
    }
    if (!all) continue;
    const double mixed_seeds[4] = {0.5, -2.0, 3.0, -1.0};
    double v = 0, mixed = 0, expected = 0, scale = 1;
    run(k, 2, r.at, mixed_seeds, &v, &mixed);
    for (int j = 0; j < n; ++j) {
      expected += mixed_seeds[j] * partial[j];
      // The allowance grows with the partials, since large terms may cancel in the sum. Partials 2
      // and 1 give 0.5 * 2 - 2 * 1 = -1 with a scale of 4, so 4e-12 is allowed.
      scale += std::fabs(partial[j]);
    }
    EXPECT_NEAR(mixed, expected, 1e-12 * scale);
  }
}

struct EdgeCase {
  const char *name;
  std::string kernel;
  double a, b;
  double value;
  int code = 0;
};

TEST(SpecialKernels, GuardsAndPenaltiesAtTheEdges) {
  double mid = 0, lo = 0, hi = 0, d = 0;
  opeval_pel(1, 3, 2.5, 0, 0, &mid, &d);
  // The neighbours at 2 and 3 servers come from the kernel itself, so the first case tests the
  // linear interpolation between them, not the loss values.
  opeval_pel(1, 3, 2, 0, 0, &lo, &d);
  opeval_pel(1, 3, 3, 0, 0, &hi, &d);
  // A case without a last number expects code 0. The chi-square case at 300 degrees expects the
  // normal approximation with mean 300 and variance 600. 1 - 1e-19 rounds to exactly 1, so that
  // norminv case is p = 1.
  const std::vector<EdgeCase> cases = {
      {"Erlang loss at s = 2.5", "pel", 3, 2.5, (lo + hi) / 2},
      {"Erlang loss, no servers", "pel", 3, 0, 1},
      {"Erlang loss, no load", "pel", 0, 4, 0},
      {"Erlang loss, negative load", "pel", -1, 4, 0, 11},
      {"Erlang loss, negative servers", "pel", 1, -4, 0, 11},
      {"Erlang loss far below the load", "pel", 100, 170, 0},
      {"Erlang delay at full load", "peb", 9.9999, 10, 1},
      {"Erlang delay, negative load", "peb", -1, 10, 0, 11},
      {"Poisson, negative mean", "pps", -2, 3, -2000.5},
      {"Poisson loss, negative mean", "ppl", -2, 3, -2000.5},
      {"Poisson below 0", "pps", 4, -1, 0},
      {"Poisson loss below 0", "ppl", 4, -1, 5},
      {"Poisson, mean 0", "pps", 0, 2, 1},
      {"t, half a degree", "ptd", 1.5, 0.5, -0.5},
      {"chi-square, half a degree", "pcx", 1.5, 0.5, -0.5},
      {"chi-square at 300 degrees", "pcx", 310, 300, 0.5 * std::erfc(-10 / std::sqrt(1200.0))},
      {"norminv at 0.5", "norminv", 0.5, 0, 0},
      {"norminv far in the lower tail", "norminv", 1e-19, 0, -1e30},
      {"norminv far in the upper tail", "norminv", 1 - 1e-19, 0, 1e30},
      {"lgamma near the pole", "lgamma", 1e-8, 0, 16.63555, 11},
      {"lgamma below 0", "lgamma", -3.5, 0, 16.63555, 11},
      {"expoinv, negative mean and p above 1", "expoinv", 1.5, -2, -2.5, 11},
      {"expoinv at p = 1", "expoinv", 1, 2, -2 * std::log(1e-11)},
  };
  for (const EdgeCase &c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects -7, so a kernel that returns code 11 without writing its value fails the
    // comparison below.
    double v = -7;
    EXPECT_EQ(run(c.kernel, 1, c.a, c.b, 0, 0, &v, &d), c.code);
    EXPECT_NEAR(v, c.value, 1e-13 * (1 + std::fabs(c.value)));
  }
  // The inverse normal with a mean and deviation, and its slope on both sides of 0.5.
  double v = 0;
  opeval_norminv(1, 1e-19, 4, 2, 0, 0, 0, &v, nullptr);
  // The mean 4 is lost in the rounding of 2e30, so this pins the scaling of the -1e30 limit by the
  // deviation.
  EXPECT_EQ(v, 4 - 2e30);
  for (double p : {0.1, 0.7}) {
    opeval_norminv(2, p, 0, 1, 1, 0, 0, &v, &d);
    EXPECT_GT(d, 0.0) << p;
  }
}

// No kernel returns NaN where its function is defined, however far in the tails.
TEST(SpecialKernels, TailsAndExtremeArgumentsStayNumbers) {
  const std::vector<std::pair<std::string, std::pair<double, double>>> points = {
      {"normal_cdf", {-40, 0}}, {"normal_cdf", {40, 0}},    {"normal_cdf", {-1e300, 0}},
      {"lgamma", {1e30, 0}},    {"lgamma", {1e300, 0}},     {"lgamma", {8.1e-8, 0}},
      {"pel", {3e9, 3e9}},      {"pel", {3e9, 2.9e9}},      {"pel", {1e-300, 5}},
      {"peb", {3e9, 3.1e9}},    {"pps", {1e7, 1e7 + 5}},    {"ppl", {1e7, 1e7 - 3e4}},
      {"pps", {1e-300, 0.5}},   {"ptd", {1e300, 7}},        {"ptd", {-1e300, 7.5}},
      {"ptd", {-3, 99999.5}},   {"ptd", {2, 3e8}},          {"pcx", {1e300, 5}},
      {"pcx", {1e-300, 3}},     {"pcx", {1e5, 199}},        {"norminv", {1e-300, 0}},
      {"norminv", {1, 0}},      {"expoinv", {1 - 1e-16, 3}}};
  for (const auto &[kernel, at] : points) {
    double v = 0, d = 0;
    // Codes are ignored and infinities pass; just NaN fails. Both seeds are 1, so the slope is the
    // sum of the partials for two-operand kernels.
    run(kernel, 2, at.first, at.second, 1, 1, &v, &d);
    EXPECT_FALSE(std::isnan(v)) << kernel << "(" << at.first << ", " << at.second << ")";
    EXPECT_FALSE(std::isnan(d)) << kernel << "(" << at.first << ", " << at.second << ") slope";
  }
  double phi = 0, loss = 0;
  opeval_normal(-40, nullptr, &phi, &loss);
  EXPECT_GT(loss, 39.9);
  opeval_normal(40, nullptr, nullptr, &loss);
  // The density at 40 is about e^-800, below the smallest double, so evaluating it directly would
  // give 0; the kernel has to return something positive all the same.
  EXPECT_GT(loss, 0.0);
}

TEST(SpecialKernels, RandomNumberFollowsTwoLehmerSteps) {
  constexpr int64_t kModulus = 2147483647;
  for (double x : {0.5, -3.25, 7.0}) {
    double operand = x;
    const double value = opeval_rand(&operand);
    const double fraction = std::fabs(x) - std::trunc(std::fabs(x));
    // The kernel overwrites its operand with the fraction of the absolute value: -3.25 becomes
    // 0.25.
    EXPECT_EQ(operand, fraction);
    int64_t seed = static_cast<int64_t>(fraction * 2147483648.0);
    // A whole number such as 7.0 has fraction 0, and a zero seed would stay 0 through both
    // multiplications.
    if (seed <= 0) seed = 1;
    // Evaluated left to right with a reduction after each product, which stays below 2^47 and so
    // fits 64 bits. Seed 1 gives 21309 * 34865 = 742938285, a value of about 0.346.
    const int64_t expected = seed * 21309 % kModulus * 34865 % kModulus;
    EXPECT_EQ(value, static_cast<double>(expected) / 2147483648.0) << x;
    // Starts again from x because the first call changed its operand; equal values show that the
    // result depends on the operand and not on earlier calls.
    double again = x;
    EXPECT_EQ(opeval_rand(&again), value);
  }
}

}  // namespace
