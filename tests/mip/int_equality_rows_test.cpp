// Integer equality rows in the integer bound tightening pass: the divisibility rule of the one
// column outside the common divisor (stored at the root, bounds rounded at a node), rows that
// give no rule, the lifting of one side, strict mode, and on random equality rows every bound
// kept by every integer point of the row (checked by enumeration).
#include "mip/propagation/int_equality_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/solver_model.h"
#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct EqualityPass {
  std::vector<double> lower, upper;
  std::vector<int> codes;
  MultipleRules rules;
  IntPassInput in;
  int result = 0, error = 0;
};

// Marks the E rows as integer rows and runs the pass at the root (or below it with `node`).
void run(TinyMip &mip, EqualityPass *p, int node = -1, int strict = 0) {
  for (int i = 0; i < mip.rows(); ++i)
    if (mip.lp().types[i] == 'E') mip.ctx.lpdata.row_class[i] = static_cast<char>(kRowInteger);
  p->lower = mip.ctx.node.col_lower, p->upper = mip.ctx.node.col_upper;
  p->codes.assign(mip.cols(), -1);
  p->in.lower = p->lower.data(), p->in.upper = p->upper.data();
  p->in.rules = &p->rules, p->in.entry_codes = p->codes.data();
  p->in.node = node, p->in.strict = strict;
  IntRecordTarget t;
  t.node = node, t.strict = strict, t.lower = p->lower.data(), t.upper = p->upper.data();
  mip.ctx.settings.prelevel_tree = 0x2;
  bandb_equality_row_divisibility(&mip.ctx, p->in, t, &p->result, &p->error);
}

int int_lower(const TinyMip &mip, int j) {
  return mip.ctx.ipdata.int_lower[bnb_int_index(&mip.ctx, j)];
}

int int_upper(const TinyMip &mip, int j) {
  return mip.ctx.ipdata.int_upper[bnb_int_index(&mip.ctx, j)];
}

// 2 x + 3 y + 4 z = rhs, x and z in [-20, 20] (the row bounds none of them), y in [1, 9].
DenseLp divisor_row(double rhs) {
  return DenseLp{{{2, 3, 4}}, "E", {rhs}, {0, 0, 0}, {-20, 1, -20}, {20, 9, 20}, 1, "III"};
}

TEST(IntEqualityRows, TheColumnOutsideTheCommonDivisorGetsItsRule) {
  TinyMip mip;
  ASSERT_EQ(mip.build(divisor_row(8)), 0);
  EqualityPass p;
  run(mip, &p);
  EXPECT_EQ(p.error, 0);
  EXPECT_GT(p.result, 0);
  ASSERT_EQ(p.rules.mult_coef.size(), 3u);
  EXPECT_EQ(p.rules.mult_coef[1], 3);
  EXPECT_EQ(p.rules.mult_div[1], 2);
  EXPECT_EQ(int_lower(mip, 1), 2);
  EXPECT_EQ(int_upper(mip, 1), 8);
  EXPECT_EQ(mip.model->lower[1], 2);
  EXPECT_EQ(mip.model->upper[1], 8);
}

TEST(IntEqualityRows, RowsThatGiveNoRule) {
  const struct {
    const char *what;
    DenseLp lp;
    int strict;
  } cases[] = {
      {"gcd(2, 7) = 1", divisor_row(7), 0},
      {"strict mode", divisor_row(8), 1},
      {"a fractional coefficient",
       DenseLp{{{2, 3.5, 4}}, "E", {8}, {0, 0, 0}, {-20, 1, -20}, {20, 9, 20}, 1, "III"}, 0},
      {"a free continuous column",
       DenseLp{{{2, 3, 4, 1}}, "E", {8}, {0, 0, 0, 0}, {-20, 1, -20, 0}, {20, 9, 20, 1}, 1, "IIIC"},
       0},
  };
  for (const auto &c : cases) {
    TinyMip mip;
    ASSERT_EQ(mip.build(c.lp), 0);
    EqualityPass p;
    run(mip, &p, -1, c.strict);
    EXPECT_EQ(p.result, 0) << c.what;
    EXPECT_TRUE(p.rules.mult_coef.empty()) << c.what;
    EXPECT_EQ(int_lower(mip, 1), 1) << c.what;
    EXPECT_EQ(int_upper(mip, 1), 9) << c.what;
  }
}

// Below the root the bounds are rounded at the node, and no rule is kept for the whole solve.
struct BelowTheRoot : TreeFixture {};

TEST_F(BelowTheRoot, BoundsAreRoundedAtTheNodeWithoutARule) {
  build(divisor_row(8));
  ctx.lpdata.row_class[0] = static_cast<char>(kRowInteger);
  const int root = add_node(-1);
  const int child = add_node(root);
  ctx.tree.root_node = root;
  ctx.tree.cur_node = ctx.tree.last_node = child;
  std::vector<int> codes(3), lower_of(3), upper_of(3);
  std::vector<double> lower = ctx.node.col_lower, upper = ctx.node.col_upper;
  MultipleRules rules;
  IntPassInput in;
  in.node = child, in.lower = lower.data(), in.upper = upper.data();
  in.rules = &rules, in.entry_codes = codes.data();
  in.lower_node_of = lower_of.data(), in.upper_node_of = upper_of.data();
  IntRecordTarget t;
  t.node = child, t.lower_node_of = lower_of.data(), t.upper_node_of = upper_of.data();
  int result = 0, error = 0;
  bandb_equality_row_divisibility(&ctx, in, t, &result, &error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(rules.mult_coef.empty());
  EXPECT_EQ(model->lower[1], 2);
  EXPECT_EQ(model->upper[1], 8);
  EXPECT_EQ(ctx.node.col_lower[1], 1) << "the global bounds stay";
}

// x1 + x2 - 5 y = -2, x1 in [0, 1], x2 in [0, 4], y in [0, 1]: with every column at its lower
// bound the row misses by 2, so y must move and the positive side must then supply 3: x2 >= 2.
// The row's activity bounds alone give nothing.
TEST(IntEqualityRows, LiftingRaisesTheSideThatMustMove) {
  TinyMip mip;
  ASSERT_EQ(mip.build(DenseLp{{{1, 1, -5}}, "E", {-2}, {0, 0, 0}, {0, 0, 0}, {1, 4, 1}, 1, "III"}),
            0);
  EqualityPass p;
  run(mip, &p);
  EXPECT_EQ(p.error, 0);
  EXPECT_GT(p.result, 0);
  EXPECT_EQ(int_lower(mip, 1), 2);
}

// Random integer equality rows, each with a known integer point: every bound the pass sets keeps
// every integer point of the rows.
TEST(IntEqualityRows, RandomRowsKeepEveryIntegerPoint) {
  std::mt19937 gen(7);
  int tightened = 0;
  for (int trial = 0; trial < 120; ++trial) {
    const int n = 4;
    DenseLp lp;
    lp.costs.assign(n, 0), lp.lower.assign(n, 0), lp.var_types.assign(n, 'I');
    std::vector<double> point;
    for (int j = 0; j < n; ++j) {
      lp.upper.push_back(double(1 + gen() % 6));
      point.push_back(double(gen() % (int(lp.upper[j]) + 1)));
    }
    for (int i = 0; i < 2; ++i) {
      std::vector<double> row(n);
      double rhs = 0;
      for (int j = 0; j < n; ++j) {
        row[j] = double(int(gen() % 13) - 6);
        rhs += row[j] * point[j];
      }
      lp.a.push_back(row);
      lp.types += 'E';
      lp.rhs.push_back(rhs);
    }
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    EqualityPass p;
    run(mip, &p);
    ASSERT_EQ(p.error, 0);
    ASSERT_GE(p.result, 0) << "each row set has an integer point, trial " << trial;
    tightened += p.result > 0;
    std::vector<OracleCut> cuts;
    for (int j = 0; j < n; ++j) {
      cuts.push_back({{j}, {1}, 'G', double(int_lower(mip, j))});
      cuts.push_back({{j}, {1}, 'L', double(int_upper(mip, j))});
    }
    for (const OracleVerdict &v : oracle_check_cuts(lp, cuts, lp.lower, lp.upper)) {
      EXPECT_TRUE(v.error.empty()) << v.error;
      EXPECT_TRUE(v.valid) << "trial " << trial;
    }
  }
  EXPECT_GT(tightened, 10);
}

}  // namespace
