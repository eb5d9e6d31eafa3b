// The merging of a continuous column's variable lower bounds in the variable-bound pass: the
// bound a cover of the binaries gives, the bounds an implication between them makes redundant,
// the fold of an exactly-one set, the ties and the chain of binaries with no other role (with
// the room the chain asks for), and random small models of these shapes through the round trip.
// The continuous column P only meets rows of whole coefficients, so its optimum over whole values
// is its optimum, and the enumeration decides.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_variable_bounds.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct VlbMerge : DenseMipWork {
  VlbMerge() { options.merge_lower_bounds = true; }
  int run(const DenseLp &model) {
    fresh();
    load(model);
    return mippre_variable_bound_pass(&ctx(), &stack(), nullptr, &counters(), options, &work);
  }
  bool deleted(int i) { return (lp().row_flags[i] & kRowIgnored) != 0; }
  // Row i of the row-wise copy over every column, its right-hand side last.
  std::vector<double> row(int i) {
    const size_t n = static_cast<size_t>(lp().col_count);
    std::vector<double> out(n, 0.0);
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) out[rw->index[p]] = rw->value[p];
    out.push_back(ctx().rhs[i]);
    return out;
  }
  MipVariableBoundWork work;
  MipVariableBoundOptions options;
};

// Column 0 is P in [0, 12] at cost `p_cost`, columns 1 .. the binaries, one bound row
// P - r_k y_k >= 0 each, then the `extra` rows (over all columns).
DenseLp bounds_model(const std::vector<double> &ratios, double p_cost,
                     const std::vector<std::vector<double>> &extra = {},
                     const std::string &types = "", const std::vector<double> &rhs = {}) {
  const size_t n = ratios.size() + 1;
  DenseLp lp;
  lp.costs.assign(n, 0);
  lp.costs[0] = p_cost;
  for (size_t k = 1; k < n; ++k) lp.costs[k] = -1;
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.upper[0] = 12;
  lp.var_types = "C" + std::string(ratios.size(), 'B');
  for (size_t k = 0; k < ratios.size(); ++k) {
    std::vector<double> r(n, 0.0);
    r[0] = 1;
    r[k + 1] = -ratios[k];
    lp.a.push_back(r);
    lp.types += 'G';
    lp.rhs.push_back(0);
  }
  for (size_t i = 0; i < extra.size(); ++i) {
    lp.a.push_back(extra[i]);
    lp.types += types[i];
    lp.rhs.push_back(rhs[i]);
  }
  return lp;
}

// The same with binaries whose cost rises with them, so that they are never chained.
DenseLp costly_binaries(DenseLp lp) {
  for (size_t k = 1; k < lp.costs.size(); ++k) lp.costs[k] = 1;
  return lp;
}

TEST_F(VlbMerge, TwoBinariesOfNoOtherRoleBecomeAChainOnceTheirColumnsHaveRoom) {
  const DenseLp model = bounds_model({3, 5}, 1);
  ASSERT_EQ(run(model), 1);
  EXPECT_EQ(row(0), (std::vector<double>{1, -3, -2, 0})) << "P - 3 y1 - 2 y2 >= 0";
  EXPECT_EQ(lp().row_sense[0], kSenseGreater);
  EXPECT_EQ(row(1), (std::vector<double>{0, -1, 1, 0})) << "y2 - y1 <= 0";
  EXPECT_EQ(lp().row_sense[1], kSenseLess);
  EXPECT_EQ(ctx().col_status[0], 1);
  EXPECT_EQ(ctx().space_pending, 0);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 1), "");
}

TEST_F(VlbMerge, BoundsOfEqualRatioAreTiedAndNearRatiosLeftAlone) {
  // Ratios 3, 3 and 5: y2 = y1, then the chain over y1 and y3.
  const DenseLp three = bounds_model({3, 3, 5}, 1);
  ASSERT_EQ(run(three), 1);
  EXPECT_EQ(row(1), (std::vector<double>{0, -1, 1, 0, 0})) << "y2 - y1 = 0";
  EXPECT_EQ(lp().row_sense[1], kSenseEqual);
  EXPECT_EQ(row(0), (std::vector<double>{1, -3, 0, -2, 0}));
  EXPECT_EQ(mip_round_trip(ctx(), stack(), three, 1), "");
  // A step of 1e-6 is above the zero tolerance and below the chain's least step: nothing.
  EXPECT_EQ(run(bounds_model({3, 3.000001}, 1)), 0);
  // A binary that a further row holds down is not free to follow P: no chain.
  EXPECT_EQ(run(bounds_model({3, 5}, 1, {{0, 1, 1}}, "L", {1})), 0);
}

TEST_F(VlbMerge, AnExactlyOneSetRaisesTheBoundAndFoldsTheRest) {
  // y1 + y2 + y3 = 1 with ratios 2 < 5 < 9: lb(P) = 2, y1's row goes, and the row of y2 reads
  // P >= 2 + 3 y2 + 7 y3.
  const DenseLp model = bounds_model({2, 5, 9}, 1, {{0, 1, 1, 1}}, "E", {1});
  ASSERT_EQ(run(model), 1);
  EXPECT_EQ(ctx().lower[0], 2);
  EXPECT_TRUE(deleted(0));
  EXPECT_TRUE(deleted(2));
  EXPECT_EQ(row(1), (std::vector<double>{-1, 0, 3, 7, -2}));
  EXPECT_EQ(lp().row_sense[1], kSenseLess);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 1), "");
}

TEST_F(VlbMerge, RowsOverTheBinariesRaiseTheBoundOrDropImpliedBounds) {
  struct Case {
    std::string name;
    DenseLp lp;
    double lower;                    // lb(P) after the pass
    std::vector<int> deleted_rows;   // among the bound rows
    std::vector<double> second_row;  // the second bound row after the pass
  };
  const std::vector<Case> cases = {
      {"y1 + y2 >= 1, ratios 2 < 6: lb 2, y1's row goes, P >= 2 + 4 y2",
       bounds_model({2, 6}, 1, {{0, 1, 1}}, "G", {1}),
       2,
       {0},
       {1, 0, -4, 2}},
      {"y1 + y2 + y3 >= 2, ratios 2, 4, 7: lb 4",
       bounds_model({2, 4, 7}, 1, {{0, 1, 1, 1}}, "G", {2}),
       4,
       {0, 1},
       {1, 0, -4, 0, 0}},
      {"y1 - y2 <= 0 (y1 forces y2), ratios 4 < 6: y1's bound says nothing more",
       bounds_model({4, 6}, 1, {{0, 1, -1}}, "L", {0}),
       0,
       {0},
       {1, 0, -6, 0}},
      {"y1 - y2 <= 0 with ratios 6 > 4: both stay",
       bounds_model({6, 4}, 1, {{0, 1, -1}}, "L", {0}),
       0,
       {},
       {1, 0, -4, 0}},
      {"y1 + y2 <= 1: a packing forces nothing",
       bounds_model({2, 6}, 1, {{0, 1, 1}}, "L", {1}),
       0,
       {},
       {1, 0, -6, 0}},
      {"y1 + 2 y2 >= 1: not a unit row",
       costly_binaries(bounds_model({2, 6}, 1, {{0, 1, 2}}, "G", {1})),
       0,
       {},
       {1, 0, -6, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(c.lp), c.deleted_rows.empty() && c.lower == 0 ? 0 : 1);
    EXPECT_EQ(ctx().lower[0], c.lower);
    for (int i = 0; i < static_cast<int>(c.lp.a.size()); ++i) {
      const bool listed =
          std::find(c.deleted_rows.begin(), c.deleted_rows.end(), i) != c.deleted_rows.end();
      EXPECT_EQ(deleted(i), listed) << i;
    }
    if (!deleted(1)) {
      EXPECT_EQ(row(1), c.second_row);
    }
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, 1), "");
  }
}

TEST_F(VlbMerge, TwoBinariesThatForceEachOtherKeepOneOfTheirBounds) {
  // y1 = y2 written as two implications, both ratios 5: either bound makes the other redundant,
  // but not both at once (P = 0 with y1 = y2 = 1, of objective -6 against -1, would become
  // feasible).
  DenseLp model = bounds_model({5, 5}, 1, {{0, 1, -1}, {0, -1, 1}}, "LL", {0, 0});
  model.costs = {1, -3, -3};
  ASSERT_EQ(run(model), 1);
  EXPECT_FALSE(deleted(0) && deleted(1));
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 1), "");
}

// P (column 0, continuous in [0, 12]) and four binaries: each binary gets a bound row of a drawn
// orientation (P >= r y or P >= r (1 - y), written as a <= or a >= row and scaled), ratios 1 to 9
// with repeats; then one to three rows over the binaries (covers, packings, implications,
// partitions, some with a further binary of another role) and costs of either sign.
DenseLp random_bound_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> ratio(1, 9), coin(0, 1), extra(1, 3), kind(0, 4);
  const int n = 6;
  DenseLp lp;
  lp.sense = coin(gen) ? 1 : -1;
  lp.var_types = "CBBBBB";
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.upper[0] = 12;
  for (int j = 0; j < n; ++j) lp.costs.push_back(static_cast<int>(gen() % 5) - 2);
  for (int y = 1; y <= 4; ++y) {
    std::vector<double> r(n, 0.0);
    const double q = ratio(gen), scale = 1 + static_cast<double>(gen() % 2);
    const bool comp = gen() % 4 == 0, less = coin(gen);
    // P - q y >= 0, or P - q (1 - y) >= 0 that is P + q y >= q.
    r[0] = scale;
    r[y] = (comp ? q : -q) * scale;
    double b = comp ? q * scale : 0;
    if (less) {
      for (double &v : r) v = -v;
      b = -b;
    }
    lp.a.push_back(r);
    lp.types += less ? 'L' : 'G';
    lp.rhs.push_back(b);
  }
  const int rows = extra(gen);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> r(n, 0.0);
    const int a = 1 + static_cast<int>(gen() % 4), b = 1 + static_cast<int>(gen() % 4);
    const int c = 1 + static_cast<int>(gen() % 5);
    switch (kind(gen)) {
      case 0:  // cover of two or three
        r[a] = r[b] = r[c] = 1;
        lp.types += 'G';
        lp.rhs.push_back(1 + static_cast<double>(gen() % 2));
        break;
      case 1:  // implication a -> b
        r[a] = 1;
        r[b] -= 1;
        lp.types += 'L';
        lp.rhs.push_back(0);
        break;
      case 2:  // partition
        r[a] = r[b] = r[c] = 1;
        lp.types += 'E';
        lp.rhs.push_back(1);
        break;
      case 3:  // packing
        r[a] = r[b] = 1;
        lp.types += 'L';
        lp.rhs.push_back(1);
        break;
      default:  // a general row
        r[a] = static_cast<int>(gen() % 5) - 2;
        r[c] = static_cast<int>(gen() % 5) - 2;
        lp.types += coin(gen) ? 'L' : 'G';
        lp.rhs.push_back(lp.types.back() == 'L' ? 1 : -1);
    }
    lp.a.push_back(r);
  }
  return lp;
}

TEST_F(VlbMerge, RandomBoundModelsKeepTheirOptimum) {
  std::mt19937 gen(20261230);
  int changed = 0, raised = 0, rewritten = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_bound_model(gen);
    const int result = run(model);
    ASSERT_TRUE(result == 0 || result == 1) << result;
    changed += result;
    raised += ctx().lower[0] > 0;
    rewritten += work.merge.rewritten;
    EXPECT_EQ(ctx().space_pending, 0);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 300);
  EXPECT_GT(raised, 100);
  EXPECT_GT(rewritten, 100);
}

}  // namespace
