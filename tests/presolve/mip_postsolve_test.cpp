// The MIP postsolve on hand-made record stacks: each record kind's replay with the examples that
// pin its arithmetic, the caller's bounds put back only when the model is passed, and invalid
// records that stop the replay. The random round trips of the reductions (mip_round_trip.h)
// replay their stacks through it as well.
#include "mippresolve/mip_postsolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_removal.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

using Values = std::vector<double>;

// A stack over `full` columns (`reduced` of them in the reduced model) that records are pushed
// onto as written, bottom first.
struct Stack {
  Stack(int full, int reduced, int appended = 0) {
    EXPECT_EQ(mippresl_create_stack(&s, 0), 1);
    s.orig_ncols = full;
    s.reduced_ncols = reduced;
    appended_values.assign(appended, 0.0);
    s.appended_values = appended_values.data();
    s.appended_count = appended;
  }
  ~Stack() {
    s.appended_values = nullptr;
    mippresl_free_stack(&s);
  }
  Stack &push(std::vector<int32_t> ints, Values doubles = {}) {
    int32_t *i = nullptr;
    double *d = nullptr;
    EXPECT_TRUE(presolve_push_record(&s, static_cast<int>(ints.size()),
                                     static_cast<int>(doubles.size()), &i, &d));
    std::copy(ints.begin(), ints.end(), i);
    std::copy(doubles.begin(), doubles.end(), d);
    return *this;
  }
  PresolveStack s{};
  Values appended_values;
};

// Replays `stack` without a model onto `start` (reduced input: `reduced`, or none).
Values replay(const Stack &stack, Values start, const Values *reduced = nullptr,
              int *rc = nullptr) {
  const int code =
      mippre_postsolve(stack.s, nullptr, start.data(), reduced ? reduced->data() : nullptr);
  if (rc)
    *rc = code;
  else
    EXPECT_EQ(code, 0);
  return start;
}

TEST(MipPostsolve, ColumnMapPlacesTheReducedValuesAndClearsTheRest) {
  Stack stack(4, 2);
  stack.push({2, 0, 2, kMipRecColumnMap});
  const Values reduced = {7, 8};
  EXPECT_EQ(replay(stack, {9, 9, 9, 9}, &reduced), (Values{8, 0, 7, 0}));
}

TEST(MipPostsolve, ColumnMapWithoutReducedInputIsInvalid) {
  Stack stack(2, 1);
  stack.push({1, 1, kMipRecColumnMap});
  int rc = 0;
  replay(stack, {0, 0}, nullptr, &rc);
  EXPECT_EQ(rc, ZKERR_INTERNAL_ERROR);
}

TEST(MipPostsolve, ReducedInputOfTheFullLengthIsCopiedFirst) {
  Stack stack(3, 3);
  stack.push({1, kMipRecFixed}, {4.5});
  const Values reduced = {1, 2, 3};
  EXPECT_EQ(replay(stack, {0, 0, 0}, &reduced), (Values{1, 4.5, 3}));
}

// x0 + 2 x1 + a_j x2 = rhs, x2 in [0, 1] written from the equation with a rounding flag.
TEST(MipPostsolve, ColumnFromAnEquationIsClampedAndRoundedByItsFlag) {
  struct Case {
    int flag;
    double rhs, expected;
  };
  // x0 = 1, x1 = 0: x2 = rhs - 1.
  const Case cases[] = {
      {-1, 1.4, 1},                // 0.4 with flag -1 goes up
      {1, 1.4, 0},                 // and with flag 1 down
      {0, 1.4, 0.4},               // without a flag it stays
      {-1, 1.9999995, 0.9999995},  // within 1e-6 of 1: kept
      {1, 1.0000005, 0.0000005},   // within 1e-6 of 0: kept
      {0, 2.7, 1},                 // 1.7 only clamped
      {-1, 2.7, 1},
      {1, -1, 0},  // -2 clamped up
  };
  for (const Case &c : cases) {
    Stack stack(3, 3);
    stack.push({0, 1, 2, c.flag, 2, kMipRecSubstitution}, {1, 2, 1, c.rhs, 0, 1});
    EXPECT_NEAR(replay(stack, {1, 0, 0})[2], c.expected, 1e-12) << c.flag << " " << c.rhs;
  }
}

// Columns merged into u = 2 x_j1 + x_j2 with x_j1 in [0, 3]; u is column 1 (= j2).
TEST(MipPostsolve, MergedColumnsSplitWithTheSecondNearItsUpperEnd) {
  struct Case {
    double merged, low2, up2, first, second;
  };
  const Case cases[] = {
      {10, 0, 4, 3, 4},    // high 10 too large, low 4 above 0
      {10, 5, 8, 2.5, 5},  // low 4 not above 5: the lower bound
      {6, 0, 8, 0, 6},     // high 6 fits
      {6, -1e30, 1e30, 0, 6},
  };
  for (const Case &c : cases) {
    Stack stack(2, 2);
    stack.push({0, 1, 1, kMipRecMerged}, {0, 3, c.low2, c.up2, 2});
    const Values x = replay(stack, {0, c.merged});
    EXPECT_DOUBLE_EQ(x[0], c.first) << c.merged << " " << c.low2 << " " << c.up2;
    EXPECT_DOUBLE_EQ(x[1], c.second) << c.merged << " " << c.low2 << " " << c.up2;
  }
}

TEST(MipPostsolve, IntegerMergedColumnsReadTheIntSentinelsAsInfinite) {
  // u = x_j1 + x_j2 = 5, x_j1 in [int -infinity, 3], x_j2 in [0, 1e30]: for integer columns the
  // second column's upper end is infinite, so it takes its lower end 5 - 3; read as numbers the
  // sentinel would give it 5 + 2147483646.
  for (const bool integer : {true, false}) {
    Stack stack(2, 2);
    stack.push({0, 1, integer ? ~1 : 1, kMipRecMerged}, {-2147483646.0, 3, 0, 1e30, 1});
    const Values x = replay(stack, {0, 5});
    EXPECT_EQ(x[1], integer ? 2 : 2147483651.0) << integer;
    EXPECT_EQ(x[0] + x[1], 5) << integer;
  }
}

TEST(MipPostsolve, ShiftsTransformsScalesAndBinaryLinksMapBack) {
  Stack stack(4, 4);
  stack.push({0, kMipRecShift}, {3})
      .push({1, kMipRecTransform}, {2, -1})
      .push({2, kMipRecScale}, {4})
      .push({0, 3, kMipRecBinaryLink})    // x3 = x0
      .push({1, ~2, kMipRecBinaryLink});  // x2 = 1 - x1
  // Newest first: x2 = 1 - x1 = 1, x3 = x0 = 1, then x2 * 4, x1 = 2 - x1, x0 + 3.
  EXPECT_EQ(replay(stack, {1, 0, 0, 0}), (Values{4, 2, 4, 1}));
}

TEST(MipPostsolve, AggregatedColumnsAndLiteralsShareTheAggregateFromTheTopPair) {
  // Columns 0 and 1 (upper bounds 3, unit weights) with binaries 2 and 3; the top pair (1, x3)
  // holds the aggregate 5 and the literal sum 2.
  Stack plain(4, 4);
  plain.push({0, 3, 1, 4, 2, kMipRecAggregate}, {1, 3, 1, 3});
  EXPECT_EQ(replay(plain, {0, 5, 0, 2}), (Values{2, 3, 1, 1}));
  Stack complemented(4, 4);
  complemented.push({0, -3, 1, 4, 2, kMipRecAggregate}, {1, 3, 1, 3});
  EXPECT_EQ(replay(complemented, {0, 5, 0, 2}), (Values{2, 3, 0, 1}));
}

TEST(MipPostsolve, AppendedColumnsLiveInTheAppendedValues) {
  Stack stack(2, 2, 1);
  stack.push({2, 1, kMipRecBinaryLink}).push({2, kMipRecFixed}, {1});  // x1 = x2, x2 = 1
  EXPECT_EQ(replay(stack, {0, 0}), (Values{0, 1}));
  EXPECT_EQ(stack.appended_values, (Values{1}));
}

TEST(MipPostsolve, InvalidRecordsStopTheReplayWithThePlacedValuesKept) {
  struct Case {
    const char *what;
    std::vector<int32_t> ints;
    Values doubles;
  };
  const Case cases[] = {
      {"kind 12", {0, 12}, {}},
      {"unknown kind", {0, 99}, {}},
      {"column outside", {5, kMipRecFixed}, {1}},
      {"negative count", {-3, kMipRecColumnMap}, {}},
      {"longer than the stack", {0, 1, 7, kMipRecColumnMap}, {}},
  };
  for (const Case &c : cases) {
    Stack stack(2, 2);
    stack.push(c.ints, c.doubles).push({1, kMipRecFixed}, {5});
    int rc = 0;
    const Values x = replay(stack, {0, 0}, nullptr, &rc);
    EXPECT_EQ(rc, ZKERR_INTERNAL_ERROR) << c.what;
    EXPECT_EQ(x, (Values{0, 5})) << c.what;
  }
}

struct MipPostsolveBounds : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    load_dense_lp(model, DenseLp{{{1, 1}}, "L", {4}, {1, 1}, {0, 0}, {10, 10}});
  }
  Values bounds(bool upper) {
    Values v(2);
    EXPECT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, upper ? nullptr : v.data(), upper ? v.data() : nullptr),
              0);
    return v;
  }
};

TEST_F(MipPostsolveBounds, CallersBoundsComeBackOnlyWithTheModel) {
  const int cols[] = {0, 1};
  const double tight_lower[] = {2, 0}, tight_upper[] = {10, 3};
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, cols, tight_lower), 0);
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, cols + 1, tight_upper + 1), 0);
  Stack stack(2, 2);
  stack.push({0, kMipRecCallerBound}, {0}).push({~1, kMipRecCallerBound}, {10});
  Values x = {1, 1};
  ASSERT_EQ(mippre_postsolve(stack.s, nullptr, x.data(), nullptr), 0);
  EXPECT_EQ(bounds(false), (Values{2, 0}));
  EXPECT_EQ(bounds(true), (Values{10, 3}));
  ASSERT_EQ(mippre_postsolve(stack.s, model, x.data(), nullptr), 0);
  EXPECT_EQ(bounds(false), (Values{0, 0}));
  EXPECT_EQ(bounds(true), (Values{10, 10}));
  EXPECT_EQ(x, (Values{1, 1}));
}

TEST_F(MipPostsolveBounds, ABoundThatCannotComeBackIsReportedAfterTheReplay) {
  Stack stack(3, 3);  // column 2 is no column of the model
  stack.push({1, kMipRecFixed}, {7})
      .push({2, kMipRecCallerBound}, {0})
      .push({0, kMipRecFixed}, {6});
  Values x = {0, 0, 0};
  EXPECT_NE(mippre_postsolve(stack.s, model, x.data(), nullptr), 0);
  EXPECT_EQ(x, (Values{6, 7, 0}));
}

}  // namespace
