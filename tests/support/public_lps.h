// The public LP test files the simplex tests solve (tests/fixtures/mps), with the published
// optimal objective values of the netlib LPs, and a fixture that reads one into a fresh model.
// Tests run once per file and setting (INSTANTIATE_TEST_SUITE_P with zktest::ParamName).
#ifndef TESTS_SUPPORT_PUBLIC_LPS_H
#define TESTS_SUPPORT_PUBLIC_LPS_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/mps_test_files.h"
#include "tests/support/test_names.h"
#include "tests/support/tiny_lp.h"

struct NetlibLp {
  const char *file;
  double optimum;
};
inline void PrintTo(const NetlibLp &lp, std::ostream *out) {
  *out << lp.file;
}

// Published optimal objective values of netlib (scagr7's is -2.3313898243e+06; the README of
// the test data gives -2.3313892548e+06).
inline constexpr NetlibLp kNetlib[] = {
    {"netlib/afiro.mps.gz", -4.6475314286e+02},    {"netlib/adlittle.mps.gz", 2.2549496316e+05},
    {"netlib/blend.mps.gz", -3.0812149846e+01},    {"netlib/sc50a.mps.gz", -6.4575077059e+01},
    {"netlib/sc50b.mps.gz", -7.0000000000e+01},    {"netlib/sc105.mps.gz", -5.2202061212e+01},
    {"netlib/kb2.mps.gz", -1.7499001299e+03},      {"netlib/share2b.mps.gz", -4.1573224074e+02},
    {"netlib/share1b.mps.gz", -7.6589318579e+04},  {"netlib/israel.mps.gz", -8.9664482186e+05},
    {"netlib/stocfor1.mps.gz", -4.1131976219e+04}, {"netlib/recipe.mps.gz", -2.6661600000e+02},
    {"netlib/boeing2.mps.gz", -3.1501872802e+02},  {"netlib/scagr7.mps.gz", -2.3313898243e+06},
    {"netlib/lotfi.mps.gz", -2.5264706062e+01},
};

inline constexpr const char *kInfeasible[] = {"infeasible/itest2.mps",  "infeasible/itest6.mps",
                                              "infeasible/galenet.mps", "infeasible/woodinfe.mps",
                                              "infeasible/bgprtr.mps",  "infeasible/forest6.mps"};

// The simplex methods of ZKoptimize, as a setting of tests run with each.
struct SimplexMethod {
  const char *name;
  int method;
};
inline constexpr SimplexMethod kSimplexMethods[] = {{"primal", 1}, {"dual", 2}};

struct PublicLpFixture : ModelFixture {
  // Reads a fixture file (unpacked when it is gzip) into a fresh model.
  void read(const std::string &file) {
    fresh();
    std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0) << file;
  }
  zktest::TempFolder dir;
};

#endif
