// The row variant separator: a row that gives the row cut methods nothing as it stands, while
// its form with the variable upper bound substituted gives a violated rounding cut; the inputs
// come back unchanged; and the cuts of the variants of random flow rows at random points hold at
// every feasible point (the enumeration oracle).
#include "mip/cuts/row_variant_cuts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mip/cuts/row_cut_methods.h"
#include "mip/context/separation_workspace.h"
#include "tests/mip/flow_cover_fixture.h"

namespace {

constexpr int kRoundingBits = kRowCutBitGomory | kRowCutBitCoefficient | kRowCutBitMir;

// The buffers of the methods and the call's own form of the row, for rows of up to `room`
// entries.
struct VariantBuffers {
  std::vector<double> cut, ranges, work, form_coefs, best_coefs;
  std::vector<int> ints, form_cols, positions, best_cols;
  RowCutBuffers buffers;
  CutCandidate best;

  VariantBuffers(int room, int n)
      : cut(room),
        ranges(2 * room + 40),
        work(8 * room + 200),
        form_coefs(room),
        best_coefs(room + n + 1),
        ints(4 * room + 60),
        form_cols(room),
        positions(n),
        best_cols(room + n + 1) {
    buffers.cut = cut.data();
    buffers.ranges = ranges.data();
    buffers.room = static_cast<int>(ranges.size());
    buffers.work = work.data();
    buffers.work_room = static_cast<int>(work.size());
    buffers.ints = ints.data();
    buffers.int_room = static_cast<int>(ints.size());
    best.cols = best_cols.data();
    best.coefs = best_coefs.data();
    clear();
  }
  void clear() {
    best.sense = 0;
    best.score = 0;
    best.nnz = 0;
    best.bound_count = 0;
    std::memset(best.tag, 0, sizeof best.tag);
  }
  RowVariantCall call(FlowCutCall *fc, std::vector<double> *x, int bits) {
    RowVariantCall c;
    c.ctx = &fc->mip.ctx;
    c.ws = &fc->ws;
    c.x = x->data();
    c.lower = fc->lower.data();
    c.buffers = &buffers;
    c.cols = form_cols.data();
    c.coefs = form_coefs.data();
    c.positions = positions.data();
    c.bits = bits;
    c.min_score = 1e-3;
    c.record = &best;
    fc->ws.bound_record = &best;
    return c;
  }
  OracleCut stored() const {
    return {std::vector<int>(best.cols, best.cols + best.nnz),
            std::vector<double>(best.coefs, best.coefs + best.nnz), best.sense < 0 ? 'G' : 'L',
            best.rhs};
  }
};

TEST(RowVariantCuts, VariableUpperBoundFormGivesTheCut) {
  // z - x <= 0.5 with z integer in [0, 2] and x <= 2 y: as it stands its rounding z - 2 x <= 0
  // holds at z = 1, x = 0.5, y = 0.25; with -x >= -2 y substituted, z - 2 y <= 0.5 rounds to
  // z - 2 y <= 0, which the point breaks by 0.5.
  FlowCutCall fc;
  fc.load({{{'I', 1, 2}, {'F', -1, 2}}, 'L', 0.5});
  std::vector<double> x = {1, 0.5, 0.25};
  const std::vector<int> cols = {0, 1};
  const std::vector<double> coefs = {1, -1};
  VariantBuffers b(8, 3);
  RowVariantCall call = b.call(&fc, &x, kRoundingBits);
  const std::vector<double> x_before = x;
  EXPECT_EQ(divbandb_row_variant_cuts(call, 1, 0, 2, cols.data(), coefs.data(), 0.5, 0), 1);
  EXPECT_EQ(x, x_before);
  const OracleCut cut = b.stored();
  EXPECT_GT(oracle_violation(cut, x), 0.25);
  EXPECT_TRUE(oracle_check_cut(fc.model.lp(), cut, fc.lower, fc.upper).valid);
  // The plain row alone gives no violated cut.
  b.clear();
  divbandb_row_cut_methods(1, const_cast<double *>(coefs.data()), x.data(), nullptr, 0.5, 2,
                           cols.data(), fc.lower.data(), fc.upper.data(), &b.buffers, kRoundingBits,
                           1e-3, 1e-6, 3, &fc.mip.ctx, &b.best, 0, 0, -1, &fc.ws);
  EXPECT_FALSE(b.best.sense != 0 && b.best.score > 1e-3);
}

TEST(RowVariantCuts, CutsOfRandomFlowRowsHoldAtEveryFeasiblePoint) {
  int cuts = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 gen(seed);
    const FlowRowModel row = flow_fuzz::random_row(&gen);
    FlowCutCall fc;
    fc.load(row);
    const std::vector<int> cols = fc.row_cols();
    const std::vector<double> coefs = fc.row_coefs();
    const int n = fc.mip.cols();
    std::vector<OracleCut> found;
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<double> x = flow_fuzz::random_point(row, &gen);
      VariantBuffers b(static_cast<int>(cols.size()) + n, n);
      RowVariantCall call = b.call(&fc, &x, kRoundingBits | kRowCutBitCoefficient);
      const int sense = row.type == 'G' ? -1 : 1;
      if (divbandb_row_variant_cuts(call, sense, row.type == 'E', static_cast<int>(cols.size()),
                                    cols.data(), coefs.data(), row.rhs, trial % 2) == 1)
        found.push_back(b.stored());
    }
    if (found.empty()) continue;
    cuts += static_cast<int>(found.size());
    const std::vector<OracleVerdict> v = oracle_check_cuts(row.lp(), found, fc.lower, fc.upper);
    for (size_t c = 0; c < v.size(); ++c) {
      EXPECT_EQ(v[c].error, "") << seed;
      EXPECT_TRUE(v[c].valid) << "seed " << seed << ": "
                              << flow_fuzz::describe(row, found[c], v[c]);
    }
  }
  EXPECT_GT(cuts, 30);
}

}  // namespace
