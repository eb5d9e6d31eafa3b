// The big-M tightening pump: the variable-upper-bound rows it reads; models that do not suit it
// (a general integer without a link, a binary that is not one-sided) are left to the root pump
// untouched; on fixed-charge models it solves its tightened relaxations, its points hold the
// model, every coefficient and right-hand side it rewrote is back when it returns, and rows that
// are not variable-upper-bound rows are never changed; whole solves in which it runs at the root
// end at the enumerated optimum.
#include "mip/heuristics/bigm_pump.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip/rounding_fixture.h"
#include "tests/mip/solved_root_fixture.h"

namespace {

struct BigMTest : SolvedRootFixture {
  // The working model's whole linear data, for the before and after comparison.
  struct Rows {
    std::vector<double> rhs, values;
    std::vector<int> begin, index;
    bool operator==(const Rows &) const = default;
  };
  Rows rows() {
    const int m = model->num_rows, n = model->num_cols;
    int nnz = 0;
    std::vector<int> len(n);
    Rows r;
    r.begin.assign(n + 1, 0);
    EXPECT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, r.begin.data(),
                          len.data(), nullptr, nullptr, nullptr, nullptr),
              0);
    for (int j = 0; j < n; ++j) nnz += len[j];
    r.rhs.resize(m);
    r.values.resize(nnz);
    r.index.resize(nnz);
    EXPECT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, r.rhs.data(), nullptr, r.begin.data(),
                          len.data(), r.values.data(), r.index.data(), nullptr, nullptr),
              0);
    return r;
  }
};

// Facilities y (binaries, cost f) and their integer supplies z in [0, cap] with z <= cap y,
// one demand row sum z >= demand, supply costs c.
DenseLp fixed_charge(const std::vector<double> &f, const std::vector<double> &c, double cap,
                     double demand, bool complement_first = false) {
  const int k = static_cast<int>(f.size());
  DenseLp lp;
  lp.sense = 1;
  std::vector<double> demand_row(2 * k, 0.0);
  for (int i = 0; i < k; ++i) demand_row[k + i] = 1;
  lp.a.push_back(demand_row);
  lp.types += 'G';
  lp.rhs.push_back(demand);
  for (int i = 0; i < k; ++i) {
    std::vector<double> row(2 * k, 0.0);
    row[k + i] = 1;
    if (complement_first && i == 0) {
      // z0 <= cap (1 - y0) written as z0 + cap y0 <= cap.
      row[i] = cap;
      lp.rhs.push_back(cap);
    } else {
      row[i] = -cap;
      lp.rhs.push_back(0);
    }
    lp.a.push_back(row);
    lp.types += 'L';
  }
  lp.costs = f;
  lp.costs.insert(lp.costs.end(), c.begin(), c.end());
  lp.lower.assign(2 * k, 0);
  lp.upper.assign(k, 1);
  lp.upper.insert(lp.upper.end(), k, cap);
  lp.var_types = std::string(k, 'B') + std::string(k, 'I');
  return lp;
}

// Row 0 the demand row; rows 1 and 2 the links z0 <= 100 (1 - y0) and z1 <= 100 y1; row 3 the
// link z2 <= 100 y2 written as a >= row.
TEST_F(BigMTest, VariableUpperBoundRowsAreReadInTheirNormalisedForm) {
  DenseLp lp3 = fixed_charge({10, 12, 8}, {1, 2, 1.5}, 100, 37, true);
  for (double &a : lp3.a[3]) a = -a;
  lp3.types[3] = 'G';
  start(lp3);
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    int row, accepted, y, z;
    double a_y, a_z, b;
  } cases[] = {{0, 0, -1, -1, 0, 0, 0},
               {1, 1, 0, 3, 100, 1, 100},
               {2, 1, 1, 4, -100, 1, 0},
               {3, 1, 2, 5, -100, 1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    int y = 7, z = 7;
    double a_y = 0, a_z = 0, b = 0;
    EXPECT_EQ(bnbheu_vub_row_columns(c.row, &ctx, &y, &z, &a_y, &a_z, &b), c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(z, c.z);
    EXPECT_DOUBLE_EQ(a_y, c.a_y);
    EXPECT_DOUBLE_EQ(a_z, c.a_z);
    EXPECT_DOUBLE_EQ(b, c.b);
  }
}

TEST_F(BigMTest, AFixedChargeModelGetsAFeasiblePointAndItsRowsBack) {
  start(fixed_charge({10, 12, 8}, {1, 2, 1.5}, 100, 37));
  ASSERT_FALSE(HasFatalFailure());
  const Rows before = rows();
  const int lp_count = ctx.stats.lp_count;
  int ran = -1;
  EXPECT_EQ(bnbheu_bigm_heuristic(&ctx, -1, &ran), 0);
  EXPECT_EQ(ran, 1);
  EXPECT_GT(ctx.stats.lp_count, lp_count) << "the tightened relaxations were solved";
  EXPECT_TRUE(before == rows());
  ASSERT_EQ(ctx.outcome.mip_status, 3) << "the working bound reaches the demand: y0 integral";
  EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
}

// A heuristic whose time is out when its first relaxation is solved ends after its first
// rewrite of the rows: they come back all the same, and nothing is offered.
TEST_F(BigMTest, AnExitAtTheTimeLimitGivesTheRowsBack) {
  start(fixed_charge({10, 12, 8}, {1, 2, 1.5}, 100, 37, true));
  ASSERT_FALSE(HasFatalFailure());
  const Rows before = rows();
  int ran = -1;
  EXPECT_EQ(bnbheu_bigm_heuristic(&ctx, 0, &ran), 0);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(before == rows());
  EXPECT_NE(ctx.outcome.mip_status, 3);
}

TEST_F(BigMTest, ModelsThatDoNotSuitItAreLeftUntouched) {
  // A general integer column with no link: the demand row's own integer w.
  DenseLp unlinked = fixed_charge({10, 12}, {1, 2}, 50, 17);
  for (auto &row : unlinked.a) row.push_back(0);
  unlinked.a[0].back() = 1;
  unlinked.costs.push_back(3);
  unlinked.lower.push_back(0);
  unlinked.upper.push_back(9);
  unlinked.var_types += 'I';
  // A binary locked both ways: y0 also in an equality row with y1.
  DenseLp two_sided = fixed_charge({10, 12}, {1, 2}, 50, 17);
  two_sided.a.push_back({1, 1, 0, 0});
  two_sided.types += 'E';
  two_sided.rhs.push_back(1);
  bool first = true;
  for (const DenseLp &m : {unlinked, two_sided}) {
    if (first)
      start(m);
    else
      restart(m);
    first = false;
    ASSERT_FALSE(HasFatalFailure());
    const Rows before = rows();
    const int lp_count = ctx.stats.lp_count;
    int ran = -1;
    EXPECT_EQ(bnbheu_bigm_heuristic(&ctx, -1, &ran), 0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(ctx.stats.lp_count, lp_count) << "nothing solved";
    EXPECT_TRUE(before == rows());
  }
}

// Random fixed-charge models, some with a complemented link row: whatever the heuristic offers
// holds the model, and the model's rows are as they were when it returns.
TEST_F(BigMTest, RandomFixedChargeModelsKeepTheirRows) {
  std::mt19937 gen(9127);
  std::uniform_int_distribution<int> fixed(5, 30), unit(1, 4), size(2, 4);
  int ran_count = 0;
  for (int trial = 0; trial < 20; ++trial) {
    const int k = size(gen);
    std::vector<double> f, c;
    for (int i = 0; i < k; ++i) f.push_back(fixed(gen)), c.push_back(unit(gen));
    const DenseLp m = fixed_charge(f, c, 40, 13 + trial, trial % 3 == 0);
    if (trial == 0)
      start(m);
    else
      restart(m);
    ASSERT_FALSE(HasFatalFailure());
    const Rows before = rows();
    int ran = -1;
    EXPECT_EQ(bnbheu_bigm_heuristic(&ctx, -1, &ran), 0) << "trial " << trial;
    ran_count += ran;
    EXPECT_TRUE(before == rows()) << "trial " << trial;
    if (ctx.outcome.mip_status == 3) {
      EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x)) << "trial " << trial;
    }
  }
  EXPECT_GT(ran_count, 10);
}

// Whole solves of random fixed-charge models with three or four facilities (more than five
// integer columns, so the root heuristics run), branch and bound alone: the optimum is the enumerated one and the point holds the model.
struct BigMSolve : PresolveLevelSolve {};

TEST_F(BigMSolve, RandomFixedChargeModelsEndAtTheEnumeratedOptimum) {
  std::mt19937 gen(5171);
  std::uniform_int_distribution<int> fixed(3, 25), unit(1, 5), size(3, 4), demand(4, 14);
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const int k = size(gen);
    std::vector<double> f, c;
    for (int i = 0; i < k; ++i) f.push_back(fixed(gen)), c.push_back(unit(gen));
    const DenseLp m = fixed_charge(f, c, 6, demand(gen), trial % 2 == 1);
    const double optimum = enumerated_optimum(m, m.lower, m.upper);
    const LevelSolved solved = solve_with(m, ZK_IPARAM_MIP_SOLVERTYPE, 1);
    ASSERT_EQ(solved.status, 1);
    EXPECT_NEAR(solved.objective, optimum, 1e-6 * (1 + std::fabs(optimum)));
    EXPECT_TRUE(dense_feasible(m, solved.x));
  }
}

}  // namespace
