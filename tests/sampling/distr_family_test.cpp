// The family core: the caller-held cumulative table, the auxiliary exports, the parameter check
// of the distribution codes and the error function kernel.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nlp/opeval_erf.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

TEST(DistrFamily, InitializeCdfArrayNeedsSixSlots) {
  // Filled with 7 so that a write by the refused call would show.
  double array[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(ZKinitializeCdfArray(array, 5), ZKERR_ARRAY_OUT_OF_BOUNDS);
  EXPECT_EQ(array[1], 7);
  EXPECT_EQ(ZKinitializeCdfArray(array, 6), 0);
  // Slot 1 keeps the capacity as a double; a 0 in slot 0 means that no table is held yet.
  EXPECT_EQ(array[1], 6.0);
  EXPECT_EQ(array[0], 0);
}

// The steps share one array and depend on their order: each call finds the table the previous one
// left.
TEST(DistrFamily, LogarithmicTableIsBuiltOnceAndRebuiltWhenTooSmallOrChanged) {
  // Six header slots leave room for two entries, while q = 0.5 needs counts up to about 45.
  double small[8];
  ASSERT_EQ(ZKinitializeCdfArray(small, 8), 0);
  double value = 0;
  EXPECT_EQ(ZKcalcMultiplePdfLogarithmic(1, 0.5, small, &value), ZKERR_ARRAY_OUT_OF_BOUNDS);
  // A failed build must leave the header empty, or the next call with the same q would take the
  // partial table for a finished one.
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(small[5], 0);

  // Large enough for q = 0.9 as well, whose counts run to about 267, so the rebuild below fits in
  // the same array.
  std::vector<double> array(400);
  ASSERT_EQ(ZKinitializeCdfArray(array.data(), 400), 0);
  EXPECT_EQ(ZKcalcMultiplePdfLogarithmic(1, 0.5, array.data(), &value), 0);
  EXPECT_NEAR(value, 0.7213475204444817, 1e-15);
  EXPECT_EQ(array[0], 707);
  // A marked entry survives a second call with the same q: the table is not rebuilt.
  array[6] = 0.5;
  EXPECT_EQ(ZKcalcMultipleCdfLogarithmic(1, 0.5, array.data(), &value), 0);
  EXPECT_EQ(value, 0.5);
  // Slot 5 still holds 0.5, so a q of 0.9 forces a rebuild, which also wipes the marked entry: the
  // result is 0.3909, not 0.5.
  EXPECT_EQ(ZKcalcMultipleCdfLogarithmic(1, 0.9, array.data(), &value), 0);
  EXPECT_NEAR(value, -0.9 / std::log(0.1), 1e-15);

  int k = 0;
  EXPECT_EQ(ZKcalcMultipleCdfInverseLogarithmic(0.99, 0.9, array.data(), &k), 0);
  EXPECT_EQ(k, 24);
  // The table starts at count 1 and returns it for p = 0, and p = 1 is refused; the plain inverse
  // instead gives 0 and a truncated limit.
  EXPECT_EQ(ZKcalcMultipleCdfInverseLogarithmic(0, 0.9, array.data(), &k), 0);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(ZKcalcMultipleCdfInverseLogarithmic(1, 0.9, array.data(), &k),
            ZKERR_DIST_BAD_PROBABILITY);
  // Slot 3 holds the highest count in the table; one past it, the mass reads 0 and the
  // distribution 1, both flagged as truncated.
  const int highest = static_cast<int>(array[3]);
  EXPECT_EQ(ZKcalcMultiplePdfLogarithmic(highest + 1, 0.9, array.data(), &value),
            ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ZKcalcMultipleCdfLogarithmic(highest + 1, 0.9, array.data(), &value),
            ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(value, 1);
}

// Poisson(4) mass ratios: the two-sided builder walks them from the mode.
double poisson_down(const double *params, int j) {
  // Mass at j - 1 over mass at j; for a mean of 4 the ratio at j = 4 is 1, so 3 and 4 are equally
  // likely.
  return j / params[0];
}
double poisson_up(const double *params, int j) {
  // Mass at j + 1 over mass at j, for example 4/5 going from 4 to 5.
  return params[0] / (j + 1);
}

TEST(DistrFamily, TwoSidedTableMatchesTheDistribution) {
  const double mean = 4;
  // The layout points at mean, which must therefore outlive it. Entries start at slot 6, right
  // after the header, and the walk starts at 4.
  const DistrTableLayout layout{706, &mean, 1, 6, 4, 1 << 30, poisson_down, poisson_up};
  std::vector<double> array(100);
  ASSERT_EQ(ZKinitializeCdfArray(array.data(), 100), 0);
  ASSERT_EQ(distr_build_table(array.data(), layout), 0);
  // The mass at 0 is exp(-4), about 0.018, so the downward walk ends at the edge of the support
  // and not at the 1e-15 cut-off.
  EXPECT_EQ(array[2], 0);
  EXPECT_EQ(array[3], 29);  // the first mass above the mode not above 1e-15
  double value = 0;
  EXPECT_EQ(distr_table_cdf(array.data(), 4, &value), 0);
  EXPECT_NEAR(value, 0.6288369351798734, 1e-14);
  EXPECT_EQ(distr_table_pdf(array.data(), 4, &value), 0);
  EXPECT_NEAR(value, 0.1953668148131645, 1e-14);
  int k = 0;
  // F(4) is 0.62884, so 0.6288 still gives 4 and 0.63 moves on to 5; p = 1 gives the highest
  // entry.
  for (const auto &[p, want] : {std::pair{0.6, 4}, {0.6288, 4}, {0.63, 5}, {1.0, 29}}) {
    EXPECT_EQ(distr_table_inverse(array.data(), p, &k), 0);
    EXPECT_EQ(k, want) << p;
  }
  EXPECT_TRUE(distr_table_matches(array.data(), 706, &mean, 1));

  // Counts 0 to 29 need 30 entries after the six header slots, 36 in all.
  std::vector<double> tight(20);
  ASSERT_EQ(ZKinitializeCdfArray(tight.data(), 20), 0);
  EXPECT_EQ(distr_build_table(tight.data(), layout), ZKERR_ARRAY_OUT_OF_BOUNDS);
  EXPECT_EQ(tight[0], 0);
  EXPECT_EQ(tight[5], 0);
}

TEST(DistrFamily, LogGammaUsesTheConstantsAsWritten) {
  double value = 0;
  EXPECT_EQ(ZKI_calcLogGama(1, &value), 0);
  // The exact value is 0; the series is off by about 2e-11, and the tight tolerance pins that
  // error so that a changed constant shows up.
  EXPECT_NEAR(value, -1.995092459294856e-11, 1e-20);
  EXPECT_EQ(ZKI_calcLogGama(0.5, &value), 0);
  EXPECT_NEAR(value, 0.5723649429139165, 1e-15);
  EXPECT_EQ(ZKI_calcLogGama(100, &value), 0);
  EXPECT_NEAR(value, 359.1342053695754, 1e-12);
  EXPECT_EQ(ZKI_calcLogBetaFunction(1, 1, &value), 0);
  // ln Γ(1) + ln Γ(1) - ln Γ(2), where both arguments carry the same error, leaves that error
  // once.
  EXPECT_NEAR(value, -1.995092459294856e-11, 1e-19);
}

TEST(DistrFamily, FactorialAndIntegerTest) {
  EXPECT_EQ(ZKI_getFactorial(0), 1);
  EXPECT_EQ(ZKI_getFactorial(-3), 1);
  EXPECT_EQ(ZKI_getFactorial(12), 479001600);
  // 13! is 6227020800, too large for an int, so the result saturates.
  EXPECT_EQ(ZKI_getFactorial(13), INT_MAX);
  EXPECT_EQ(ZKI_isNumberInteger(3.0), 1);
  // The test allows for rounding at the number's own size: 0.5 in 1e15 is 5e-16 relative and
  // passes, while 1e-13 off 2 is 5e-14 and does not.
  EXPECT_EQ(ZKI_isNumberInteger(1e15 + 0.5), 1);
  EXPECT_EQ(ZKI_isNumberInteger(2.5), 0);
  EXPECT_EQ(ZKI_isNumberInteger(-2.0000000000001), 0);
}

TEST(DistrFamily, LogFileLinesAreAppended) {
  // The file goes to the current folder; the test runs in a folder of its own.
  zktest::TempFolder folder;
  // The current folder belongs to the whole process, so it is put back before the file is read and
  // checked.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  ZKI_writeToLogFile("first,1");
  ZKI_writeToLogFile("first,1");
  // An empty text still writes its line end, which is the last blank line expected below; a null
  // pointer writes nothing.
  ZKI_writeToLogFile("");
  ZKI_writeToLogFile(nullptr);
  std::filesystem::current_path(before);
  std::ifstream in(folder.path() + "/LogFile.csv");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "first,1\nfirst,1\n\n");
}

TEST(DistrFamily, ParameterCheckFollowsTheCodeTable) {
  struct Case {
    int code;
    std::vector<double> params;
    int expected;
  };
  // The rows for 702 show that some codes accept any of these parameter counts, while 815 insists
  // on three.
  const Case kCases[] = {
      {815, {1, 3, 2}, 0},
      {815, {1, 3, 4}, ZKERR_DIST_BAD_PARAMETERS},
      {815, {1, 3}, ZKERR_DIST_BAD_PARAMETER_COUNT},
      {703, {1}, ZKERR_DIST_BAD_TYPE},
      {712, {}, ZKERR_DIST_BAD_TYPE},
      {999, {1}, ZKERR_DIST_BAD_TYPE},
      {702, {}, 0},
      {702, {1, 2, 3, 4}, 0},
      {711, {5}, 0},
      {817, {1, 0}, 0},
      {817, {0, 1}, ZKERR_DIST_BAD_PARAMETERS},
      {705, {1}, 0},
      {705, {0}, ZKERR_DIST_BAD_PARAMETERS},
      {707, {1}, ZKERR_DIST_BAD_PARAMETERS},
      {811, {0, 0}, 0},
      {809, {0, 0}, ZKERR_DIST_BAD_PARAMETERS},
      {701, {10, 1.5}, ZKERR_DIST_BAD_PARAMETERS},
  };
  for (const Case &c : kCases)
    EXPECT_EQ(distr_check_params(c.code, c.params.data(), static_cast<int>(c.params.size())),
              c.expected)
        << c.code;
  EXPECT_STREQ(distr_keyword(808), "LAPLACE");
  EXPECT_STREQ(distr_keyword(600), "UNKNOWN");
}

TEST(DistrFamily, ErrorFunctionMatchesTheLibm) {
  // The step's rounding adds up in x, but both functions receive the same x, so the drift does not
  // affect the comparison.
  for (double x = -7; x <= 7; x += 0.01) EXPECT_NEAR(opeval_erf(x), std::erf(x), 4e-16) << x;
  EXPECT_EQ(opeval_erf(30), 1);
  EXPECT_EQ(opeval_erf(-30), -1);
}

}  // namespace
