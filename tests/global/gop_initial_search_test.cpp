// The initial solution search of the global branch and bound, through the global solver's entry
// on the benchmark set's model files and on the Hock-Schittkowski problems: the first incumbent
// lies in the bounds, satisfies the rows by the independent check of the global record, is
// worth what the record says and never better than the published optimum (no claim of
// optimality while the box search is missing); the user's callback sees every point taken in the
// model's own sense; switched off, the search runs no local solve; every call gives the caller's
// settings back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "global/gop_measures.h"
#include "global/gop_search.h"
#include "mip/context/sets_rewrite.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/dispatch/hock_schittkowski_models.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

constexpr int kDebugFileBit = 0x4000;  // ZK_IPARAM_GOP_PRINTLEVEL: the per-run debug log

// Set ZK_GOP_FIRST_INCUMBENTS to print the table of first incumbents beside the optima.
bool print_table() {
  return std::getenv("ZK_GOP_FIRST_INCUMBENTS") != nullptr;
}

std::map<std::string, double> fixture_optima() {
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/global/optima.tsv");
  std::map<std::string, double> optima;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, value;
    fields >> name >> value;
    char *end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (end && *end == '\0') optima[name] = v;
  }
  return optima;
}

struct Calls {
  int count = 0;
  double last = 0;
};

int record_call(SolverModel *, void *data, double objective, const double *) {
  Calls *calls = static_cast<Calls *>(data);
  calls->count += 1;
  calls->last = objective;
  return 0;
}

class GopInitialSearch : public NlpModelFixture {
 protected:
  void read(const std::string &file) { read_global_file(file); }
  // The global solve through the entry; the caller's settings must come back unchanged.
  // The initial search is what these tests look at: the box search after it stops after a few
  // passes.
  int solve(int *status) {
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, 20), 0);
    const ParamBlockBytes before = param_block_bytes(model);
    ZKsetGOPCallback(model, record_call, &calls);
    const int rc = ZKsolveGOP(model, status);
    EXPECT_EQ(param_block_bytes(model), before);
    return rc;
  }
  // The incumbent the global record holds, checked: in the bounds and the rows (the record's
  // independent check), worth its objective, no better than `optimum` (search sense) and no
  // claim of optimality away from it. Returns the objective, or NaN when none was found.
  double checked_incumbent(double optimum, int sense) {
    const GopSolution *g = model->gop_solution;
    if (!g || (g->status != 8 && g->status != 5 && g->status != 1)) return std::nan("");
    const double tol = 1e-6 * std::max(1.0, std::fabs(optimum));
    int index = -1;
    double violation = 0;
    EXPECT_EQ(gopbbman_check_feasibility(model, kFromGop, &index, &violation), 1)
        << "index " << index << " violation " << violation;
    double value = 0;
    EXPECT_EQ(ZKcalcObjFunc(model, g->x, &value), 0);
    EXPECT_NEAR(value, g->obj, 1e-6 * std::max(1.0, std::fabs(value)));
    EXPECT_GE(sense * g->obj, optimum - tol);
    if (g->status == 1) {
      EXPECT_NEAR(sense * g->obj, optimum, tol);
    }
    EXPECT_LE(sense * g->best_bound, optimum + tol);
    return g->obj;
  }
  Calls calls;
};

TEST_F(GopInitialSearch, FirstIncumbentsOfTheBenchmarkSet) {
  const char *files[] = {"six_hump_camel.mpi", "branin.mpi",       "rastrigin2.mpi",
                         "sine_1d.mpi",        "odd_power.mpi",    "power_xy.mpi",
                         "two_wells.mpi",      "int_bilinear.mpi", "qp_circle.mpi"};
  const std::map<std::string, double> optima = fixture_optima();
  for (const char *file : files) {
    SCOPED_TRACE(file);
    ASSERT_EQ(optima.count(file), 1u);
    read(file);
    calls = Calls{};
    int status = -1;
    solve(&status);
    const double found = checked_incumbent(optima.at(file), 1);
    ASSERT_FALSE(std::isnan(found)) << "no incumbent";
    EXPECT_GE(calls.count, 1);
    EXPECT_NEAR(calls.last, found, 1e-6 * std::max(1.0, std::fabs(found)));
    if (print_table())
      std::printf("| %s | %.9g | %.9g | %d |\n", file, found, optima.at(file), status);
  }
}

// A maximization reports its incumbent and every callback value in its own sense.
TEST_F(GopInitialSearch, AMaximizationIsReportedInItsOwnSense) {
  fresh();
  CodeModel c;
  c.sense = -1;
  c.num_vars = 1;
  c.numbers = {1, 0.3};
  // -(x^2 - 1)^2 - 0.3 x: its maximum 0.3054284837 at x = -1.0355787, a local maximum -0.2941465
  // at x = 0.9601493. The search's own sense would show either with the other sign.
  c.objective({EP_PUSH_VAR, 0, EP_SQR, EP_PUSH_NUM, 0, EP_MINUS, EP_SQR, EP_PUSH_NUM, 1,
               EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PLUS, EP_NEGATE});
  c.constraint('N', {EP_PUSH_VAR, 0});
  c.lower = {-2};
  c.upper = {2};
  c.start = {-1.5};
  ASSERT_EQ(c.load(model), 0);
  int status = -1;
  solve(&status);
  const double found = checked_incumbent(-0.3054284837, -1);
  ASSERT_FALSE(std::isnan(found));
  EXPECT_TRUE(std::fabs(found - 0.3054284837) < 1e-6 || std::fabs(found + 0.2941465) < 1e-6)
      << found;
  EXPECT_GE(calls.count, 1);
  EXPECT_NEAR(calls.last, found, 1e-6);
}

int collect_log(void *, const char *text, void *texts) {
  static_cast<std::vector<std::string> *>(texts)->push_back(text);
  return 0;
}

// The log says that the search runs and what its first incumbent is worth, in the model's sense.
TEST_F(GopInitialSearch, TheLogNamesTheSearchAndItsFirstObjective) {
  read("two_wells.mpi");
  std::vector<std::string> texts;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &texts), 0);
  int status = -1;
  solve(&status);
  const double found = checked_incumbent(-0.3054284837, 1);
  ASSERT_FALSE(std::isnan(found));
  const auto has = [&](const std::string &t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  };
  EXPECT_TRUE(has("Searching for an initial solution...\n"));
  // The first incumbent is one of the two wells; the box search may improve on it later.
  char worse[64], better[64];
  std::snprintf(worse, sizeof worse, "\nInitial objective value: %f\n", 0.2941465);
  std::snprintf(better, sizeof better, "\nInitial objective value: %f\n", -0.3054284837);
  EXPECT_TRUE(has(worse) || has(better)) << "found " << found;
}

// The debug log of one global solve of the model; *status is the solve's status.
std::string debug_log_of(SolverModel *model, int *status) {
  const zktest::TempFolder dir;
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, 1 | kDebugFileBit), 0);
  EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, 20), 0);
  setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
  *status = -1;
  ZKsolveGOP(model, status);
  unsetenv("TARPO_TRACE_DIR");
  std::ifstream in(dir.file("gopopt_1.log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string start_line(const char *purpose) {
  return std::string("Start0 reopt by Rmodel ") + purpose;
}

// A model whose local solve finds no point (its rows admit none) runs, with the default
// switches, the numerical-error attempt, then "for relaxed point sol", "for good sol" and "for
// narrow sol", in this order, each while no point has been found.
TEST_F(GopInitialSearch, WithoutALocalPointTheAttemptsRunInOrder) {
  read("infeasible_disk.mpi");
  int status = -1;
  const std::string log = debug_log_of(model, &status);
  EXPECT_NE(status, 1);
  size_t at = 0;
  for (const char *purpose :
       {"due to NumErr/Inf in Omodel", "for relaxed point sol", "for good sol", "for narrow sol"}) {
    SCOPED_TRACE(purpose);
    const size_t found = log.find(start_line(purpose), at);
    ASSERT_NE(found, std::string::npos);
    at = found;
  }
}

// A model with integer variables takes the local MINLP search in place of the continuous local
// solve and of the relaxed attempts.
TEST_F(GopInitialSearch, WithIntegersTheMinlpSearchTakesTheLocalSolvesPlace) {
  read("int_bilinear.mpi");
  int status = -1;
  const std::string log = debug_log_of(model, &status);
  // The box search may prove the optimum; whatever it claims holds against the published one.
  EXPECT_FALSE(std::isnan(checked_incumbent(-12, 1)));
  EXPECT_NE(log.find("Starting local MINLP search"), std::string::npos);
  EXPECT_EQ(log.find("Starting local NLP search"), std::string::npos);
  for (const char *purpose :
       {"for feasible sol", "for relaxed point sol", "for good sol", "for narrow sol"}) {
    SCOPED_TRACE(purpose);
    EXPECT_EQ(log.find(start_line(purpose)), std::string::npos);
  }
}

// The retries change the solvers' settings of the search's own model for a pass; a call on the
// model itself gives every one of them back (only the count of its entries moves).
TEST_F(GopInitialSearch, RetriesGiveTheModelsSettingsBack) {
  const MipModelEdits edits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                               ZKdeleteConstraints, ZKsolveMIP};
  for (const char *file : {"infeasible_disk.mpi", "two_wells.mpi", "six_hump_camel.mpi"}) {
    SCOPED_TRACE(file);
    read(file);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, 1 | kDebugFileBit), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, 20), 0);
    const ParamBlockBytes before = param_block_bytes(model);
    const int32_t entries = model->gop_params->gop_sequence_no;
    const zktest::TempFolder dir;
    setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
    int status = -1;
    ZKsolvGOP_main(model, &status, edits);
    unsetenv("TARPO_TRACE_DIR");
    model->gop_params->gop_sequence_no = entries;
    EXPECT_EQ(param_block_bytes(model), before);
    std::ifstream in(dir.file("gopopt_1.log"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Reopt0 with "), std::string::npos) << "no retry ran";
  }
}

// Switched off (PRELEVEL without its bit 2 and the boxes' local search off by CORELEVEL without
// its bit 4, or no local solves at all), the search runs no local solve: nothing is found and
// the callback is never called.
TEST_F(GopInitialSearch, SwitchedOffItFindsNothing) {
  struct Case {
    const char *name;
    int param, value, param2, value2;
  };
  const Case cases[] = {
      {"PRELEVEL without bit 2", ZK_IPARAM_GOP_PRELEVEL, 1020, ZK_IPARAM_GOP_CORELEVEL, 26},
      {"USE_NLPSOLVE 0", ZK_IPARAM_GOP_USE_NLPSOLVE, 0, ZK_IPARAM_GOP_USE_NLPSOLVE, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    read("two_wells.mpi");
    ASSERT_EQ(ZKsetModelIntParameter(model, c.param, c.value), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, c.param2, c.value2), 0);
    calls = Calls{};
    int status = -1;
    solve(&status);
    EXPECT_EQ(status, 12);
    EXPECT_EQ(calls.count, 0);
  }
}

// The first incumbent of each Hock-Schittkowski problem: feasible by the independent check and
// never better than the published optimum.
TEST_F(GopInitialSearch, FirstIncumbentsOfTheHockSchittkowskiProblems) {
  const std::map<int, double> optima = published_optima();
  for (const auto &[id, optimum] : optima) {
    SCOPED_TRACE("problem " + std::to_string(id));
    fresh();
    CodeModel code;
    write_hs_problem(id, &code);
    ASSERT_EQ(code.load(model), 0);
    int status = -1;
    solve(&status);
    const double found = checked_incumbent(optimum, 1);
    if (print_table()) std::printf("| HS%d | %.9g | %.9g | %d |\n", id, found, optimum, status);
  }
}

}  // namespace
