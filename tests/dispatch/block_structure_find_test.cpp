// Block-structure detection: matrices built from known blocks with linking rows or columns must
// give back those blocks (up to their numbering), also after their rows and columns are shuffled.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/lp_fixture.h"

namespace {

using Entry = std::pair<int, int>;  // (row, column)

constexpr int kBlocks = 4;
constexpr int kBlockRows = 3;
constexpr int kBlockCols = 4;

// Four blocks of 3 rows and 4 columns (each row touches 2 or 3 of its block's columns, the block
// connected), then `linking` rows touching two columns of every block.
std::vector<Entry> blocks_with_linking_rows(int linking) {
  std::vector<Entry> e;
  for (int b = 0; b < kBlocks; ++b) {
    const int r = b * kBlockRows, c = b * kBlockCols;
    for (Entry x : {Entry{0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 0}})
      e.push_back({r + x.first, c + x.second});
  }
  for (int l = 0; l < linking; ++l)
    for (int b = 0; b < kBlocks; ++b) {
      e.push_back({kBlocks * kBlockRows + l, b * kBlockCols + l});
      e.push_back({kBlocks * kBlockRows + l, b * kBlockCols + 2});
    }
  return e;
}

std::vector<Entry> transposed(std::vector<Entry> e) {
  for (Entry &x : e) std::swap(x.first, x.second);
  return e;
}

LpData lp_of(const std::vector<Entry> &entries, int m, int n) {
  LpData lp;
  lp.m = m;
  lp.n = n;
  lp.costs.assign(n, 1.0);
  lp.rhs.assign(m, 1.0);
  lp.types.assign(m, 'L');
  std::vector<Entry> by_col = entries;
  std::sort(by_col.begin(), by_col.end(), [](Entry a, Entry b) {
    return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first);
  });
  lp.begins.assign(n + 1, 0);
  for (Entry x : by_col) {
    ++lp.begins[x.second + 1];
    lp.rows.push_back(x.first);
    lp.values.push_back(1.0);
  }
  std::partial_sum(lp.begins.begin(), lp.begins.end(), lp.begins.begin());
  return lp;
}

struct Found {
  int blocks = 0;
  int type = 0;
  std::vector<int> row_block, col_block;
};

struct BlockFindTest : ModelFixture {
  Found find(const std::vector<Entry> &entries, int m, int n, int asked, int type) {
    EXPECT_EQ(lp_of(entries, m, n).load(model), 0);
    Found f;
    f.row_block.resize(m);
    f.col_block.resize(n);
    EXPECT_EQ(ZKfindBlockStructure(model, asked, type), 0);
    EXPECT_EQ(
        ZKgetBlockStructure(model, &f.blocks, f.row_block.data(), f.col_block.data(), &f.type), 0);
    return f;
  }
};

// Rows of block b are b*3 .. b*3+2 and its columns b*4 .. b*4+3: each block must carry one
// number of its own, from 1 up.
void expect_original_blocks(const std::vector<int> &row_block, const std::vector<int> &col_block) {
  std::vector<int> seen;
  for (int b = 0; b < kBlocks; ++b) {
    const int id = row_block[b * kBlockRows];
    EXPECT_GE(id, 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0) << "block " << b;
    seen.push_back(id);
    for (int r = 0; r < kBlockRows; ++r) EXPECT_EQ(row_block[b * kBlockRows + r], id);
    for (int c = 0; c < kBlockCols; ++c) EXPECT_EQ(col_block[b * kBlockCols + c], id);
  }
}

TEST_F(BlockFindTest, FourBlocksAndTwoLinkingRows) {
  const int m = kBlocks * kBlockRows + 2, n = kBlocks * kBlockCols;
  Found f = find(blocks_with_linking_rows(2), m, n, 0, 4);
  EXPECT_EQ(f.blocks, kBlocks + 1);  // block 0 counted
  EXPECT_EQ(f.type, 4);
  EXPECT_EQ(f.row_block[m - 2], 0);
  EXPECT_EQ(f.row_block[m - 1], 0);
  expect_original_blocks(f.row_block, f.col_block);
  EXPECT_EQ(f.row_block[0], 1);  // numbered in the order of their first row
}

TEST_F(BlockFindTest, APermutedCopyGivesTheSameBlocks) {
  const int m = kBlocks * kBlockRows + 2, n = kBlocks * kBlockCols;
  std::vector<int> row_perm(m), col_perm(n);
  std::iota(row_perm.begin(), row_perm.end(), 0);
  std::iota(col_perm.begin(), col_perm.end(), 0);
  std::mt19937 rng(20240611u);
  std::shuffle(row_perm.begin(), row_perm.end(), rng);
  std::shuffle(col_perm.begin(), col_perm.end(), rng);
  std::vector<Entry> entries = blocks_with_linking_rows(2);
  for (Entry &x : entries) x = {row_perm[x.first], col_perm[x.second]};
  Found f = find(entries, m, n, 0, 4);
  EXPECT_EQ(f.blocks, kBlocks + 1);
  std::vector<int> row_block(m), col_block(n);  // back in the original order
  for (int i = 0; i < m; ++i) row_block[i] = f.row_block[row_perm[i]];
  for (int j = 0; j < n; ++j) col_block[j] = f.col_block[col_perm[j]];
  EXPECT_EQ(row_block[m - 2], 0);
  EXPECT_EQ(row_block[m - 1], 0);
  expect_original_blocks(row_block, col_block);
}

TEST_F(BlockFindTest, ARowAndColumnPermutedCopyGivesTheSameBlocks) {
  const int m = kBlocks * kBlockRows + 2, n = kBlocks * kBlockCols;
  ASSERT_EQ(lp_of(blocks_with_linking_rows(2), m, n).load(model), 0);
  // Reversed rows with the linking rows moved to the front; columns interleaved across blocks.
  std::vector<int> row_perm(m), col_perm(n);
  for (int i = 0; i < m; ++i) row_perm[i] = m - 1 - i;
  for (int j = 0; j < n; ++j) col_perm[j] = (j % kBlocks) * kBlockCols + j / kBlocks;
  int error = -1;
  SolverModel *copy =
      ZKcopyPermutedModel(model, 0, row_perm.data(), col_perm.data(), &error, nullptr);
  ASSERT_EQ(error, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(ZKfindBlockStructure(copy, 0, 4), 0);
  Found f;
  f.row_block.resize(m);
  f.col_block.resize(n);
  ASSERT_EQ(ZKgetBlockStructure(copy, &f.blocks, f.row_block.data(), f.col_block.data(), &f.type),
            0);
  EXPECT_EQ(ZKdeleteModel(&copy), 0);
  EXPECT_EQ(f.blocks, kBlocks + 1);
  EXPECT_EQ(f.type, 4);
  // The copy's row i is the source's row row_perm[i], its column j the source's col_perm[j].
  std::vector<int> row_block(m), col_block(n);
  for (int i = 0; i < m; ++i) row_block[row_perm[i]] = f.row_block[i];
  for (int j = 0; j < n; ++j) col_block[col_perm[j]] = f.col_block[j];
  EXPECT_EQ(row_block[m - 2], 0);
  EXPECT_EQ(row_block[m - 1], 0);
  expect_original_blocks(row_block, col_block);
  EXPECT_EQ(f.row_block[2], 1);  // the copy's first row of a block, after the linking rows
}

TEST_F(BlockFindTest, TheFirstStageOfATwoStageModelIsBlockZero) {
  // Row 0 and columns 0-1 form the first stage; each of three scenarios has two rows on the
  // first-stage columns and two columns of its own.
  std::vector<Entry> e = {{0, 0}, {0, 1}};
  for (int s = 0; s < 3; ++s) {
    const int r = 1 + 2 * s, c = 2 + 2 * s;
    for (Entry x : {Entry{r, 0}, {r, c}, {r, c + 1}, {r + 1, 1}, {r + 1, c + 1}}) e.push_back(x);
  }
  Found f = find(e, 7, 8, 0, 6);
  EXPECT_EQ(f.blocks, 4);
  EXPECT_EQ(f.type, 6);
  EXPECT_EQ(f.row_block, (std::vector<int>{0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(f.col_block, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
}

TEST_F(BlockFindTest, AtMostHalfOfTheRowsAreLinking) {
  // Four one-row blocks joined by two linking rows (a third of the rows) are found; joined by
  // five (more than half of the rows), the matrix is one block.
  for (int linking : {2, 5}) {
    SCOPED_TRACE(linking);
    std::vector<Entry> e = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    for (int l = 4; l < 4 + linking; ++l)
      for (int j = 0; j < 4; ++j) e.push_back({l, j});
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    Found f = find(e, 4 + linking, 4, 0, 4);
    if (linking == 2) {
      EXPECT_EQ(f.blocks, 5);
      EXPECT_EQ(f.row_block, (std::vector<int>{1, 2, 3, 4, 0, 0}));
    } else {
      EXPECT_EQ(f.blocks, 2);
      EXPECT_EQ(f.row_block, (std::vector<int>(9, 1)));
    }
  }
}

TEST_F(BlockFindTest, LinkingColumnsGoToBlockZero) {
  // The transpose: four blocks of 4 rows and 3 columns joined by two linking columns.
  const int m = kBlocks * kBlockCols, n = kBlocks * kBlockRows + 2;
  for (int type : {3, 6}) {
    SCOPED_TRACE(type);
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    Found f = find(transposed(blocks_with_linking_rows(2)), m, n, 0, type);
    EXPECT_EQ(f.blocks, kBlocks + 1);
    EXPECT_EQ(f.type, type);
    EXPECT_EQ(f.col_block[n - 2], 0);
    EXPECT_EQ(f.col_block[n - 1], 0);
    expect_original_blocks(f.col_block, f.row_block);
  }
}

TEST_F(BlockFindTest, IndependentBlocksAreFoundWithoutLinking) {
  const int m = kBlocks * kBlockRows, n = kBlocks * kBlockCols;
  Found f = find(blocks_with_linking_rows(0), m, n, 0, 2);
  EXPECT_EQ(f.blocks, kBlocks + 1);
  expect_original_blocks(f.row_block, f.col_block);
}

TEST_F(BlockFindTest, LinkingRowsJoinEverythingForIndependentBlocks) {
  const int m = kBlocks * kBlockRows + 2, n = kBlocks * kBlockCols;
  Found f = find(blocks_with_linking_rows(2), m, n, 0, 2);
  EXPECT_EQ(f.blocks, 2);
  EXPECT_TRUE(std::all_of(f.row_block.begin(), f.row_block.end(), [](int b) { return b == 1; }));
}

TEST_F(BlockFindTest, MoreBlocksThanAskedForAreMerged) {
  const int m = kBlocks * kBlockRows + 2, n = kBlocks * kBlockCols;
  Found f = find(blocks_with_linking_rows(2), m, n, 2, 4);
  EXPECT_EQ(f.blocks, 3);
  EXPECT_EQ(f.row_block[m - 1], 0);
  for (int b = 0; b < kBlocks; ++b) {
    const int id = f.row_block[b * kBlockRows];
    EXPECT_TRUE(id == 1 || id == 2);
    for (int c = 0; c < kBlockCols; ++c) EXPECT_EQ(f.col_block[b * kBlockCols + c], id);
  }
  EXPECT_EQ(std::count(f.row_block.begin(), f.row_block.end(), 1), 2 * kBlockRows);
}

TEST_F(BlockFindTest, EmptyRowsAndColumnsGoToBlockZero) {
  // Block 1: rows 0-1, columns 0-1; row 2 and column 2 hold no entry.
  Found f = find({{0, 0}, {1, 0}, {1, 1}}, 3, 3, 0, 2);
  EXPECT_EQ(f.blocks, 2);
  EXPECT_EQ(f.row_block, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(f.col_block, (std::vector<int>{1, 1, 0}));
}

TEST_F(BlockFindTest, Errors) {
  EXPECT_EQ(ZKfindBlockStructure(nullptr, 0, 2), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKfindBlockStructure(model, 0, 2), ZKERR_INFO_NOT_AVAILABLE);  // no data
  ASSERT_EQ(small_lp().load(model), 0);
  for (int type : {0, 1, 5, 7, -1})
    EXPECT_EQ(ZKfindBlockStructure(model, 0, type), ZKERR_BAD_DECOMPOSITION_TYPE) << type;
}

}  // namespace
