// The cut code's shared helpers: combination rounding, divisors, comparators and the key sort,
// on the values worked out by hand in their comments.
#include "mip/context/cut_arith.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CutArith, CombinationRoundingMatchesHandWorkedValues) {
  const struct {
    double a, b, c, floor, ceil;
  } cases[] = {
      {3, 5, 7, 6, 8},     // two threes below, three plus five above
      {0, 2, 7, 6, 8},     // one step 0: multiples of the other
      {5, 3, 7, 6, 8},     // the order of the steps does not matter
      {2, 5, 10, 10, 10},  // attainable values stay
      {2, 5, 1, 0, 2},     // below the smaller step
      {4, 4, 9, 8, 12},    // equal steps
      {2.5, 0, 0, 0, 0},   // zero
  };
  for (const auto &c : cases) {
    EXPECT_DOUBLE_EQ(divbandb_combo_floor(c.a, c.b, c.c), c.floor)
        << c.a << " " << c.b << " " << c.c;
    EXPECT_DOUBLE_EQ(divbandb_combo_ceil(c.a, c.b, c.c), c.ceil) << c.a << " " << c.b << " " << c.c;
  }
  // The ceiling allows a relative 1e-10 above an attainable value; the floor has no tolerance.
  EXPECT_EQ(divbandb_combo_ceil(2, 5, 6 + 1e-12), 6);
  EXPECT_EQ(divbandb_combo_floor(2, 5, 6 - 1e-12), 5);
}

TEST(CutArith, CombinationRoundingGivesUpWithTheValueUnchanged) {
  const struct {
    double a, b, c;
  } cases[] = {
      {1, 1e-5, 20000},  // more than 10000 steps of the larger size
      {1e-9, 1, 1.5},    // the rest holds more than 1e8 steps of the smaller size
      {3, 5, -7},        // negative value
      {-3, 5, 7},        // negative step
      {0, 0, 7},         // no step
      {kNaN, 5, 7},     {3, kNaN, 7},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(divbandb_combo_floor(c.a, c.b, c.c), c.c) << c.a << " " << c.b;
    EXPECT_EQ(divbandb_combo_ceil(c.a, c.b, c.c), c.c) << c.a << " " << c.b;
  }
  EXPECT_TRUE(std::isnan(divbandb_combo_floor(3, 5, kNaN)));
}

// Every combination i * a + m * b that the brute force finds bounds the two routines' answers.
TEST(CutArith, CombinationRoundingAgreesWithBruteForceOnSeededValues) {
  std::srand(11);
  for (int trial = 0; trial < 300; ++trial) {
    const double a = 1 + std::rand() % 9, b = 0.5 * (1 + std::rand() % 13);
    const double c = 0.01 * (std::rand() % 6000);
    double below = 0, above = 1e30;
    for (int i = 0; i * a <= c + a; ++i)
      for (int m = 0; i * a + m * b <= c + a + b; ++m) {
        const double v = i * a + m * b;
        if (v <= c) below = std::max(below, v);
        if (v >= c - (c + 1) * 1e-10) above = std::min(above, v);
      }
    EXPECT_DOUBLE_EQ(divbandb_combo_floor(a, b, c), below) << a << " " << b << " " << c;
    EXPECT_DOUBLE_EQ(divbandb_combo_ceil(a, b, c), above) << a << " " << b << " " << c;
  }
}

// The most negative int has no int magnitude; the divisor is computed in 64 bits.
TEST(CutArith, IntegerGcdNeverNegativeAlsoForTheMostNegativeInt) {
  const struct {
    int a, b;
    int64_t gcd;
  } cases[] = {
      {-12, 18, 6},
      {0, -7, 7},
      {0, 0, 0},
      {7, 0, 7},
      {INT_MIN, 0, 2147483648LL},
      {0, INT_MIN, 2147483648LL},
      {INT_MIN, INT_MIN, 2147483648LL},
      {INT_MIN, 6, 2},
      {INT_MIN, INT_MAX, 1},
      {INT_MIN, -1024, 1024},
  };
  for (const auto &c : cases) EXPECT_EQ(divbandb_gcd(c.a, c.b), c.gcd) << c.a << " " << c.b;
}

TEST(CutArith, DecimalCommonDivisorOfTwoReals) {
  const struct {
    double a, b, gcd;
  } cases[] = {
      {0.5, 0.75, 0.25},                  // scale 100: gcd(75, 50) = 25
      {3, 3.00000000001, 3.00000000001},  // equal within 1e-10: the larger value
      {0, 5, 0},                          //
      {1e9, 3, 0},                        // the larger value exceeds 1e8
      {1.0 / 3, 1, 0},                    // never integral
      {2.5, 4, 0.5},                      // scale 10: gcd(40, 25) = 5
      {-2.5, 4, 0.5},                     // signs are ignored
      {6, 9, 3},                          //
      {0.0001, 0.0003, 0.0001},           // the last scale, 10^4
      {0.00001, 0.00003, 0},              // beyond 10^4
      {2.9999999999, 6, 3},               // integral within the tolerance
  };
  for (const auto &c : cases)
    EXPECT_NEAR(divbandb_real_gcd(c.a, c.b, 1e-7), c.gcd, 1e-12) << c.a << " " << c.b;
}

template <typename Record>
std::vector<Record> sorted(std::vector<Record> v, int (*cmp)(const void *, const void *)) {
  std::qsort(v.data(), v.size(), sizeof(Record), cmp);
  return v;
}

TEST(CutArith, ComparatorsGiveTheOrdersOfTheirRecords) {
  const auto ints = sorted<int32_t>({3, -2, INT_MIN, INT_MAX, 0}, divbandb_cmp_int_asc);
  EXPECT_EQ(ints, (std::vector<int32_t>{INT_MIN, -2, 0, 3, INT_MAX}));

  const auto keys = sorted<CutKeyRecord>({{0, 2.5}, {1, -1}, {2, 0}}, divbandb_cmp_key_asc);
  EXPECT_EQ(keys[0].index, 1);
  EXPECT_EQ(keys[2].index, 0);

  const auto fkeys = sorted<CutFkeyRecord>({{0, 2.5f}, {1, -1}, {2, 0}}, divbandb_cmp_fkey_asc);
  EXPECT_EQ(fkeys[0].index, 1);
  EXPECT_EQ(fkeys[1].index, 2);

  const auto groups = sorted<CutGroupFkeyRecord>(
      {{0, 2, 0.5f}, {1, 1, 3}, {2, 2, 0.25f}, {3, 1, 1}}, divbandb_cmp_group_fkey_asc);
  EXPECT_EQ((std::vector<int>{groups[0].item, groups[1].item, groups[2].item, groups[3].item}),
            (std::vector<int>{3, 1, 2, 0}));

  const auto negative = sorted<CutKeyRecord>({{4, 1.0}, {-2, 5.0}, {0, 0.5}, {-7, 2.0}},
                                             divbandb_cmp_negative_first_key_asc);
  EXPECT_EQ((std::vector<int>{negative[0].index, negative[1].index, negative[2].index,
                              negative[3].index}),
            (std::vector<int>{-7, -2, 0, 4}));

  const auto desc =
      sorted<CutKeyRecord>({{3, 1}, {1, 2}, {0, 1}, {2, 2}}, divbandb_cmp_key_desc_index_asc);
  EXPECT_EQ((std::vector<int>{desc[0].index, desc[1].index, desc[2].index, desc[3].index}),
            (std::vector<int>{1, 2, 0, 3}));

  const auto two = sorted<CutFkeyKeyRecord>({{0, 1, 1}, {1, 0.5f, 0}, {2, 1, 3}},
                                            divbandb_cmp_fkey_asc_key_desc);
  EXPECT_EQ((std::vector<int>{two[0].index, two[1].index, two[2].index}),
            (std::vector<int>{1, 2, 0}));
}

// 2, -1, -3, 0 are columns 2, 0, 2, 0: the two of column 0 first, in either order.
TEST(CutArith, LiteralComparatorOrdersByColumn) {
  const auto literals = sorted<int32_t>({2, -1, -3, 0}, divbandb_cmp_literal_index);
  auto column = [](int v) { return v >= 0 ? v : ~v; };
  EXPECT_EQ(column(literals[0]), 0);
  EXPECT_EQ(column(literals[1]), 0);
  EXPECT_EQ(column(literals[2]), 2);
  EXPECT_EQ(column(literals[3]), 2);
  const int32_t x = 0, not_x = -1;
  EXPECT_EQ(divbandb_cmp_literal_index(&x, &not_x), 0);
}

TEST(CutArith, KeySortOrdersIndicesByAscendingKey) {
  std::vector<int> one = {5};
  const double key1[] = {0, 0, 0, 0, 0, 7};
  divbandb_sort_by_key(1, one.data(), key1);
  EXPECT_EQ(one, std::vector<int>{5});

  std::vector<int> index = {0, 1, 2};
  const double keys[] = {3, 1, 2};
  divbandb_sort_by_key(3, index.data(), keys);
  EXPECT_EQ(index, (std::vector<int>{1, 2, 0}));

  std::srand(5);
  std::vector<double> many(200);
  for (double &k : many) k = std::rand() % 1000 - 500.0;
  std::vector<int> order(many.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  divbandb_sort_by_key(static_cast<int>(order.size()), order.data(), many.data());
  for (size_t k = 1; k < order.size(); ++k) EXPECT_LE(many[order[k - 1]], many[order[k]]);
  std::sort(order.begin(), order.end());
  for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], static_cast<int>(k));
}

}  // namespace
