// The incumbent of the global branch and bound: the acceptance rule as one table, the acceptance
// test's improvement and floor tests and its refusal of a candidate no re-optimization model
// holds, the status an accepted point is stored with, and the cutoff and branch limit the local
// MINLP search gives its next pass.
#include <gtest/gtest.h>

#include <cmath>

#include "global/global_params.h"
#include "global/gop_incumbent.h"
#include "global/gop_local_minlp.h"
#include "global/gop_search_state.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

TEST(GopAcceptanceRule, DecidesByImprovementAndInfeasibility) {
  const GopAcceptanceTolerances t{1e-6, 1e-4, 1e-6};
  struct Case {
    const char *name;
    GopAcceptanceMeasures m;
    int accept;
  };
  // om_feas, pfeas, old_fes, dnorm, obj_improv
  const Case cases[] = {
      {"the first candidate, however infeasible", {0, 1.0, 1e30, 0, 1e-9}, 1},
      {"5e-6 better, pfeas above 10 NLPFEAS", {1, 2e-5, 1e30, 1, 5e-6}, 0},
      {"5e-6 better, pfeas within 10 NLPFEAS, below old", {1, 5e-6, 1e-5, 1, 5e-6}, 1},
      {"5e-5 better, less infeasible than the incumbent", {1, 1e-6, 2e-6, 1, 5e-5}, 1},
      {"5e-5 better, as infeasible as the incumbent", {1, 2e-6, 2e-6, 1, 5e-5}, 0},
      {"1e-3 better, whatever its pfeas", {1, 5e-6, 1e-9, 1, 1e-3}, 1},
      {"at WIDTOL exactly", {1, 5e-6, 0, 1, 1e-4}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    double epsl = 1e-5;
    EXPECT_EQ(gopbbman_acceptance_rule(c.m, t, &epsl), c.accept);
  }
}

// A rejected point close to the incumbent and as infeasible raises the diagnostic tolerance to
// its infeasibility; a far one leaves it.
TEST(GopAcceptanceRule, ARejectedNearPointRaisesEpsl) {
  const GopAcceptanceTolerances t{1e-6, 1e-4, 1e-6};
  double epsl = 1e-5;
  EXPECT_EQ(gopbbman_acceptance_rule({1, 3e-3, 1e-3, 0.05, 5e-6}, t, &epsl), 0);
  EXPECT_DOUBLE_EQ(epsl, 3e-3);
  epsl = 1e-5;
  EXPECT_EQ(gopbbman_acceptance_rule({1, 3e-3, 1e-3, 0.5, 5e-6}, t, &epsl), 0);
  EXPECT_DOUBLE_EQ(epsl, 1e-5);
}

TEST(GopAcceptanceRule, AcceptedPointsAreStoredAsLocalOptima) {
  EXPECT_EQ(gopbbman_incumbent_status(1, 0), 8);
  EXPECT_EQ(gopbbman_incumbent_status(2, 0), 8);
  EXPECT_EQ(gopbbman_incumbent_status(8, 0), 8);
  EXPECT_EQ(gopbbman_incumbent_status(1, 1), 8);
  EXPECT_EQ(gopbbman_incumbent_status(2, 1), 12);
  EXPECT_EQ(gopbbman_incumbent_status(5, 0), 5);
  EXPECT_EQ(gopbbman_incumbent_status(3, 0), 12);
}

TEST(GopLocalMinlp, NextPassCutoffAndBranchLimit) {
  EXPECT_DOUBLE_EQ(gopbbman_minlp_cutoff(100, 1, 1e-6), 100 - 1e-4);
  // A maximization at 100 (search value -100) must beat 100 + 1e-4 in its own sense.
  EXPECT_DOUBLE_EQ(gopbbman_minlp_cutoff(-100, -1, 1e-6), 100 + 1e-4);
  EXPECT_DOUBLE_EQ(gopbbman_minlp_cutoff(0.5, 1, 1e-6), 0.5 - 1e-6);
  EXPECT_EQ(gopbbman_minlp_branch_limit(300), 100);
  EXPECT_EQ(gopbbman_minlp_branch_limit(2), 1);
  EXPECT_EQ(gopbbman_minlp_branch_limit(0), 1);
}

// The test on a search state: the improvement test (more than OPTTOL/2, absolutely and by the
// OPTCHKMD measure) and the floor come first, and a candidate no re-optimization model holds is
// never taken.
class GopAcceptanceTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel c;
    c.num_vars = 1;
    c.objective({EP_PUSH_VAR, 0});
    c.constraint('N', {EP_PUSH_VAR, 0});
    c.lower = {0};
    c.upper = {1};
    ASSERT_EQ(c.load(model), 0);
    s.Imodel = model;
    s.Omodel = model;
    s.setup.snapshot.gop = *model->gop_params;
    s.setup.snapshot.flttol = model->nlp_params->gop_flttol;
    s.setup.snapshot.widtol = 1e-4;
    s.setup.derived.epsl = 1e-5;
  }
  void TearDown() override {
    s.Imodel = s.Omodel = nullptr;
    NlpModelFixture::TearDown();
  }
  GopSearchState s;
};

TEST_F(GopAcceptanceTest, ImprovementFloorAndMissingPoint) {
  const double opttol = model->gop_params->gop_opttol;
  struct Case {
    const char *name;
    double incumbent, candidate, floor;
  };
  const Case cases[] = {{"better by OPTTOL/2", 10, 10 - 0.5 * opttol, -1e30},
                        {"better by 0.4 OPTTOL", 1e-3, 1e-3 - 0.4 * opttol, -1e30},
                        {"worse", 10, 11, -1e30},
                        {"below the floor", 10, 5, 6},
                        {"no re-optimization point", 10, 5, -1e30}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    s.glob_objval = c.incumbent;
    s.reopt.objval = c.candidate;
    s.glob_floorval = c.floor;
    s.reopt.pfeas = 0;
    s.om_feas = 1;
    int better = -1;
    ASSERT_EQ(gopbbman_acceptance_test(&s, 0, &better), 0);
    EXPECT_EQ(better, 0);
    EXPECT_EQ(s.reopt.pfeas, 1e30);
  }
}

TEST_F(GopAcceptanceTest, AnUpdateWithoutAReoptimizationModelIsRefused) {
  s.reopt.objval = 1;
  s.flg_nonc_sol = 1;
  EXPECT_EQ(gopbbman_incumbent_update(&s, 0), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(s.om_feas, 0);
  EXPECT_EQ(s.glob_objval, 1e30);
}

}  // namespace
