// Sampled event trees: the sampled tree of a normal right-hand side solved by ZKsolveSP (its
// expected objective against the optimum computed from the drawn sample, the same seed giving
// the same figures bit for bit, another seed others), Latin hypercube strata seen through the
// sampled tree, with and without an induced correlation, the model's own samplers and their
// correlation difference, parameters sampled together, the completion of the sizes and the
// refusals of ZKloadSampleSizes, and a failed or repeated sampling leaving the model as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "tests/stochastic/owner_settings.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

constexpr int kNormal = 811;
// The sampler information item of its point count.
constexpr int kSamplerPointCount = 2247;
// The quartiles of the standard normal distribution.
constexpr double kQuartile = 0.6744897501960817;

int collect_log(void *, const char *line, void *user) {
  *static_cast<std::string *>(user) += line;
  return 0;
}

struct TreeSampling : ModelFixture {
  // min x + 3 y1 + 3 y2 with x + y_r >= d_r (stage 1): x is bought before the demands d_r are
  // known, the shortfall y_r costs 3. `rows` demands, each normal (5 + r, 1) by default.
  void load(int rows = 1) {
    const int n = 1 + rows;
    std::vector<double> cost{1}, rhs, lower(n, 0), upper(n, 100), values;
    std::vector<int> begins{0}, row_index, row_stage, col_stage{0};
    for (int r = 0; r < rows; ++r) {
      row_index.push_back(r);
      values.push_back(1);
      row_stage.push_back(1);
    }
    begins.push_back(rows);
    for (int r = 0; r < rows; ++r) {
      cost.push_back(3);
      row_index.push_back(r);
      values.push_back(1);
      begins.push_back(begins.back() + 1);
      col_stage.push_back(1);
      rhs.push_back(5 + r);
    }
    const std::string types(static_cast<size_t>(rows), 'G');
    ASSERT_EQ(ZKloadLPData(model, rows, n, 1, 0, cost.data(), rhs.data(), types.c_str(),
                           static_cast<int>(values.size()), begins.data(), nullptr, values.data(),
                           row_index.data(), lower.data(), upper.data()),
              0);
    ASSERT_EQ(ZKloadStageData(model, 2, row_stage.data(), col_stage.data()), 0);
    ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  }
  void normal_rhs(int row, double mean, double sd = 1, int rule = 0) {
    const double params[] = {mean, sd};
    ASSERT_EQ(ZKaddParamDistIndep(model, row, -5, 0, kNormal, 2, params, rule), 0);
  }
  void set(int id, int value) { ASSERT_EQ(ZKsetModelStocIntParameter(model, id, value), 0) << id; }
  // The value of every entry of every realization of the sampled tree's block `k`.
  std::vector<std::vector<double>> sampled(int k = 0) {
    int n = 0;
    EXPECT_EQ(ZKgetDiscreteBlocks(model, k, nullptr, nullptr, &n, nullptr, nullptr), 0);
    std::vector<std::vector<double>> out;
    for (int r = 0; r < n; ++r) {
      int entries = 0;
      EXPECT_EQ(
          ZKgetDiscreteBlockOutcomes(model, k, r, &entries, nullptr, nullptr, nullptr, nullptr), 0);
      std::vector<double> v(static_cast<size_t>(entries));
      EXPECT_EQ(
          ZKgetDiscreteBlockOutcomes(model, k, r, &entries, nullptr, nullptr, nullptr, v.data()),
          0);
      out.push_back(v);
    }
    return out;
  }
  double real(int item) {
    double value = NAN;
    EXPECT_EQ(ZKgetStocInfo(model, item, -1, &value), 0) << item;
    return value;
  }
  double solved_evobj(int seed) {
    fresh();
    load();
    normal_rhs(0, 5);
    set(ZK_IPARAM_STOC_RG_SEED, seed);
    set(ZK_IPARAM_STOC_NSAMPLE_STAGE, 200);
    int status = -1;
    EXPECT_EQ(ZKsolveSP(model, &status), 0) << seed;
    return real(ZK_DINFO_STOC_EVOBJ);
  }
  std::string log;
};

// The optimum of min x + 3 * mean(max(d - x, 0)) over x >= 0: at 0 or at a demand.
double expected_optimum(const std::vector<double> &d) {
  auto cost = [&](double x) {
    double shortfall = 0;
    for (double v : d) shortfall += std::max(v - x, 0.0);
    return x + 3 * shortfall / static_cast<double>(d.size());
  };
  double best = cost(0);
  for (double v : d) best = std::min(best, cost(v));
  return best;
}

int in_quarter(double x, double mean, int q) {
  const double bounds[] = {-1e300, mean - kQuartile, mean, mean + kQuartile, 1e300};
  return x >= bounds[q] && x < bounds[q + 1];
}

TEST_F(TreeSampling, TheSampledTreeOfANormalRightHandSideIsSolvedAndRepeatable) {
  load();
  normal_rhs(0, 5);
  set(ZK_IPARAM_STOC_NSAMPLE_STAGE, 200);
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  const OwnerSettings before = owner_settings_of(model, env);
  int status = -1;
  ASSERT_EQ(ZKsolveSP(model, &status), 0);
  EXPECT_TRUE(before.bytes == owner_settings_of(model, env).bytes);
  EXPECT_NE(log.find("\nSampling seed is 1031."), std::string::npos);
  EXPECT_EQ(real(ZK_DINFO_STOC_NUM_SCENARIOS), 200);
  std::vector<double> demands;
  for (const std::vector<double> &r : sampled()) {
    ASSERT_EQ(r.size(), 1u);
    demands.push_back(r[0]);
  }
  ASSERT_EQ(demands.size(), 200u);
  const double evobj = real(ZK_DINFO_STOC_EVOBJ);
  EXPECT_NEAR(evobj, expected_optimum(demands), 1e-7);

  const double again = solved_evobj(1031);
  EXPECT_EQ(std::memcmp(&again, &evobj, sizeof evobj), 0) << again << " " << evobj;
  EXPECT_NE(solved_evobj(1032), evobj);
}

// The sizes of the sampling settings: NSAMPLE_SPAR 3 with two parameters in stage 1 gives 9 draws,
// and the equivalent of a tree too large for an exact one is the sampled tree's.
TEST_F(TreeSampling, TheSamplingSettingsSizeTheSampledTree) {
  load(2);
  normal_rhs(0, 5);
  normal_rhs(1, 6);
  set(ZK_IPARAM_STOC_NSAMPLE_SPAR, 3);
  int status = -1;
  ASSERT_EQ(ZKsolveSP(model, &status), 0);
  EXPECT_EQ(real(ZK_DINFO_STOC_NUM_SCENARIOS), 9);
  fresh();
  load();
  normal_rhs(0, 5);
  int error = -1;
  EXPECT_EQ(ZKgetDeteqModel(model, 0, &error), nullptr);
  EXPECT_EQ(error, ZKERR_STOC_TOO_MANY_SCENARIOS);
  EXPECT_EQ(model->stoc_derived, nullptr);
  set(ZK_IPARAM_STOC_NSAMPLE_STAGE, 20);
  SolverModel *deteq = ZKgetDeteqModel(model, 0, &error);
  ASSERT_EQ(error, 0);
  ASSERT_NE(deteq, nullptr);
  EXPECT_NE(model->stoc_derived, nullptr);
  // x and one shortfall per draw; one demand row per draw.
  EXPECT_EQ(deteq->num_cols, 1 + 20);
  EXPECT_EQ(deteq->num_rows, 20);
}

// 31 independent two-point demands: more scenarios than an int counts, solved on a sample.
TEST_F(TreeSampling, ATreeBeyondTheIntRangeIsSolvedOnItsSample) {
  load(31);
  const double probs[] = {0.5, 0.5};
  for (int r = 0; r < 31; ++r) {
    const double outcomes[] = {4.0 + r, 6.0 + r};
    ASSERT_EQ(ZKaddDiscreteIndep(model, r, -5, 0, 2, probs, outcomes, 0), 0);
  }
  set(ZK_IPARAM_STOC_NSAMPLE_STAGE, 16);
  set(ZK_IPARAM_STOC_CALC_EVPI, 0);
  int status = -1;
  ASSERT_EQ(ZKsolveSP(model, &status), 0);
  EXPECT_EQ(real(ZK_DINFO_STOC_NUM_SCENARIOS), 16);
}

// Latin hypercube with n = 4k points puts k points in every quarter of the distribution, also
// after the correlation induction reorders them.
TEST_F(TreeSampling, LatinHypercubePutsAQuarterOfThePointsInEveryQuarter) {
  for (bool correlated : {false, true}) {
    fresh();
    load(2);
    normal_rhs(0, 5);
    normal_rhs(1, 6);
    if (correlated) {
      const int row[] = {0}, col[] = {1};
      const double value[] = {0.6};
      ASSERT_EQ(ZKloadCorrelationMatrix(model, 2, ZK_CORR_PEARSON, 1, row, col, value), 0);
    }
    const int sizes[] = {1, 200};
    ASSERT_EQ(ZKloadSampleSizes(model, sizes), 0) << correlated;
    const std::vector<std::vector<double>> points = sampled();
    ASSERT_EQ(points.size(), 200u);
    for (int p = 0; p < 2; ++p)
      for (int q = 0; q < 4; ++q) {
        int count = 0;
        for (const std::vector<double> &r : points) count += in_quarter(r[p], 5 + p, q);
        EXPECT_EQ(count, 50) << correlated << " " << p << " " << q;
      }
  }
}

TEST_F(TreeSampling, TheModelsOwnSamplersGiveTheCorrelationDifference) {
  load(2);
  normal_rhs(0, 5);
  normal_rhs(1, 6);
  const int row[] = {0}, col[] = {1};
  const double value[] = {0.8};
  ASSERT_EQ(ZKloadCorrelationMatrix(model, 2, ZK_CORR_PEARSON, 1, row, col, value), 0);
  int error = -1;
  EXPECT_NE(ZKgetStocParSample(model, 0, -99, -99, &error), nullptr);
  const int sizes[] = {1, 400};
  ASSERT_EQ(ZKloadSampleSizes(model, sizes), 0);
  Sampler *first = ZKgetStocParSample(model, 0, -99, -99, &error);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ZKgetStocParSample(model, 0, 0, -5, &error), first);
  EXPECT_EQ(ZKgetStocParSample(model, 1, 1, -5, &error),
            ZKgetStocParSample(model, 1, -99, -99, &error));
  EXPECT_EQ(ZKgetStocParSample(model, 2, -99, -99, &error), nullptr);
  EXPECT_EQ(error, ZKERR_INFO_NOT_AVAILABLE);

  double norm1 = -1, rootsum = -1, maxabs = -1;
  // The induced points are near the target, the plain ones independent draws.
  ASSERT_EQ(ZKsampGetCorrDiff(model, nullptr, 0, 2307, &norm1, &rootsum, &maxabs), 0);
  EXPECT_LT(maxabs, 0.05);
  EXPECT_NEAR(norm1, maxabs, 1e-12);
  ASSERT_EQ(ZKsampGetCorrDiff(model, nullptr, 0, 2306, &norm1, &rootsum, &maxabs), 0);
  EXPECT_GT(maxabs, 0.6);
  EXPECT_NEAR(rootsum, std::sqrt(2 * maxabs), 1e-12);
  ASSERT_EQ(ZKsampGetCorrDiff(model, nullptr, 0, 2308, &norm1, &rootsum, &maxabs), 0);
  EXPECT_GT(maxabs, 0.6);
  // The sampled tree's rows carry the induced points.
  const std::vector<std::vector<double>> points = sampled();
  double mean[2] = {}, cross = 0, square[2] = {};
  for (const std::vector<double> &r : points)
    for (int p = 0; p < 2; ++p) mean[p] += r[p] / 400;
  for (const std::vector<double> &r : points) {
    cross += (r[0] - mean[0]) * (r[1] - mean[1]);
    for (int p = 0; p < 2; ++p) square[p] += (r[p] - mean[p]) * (r[p] - mean[p]);
  }
  EXPECT_NEAR(cross / std::sqrt(square[0] * square[1]), 0.8, 0.05);
  // The same through the model's correlation of its samples' induced points.
  int nonzeros = 0, rows[4] = {}, cols[4] = {};
  double coefficients[4] = {};
  ASSERT_EQ(ZKgetCorrelationMatrix(model, 1, ZK_CORR_PEARSON, &nonzeros, rows, cols, coefficients),
            0);
  ASSERT_LE(nonzeros, 4);
  int off_diagonal = 0;
  for (int t = 0; t < nonzeros; ++t)
    if (rows[t] != cols[t]) {
      ++off_diagonal;
      EXPECT_NEAR(coefficients[t], 0.8, 0.05);
    }
  EXPECT_GE(off_diagonal, 1);
  // The target cannot change once samples are drawn.
  EXPECT_EQ(ZKloadCorrelationMatrix(model, 2, ZK_CORR_PEARSON, 1, row, col, value),
            ZKERR_STOC_SAMPLE_ALREADY_GENERATED);
}

// A normal parameter that adds to the core value and one that multiplies it: the sampled
// tree holds the values they give.
TEST_F(TreeSampling, ParametricOutcomesFollowTheirModifyRule) {
  load(2);
  normal_rhs(0, 0.5, 0.1, 1);
  normal_rhs(1, 2, 0.1, 2);
  const int sizes[] = {1, 40};
  ASSERT_EQ(ZKloadSampleSizes(model, sizes), 0);
  for (const std::vector<double> &r : sampled()) {
    EXPECT_GT(r[0], 5.0);
    EXPECT_LT(r[0], 6.0);
    EXPECT_GT(r[1], 10.0);
    EXPECT_LT(r[1], 14.0);
  }
}

// Two stages, one discrete event of 3 outcomes at stage 1: sizes (ignored, 5) give one block of
// 5 realizations of probability 0.2, each one of the outcomes.
TEST_F(TreeSampling, ADiscreteEventBecomesABlockOfEquallyLikelyDraws) {
  load();
  const double probs[] = {0.2, 0.3, 0.5}, outcomes[] = {4, 5, 6};
  ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -5, 0, 3, probs, outcomes, 0), 0);
  const int sizes[] = {-7, 5};
  ASSERT_EQ(ZKloadSampleSizes(model, sizes), 0);
  int kind = 0, stage = -1, n = 0;
  double p[5] = {};
  ASSERT_EQ(ZKgetDiscreteBlocks(model, 0, &kind, &stage, &n, p, nullptr), 0);
  EXPECT_EQ(kind, 703);
  EXPECT_EQ(stage, 1);
  ASSERT_EQ(n, 5);
  for (double q : p) EXPECT_DOUBLE_EQ(q, 0.2);
  for (const std::vector<double> &r : sampled()) {
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0] == 4 || r[0] == 5 || r[0] == 6) << r[0];
  }
  int stored[2] = {};
  ASSERT_EQ(ZKgetSampleSizes(model, stored), 0);
  EXPECT_EQ(stored[0], 1);
  EXPECT_EQ(stored[1], 5);
}

// Three stages of one row and one column each: x0; x0 + x1 >= d1; x1 + x2 >= d2.
struct ThreeStages : TreeSampling {
  void load3() {
    const double cost[] = {1, 1, 1}, rhs[] = {1, 2, 3}, lower[] = {0, 0, 0},
                 upper[] = {100, 100, 100}, values[] = {1, 1, 1, 1, 1};
    const int begins[] = {0, 2, 4, 5}, rows[] = {0, 1, 1, 2, 2}, stages[] = {0, 1, 2};
    ASSERT_EQ(ZKloadLPData(model, 3, 3, 1, 0, cost, rhs, "GGG", 5, begins, nullptr, values, rows,
                           lower, upper),
              0);
    ASSERT_EQ(ZKloadStageData(model, 3, stages, stages), 0);
    ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
    const double probs[] = {0.5, 0.5}, outcomes[] = {2, 3};
    ASSERT_EQ(ZKaddDiscreteIndep(model, 1, -5, 0, 2, probs, outcomes, 0), 0);
    normal_rhs(2, 3);
  }
};

TEST_F(ThreeStages, SizesAreCompletedByTheStageDefault) {
  struct Case {
    int nsample_stage, cont_only;
    std::vector<int> sizes;
    int rc, blocks;  // the sampled tree's block events
    std::vector<int> realizations;
  };
  const std::vector<Case> cases = {
      {10, 0, {1, 5, -1}, 0, 2, {5, 10}},
      {-1, 0, {1, 5, -1}, ZKERR_STOC_BAD_SAMPLE_SIZE, 0, {}},
      {-1, 0, {1, 4, 6}, 0, 2, {4, 6}},
      // Only the continuous stage is sampled; the discrete one keeps its event.
      {-1, 1, {1, 3, 6}, 0, 1, {6}},
      {-1, 0, {1, -1, -1}, ZKERR_STOC_BAD_SAMPLE_SIZE, 0, {}},
      {-1, 0, {1, 0, 4}, ZKERR_PARAMETER_OUT_OF_RANGE, 0, {}},
  };
  for (const Case &c : cases) {
    fresh();
    load3();
    set(ZK_IPARAM_STOC_NSAMPLE_STAGE, c.nsample_stage);
    set(ZK_IPARAM_STOC_SAMP_CONT_ONLY, c.cont_only);
    const std::string tag = std::to_string(c.nsample_stage) + " " + std::to_string(c.sizes[1]);
    ASSERT_EQ(ZKloadSampleSizes(model, c.sizes.data()), c.rc) << tag;
    int blocks = -1;
    ASSERT_EQ(ZKgetStocInfo(model, 2278, -1, &blocks), 0) << tag;
    if (c.rc != 0) {
      EXPECT_EQ(model->stoc_derived, nullptr) << tag;
      continue;
    }
    EXPECT_EQ(blocks, c.blocks) << tag;
    for (int k = 0; k < blocks; ++k) {
      int n = 0;
      ASSERT_EQ(ZKgetDiscreteBlocks(model, k, nullptr, nullptr, &n, nullptr, nullptr), 0);
      EXPECT_EQ(n, c.realizations[static_cast<size_t>(k)]) << tag << " " << k;
    }
    if (c.cont_only) {
      int indep = 0;
      ASSERT_EQ(ZKgetStocInfo(model, 2279, -1, &indep), 0);
      EXPECT_EQ(indep, 1);
      EXPECT_DOUBLE_EQ(real(ZK_DINFO_STOC_NUM_SCENARIOS), 2 * 6);
    }
  }
}

TEST_F(TreeSampling, ModelsThatCannotBeSampledAreRefused) {
  const int sizes[] = {1, 5};
  EXPECT_EQ(ZKloadSampleSizes(model, sizes), ZKERR_STOC_NOT_LOADED);
  load();
  EXPECT_EQ(ZKloadSampleSizes(model, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKloadSampleSizes(model, sizes), ZKERR_STOC_EVENTS_NOT_LOADED);
  const int rows[] = {0}, cols[] = {-5};
  const double values[] = {6};
  ASSERT_EQ(ZKaddScenario(model, 0, -1, 1, 1.0, 1, rows, cols, nullptr, values, 0), 0);
  EXPECT_EQ(ZKloadSampleSizes(model, sizes), ZKERR_STOC_SAMPLING_EXPLICIT);
  fresh();
  load();
  const double probs[] = {0.5, 0.5}, outcomes[] = {4, 6};
  ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -5, 0, 2, probs, outcomes, 0), 0);
  set(ZK_IPARAM_STOC_SAMP_CONT_ONLY, 1);
  EXPECT_EQ(ZKloadSampleSizes(model, sizes), ZKERR_STOC_NO_CONTINUOUS_PARAMS);
  const int one_stage[] = {1};
  fresh();
  const double cost[] = {1}, rhs[] = {1}, lower[] = {0}, upper[] = {1}, a[] = {1};
  const int begins[] = {0, 1}, row_index[] = {0}, stage[] = {0};
  ASSERT_EQ(ZKloadLPData(model, 1, 1, 1, 0, cost, rhs, "G", 1, begins, nullptr, a, row_index, lower,
                         upper),
            0);
  ASSERT_EQ(ZKloadStageData(model, 1, stage, stage), 0);
  EXPECT_EQ(ZKloadSampleSizes(model, one_stage), ZKERR_STOC_BAD_SAMPLE_SIZE);
}

// A sampling that fails leaves no sampled tree behind and the samplers without points, so the
// model samples once its settings are mended; a model with its sampled tree refuses another
// before anything is made.
TEST_F(TreeSampling, AFailedOrRepeatedSamplingLeavesTheModelAsItWas) {
  load();
  normal_rhs(0, 5);
  // The parameter's own generator, never seeded: the sampling seeds only the model's.
  RandomGenerator *unseeded = ZKcreateRG(env, 1);
  ASSERT_EQ(ZKsetStocParRG(model, 0, 0, -5, unseeded), 0);
  const int sizes[] = {1, 8};
  EXPECT_EQ(ZKloadSampleSizes(model, sizes), ZKERR_RANDOM_SEED_NOT_SET);
  EXPECT_EQ(model->stoc_derived, nullptr);
  int error = 0, points = -1;
  EXPECT_EQ(
      ZKsampGetInfo(ZKgetStocParSample(model, 0, -99, -99, &error), kSamplerPointCount, &points),
      0);
  EXPECT_EQ(points, 0);
  int stored[2] = {};
  ASSERT_EQ(ZKgetSampleSizes(model, stored), 0);
  EXPECT_EQ(stored[1], -1);

  ASSERT_EQ(ZKsetStocParRG(model, 0, 0, -5, nullptr), 0);
  ZKdisposeRG(&unseeded);
  ASSERT_EQ(ZKloadSampleSizes(model, sizes), 0);
  StocData *derived = model->stoc_derived;
  ASSERT_NE(derived, nullptr);
  const std::vector<std::vector<double>> first = sampled();
  const int more[] = {1, 9};
  EXPECT_EQ(ZKloadSampleSizes(model, more), ZKERR_STOC_SAMPLE_ALREADY_GENERATED);
  EXPECT_EQ(model->stoc_derived, derived);
  EXPECT_EQ(sampled(), first);
  ASSERT_EQ(ZKgetSampleSizes(model, stored), 0);
  EXPECT_EQ(stored[1], 8);
}

// Two normal right-hand sides of a STOCH file: the reader gives every matrix position the same
// parameter index, which names no parameter, so each is sampled on its own.
TEST_F(TreeSampling, NormalRightHandSidesOfAStochFileAreSampledApart) {
  const zktest::TempFolder folder;
  const std::string core = folder.write("two.cor",
                                        "NAME          TWO\n"
                                        "ROWS\n"
                                        " N  COST\n"
                                        " G  D1\n"
                                        " G  D2\n"
                                        "COLUMNS\n"
                                        "    BUY       COST             1   D1               1\n"
                                        "    BUY       D2               1\n"
                                        "    SHORT1    COST             3   D1               1\n"
                                        "    SHORT2    COST             3   D2               1\n"
                                        "RHS\n"
                                        "    RHS       D1             100   D2             100\n"
                                        "ENDATA\n");
  const std::string time = folder.write("two.time",
                                        "TIME          TWO\n"
                                        "PERIODS       EXPLICIT\n"
                                        "    ORDER\n"
                                        "    MARKET\n"
                                        "ROWS\n"
                                        "    D1        MARKET\n"
                                        "    D2        MARKET\n"
                                        "COLUMNS\n"
                                        "    BUY       ORDER\n"
                                        "    SHORT1    MARKET\n"
                                        "    SHORT2    MARKET\n"
                                        "ENDATA\n");
  const std::string stoch = folder.write("two.stoch",
                                         "STOCH         TWO\n"
                                         "INDEP         NORMAL\n"
                                         "    RHS       D1             100   MARKET          10\n"
                                         "    RHS       D2             100   MARKET          10\n"
                                         "ENDATA\n");
  ASSERT_EQ(ZKreadSMPSFile(model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0);
  const int sizes[] = {1, 12};
  ASSERT_EQ(ZKloadSampleSizes(model, sizes), 0);
  int apart = 0;
  for (const std::vector<double> &r : sampled()) {
    ASSERT_EQ(r.size(), 2u);
    apart += r[0] != r[1];
  }
  EXPECT_EQ(apart, 12);
}

// An instruction-list core x + y >= p0 + p1: two events sample parameter 0 and one parameter
// 1. The events of one parameter share their sample, parameter 0 as well.
TEST_F(TreeSampling, EventsOfOneParameterShareTheirSample) {
  const double numbers[] = {1, 3};
  const int code[] = {EP_PUSH_NUM,
                      0,
                      EP_PUSH_VAR,
                      0,
                      EP_MULTIPLY,
                      EP_PUSH_NUM,
                      1,
                      EP_PUSH_VAR,
                      1,
                      EP_MULTIPLY,
                      EP_PLUS,
                      EP_PUSH_VAR,
                      0,
                      EP_PUSH_VAR,
                      1,
                      EP_PLUS,
                      EP_PUSH_SVAR,
                      0,
                      EP_MINUS,
                      EP_PUSH_SVAR,
                      1,
                      EP_MINUS};
  const int sense = 1, obj_begin = 0, obj_length = 11, con_begin[] = {11}, con_length[] = {11};
  const double lower[] = {0, 0}, upper[] = {100, 100};
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  ASSERT_EQ(ZKloadInstruct(model, 1, 1, 2, 2, &sense, "G", "CC", code, 22, nullptr, numbers,
                           nullptr, &obj_begin, &obj_length, con_begin, con_length, lower, upper),
            0);
  const int row_stage[] = {1}, col_stage[] = {0, 1}, par_stage[] = {1, 1};
  const double par_value[] = {2, 3};
  ASSERT_EQ(ZKloadStageData(model, 2, row_stage, col_stage), 0);
  ASSERT_EQ(ZKloadStocParData(model, par_stage, par_value), 0);
  const double params[] = {2, 1};
  for (int par : {0, 0, 1})
    ASSERT_EQ(ZKaddParamDistIndep(model, 0, -8, par, kNormal, 2, params, 0), 0) << par;
  const int sizes[] = {1, 20};
  ASSERT_EQ(ZKloadSampleSizes(model, sizes), 0);
  int differ = 0;
  for (const std::vector<double> &r : sampled()) {
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], r[1]);
    differ += r[0] != r[2];
  }
  EXPECT_EQ(differ, 20);
}

}  // namespace
