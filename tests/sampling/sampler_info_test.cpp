// Sampler information (statistics of the sample, cached until the next generation, and the
// distribution median) and histograms with their report.
#include "sampling/sampler_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sampling/random_generator.h"
#include "sampling/sampler.h"
#include "tests/support/model_fixture.h"

namespace {

struct SamplerDeleter {
  void operator()(Sampler *s) const { ZKsampDelete(&s); }
};
using SamplerPtr = std::unique_ptr<Sampler, SamplerDeleter>;

// A sampler holding the given points as its last sample.
SamplerPtr sampler_with_points(int code, const std::vector<double> &points) {
  int error = -1;
  SamplerPtr s(ZKsampCreate(nullptr, code, &error));
  s->points = points;
  s->num_points = static_cast<int>(points.size());
  return s;
}

double item(Sampler *s, int code, int rc = 0) {
  double value = -99;
  EXPECT_EQ(ZKsampGetInfo(s, code, &value), rc) << code;
  return value;
}

TEST(SamplerInfo, StatisticsOfTheSample) {
  struct Case {
    std::vector<double> points;
    double mean, sd, median, skewness, kurtosis;
  };
  // Kurtosis of 1, 2, 3, 4: fourth powers of the deviations sum to 10.25 and s^2 = 5/3.
  const Case cases[] = {
      {{1, 2, 3, 4}, 2.5, 1.2909944487358056, 2.5, 0, 10.25 / (4 * (5.0 / 3) * (5.0 / 3)) - 3},
      {{7}, 7, 0, 7, 0, 0},
      {{4, 1, 1}, 2, 1.7320508075688772, 1, 0.3849001794597505, 18.0 / 27 - 3},
  };
  for (const Case &c : cases) {
    SamplerPtr s = sampler_with_points(811, c.points);
    EXPECT_DOUBLE_EQ(item(s.get(), 2248), c.mean);
    EXPECT_DOUBLE_EQ(item(s.get(), 2249), c.sd);
    EXPECT_DOUBLE_EQ(item(s.get(), 2297), c.median);
    EXPECT_NEAR(item(s.get(), 2250), c.skewness, 1e-15);
    EXPECT_NEAR(item(s.get(), 2251), c.kurtosis, 1e-14);
  }
}

TEST(SamplerInfo, CountsWithoutPointsAndUnknownItems) {
  SamplerPtr s = sampler_with_points(811, {});
  int n = -1;
  EXPECT_EQ(ZKsampGetInfo(s.get(), 2247, &n), 0);
  EXPECT_EQ(n, 0);
  int code = 0;
  EXPECT_EQ(ZKsampGetInfo(s.get(), 2246, &code), 0);
  EXPECT_EQ(code, 811);
  for (int statistic : {2248, 2249, 2250, 2251, 2297})
    item(s.get(), statistic, ZKERR_INFO_NOT_AVAILABLE);
  item(s.get(), 2252, ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsampGetInfo(nullptr, 2246, &code), ZKERR_NULL_POINTER);
}

TEST(SamplerInfo, StatisticsAreRecomputedAfterTheNextGeneration) {
  int error = -1;
  SamplerPtr s(ZKsampCreate(nullptr, 816, &error));
  ZKsampSetDistrParam(s.get(), 0, 0);
  ZKsampSetDistrParam(s.get(), 1, 1);
  RandomGenerator *rg = ZKcreateRG(nullptr, kRgMt19937);
  ZKsetRGSeed(rg, 3);
  ZKsampSetRG(s.get(), rg);
  ASSERT_EQ(ZKsampGenerate(s.get(), 0, 2), 0);
  const double first = item(s.get(), 2248);
  EXPECT_DOUBLE_EQ(first, (s->points[0] + s->points[1]) / 2);
  ASSERT_EQ(ZKsampGenerate(s.get(), 0, 3), 0);
  EXPECT_DOUBLE_EQ(item(s.get(), 2248), (s->points[0] + s->points[1] + s->points[2]) / 3);
  ZKdisposeRG(&rg);
}

TEST(SamplerInfo, DistributionMedian) {
  int error = -1;
  SamplerPtr normal(ZKsampCreate(nullptr, 811, &error));
  ZKsampSetDistrParam(normal.get(), 0, 3);
  ZKsampSetDistrParam(normal.get(), 1, 2);
  EXPECT_DOUBLE_EQ(item(normal.get(), 2298), 3);
  EXPECT_DOUBLE_EQ(normal->distribution_median, 3);

  SamplerPtr table(ZKsampCreate(nullptr, 702, &error));
  const double p[4] = {0.7, 0.1, 0.1, 0.1};
  EXPECT_EQ(ZKsampLoadDiscretePdfTable(table.get(), 4, p, nullptr), 0);
  item(table.get(), 2298, ZKERR_INFO_NOT_AVAILABLE);
  const double values[4] = {9, 1, 4, 2};
  EXPECT_EQ(ZKsampLoadDiscretePdfTable(table.get(), 4, p, values), 0);
  EXPECT_DOUBLE_EQ(item(table.get(), 2298), 3);

  SamplerPtr block(ZKsampCreate(nullptr, 703, &error));
  item(block.get(), 2298, ZKERR_INFO_NOT_AVAILABLE);
  SamplerPtr stable(ZKsampCreate(nullptr, 813, &error));
  item(stable.get(), 2298, ZKERR_NOT_SUPPORTED);
}

TEST(SamplerStatistics, HelpersOnPlainArrays) {
  const double x[5] = {5, 1, 4, 2, 3};
  EXPECT_EQ(samp_stat_mean(0, x), 0);
  EXPECT_EQ(samp_stat_stddev(1, x), 0);
  EXPECT_EQ(samp_stat_median(5, x, 1), 3);
  EXPECT_EQ(samp_stat_median(5, x, 0), 4);  // taken as sorted
  EXPECT_EQ(samp_stat_median(0, x, 1), 1e30);
  EXPECT_EQ(samp_stat_skewness(5, x, 3, 0), 0);
}

// ---- histograms
// ----------------------------------------------------------------------------------

struct HistogramTest : ModelFixture {
  int bins = 0;
  std::vector<int> counts = std::vector<int>(16, -1);
  std::vector<double> freq = std::vector<double>(16, -1);
  std::vector<double> lo = std::vector<double>(16), hi = std::vector<double>(16);
  std::vector<double> left = std::vector<double>(16), right = std::vector<double>(16);
  int run(const std::vector<double> &values, double lower, double upper, int requested,
          const double *weights = nullptr) {
    bins = requested;
    return ZKgetHistogram(model, static_cast<int>(values.size()), values.data(), weights, lower,
                          upper, &bins, counts.data(), freq.data(), lo.data(), hi.data(),
                          left.data(), right.data());
  }
};

TEST_F(HistogramTest, AutomaticBinCount) {
  struct Case {
    int n;
    int bins;
  };
  for (const Case &c : {Case{8, 3}, Case{1, 1}, Case{27, 5}, Case{2, 2}}) {
    std::vector<double> values(c.n);
    for (int i = 0; i < c.n; ++i) values[i] = 0.5 * i;
    ASSERT_EQ(run(values, 0, 0, 0), 0) << c.n;
    EXPECT_EQ(bins, c.bins) << c.n;
    int total = 0;
    for (int k = 0; k < bins; ++k) total += counts[k];
    EXPECT_EQ(total, c.n);
  }
}

TEST_F(HistogramTest, GivenRangeAndTheUpperEdge) {
  ASSERT_EQ(run({1, 2, 3, 4}, 0, 4, 4), 0);
  EXPECT_EQ(std::vector<int>(counts.begin(), counts.begin() + 4), (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(freq[3], 0.5);
  EXPECT_EQ(lo[3], 3);
  EXPECT_EQ(hi[3], 4);
  EXPECT_EQ(lo[0], 1e30);
  EXPECT_EQ(hi[0], -1e30);
  EXPECT_EQ(left[2], 2);
  EXPECT_EQ(right[2], 3);
  EXPECT_EQ(run({1, 2, 5}, 0, 4, 4), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(run({1, 2}, 3, 0, 4), ZKERR_ERROR_IN_INPUT);
}

TEST_F(HistogramTest, WeightsAndRefusals) {
  const double weights[3] = {1, 1, 2};
  ASSERT_EQ(run({0.1, 0.2, 0.9}, 0, 1, 2, weights), 0);
  EXPECT_EQ(freq[0], 0.5);
  EXPECT_EQ(freq[1], 0.5);
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(run({0.1, 0.2, 0.9}, 0, 1, 2, zero), ZKERR_ERROR_IN_INPUT);
  const double negative[3] = {1, -1, 1};
  EXPECT_EQ(run({0.1, 0.2, 0.9}, 0, 1, 2, negative), ZKERR_ERROR_IN_INPUT);
  const double v[1] = {1};
  int b = 1;
  EXPECT_EQ(ZKgetHistogram(model, 0, v, nullptr, 0, 0, &b, counts.data(), nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(ZKgetHistogram(nullptr, 1, v, nullptr, 0, 0, &b, counts.data(), nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetHistogram(model, 1, v, nullptr, 0, 0, &b, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            ZKERR_NULL_POINTER);
  // Frequencies alone still count the values.
  EXPECT_EQ(ZKgetHistogram(model, 1, v, nullptr, 0, 0, &b, nullptr, freq.data(), nullptr, nullptr,
                           nullptr, nullptr),
            0);
  EXPECT_EQ(freq[0], 1);
}

TEST(HistogramReport, BarsAreScaledToFiftyStars) {
  const int counts[3] = {120, 0, 1};
  const double lo[3] = {1, 1e30, 7}, hi[3] = {2, -1e30, 7};
  const std::vector<std::string> lines = samp_histogram_lines(121, 3, counts, nullptr, lo, hi);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "Histogram of scenario objectives");
  EXPECT_EQ(lines[3], "   Bin [          Low,         High]");
  EXPECT_EQ(lines[4],
            "000000 [            1,            2] : " + std::string(49, '*') + " (0.991736)");
  EXPECT_EQ(lines[5], "000001 [            -,            -] :  (0)");
  EXPECT_EQ(lines[6], "000002 [            7,            7] : . (0.00826446)");
  EXPECT_EQ(lines[7], "");
  const std::vector<std::string> plain = samp_histogram_lines(121, 1, counts, nullptr, nullptr, hi);
  EXPECT_EQ(plain[3], "   Bin");
  EXPECT_EQ(plain[4], "000000 : " + std::string(49, '*') + " (0.991736)");
}

TEST_F(HistogramTest, ReportGoesToTheLogAtAPositivePrintLevel) {
  std::vector<std::string> seen;
  auto collect = [](void *, const char *text, void *data) {
    static_cast<std::vector<std::string> *>(data)->push_back(text);
    return 0;
  };
  ASSERT_EQ(ZKsetModelLogfunc(model, collect, &seen), 0);
  ASSERT_EQ(run({1, 2, 3}, 0, 0, 0), 0);
  EXPECT_TRUE(seen.empty());
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 1), 0);
  ASSERT_EQ(run({1, 2, 3}, 0, 0, 0), 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen[1].find("Histogram of scenario objectives"), std::string::npos);
}

}  // namespace
