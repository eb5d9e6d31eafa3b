// The heuristics' qsort comparators: random record arrays sorted with them come out in the named
// order and as a permutation of the input, ties are reported as 0, and the first-int comparator
// reads only the leading key of records of any length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "mip/heuristics/heuristic_compare.h"

namespace {

// The item of each record is its starting index, so the items identify the records after a sort.
// The values are multiples of 0.5 from -3 to 3, which a float holds exactly, so equal draws
// compare as exact ties.
std::vector<HeuValueRecord> random_values(std::mt19937 &rng, int n) {
  std::uniform_int_distribution<int> v(-6, 6);  // few distinct values: many ties
  std::vector<HeuValueRecord> r(n);
  for (int k = 0; k < n; ++k) r[k] = {k, 0.5f * static_cast<float>(v(rng))};
  return r;
}

// Gives the items in ascending order, independent of how the records are arranged. Equal lists
// before and after a sort show that no record was lost or duplicated.
template <typename R>
std::vector<int> sorted_items(const std::vector<R> &r) {
  std::vector<int> items;
  for (const R &x : r) items.push_back(x.item);
  std::sort(items.begin(), items.end());
  return items;
}

TEST(HeuristicCompareTest, RandomArraysComeOutInOrder) {
  std::mt19937 rng(149);
  for (int trial = 0; trial < 200; ++trial) {
    // Lengths run from 1 (trial 0) to 37 (trial 36) and then start again, so the single-record
    // array is covered too.
    const int n = 1 + trial % 37;
    std::vector<HeuValueRecord> asc = random_values(rng, n), desc = asc;
    const std::vector<int> items = sorted_items(asc);
    // qsort does not promise to keep tied records in their input order, so the checks below
    // compare keys of neighbours and never the items of a tie.
    std::qsort(asc.data(), n, sizeof(HeuValueRecord), bnbheu_compare_value_asc);
    std::qsort(desc.data(), n, sizeof(HeuValueRecord), bnbheu_compare_abs_value_desc);
    EXPECT_EQ(sorted_items(asc), items);
    EXPECT_EQ(sorted_items(desc), items);
    for (int k = 1; k < n; ++k) {
      EXPECT_LE(asc[k - 1].value, asc[k].value);
      EXPECT_GE(std::fabs(desc[k - 1].value), std::fabs(desc[k].value));
    }

    std::uniform_int_distribution<int> key(-4, 4);
    std::vector<HeuIntKeyRecord> keys(n);
    for (int k = 0; k < n; ++k) keys[k] = {k, key(rng)};
    std::vector<HeuIntKeyRecord> by_first = keys;
    // The swap puts the random key into the leading int, the one the first-int comparator reads;
    // the index moves to the second.
    for (HeuIntKeyRecord &x : by_first) std::swap(x.item, x.key);
    std::qsort(keys.data(), n, sizeof(HeuIntKeyRecord), bnbheu_compare_second_int);
    std::qsort(by_first.data(), n, sizeof(HeuIntKeyRecord), bnbheu_compare_first_int_desc);
    for (int k = 1; k < n; ++k) {
      EXPECT_LE(keys[k - 1].key, keys[k].key);
      EXPECT_GE(by_first[k - 1].item, by_first[k].item);
    }

    std::vector<HeuValuePairRecord> pairs(n);
    for (int k = 0; k < n; ++k)
      pairs[k] = {k, static_cast<float>(key(rng)), static_cast<float>(key(rng))};
    std::qsort(pairs.data(), n, sizeof(HeuValuePairRecord), bnbheu_compare_value_desc_then_second);
    for (int k = 1; k < n; ++k) {
      EXPECT_GE(pairs[k - 1].value, pairs[k].value);
      // The second value is ordered only inside a run of equal first values. With nine possible
      // keys, any array of ten or more records has such a run.
      if (pairs[k - 1].value == pairs[k].value) {
        EXPECT_LE(pairs[k - 1].second, pairs[k].second);
      }
    }
  }
}

TEST(HeuristicCompareTest, SignsAndTies) {
  const HeuValueRecord minus3{0, -3.0f}, plus3{1, 3.0f}, two{2, 2.0f};
  EXPECT_EQ(bnbheu_compare_abs_value_desc(&minus3, &plus3), 0);
  EXPECT_EQ(bnbheu_compare_abs_value_desc(&minus3, &two), -1);
  EXPECT_EQ(bnbheu_compare_abs_value_desc(&two, &minus3), 1);
  EXPECT_EQ(bnbheu_compare_value_asc(&minus3, &two), -1);
  EXPECT_EQ(bnbheu_compare_value_asc(&plus3, &two), 1);
  EXPECT_EQ(bnbheu_compare_value_asc(&plus3, &plus3), 0);

  // The items run against the keys (9 with -1, 0 with 5), so a comparison by item would give the
  // opposite signs.
  const HeuIntKeyRecord low{9, -1}, high{0, 5};
  EXPECT_EQ(bnbheu_compare_second_int(&low, &high), -1);
  EXPECT_EQ(bnbheu_compare_second_int(&high, &low), 1);
  EXPECT_EQ(bnbheu_compare_second_int(&low, &low), 0);

  // The leading key alone decides, whatever follows it.
  const HeuValuePairRecord first{7, -9.0f, 1.0f}, second{7, 9.0f, -1.0f};
  // A shorter record type with leading key 3: it sorts after the records with 7, despite its value
  // of 100.
  const HeuValueRecord lower{3, 100.0f};
  EXPECT_EQ(bnbheu_compare_first_int_desc(&first, &second), 0);
  EXPECT_EQ(bnbheu_compare_first_int_desc(&first, &lower), -1);
  EXPECT_EQ(bnbheu_compare_first_int_desc(&lower, &first), 1);

  const HeuValuePairRecord tie_a{0, 1.0f, 2.0f}, tie_b{1, 1.0f, -2.0f};
  EXPECT_EQ(bnbheu_compare_value_desc_then_second(&tie_a, &tie_b), 1);
  EXPECT_EQ(bnbheu_compare_value_desc_then_second(&tie_b, &tie_a), -1);
  EXPECT_EQ(bnbheu_compare_value_desc_then_second(&tie_a, &tie_a), 0);
  EXPECT_EQ(bnbheu_compare_value_desc_then_second(&first, &second), 1);
}

}  // namespace
