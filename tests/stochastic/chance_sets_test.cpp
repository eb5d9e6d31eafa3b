// Joint chance constraints over core rows: what a set may hold, and sets refused without a
// trace in the rows' membership.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/stochastic/staged_core.h"

namespace {

class ChanceSets : public StagedCore {
 protected:
  void SetUp() override {
    StagedCore::SetUp();
    two_stages();
  }
  int add(int sense, std::vector<int> rows, double probability) {
    const int none = 0;  // an empty set still names its (no) rows
    return spex_add_chance_set(data, sense, static_cast<int>(rows.size()),
                               rows.empty() ? &none : rows.data(), probability);
  }
  std::string fingerprint() const {
    std::ostringstream out;
    out << data->chance_sets.size() << ' ' << data->chance_row_count << ':';
    for (int mark : data->row_chance_set) out << ' ' << mark;
    return out.str();
  }
};

TEST_F(ChanceSets, SetsOfEitherSenseWithAProbabilityAreStored) {
  ASSERT_EQ(add('G', {3, 4}, 0.9), 0);
  ASSERT_EQ(add('L', {0}, 0.0), 0);
  ASSERT_EQ(add('L', {}, 1.0), 0);
  ASSERT_EQ(data->chance_sets.size(), 3u);
  const ChanceSet &first = data->chance_sets[0];
  EXPECT_EQ(first.sense, 'G');
  EXPECT_EQ(first.probability, 0.9);
  EXPECT_EQ(first.rows, (std::vector<int>{3, 4}));
  EXPECT_EQ(first.serials, (std::vector<int>{0, 1}));
  EXPECT_EQ(data->chance_sets[1].index, 1);
  EXPECT_EQ(data->chance_sets[1].serials, (std::vector<int>{2}));
  EXPECT_TRUE(data->chance_sets[2].rows.empty());
  EXPECT_EQ(data->row_chance_set, (std::vector<int>{1, -99, -99, 0, 0}));
  ChanceSet gathered;
  gathered.sense = 'L';
  gathered.probability = 0.5;
  gathered.rows = {2};
  ASSERT_EQ(spex_add_chance_set_rec(data, &gathered), 0);
  EXPECT_EQ(data->row_chance_set[2], 3);
  EXPECT_EQ(spex_add_chance_set_rec(data, nullptr), 2010);
  EXPECT_EQ(spex_add_chance_set_rec(nullptr, &gathered), 2309);
}

TEST_F(ChanceSets, RefusedSetsMarkNoRow) {
  ASSERT_EQ(add('G', {3}, 0.9), 0);
  struct Case {
    int sense;
    std::vector<int> rows;
    double probability;
    int expected;
  } cases[] = {
      {'E', {0}, 0.5, 2004},
      {'G', {0}, 1.5, 2344},
      {'G', {0}, -0.1, 2344},
      {'L', {0, 5}, 0.5, 2052},  // row m
      {'L', {0, -1}, 0.5, 2052},
      {'L', {0, 1, 2, 4, 0, 1}, 0.5, 2024},  // more rows than the core has
      {'L', {0, 1, 3}, 0.5, 2382},           // row 3 is in the first set
      {'L', {0, 1, 0}, 0.5, 2382},           // row 0 twice
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    log.clear();
    const std::string before = fingerprint();
    EXPECT_EQ(add(c.sense, c.rows, c.probability), c.expected);
    EXPECT_EQ(fingerprint(), before);
    EXPECT_TRUE(logged("\nFailed to add chance-constraint data...\n"));
  }
  EXPECT_EQ(spex_add_chance_set(data, 'G', 1, nullptr, 0.5), 2010);
  EXPECT_EQ(spex_add_chance_set(nullptr, 'G', 0, nullptr, 0.5), 2309);
  // The next set takes the index and the rows the refused ones named.
  ASSERT_EQ(add('L', {0, 1}, 0.5), 0);
  EXPECT_EQ(data->row_chance_set, (std::vector<int>{1, 1, -99, 0, -99}));
  EXPECT_EQ(data->chance_sets[1].serials, (std::vector<int>{1, 2}));
}

}  // namespace
