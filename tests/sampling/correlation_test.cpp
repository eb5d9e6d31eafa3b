// The correlation measures of samplers: the triplets of the export, the three storage forms of
// the builders, ties, degenerate samples and the refused requests, and the measures against
// reference values from scipy.stats.
#include "sampling/correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sampling/distr_codes.h"
#include "sampling/sampler.h"

namespace {

struct SamplerDeleter {
  // ZKsampDelete takes the address of a pointer, so it gets that of the local parameter s, not of
  // the pointer held by the unique_ptr.
  void operator()(Sampler *s) const { ZKsampDelete(&s); }
};
using SamplerPtr = std::unique_ptr<Sampler, SamplerDeleter>;

// Fills the sample directly instead of drawing it, so num_points has to be set along with points.
// induced_points is left empty, which the refusal of flag 1 below relies on.
SamplerPtr with_points(const std::vector<double> &points, int code = kDistrNormal) {
  int error = -1;
  SamplerPtr s(ZKsampCreate(nullptr, code, &error));
  s->points = points;
  s->num_points = static_cast<int>(points.size());
  return s;
}

// The -1 defaults let a test tell an untouched error or count from a written one.
struct Triplets {
  int error = -1;
  int nonzeros = -1;
  std::vector<int> rows, cols;
  std::vector<double> values;
};

Triplets correlation(std::vector<Sampler *> samplers, int type, int flag = 0) {
  const int n = static_cast<int>(samplers.size());
  Triplets t;
  // One triangle with its diagonal: two samplers need 2 * 3 / 2 = 3 slots. The fillers -1 and -9.0
  // can be neither an index nor a coefficient, so an unwritten slot shows up in a comparison.
  const size_t room = static_cast<size_t>(n) * (n + 1) / 2;
  t.rows.assign(room, -1);
  t.cols.assign(room, -1);
  t.values.assign(room, -9.0);
  t.error = ZKsampGetCorrelationMatrix(samplers.data(), n, flag, type, &t.nonzeros, t.rows.data(),
                                       t.cols.data(), t.values.data());
  return t;
}

constexpr int kTypes[] = {ZK_CORR_PEARSON, ZK_CORR_KENDALL, ZK_CORR_SPEARMAN};

TEST(CorrelationMatrix, PerfectlyRelatedSamplesGiveOneOrMinusOne) {
  auto x = with_points({1, 2, 3});
  auto up = with_points({2, 4, 6});
  auto down = with_points({3, 2, 1});
  for (int type : kTypes) {
    SCOPED_TRACE(type);
    Triplets t = correlation({x.get(), up.get()}, type);
    ASSERT_EQ(t.error, 0);
    EXPECT_EQ(t.nonzeros, 3);
    // The triplets run row by row through the lower triangle, (0,0), (1,0), (1,1), so values[1] is
    // the coefficient between the two samplers.
    EXPECT_EQ(t.rows, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(t.cols, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(t.values[0], 1.0);
    EXPECT_NEAR(t.values[1], 1.0, 1e-14);
    EXPECT_EQ(t.values[2], 1.0);
    t = correlation({x.get(), down.get()}, type);
    ASSERT_EQ(t.error, 0);
    EXPECT_NEAR(t.values[1], -1.0, 1e-14);
  }
}

TEST(CorrelationMatrix, ConstantSampleAndSinglePointKeepOnlyTheDiagonal) {
  auto x = with_points({1, 2, 3});
  auto constant = with_points({4, 4, 4});
  auto one = with_points({1});
  auto other = with_points({5});
  for (int type : kTypes) {
    SCOPED_TRACE(type);
    // Neither pair has any spread to correlate, so the call succeeds but leaves out entry (1,0),
    // and the second triplet is the diagonal (1,1).
    for (auto pair : {std::vector<Sampler *>{x.get(), constant.get()},
                      std::vector<Sampler *>{one.get(), other.get()}}) {
      Triplets t = correlation(pair, type);
      ASSERT_EQ(t.error, 0);
      EXPECT_EQ(t.nonzeros, 2);
      EXPECT_EQ(t.rows[0], 0);
      EXPECT_EQ(t.rows[1], 1);
      EXPECT_EQ(t.cols[1], 1);
    }
  }
}

TEST(CorrelationMatrix, TiesFollowTauBAndAverageRanks) {
  auto x = with_points({1, 1, 2});
  auto y = with_points({1, 2, 3});
  Triplets t = correlation({x.get(), y.get()}, ZK_CORR_KENDALL);
  ASSERT_EQ(t.error, 0);
  // Of the three pairs one is tied in x and two are concordant, so tau-b is 2 / sqrt((3 - 1) * 3)
  // = 2 / sqrt(6).
  EXPECT_NEAR(t.values[1], 2.0 / std::sqrt(6.0), 1e-15);
  const double sample[] = {5, 5, 7};
  double ranks[3];
  samp_average_ranks(3, sample, ranks);
  // Ranks count from 0: the two fives share positions 0 and 1 and get their mean 0.5, while 7
  // keeps position 2.
  EXPECT_EQ(ranks[0], 0.5);
  EXPECT_EQ(ranks[1], 0.5);
  EXPECT_EQ(ranks[2], 2.0);
}

TEST(CorrelationMatrix, RefusedRequestsWriteNothing) {
  auto ten = with_points(std::vector<double>(10, 1.0));
  auto twenty = with_points(std::vector<double>(20, 1.0));
  auto empty = with_points({});
  // The table sampler has indices as points but no table values to look them up in.
  auto table = with_points({0, 1}, kDistrDiscreteTable);
  auto two = with_points({3, 1});
  struct Case {
    std::vector<Sampler *> samplers;
    int flag, type, error;
  } cases[] = {
      {{ten.get(), twenty.get()}, 0, ZK_CORR_PEARSON, ZKERR_STOC_BAD_SAMPLE_SIZE},
      {{ten.get(), empty.get()}, 0, ZK_CORR_KENDALL, ZKERR_STOC_SAMPLE_NOT_GENERATED},
      {{ten.get(), ten.get()}, 1, ZK_CORR_SPEARMAN, ZKERR_STOC_NO_CORRELATION},
      {{table.get(), two.get()}, 0, ZK_CORR_PEARSON, ZKERR_STOC_NO_DISCRETE_TABLE},
      {{ten.get(), nullptr}, 0, ZK_CORR_PEARSON, ZKERR_NULL_POINTER},
      {{}, 0, ZK_CORR_PEARSON, ZKERR_PARAMETER_OUT_OF_RANGE},
      {{ten.get()}, 2, ZK_CORR_PEARSON, ZKERR_PARAMETER_OUT_OF_RANGE},
      {{ten.get()}, 0, 3, ZKERR_PARAMETER_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    Sampler *dummy = ten.get();
    // With no samplers, data() of the empty vector may be null, so a valid array is passed with a
    // count of 0 to make the count the reason for refusal.
    Triplets t = c.samplers.empty() ? Triplets{} : correlation(c.samplers, c.type, c.flag);
    if (c.samplers.empty()) {
      t.error = ZKsampGetCorrelationMatrix(&dummy, 0, c.flag, c.type, &t.nonzeros, nullptr, nullptr,
                                           nullptr);
    }
    EXPECT_EQ(t.error, c.error);
    EXPECT_EQ(t.nonzeros, -1);
  }
  EXPECT_EQ(ZKsampGetCorrelationMatrix(nullptr, 1, 0, 0, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
}

TEST(CorrelationMatrix, DiscreteTableSamplersCompareTheirTableValues) {
  auto table = with_points({2, 0, 1}, kDistrDiscreteTable);
  table->values = {30, 10, 20};
  auto x = with_points({-1, 5, 7});
  Triplets t = correlation({table.get(), x.get()}, ZK_CORR_SPEARMAN);
  ASSERT_EQ(t.error, 0);
  // The indices 2, 0, 1 stand for the values 20, 30, 10, with ranks 1, 2, 0 against 0, 1, 2 for x.
  // The squared rank differences sum to 6, giving 1 - 6 * 6 / (3 * 8) = -0.5.
  EXPECT_NEAR(t.values[1], -0.5, 1e-14);
  // The lookup must not replace the sampler's stored indices.
  EXPECT_EQ(table->points, (std::vector<double>{2, 0, 1}));
}

// The sparse, full and packed forms hold the same coefficients, and a sparse matrix grows past
// its capacity.
TEST(CorrelationMatrix, StorageFormsAgree) {
  // Owns the samplers for the whole test, since the builders take only raw pointers.
  std::vector<SamplerPtr> owned;
  std::vector<Sampler *> samplers;
  const int n = 7;
  for (int k = 0; k < n; ++k) {
    std::vector<double> points;
    // Sampler 3 lacks the rising term i that the other six share, so not every pair is tied
    // together by a common trend.
    for (int i = 0; i < 9; ++i) points.push_back(std::sin((k + 1) * (i + 1.3)) + (k == 3 ? 0 : i));
    owned.push_back(with_points(points));
    samplers.push_back(owned.back().get());
  }
  for (int type : kTypes) {
    SCOPED_TRACE(type);
    auto build = type == ZK_CORR_PEARSON   ? samp_corr_pearson
                 : type == ZK_CORR_KENDALL ? samp_corr_kendall
                                           : samp_corr_spearman;
    // The third argument selects the form: 1 is a sparse matrix with room for one entry, -1 full
    // and -2 packed. The seven diagonal entries alone force the sparse one to grow.
    SparseMatrix *forms[] = {lmatrix_create(n, n, 1), lmatrix_create(n, n, -1),
                             lmatrix_create(n, n, -2)};
    for (SparseMatrix *m : forms) ASSERT_EQ(build(samplers.data(), n, 0, m), 0);
    EXPECT_GE(forms[0]->nz_capacity, forms[0]->start[n]);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // Equality is exact, without a tolerance: the storage form must not alter a coefficient,
        // and (j, i) must read the same as (i, j).
        const double r = samp_corr_element(forms[1], i, j);
        EXPECT_EQ(r, samp_corr_element(forms[0], i, j));
        EXPECT_EQ(r, samp_corr_element(forms[2], i, j));
        EXPECT_EQ(r, samp_corr_element(forms[1], j, i));
        if (i == j) {
          EXPECT_EQ(r, 1.0);
        }
      }
    for (SparseMatrix *&m : forms) lmatrix_free(&m);
  }
}

// The rows of the included table are aggregate initializers, so they depend on this member order.
struct Reference {
  std::vector<double> x, y;
  double pearson, kendall, spearman;
};

const Reference kReferences[] = {
#include "correlation_reference.inc"
};

TEST(CorrelationMatrix, MeasuresMatchScipy) {
  for (const Reference &ref : kReferences) {
    auto x = with_points(ref.x);
    auto y = with_points(ref.y);
    // Indexed by the type constant itself, so the order must follow the values of ZK_CORR_PEARSON,
    // ZK_CORR_KENDALL and ZK_CORR_SPEARMAN.
    const double want[] = {ref.pearson, ref.kendall, ref.spearman};
    for (int type : kTypes) {
      Triplets t = correlation({x.get(), y.get()}, type);
      ASSERT_EQ(t.error, 0);
      // values[1] is the off-diagonal coefficient only if the export kept it. For a constant
      // reference sample it would be the diagonal 1.0 instead.
      EXPECT_NEAR(t.values[1], want[type], 1e-13) << "type " << type << ", size " << ref.x.size();
    }
  }
}

}  // namespace
