// Nested Benders decomposition (ZK_IPARAM_STOC_METHOD 1): the known optima of app0110, the
// public sets and the farmer, seeded random trees against the extensive-form script (also under
// an aggregate stage of several periods over a tree of uneven branching), the stops by budget
// and callback, the node-wise solution and its queries, the tree's stage aggregation and the
// release of a tree whose nodes share a model record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/context/sets_rewrite.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "stochastic/nbd.h"
#include "tests/stochastic/random_program.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

const std::string kDir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";

double tolerance(double v) {
  return 1e-7 * std::max(1.0, std::fabs(v));
}

int collect_log(void *, const char *line, void *user) {
  *static_cast<std::string *>(user) += line;
  return 0;
}

struct Nbd : ModelFixture {
  void read(const std::string &set) {
    const std::string base = kDir + set;
    ASSERT_EQ(ZKreadSMPSFile(model, (base + ".cor").c_str(), (base + ".time").c_str(),
                             (base + ".stoch").c_str(), 0),
              0)
        << set;
  }
  void set(int id, int value) { ASSERT_EQ(ZKsetModelStocIntParameter(model, id, value), 0) << id; }
  // The decomposition alone, without the benchmark and the wait-and-see models.
  void decomposition_only() {
    set(ZK_IPARAM_STOC_METHOD, 1);
    set(ZK_IPARAM_STOC_CALC_EVPI, 0);
    set(ZK_IPARAM_STOC_BENCHMARK_SCEN, -5);
  }
  int solve(int *status) { return ZKsolveSP(model, status); }
  double evobj() {
    double v = NAN;
    EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &v), 0);
    return v;
  }
  int info(int item) {
    int v = -1;
    EXPECT_EQ(ZKgetStocInfo(model, item, -1, &v), 0) << item;
    return v;
  }
};

TEST_F(Nbd, KnownOptimaOfTheSampleAndThePublicSets) {
  struct Case {
    const char *set;
    double evobj;
  };
  for (const Case &c : {Case{"app0110", 44.666666666666667}, Case{"smps/farmer", -108390},
                        Case{"smps/KandW3R", 2613}, Case{"smps/app0110R", 42}}) {
    fresh();
    read(c.set);
    set(ZK_IPARAM_STOC_METHOD, 1);
    int status = -1;
    ASSERT_EQ(solve(&status), 0) << c.set;
    EXPECT_EQ(status, 2) << c.set;
    EXPECT_NEAR(evobj(), c.evobj, tolerance(c.evobj)) << c.set;
    EXPECT_GT(info(ZK_IINFO_STOC_NUM_NBO_CUTS), 0) << c.set;
    EXPECT_GE(info(ZK_IINFO_STOC_NUM_NBF_CUTS), 0) << c.set;
  }
}

// app0110 (three periods, integers in the first two, no staircase) takes the scheme {2, 1}, so
// that every integer lies in the root's model and no warning is written.
TEST_F(Nbd, TheSampleTakesTheAutomaticScheme) {
  read("app0110");
  decomposition_only();
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  set(ZK_IPARAM_STOC_PRINT_LEVEL, 1);
  int status = -1;
  ASSERT_EQ(solve(&status), 0);
  int scheme[4] = {}, length = 0;
  ASSERT_EQ(ZKgetStageAggScheme(model, scheme, &length), 0);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(scheme[0], 2);
  EXPECT_EQ(scheme[1], 1);
  EXPECT_NE(log.find("Stage 0 spans time periods 0-1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Stage 1 spans time periods 2-2 (s)\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("slave models have"), std::string::npos) << log;
}

void solve_random(Nbd *t, unsigned seed, bool aggregate_last, bool auto_scheme = true) {
  zktest::TempFolder folder;
  const random_smps::RandomProgram program(seed);
  if (aggregate_last && (program.stages() != 3 || !program.has_scenarios())) return;
  const std::string core = folder.write("r.cor", program.core()),
                    time = folder.write("r.time", program.time()),
                    stoch = folder.write("r.stoch", program.stoch());
  ASSERT_EQ(ZKreadSMPSFile(t->model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0) << seed;
  const double expected = random_smps::script_optimum(core, time, stoch);
  ASSERT_FALSE(std::isnan(expected)) << seed;
  if (aggregate_last) {
    int scheme[] = {1, 2};
    ASSERT_EQ(ZKaggregateStages(t->model, scheme, 2), 0);
  }
  t->decomposition_only();
  if (!auto_scheme) t->set(ZK_IPARAM_STOC_AUTOAGGR, 0);
  int status = -1;
  ASSERT_EQ(t->solve(&status), 0) << "seed " << seed << "\n"
                                  << program.core() << program.time() << program.stoch();
  EXPECT_EQ(status, 2) << seed;
  EXPECT_NEAR(t->evobj(), expected, tolerance(expected))
      << "seed " << seed << "\n"
      << program.core() << program.time() << program.stoch();
}

TEST_F(Nbd, RandomTreesSolveAsTheExtensiveForm) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    fresh();
    solve_random(this, seed, false);
  }
}

// The last aggregate stage spans periods 1 and 2 of a tree of uneven branching: its nodes have
// different numbers of tree nodes, so each takes a model of its own shape instead of the first
// node's shared one (which had no room for the larger nodes' blocks).
TEST_F(Nbd, UnevenNodesOfASharedStageKeepTheirOwnModels) {
  int solved = 0, uneven = 0;
  for (unsigned seed = 1; seed <= 60 && solved < 4; ++seed) {
    fresh();
    const random_smps::RandomProgram program(seed);
    if (program.stages() != 3 || !program.has_scenarios()) continue;
    solve_random(this, seed, true);
    ++solved;
    const NbdTree *t = model->stoc_data->nbd_work->tree;
    bool own = false;
    for (const NbdNode *n = t->stage_first_node[1]; n; n = n->next)
      own = own || n->model != t->stage_first_node[1]->model;
    uneven += own;
  }
  EXPECT_EQ(solved, 4);
  EXPECT_GT(uneven, 0);
}

// The budgets end the rounds (2016, 2017, status 12) and a callback's stop gives 2023.
TEST_F(Nbd, BudgetsAndTheCallbackStopTheRounds) {
  read("smps/KandW3R");
  decomposition_only();
  set(ZK_IPARAM_STOC_ITER_LIM, 1);
  int status = -1;
  EXPECT_EQ(solve(&status), ZKERR_ITERATION_LIMIT);
  EXPECT_EQ(status, 12);
  set(ZK_IPARAM_STOC_ITER_LIM, -1);
  // No time at all: the first round's end is past it whatever the clock says.
  ASSERT_EQ(ZKsetModelStocDouParameter(model, ZK_DPARAM_STOC_TIME_LIM, 0.0), 0);
  EXPECT_EQ(solve(&status), ZKERR_TIME_LIMIT);
  EXPECT_EQ(status, 12);
  ASSERT_EQ(ZKsetModelStocDouParameter(model, ZK_DPARAM_STOC_TIME_LIM, -1.0), 0);
  ASSERT_EQ(ZKsetCallback(
                model, [](SolverModel *, int, void *) { return 1; }, nullptr),
            0);
  EXPECT_EQ(solve(&status), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(status, 12);
}

// After the decomposition the scenario queries read its node-wise solution: primal values and
// slacks as the equivalent's (the literal buffers held no slacks at all). Duals and reduced
// costs are answered in the equivalent's weighing; the farmer's are not unique, so only their
// presence is checked.
TEST_F(Nbd, TheNodeWiseSolutionAnswersTheScenarioQueries) {
  read("smps/farmer");
  int status = -1;
  ASSERT_EQ(solve(&status), 0);
  const int scenarios = info(2220);
  const int n = model->num_cols, m = model->num_rows;
  std::vector<std::vector<double>> de(4);
  auto gather = [&](int s, std::vector<std::vector<double>> *v) {
    (*v)[0].assign(n, NAN);
    (*v)[1].assign(m, NAN);
    (*v)[2].assign(m, NAN);
    (*v)[3].assign(n, NAN);
    ASSERT_EQ(ZKgetScenarioPrimalSolution(model, s, (*v)[0].data(), nullptr), 0);
    ASSERT_EQ(ZKgetScenarioSlacks(model, s, (*v)[1].data()), 0);
    ASSERT_EQ(ZKgetScenarioDualSolution(model, s, (*v)[2].data()), 0);
    ASSERT_EQ(ZKgetScenarioReducedCost(model, s, (*v)[3].data()), 0);
  };
  std::vector<std::vector<std::vector<double>>> expected(scenarios, de);
  for (int s = 0; s < scenarios; ++s) gather(s, &expected[s]);
  set(ZK_IPARAM_STOC_METHOD, 1);
  ASSERT_EQ(solve(&status), 0);
  for (int s = 0; s < scenarios; ++s) {
    std::vector<std::vector<double>> got(4);
    gather(s, &got);
    for (int k = 2; k < 4; ++k)
      for (double v : got[k]) EXPECT_TRUE(std::isfinite(v)) << "scenario " << s << " vector " << k;
    for (int k = 0; k < 2; ++k)
      for (size_t i = 0; i < got[k].size(); ++i)
        EXPECT_NEAR(got[k][i], expected[s][k][i],
                    1e-6 * std::max(1.0, std::fabs(expected[s][k][i])))
            << "scenario " << s << " vector " << k << " entry " << i;
  }
}

// Stage aggregation: schemes that end at the last period, one that passes it, entries beyond
// the last aggregate stage, the shared stages and the groups of five children.
TEST_F(Nbd, TheTreeRecordAggregatesTheStages) {
  StocData *sd = spex_new_stoc_data(model, nullptr);
  ASSERT_NE(sd, nullptr);
  std::string log;
  sd->log_fn = [](StocData *, const char *text, void *user) {
    *static_cast<std::string *>(user) += text;
  };
  sd->log_user = &log;
  sd->int_params[ZK_IPARAM_STOC_PRINT_LEVEL - kStocFirstParamId] = 1;
  sd->structure.stage_count = 5;
  struct Case {
    std::vector<int> scheme;
    int error;
    std::vector<int> starts;
    const char *warning;
  };
  for (const Case &c :
       {Case{{2, 3}, 0, {0, 2, 5}, nullptr}, Case{{2, 4}, ZKERR_INTERNAL_ERROR, {}, nullptr},
        Case{{2, 3, 1}, 0, {0, 2, 5}, "ignoring existing data beyond aggregate stage 2"},
        Case{{}, 0, {0, 1, 2, 3, 4, 5}, nullptr}}) {
    log.clear();
    sd->agg_scheme = c.scheme;
    int error = -1;
    NbdTree *t = spex_nbd_create_tree_record(sd, &error);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(t->num_stages + 1, static_cast<int>(c.starts.size()));
      for (size_t k = 0; k < c.starts.size(); ++k) EXPECT_EQ(t->stage_start[k], c.starts[k]);
      EXPECT_EQ(t->stage_flags[t->num_stages - 1], kNbdStageShared);
      EXPECT_EQ(t->stage_flags[0], 0u);
    } else {
      EXPECT_TRUE(log.empty()) << log;
    }
    if (c.warning) {
      EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    }
    delete t;
  }
  sd->agg_scheme.clear();
  sd->structure.stage_count = 3;
  sd->int_params[ZK_IPARAM_STOC_SHARE_BEGSTAGE - kStocFirstParamId] = 0;
  int error = -1;
  NbdTree *t = spex_nbd_create_tree_record(sd, &error);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(t->stage_flags[0], 0u);
  EXPECT_EQ(t->stage_flags[1], kNbdStageShared | kNbdStageParksCuts);
  EXPECT_EQ(t->stage_flags[2], kNbdStageShared);
  EXPECT_NE(log.find("Stage 1 spans time periods 1-1 (s)\n"), std::string::npos) << log;
  delete t;
  spex_free_stoc_data(&sd);
}

// Two nodes share one record that carries the first's id: only the first owns it, and the
// release frees it once (a second free would be caught by the sanitizers).
TEST(NbdRelease, ASharedRecordIsFreedOnceByItsOwner) {
  NbdWork *work = new NbdWork;
  work->tree = new NbdTree;
  NbdNode *root = new NbdNode;
  work->tree->root = root;
  root->model = new NbdNodeModel;
  root->model->loaded_node = 0;
  for (int id : {1, 2}) {
    NbdNode *child = new NbdNode;
    child->id = id;
    child->parent = root;
    root->children.push_back(child);
  }
  auto *shared = new NbdNodeModel;
  shared->loaded_node = 1;
  root->children[0]->model = root->children[1]->model = shared;
  spex_node_mark_owner(root);
  EXPECT_TRUE(root->flags & kNbdNodeOwnsModel);
  EXPECT_TRUE(root->children[0]->flags & kNbdNodeOwnsModel);
  EXPECT_FALSE(root->children[1]->flags & kNbdNodeOwnsModel);
  spex_free_decomp_workspace(&work);
  EXPECT_EQ(work, nullptr);
  spex_free_decomp_workspace(&work);
}

// y += x A v over a stage block; an empty block leaves y alone.
TEST_F(Nbd, TheStageBlockProductAddsTheBlockTimesTheVector) {
  read("app0110");
  const StocStructure &s = model->stoc_data->structure;
  const StageBlock &b = s.blocks[3 + 1];  // (2, 1)
  std::vector<double> v(static_cast<size_t>(b.cols), 1.0), y(static_cast<size_t>(b.rows), 0.5);
  std::vector<double> expected = y;
  for (int k = 0; k < b.cols; ++k)
    for (int e = b.col_start[k]; e < b.col_start[k + 1]; ++e)
      expected[b.nz_row[e]] += 2 * b.values[e];
  spex_stage_block_axpy(&s, v.data(), 2.0, 2, 1, y.data());
  EXPECT_EQ(y, expected);
  StocStructure empty = {};
  empty.blocks.resize(1);
  std::vector<double> z = {3.0};
  spex_stage_block_axpy(&empty, v.data(), 2.0, 0, 0, z.data());
  EXPECT_EQ(z[0], 3.0);
}

// min -x + y/2 with x <= 10, y >= x - 3 and y <= xi (xi 2 or 4, each with probability 1/2): the
// first round's x = 10 leaves scenario 0 infeasible, so the root gets a feasibility cut and the
// leaves are passed again; the optimum is x = 5 with -4. Maximising the negated objective
// gives 4. With xi -1 or 4 no x fits scenario 0: the cuts leave the root infeasible.
struct SmallTree : Nbd {
  void load(int sense, double low_outcome) {
    const double cost[] = {-1.0 * sense, 0.5 * sense}, rhs[] = {10, -3, 0}, lower[] = {0, 0},
                 upper[] = {1e30, 100}, values[] = {1, -1, 1, 1};
    const int begins[] = {0, 2, 4}, rows[] = {0, 1, 1, 2}, row_stage[] = {0, 1, 1},
              col_stage[] = {0, 1};
    ASSERT_EQ(ZKloadLPData(model, 3, 2, sense, 0, cost, rhs, "LGL", 4, begins, nullptr, values,
                           rows, lower, upper),
              0);
    ASSERT_EQ(ZKloadStageData(model, 2, row_stage, col_stage), 0);
    const double probs[] = {0.5, 0.5}, outcomes[] = {low_outcome, 4};
    ASSERT_EQ(ZKaddDiscreteIndep(model, 2, -5, 0, 2, probs, outcomes, 0), 0);
    decomposition_only();
  }
};

TEST_F(SmallTree, AnInfeasibleLeafCutsItsParent) {
  for (int sense : {1, -1}) {
    fresh();
    load(sense, 2);
    int status = -1;
    ASSERT_EQ(solve(&status), 0) << sense;
    EXPECT_EQ(status, 2);
    EXPECT_NEAR(evobj(), -4.0 * sense, 1e-9) << sense;
    EXPECT_GT(info(ZK_IINFO_STOC_NUM_NBF_CUTS), 0);
    double x[2] = {};
    ASSERT_EQ(ZKgetScenarioPrimalSolution(model, 0, x, nullptr), 0);
    EXPECT_NEAR(x[0], 5, 1e-9);
    EXPECT_NEAR(x[1], 2, 1e-9);
  }
}

TEST_F(SmallTree, CutsThatLeaveTheRootInfeasibleEndTheRun) {
  load(1, -1);
  int status = -1;
  EXPECT_EQ(solve(&status), ZKERR_STOC_NODE_INFEASIBLE);
  EXPECT_EQ(status, 12);
  EXPECT_GE(info(ZK_IINFO_STOC_NUM_NBF_CUTS), 2);
  double value = 0;
  EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetScenarioSlacks(model, 0, &value), ZKERR_INFO_NOT_AVAILABLE);
}

// A node method outside the solvers is refused before any tree is built; the last run's tree
// stays.
TEST_F(SmallTree, AnUnknownNodeMethodKeepsTheLastTree) {
  load(1, 2);
  int status = -1;
  ASSERT_EQ(solve(&status), 0);
  StocData *sd = model->stoc_data;
  NbdWork *work = sd->nbd_work;
  ASSERT_NE(work, nullptr);
  sd->int_params[ZK_IPARAM_STOC_REOPT - kStocFirstParamId] = 9;
  EXPECT_EQ(solve(&status), ZKERR_UNKNOWN_SOLVER);
  EXPECT_EQ(status, 12);
  EXPECT_EQ(sd->nbd_work, work);
}

// Node statuses the solver gives: one it does not classify (5) leaves the node unclassified
// with a warning; "infeasible or unbounded" runs the power solve, whose 144 tries end on
// unbounded.
int unclassified(int, int) {
  return 5;
}
int infeasible_or_unbounded(int, int) {
  return 6;
}

TEST_F(SmallTree, TheSolversStatusesAreRecovered) {
  struct Case {
    NbdStatusProbe probe;
    int rc;
    const char *warning;
    int root_solves;
  };
  for (const Case &c :
       {Case{unclassified, ZKERR_INTERNAL_ERROR, "\nWarning: Unhandled status (5)\n", 2},
        Case{infeasible_or_unbounded, ZKERR_STOC_NODE_UNBOUNDED,
             "\nWarning: Unexpected ZK_STATUS_INFORUNB status (6) at termination. Attempting "
             "power solve...\n",
             145}}) {
    fresh();
    load(1, 2);
    std::string log;
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
    spex_nbd_status_probe = c.probe;
    int status = -1;
    const int rc = solve(&status);
    spex_nbd_status_probe = nullptr;
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(status, 12);
    EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    EXPECT_EQ(model->stoc_data->nbd_work->tree->root->num_solves, c.root_solves);
  }
}

// The progress table: its header before rows 1, 21, 41, ...
TEST_F(Nbd, TheProgressTableRepeatsItsHeader) {
  read("smps/KandW3R");
  decomposition_only();
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  int status = -1;
  ASSERT_EQ(solve(&status), 0);
  auto count = [&](const std::string &text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  const int rounds = model->stoc_data->nbd_work->tree->round;
  EXPECT_GT(rounds, 1);
  EXPECT_EQ(count("\n\nRounds    Iters  oCuts+fCuts       EV(Z(L))      EV(Z(U))"),
            (rounds + 19) / 20)
      << log;
}

// KandW3R's last rows reach the first period's columns: in three one-period stages the middle
// nodes' cuts would hold only for the root's decisions of their round (the rounds then stopped
// at 4401), so that grouping is refused; the automatic one, {1, 2}, solves it.
TEST_F(Nbd, AGroupingWhoseLinksSkipAStageIsRefused) {
  read("smps/KandW3R");
  decomposition_only();
  set(ZK_IPARAM_STOC_AUTOAGGR, 0);
  int status = -1;
  EXPECT_EQ(solve(&status), ZKERR_STOC_BAD_AGGREGATION);
  EXPECT_EQ(status, 12);
}

// Random trees in one-period stages, the middle stage shared from period 1 on (its nodes park
// their cut rows while the others use the model): those whose links skip a stage are refused,
// the others solve as the extensive form.
TEST_F(Nbd, RandomTreesInOnePeriodStages) {
  int solved = 0, refused = 0;
  for (unsigned seed = 1; seed <= 16; ++seed) {
    fresh();
    zktest::TempFolder folder;
    const random_smps::RandomProgram program(seed);
    const std::string core = folder.write("r.cor", program.core()),
                      time = folder.write("r.time", program.time()),
                      stoch = folder.write("r.stoch", program.stoch());
    ASSERT_EQ(ZKreadSMPSFile(model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0) << seed;
    decomposition_only();
    set(ZK_IPARAM_STOC_AUTOAGGR, 0);
    if (program.stages() == 3) set(ZK_IPARAM_STOC_SHARE_BEGSTAGE, 1);
    int status = -1;
    const int rc = solve(&status);
    if (rc == ZKERR_STOC_BAD_AGGREGATION) {
      ++refused;
      continue;
    }
    ASSERT_EQ(rc, 0) << "seed " << seed << "\n"
                     << program.core() << program.time() << program.stoch();
    const double expected = random_smps::script_optimum(core, time, stoch);
    EXPECT_NEAR(evobj(), expected, tolerance(expected)) << "seed " << seed;
    solved += program.stages() == 3;
  }
  EXPECT_GT(solved, 0);
  EXPECT_GT(refused, 0);
}
}  // namespace
