// The distribution, special and inverse functions of the @function library: values against an
// independent library (reference_values.h, made by make_reference_values.py with SciPy), the
// known values and edges of each formula, domain errors, and @RAND's generator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/interpreter/distributions.h"
#include "engine/interpreter/inverse_distributions.h"
#include "tests/engine/interpreter/reference_values.h"

namespace {

using Args = std::vector<double>;

// Each routine as a function of its argument list giving its main result.
const std::map<std::string, std::function<double(const Args &)>> &routines() {
  static const std::map<std::string, std::function<double(const Args &)>> table = {
      {"FNORMCDF",
       [](const Args &a) {
         double r, x;
         FNORMCDF(&a[0], &r, &x);
         return r;
       }},
      {"FLOGGAM",
       [](const Args &a) {
         double r, e;
         FLOGGAM(&a[0], &r, &e);
         return r;
       }},
      {"FPOISSON",
       [](const Args &a) {
         double f, d1, d2, l, x;
         FPOISSON(&a[0], &a[1], &f, &d1, &d2, &l, &x);
         return f;
       }},
      {"FPOISSONLOSS",
       [](const Args &a) {
         double f, d1, d2, l, x;
         FPOISSON(&a[0], &a[1], &f, &d1, &d2, &l, &x);
         return l;
       }},
      {"FBINOM",
       [](const Args &a) {
         double r, x;
         FBINOM(&a[0], &a[1], &a[2], &r, &x);
         return r;
       }},
      {"FHYPGEO",
       [](const Args &a) {
         double r, x;
         FHYPGEO(&a[0], &a[1], &a[2], &a[3], &r, &x);
         return r;
       }},
      {"FTDIST",
       [](const Args &a) {
         double r, x;
         FTDIST(&a[0], &a[1], &r, &x);
         return r;
       }},
      {"FCHISQ",
       [](const Args &a) {
         double r, x;
         FCHISQ(&a[0], &a[1], &r, &x);
         return r;
       }},
      {"FFDIST",
       [](const Args &a) {
         double r, x;
         FFDIST(&a[0], &a[1], &a[2], &r, &x);
         return r;
       }},
      {"FERLLOSS",
       [](const Args &a) {
         double r, x;
         FERLLOSS(&a[0], &a[1], &r, &x);
         return r;
       }},
      {"FERLBUSY",
       [](const Args &a) {
         double r, x;
         FERLBUSY(&a[0], &a[1], &r, &x);
         return r;
       }},
      {"FFINSRC",
       [](const Args &a) {
         double r, x;
         FFINSRC(&a[0], &a[1], &a[2], &r, &x);
         return r;
       }},
      {"FNORMSINV", [](const Args &a) { return FNORMSINV(&a[0]); }},
      {"FEXPOINV",
       [](const Args &a) {
         int32_t s;
         return FEXPOINV(&a[0], &a[1], &s);
       }},
      {"FTRIAINV", [](const Args &a) { return FTRIAINV(&a[0], &a[1], &a[2], &a[3]); }},
      {"FNORMDENS", [](const Args &a) { return FNORMDENS(&a[0]); }},
  };
  return table;
}

double call(const std::string &routine, const Args &args) {
  return routines().at(routine)(args);
}

std::string describe(const std::string &routine, const Args &args) {
  std::string text = routine + "(";
  for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + std::to_string(args[i]);
  return text + ")";
}

TEST(DistributionFunctions, AgreeWithAnIndependentLibrary) {
  for (const ReferenceValue &ref : kReferenceValues) {
    EXPECT_NEAR(call(ref.routine, ref.args), ref.value, ref.tolerance)
        << describe(ref.routine, ref.args);
  }
}

struct Known {
  const char *routine;
  Args args;
  double value;
  double tolerance;
};

TEST(DistributionFunctions, KnownValuesOfTheFormulas) {
  const Known cases[] = {
      // The normal approximation at 0 is 0.5 to within its error; beyond 8 it is flat.
      {"FNORMCDF", {0.0}, 0.5, 1e-9},
      {"FNORMCDF", {9.0}, call("FNORMCDF", {8.0}), 0.0},
      {"FNORMCDF", {-9.0}, call("FNORMCDF", {-8.0}), 0.0},
      {"FLOGGAM", {1.0}, 0.0, 1e-10},
      {"FLOGGAM", {2.0}, 0.0, 1e-10},
      {"FLOGGAM", {10.0}, 12.80182748008, 1e-10},
      {"FBINOM", {10.0, 0.5, 10.0}, 1.0, 0.0},
      {"FBINOM", {10.0, 0.5, -1.0}, 0.0, 0.0},
      {"FFDIST", {1.0, 1.0, 1.0}, 0.5, 1e-7},  // 2/pi in single precision
      {"FCHISQ", {2.0, 2.0}, 1.0 - std::exp(-1.0), 1e-15},
      {"FCHISQ", {2.0, 12.0}, 1.0, 0.0},  // 12 = 2 + 5 sqrt(4): the end of the exact range
      {"FERLLOSS", {3.5, 0.0}, 1.0, 0.0},
      {"FERLLOSS", {0.0, 2.0}, 0.0, 0.0},
      {"FERLBUSY", {4.0, 4.0}, 1.0, 0.0},
      {"FERLBUSY", {4.0, 2.5}, 1.0, 0.0},
      {"FHYPGEO", {20.0, 5.0, 4.0, 4.0}, 1.0, 0.0},
      {"FNORMSINV", {0.5}, 1.4900501721e-8, 1e-15},
      {"FNORMSINV", {1e-20}, -8.0, 0.0},
      {"FNORMSINV", {1.0}, 8.0, 0.0},
      {"FNORMSINV", {0.0}, -8.0, 0.0},
      {"FTRIAINV", {0.5, 0.0, 1.0, 2.0}, 1.0, 1e-15},
      {"FTRIAINV", {0.7, 3.0, 3.0, 3.0}, 3.0, 0.0},
      {"FEXPOINV", {1.0, 2.0}, 50.656872046, 1e-8},  // 1 - p = 0 is taken as 1e-11
      {"FNORMDENS", {9.0}, call("FNORMDENS", {8.0}), 0.0},
  };
  for (const Known &k : cases) {
    EXPECT_NEAR(call(k.routine, k.args), k.value, k.tolerance) << describe(k.routine, k.args);
  }
  EXPECT_LT(call("FCHISQ", {2.0, 11.9}), 1.0);
  for (double nu : {1.0, 2.0, 3.0, 7.5, 40.0, 1e6, 3e8})
    EXPECT_NEAR(call("FTDIST", {0.0, nu}), 0.5, 1e-9) << nu;
  int32_t status = -1;
  const double p = 0.975, mean = 10.0, deviation = 2.0;
  EXPECT_NEAR(FNORMINV(&p, &mean, &deviation, &status), 13.919927997, 1e-8);
  EXPECT_EQ(status, 0);
  const double quarter = 0.25, four = 4.0, eight = 8.0;
  EXPECT_EQ(FUNIFINV(&quarter, &four, &eight, &status), 5.0);
  EXPECT_EQ(status, 0);
}

// A fractional x interpolates between the cumulative values at its neighbours, a fractional
// count between the values at the neighbouring counts: each function is continuous.
TEST(DistributionFunctions, FractionalArgumentsInterpolate) {
  const double at1 = call("FPOISSON", {2.0, 1.0});
  const double at2 = call("FPOISSON", {2.0, 2.0});
  EXPECT_NEAR(call("FPOISSON", {2.0, 1.5}), (at1 + at2) / 2.0, 1e-12);
  const double s3 = call("FERLLOSS", {2.0, 3.0});
  const double s4 = call("FERLLOSS", {2.0, 4.0});
  EXPECT_NEAR(call("FERLLOSS", {2.0, 3.25}), 0.75 * s3 + 0.25 * s4, 1e-12);
  // The delay formula's waiting tail takes the fractional server count itself: the value lies
  // between its neighbours and meets them at the integers.
  const double b3 = call("FERLBUSY", {2.0, 3.0});
  const double b4 = call("FERLBUSY", {2.0, 4.0});
  EXPECT_LT(call("FERLBUSY", {2.0, 3.5}), b3);
  EXPECT_GT(call("FERLBUSY", {2.0, 3.5}), b4);
  EXPECT_NEAR(call("FERLBUSY", {2.0, 3.0 + 1e-9}), b3, 1e-8);
  EXPECT_NEAR(call("FERLBUSY", {2.0, 4.0 - 1e-9}), b4, 1e-8);
  const double c3 = call("FCHISQ", {3.0, 2.5});
  const double c4 = call("FCHISQ", {4.0, 2.5});
  EXPECT_NEAR(call("FCHISQ", {3.5, 2.5}), (c3 + c4) / 2.0, 1e-12);
  const double f00 = call("FFDIST", {3.0, 4.0, 2.0});
  const double f10 = call("FFDIST", {4.0, 4.0, 2.0});
  EXPECT_NEAR(call("FFDIST", {3.5, 4.0, 2.0}), (f00 + f10) / 2.0,
              1e-7);  // single-precision weights
  const double h5 = call("FHYPGEO", {50.0, 10.0, 5.0, 1.0});
  const double h6 = call("FHYPGEO", {50.0, 10.0, 6.0, 1.0});
  EXPECT_NEAR(call("FHYPGEO", {50.0, 10.0, 5.5, 1.0}), (h5 + h6) / 2.0, 1e-12);
  const double q2 = call("FFINSRC", {2.0, 10.0, 3.0});
  const double q3 = call("FFINSRC", {3.0, 10.0, 3.0});
  EXPECT_NEAR(call("FFINSRC", {2.5, 10.0, 3.0}), (q2 + q3) / 2.0, 1e-12);
}

// Arguments outside a function's domain give a negative penalty, which the interpreter reports
// as a domain error; the log-gamma function reports through its error output.
TEST(DistributionFunctions, DomainErrorsGiveNegativeResults) {
  const std::pair<const char *, Args> cases[] = {
      {"FBINOM", {10.0, 1.5, 3.0}},         // p above 1
      {"FBINOM", {10.0, -0.1, 3.0}},        // p below 0
      {"FBINOM", {-2.0, 0.5, 3.0}},         // negative trials
      {"FBINOM", {-0.5, 0.5, 3.0}},         // fractional negative trials stay negative
      {"FHYPGEO", {10.0, 12.0, 4.0, 2.0}},  // more good items than the population
      {"FHYPGEO", {10.0, 5.0, 12.0, 2.0}},  // a sample larger than the population
      {"FHYPGEO", {10.0, 5.0, -0.5, 2.0}},  // negative sample
      {"FHYPGEO", {10.0, 5.0, 3e9, 2.0}},   // beyond the largest sample
      {"FPOISSON", {-1.0, 2.0}},
      {"FERLLOSS", {-1.0, 2.0}},
      {"FERLLOSS", {2.0, -1.0}},
      {"FERLBUSY", {2.0, -1.0}},
      {"FFINSRC", {0.5, 10.0, 3.0}},  // fewer than one server
      {"FFINSRC", {2.0, -1.0, 3.0}},
      {"FFINSRC", {2.0, 10.0, -3.0}},
      {"FTDIST", {1.0, 0.5}},
      {"FCHISQ", {0.5, 1.0}},
      {"FFDIST", {0.5, 3.0, 1.0}},
      {"FFDIST", {3.0, 0.5, 1.0}},
  };
  for (const auto &[routine, args] : cases) {
    EXPECT_LT(call(routine, args), 0.0) << describe(routine, args);
  }
  double r = 0.0, error = 0.0;
  for (double x : {0.0, -1.0, 8e-8}) {
    FLOGGAM(&x, &r, &error);
    EXPECT_GT(error, 0.0) << x;
  }
  const double valid = 8.1e-8;
  FLOGGAM(&valid, &r, &error);
  EXPECT_EQ(error, 0.0);
}

TEST(DistributionFunctions, AuxiliaryOutputMeasuresTheFlatRegion) {
  double r = 0.0, aux = 0.0;
  const double mean = 3.0, far_above = 40.0, inside = 3.0;
  double d1, d2, loss;
  FPOISSON(&mean, &far_above, &r, &d1, &d2, &loss, &aux);
  EXPECT_EQ(r, 1.0);
  EXPECT_NEAR(loss, 0.0, 1e-8);  // to within the terms the cut-off leaves out
  EXPECT_EQ(aux, far_above - mean);
  FPOISSON(&mean, &inside, &r, &d1, &d2, &loss, &aux);
  EXPECT_EQ(aux, 0.0);
  const double nu = 5.0, x_far = 4.0, x_near = 1.0;
  FTDIST(&x_far, &nu, &r, &aux);
  EXPECT_EQ(aux, x_far);
  FTDIST(&x_near, &nu, &r, &aux);
  EXPECT_EQ(aux, 0.0);
  const double load = 5.0, servers = 8.0;
  FERLLOSS(&load, &servers, &r, &aux);
  EXPECT_EQ(aux, 0.0);  // a loss probability strictly between 1e-14 and 1
  const double no_servers = 0.0;
  FERLLOSS(&load, &no_servers, &r, &aux);
  EXPECT_EQ(aux, -5.0);
}

// Large arguments take the normal and asymptotic forms instead of long sums; the results stay
// probabilities (and means) in range.
TEST(DistributionFunctions, LargeArgumentsStayInRange) {
  const std::pair<const char *, Args> cases[] = {
      {"FPOISSON", {2e9, 2e9}},        {"FBINOM", {4e9, 0.5, 2e9}},
      {"FERLLOSS", {3e9, 3e9}},        {"FERLBUSY", {2e3, 2.1e3}},
      {"FCHISQ", {3e8, 3e8}},          {"FTDIST", {1.0, 3e8}},
      {"FFDIST", {600.0, 700.0, 1.0}}, {"FFDIST", {2.0, 2000.0, 1.0}},
      {"FFDIST", {2000.0, 2.0, 1.0}},  {"FHYPGEO", {1e6, 5e5, 1e3, 500.0}},
  };
  for (const auto &[routine, args] : cases) {
    const double v = call(routine, args);
    EXPECT_GE(v, 0.0) << describe(routine, args);
    EXPECT_LE(v, 1.0) << describe(routine, args);
  }
  EXPECT_NEAR(call("FPOISSON", {2e9, 2e9}), 0.5, 1e-4);
  EXPECT_NEAR(call("FFINSRC", {40000.0, 50000.0, 100.0}), 100.0 / (100.0 / 50000.0 + 1.0), 1e-9);
}

TEST(RandomNumbers, TwoCongruentialStepsFromTheSeedFraction) {
  double seed = 0.5;
  double r = 0.0;
  RANDGEN(&seed, &r);
  // c = 2^30, then 21309 c and 34865 c modulo 2^31 - 1 give 1445210966.
  EXPECT_EQ(r, 1445210966.0 / 2147483648.0);
  EXPECT_EQ(seed, 0.5);
  double negative = -7.5;  // the fraction of the magnitude
  RANDGEN(&negative, &r);
  EXPECT_EQ(negative, 0.5);
  EXPECT_EQ(r, 1445210966.0 / 2147483648.0);
  for (double s : {0.0, 3.0}) {  // no usable fraction: the stream starts from 1
    RANDGEN(&s, &r);
    EXPECT_EQ(r, std::fmod(21309.0 * 34865.0, 2147483647.0) / 2147483648.0);
  }
  double s = 0.123;
  for (int i = 0; i < 1000; ++i) {
    RANDGEN(&s, &r);
    ASSERT_GT(r, 0.0);
    ASSERT_LT(r, 1.0);
    s = r;
  }
}

TEST(InverseDistributions, DomainErrorsGiveStatusAndPenalty) {
  int32_t status = 0;
  const double half = 0.5, eight = 8.0, four = 4.0;
  EXPECT_EQ(FUNIFINV(&half, &eight, &four, &status), -4.0);
  EXPECT_EQ(status, kInverseDomainError);
  const double above = 1.25, zero = 0.0, one = 1.0;
  EXPECT_EQ(FUNIFINV(&above, &zero, &one, &status), -0.25);
  EXPECT_EQ(status, kInverseDomainError);
  const double negative_mean = -2.0, below = -0.5;
  EXPECT_EQ(FEXPOINV(&below, &negative_mean, &status), -2.5);
  EXPECT_EQ(status, kInverseDomainError);
  EXPECT_EQ(FEXPOINV(&half, &one, &status), std::log(2.0));
  EXPECT_EQ(status, 0);
  const double nan = std::nan("");
  FNORMINV(&nan, &zero, &one, &status);
  EXPECT_EQ(status, kInverseDomainError);
  // A mode outside the limits fails with a negative penalty on either side.
  const double two = 2.0, three = 3.0;
  EXPECT_EQ(FTRIAINV(&half, &two, &one, &three), -1.0);
  EXPECT_EQ(FTRIAINV(&half, &zero, &four, &three), -1.0);
  EXPECT_EQ(FTRIAINV(&above, &zero, &one, &three), -0.25);
}

}  // namespace
