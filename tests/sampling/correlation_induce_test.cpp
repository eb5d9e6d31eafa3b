// Correlation induction: refused requests, permutations of the samplers' own values, the target
// reached on large samples by every reading of it, and the repair of matrices that cannot be
// factorized.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/dense_linalg.h"
#include "sampling/correlation.h"
#include "sampling/distr_codes.h"
#include "sampling/random_generator.h"
#include "sampling/sampler.h"

namespace {

struct SamplerDeleter {
  void operator()(Sampler *s) const { ZKsampDelete(&s); }
};
using SamplerPtr = std::unique_ptr<Sampler, SamplerDeleter>;

SamplerPtr with_points(const std::vector<double> &points, int code = kDistrNormal,
                       SolverEnv *env = nullptr) {
  int error = -1;
  SamplerPtr s(ZKsampCreate(env, code, &error));
  s->points = points;
  s->num_points = static_cast<int>(points.size());
  return s;
}

SamplerPtr standard_normal(int size, int seed, SolverEnv *env = nullptr) {
  int error = -1;
  SamplerPtr s(ZKsampCreate(env, kDistrNormal, &error));
  RandomGenerator *rg = ZKcreateRG(nullptr, kRgMrg32k3a);
  ZKsetRGSeed(rg, seed);
  EXPECT_EQ(ZKsampSetDistrParam(s.get(), 0, 0.0), 0);
  EXPECT_EQ(ZKsampSetDistrParam(s.get(), 1, 1.0), 0);
  EXPECT_EQ(ZKsampSetRG(s.get(), rg), 0);
  EXPECT_EQ(ZKsampGenerate(s.get(), 0, size), 0);
  ZKsampSetRG(s.get(), nullptr);
  ZKdisposeRG(&rg);
  return s;
}

// Unit diagonal and one off-diagonal entry between samplers 0 and 1.
struct Target {
  std::vector<int> rows{0, 1, 1};
  std::vector<int> cols{0, 1, 0};
  std::vector<double> values;
  explicit Target(double r) : values{1.0, 1.0, r} {}
};

int induce(std::vector<Sampler *> samplers, int type, const Target &t) {
  return ZKsampInduceCorrelation(samplers.data(), static_cast<int>(samplers.size()), type, 3,
                                 t.rows.data(), t.cols.data(), t.values.data());
}

double measured(std::vector<Sampler *> samplers, int type) {
  int rows[3], cols[3], nonzeros = 0;
  double values[3] = {0, 0, 0};
  EXPECT_EQ(ZKsampGetCorrelationMatrix(samplers.data(), 2, 1, type, &nonzeros, rows, cols, values),
            0);
  return nonzeros == 3 ? values[1] : 0.0;
}

std::vector<double> sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(CorrelationInduction, RefusedRequestsChangeNothing) {
  auto a = with_points({1, 2, 3});
  auto b = with_points({3, 1, 2});
  auto hundred = with_points(std::vector<double>(100, 1.0));
  auto two_hundred = with_points(std::vector<double>(200, 1.0));
  auto two = with_points({1, 2});
  auto table = with_points({0, 1, 1}, kDistrDiscreteTable);
  const Target target(0.5);
  EXPECT_EQ(induce({a.get(), b.get()}, 3, target), ZKERR_STOC_BAD_CORRELATION_TYPE);
  std::vector<Sampler *> pair{a.get(), b.get()};
  EXPECT_EQ(ZKsampInduceCorrelation(pair.data(), 2, 0, 3, nullptr, target.cols.data(),
                                    target.values.data()),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(induce({hundred.get(), two_hundred.get()}, 0, target), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(induce({two.get(), two.get(), two.get()}, 0, target), ZKERR_STOC_SAMPLE_TOO_SMALL);
  EXPECT_EQ(induce({table.get(), a.get()}, 0, target), ZKERR_STOC_NO_DISCRETE_TABLE);
  EXPECT_EQ(induce({a.get(), nullptr}, 0, target), ZKERR_NULL_POINTER);
  Target outside(0.5);
  outside.rows[2] = 2;
  for (int type : {ZK_CORR_PEARSON, ZK_CORR_KENDALL, ZK_CORR_SPEARMAN})
    EXPECT_EQ(induce({a.get(), b.get()}, type, outside), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_TRUE(a->induced_points.empty());
  EXPECT_EQ(a->points, (std::vector<double>{1, 2, 3}));
}

TEST(CorrelationInduction, IdentityTargetPermutesOwnPoints) {
  auto a = standard_normal(50, 3);
  auto b = standard_normal(50, 4);
  const std::vector<double> points = a->points;
  std::vector<Sampler *> pair{a.get(), b.get()};
  const int rows[] = {0, 1}, cols[] = {0, 1};
  const double values[] = {1, 1};
  ASSERT_EQ(ZKsampInduceCorrelation(pair.data(), 2, ZK_CORR_PEARSON, 2, rows, cols, values), 0);
  EXPECT_EQ(a->points, points);
  EXPECT_EQ(sorted(a->induced_points), sorted(points));
  EXPECT_EQ(sorted(b->induced_points), sorted(b->points));
}

// Every reading of the target is reached within 0.02 on 10,000 points, by the measure of that
// reading; the induced points are the samplers' own values and the points stay as they were.
TEST(CorrelationInduction, LargeSamplesReachTheTarget) {
  struct Case {
    int type;
    double target;
  } cases[] = {{ZK_CORR_PEARSON, 0.9},
               {ZK_CORR_SPEARMAN, 0.5},
               {ZK_CORR_KENDALL, 0.5},
               {ZK_CORR_PEARSON, -0.4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    auto a = standard_normal(10000, 11);
    auto b = standard_normal(10000, 12);
    const std::vector<double> points = a->points;
    ASSERT_EQ(induce({a.get(), b.get()}, c.type, Target(c.target)), 0);
    EXPECT_NEAR(measured({a.get(), b.get()}, c.type), c.target, 0.02);
    EXPECT_EQ(a->points, points);
    EXPECT_EQ(sorted(a->induced_points), sorted(points));
    EXPECT_EQ(sorted(b->induced_points), sorted(b->points));
  }
}

TEST(CorrelationInduction, DiscreteTableSamplersReceiveTableIndices) {
  auto table = with_points({0, 1, 2, 2, 1, 0, 1, 2}, kDistrDiscreteTable);
  table->values = {5, -1, 9};
  auto x = with_points({1, 2, 3, 4, 5, 6, 7, 8});
  // The first sampler's scores pass unchanged; the second follows them.
  ASSERT_EQ(induce({x.get(), table.get()}, ZK_CORR_PEARSON, Target(0.9999)), 0);
  EXPECT_EQ(sorted(table->induced_points), sorted(table->points));
  // Rising x gets rising table values: indices of value -1, then 5, then 9.
  EXPECT_EQ(table->induced_points, (std::vector<double>{1, 1, 1, 0, 0, 2, 2, 2}));
}

TEST(CorrelationInduction, InconsistentTargetIsRepairedWhenAllowed) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_NE(env, nullptr);
  auto a = standard_normal(500, 5, env);
  auto b = standard_normal(500, 6, env);
  EXPECT_EQ(induce({a.get(), b.get()}, ZK_CORR_PEARSON, Target(1.5)), 0);
  EXPECT_GT(measured({a.get(), b.get()}, ZK_CORR_PEARSON), 0.99);
  // The nonlinear repair alone (bit 16), on the full form (the default) and the sparse one.
  ASSERT_EQ(ZKsetEnvIntParameter(env, 701, 16), 0);
  for (int sparse : {0, 1}) {
    if (sparse) {
      ASSERT_EQ(ZKsetEnvIntParameter(env, 703, 0), 0);
    }
    EXPECT_EQ(induce({a.get(), b.get()}, ZK_CORR_PEARSON, Target(1.5)), 0);
    EXPECT_GT(measured({a.get(), b.get()}, ZK_CORR_PEARSON), 0.99);
  }
  ASSERT_EQ(ZKsetEnvIntParameter(env, 701, 0), 0);
  EXPECT_EQ(induce({a.get(), b.get()}, ZK_CORR_PEARSON, Target(1.5)), ZKERR_NOT_CONVEX);
  a.reset();
  b.reset();
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
}

TEST(CorrelationInduction, RankTargetsConvertToNormalPearson) {
  // Kendall 0.5 becomes sin(pi/4), Spearman 0.5 2 sin(pi/12): the Pearson coefficient of the
  // induced normal scores (here the points themselves) shows the conversion.
  const double pi = std::acos(-1.0);
  struct Case {
    int type;
    double target, pearson;
  } cases[] = {{ZK_CORR_KENDALL, 0.5, std::sin(pi / 4)},
               {ZK_CORR_SPEARMAN, 0.5, 2 * std::sin(pi / 12)},
               {ZK_CORR_KENDALL, 1.0, 1.0}};
  for (const Case &c : cases) {
    auto a = standard_normal(10000, 21);
    auto b = standard_normal(10000, 22);
    ASSERT_EQ(induce({a.get(), b.get()}, c.type, Target(c.target)), 0);
    EXPECT_NEAR(measured({a.get(), b.get()}, ZK_CORR_PEARSON), c.pearson, 0.02);
  }
}

// The matrix a dense factor U stands for, U'U.
std::vector<double> product_of(const CholFactor &f) {
  const int n = f.dim;
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int t = 0; t <= std::min(i, j); ++t)
        a[static_cast<size_t>(j) * n + i] +=
            f.values[static_cast<size_t>(i) * n + t] * f.values[static_cast<size_t>(j) * n + t];
  return a;
}

SparseMatrix *full_matrix(int n, const std::vector<double> &values) {
  SparseMatrix *m = lmatrix_create(n, n, -1);
  std::copy(values.begin(), values.end(), m->value);
  return m;
}

// Repairs the n by n matrix `given` with `repair` and checks the product of the factor it gives:
// `nearest` off the diagonal to within `tolerance`, `diagonal` on it, no negative eigenvalue, and
// the given matrix left as it was.
template <class Repair>
void expect_repaired(Repair repair, int n, const std::vector<double> &given,
                     const std::vector<double> &nearest, double diagonal, double tolerance) {
  SparseMatrix *m = full_matrix(n, given);
  CholFactor f;
  linalg_chol_init(&f);
  ASSERT_EQ(repair(&f, m), 0);
  const std::vector<double> repaired = product_of(f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const size_t at = static_cast<size_t>(j) * n + i;
      EXPECT_NEAR(repaired[at], i == j ? diagonal : nearest[at], i == j ? 1e-12 : tolerance);
    }
  std::vector<double> w(static_cast<size_t>(n)), z(static_cast<size_t>(n) * n);
  ASSERT_EQ(hipo_eigen_sym(n, 'U', repaired.data(), w.data(), z.data()), 0);
  EXPECT_GE(w[0], -1e-12);
  EXPECT_EQ(m->value[1], given[1]);
  linalg_chol_free(&f);
  lmatrix_free(&m);
}

TEST(CorrelationRepair, ProjectionGivesTheNearestCorrelationMatrix) {
  struct Case {
    int n;
    std::vector<double> given, nearest;
  } cases[] = {
      {2, {1, 1.5, 1.5, 1}, {1, 1, 1, 1}},
      // The nearest correlation matrix of this one is known to four places.
      {3, {1, 1, 0, 1, 1, 1, 0, 1, 1}, {1, 0.7607, 0.1573, 0.7607, 1, 0.7607, 0.1573, 0.7607, 1}},
      {2, {1, 0.3, 0.3, 1}, {1, 0.3, 0.3, 1}},
  };
  const auto projection = [](CholFactor *f, SparseMatrix *m) {
    return samp_repair_projection(nullptr, f, m);
  };
  for (const Case &c : cases) expect_repaired(projection, c.n, c.given, c.nearest, 1 + 2e-6, 2e-4);
}

TEST(CorrelationRepair, WithoutPassesTheShiftAloneDoesNotRepair) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_EQ(ZKsetEnvIntParameter(env, 706, 0), 0);
  SparseMatrix *m = full_matrix(2, {1, 1.5, 1.5, 1});
  CholFactor f;
  linalg_chol_init(&f);
  EXPECT_EQ(samp_repair_projection(env, &f, m), ZKERR_NOT_CONVEX);
  linalg_chol_free(&f);
  lmatrix_free(&m);
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
}

}  // namespace

namespace {

TEST(CorrelationRepair, NonlinearProgramGivesTheNearestCorrelationMatrix) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_NE(env, nullptr);
  struct Case {
    int n;
    std::vector<double> given, nearest;
    double tolerance;
  } cases[] = {
      {2, {1, 1.5, 1.5, 1}, {1, 1, 1, 1}, 1e-5},
      // The nearest correlation matrix of this one is known to four places.
      {3,
       {1, 1, 0, 1, 1, 1, 0, 1, 1},
       {1, 0.7607, 0.1573, 0.7607, 1, 0.7607, 0.1573, 0.7607, 1},
       2e-4},
  };
  const auto nlp = [env](CholFactor *f, SparseMatrix *m) { return samp_repair_nlp(env, f, m); };
  for (const Case &c : cases) {
    expect_repaired(nlp, c.n, c.given, c.nearest, 1 + 1e-6, c.tolerance);
  }
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
}

}  // namespace
