// The merging of a cut's repeated columns: one entry per column, in the order of first
// appearance, each coefficient the sum of the column's coefficients added in the entries' order
// (so that a cut built twice comes out the same to the last bit).
#include "mip/cuts/link_cut_terms.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct MergeCase {
  const char *name;
  std::vector<int> cols;
  std::vector<double> coefs;
  std::vector<int> merged_cols;
  std::vector<double> merged_coefs;
};

TEST(MergeRepeatedColumns, KeepsFirstAppearanceAndSumsInEntryOrder) {
  const std::vector<MergeCase> cases = {
      {"empty", {}, {}, {}, {}},
      {"one entry", {7}, {2.5}, {7}, {2.5}},
      {"no repeat keeps the order", {9, 3, 5}, {1, 2, 3}, {9, 3, 5}, {1, 2, 3}},
      {"a pair", {4, 4}, {1.5, -0.5}, {4}, {1.0}},
      {"repeats apart",
       {2, 8, 2, 1, 8, 2},
       {1, 10, 100, 1000, 10000, 100000},
       {2, 8, 1},
       {100101, 10010, 1000}},
      {"a later column first seen last", {6, 0, 6, 0}, {1, 2, 3, 4}, {6, 0}, {4, 6}},
      {"cancelling to zero stays an entry", {3, 5, 3}, {1, 7, -1}, {3, 5}, {0, 7}},
      {"negative column codes", {-2, 4, -2}, {1, 1, 1}, {-2, 4}, {2, 1}},
      {"rising columns", {-3, 0, 2, 9}, {1, 2, 3, 4}, {-3, 0, 2, 9}, {1, 2, 3, 4}},
      {"rising up to a last repeat", {1, 2, 3, 1}, {1, 2, 3, 4}, {1, 2, 3}, {5, 2, 3}},
      {"the lowest and highest codes",
       {2147483647, -2147483647 - 1, 2147483647},
       {1, 2, 4},
       {2147483647, -2147483647 - 1},
       {5, 2}},
      // Added in order, 1e16 + 1 rounds back to 1e16 and the last term then cancels it: 0.
      // Any other order gives 1.
      {"the sum follows the entries' order", {5, 1, 5, 5}, {1e16, 3, 1.0, -1e16}, {5, 1}, {0, 3}},
  };
  for (const MergeCase &c : cases) {
    std::vector<int> cols = c.cols;
    std::vector<double> coefs = c.coefs;
    merge_repeated_columns(&cols, &coefs);
    EXPECT_EQ(cols, c.merged_cols) << c.name;
    EXPECT_EQ(coefs, c.merged_coefs) << c.name;
  }
}

// Against the plain definition on random cuts with many repeats: for each column at its first
// appearance, the sum of its coefficients taken left to right. Column codes run below zero too
// (complemented entries), and one scratch serves every trial, as it does a caller's many cuts.
TEST(MergeRepeatedColumns, RandomCutsMatchTheLeftToRightDefinition) {
  std::mt19937 rng(20270102);
  MergeScratch scratch;
  for (int trial = 0; trial < 400; ++trial) {
    const int length = static_cast<int>(rng() % 300);
    const int columns = 1 + static_cast<int>(rng() % 40);
    const int lowest = trial % 2 ? -columns / 2 : 0;
    std::vector<int> cols(length);
    std::vector<double> coefs(length);
    std::uniform_real_distribution<double> value(-1e3, 1e3);
    for (int k = 0; k < length; ++k) {
      cols[k] = lowest + static_cast<int>(rng() % columns);
      coefs[k] = value(rng) * (rng() % 2 ? 1e-9 : 1e9);
    }
    std::vector<int> want_cols;
    std::vector<double> want_coefs;
    std::vector<bool> seen(columns, false);
    for (int k = 0; k < length; ++k) {
      if (seen[cols[k] - lowest]) continue;
      seen[cols[k] - lowest] = true;
      double sum = coefs[k];
      for (int l = k + 1; l < length; ++l)
        if (cols[l] == cols[k]) sum += coefs[l];
      want_cols.push_back(cols[k]);
      want_coefs.push_back(sum);
    }
    std::vector<int> kept_cols = cols;
    std::vector<double> kept_coefs = coefs;
    merge_repeated_columns(&cols, &coefs);
    ASSERT_EQ(cols, want_cols) << "trial " << trial;
    ASSERT_EQ(coefs, want_coefs) << "trial " << trial;
    merge_repeated_columns(&kept_cols, &kept_coefs, &scratch);
    ASSERT_EQ(kept_cols, want_cols) << "trial " << trial << ", kept scratch";
    ASSERT_EQ(kept_coefs, want_coefs) << "trial " << trial << ", kept scratch";
  }
}

}  // namespace
