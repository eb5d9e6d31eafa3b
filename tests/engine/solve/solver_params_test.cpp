// The translation of engine parameters into solver-library parameters and the two override
// layers after it, against a real solver environment and model.
#include "engine/solve/solver_params.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/commands/api_settings.h"
#include "engine/core/engine_clock.h"
#include "engine/generator/model_stats.h"
#include "engine/settings/engine_params.h"
#include "tests/engine/solve/solver_model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Sets engine parameters in the state record, runs SETAPIPARS against a real library model and
// environment, and reads the resulting solver parameters back through the fixture's getters.
// READAPIPAR then lays the parameter file over that translation and the settings stored by
// APISTORE over the file, so the call order decides which value survives. Time comes from this
// variable instead of the real clock, which makes the remaining time limits exact.
double g_now = 0.0;
// A plain function over a global, as it is handed over as the clock source by name. Time stands
// still until a test assigns g_now.
double fakeClock() {
  return g_now;
}

// Installs the fake clock for the life of one test. The constructor runs after that of
// SolverModelTest, so tpo and the library model already exist when the run start is marked.
class SolverParamsTest : public SolverModelTest {
 protected:
  SolverParamsTest() {
    setMonotonicClockSource(fakeClock);
    g_now = 1000.0;
    // Has to follow the two lines above: the start is taken from the fake clock at 1000, and a
    // test then gets e seconds elapsed by setting g_now to 1000 + e.
    MARKRUNSTART(tpo);
  }
  // The clock source is set without naming an engine, so it would outlive this fixture and leave
  // later tests reading g_now.
  ~SolverParamsTest() override { setMonotonicClockSource(nullptr); }
};

TEST_F(SolverParamsTest, DefaultTranslationIsAcceptedWithoutMessages) {
  SETAPIPARS(tpo);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(modelInt(ZK_IPARAM_NLP_PRELEVEL), 126);
  EXPECT_EQ(envInt(ZK_IPARAM_NLP_SOLVER), 9);
  // Compared exactly, not within a tolerance: the engine's value has to arrive in the library
  // unscaled and unrounded.
  EXPECT_EQ(modelDouble(ZK_DPARAM_SOLVER_FEASTOL), tpo->FLFTOL);
  EXPECT_EQ(modelDouble(ZK_DPARAM_MIP_INTTOL), tpo->ABSINT);
}

TEST_F(SolverParamsTest, IterationAndTimeLimits) {
  const struct {
    int32_t itrlim;
    int32_t timlim;
    double elapsed;
    int expected_iterations;
    int expected_seconds;
  } cases[] = {
      {0, 0, 0.0, -1, -1},  // 0 means no limit, which the library spells -1
      {500, 100, 0.0, 500, 100},
      {500, 100, 30.9, 500, 70},  // whole seconds elapsed count
      {7, 100, 250.0, 7, 1},      // a limit that has run out still passes 1
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.timlim);
    tpo->ITRLIM = c.itrlim;
    tpo->TIMLIM = c.timlim;
    // The start mark stays at 1000 for all cases. With 30.9 seconds gone, 30 are subtracted and
    // 100 - 30 = 70 remain; with 250 gone the difference is negative and is raised to 1, since -1
    // would read as no limit.
    g_now = 1000.0 + c.elapsed;
    SETAPIPARS(tpo);
    for (int id : {ZK_IPARAM_LP_ITRLMT, ZK_IPARAM_MIP_ITRLIM, ZK_IPARAM_NLP_ITRLMT,
                   ZK_IPARAM_STOC_ITER_LIM}) {
      // Some limits keep "no limit" in the library's own spelling, the largest int.
      const int stored = modelInt(id);
      EXPECT_EQ(stored == INT32_MAX ? -1 : stored, c.expected_iterations) << id;
    }
    // The time limit must reach both the model and the environment, so each of these ids is read
    // from the two places.
    for (int id : {ZK_IPARAM_MIP_TIMLIM, ZK_IPARAM_SOLVER_TIMLMT, ZK_IPARAM_GOP_TIMLIM}) {
      EXPECT_EQ(modelInt(id), c.expected_seconds) << id;
      EXPECT_EQ(envInt(id), c.expected_seconds) << id;
    }
    // The stochastic time limit is a double parameter, unlike the integer ones above, and needs
    // the double getter.
    EXPECT_EQ(modelDouble(ZK_DPARAM_STOC_TIME_LIM), c.expected_seconds);
  }
}

// Rows whose value is a rule over one engine parameter: each case sets the parameter, runs the
// translation and reads the solver parameter back from the model and the environment.
TEST_F(SolverParamsTest, RuleRows) {
  const struct {
    const char *what;
    // A pointer to a member lets one loop set a different engine field per row. It can be applied
    // to tpo because TPOTYPE has TpoParmWork as its base.
    int32_t TpoParmWork::*parameter;
    int32_t value;
    int id;
    int expected;
  } cases[] = {
      {"PRBLVL 0", &TpoParmWork::PRBLVL, 0, ZK_IPARAM_MIP_PRELEVEL, 1022},
      {"PRBLVL 1", &TpoParmWork::PRBLVL, 1, ZK_IPARAM_MIP_PRELEVEL, 0},
      {"PRBLVL 2", &TpoParmWork::PRBLVL, 2, ZK_IPARAM_MIP_PRELEVEL, 62},
      {"PRBLVL 3", &TpoParmWork::PRBLVL, 3, ZK_IPARAM_MIP_PRELEVEL, 126},
      {"PRBLVL 6", &TpoParmWork::PRBLVL, 6, ZK_IPARAM_MIP_PRELEVEL, 1022},
      {"PRBLVL 7", &TpoParmWork::PRBLVL, 7, ZK_IPARAM_MIP_PRELEVEL, 2046},
      {"REDUCE 1", &TpoParmWork::REDUCE, 1, ZK_IPARAM_LP_PRELEVEL, 126},
      {"REDUCE 0", &TpoParmWork::REDUCE, 0, ZK_IPARAM_LP_PRELEVEL, 0},
      {"DERCMP 0", &TpoParmWork::DERCMP, 0, ZK_IPARAM_NLP_AUTODERIV, 2},
      {"DERCMP 2", &TpoParmWork::DERCMP, 2, ZK_IPARAM_NLP_AUTODERIV, 1},
      {"DERCMP 3", &TpoParmWork::DERCMP, 3, ZK_IPARAM_NLP_AUTODERIV, 0},
      {"DERCMP 2 diff", &TpoParmWork::DERCMP, 2, ZK_IPARAM_NLP_DERIV_DIFFTYPE, 0},
      {"DERCMP 3 diff", &TpoParmWork::DERCMP, 3, ZK_IPARAM_NLP_DERIV_DIFFTYPE, 3},
      {"DERCMP 4 diff", &TpoParmWork::DERCMP, 4, ZK_IPARAM_NLP_DERIV_DIFFTYPE, 1},
      {"CUTAPP 1 depth", &TpoParmWork::CUTAPP, 1, ZK_IPARAM_MIP_CUTDEPTH, 0},
      {"CUTAPP 2 depth", &TpoParmWork::CUTAPP, 2, ZK_IPARAM_MIP_CUTDEPTH, 5},
      {"CUTAPP 1 freq", &TpoParmWork::CUTAPP, 1, ZK_IPARAM_MIP_CUTFREQ, 1},
      {"CUTAPP 2 freq", &TpoParmWork::CUTAPP, 2, ZK_IPARAM_MIP_CUTFREQ, 10},
      {"NODESL 0", &TpoParmWork::NODESL, 0, ZK_IPARAM_MIP_NODESELRULE, 4},
      {"NODESL 3", &TpoParmWork::NODESL, 3, ZK_IPARAM_MIP_NODESELRULE, 3},
      {"PRIMPR 2", &TpoParmWork::PRIMPR, 2, ZK_IPARAM_SPLEX_PPRICING, 0},
      {"PRIMPR 0", &TpoParmWork::PRIMPR, 0, ZK_IPARAM_SPLEX_PPRICING, -1},
      {"DUALPR 4", &TpoParmWork::DUALPR, 4, ZK_IPARAM_SPLEX_DPRICING, 3},
      {"DUALPR 0", &TpoParmWork::DUALPR, 0, ZK_IPARAM_SPLEX_DPRICING, -1},
      {"BRANPR 1", &TpoParmWork::BRANPR, 1, ZK_IPARAM_MIP_BRANCH_PRIO, 4},
      {"DECOMP 1", &TpoParmWork::DECOMP, 1, ZK_IPARAM_DECOMPOSITION_TYPE, 2},
      {"DECOMP 0", &TpoParmWork::DECOMP, 0, ZK_IPARAM_DECOMPOSITION_TYPE, 1},
      {"GLBREF 3", &TpoParmWork::GLBREF, 3, ZK_IPARAM_GOP_ALGREFORMMD, 18},
      {"NLPVER 1", &TpoParmWork::NLPVER, 1, ZK_IPARAM_NLP_LOCAL_VER, 2},
      {"NLPVER 0", &TpoParmWork::NLPVER, 0, ZK_IPARAM_NLP_LOCAL_VER, 3},
      {"DBGCLD 4", &TpoParmWork::DBGCLD, 4, ZK_IPARAM_IIS_TOPOPT, 0},
      {"DBGWRM 2", &TpoParmWork::DBGWRM, 2, ZK_IPARAM_IIS_REOPT, 2},
      {"REFRAQ 0", &TpoParmWork::REFRAQ, 0, ZK_IPARAM_SPLEX_REFACFRQ, 0},
      {"REFRAQ 50", &TpoParmWork::REFRAQ, 50, ZK_IPARAM_SPLEX_REFACFRQ, 50},
      // The crossover switch overrides the solution-type row set at the start.
      {"BCROSS 0 type", &TpoParmWork::BCROSS, 0, ZK_IPARAM_SOLVER_IUSOL, 0},
      {"BCROSS 0 barrier", &TpoParmWork::BCROSS, 0, ZK_IPARAM_SOLVER_IPMSOL, 1},
      {"SPMTHD 2 method", &TpoParmWork::SPMTHD, 2, ZK_IPARAM_STOC_METHOD, 1},
      {"SPMTHD 2 map", &TpoParmWork::SPMTHD, 2, ZK_IPARAM_STOC_MAP_MPI2LP, 1},
      {"SPMTHD 3 map", &TpoParmWork::SPMTHD, 3, ZK_IPARAM_STOC_MAP_MPI2LP, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the defaults back before the row sets its one parameter. Otherwise a value such as
    // DERCMP 4 would stay in force for the rows after it.
    PARMDEFAULTS(tpo);
    tpo->*c.parameter = c.value;
    SETAPIPARS(tpo);
    EXPECT_EQ(modelInt(c.id), c.expected);
  }
  // Checked once after the loop: a parameter refused in any of the cases would have left a
  // message.
  EXPECT_TRUE(messages().empty());
}

TEST_F(SolverParamsTest, QuadraticModelsReoptimizeWithTheBarrier) {
  tpo->REOPTB = 1;
  tpo->REOPTX = 2;
  // Classes 3 and 7 lie just outside the quadratic range 4 to 6 and pin its two edges.
  for (int32_t model_class : {1, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(model_class);
    tpo->MODSTAT[kStatClass] = model_class;
    SETAPIPARS(tpo);
    const bool quadratic = model_class >= 4 && model_class <= 6;
    // REOPTB and REOPTX hold 1 and 2, so a 3 in both parameters can't come from either setting; it
    // shows that the model class has overridden them.
    EXPECT_EQ(modelInt(ZK_IPARAM_MIP_REOPT), quadratic ? 3 : 1);
    EXPECT_EQ(modelInt(ZK_IPARAM_MIP_TOPOPT), quadratic ? 3 : 2);
  }
}

TEST_F(SolverParamsTest, CutMaskOfRootAndTree) {
  const struct {
    int32_t gub, objective, basis;
    // The masks are sums of bits, one for the root and one for the tree. In the last row BASCTS
    // adds 4096 to the root, giving 22530, while the tree stays at 18434 as in the row before.
    int top, tree;
  } cases[] = {
      {0, 0, 0, 16384, 16384 + 2048},
      {1, 1, 0, 16384 + 2 + 2048, 16384 + 2 + 2048},
      {1, 1, 1, 16384 + 2 + 2048 + 4096, 16384 + 2 + 2048},
  };
  for (const auto &c : cases) {
    // The nine other cut switches are cleared so that just the three in the table can vary the
    // masks. The 16384 remains even when all twelve are 0.
    tpo->FLWCTS = tpo->LFTCTS = tpo->PLOCTS = tpo->DISCTS = tpo->KNPCTS = 0;
    tpo->LATCTS = tpo->GOMCTS = tpo->COFCTS = tpo->GCDCTS = 0;
    tpo->GUBCTS = c.gub;
    tpo->OBJCTS = c.objective;
    tpo->BASCTS = c.basis;
    SETAPIPARS(tpo);
    EXPECT_EQ(modelInt(ZK_IPARAM_MIP_CUTLEVEL_TOP), c.top);
    EXPECT_EQ(modelInt(ZK_IPARAM_MIP_CUTLEVEL_TREE), c.tree);
  }
}

TEST_F(SolverParamsTest, HurdleSetsTheCutoffOrSwitchesItOff) {
  tpo->HURDLEFLAG = 1;
  tpo->HURDLEVAL = 42.5;
  SETAPIPARS(tpo);
  EXPECT_EQ(modelDouble(ZK_DPARAM_MIP_CUTOFFOBJ), 42.5);
  // Switched on by hand first, so that the 0 read below must have been written by the translation
  // and is not a value left from before.
  ZKsetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, 1);
  tpo->HURDLEFLAG = 0;
  SETAPIPARS(tpo);
  EXPECT_EQ(modelInt(ZK_IPARAM_MIP_USECUTOFFOBJ), 0);
}

TEST_F(SolverParamsTest, MultistartCountAndLinearization) {
  const struct {
    int32_t nl_vars, rows, vars, multis;
    int expected;
  } cases[] = {
      {0, 2, 2, 7, 1},  // a model without nonlinear variables
      {3, 2, 2, 7, 7},
      {3, 6, 6, 0, 5},  // small: 12 rows and variables together
      {3, 6, 7, 0, 1},
  };
  // With MULTIS 0 the count depends on size: 6 + 6 = 12 rows and variables give 5 starts, 6 + 7 =
  // 13 give 1. An explicit 7 is taken as it is, unless the model has no nonlinear variables.
  for (const auto &c : cases) {
    tpo->NGENNLVARS = c.nl_vars;
    tpo->NGENROWS = c.rows;
    tpo->NGENVARS = c.vars;
    tpo->MULTIS = c.multis;
    SETAPIPARS(tpo);
    // The count is kept in the engine's record as well as sent to the library, and the two must
    // agree.
    EXPECT_EQ(tpo->MSTARTCNT, c.expected);
    EXPECT_EQ(modelInt(ZK_IPARAM_NLP_MAXLOCALSEARCH), c.expected);
  }
  tpo->LNRISE = 2;
  tpo->STOCIND = -1;
  SETAPIPARS(tpo);
  EXPECT_EQ(modelInt(ZK_IPARAM_NLP_LINEARZ), 2);
  // LNRISE is still 2; a positive STOCIND alone brings the linearization down to 1.
  tpo->STOCIND = 1;
  SETAPIPARS(tpo);
  EXPECT_EQ(modelInt(ZK_IPARAM_NLP_LINEARZ), 1);
}

TEST_F(SolverParamsTest, SamplingFlagSwitchesContinuousOnlySamplingOff) {
  tpo->SPSCON = 1;
  SETAPIPARS(tpo);
  EXPECT_EQ(modelInt(ZK_IPARAM_STOC_SAMP_CONT_ONLY), 1);
  // SPSCON stays 1, so the 0 below comes from the flag taking precedence over the setting.
  tpo->SPSAMPFLAG = 1;
  SETAPIPARS(tpo);
  EXPECT_EQ(modelInt(ZK_IPARAM_STOC_SAMP_CONT_ONLY), 0);
}

TEST_F(SolverParamsTest, OnlyTheFirstRefusedParameterIsReported) {
  // Without a model every model setter fails: one message 191 for the whole translation.
  tpo->SOLVMODEL = nullptr;
  // The translation has to carry on after a refusal; stopping at the first one would leave the
  // environment without the later parameters.
  SETAPIPARS(tpo);
  EXPECT_EQ(messages(), (std::vector<int32_t>{191}));
  EXPECT_TRUE(screenHas("  ZUNKA API routine: ZKsetParameter"));
  // The environment still got every parameter.
  tpo->SOLVMODEL = model;
  EXPECT_EQ(envInt(ZK_IPARAM_MIP_NODESELRULE), 4);
}

// Runs each test inside its own temporary folder, because READAPIPAR is given no path and the
// tests write the parameter file by its bare name. The working directory belongs to the whole
// process, so it is saved first and restored in the destructor body, which runs before folder_ is
// destroyed.
class ParameterFileTest : public SolverParamsTest {
 protected:
  ParameterFileTest() : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.path());
  }
  ~ParameterFileTest() override { std::filesystem::current_path(saved_); }

  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // READAPIPAR opens the file.
  void writeFile(const std::string &name, const std::string &text) { std::ofstream(name) << text; }
  // Counts whole screen lines that match exactly, so an announcement of the lower-case file name
  // is not included.
  long announcements() const {
    return std::count(host.screen.begin(), host.screen.end(),
                      " Reading API parameters from: ZUNKA.PAR");
  }

  zktest::TempFolder folder_;
  std::filesystem::path saved_;
};

TEST_F(ParameterFileTest, FileIsReadEveryTimeButAnnouncedOncePerRequest) {
  writeFile("ZUNKA.PAR", "ZK_IPARAM_MIP_BRANCHDIR = 2\n");
  // Makes the translation write 0, which differs from the file's 2. Each pass puts the 0 back, so
  // the 2 after the second READAPIPAR proves that the file was read again.
  tpo->BRANDR = 0;
  for (int pass = 0; pass < 2; ++pass) {
    SETAPIPARS(tpo);
    EXPECT_EQ(modelInt(ZK_IPARAM_MIP_BRANCHDIR), 0);
    READAPIPAR(engine.work, tpo);
    EXPECT_EQ(modelInt(ZK_IPARAM_MIP_BRANCHDIR), 2);  // the file overrides the translation
  }
  EXPECT_EQ(announcements(), 1);
  tpo->APIPARSHOWN = 0;  // as every SOLVER call does
  READAPIPAR(engine.work, tpo);
  EXPECT_EQ(announcements(), 2);
  tpo->APIPARSHOWN = 0;
  // The shown flag has just been cleared, so it is TERSEO 2 that suppresses the third
  // announcement.
  tpo->TERSEO = 2;
  // Resets the parameter so that the 2 found below proves the file was still applied, though
  // silently.
  ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCHDIR, 0);
  READAPIPAR(engine.work, tpo);
  EXPECT_EQ(announcements(), 2);
  EXPECT_EQ(modelInt(ZK_IPARAM_MIP_BRANCHDIR), 2);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ParameterFileTest, CustomSettingsWinOverTheFile) {
  writeFile("zunka.par", "ZK_IPARAM_MIP_BRANCHDIR = 2\n");
  const int32_t id = ZK_IPARAM_MIP_BRANCHDIR;
  const int32_t type = kApiInteger;
  // APISTORE takes its arguments by address and the value as a double, even for a parameter of
  // integer type.
  const double value = 1.0;
  int32_t status = 0;
  APISTORE(engine.work, tpo, &id, &type, &value, &status);
  ASSERT_EQ(status, 0);
  // One call applies both layers: the file sets 2, then the stored setting replaces it with 1. In
  // the opposite order the 2 would remain.
  READAPIPAR(engine.work, tpo);
  EXPECT_EQ(modelInt(ZK_IPARAM_MIP_BRANCHDIR), 1);
  EXPECT_TRUE(screenHas(" Reading API parameters from: zunka.par"));
}

// A missing parameter file is a normal case, not an error: neither an announcement nor a message
// may appear.
TEST_F(ParameterFileTest, NoFileIsSilent) {
  READAPIPAR(engine.work, tpo);
  EXPECT_TRUE(host.screen.empty());
  EXPECT_TRUE(messages().empty());
}

}  // namespace
