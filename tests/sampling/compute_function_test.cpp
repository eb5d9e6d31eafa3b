// ZKcomputeFunction: the opcodes against the kernels' scipy reference table (handed their
// arguments in the caller's order), the values computed here against closed forms, the refusals
// with the failing position, the kernels' domain failures, and the opcodes without a function.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zunka.h"

namespace {

struct Reference {
  const char *kernel;
  double at[4];
  double value;
};

const std::vector<Reference> kReference = {
#include "tests/nlp/fixtures/special_kernels.inc"
};

// How an opcode reads a row of the reference table: the opcode, the row's operands in the order
// the opcode takes them, and the tolerance of the kernel relative to max(|value|, floor) (the
// normal distribution value is accurate relative to itself far into the lower tail).
struct Route {
  int opcode;
  std::vector<double> args;
  double tolerance, floor = 1.0;
};

// The routes of a reference row (none for the rows the opcodes cannot reach, the derivatives).
std::vector<Route> routes(const Reference &r) {
  const std::string k = r.kernel;
  const double a = r.at[0], b = r.at[1], c = r.at[2], d = r.at[3];
  if (k == "lgamma") return {{EP_LGM, {a}, 1e-10}};
  if (k == "norminv") return {{EP_NORMSINV, {a}, 4.5e-8}, {EP_NORMINV, {a, 0.0, 1.0}, 4.5e-8}};
  if (k == "normal_cdf")
    return {{EP_PSN, {a}, 1e-13, 0.0}, {EP_NORMCDF, {a, 0.0, 1.0}, 1e-13, 0.0}};
  if (k == "pel") return {{EP_PEL, {a, b}, 1e-10}};
  if (k == "peb") return {{EP_PEB, {a, b}, 1e-10}};
  if (k == "pps") return {{EP_PPS, {a, b}, 1e-10}};
  if (k == "ppl") return {{EP_PPL, {a, b}, 1e-10}};
  // The table holds x first; the opcodes take the degrees of freedom first.
  if (k == "ptd") return {{EP_PTD, {b, a}, 1e-10}};
  if (k == "pcx") return {{EP_PCX, {b, a}, 1e-10}};
  if (k == "expoinv") return {{EP_EXPOINV, {a, b}, 1e-10}};
  if (k == "pbn") return {{EP_PBN, {a, b, c}, 1e-10}};
  if (k == "pfd") return {{EP_PFD, {a, b, c}, 1e-10}};
  if (k == "pfs") return {{EP_PFS, {a, b, c}, 1e-10}};
  if (k == "phg") return {{EP_PHG, {a, b, c, d}, 1e-10}};
  return {};
}

TEST(ComputeFunction, OpcodesMatchTheKernelReferenceTable) {
  int checked = 0;
  for (const Reference &r : kReference) {
    for (Route route : routes(r)) {
      SCOPED_TRACE(::testing::Message()
                   << route.opcode << " at the " << r.kernel << " row (" << r.at[0] << ", "
                   << r.at[1] << ", " << r.at[2] << ", " << r.at[3] << ")");
      double v = -7.0;
      ASSERT_EQ(ZKcomputeFunction(route.opcode, route.args.data(), &v), 0);
      EXPECT_NEAR(v, r.value, route.tolerance * std::max(route.floor, std::fabs(r.value)) + 1e-300);
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// "opcode (a, b, ...)" for the traces of the tables.
std::string describe(int opcode, const std::vector<double> &args) {
  ::testing::Message m;
  m << opcode << " (";
  for (size_t i = 0; i < args.size(); ++i) m << (i ? ", " : "") << args[i];
  m << ")";
  return m.GetString();
}

struct ValueCase {
  int opcode;
  std::vector<double> args;
  double value;
};

// Values with closed forms: the finance functions, the discrete inverse, the normal family with
// mean and sd, the inverse uniform and triangular distributions.
const ValueCase kValues[] = {
    {EP_FPA, {0.1, 2}, 1.7355371900826446},
    {EP_FPA, {0.0, 7}, 7.0},
    {EP_FPA, {0.05, 0}, 0.0},
    {EP_FPL, {0.1, 2}, 0.8264462809917356},
    {EP_FPL, {0.0, 5}, 1.0},
    {EP_FPL, {0.1, 0}, 1.0},
    {EP_NPV, {3, 0.1, 110, 121}, 200.0},
    {EP_NPV, {3.9, 0.1, 110, 121, 1e9}, 200.0},
    {EP_NPV, {2, 0.1, 110}, 100.0},
    {EP_NPV, {1, 0.1}, 0.0},
    {EP_NPV, {4, 0.0, 1, 2, 3}, 6.0},
    {EP_NPV, {4, 1.0, 8, 8, 8}, 7.0},
    {EP_MULTINV, {5, 0.5, 0.3, 0.7, 10, 20}, 20.0},
    {EP_MULTINV, {5, 0.3, 0.3, 0.7, 10, 20}, 10.0},
    {EP_MULTINV, {5, 0.0, 0.3, 0.7, 10, 20}, 10.0},
    {EP_MULTINV, {5, 1.0, 0.3, 0.7, 10, 20}, 20.0},
    {EP_MULTINV, {5, 1.2, 0.3, 0.7, 10, 20}, 1e30},
    {EP_MULTINV, {5, -0.1, 0.3, 0.7, 10, 20}, 1e30},
    {EP_MULTINV, {7, 0.45, 0.2, 0.3, 0.4, 1, 2, 3}, 2.0},
    {EP_MULTINV, {7, 0.95, 0.2, 0.3, 0.4, 1, 2, 3}, 3.0},
    {EP_NORMDENS, {0.0}, 0.3989422804014327},
    {EP_PSL, {0.0}, 0.3989422804014327},
    {EP_PSL, {1.0}, 0.0833154705876864},
    {EP_NORMPDF, {3, 1, 2}, 0.12098536225957168},
    {EP_NORMCDF, {3, 1, 2}, 0.8413447460685429},
    {EP_NORMINV, {0.975, 10, 2}, 13.919927969080108},
    {EP_NORMINV, {0.3, 4, 0}, 4.0},
    {EP_UNIFINV, {0.25, 2, 6}, 3.0},
    {EP_TRIAINV, {0.125, 0, 1, 2}, 0.5},
    {EP_TRIAINV, {0.5, 0, 1, 2}, 1.0},
    // sd = 0: the point mass at the mean.
    {EP_NORMPDF, {1, 1, 0}, 1e30},
    {EP_NORMPDF, {2, 1, 0}, 0.0},
    {EP_NORMCDF, {0.5, 1, 0}, 0.0},
    {EP_NORMCDF, {1, 1, 0}, 1.0},
};

TEST(ComputeFunction, ValuesWithClosedForms) {
  for (ValueCase c : kValues) {
    SCOPED_TRACE(describe(c.opcode, c.args));
    double v = -7.0;
    ASSERT_EQ(ZKcomputeFunction(c.opcode, c.args.data(), &v), 0);
    EXPECT_NEAR(v, c.value, 4.5e-8 * std::max(1.0, std::fabs(c.value)));
  }
}

struct RefusalCase {
  int opcode;
  std::vector<double> args;
  int position;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const RefusalCase kRefusals[] = {
    {EP_FPA, {-0.1, 2}, 0},
    {EP_FPA, {0.1, -1}, 1},
    {EP_FPL, {-0.1, 2}, 0},
    {EP_FPL, {0.1, -1}, 1},
    {EP_PTD, {-1, 0.5}, 0},
    // Below one degree of freedom, and at a negative Poisson mean, the kernels give a penalty
    // that must not reach the caller as a probability.
    {EP_PTD, {0.5, 1}, 0},
    {EP_PCX, {0.5, 1}, 0},
    {EP_PPS, {-1, 1}, 0},
    {EP_PPL, {-1, 1}, 0},
    {EP_PCX, {-1, -1}, 0},
    {EP_PCX, {2, -1}, 1},
    {EP_PBN, {-0.1, 10, 2}, 0},
    {EP_PBN, {0.3, -1, 2}, 1},
    {EP_PFS, {-1, 2, 3}, 0},
    {EP_PFS, {1, 0.5, 3}, 1},
    {EP_PFS, {1, 2, -1}, 2},
    {EP_PFD, {0.5, 2, 1}, 0},
    {EP_PFD, {2, 0.5, 1}, 1},
    {EP_PHG, {-1, 10, 12, 2}, 0},
    {EP_PHG, {50, 0.5, 12, 2}, 1},
    {EP_PHG, {50, 10, -1, 2}, 2},
    {EP_NPV, {0, 0.1}, 0},
    {EP_NPV, {0.9, 0.1}, 0},
    {EP_NPV, {kNaN, 0.1}, 0},
    {EP_NPV, {1e300, 0.1}, 0},
    // Every discount factor is infinite at the rate -1.
    {EP_NPV, {3, -1, 110, 121}, 1},
    {EP_MULTINV, {4, 0.5, 0.3, 0.7, 10}, 0},
    {EP_MULTINV, {6, 0.5, 0.3, 0.7, 10, 20, 30}, 0},
    {EP_MULTINV, {3, 0.5, 1, 10}, 0},
    {EP_NORMINV, {1.5, 0, 1}, 0},
    {EP_NORMINV, {-0.5, 0, 1}, 0},
    {EP_NORMINV, {0.5, 0, -1}, 2},
    {EP_NORMSINV, {1.1}, 0},
    {EP_NORMPDF, {0, 0, -1}, 2},
    {EP_NORMCDF, {0, 0, -1}, 2},
};

TEST(ComputeFunction, RefusedArgumentsGiveTheirPosition) {
  for (RefusalCase c : kRefusals) {
    SCOPED_TRACE(describe(c.opcode, c.args));
    double v = -7.0;
    EXPECT_EQ(ZKcomputeFunction(c.opcode, c.args.data(), &v), ZKERR_ERROR_IN_INPUT);
    EXPECT_EQ(v, c.position);
  }
}

struct FailureCase {
  int opcode;
  std::vector<double> args;
};

// Arguments outside a kernel's domain that the opcode does not check itself.
const FailureCase kKernelFailures[] = {
    {EP_LGM, {0.0}},        {EP_LGM, {-3.5}},           {EP_PEL, {-1, 2}},
    {EP_PEB, {1, -2}},      {EP_PHG, {10, 20, 5, 2}},   {EP_EXPOINV, {0.5, -1}},
    {EP_EXPOINV, {1.5, 2}}, {EP_UNIFINV, {0.25, 6, 2}}, {EP_TRIAINV, {0.5, 0, 3, 2}},
};

TEST(ComputeFunction, KernelDomainFailuresAreNumericalInstability) {
  for (FailureCase c : kKernelFailures) {
    SCOPED_TRACE(describe(c.opcode, c.args));
    double v = -7.0;
    EXPECT_EQ(ZKcomputeFunction(c.opcode, c.args.data(), &v), ZKERR_NUMERIC_INSTABILITY);
  }
  // What the kernel wrote stays in the result.
  double at_zero[] = {0.0}, v = 0.0;
  ASSERT_EQ(ZKcomputeFunction(EP_LGM, at_zero, &v), ZKERR_NUMERIC_INSTABILITY);
  EXPECT_NEAR(v, 16.63555, 1e-5);
}

const int kTableOpcodes[] = {
    EP_PSN,     EP_PSL,     EP_LGM,      EP_FPA,      EP_FPL,     EP_PEL,     EP_PEB,
    EP_PPS,     EP_PPL,     EP_PTD,      EP_PCX,      EP_PBN,     EP_PFS,     EP_PFD,
    EP_PHG,     EP_RAND,    EP_NPV,      EP_NORMDENS, EP_NORMINV, EP_TRIAINV, EP_EXPOINV,
    EP_UNIFINV, EP_MULTINV, EP_NORMSINV, EP_NORMPDF,  EP_NORMCDF,
};

bool in_table(int opcode) {
  for (int known : kTableOpcodes)
    if (known == opcode) return true;
  return false;
}

TEST(ComputeFunction, AbsentResultOrArguments) {
  double args[] = {0.5, 1, 1, 1, 1, 1, 1};
  for (int opcode = 990; opcode <= 1100; ++opcode)
    EXPECT_EQ(ZKcomputeFunction(opcode, args, nullptr), ZKERR_NULL_POINTER) << opcode;
  for (int opcode : kTableOpcodes) {
    double v = -7.0;
    EXPECT_EQ(ZKcomputeFunction(opcode, nullptr, &v), ZKERR_ERROR_IN_INPUT) << opcode;
    EXPECT_EQ(v, 0.0) << opcode;
  }
}

TEST(ComputeFunction, OpcodesWithoutAFunctionLeaveTheResult) {
  double args[] = {0.5, 1, 1, 1, 1, 1, 1};
  for (int opcode : {int{EP_SIGN}, 999, 0, -1, 1034, 1095, 100000}) {
    double v = -7.0;
    EXPECT_EQ(ZKcomputeFunction(opcode, args, &v), ZKERR_NOT_SUPPORTED) << opcode;
    EXPECT_EQ(v, -7.0) << opcode;
  }
  int unsupported = 0;
  for (int opcode = 1035; opcode <= 1094; ++opcode) {
    if (in_table(opcode)) continue;
    double v = -7.0;
    EXPECT_EQ(ZKcomputeFunction(opcode, nullptr, &v), ZKERR_NOT_SUPPORTED) << opcode;
    EXPECT_EQ(v, -7.0) << opcode;
    ++unsupported;
  }
  EXPECT_EQ(unsupported, 60 - 26);
}

TEST(ComputeFunction, RandRewritesItsSeedToTheFraction) {
  double seed[] = {3.25}, negative[] = {-0.25}, first = -7.0, second = -7.0;
  ASSERT_EQ(ZKcomputeFunction(EP_RAND, seed, &first), 0);
  EXPECT_EQ(seed[0], 0.25);
  ASSERT_EQ(ZKcomputeFunction(EP_RAND, negative, &second), 0);
  EXPECT_EQ(negative[0], 0.25);
  EXPECT_EQ(first, second);
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 1.0);
}

TEST(ComputeFunction, OtherOpcodesLeaveTheArguments) {
  double args[] = {3, 0.1, 110, 121}, v = 0.0;
  ASSERT_EQ(ZKcomputeFunction(EP_NPV, args, &v), 0);
  EXPECT_EQ(args[0], 3.0);
  EXPECT_EQ(args[1], 0.1);
  EXPECT_EQ(args[2], 110.0);
  EXPECT_EQ(args[3], 121.0);
}

}  // namespace
