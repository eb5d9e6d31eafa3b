// The target correlation of a model's stochastic parameters (its load, with the unit diagonal
// completed and bad entries refused whole) and the differences between the target, sample and
// induced correlations in every storage form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/alloc.h"
#include "core/linalg_containers.h"
#include "core/param_blocks.h"
#include "model/solver_env.h"
#include "model/stoc_correlation.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "sampling/sampler.h"
#include "tests/support/nlp_fixture.h"

namespace {

struct SamplerDeleter {
  void operator()(Sampler *s) const { ZKsampDelete(&s); }
};
using SamplerPtr = std::unique_ptr<Sampler, SamplerDeleter>;

SamplerPtr sampler_of(SolverEnv *env, const std::vector<double> &points,
                      const std::vector<double> &induced) {
  int error = -1;
  SamplerPtr s(ZKsampCreate(env, kDistrNormal, &error));
  s->points = points;
  s->induced_points = induced;
  s->num_points = static_cast<int>(points.size());
  return s;
}

// Zero-mean samples of four points whose Pearson coefficient with (1, -1, 0, 0) is r.
std::vector<double> correlated(double r) {
  const double rest = std::sqrt(1.0 - r * r);
  return {r, -r, rest, -rest};
}
const std::vector<double> kBase{1, -1, 0, 0};

class StocCorrelation : public NlpModelFixture {
 protected:
  // Gives the model `count` stochastic parameters: min x s.t. x - sp0 - sp1 - ... >= 0.
  void load_parameters(int count) {
    CodeModel m;
    m.num_vars = 1;
    m.objective({EP_PUSH_VAR, 0});
    std::vector<int> row{EP_PUSH_VAR, 0};
    for (int k = 0; k < count; ++k) row.insert(row.end(), {EP_PUSH_SVAR, k, EP_MINUS});
    m.constraint('G', row);
    ASSERT_EQ(m.load(model), 0);
  }
  void make_stoc_data() {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 0), 0);
  }
  int load(std::vector<int> rows, std::vector<int> cols, std::vector<double> values,
           int type = ZK_CORR_PEARSON, int dimension = 2) {
    return ZKloadCorrelationMatrix(model, dimension, type, static_cast<int>(values.size()),
                                   rows.data(), cols.data(), values.data());
  }
  struct Entry {
    int row, col;
    double value;
    bool operator==(const Entry &) const = default;
  };
  std::vector<Entry> target() const {
    const TripletMatrix *t = spex_target_correlation(model);
    std::vector<Entry> entries;
    if (t)
      for (int k = 0; k < t->num_entries; ++k)
        entries.push_back({t->rows[k], t->cols[k], t->values[k]});
    return entries;
  }
};

TEST_F(StocCorrelation, ParametersAreThoseOfTheInstructionLists) {
  int count = -1;
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_SPARS, &count), 0);
  EXPECT_EQ(count, 0);
  load_parameters(3);
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_SPARS, &count), 0);
  EXPECT_EQ(count, 3);
  // No event holds a parameter, so none has a sampler.
  int error = 0;
  EXPECT_EQ(ZKgetStocParSample(model, 0, -99, -99, &error), nullptr);
  EXPECT_EQ(error, ZKERR_INFO_NOT_AVAILABLE);
  error = 0;
  EXPECT_EQ(ZKgetStocParSample(nullptr, 0, -99, -99, &error), nullptr);
  EXPECT_EQ(error, ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(StocCorrelation, UnitDiagonalIsCompleted) {
  load_parameters(2);
  EXPECT_EQ(load({0}, {1}, {0.5}), ZKERR_STOC_NOT_LOADED);
  make_stoc_data();
  ASSERT_EQ(load({0}, {1}, {0.5}, ZK_CORR_SPEARMAN), 0);
  EXPECT_EQ(target(), (std::vector<Entry>{{0, 1, 0.5}, {0, 0, 1.0}, {1, 1, 1.0}}));
  EXPECT_EQ(spex_target_correlation(model)->dimension, 2);
  int type = -1;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_STOC_CORRELATION_TYPE, &type), 0);
  EXPECT_EQ(type, ZK_CORR_SPEARMAN);
  // A diagonal given is kept as given, the missing one appended; a smaller dimension is that of
  // the parameters all the same.
  ASSERT_EQ(load({1, 0}, {1, 1}, {1.0, -0.25}, ZK_CORR_PEARSON, 1), 0);
  EXPECT_EQ(target(), (std::vector<Entry>{{1, 1, 1.0}, {0, 1, -0.25}, {0, 0, 1.0}}));
  EXPECT_EQ(spex_target_correlation(model)->dimension, 2);
  ASSERT_EQ(load({}, {}, {}), 0);
  EXPECT_EQ(target(), (std::vector<Entry>{{0, 0, 1.0}, {1, 1, 1.0}}));
}

TEST_F(StocCorrelation, RefusedTargetsKeepTheEarlierOne) {
  load_parameters(2);
  make_stoc_data();
  ASSERT_EQ(load({1}, {0}, {0.3}, ZK_CORR_KENDALL), 0);
  const auto kept = target();
  struct Case {
    std::vector<int> rows, cols;
    std::vector<double> values;
    int dimension, error;
  } cases[] = {
      {{0}, {0}, {1.0000001}, 2, ZKERR_PARAMETER_OUT_OF_RANGE},
      {{0}, {0}, {0.5}, 2, ZKERR_PARAMETER_OUT_OF_RANGE},
      // Twice the first diagonal: as many diagonals as parameters, yet the second is missing.
      {{0, 0}, {0, 0}, {1.0, 1.0}, 2, ZKERR_PARAMETER_OUT_OF_RANGE},
      {{0, 2}, {1, 0}, {0.5, 0.5}, 2, ZKERR_INDEX_OUT_OF_RANGE},
      {{0}, {-1}, {0.5}, 2, ZKERR_INDEX_OUT_OF_RANGE},
      {{0}, {1}, {0.5}, 3, ZKERR_PARAMETER_OUT_OF_RANGE},
      {{0}, {1}, {0.5}, -1, ZKERR_PARAMETER_OUT_OF_RANGE},
  };
  for (Case &c : cases) {
    EXPECT_EQ(load(c.rows, c.cols, c.values, ZK_CORR_PEARSON, c.dimension), c.error);
    EXPECT_EQ(target(), kept);
  }
  EXPECT_EQ(ZKloadCorrelationMatrix(model, 2, 0, 1, nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
  int type = -1;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_STOC_CORRELATION_TYPE, &type), 0);
  EXPECT_EQ(type, ZK_CORR_KENDALL);
  EXPECT_EQ(ZKloadCorrelationMatrix(nullptr, 2, 0, 0, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  // Once samples are drawn (a derived record exists) the target stays.
  int made = -1;
  model->stoc_derived = spex_new_stoc_data(model, &made);
  ASSERT_EQ(made, 0);
  EXPECT_EQ(load({1}, {0}, {0.9}), ZKERR_STOC_SAMPLE_ALREADY_GENERATED);
  EXPECT_EQ(target(), kept);
}

class CorrelationDifference : public StocCorrelation {
 protected:
  void SetUp() override {
    StocCorrelation::SetUp();
    load_parameters(2);
    make_stoc_data();
    a = sampler_of(env, kBase, kBase);
    b = sampler_of(env, correlated(0.1), correlated(-0.1));
    both = {a.get(), b.get()};
  }
  // The two samplers, of the model's environment: sample correlation 0.1, induced correlation
  // -0.1.
  SamplerPtr a, b;
  std::vector<Sampler *> both;

  struct Measures {
    int error;
    double norm1 = 7, rootsum = 7, maxabs = 7;
  };
  Measures difference(int type, std::vector<Sampler *> samplers) {
    Measures m{};
    m.error =
        ZKsampGetCorrDiff(model, samplers.empty() ? nullptr : samplers.data(),
                          static_cast<int>(samplers.size()), type, &m.norm1, &m.rootsum, &m.maxabs);
    return m;
  }
};

TEST_F(CorrelationDifference, MeasuresInEveryStorageForm) {
  struct Case {
    int type;
    double norm1, rootsum, maxabs;
  } cases[] = {
      // D = 0.4 at both off-diagonal positions, 0 on the diagonal.
      {2306, 0.4, std::sqrt(0.8), 0.4},
      {2307, 0.6, std::sqrt(1.2), 0.6},
      {2308, 0.2, std::sqrt(0.4), 0.2},
  };
  // The target in either triangle.
  const std::vector<std::vector<int>> halves{{0, 1}, {1, 0}};
  // The setter admits 0 and 1 only; the packed form (-2) and a larger room are set in place.
  for (int storage : {-1, -2, 0, 1, 5})
    for (const auto &half : halves) {
      env->env_params->second_integer = storage;
      ASSERT_EQ(load({half[0]}, {half[1]}, {0.5}), 0);
      for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "storage " << storage << " type " << c.type);
        const Measures m = difference(c.type, both);
        ASSERT_EQ(m.error, 0);
        EXPECT_NEAR(m.norm1, c.norm1, 1e-12);
        EXPECT_NEAR(m.rootsum, c.rootsum, 1e-12);
        EXPECT_NEAR(m.maxabs, c.maxabs, 1e-12);
      }
      // Equal matrices: the target is the sample correlation.
      ASSERT_EQ(load({half[0]}, {half[1]}, {b->points[0]}), 0);
      const Measures equal = difference(2306, both);
      ASSERT_EQ(equal.error, 0);
      EXPECT_NEAR(equal.norm1, 0.0, 1e-12);
      EXPECT_NEAR(equal.rootsum, 0.0, 1e-6);
      EXPECT_NEAR(equal.maxabs, 0.0, 1e-12);
    }
}

TEST_F(CorrelationDifference, NullOutputsAreSkipped) {
  ASSERT_EQ(load({0}, {1}, {0.5}), 0);
  double rootsum = 7;
  ASSERT_EQ(ZKsampGetCorrDiff(model, both.data(), 2, 2306, nullptr, &rootsum, nullptr), 0);
  EXPECT_NEAR(rootsum, std::sqrt(0.8), 1e-12);
  EXPECT_EQ(ZKsampGetCorrDiff(model, both.data(), 2, 2306, nullptr, nullptr, nullptr), 0);
}

TEST_F(CorrelationDifference, RefusedRequestsWriteNothing) {
  const Measures no_target = difference(2306, both);
  EXPECT_EQ(no_target.error, ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(no_target.norm1, 7);
  ASSERT_EQ(load({0}, {1}, {0.5}), 0);
  SamplerPtr plain = sampler_of(env, correlated(0.1), {});
  struct Case {
    int type;
    std::vector<Sampler *> samplers;
    int error;
  } cases[] = {
      {2305, both, ZKERR_ERROR_IN_INPUT},
      {2306, {a.get(), plain.get()}, ZKERR_STOC_NO_CORRELATION},
      {2305, {a.get(), plain.get()}, ZKERR_STOC_NO_CORRELATION},
      // A sampler for each parameter of the target.
      {2306, {a.get()}, ZKERR_PARAMETER_OUT_OF_RANGE},
      {2306, {a.get(), nullptr}, ZKERR_NULL_POINTER},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    const Measures m = difference(c.type, c.samplers);
    EXPECT_EQ(m.error, c.error);
    EXPECT_EQ(m.norm1, 7);
    EXPECT_EQ(m.rootsum, 7);
    EXPECT_EQ(m.maxabs, 7);
  }
  double v = 0;
  EXPECT_EQ(ZKsampGetCorrDiff(nullptr, both.data(), 2, 2306, &v, &v, &v), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsampGetCorrDiff(model, both.data(), 0, 2306, &v, &v, &v),
            ZKERR_PARAMETER_OUT_OF_RANGE);
}

TEST_F(CorrelationDifference, ModelWithoutStochasticDataHasNoTarget) {
  int error = 0;
  SolverModel *other = ZKcreateModel(env, &error);
  ASSERT_EQ(error, 0);
  double v = 7;
  EXPECT_EQ(ZKsampGetCorrDiff(other, both.data(), 2, 2306, &v, &v, &v), ZKERR_STOC_NOT_LOADED);
  // Without samplers given: a model without stochastic parameters has nothing to compare.
  EXPECT_EQ(ZKsampGetCorrDiff(other, nullptr, 2, 2306, &v, &v, &v), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(ZKdeleteModel(&other), 0);
}

TEST_F(CorrelationDifference, ModelSamplersAreThoseOfItsParameters) {
  ASSERT_EQ(load({0}, {1}, {0.5}), 0);
  // The model's two parameters belong to no event, so neither has a sampler.
  const Measures m = difference(2306, {});
  EXPECT_EQ(m.error, ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(m.norm1, 7);
}

}  // namespace
