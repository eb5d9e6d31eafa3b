// The pattern components and transposes: components by hand on small patterns, the transposes
// against the entries they must list row by row, with gaps, empty columns and rows and repeated
// rows.
#include "core/molecule.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// Checks the component finder, three transposes and the bucketing of triples against answers
// worked out by hand. Component cases mostly go through components_of, which packs adjacency lists
// into begin and index arrays and returns this struct. The main transpose test compares its
// outputs with kGappedRows. Many outputs start at -9 or -7, values no expected result contains, so
// an unwritten entry shows up.
struct Components {
  int rc;
  int count;
  std::vector<int> component;
};

// Node i's links run from index[begin[i]] up to, not including, index[begin[i + 1]]: the lists
// {1}, {}, {} become begin {0, 1, 1, 1} and index {1}.
Components components_of(const std::vector<std::vector<int>> &lists) {
  const int n = static_cast<int>(lists.size());
  std::vector<int> begin{0};
  std::vector<int> index;
  for (const auto &list : lists) {
    index.insert(index.end(), list.begin(), list.end());
    begin.push_back(static_cast<int>(index.size()));
  }
  Components out{0, -7, std::vector<int>(lists.size(), -9)};
  std::vector<int> work(lists.size(), -9);
  out.rc = molecule_components(n, begin.data(), index.data(), &out.count, work.data(),
                               out.component.data());
  // After success the work array must equal the component array; after a failure it is left open.
  if (out.rc == 0) {
    EXPECT_EQ(work, out.component);
  }
  return out;
}

// Numbers follow the lowest node of a component: in the last case 0 links to 3 and 2 to 1, giving
// {0, 1, 1, 0}. A node that lists no link and is listed by none gets -1 and adds nothing to the
// count.
TEST(MoleculeComponents, NumbersLinkedNodesAndLeavesUnlinkedAtMinusOne) {
  struct Case {
    std::vector<std::vector<int>> lists;
    int count;
    std::vector<int> component;
  };
  const Case cases[] = {
      {{{1}, {}, {}}, 1, {0, 0, -1}},
      {{}, 0, {}},
      {{{0}, {}, {2}}, 2, {0, -1, 1}},                // self-links only: a component each
      {{{}, {}, {0}, {1}, {2}}, 2, {0, 1, 0, 1, 0}},  // links named only by the later node
      {{{3}, {}, {1}, {}}, 2, {0, 1, 1, 0}},
  };
  for (const Case &c : cases) {
    const Components got = components_of(c.lists);
    EXPECT_EQ(got.rc, 0);
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(got.component, c.component);
  }
}

TEST(MoleculeComponents, LowerTriangleGivesTheComponentsOfTheFullPattern) {
  // Symmetric pattern with blocks {0, 2, 4}, {1, 3} and a lone diagonal node 5.
  const std::vector<std::vector<int>> full = {{0, 2}, {3}, {0, 4}, {1}, {2}, {5}};
  // Links between nodes stay only in the higher node's list, so following stored links from 0
  // alone would miss 2 and 4. Node 5 needs its self-link to be numbered instead of getting -1.
  const std::vector<std::vector<int>> lower = {{0}, {}, {0}, {1}, {2}, {5}};
  const Components a = components_of(full);
  const Components b = components_of(lower);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.component, b.component);
}

TEST(MoleculeComponents, RefusedWorkArrayGivesOutOfMemoryWithCountWritten) {
  const int begin[] = {0, 1, 1};
  // Nodes 0 and 1 are linked, which would normally count as one component, so the expected 0
  // belongs to the failure.
  const int index[] = {1};
  int count = -7;
  int work[2];
  int component[2] = {-9, -9};
  RefusingHeap heap(1);
  EXPECT_EQ(molecule_components(2, begin, index, &count, work, component), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(component[0], -9);
}

// A 4 x 5 matrix in begin-and-length form with gaps between the columns (value -1 marks a gap),
// an empty column 2, an empty row 2 and two entries of column 3 in row 0.
struct GappedMatrix {
  // Column j covers beg[j] to beg[j] + len[j] - 1: column 0 ends at position 1, and reading on to
  // the next begin would meet row -1.
  std::vector<int> beg = {0, 3, 5, 5, 9};
  std::vector<int> len = {2, 1, 0, 3, 1};
  std::vector<int> idx = {3, 0, -1, 1, -1, 0, 3, 0, -1, 1};
  std::vector<double> val = {1, 2, -1, 3, -1, 4, 5, 6, -1, 7};
};
// Its rows: (column, input position) in the order the transposes must give them.
const std::vector<std::vector<std::pair<int, int>>> kGappedRows = {
    {{0, 1}, {3, 5}, {3, 7}}, {{1, 3}, {4, 9}}, {}, {{0, 0}, {3, 6}}};

TEST(MoleculeTranspose, ListsEachRowInColumnOrderWithInputPositions) {
  GappedMatrix m;
  std::vector<int> rowBeg(5, -9), rowIdx(7, -9), map(7, -9);
  std::vector<double> rowVal(7, -9);
  ASSERT_EQ(molecule_transpose_lengths(4, 5, m.beg.data(), m.len.data(), m.idx.data(),
                                       rowBeg.data(), rowIdx.data(), map.data()),
            0);
  std::vector<int> rowIdx2(7, -9);
  ASSERT_EQ(
      molecule_transpose_lengths_values(4, 5, m.beg.data(), m.len.data(), m.idx.data(),
                                        m.val.data(), rowBeg.data(), rowIdx2.data(), rowVal.data()),
      0);
  EXPECT_EQ(rowIdx, rowIdx2);
  std::vector<int> expectBeg{0};
  for (const auto &row : kGappedRows) expectBeg.push_back(expectBeg.back() + int(row.size()));
  EXPECT_EQ(rowBeg, expectBeg);
  for (int i = 0; i < 4; ++i)
    for (size_t q = 0; q < kGappedRows[i].size(); ++q) {
      const int p = rowBeg[i] + static_cast<int>(q);
      EXPECT_EQ(rowIdx[p], kGappedRows[i][q].first);
      EXPECT_EQ(map[p], kGappedRows[i][q].second);
      // The map holds positions in the gapped input, so row 0 takes val[1], val[5] and val[7],
      // that is 2, 4 and 6. The repeated entries of column 3 stay separate and are not summed.
      EXPECT_EQ(rowVal[p], m.val[kGappedRows[i][q].second]);
    }
  // Without a map the columns are the same.
  std::vector<int> rowIdx3(7, -9);
  ASSERT_EQ(molecule_transpose_lengths(4, 5, m.beg.data(), m.len.data(), m.idx.data(),
                                       rowBeg.data(), rowIdx3.data(), nullptr),
            0);
  EXPECT_EQ(rowIdx3, rowIdx);
}

TEST(MoleculeTranspose, BeginOnlyLayoutMatchesAndOneRowListsAllColumns) {
  // Rows 0 and 1 of a 2 x 3 matrix, then the same entries all in one row.
  const int beg[] = {0, 2, 2, 3};
  const int idx[] = {1, 0, 1};
  const double val[] = {1, 2, 3};
  int rowBeg[3];
  int rowIdx[3];
  double rowVal[3];
  // A column ends where the next begins, so column 1 is empty. Column 0 lists row 1 first, which
  // is why value 2 moves ahead of 1.
  ASSERT_EQ(molecule_transpose_csc(2, 3, beg, idx, val, rowBeg, rowIdx, rowVal), 0);
  EXPECT_EQ(std::vector<int>(rowBeg, rowBeg + 3), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(std::vector<int>(rowIdx, rowIdx + 3), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(std::vector<double>(rowVal, rowVal + 3), (std::vector<double>{2, 1, 3}));
  // Column 0 now names row 0 twice, and both entries must survive.
  const int one[] = {0, 0, 0};
  ASSERT_EQ(molecule_transpose_csc(1, 3, beg, one, val, rowBeg, rowIdx, rowVal), 0);
  EXPECT_EQ(std::vector<int>(rowBeg, rowBeg + 2), (std::vector<int>{0, 3}));
  EXPECT_EQ(std::vector<int>(rowIdx, rowIdx + 3), (std::vector<int>{0, 0, 2}));
}

TEST(MoleculeTranspose, EmptyMatrixNeedsNoOutputArraysAndNullsWriteNothing) {
  const int beg[] = {0, 0, 0};
  const int len[] = {0, 0};
  const int idx[] = {0};
  const double val[] = {0};
  int rowBeg[4] = {-9, -9, -9, -9};
  // Without entries there is nothing to store but the begins, so null column and value arrays are
  // accepted.
  EXPECT_EQ(molecule_transpose_lengths(3, 2, beg, len, idx, rowBeg, nullptr, nullptr), 0);
  EXPECT_EQ(molecule_transpose_lengths_values(3, 2, beg, len, idx, val, rowBeg, nullptr, nullptr),
            0);
  EXPECT_EQ(molecule_transpose_csc(3, 2, beg, idx, val, rowBeg, nullptr, nullptr), 0);
  EXPECT_EQ(std::vector<int>(rowBeg, rowBeg + 4), (std::vector<int>{0, 0, 0, 0}));

  // A single entry makes the output arrays required. The null map in the first two calls is
  // allowed; the other null argument causes the refusal.
  const int full_beg[] = {0, 1};
  const int full_len[] = {1};
  int col[1];
  double value[1];
  int untouched[2] = {-9, -9};
  EXPECT_EQ(molecule_transpose_lengths(1, 1, full_beg, full_len, idx, untouched, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(molecule_transpose_lengths(1, 1, full_beg, nullptr, idx, untouched, col, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(molecule_transpose_lengths_values(1, 1, full_beg, full_len, idx, nullptr, untouched,
                                              col, value),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(molecule_transpose_lengths_values(1, 1, full_beg, full_len, idx, val, untouched, col,
                                              nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(molecule_transpose_csc(1, 1, full_beg, idx, val, nullptr, col, value),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(molecule_transpose_csc(1, 1, full_beg, idx, val, untouched, nullptr, value),
            ZKERR_NULL_POINTER);
  // Five of the refused calls received this array, so the null checks must come before any begin
  // is written.
  EXPECT_EQ(untouched[0], -9);
  EXPECT_EQ(untouched[1], -9);
}

TEST(MoleculeUpperPattern, BucketsTriplesBySmallerIndexInInputOrder) {
  const int rows[] = {2, 1, 0, 1};
  const int cols[] = {0, 1, 2, 2};
  const double vals[] = {10, 20, 30, 40};
  int beg[4];
  int idx[4];
  double out[4];
  // Triples (2, 0) and (0, 2) both land in bucket 0 with index 2, unmerged, as 10 and 30. Bucket 1
  // takes (1, 1) and (1, 2); bucket 2 stays empty, so its begin and end are both 4.
  molecule_upper_pattern(3, 4, rows, cols, vals, beg, idx, out);
  EXPECT_EQ(std::vector<int>(beg, beg + 4), (std::vector<int>{0, 2, 4, 4}));
  EXPECT_EQ(std::vector<int>(idx, idx + 4), (std::vector<int>{2, 2, 1, 2}));
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{10, 30, 20, 40}));
}

}  // namespace
