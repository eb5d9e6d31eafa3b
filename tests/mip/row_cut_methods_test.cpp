// The row cut methods on rows worked out by hand (which methods the bits and the row's kind let
// run, the refusals, a complemented column coming back in its own variable) and a fuzz: every
// cut they store holds for every feasible point of its row, checked by enumeration, and the
// coefficients, the point and the lower bounds come back as they went in, for rows of random
// MIPs over shifted, fixed and upper-bounded-only columns, as inequalities and as equations with
// their slack.
#include "mip/cuts/row_cut_methods.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/knapsack_cover_items.h"
#include "tests/mip/row_method_fuzz.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr int kAllBits = kRowCutBitCovers | kRowCutBitLattice | kRowCutBitGomory |
                         kRowCutBitCoefficient | kRowCutBitGcd | kRowCutBitMir;

// One row of a fixture model handed to the methods, with every buffer they need.
struct MethodsCall {
  TinyMip mip;
  SeparationWorkspace ws;
  CutWorkBuffer cover;
  std::vector<double> lower, upper, x;
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
  int sense = 1;
  std::vector<double> cut, ranges, work, best_coefs;
  std::vector<int> ints, best_cols;
  CutCandidate best;
  RowCutBuffers buffers;

  ~MethodsCall() {
    divbandb_sepwork_free(&ws);
    cutgen_workbuf_free(&cover);
  }
  // Loads lp and hands over its first row; columns of `unbounded_below` get the lower bound
  // -1e30 in the bounds handed over.
  void load(const DenseLp &lp, const std::vector<bool> &unbounded_below = {}) {
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    ASSERT_EQ(cutgen_workbuf_init(&cover, 20000, 20000), 1);
    lower = lp.lower;
    upper = lp.upper;
    for (size_t j = 0; j < unbounded_below.size(); ++j) {
      if (unbounded_below[j]) lower[j] = -1e30;
    }
    ws.lower = lower.data();
    ws.upper = upper.data();
    cols.clear(), coefs.clear();
    for (size_t j = 0; j < lp.costs.size(); ++j) {
      if (lp.a[0][j] == 0) continue;
      cols.push_back(static_cast<int>(j));
      coefs.push_back(lp.a[0][j]);
    }
    rhs = lp.rhs[0];
    sense = lp.types[0] == 'L' ? 1 : -1;
    const size_t n = cols.size();
    cut.assign(n, 0), ranges.assign(2 * n + 40, 0), work.assign(8 * n + 200, 0);
    ints.assign(4 * n + 60, 0), best_cols.assign(n + 1, 0), best_coefs.assign(n + 1, 0);
    best.cols = best_cols.data();
    best.coefs = best_coefs.data();
    ws.bound_record = &best;
    buffers.cut = cut.data();
    buffers.ranges = ranges.data();
    buffers.room = static_cast<int>(ranges.size());
    buffers.work = work.data();
    buffers.work_room = static_cast<int>(work.size());
    buffers.ints = ints.data();
    buffers.int_room = static_cast<int>(ints.size());
    buffers.cover = &cover;
  }
  int run(int flags, int kind, int stop_after_rounding) {
    best.sense = 0;
    best.score = 0;
    best.bound_count = 0;
    std::memset(best.tag, 0, sizeof best.tag);
    return divbandb_row_cut_methods(sense, coefs.data(), x.data(), nullptr, rhs,
                                    static_cast<int>(cols.size()), cols.data(), lower.data(),
                                    upper.data(), &buffers, flags, 1e-4, 1e-6, -1, &mip.ctx, &best,
                                    kind, stop_after_rounding, 0, &ws);
  }
  OracleCut stored() const {
    OracleCut c;
    c.cols.assign(best.cols, best.cols + best.nnz);
    c.coefs.assign(best.coefs, best.coefs + best.nnz);
    c.sense = best.sense < 0 ? 'G' : 'L';
    c.rhs = best.rhs;
    return c;
  }
};

DenseLp one_row_lp(const std::string &kinds, std::vector<double> row, char type, double rhs,
                   std::vector<double> lower, std::vector<double> upper) {
  DenseLp lp;
  lp.var_types = kinds;
  lp.lower = std::move(lower);
  lp.upper = std::move(upper);
  lp.costs.assign(kinds.size(), 0);
  lp.a = {std::move(row)};
  lp.types = std::string(1, type);
  lp.rhs = {rhs};
  return lp;
}

// The covers go straight to the pool under kRowCutBitDirectCovers with a way there: 3 y1 + 3 y2
// + 3 y3 <= 7 at (0.9, 0.9, 0.5) stores y1 + y2 + y3 <= 2 at once (counted, tagged "COV") and
// leaves the record to the lifted cover cut of bit 0x8; the pool's limit reached stores nothing;
// without the bit or without the way the cover goes to the record.
TEST(RowCutMethods, DirectCoversGoStraightToThePool) {
  const DenseLp lp = one_row_lp("BBB", {3, 3, 3}, 'L', 7, {0, 0, 0}, {1, 1, 1});
  const struct {
    const char *name;
    int flags, limit;
    bool way;
    int stored;
    bool in_record;
  } cases[] = {
      {"direct", kRowCutBitCovers | kRowCutBitDirectCovers, 10, true, 1, false},
      {"pool limit reached", kRowCutBitCovers | kRowCutBitDirectCovers, 0, true, 0, false},
      {"bit off", kRowCutBitCovers, 10, true, 0, true},
      {"no way to the pool", kRowCutBitCovers | kRowCutBitDirectCovers, 10, false, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MethodsCall m;
    m.load(lp);
    m.x = {0.9, 0.9, 0.5};
    int added = 0;
    CutStatistics stats;
    const CoverDirectAdd direct{&added, c.limit, &stats};
    m.buffers.direct_covers = c.way ? &direct : nullptr;
    m.run(c.flags, 0, 0);
    EXPECT_EQ(added, c.stored);
    EXPECT_EQ(stats.cover_cuts, static_cast<unsigned>(c.stored));
    EXPECT_EQ(std::string(m.best.tag), c.in_record ? "COV" : "LIFT");
    const std::vector<OracleCut> pool = oracle_pool_cuts(m.mip.model);
    ASSERT_EQ(pool.size(), static_cast<size_t>(c.stored));
    if (c.stored) {
      EXPECT_NEAR(oracle_violation(pool[0], m.x), 0.3, 1e-9);
      EXPECT_DOUBLE_EQ(pool[0].rhs, 2);
    }
    EXPECT_EQ(oracle_check_pool(m.mip, m.lower, m.upper), "");
  }
}

TEST(RowCutMethods, BitsAndKindChooseTheMethods) {
  // 3 y1 + 3 y2 + 3 y3 <= 5 over binaries at (0.6, 0.6, 0.6).
  const DenseLp lp = one_row_lp("BBB", {3, 3, 3}, 'L', 5, {0, 0, 0}, {1, 1, 1});
  const struct {
    const char *name;
    int flags, kind;
    const char *tag;  // "" nothing stored
  } table[] = {
      {"lifted cover with bit 0x8 alone", kRowCutBitCovers, 0, "LIFT"},
      {"no lifted cover without bit 0x8", kRowCutBitGcd, 0, "GCDC"},
      {"lattice bit alone on an ordinary row", kRowCutBitLattice, 0, ""},
      {"lattice bit alone on a derived row", kRowCutBitLattice, 1, ""},
      {"rounding of an ordinary row needs a row of other origin", kRowCutBitMir, 0, ""},
  };
  for (const auto &c : table) {
    MethodsCall call;
    call.load(lp);
    call.buffers.cover = nullptr;  // the knapsack covers of bit 0x8 have tests of their own
    call.x = {0.6, 0.6, 0.6};
    const int result = call.run(c.flags, c.kind, 0);
    EXPECT_EQ(result, c.tag[0] ? 1 : 0) << c.name;
    EXPECT_STREQ(call.best.tag, c.tag) << c.name;
  }
}

TEST(RowCutMethods, StopAfterRoundingSkipsTheDivisorCut) {
  // 4 y1 + y2 + z >= 7 at (1.1, 0.8, 0.3): the rounding and the divisor cut both cut it off, the
  // divisor cut by more.
  const DenseLp lp = one_row_lp("IIC", {4, 1, 1}, 'G', 7, {0, 0, 0}, {3, 3, 3});
  for (int stop = 0; stop < 2; ++stop) {
    MethodsCall call;
    call.load(lp);
    call.x = {1.1, 0.8, 0.3};
    ASSERT_EQ(call.run(kRowCutBitGcd, 0, stop), 1);
    const double gcd_score = call.best.score;
    ASSERT_EQ(call.run(kRowCutBitGomory, 0, stop), 1);
    ASSERT_GT(gcd_score, call.best.score);
    EXPECT_EQ(call.run(kRowCutBitGomory | kRowCutBitGcd, 0, stop), 1);
    EXPECT_STREQ(call.best.tag, stop ? "GMRY" : "GCDC") << stop;
  }
}

TEST(RowCutMethods, RowsGivingNoCut) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    std::vector<bool> unbounded_below;
  } table[] = {
      {"continuous row without a switched column",
       one_row_lp("CC", {1, 1}, 'L', 1.5, {0, 0}, {1, 1}),
       {0.8, 0.9},
       {}},
      {"column free on both sides",
       one_row_lp("IC", {2, 1}, 'L', 3, {0, -1e30}, {3, 1e30}),
       {1.5, 0},
       {}},
      {"unit integer row with a huge right-hand side",
       one_row_lp("II", {1, 1}, 'L', 2e8 + 0.5, {0, 0}, {3e8, 3e8}),
       {1e8 + 0.25, 1e8},
       {}},
  };
  for (const auto &c : table) {
    MethodsCall call;
    call.load(c.lp, c.unbounded_below);
    call.x = c.x;
    const std::vector<double> coefs = call.coefs, x = call.x, lower = call.lower;
    EXPECT_EQ(call.run(kAllBits, 1, 0), 0) << c.name;
    EXPECT_EQ(call.best.sense, 0) << c.name;
    EXPECT_EQ(call.coefs, coefs) << c.name;
    EXPECT_EQ(call.x, x) << c.name;
    EXPECT_EQ(call.lower, lower) << c.name;
  }
  // A row longer than the room.
  MethodsCall call;
  call.load(one_row_lp("II", {2, 4}, 'G', 3, {0, 0}, {3, 3}));
  call.x = {0.25, 0.5};
  call.buffers.room = 1;
  EXPECT_EQ(call.run(kRowCutBitGcd, 0, 0), 0);
}

TEST(RowCutMethods, ComplementedColumnComesBackInItsOwnVariable) {
  // 2 y1 - 2 y2 >= 1 with y2 in [-1e30, 2] handed over: y2' = 2 - y2 >= 0, 2 y1 + 2 y2' >= 5;
  // the divisor cut 2 y1 + 2 y2' >= 6 is 2 y1 - 2 y2 >= 2 over y2.
  MethodsCall call;
  call.load(one_row_lp("II", {2, -2}, 'G', 1, {0, -3}, {3, 2}), {false, true});
  call.x = {1.25, 0.5};
  const std::vector<double> coefs = call.coefs, x = call.x, lower = call.lower;
  ASSERT_EQ(call.run(kRowCutBitGcd, 0, 0), 1);
  EXPECT_EQ(call.coefs, coefs);
  EXPECT_EQ(call.x, x);
  EXPECT_EQ(call.lower, lower);
  EXPECT_EQ(call.best.sense, -1);
  EXPECT_STREQ(call.best.tag, "GCDC");
  EXPECT_NEAR(call.best.coefs[0], 2, 1e-12);
  EXPECT_NEAR(call.best.coefs[1], -2, 1e-12);
  EXPECT_NEAR(call.best.rhs, 2, 1e-12);
}

TEST(RowCutMethods, SetPackingGroupsNeedTheirBitAndEveryColumn) {
  MethodsCall call;
  call.load(one_row_lp("BBC", {1, 1, 1}, 'L', 1, {0, 0, 0}, {1, 1, 1}));
  const std::vector<int> groups = {1, -1, 0};
  const struct {
    const char *name;
    std::vector<int> marks;
    int flags;
    bool handed;
  } table[] = {
      {"bit and groups", groups, kRowCutBitGubGroups, true},
      {"groups without the bit", groups, kAllBits, false},
      {"bit without groups", {}, kRowCutBitGubGroups, false},
      {"groups of fewer columns than the model's", {1, -1}, kRowCutBitGubGroups, false},
  };
  for (const auto &c : table) {
    call.mip.ctx.branch.col_pack_row = c.marks;
    const int *got = divbandb_gub_groups(&call.mip.ctx, c.flags);
    EXPECT_EQ(got != nullptr, c.handed) << c.name;
    if (got) {
      EXPECT_EQ(got, call.mip.ctx.branch.col_pack_row.data()) << c.name;
    }
  }
}

// Rows over binaries y0 .. y3 in two set-packing rows (rows 1 and 2 of the model, members
// entering as themselves or complemented) and a continuous z: the coefficient cut reads the
// groups the root marked in branch.col_pack_row only under their bit, and its cuts hold either
// way; the groups change some of them.
TEST(RowCutMethodsFuzz, SetPackingGroupsReachTheCoefficientCut) {
  int cuts = 0, changed = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 gen(seed);
    DenseLp lp =
        one_row_lp("BBBBC", {}, gen() % 2 ? 'L' : 'G', 0, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 2});
    std::vector<double> row(5);
    for (double &a : row) a = std::uniform_int_distribution<int>(-9, 9)(gen);
    lp.rhs[0] = std::uniform_int_distribution<int>(-8, 8)(gen);
    std::vector<int> marks(5, 0);
    std::vector<double> pack1(5, 0), pack2(5, 0);
    double rhs1 = 1, rhs2 = 1;
    for (int j = 0; j < 4; ++j) {
      const bool complemented = gen() % 3 == 0;
      marks[j] = (j < 2 ? 2 : 3) * (complemented ? -1 : 1);
      (j < 2 ? pack1 : pack2)[j] = complemented ? -1 : 1;
      (j < 2 ? rhs1 : rhs2) -= complemented ? 1 : 0;
    }
    lp.a = {row, pack1, pack2};
    lp.types += "LL";
    lp.rhs.push_back(rhs1);
    lp.rhs.push_back(rhs2);
    std::vector<double> x;
    for (int j = 0; j < 5; ++j) {
      const int pick = static_cast<int>(gen() % 3);
      x.push_back(pick == 0   ? 0
                  : pick == 1 ? lp.upper[j]
                              : std::uniform_real_distribution<double>(0, lp.upper[j])(gen));
    }
    MethodsCall call;
    call.load(lp);
    if (call.cols.empty()) continue;
    call.mip.ctx.branch.col_pack_row = marks;
    call.x = x;
    std::vector<OracleCut> found;
    for (const int flags : {kRowCutBitCoefficient, kRowCutBitCoefficient | kRowCutBitGubGroups}) {
      if (call.run(flags, 0, 0) == 1 && call.best.sense != 0) found.push_back(call.stored());
    }
    if (found.size() == 2 && (found[0].coefs != found[1].coefs || found[0].rhs != found[1].rhs))
      ++changed;
    if (found.empty()) continue;
    cuts += static_cast<int>(found.size());
    const std::vector<OracleVerdict> v = oracle_check_cuts(lp, found, lp.lower, lp.upper);
    for (size_t c = 0; c < found.size(); ++c) {
      ASSERT_EQ(v[c].error, "") << seed;
      EXPECT_TRUE(v[c].valid) << "seed " << seed << ": " << row_fuzz::describe(lp, found[c], v[c]);
    }
  }
  EXPECT_GT(cuts, 40);
  EXPECT_GT(changed, 3);
}

// The fuzz: every row of row_method_fuzz.h's MIPs, columns handed over with the lower bound
// -1e30 at random, all bits, each kind (rows of other origin as equations with their slack).
TEST(RowCutMethodsFuzz, StoredCutsHoldAndInputsComeBack) {
  int stored = 0, calls = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp mip = row_fuzz::shifted_mip(seed, 4, 2, &gen);
    for (int kind = 0; kind < 3; ++kind) {
      for (const DenseLp &lp : row_fuzz::rows_of(mip, kind != 0, &gen)) {
        std::vector<bool> unbounded;
        for (size_t j = 0; j < lp.costs.size(); ++j) unbounded.push_back(gen() % 4 == 0);
        MethodsCall call;
        call.load(lp, unbounded);
        if (kind != 0) call.sense = gen() % 2 ? 1 : -1;  // an equation reads either way
        std::vector<OracleCut> cuts;
        for (int t = 0; t < 3; ++t) {
          call.x.clear();
          for (size_t j = 0; j < lp.costs.size(); ++j) {
            const double v = std::uniform_real_distribution<double>(lp.lower[j], lp.upper[j])(gen);
            call.x.push_back(lp.var_types[j] != 'C' && t == 2 ? std::round(v) : v);
          }
          const std::vector<double> coefs = call.coefs, x = call.x, lower = call.lower;
          const int flags = t == 0 ? kAllBits : static_cast<int>(gen() % 0x8000) & kAllBits;
          const int result = call.run(flags, kind, static_cast<int>(gen() % 2));
          ++calls;
          EXPECT_EQ(call.coefs, coefs) << seed;
          EXPECT_EQ(call.x, x) << seed;
          EXPECT_EQ(call.lower, lower) << seed;
          if (result == 0 || call.best.sense == 0) continue;
          cuts.push_back(call.stored());
        }
        if (cuts.empty()) continue;
        stored += static_cast<int>(cuts.size());
        const std::vector<OracleVerdict> v = oracle_check_cuts(lp, cuts, lp.lower, lp.upper);
        for (size_t c = 0; c < cuts.size(); ++c) {
          ASSERT_EQ(v[c].error, "") << seed;
          EXPECT_TRUE(v[c].valid) << "seed " << seed << " kind " << kind << ": "
                                  << row_fuzz::describe(lp, cuts[c], v[c]);
        }
      }
    }
  }
  EXPECT_GT(stored, calls / 10) << calls;
}

}  // namespace
