// The dual ratio-test estimates of a candidate's children: on hand LPs the one-breakpoint
// estimate equals the child's objective change, a candidate whose children are both out of
// reach is taken at once, a nonbasic candidate is never estimated; on random small LPs every
// estimate (read from the pseudo-costs it seeds) is at most the child relaxation's true
// objective change, checked by solving each child.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mip/branching/dual_estimates.h"
#include "mip/branching/pseudo_costs.h"
#include "model/cut_pool.h"
#include "tests/mip/cut_relax_fixture.h"
#include "tests/mip/relax_fixture.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// The relaxation's objective with column j in [lower, upper] (every column continuous), model
// sense; false when the child is infeasible.
bool child_objective(DenseLp lp, int j, double lower, double upper, double *objective) {
  lp.var_types.clear();
  lp.lower[j] = lower;
  lp.upper[j] = upper;
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  load_dense_lp(model, lp);
  int status = 0;
  EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
  ZKgetObjective(model, objective);
  ZKdeleteEnv(&env);
  return status == 1 || status == 2;
}

struct Candidates {
  std::vector<int> cols, floors;
  std::vector<double> fracs;
};

// The fractional integer columns of the relaxation's point.
Candidates fractional_candidates(const TinyMip &mip) {
  Candidates c;
  const std::vector<double> &x = mip.ctx.relax.snapshot.x;
  for (int j = 0; j < mip.cols(); ++j) {
    if (bnb_int_index(&mip.ctx, j) < 0) continue;
    const double t = std::trunc(x[j]);
    if (std::fabs(x[j] - std::round(x[j])) < 1e-6) continue;
    c.cols.push_back(j);
    c.floors.push_back(static_cast<int>(t));
    c.fracs.push_back(x[j] - t);
  }
  return c;
}

struct EstimateRun {
  int position = -1;
  float est_min = 0, est_max = 0;
};

// Runs the estimates on every candidate as unobserved (group 2), seeding the pseudo-costs.
EstimateRun run_estimates(TinyMip *mip, Candidates *c, float thr_small) {
  MipBnbContext &ctx = mip->ctx;
  const int count = static_cast<int>(c->cols.size());
  std::vector<int> ints(node_dual_ratio_int_room(&ctx, count));
  std::vector<double> doubles(node_dual_ratio_double_room(&ctx));
  EstimateRun run;
  run.position = node_dual_ratio_estimates(
      &ctx, 0, count, c->cols.data(), c->fracs.data(), c->floors.data(),
      ctx.ipdata.int_obj_cost_copy.data(), ctx.ipdata.int_obj_cost.data(), nullptr, ints.data(),
      doubles.data(), thr_small, static_cast<int>(ints.size()), static_cast<int>(doubles.size()), 1,
      &run.est_min, &run.est_max);
  return run;
}

struct EstimateTest : ::testing::Test {
  TinyMip mip;

  void solve(const DenseLp &lp) {
    ASSERT_EQ(build_with_relaxation(&mip, lp), 0);
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
  }
};

// min x1 + 3 x2, x1 + x2 >= 1.5, x1 integer in [0, 3], x2 in [0, 1]: x1 = 1.5. Down child
// x1 <= 1 takes x2 = 0.5 (+1.0), up child x1 >= 2 costs +0.5; one breakpoint each.
DenseLp one_breakpoint_lp() {
  return DenseLp{{{1, 1}}, "G", {1.5}, {1, 3}, {0, 0}, {3, 1}, 1, "IC"};
}

TEST_F(EstimateTest, OneBreakpointEstimateIsTheChildsChange) {
  solve(one_breakpoint_lp());
  Candidates c = fractional_candidates(mip);
  ASSERT_EQ(c.cols, std::vector<int>{0});
  // Neither estimate above 10: nothing is taken, both pseudo-costs are seeded.
  EXPECT_EQ(run_estimates(&mip, &c, 10).position, -1);
  EXPECT_NEAR(bnb_pscost_down(&mip.ctx, 0) * 0.5, 1.0, 1e-6);
  EXPECT_NEAR(bnb_pscost_up(&mip.ctx, 0) * 0.5, 0.5, 1e-6);
  EXPECT_TRUE(mip.ctx.ipdata.int_stat_flags[0] & kIntSeededByEstimate);
  // Both above 0.1: taken at once with its estimates.
  const EstimateRun run = run_estimates(&mip, &c, 0.1f);
  EXPECT_EQ(run.position, 0);
  EXPECT_NEAR(run.est_min, 0.5, 1e-6);
  EXPECT_NEAR(run.est_max, 1.0, 1e-6);
}

TEST_F(EstimateTest, ColumnsThatCannotMoveStayOutOfTheTableauRow) {
  // One-breakpoint LP with a free-cost third column in the row that cannot move: an integer
  // fixed at 0, and a continuous column with equal bounds. Taken into the tableau row, the
  // fixed integer would move the candidate down for nothing (estimate 0).
  for (const char *types : {"ICI", "ICC"}) {
    SCOPED_TRACE(types);
    TinyMip fixed;
    const DenseLp lp{{{1, 1, 1}}, "G", {1.5}, {1, 3, 0}, {0, 0, 0}, {3, 1, 0}, 1, types};
    ASSERT_EQ(build_with_relaxation(&fixed, lp), 0);
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&fixed)));
    Candidates c = fractional_candidates(fixed);
    ASSERT_EQ(c.cols, std::vector<int>{0});
    const EstimateRun run = run_estimates(&fixed, &c, 0.1f);
    EXPECT_EQ(run.position, 0);
    EXPECT_NEAR(run.est_min, 0.5, 1e-6);
    EXPECT_NEAR(run.est_max, 1.0, 1e-6);
  }
}

TEST_F(EstimateTest, NearlyIntegralCandidateIsStillExamined) {
  // x1 = 1.005: down child +0.01 (x2 = 0.005 at 3 less the 1 saved), up child +0.995.
  solve(DenseLp{{{1, 1}}, "G", {1.005}, {1, 3}, {0, 0}, {3, 1}, 1, "IC"});
  Candidates c = fractional_candidates(mip);
  ASSERT_EQ(c.cols, std::vector<int>{0});
  run_estimates(&mip, &c, 10);
  EXPECT_TRUE(mip.ctx.ipdata.int_stat_flags[0] & kIntSeededByEstimate);
  EXPECT_NEAR(bnb_pscost_down(&mip.ctx, 0) * 0.005, 0.01, 1e-6);
  EXPECT_NEAR(bnb_pscost_up(&mip.ctx, 0) * 0.995, 0.995, 1e-5);
}

TEST_F(EstimateTest, ObservedDirectionsKeepTheirPseudoCosts) {
  solve(one_breakpoint_lp());
  Candidates c = fractional_candidates(mip);
  bnb_pscost_up(&mip.ctx, 0) = 7;
  mip.ctx.ipdata.int_stat_flags[0] = kIntUpObserved;
  run_estimates(&mip, &c, 10);
  EXPECT_EQ(bnb_pscost_up(&mip.ctx, 0), 7);
  EXPECT_NEAR(bnb_pscost_down(&mip.ctx, 0) * 0.5, 1.0, 1e-6);
}

TEST_F(EstimateTest, BothChildrenOutOfReachAreTakenAtOnce) {
  // x1 + x2 = 1.5, x2 in [0, 0.2]: x1 = 1.3. x1 <= 1 needs x2 >= 0.5, x1 >= 2 needs x2 <= -0.5.
  solve(DenseLp{{{1, 1}}, "E", {1.5}, {1, 0}, {0, 0}, {3, 0.2}, 1, "IC"});
  Candidates c = fractional_candidates(mip);
  ASSERT_EQ(c.cols, std::vector<int>{0});
  const EstimateRun run = run_estimates(&mip, &c, 1e30f);
  EXPECT_EQ(run.position, 0);
  EXPECT_EQ(run.est_min, 0);
  EXPECT_GT(run.est_max, 1e20);
}

TEST_F(EstimateTest, NonbasicCandidateIsNotEstimated) {
  // A third column x3, integer in [0, 2] at cost 5, rests at its lower bound: handed in as a
  // candidate it is passed over (estimated, it would be taken at once with thr_small 0).
  solve(DenseLp{{{1, 1, 1}}, "G", {1.5}, {1, 3, 5}, {0, 0, 0}, {3, 1, 2}, 1, "ICI"});
  const int k = bnb_int_index(&mip.ctx, 2);
  mip.ctx.ipdata.int_stat_flags[k] = 0;
  Candidates c{{2}, {0}, {0.5}};
  EXPECT_EQ(run_estimates(&mip, &c, 0).position, -1);
  EXPECT_FALSE(mip.ctx.ipdata.int_stat_flags[k] & kIntSeededByEstimate);
}

TEST_F(EstimateTest, RowWithNodeChangedCoefficientsGivesNoEstimate) {
  // The row-wise copy no longer holds the row's coefficients: the candidate is passed over.
  solve(one_breakpoint_lp());
  mip.ctx.lpdata.row_flags[0] |= kRowCoefChanged;
  Candidates c = fractional_candidates(mip);
  EXPECT_EQ(run_estimates(&mip, &c, 0).position, -1);
  EXPECT_FALSE(mip.ctx.ipdata.int_stat_flags[0] & kIntSeededByEstimate);
}

TEST_F(EstimateTest, TooSmallWorkAreasGiveNoEstimate) {
  solve(one_breakpoint_lp());
  Candidates c = fractional_candidates(mip);
  std::vector<int> ints(node_dual_ratio_int_room(&mip.ctx, 1) - 1);
  std::vector<double> doubles(node_dual_ratio_double_room(&mip.ctx));
  float lo = 1, hi = 1;
  EXPECT_EQ(node_dual_ratio_estimates(&mip.ctx, 0, 1, c.cols.data(), c.fracs.data(),
                                      c.floors.data(), nullptr, nullptr, nullptr, ints.data(),
                                      doubles.data(), 0, static_cast<int>(ints.size()),
                                      static_cast<int>(doubles.size()), 1, &lo, &hi),
            -1);
  EXPECT_EQ(lo, 0);
}

// min x2 + x3, x1 + x2 - x3 = 1.5, x1 integer in [0, 3], x2 and x3 in [0, 1]: x1 = 1.5 is basic,
// x2 alone moves it down and x3 alone up, each by 0.5 per unit. Handing in reduced costs d2 and
// d3 for x2 and x3 sets the estimates per unit distance: d2 down and d3 up.
DenseLp two_mover_lp() {
  return DenseLp{{{1, 1, -1}}, "E", {1.5}, {0, 1, 1}, {0, 0, 0}, {3, 1, 1}, 1, "ICC"};
}

// Estimates x1 of two_mover_lp with the reduced costs (0, d2, d3): n candidates of group 1 and
// u of group 2 (one candidate in all).
int run_two_mover(TinyMip *mip, int n, int u, double d2, double d3, float thr_small) {
  MipBnbContext &ctx = mip->ctx;
  const int cols[] = {0}, floors[] = {1};
  const double fracs[] = {0.5}, rc[] = {0, d2, d3};
  std::vector<int> ints(node_dual_ratio_int_room(&ctx, 1));
  std::vector<double> doubles(node_dual_ratio_double_room(&ctx));
  float lo = 0, hi = 0;
  return node_dual_ratio_estimates(&ctx, n, u, cols, fracs, floors,
                                   ctx.ipdata.int_obj_cost_copy.data(),
                                   ctx.ipdata.int_obj_cost.data(), rc, ints.data(), doubles.data(),
                                   thr_small, static_cast<int>(ints.size()),
                                   static_cast<int>(doubles.size()), 1, &lo, &hi);
}

TEST_F(EstimateTest, ListLengthWhileNoNodeIsOpenCountsOnlyGroupTwo) {
  // One candidate of group 1 whose estimates (1.0 down, 1.5 up) are taken at once when it is
  // examined: while no node is open the list holds min(u, 1000) entries, else ten of group 1 more.
  solve(two_mover_lp());
  const int k = bnb_int_index(&mip.ctx, 0);
  mip.ctx.ipdata.int_stat_flags[k] = kIntUpObserved | kIntDownObserved;
  const struct {
    int open_count, want;
  } cases[] = {{0, -1}, {1, 0}};
  for (const auto &t : cases) {
    mip.ctx.tree.open_count = t.open_count;
    EXPECT_EQ(run_two_mover(&mip, 1, 0, 2, 3, 0.1f), t.want) << "open nodes " << t.open_count;
  }
}

// Adds the pool cut a x <= a x* - 0.3 over random coefficients a (x* the relaxation's point),
// and the same row to `lp`.
void add_violated_cut(TinyMip *mip, DenseLp *lp, std::mt19937 *gen) {
  std::uniform_int_distribution<int> coef(-2, 2);
  std::vector<double> row(lp->costs.size(), 0.0);
  std::vector<int> cols;
  std::vector<double> vals;
  double act = 0;
  for (size_t j = 0; j < row.size(); ++j) {
    row[j] = coef(*gen);
    if (row[j] == 0) continue;
    cols.push_back(static_cast<int>(j));
    vals.push_back(row[j]);
    act += row[j] * mip->ctx.relax.snapshot.x[j];
  }
  if (cols.empty()) return;
  const char sense = 'L';
  const int begin[] = {0, static_cast<int>(cols.size())};
  const double rhs = act - 0.3;
  ASSERT_EQ(
      cutpool_add_cuts(mip->model, 1, nullptr, &sense, begin, vals.data(), cols.data(), &rhs, 0),
      0);
  lp->a.push_back(row);
  lp->types += 'L';
  lp->rhs.push_back(rhs);
}

// Random small models, a third of the columns continuous, with either sense.
class RandomEstimateTest : public ::testing::TestWithParam<int> {};

TEST_P(RandomEstimateTest, EstimatesNeverExceedTheChildRelaxation) {
  std::mt19937 gen(7919u * static_cast<unsigned>(GetParam()) + 13);
  RandomMipShape shape;
  shape.max_width = 4;
  shape.binaries = false;
  int checked = 0;
  for (int trial = 0; trial < 60; ++trial) {
    DenseLp lp = random_small_mip(gen, shape);
    for (char &t : lp.var_types)
      if (gen() % 3 == 0) t = 'C';
    TinyMip mip;
    ASSERT_EQ(build_with_relaxation(&mip, lp), 0);
    if (!relaxation_solved(solve_relaxation(&mip))) continue;
    // Every other model gets a pool cut that the relaxation's point violates, so the basis has a
    // cut row; the children of the oracle carry it as a row.
    if (trial % 2) {
      add_violated_cut(&mip, &lp, &gen);
      if (!relaxation_solved(solve_relaxation(&mip))) continue;
    }
    Candidates c = fractional_candidates(mip);
    if (c.cols.empty()) continue;
    run_estimates(&mip, &c, 1e30f);
    const double s = lp.sense, z = s * mip.ctx.relax.snapshot.obj;
    for (size_t p = 0; p < c.cols.size(); ++p) {
      const int j = c.cols[p], k = bnb_int_index(&mip.ctx, j);
      if (!(mip.ctx.ipdata.int_stat_flags[k] & kIntSeededByEstimate)) continue;
      const double f = c.fracs[p] > 0 ? c.fracs[p] : 1 + c.fracs[p];
      const double down = bnb_pscost_down(&mip.ctx, k) * f;
      const double up = bnb_pscost_up(&mip.ctx, k) * (1 - f);
      const double x = c.floors[p] + c.fracs[p];
      double obj = 0;
      if (child_objective(lp, j, lp.lower[j], std::floor(x), &obj)) {
        EXPECT_LE(down, s * obj - z + 1e-5 * (1 + std::fabs(obj))) << trial << " col " << j;
        ++checked;
      }
      if (child_objective(lp, j, std::ceil(x), lp.upper[j], &obj)) {
        EXPECT_LE(up, s * obj - z + 1e-5 * (1 + std::fabs(obj))) << trial << " col " << j;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 10);
}

// The candidates of one call share the rows their tableau rows take: each one's seeded
// pseudo-costs must be those it gets when it is the call's only candidate.
TEST_P(RandomEstimateTest, EachCandidateEstimatesAsIfAlone) {
  std::mt19937 gen(104729u * static_cast<unsigned>(GetParam()) + 5);
  RandomMipShape shape;
  shape.max_width = 4;
  shape.binaries = false;
  int compared = 0;
  for (int trial = 0; trial < 60; ++trial) {
    DenseLp lp = random_small_mip(gen, shape);
    TinyMip mip;
    ASSERT_EQ(build_with_relaxation(&mip, lp), 0);
    if (!relaxation_solved(solve_relaxation(&mip))) continue;
    if (trial % 2) {
      add_violated_cut(&mip, &lp, &gen);
      if (!relaxation_solved(solve_relaxation(&mip))) continue;
    }
    Candidates all = fractional_candidates(mip);
    if (all.cols.size() < 2) continue;
    MipBnbContext &ctx = mip.ctx;
    const std::vector<float> down0 = ctx.ipdata.int_obj_cost_copy, up0 = ctx.ipdata.int_obj_cost;
    const std::vector<uint8_t> flags0 = ctx.ipdata.int_stat_flags;
    const auto reset = [&] {
      ctx.ipdata.int_obj_cost_copy = down0;
      ctx.ipdata.int_obj_cost = up0;
      ctx.ipdata.int_stat_flags = flags0;
    };
    std::vector<std::pair<float, float>> alone;
    std::vector<bool> seeded_alone;
    for (size_t p = 0; p < all.cols.size(); ++p) {
      reset();
      Candidates one{{all.cols[p]}, {all.floors[p]}, {all.fracs[p]}};
      run_estimates(&mip, &one, 1e30f);
      const int k = bnb_int_index(&ctx, all.cols[p]);
      seeded_alone.push_back(ctx.ipdata.int_stat_flags[k] & kIntSeededByEstimate);
      alone.emplace_back(bnb_pscost_down(&ctx, k), bnb_pscost_up(&ctx, k));
    }
    reset();
    run_estimates(&mip, &all, 1e30f);
    for (size_t p = 0; p < all.cols.size(); ++p) {
      const int k = bnb_int_index(&ctx, all.cols[p]);
      // A short call examines fewer candidates than it is given.
      if (!(ctx.ipdata.int_stat_flags[k] & kIntSeededByEstimate)) continue;
      EXPECT_TRUE(seeded_alone[p]) << trial << " col " << all.cols[p];
      EXPECT_EQ(bnb_pscost_down(&ctx, k), alone[p].first) << trial << " col " << all.cols[p];
      EXPECT_EQ(bnb_pscost_up(&ctx, k), alone[p].second) << trial << " col " << all.cols[p];
      ++compared;
    }
  }
  EXPECT_GT(compared, 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEstimateTest, ::testing::Range(0, 4));

// The root relaxation of public MIPLIB files: the estimates of the first fractional columns
// against their children solved cold.
struct PublicEstimateTest : RelaxFixture, ::testing::WithParamInterface<const char *> {
  zktest::TempFolder folder;
};

TEST_P(PublicEstimateTest, EstimatesNeverExceedTheColdChildren) {
  const std::string name = GetParam();
  const std::string path =
      folder.write(name + ".mps", mpstest::fixture_text("miplib3/" + name + ".mps.gz"));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  attach();
  // The search's integer data keep the pseudo-costs.
  bbipdata_free(&ctx.ipdata);
  int not_integral = 0;
  ASSERT_EQ(bbipdata_create(model, &ctx.lpdata, 1, 0, 0, 1e-9, 1e-9, &ctx.ipdata, 1, &not_integral),
            0);
  ASSERT_EQ(bblpdata_ensure_rowwise(&ctx.lpdata), 1);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_ITRLMT, -1), 0);
  int status = -1, below = 0;
  bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, nullptr, 1, &below, 0, -1e30, 0);
  ASSERT_EQ(status, kRelaxBasicOptimal);
  const int n = ctx.lpdata.col_count;
  ASSERT_EQ(bnb_snapshot_create(&ctx.relax.snapshot, n, ctx.lpdata.row_count, 0), 0);
  ASSERT_EQ(bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, nullptr), 0);
  Candidates c;
  for (int j = 0; j < n && c.cols.size() < 8; ++j) {
    const double x = ctx.relax.snapshot.x[j];
    if (bnb_int_index(&ctx, j) < 0 || std::fabs(x - std::round(x)) < 1e-6) continue;
    c.cols.push_back(j);
    c.floors.push_back(static_cast<int>(std::trunc(x)));
    c.fracs.push_back(x - std::trunc(x));
  }
  ASSERT_FALSE(c.cols.empty());
  std::fill(ctx.ipdata.int_stat_flags.begin(), ctx.ipdata.int_stat_flags.end(), 0);
  const int count = static_cast<int>(c.cols.size());
  std::vector<int> ints(node_dual_ratio_int_room(&ctx, count));
  std::vector<double> doubles(node_dual_ratio_double_room(&ctx));
  float lo = 0, hi = 0;
  node_dual_ratio_estimates(&ctx, 0, count, c.cols.data(), c.fracs.data(), c.floors.data(),
                            ctx.ipdata.int_obj_cost_copy.data(), ctx.ipdata.int_obj_cost.data(),
                            nullptr, ints.data(), doubles.data(), 1e30f,
                            static_cast<int>(ints.size()), static_cast<int>(doubles.size()), 1, &lo,
                            &hi);
  const double s = ctx.lpdata.obj_sign, z = s * ctx.relax.snapshot.obj;
  int seeded = 0;
  for (int p = 0; p < count; ++p) {
    const int j = c.cols[p], k = bnb_int_index(&ctx, j);
    if (!(ctx.ipdata.int_stat_flags[k] & kIntSeededByEstimate)) continue;
    ++seeded;
    const double x = c.floors[p] + c.fracs[p], f = x - std::floor(x);
    const double sides[2][3] = {{ctx.lpdata.lower[j], std::floor(x), f},
                                {std::ceil(x), ctx.lpdata.upper[j], 1 - f}};
    const float pscost[2] = {bnb_pscost_down(&ctx, k), bnb_pscost_up(&ctx, k)};
    for (int side = 0; side < 2; ++side) {
      int cold_status = 0;
      const double cold = cold_solve(path, j, sides[side][0], sides[side][1], &cold_status);
      if (cold_status == 3) continue;
      EXPECT_LE(pscost[side] * sides[side][2], s * cold - z + 1e-6 * (std::fabs(cold) + 1))
          << "column " << j << (side ? " up" : " down");
    }
  }
  EXPECT_GT(seeded, 0);
}

INSTANTIATE_TEST_SUITE_P(Miplib, PublicEstimateTest,
                         ::testing::Values("p0033", "lseu", "stein27", "mod008"));

}  // namespace
