// Clause cuts on tiny MIPs of three-literal clauses with a singleton column each: the triangle
// and the four-literal family with their weighted cuts, families that do not close, a family
// whose clause counts look regular but leave a pair without a clause, and a seeded fuzzer. Every
// stored cut is checked by the validity oracle.
#include "mip/cuts/clause_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "mipdata/row_classes.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kMinViolation = 1e-4;

// Clauses l_p + l_q + s >= 1 over `k` shared binaries, each clause with a singleton binary of its
// own (columns k, k + 1, ...); a negative literal index -(p + 1) stands for 1 - x_p.
DenseLp clause_mip(int k, const std::vector<std::pair<int, int>> &clauses) {
  const int n = k + static_cast<int>(clauses.size());
  DenseLp lp{{},
             "",
             {},
             std::vector<double>(n, 0),
             std::vector<double>(n, 0),
             std::vector<double>(n, 1),
             1,
             std::string(n, 'B')};
  for (size_t c = 0; c < clauses.size(); ++c) {
    std::vector<double> row(n, 0);
    double rhs = 1;
    for (int lit : {clauses[c].first, clauses[c].second}) {
      const int j = lit >= 0 ? lit : -lit - 1;
      row[j] = lit >= 0 ? 1 : -1;
      if (lit < 0) rhs -= 1;
    }
    row[k + c] = 1;
    lp.a.push_back(row);
    lp.types += 'G';
    lp.rhs.push_back(rhs);
  }
  return lp;
}

struct ClauseFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> coefs;
  std::vector<int> cols, marks, lists;
  int cut_count = 0;

  ~ClauseFixture() { divbandb_sepwork_free(&ws); }

  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    BbLpData &d = mip.ctx.lpdata;
    BbRowClassInput in;
    in.model = mip.model;
    in.int_map = mip.ctx.ipdata.int_map.data();
    in.int_lower = mip.ctx.ipdata.int_lower.data();
    in.int_upper = mip.ctx.ipdata.int_upper.data();
    std::vector<double> bound_work(2 * d.col_count);
    in.bound_work = bound_work.data();
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&d, d.row_class.data(), in, &out), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    const auto residual = mip.residual_rhs();
    std::copy(residual.begin(), residual.end(), ws.row_rhs);
    const int n = mip.cols(), m = mip.rows();
    coefs.assign(n, 0);
    cols.assign(n, 0);
    marks.assign(2 * n + 2 * m, 0);
    lists.assign(m + 2 * n, 0);
  }

  int separate(const std::vector<double> &x) {
    return cutgen_clause_cuts(&mip.ctx, &ws, &cut_count, 100, kMinViolation, coefs.data(),
                              cols.data(), x.data(), marks.data(), static_cast<int>(marks.size()),
                              lists.data(), static_cast<int>(lists.size()));
  }
  void expect_pool_valid() { EXPECT_EQ(oracle_check_pool(mip, mip.lower(), mip.upper()), ""); }
};

std::vector<double> point(int k, int singles, double shared, double single = 0) {
  std::vector<double> x(k, shared);
  x.insert(x.end(), singles, single);
  return x;
}

// The triangle (k = 3, h = 2) at 0.5: x0 + x1 + x2 + s >= 2 (d = 1). The four-literal family at
// 0.4: s = 2.4, d = 2, 2 (x0 + ... + x3) + s >= 5.
TEST(ClauseCuts, RegularFamiliesGiveTheirWeightedCuts) {
  const struct {
    int k;
    std::vector<std::pair<int, int>> clauses;
    double value, weight, rhs;
  } cases[] = {
      {3, {{0, 1}, {1, 2}, {0, 2}}, 0.5, 1, 2},
      {4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, 0.4, 2, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.k);
    ClauseFixture f;
    f.build(clause_mip(c.k, c.clauses));
    const int singles = static_cast<int>(c.clauses.size());
    EXPECT_EQ(f.separate(point(c.k, singles, c.value)), 1);
    const auto cuts = oracle_pool_cuts(f.mip.model);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].sense, 'G');
    EXPECT_DOUBLE_EQ(cuts[0].rhs, c.rhs);
    std::vector<double> coefs(c.k, c.weight);
    coefs.insert(coefs.end(), singles, 1);
    EXPECT_EQ(cuts[0].coefs, coefs);
    f.expect_pool_valid();
  }
}

// Two clauses are too few; a chain that does not close, and a literal met once outside a
// singleton, gather no family.
TEST(ClauseCuts, FamiliesThatDoNotCloseGiveNoCut) {
  const struct {
    int k;
    std::vector<std::pair<int, int>> clauses;
  } cases[] = {
      {3, {{0, 1}, {1, 2}}},
      {4, {{0, 1}, {1, 2}, {2, 3}}},
      {4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}}},
  };
  for (const auto &c : cases) {
    ClauseFixture f;
    f.build(clause_mip(c.k, c.clauses));
    const int singles = static_cast<int>(c.clauses.size());
    const int found = f.separate(point(c.k, singles, 0.5));
    if (c.k == 4 && singles == 4) {
      // The triangle {0, 1, 2} still closes; x3's clause stays out of it.
      EXPECT_EQ(found, 1);
      f.expect_pool_valid();
    } else {
      EXPECT_EQ(found, 0) << singles;
    }
  }
}

// Each of four literals in three clauses, but {0, 1} and {2, 3} twice and {0, 3} never: at
// x0 = x3 = 0, x1 = x2 = 1 every clause holds without a singleton, so no cut may ask for three.
TEST(ClauseCuts, AFamilyWithAPairLeftWithoutAClauseGivesNoCut) {
  ClauseFixture f;
  f.build(clause_mip(4, {{0, 1}, {0, 1}, {0, 2}, {1, 3}, {2, 3}, {2, 3}}));
  EXPECT_EQ(f.separate(point(4, 6, 0.5)), 0);
  f.expect_pool_valid();
}

TEST(ClauseCuts, ComplementedLiteralsKeepEveryCutValid) {
  size_t stored = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> lit(0, 3), coin(0, 2);
    std::vector<std::pair<int, int>> clauses;
    for (int c = 0; c < 6; ++c) {
      int p = lit(rng), q = lit(rng);
      if (p == q) continue;
      if (coin(rng) == 0) p = -p - 1;
      if (coin(rng) == 0) q = -q - 1;
      clauses.push_back({p, q});
    }
    ClauseFixture f;
    f.build(clause_mip(4, clauses));
    std::uniform_real_distribution<double> value(0, 1);
    std::vector<double> x = point(4, static_cast<int>(clauses.size()), 0);
    for (double &v : x) v = value(rng) * value(rng);
    f.separate(x);
    stored += oracle_pool_cuts(f.mip.model).size();
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "") << "seed " << seed;
  }
  EXPECT_GT(stored, 0u);
}

}  // namespace
