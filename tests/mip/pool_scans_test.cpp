// The pool scans before separation on a tiny model with hand-made pool cuts: which clique cuts
// are listed for the GUB cover separator and when the list is left as it was, and which binding
// pool cut becomes the mark of a variable-bounded column (length, score, the link through the
// complement or through the branching link, and the cuts that never mark anything).
#include "mip/cuts/pool_scans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "model/cut_pool.h"
#include "tests/mip_aid/tiny_mip.h"

namespace {

// Columns x0 .. x3 continuous in [0, 10], y4 .. y7 binary, x8 .. x11 continuous in [0, 10];
// one row that ties nothing.
constexpr int kCols = 12;

DenseLp the_columns() {
  return DenseLp{{std::vector<double>(kCols, 1)},
                 "L",
                 {100},
                 std::vector<double>(kCols, 0),
                 std::vector<double>(kCols, 0),
                 {10, 10, 10, 10, 1, 1, 1, 1, 10, 10, 10, 10},
                 1,
                 "CCCCBBBBCCCC"};
}

struct PoolCut {
  std::vector<int> cols;
  std::vector<double> coefs;
  char sense;
  double rhs;
  uint8_t type = kCutTypeFlow;
  uint8_t flags = 0;
  bool active = true;
};

struct ScanFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> lower, upper;
  std::vector<int> vub_link, col_list;

  void build(const std::vector<PoolCut> &cuts) {
    ASSERT_EQ(mip.build(the_columns()), 0);
    lower = mip.lower(), upper = mip.upper();
    ws.lower = lower.data(), ws.upper = upper.data();
    vub_link.assign(mip.cols() + mip.rows(), 0);
    col_list.assign(mip.cols(), 0);
    ws.vub_link = vub_link.data();
    ws.col_list = col_list.data();
    mip.ctx.branch.col_partner.assign(mip.cols(), 0);
    for (int k = 0; k < static_cast<int>(cuts.size()); ++k) {
      const PoolCut &c = cuts[k];
      const int begin[] = {0, static_cast<int>(c.cols.size())};
      ASSERT_EQ(cutpool_add_cuts(mip.model, 1, nullptr, &c.sense, begin, c.coefs.data(),
                                 c.cols.data(), &c.rhs, 0),
                0);
      cutpool_set_types(mip.model, 1, &k, &c.type);
      if (c.flags) cutpool_set_flags(mip.model, 1, &k, &c.flags);
      if (!c.active) cutpool_deactivate_cuts(mip.model, 1, &k);
    }
  }
  // The marks at x with every pool cut binding unless `slack` says otherwise.
  std::vector<int> marks(const std::vector<double> &x, double slack = 0) {
    int count = 0;
    cutpool_get_status(mip.model, &count, nullptr);
    std::vector<double> slacks(mip.rows() + count, slack);
    std::vector<int> length(mip.cols()), cut(mip.cols());
    std::vector<double> score(mip.cols());
    divbandb_mark_pool_binaries(&mip.ctx, &ws, x.data(), slacks.data(), length.data(), score.data(),
                                cut.data());
    EXPECT_EQ(col_list, std::vector<int>(mip.cols(), 0));
    return ws.pool_binary_marks;
  }
  void collect(uint32_t clique_cuts) {
    CutStatistics stats;
    stats.clique_cuts = clique_cuts;
    std::vector<int> scratch(10);
    divbandb_collect_clique_cuts(&mip.ctx, &ws, &stats, scratch.data());
  }
};

// The point: x0 = 5 at its bound 10 y4 with y4 = 0.5.
const std::vector<double> kPoint = {5, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1};

std::vector<int> mark_of_x0(int value) {
  std::vector<int> m(kCols, 0);
  m[0] = value;
  return m;
}

// x0 <= 10 y4. Of two binding flow cuts through x0 and y4 the shorter wins, of two of one length
// the one of smaller score (rho, less the binary's coefficient for a complemented link); the
// mark is negative because x0's bound is tight at the point, positive when it is not.
TEST(PoolScans, TheShortestBindingCutOfSmallestScoreMarksTheColumn) {
  const struct {
    const char *name;
    std::vector<PoolCut> cuts;
    int vub;
    std::vector<double> x;
    int mark;
  } cases[] = {
      {"shorter wins",
       {{{0, 1, 2, 4}, {1, 1, 1, -5}, 'L', 0}, {{0, 1, 4}, {1, 1, -5}, 'L', 0}},
       5,
       kPoint,
       -2},
      {"smaller score wins",
       {{{0, 1, 4}, {1, 1, -5}, 'L', 2}, {{0, 2, 4}, {1, 1, -5}, 'L', 1}},
       5,
       kPoint,
       -2},
      {"first of equal ones",
       {{{0, 1, 4}, {1, 1, -5}, 'L', 1}, {{0, 2, 4}, {1, 1, -5}, 'L', 1}},
       5,
       kPoint,
       -1},
      {"G reading", {{{0, 1, 4}, {-1, -1, 5}, 'G', 0}}, 5, kPoint, -1},
      {"loose bound",
       {{{0, 1, 4}, {1, 1, -5}, 'L', 0}},
       5,
       {2, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1},
       1},
      {"complemented link", {{{0, 1, 4}, {1, 1, 5}, 'L', 5}}, kCols + 4 + 1, kPoint, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ScanFixture f;
    f.build(c.cuts);
    f.vub_link[0] = c.vub;
    f.mip.ctx.branch.col_partner[0] = c.vub;
    EXPECT_EQ(f.marks(c.x), mark_of_x0(c.mark));
  }
}

// When the column's own link names a binary outside the cut, the context's branching link is
// tried: x0's variable-bound binary is y5, its branching link y4 lies in the cut.
TEST(PoolScans, TheBranchingLinkIsTriedWhenTheBoundsLinkDoesNotQualify) {
  ScanFixture f;
  f.build({{{0, 1, 4}, {1, 1, -5}, 'L', 0}});
  f.vub_link[0] = 5 + 1;
  f.mip.ctx.branch.col_partner[0] = 4 + 1;
  std::vector<double> x = kPoint;
  x[5] = 0.5;
  EXPECT_EQ(f.marks(x), mark_of_x0(-1));
  f.mip.ctx.branch.col_partner[0] = 0;
  EXPECT_EQ(f.marks(x), std::vector<int>(kCols, 0));
}

// A cut of 11 entries, of type 1, inactive, an equation, not binding, or without a binary never
// marks anything; without branching links nothing is written at all.
TEST(PoolScans, CutsThatAreNotSmallBindingFlowCutsMarkNothing) {
  PoolCut eleven{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, std::vector<double>(11, 1), 'L', 100};
  eleven.coefs[4] = -5;
  const struct {
    const char *name;
    PoolCut cut;
    double slack;
  } cases[] = {
      {"long", eleven, 0},
      {"clique type", {{0, 1, 4}, {1, 1, -5}, 'L', 0, kCutTypeClique}, 0},
      {"inactive", {{0, 1, 4}, {1, 1, -5}, 'L', 0, kCutTypeFlow, 0, false}, 0},
      {"equation", {{0, 1, 4}, {1, 1, -5}, 'E', 0}, 0},
      {"not binding", {{0, 1, 4}, {1, 1, -5}, 'L', 0}, 0.1},
      {"no binary", {{0, 1, 2}, {1, 1, -5}, 'L', 0}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ScanFixture f;
    f.build({c.cut});
    f.vub_link[0] = 5;
    f.mip.ctx.branch.col_partner[0] = 5;
    const auto marks = f.marks(kPoint, c.slack);
    EXPECT_TRUE(marks.empty() || marks == std::vector<int>(kCols, 0));
  }
  ScanFixture f;
  f.build({{{0, 1, 4}, {1, 1, -5}, 'L', 0}});
  f.vub_link[0] = 5;
  f.mip.ctx.branch.col_partner.clear();
  f.ws.pool_binary_marks.assign(kCols, 3);
  EXPECT_EQ(f.marks(kPoint), std::vector<int>(kCols, 3));
}

// The pool holds a clique 'L' cut, a clique equation, a local clique cut and a flow cut: only
// the first is listed, with its length. Without any clique cut added in the solve so far, or
// when no cut qualifies, the list from an earlier call stays.
TEST(PoolScans, TheCliqueListHoldsTheGlobalCliqueInequalitiesOfThePool) {
  const uint8_t local = kCutFlagClique | kCutFlagLocal | kCutFlagExcluded;
  ScanFixture f;
  f.build({{{4, 5, 6}, {1, 1, 1}, 'L', 1, kCutTypeClique, kCutFlagClique},
           {{5, 6}, {1, 1}, 'E', 1, kCutTypeClique, kCutFlagClique},
           {{4, 7}, {1, 1}, 'L', 1, kCutTypeClique, local},
           {{0, 4}, {1, -10}, 'L', 0}});
  f.ws.clique_cuts = {9};
  f.collect(0);
  EXPECT_EQ(f.ws.clique_cuts, std::vector<int>{9});
  f.collect(1);
  EXPECT_EQ(f.ws.clique_cuts, std::vector<int>{0});
  EXPECT_EQ(f.ws.clique_cut_nnz, 3u);

  ScanFixture g;
  g.build({{{5, 6}, {1, 1}, 'E', 1, kCutTypeClique, kCutFlagClique}});
  g.ws.clique_cuts = {7, 8};
  g.collect(2);
  EXPECT_EQ(g.ws.clique_cuts, (std::vector<int>{7, 8}));
}

}  // namespace
