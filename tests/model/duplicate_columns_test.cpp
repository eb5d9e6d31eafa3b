// Duplicate-column search: pattern classes, parallel classes with the value check, the link
// encoding of classes, long runs, skipped entries, and a random comparison with a brute-force
// grouping.
#include "model/duplicate_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "core/sparse_matrix.h"
#include "tests/support/test_heap.h"

namespace {

struct Column {
  std::vector<int> rows;
  std::vector<double> values = {};  // empty: all 1.0
};

// Owns the matrix, which the destructor frees, so an object must not be copied. The work and link
// arrays are filled with odd values because the search must not count on cleared memory, and
// find() may be called again on its own leftovers.
class Columns {
 public:
  Columns(int nrow, const std::vector<Column> &columns) : nrow_(nrow) {
    int nnz = 0;
    for (const Column &c : columns) nnz += static_cast<int>(c.rows.size());
    const int n = static_cast<int>(columns.size());
    m_ = lmatrix_create(n, n, nnz);
    int pos = 0;
    for (int j = 0; j < n; ++j) {
      m_->start[j] = pos;
      for (size_t k = 0; k < columns[j].rows.size(); ++k, ++pos) {
        m_->index[pos] = columns[j].rows[k];
        m_->value[pos] = columns[j].values.empty() ? 1.0 : columns[j].values[k];
      }
    }
    m_->start[n] = pos;
    work_.assign(lmatrix_duplicate_work_size(nrow, n), -7);
    link_.assign(n, 12345);
  }
  ~Columns() { lmatrix_free(&m_); }

  // A result of 0 means failure, so even a matrix without columns gives 1. After a value check the
  // number is not simply the count of classes: 1000 columns left alone give 1.
  int find(bool check_values, double tol = 1e-10, const int *skip = nullptr) {
    return lmatrix_find_duplicate_columns(m_, nrow_, work_.data(), link_.data(), skip,
                                          check_values ? 1 : 0, tol);
  }
  const std::vector<int> &link() const { return link_; }
  SparseMatrix *matrix() { return m_; }

  // The classes the link array encodes (each in chain order) and the lone columns.
  std::vector<std::vector<int>> chains() const {
    // link[j] == -j - 1 marks a lone column. Any other negative entry marks the head of a class,
    // whose next member is -link[j] - 1. Later members hold the next member plus one, and 0 ends
    // the chain; the shift by one keeps column 0 apart from that end mark. The walk stops only at
    // a 0, so each chain needs one.
    std::vector<std::vector<int>> out;
    for (int j = 0; j < static_cast<int>(link_.size()); ++j) {
      if (link_[j] >= 0 || link_[j] == -j - 1) continue;
      std::vector<int> chain{j};
      for (int k = -link_[j] - 1;; k = link_[k] - 1) {
        chain.push_back(k);
        if (link_[k] == 0) break;
      }
      out.push_back(chain);
    }
    return out;
  }
  std::vector<int> lone() const {
    std::vector<int> out;
    for (int j = 0; j < static_cast<int>(link_.size()); ++j)
      if (link_[j] == -j - 1) out.push_back(j);
    return out;
  }

 private:
  int nrow_;
  SparseMatrix *m_ = nullptr;
  std::vector<int> work_;
  std::vector<int> link_;
};

using Classes = std::vector<std::vector<int>>;

TEST(DuplicateColumns, SamePatternFormsAClassHeadedByItsLowestColumn) {
  Columns c(9, {{{1, 4, 7}}, {{1, 4, 7}}, {{1, 4, 8}}});
  EXPECT_EQ(c.find(false), 2);
  // Column 0 is a head with next member 2 - 1 = 1, column 1 ends the chain, and -3 = -2 - 1 marks
  // column 2 as lone.
  EXPECT_EQ(c.link(), (std::vector<int>{-2, 0, -3}));
  EXPECT_EQ(c.chains(), (Classes{{0, 1}}));
  EXPECT_EQ(c.lone(), (std::vector<int>{2}));
}

TEST(DuplicateColumns, ClassesChainUpwardAndTheStoredOrderCounts) {
  Columns c(6, {{{2, 5}}, {{5, 2}}, {{2, 5}}, {{0}}, {{2, 5}}, {{0}}});
  // Column 1 has the rows of column 0 in another order, so it counts as a third class of its own.
  EXPECT_EQ(c.find(false), 3);
  EXPECT_EQ(c.chains(), (Classes{{0, 2, 4}, {3, 5}}));
  EXPECT_EQ(c.lone(), (std::vector<int>{1}));
}

TEST(DuplicateColumns, EmptyColumnsChainDownwardFromTheHighest) {
  Columns c(3, {{{0}}, {}, {{0}}, {}, {}});
  EXPECT_EQ(c.find(false), 1);
  EXPECT_EQ(c.link()[4], -4);  // head 4, then 3, then 1
  EXPECT_EQ(c.link()[3], 2);
  EXPECT_EQ(c.link()[1], 0);
  Columns single(3, {{{0}}, {}});
  single.find(false);
  EXPECT_EQ(single.link()[1], -2);
}

TEST(DuplicateColumns, NoColumnOrOnlyEmptyColumnsGiveOne) {
  Columns none(4, {});
  EXPECT_EQ(none.find(false), 1);
  Columns empty(4, {{}, {}});
  EXPECT_EQ(empty.find(false), 1);
  // The value check examines the chain of empties once and leaves both alone: 1 + 2 - 1.
  EXPECT_EQ(empty.find(true), 2);
  EXPECT_EQ(empty.lone(), (std::vector<int>{0, 1}));
}

TEST(DuplicateColumns, SkippedEntriesAreNotConsidered) {
  Columns c(9, {{{1, 4, 7}}, {{1, 4, 8}}, {{3}}});
  // skip[j] entries are left off the end of column j: columns 0 and 1 are both compared as rows 1,
  // 4.
  const int skip[] = {1, 1, 1};
  EXPECT_EQ(c.find(false, 0.0, skip), 1);
  EXPECT_EQ(c.chains(), (Classes{{0, 1}}));    // the last row no longer tells them apart
  EXPECT_EQ(c.lone(), (std::vector<int>{2}));  // column 2 counts as empty
}

TEST(DuplicateColumns, ParallelColumnsJoinNearParallelOnesDoNot) {
  Columns c(5, {{{0, 2, 4}, {1, 2, 3}}, {{0, 2, 4}, {2, 4, 6}}, {{0, 2, 4}, {1, 2, 3.1}}});
  EXPECT_EQ(c.find(true), 2);
  EXPECT_EQ(c.chains(), (Classes{{0, 1}}));
  EXPECT_EQ(c.lone(), (std::vector<int>{2}));
}

TEST(DuplicateColumns, ValueCheckCases) {
  struct Case {
    const char *what;
    std::vector<Column> columns;
    double tol;
    Classes chains;
    std::vector<int> lone;
  };
  // Expected chains are listed by ascending head, the order chains() gives. A group of one, such
  // as {1} in the ratio case, is removed below, as chains() leaves out lone columns. There (1, 2)
  // and (3, 6) share the ratio 2, while (1, 3) does not. Columns starting with zero stay alone
  // even when identical.
  const Case cases[] = {
      {"negative factor", {{{0, 1, 2}, {1, 2, 3}}, {{0, 1, 2}, {-1, -2, -3}}}, 1e-10, {{0, 1}}, {}},
      {"tiny gap beyond the tolerance",
       {{{0, 1, 2}, {1, 2, 3}}, {{0, 1, 2}, {1, 2, 3 + 1e-8}}},
       1e-10,
       {},
       {0, 1}},
      {"one entry: any factor",
       {{{3}, {2.0}}, {{3}, {-5.0}}, {{3}, {7.0}}},
       1e-10,
       {{0, 1, 2}},
       {}},
      {"two entries: the ratio decides",
       {{{0, 1}, {1, 2}}, {{0, 1}, {1, 3}}, {{0, 1}, {3, 6}}},
       1e-10,
       {{1}, {0, 2}},
       {1}},
      // B and C fail against A at the last position; B then takes C from there.
      {"columns that failed alike are compared with each other",
       {{{0, 1, 2, 3}, {1, 1, 1, 1}},
        {{0, 1, 2, 3}, {1, 1, 1, 2}},
        {{0, 1, 2, 3}, {1, 1, 1, 2}},
        {{0, 1, 2, 3}, {1, 1, 2, 2}}},
       1e-10,
       {{1, 2}},
       {0, 3}},
      {"a zero first entry has no ratio", {{{0, 1}, {0, 1}}, {{0, 1}, {0, 1}}}, 1e-10, {}, {0, 1}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Columns c(5, k.columns);
    EXPECT_GT(c.find(true, k.tol), 0);
    Classes expected = k.chains;
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::vector<int> &v) { return v.size() < 2; }),
                   expected.end());
    EXPECT_EQ(c.chains(), expected);
    EXPECT_EQ(c.lone(), k.lone);
  }
}

std::vector<Column> equal_ratio_columns(int count) {
  std::vector<Column> columns;
  // All columns share a pattern and the first ratio, 2 / 1; only the third entry tells them apart,
  // so no two are parallel.
  for (int j = 0; j < count; ++j) columns.push_back({{0, 1, 2}, {1.0, 2.0, 3.0 + j}});
  return columns;
}

TEST(DuplicateColumns, LongRunsOfThreeEntryColumnsStayAlone) {
  Columns long_run(3, equal_ratio_columns(1000));
  EXPECT_EQ(long_run.find(false), 1);
  EXPECT_EQ(long_run.find(true), 1 + 1000 - 1000);
  EXPECT_TRUE(long_run.chains().empty());
  EXPECT_EQ(long_run.lone().size(), 1000u);

  // One column fewer and the run is examined: the columns differ in their third entry.
  Columns short_run(3, equal_ratio_columns(999));
  // Both runs end with every column alone, so this test cannot tell an examined run from a skipped
  // one; the next test can, with identical columns.
  EXPECT_GT(short_run.find(true), 0);
  EXPECT_EQ(short_run.lone().size(), 999u);
}

TEST(DuplicateColumns, LongRunOfIdenticalColumnsIsLeftUnexamined) {
  std::vector<Column> columns(1200, Column{{0, 1, 2}, {1, 2, 3}});
  Columns c(3, columns);
  // A run of this length is not compared, so the columns come out alone although they are
  // identical. A lone column after a value check is therefore no proof that it has no duplicate.
  c.find(true);
  EXPECT_EQ(c.lone().size(), 1200u);
  Columns without(3, columns);
  EXPECT_EQ(without.find(false), 1);
  ASSERT_EQ(without.chains().size(), 1u);
  EXPECT_EQ(without.chains()[0].size(), 1200u);
}

TEST(DuplicateColumns, RefusedValueRecordsGiveZero) {
  Columns c(5, {{{0, 1}, {1, 2}}, {{0, 1}, {2, 4}}});
  RefusingHeap heap(1);
  EXPECT_EQ(c.find(true), 0);
}

TEST(DuplicateColumns, IndexBeyondTheRowCountGivesZero) {
  Columns c(3, {{{0, 5}}, {{0, 5}}});
  EXPECT_EQ(c.find(false), 0);
}

// Brute force: columns grouped by their considered rows, and (with values) by exact
// proportionality of small integer entries.
Classes brute_force(const std::vector<Column> &columns, const std::vector<int> &skip,
                    bool check_values) {
  std::map<std::vector<int>, std::vector<int>> by_pattern;
  for (int j = 0; j < static_cast<int>(columns.size()); ++j) {
    // Negative for an empty column with a skipped entry, which is why the test is for len <= 0.
    const int len = static_cast<int>(columns[j].rows.size()) - skip[j];
    if (len <= 0) continue;
    by_pattern[std::vector<int>(columns[j].rows.begin(), columns[j].rows.begin() + len)].push_back(
        j);
  }
  Classes out;
  for (const auto &[pattern, members] : by_pattern) {
    if (!check_values) {
      out.push_back(members);
      continue;
    }
    // Each column not yet taken gathers the later ones parallel to it. taken[b] needs no test:
    // nonzero entries make being parallel transitive, so a taken b parallel to a would mean that a
    // was taken too.
    std::vector<bool> taken(members.size(), false);
    for (size_t a = 0; a < members.size(); ++a) {
      if (taken[a]) continue;
      std::vector<int> group{members[a]};
      const auto &p = columns[members[a]].values;
      for (size_t b = a + 1; b < members.size(); ++b) {
        const auto &q = columns[members[b]].values;
        bool parallel = true;
        // Cross products avoid a division: (1, 2) and (3, 6) give 2 * 3 == 6 * 1. The generated
        // values are small multiples of 0.25, so the products are exact.
        for (size_t i = 0; i < pattern.size(); ++i) parallel &= p[i] * q[0] == q[i] * p[0];
        if (parallel) {
          taken[b] = true;
          group.push_back(members[b]);
        }
      }
      out.push_back(group);
    }
  }
  for (auto &g : out) std::sort(g.begin(), g.end());
  std::sort(out.begin(), out.end());
  return out;
}

Classes found_classes(const Columns &c, const std::vector<Column> &columns,
                      const std::vector<int> &skip) {
  Classes out = c.chains();
  for (int j : c.lone()) out.push_back({j});
  // Empty columns are not duplicates of anything.
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&](const std::vector<int> &g) {
                             // The first member speaks for its group, because an empty column
                             // shares a chain only with other empty ones.
                             return static_cast<int>(columns[g[0]].rows.size()) <= skip[g[0]];
                           }),
            out.end());
  for (auto &g : out) std::sort(g.begin(), g.end());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(DuplicateColumns, RandomMatricesAgreeWithBruteForce) {
  // The raw output of mt19937 is fixed by the standard, so the seed repeats the same matrices
  // everywhere; library distributions would not promise that.
  const unsigned seed = 7919;
  std::mt19937 rng(seed);
  for (int round = 0; round < 40; ++round) {
    const int nrow = 6;
    // At most 300 columns, so no run reaches the 1000 at which the value check gives up and
    // brute_force would disagree.
    const int n = 1 + static_cast<int>(rng() % 300);
    // A few base columns; every column is a base column times a small factor, so that many
    // columns share patterns and many are exactly parallel.
    std::vector<Column> bases;
    for (int b = 0; b < 8; ++b) {
      Column base;
      const int len = static_cast<int>(rng() % 5);
      for (int i = 0; i < len; ++i) {
        // Rows may come unsorted or repeated; both sides compare the stored sequence.
        base.rows.push_back(static_cast<int>(rng() % nrow));
        base.values.push_back(static_cast<double>(1 + rng() % 4));
      }
      bases.push_back(base);
    }
    const double factors[] = {1.0, 2.0, -1.0, 3.0, 0.5};
    std::vector<Column> columns;
    std::vector<int> skip;
    for (int j = 0; j < n; ++j) {
      Column col = bases[rng() % bases.size()];
      const double f = factors[rng() % 5];
      for (double &v : col.values) v *= f;
      // Breaks the proportion to the base column, unless the column has a single entry or the
      // changed one is skipped.
      if (!col.values.empty() && rng() % 6 == 0)
        col.values.back() += 0.25;  // never zero: zeros have no ratio
      skip.push_back(rng() % 8 == 0 ? 1 : 0);
      columns.push_back(col);
    }
    for (bool check : {false, true}) {
      Columns c(nrow, columns);
      ASSERT_GT(c.find(check, 1e-10, skip.data()), 0) << "seed " << seed << " round " << round;
      EXPECT_EQ(found_classes(c, columns, skip), brute_force(columns, skip, check))
          << "seed " << seed << " round " << round << " check " << check;
    }
  }
}

}  // namespace
