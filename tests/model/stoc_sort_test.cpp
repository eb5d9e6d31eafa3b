// The sorts of parallel arrays, the comparison of doubles and the 12-character number format.
#include "model/stoc_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Keys drawn from `distinct` values, with each element's companions recording where it began.
struct Arrays {
  // origin and values both start as 0, 1, 2, ... because the sorts carry either int or double
  // companions. After a sort they tell from which place each element came.
  std::vector<int> keys, second, origin;
  std::vector<double> keys_d, values;
};

Arrays random_arrays(int n, int distinct, unsigned seed) {
  // A fixed seed gives the same arrays on each run, so a failure can be repeated.
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> key(0, distinct - 1);
  Arrays a;
  for (int i = 0; i < n; ++i) {
    a.keys.push_back(key(gen));
    a.second.push_back(key(gen));
    // Gives steps of one half starting at -3, so key 0 becomes -3 and key 7 becomes 0.5. Halves
    // are exact in binary, so equal keys give equal doubles.
    a.keys_d.push_back(key(gen) * 0.5 - 3);
    a.origin.push_back(i);
    a.values.push_back(i);
  }
  return a;
}

// Sizes and key ranges: tiny, all keys equal, few distinct keys (stages), many distinct keys.
const std::tuple<int, int> kShapes[] = {{2, 2},    {3, 1},    {17, 1},        {1000, 1},
                                        {1000, 3}, {999, 10}, {5000, 100000}, {64, 64}};

TEST(StocSort, SortsMatchTheReferenceOrderAndCarryTheirCompanions) {
  unsigned seed = 1;
  for (auto [n, distinct] : kShapes) {
    SCOPED_TRACE(::testing::Message() << "n " << n << " distinct " << distinct);
    const Arrays in = random_arrays(n, distinct, seed++);

    Arrays a = in;
    // Both bounds are inclusive, hence n - 1. Elements with equal keys are ordered by the second
    // key, so this sort moves three arrays together.
    spex_sort_by_int_key(a.values.data(), a.keys.data(), a.second.data(), 0, n - 1);
    for (int i = 0; i < n; ++i) {
      const int o = static_cast<int>(a.values[i]);
      EXPECT_EQ(a.keys[i], in.keys[o]);
      EXPECT_EQ(a.second[i], in.second[o]);
      if (i > 0) {
        // Pairs compare by the key first and by the second key on a tie, which is the order the
        // sort promises.
        EXPECT_LE(std::make_pair(a.keys[i - 1], a.second[i - 1]),
                  std::make_pair(a.keys[i], a.second[i]));
      }
    }

    // Each sort starts again from the unsorted arrays; otherwise it would only see data that is
    // already in order.
    a = in;
    spex_sort_by_double(a.origin.data(), a.keys_d.data(), 0, n - 1);
    EXPECT_TRUE(std::is_sorted(a.keys_d.begin(), a.keys_d.end()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(a.keys_d[i], in.keys_d[a.origin[i]]);

    a = in;
    spex_sort_doubles_by_int_key(a.values.data(), a.keys.data(), 0, n - 1);
    EXPECT_TRUE(std::is_sorted(a.keys.begin(), a.keys.end()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(a.keys[i], in.keys[static_cast<int>(a.values[i])]);

    a = in;
    // This one takes the number of elements instead of a first and a last position.
    spex_stack_sort_ints_by_int_key(a.origin.data(), a.keys.data(), n);
    EXPECT_TRUE(std::is_sorted(a.keys.begin(), a.keys.end()));
    // The sorted origins must be 0 to n - 1 again. The key check below would miss an element that
    // was duplicated over another with an equal key.
    std::vector<int> seen = a.origin;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, in.origin);
    for (int i = 0; i < n; ++i) EXPECT_EQ(a.keys[i], in.keys[a.origin[i]]);
  }
}

TEST(StocSort, RangesOutsideFirstToLastStayUntouched) {
  const Arrays in = random_arrays(20, 5, 7);
  Arrays a = in;
  spex_sort_doubles_by_int_key(a.values.data(), a.keys.data(), 5, 14);
  // Position 14 still belongs to the range, so the end iterator is at 15. The loop below looks at
  // the neighbours 4 and 15 and at both ends of the array.
  EXPECT_TRUE(std::is_sorted(a.keys.begin() + 5, a.keys.begin() + 15));
  for (int i : {0, 4, 15, 19}) EXPECT_EQ(a.values[i], in.values[i]);
  a = in;
  // A range of one element, a first position behind the last one and an empty range all have to
  // leave the arrays alone. With a count of 0 even null arrays are allowed.
  spex_sort_by_int_key(a.values.data(), a.keys.data(), a.second.data(), 3, 3);
  spex_sort_by_int_key(a.values.data(), a.keys.data(), a.second.data(), 4, 2);
  spex_sort_by_double(a.origin.data(), a.keys_d.data(), 0, -1);
  spex_stack_sort_ints_by_int_key(a.origin.data(), a.keys.data(), 1);
  spex_stack_sort_ints_by_int_key(nullptr, nullptr, 0);
  EXPECT_EQ(a.values, in.values);
  EXPECT_EQ(a.origin, in.origin);
  EXPECT_EQ(a.keys, in.keys);
}

TEST(StocSort, CompareDoublesTreatsNaNAsEqual) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double one = 1, two = 2;
  EXPECT_EQ(spex_compare_doubles(&two, &one), 1);
  EXPECT_EQ(spex_compare_doubles(&one, &two), -1);
  EXPECT_EQ(spex_compare_doubles(&one, &one), 0);
  // NaN equals everything here although 1 and 2 differ, so this is no consistent order once an
  // array holds a NaN; sorting or searching such an array gives no reliable result.
  EXPECT_EQ(spex_compare_doubles(&nan, &one), 0);
  EXPECT_EQ(spex_compare_doubles(&one, &nan), 0);
  const double sorted[] = {-1, 0.5, 2, 8};
  const double key = 2;
  // The comparison has the signature bsearch needs. The array must already be ascending by the
  // same comparison.
  const void *hit = std::bsearch(&key, sorted, 4, sizeof(double), spex_compare_doubles);
  EXPECT_EQ(hit, &sorted[2]);
  const double miss = 3;
  EXPECT_EQ(std::bsearch(&miss, sorted, 4, sizeof(double), spex_compare_doubles), nullptr);
}

TEST(StocSort, NumberFormatFillsTwelveCharacters) {
  const double inf = std::numeric_limits<double>::infinity();
  // Magnitudes from 1e-4 up to below 1e10 are printed with a decimal point and as many decimals as
  // fit; negative numbers lose one place to the sign, so -1e9 already needs an exponent. Short
  // results are padded on the left. For 9.99999999996 ten decimals fit one leading digit, but
  // rounding carries to 10 and the text has 13 characters.
  const std::pair<double, const char *> cases[] = {
      {0.5, "0.5000000000"},
      {99.5, "99.500000000"},
      {5e-5, " 5.00000e-05"},
      {-5e-5, " -5.0000e-05"},
      {-1e9, " -1.0000e+09"},
      {1e100, "1.00000e+100"},
      {9.99999999996, "10.0000000000"},
      {-0.0, "-0.0000000000"},
      {0.0, "0.0000000000"},
      {1e-4, "0.0001000000"},
      {10, "10.000000000"},
      {-10, "-10.00000000"},
      {-1e-4, "-0.000100000"},
      {123456.5, "123456.50000"},
      {9999999999.0, "9999999999.0"},
      {1e10, " 1.00000e+10"},
      {-999999999.0, "-999999999.0"},
      {-3.25, "-3.250000000"},
      {std::nan(""), "         nan"},
      {inf, "         inf"},
      {-inf, "        -inf"},
  };
  for (const auto &[x, text] : cases) {
    // Holds the 13 characters of the longest case and the terminator.
    char buffer[16];
    spex_number_format(buffer, x);
    EXPECT_EQ(std::string(buffer), text) << x;
  }
  char *printed = nullptr;
  size_t size = 0;
  // The stream keeps its text in memory it allocates. The pointer may be read only after a flush
  // or close, so the stream is closed before the comparison, and the buffer is freed by the
  // caller.
  FILE *stream = open_memstream(&printed, &size);
  ASSERT_NE(stream, nullptr);
  spex_fprint_number(stream, 99.5);
  std::fclose(stream);
  EXPECT_EQ(std::string(printed), "99.500000000");
  std::free(printed);
}

}  // namespace
