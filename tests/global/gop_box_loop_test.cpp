// The root box and the first pass of the global box loop: the bound limit of very wide branching
// candidates, which variables are branching candidates, and, on the benchmark set's model
// files, that the root box after its first propagation and the propagation of the loop's first
// pass still holds every published optimal point and the incumbent, with a floor that never
// exceeds the optimum; through the global entry, no answer is ever wrong and the caller's
// settings come back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "global/gop_box_loop.h"
#include "global/gop_box_propagation.h"
#include "global/gop_boxlist.h"
#include "global/gop_initial_search.h"
#include "global/gop_presolve.h"
#include "global/gop_reopt.h"
#include "global/gop_root_box.h"
#include "global/gop_search_state.h"
#include "global/gop_setup.h"
#include "global/gop_termination.h"
#include "global/gop_working_models.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

TEST(GopRootBoxLimit, BoundsAreLimitedOnlyWhereTheLimitLiesInTheirRange) {
  struct Case {
    double lb, ub, limit, want_lb, want_ub;
  };
  const Case cases[] = {
      {-1e20, 5, 1e10, -1e10, 5},       {-5, 1e20, 1e10, -5, 1e10},
      {-1e20, 1e20, 1e6, -1e6, 1e6},    {-1e20, -2e10, 1e10, -1e20, -2e10},
      {3e10, 1e20, 1e10, 3e10, 1e20},   {-1e9, 1e9, 1e10, -1e9, 1e9},
      {-1e10, 1e10, 1e10, -1e10, 1e10},
  };
  for (const Case &c : cases) {
    double lb = c.lb, ub = c.ub;
    gopbbman_limit_bounds(&lb, &ub, c.limit);
    EXPECT_EQ(lb, c.want_lb) << c.lb << " " << c.ub << " " << c.limit;
    EXPECT_EQ(ub, c.want_ub) << c.lb << " " << c.ub << " " << c.limit;
  }
}

class GopBoxLoop : public NlpModelFixture {
 protected:
  void read(const std::string &file) { read_global_file(file); }
};

// min x*y + z s.t. x^2 + z <= 4 over [0, 2]^3 with a fourth, unused column w: x and y enter
// nonlinear terms, z and w do not.
TEST_F(GopBoxLoop, BranchingCandidatesAreTheVariablesOfNonlinearTerms) {
  CodeModel c;
  c.num_vars = 4;
  c.objective({EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 2, EP_PLUS});
  c.numbers = {4};
  c.constraint('L', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 2, EP_PLUS,
                     EP_PUSH_NUM, 0, EP_MINUS});
  c.lower = {0, 0, 0, 0};
  c.upper = {2, 2, 2, 2};
  ASSERT_EQ(c.load(model), 0);
  std::vector<int> flags;
  gopbbman_branch_candidates(model, &flags);
  ASSERT_GE(flags.size(), 4u);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 0);
  EXPECT_EQ(flags[3], 0);
}

struct KnownOptimum {
  std::string file;
  double optimum;
  std::vector<std::vector<double>> points;  // the optimal points (the model's columns)
};

// The optimal points optima.tsv gives (its third column: the coordinates, comma-separated)
// and the other optimal points of models with more than one, and of those it gives none for.
std::vector<KnownOptimum> known_optima() {
  std::vector<KnownOptimum> cases = {
      {"six_hump_camel.mpi", -1.0316284535, {{-0.0898420131, 0.7126564030}}},
      {"branin.mpi", 0.397887358, {{-M_PI, 12.275}, {M_PI, 2.275}}},
      {"int_bilinear.mpi", -12, {{3, 4}, {4, 3}}},
  };
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/global/optima.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, value, point;
    if (!(fields >> name >> value >> point)) continue;
    std::vector<double> x;
    std::istringstream coords(point);
    for (std::string c; std::getline(coords, c, ',');) x.push_back(std::stod(c));
    cases.push_back({"", std::stod(value), {x}});
    cases.back().file = name;
  }
  return cases;
}

// The published points carry seven significant digits at least.
constexpr double kPointTol = 1e-6;

// 1 when x lies in slot 0 of the box over the model's first columns, within `tol` scaled by
// the coordinate's size.
bool box_holds(const GopBoxList *box, const std::vector<double> &x, double tol) {
  for (size_t j = 0; j < x.size(); ++j) {
    const double t = tol * std::max(1.0, std::fabs(x[j]));
    if (x[j] < box->lb[j] - t || x[j] > box->ub[j] + t) return false;
  }
  return true;
}

// The phases of the search up to the loop's first propagation, run one by one on the model,
// then the state's exit restores; returns the checks' failures through gtest.
void check_first_pass(SolverModel *model, const KnownOptimum &k, bool all_passes) {
  const ParamBlockBytes before = param_block_bytes(model);
  const int32_t entries = model->gop_params->gop_sequence_no;
  {
    GopSearchState s;
    s.Imodel = model;
    s.edits = &kEdits;
    int status = -1, shortcut = 0;
    ASSERT_EQ(gopbbman_setup(&s, &status, &shortcut), 0);
    ASSERT_EQ(shortcut, 0);
    int rc = gop_presolve_run(&s, &status);
    if (rc == 0 && !s.search_settled) rc = gopbbman_build_working_models(&s);
    if (rc == 0 && !s.search_settled) rc = gopbbman_initial_search(&s);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(s.search_settled, 0);
    const double tol = 1e-6 * std::max(1.0, std::fabs(k.optimum));
    if (s.om_feas) {
      EXPECT_GE(s.glob_objval, k.optimum - tol);
    }
    // Without a reduced-bound run the first propagation and the first linear pass run too.
    if (all_passes) s.reduced_bound_done = 0;
    int ended = 0;
    ASSERT_EQ(gopbbman_root_box(&s, &ended), 0);
    EXPECT_EQ(ended, 0) << "a feasible model's root box was declared empty";
    EXPECT_LE(s.curr_box->floorval[0], k.optimum + tol);
    for (const std::vector<double> &x : k.points) EXPECT_TRUE(box_holds(s.curr_box, x, kPointTol));
    if (s.om_feas) {
      EXPECT_TRUE(gopbbman_box_contains(s.curr_box, s.ptx.data(), nullptr));
    }
    GopPassStart next = GopPassStart::kProcess;
    ASSERT_EQ(gopbbman_box_loop_head(&s, &next), 0);
    if (next == GopPassStart::kProcess) {
      EXPECT_EQ(s.niter, 1);
      int dropped = 0;
      ASSERT_EQ(gopbbman_box_propagation(&s, &dropped), 0);
      EXPECT_EQ(dropped, 0) << "the box of the optimal points was dropped";
      // The cut rounds evaluate their points over Amodel's whole table, auxiliaries included.
      const NlpVarTable &av = s.Amodel->nlp_code->vars;
      ASSERT_EQ(s.relax.tgc_pt.size(), static_cast<size_t>(av.count));
      EXPECT_EQ(s.relax.cut_pt, s.relax.tgc_pt);
      EXPECT_LE(s.curr_box->floorval[0], k.optimum + tol);
      for (const std::vector<double> &x : k.points)
        EXPECT_TRUE(box_holds(s.curr_box, x, kPointTol));
      if (s.om_feas) {
        EXPECT_EQ(s.relax.bestin, 1);
        EXPECT_TRUE(gopbbman_box_contains(s.curr_box, s.ptx.data(), nullptr));
      }
    } else {
      // The root box was stored as optimal: the incumbent is the optimum.
      EXPECT_NEAR(s.glob_objval, k.optimum, tol);
    }
    EXPECT_LE(s.glob_floorval, k.optimum + tol);
    gopbbman_restore_nlp_solver(&s);
    gop_search_barrier_back(&s);
    EXPECT_EQ(gopbandb_retry_restore_all(&s), 0);
    EXPECT_EQ(gopbbman_setup_restore(&s), 0);
  }
  model->gop_params->gop_sequence_no = entries;
  EXPECT_EQ(param_block_bytes(model), before);
}

TEST_F(GopBoxLoop, TheFirstPassKeepsEveryOptimalPointAndTheIncumbent) {
  for (const KnownOptimum &k : known_optima()) {
    SCOPED_TRACE(k.file);
    for (const bool all_passes : {false, true}) {
      read(k.file);
      check_first_pass(model, k, all_passes);
    }
  }
}

// The search on the model up to its root box, with the exit's restores when it goes.
class SearchToRootBox {
 public:
  explicit SearchToRootBox(SolverModel *model) {
    s_.Imodel = model;
    s_.edits = &kEdits;
  }
  ~SearchToRootBox() {
    gopbbman_restore_nlp_solver(&s_);
    gop_search_barrier_back(&s_);
    gopbandb_retry_restore_all(&s_);
    gopbbman_setup_restore(&s_);
  }
  int run() {
    int status = -1, shortcut = 0;
    ZK_CALL(gopbbman_setup(&s_, &status, &shortcut));
    ZK_CALL(gop_presolve_run(&s_, &status));
    ZK_CALL(gopbbman_build_working_models(&s_));
    ZK_CALL(gopbbman_initial_search(&s_));
    int ended = 0;
    return gopbbman_root_box(&s_, &ended);
  }
  GopSearchState &state() { return s_; }

 private:
  GopSearchState s_;
};

// The head's box tests on the root box of a model with an incumbent in it: a floor above the
// incumbent drops the box (the pass counts, the loop then ends finished, and the global floor
// stays at the incumbent's value instead of taking the dropped box's floor, and the model is
// not called infeasible); a floor at the incumbent's value stores the box as optimal, proven.
TEST_F(GopBoxLoop, TheHeadDropsOrStoresABoxByItsFloor) {
  struct Case {
    const char *name;
    double floor_offset;  // the box floor less the incumbent's value
    int stored;
  };
  const Case cases[] = {{"floor above the incumbent", 1.0, 0}, {"floor at the incumbent", 0.0, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    read("rastrigin2.mpi");
    SearchToRootBox search(model);
    ASSERT_EQ(search.run(), 0);
    GopSearchState &s = search.state();
    ASSERT_EQ(s.om_feas, 1);
    ASSERT_EQ(s.box_list->box_ndx, 0);
    s.box_list->floorval[0] = s.glob_objval + c.floor_offset;
    GopPassStart next = GopPassStart::kProcess;
    ASSERT_EQ(gopbbman_box_loop_head(&s, &next), 0);
    EXPECT_EQ(next, GopPassStart::kNextPass);
    EXPECT_EQ(s.niter, 1);
    EXPECT_EQ(s.n_incumbent_sol, c.stored);
    EXPECT_EQ(s.incumbent_boxes->box_ndx, c.stored ? 0 : -1);
    ASSERT_EQ(gopbbman_box_loop_head(&s, &next), 0);
    EXPECT_EQ(next, GopPassStart::kLoopEnds);
    EXPECT_EQ(s.flg_gopbandb_fin, 1);
    EXPECT_LE(s.glob_floorval, s.glob_objval);
    gopbbman_settle_search(&s);
    EXPECT_NE(s.GOPstatus, kSolStatusInfeasible);
    EXPECT_EQ(s.GOPstatus == kSolStatusOptimal, c.stored == 1);
  }
}

// With the debug log on, the log follows the box into the working models and the incumbent in
// it; with the pass-file bit, "gop.log" holds the latest pass (of the latest run: the
// re-optimizations' nested runs write it too).
TEST_F(GopBoxLoop, TheLogsFollowTheRootBoxAndThePass) {
  constexpr int kDebugFileBit = 0x4000, kPassFileBit = 0x8000;
  read("rastrigin2.mpi");
  ASSERT_EQ(
      ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, 1 | kDebugFileBit | kPassFileBit), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, 20), 0);
  const zktest::TempFolder dir;
  setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
  int status = -1;
  ZKsolveGOP(model, &status);
  unsetenv("TARPO_TRACE_DIR");
  const auto text_of = [&](const char *name) {
    std::ifstream in(dir.file(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string debug = text_of("gopopt_1.log");
  for (const char *line :
       {"Box loaded to Om", "After Amodel bound eval", "Best solution in current box"})
    EXPECT_NE(debug.find(line), std::string::npos) << line;
  const std::string pass = text_of("gop.log");
  EXPECT_NE(pass.find("iter. no.= "), std::string::npos) << pass;
  EXPECT_NE(pass.find("Input Model sequence no: "), std::string::npos) << pass;
}

// Every box the loop still holds (open, current, or kept around an incumbent) after a few
// hundred passes: one that holds an optimal point has a floor at the optimum or below, so does
// the global floor, and an optimal point is in one of them unless the incumbent already reaches
// the optimum.
TEST_F(GopBoxLoop, BoxesHoldingAnOptimalPointNeverBoundAboveTheOptimum) {
  constexpr double kPasses = 300;
  for (const KnownOptimum &k : known_optima()) {
    SCOPED_TRACE(k.file);
    read(k.file);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, kPasses), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, 30), 0);
    SearchToRootBox search(model);
    ASSERT_EQ(search.run(), 0);
    GopSearchState &s = search.state();
    const int rc = gopbbman_box_loop(&s);
    EXPECT_TRUE(rc == 0 || rc == ZKERR_GOP_BRANCH_LIMIT || rc == ZKERR_TIME_LIMIT) << rc;
    const double tol = 1e-6 * std::max(1.0, std::fabs(k.optimum));
    // The relaxation's LP treats a column narrower than its feasibility tolerance as fixed at a
    // bound, which lifts the floor of a box with such columns by up to its cost times its width
    // (1e-5 relative on these models).
    const double floor_tol = 1e-5 * std::max(1.0, std::fabs(k.optimum));
    EXPECT_LE(s.glob_floorval, k.optimum + floor_tol);
    const bool reached = s.om_feas && s.glob_objval <= k.optimum + tol;
    for (const std::vector<double> &x : k.points) {
      int holders = 0;
      const auto check = [&](const GopBoxList *list, int slot, const char *what) {
        GopBoxList one = *list;
        one.lb = list->lb + static_cast<size_t>(slot) * list->nvars;
        one.ub = list->ub + static_cast<size_t>(slot) * list->nvars;
        if (box_holds(&one, x, kPointTol)) ++holders;
        // The floor is checked where the point lies inside (a box next to it within the
        // published digits may bound it from above).
        if (!box_holds(&one, x, 0)) return;
        EXPECT_LE(list->floorval[slot], k.optimum + floor_tol) << what << " " << slot;
      };
      for (int b = 0; b <= s.box_list->box_ndx; ++b) check(s.box_list, b, "open box");
      for (int b = 0; b <= s.incumbent_boxes->box_ndx; ++b)
        check(s.incumbent_boxes, b, "incumbent box");
      if (rc != 0) check(s.curr_box, 0, "current box");
      EXPECT_TRUE(holders > 0 || reached) << "no box holds an optimal point";
    }
  }
}

// A search whose box list runs empty bounds the problem by its incumbent: the boxes of its last
// passes were closed, dropped or kept for floors that met the incumbent, whatever the floor of
// the lowest box the loop saw before. So it proves the optimum; a box finished unproven for its
// narrowness keeps the bound at its own floor and the proof open.
TEST_F(GopBoxLoop, ASearchThatEmptiesItsListIsBoundedByItsIncumbent) {
  struct Case {
    const char *file;
    double optimum;
    double narrow_below;  // a narrow box's floor this far below the optimum (0: none)
  };
  const Case cases[] = {
      {"haverly1.mpi", -400, 0}, {"haverly2.mpi", -600, 0}, {"haverly2.mpi", -600, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.narrow_below > 0 ? " with a narrow box" : ""));
    read(c.file);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, 200), 0);
    SearchToRootBox search(model);
    ASSERT_EQ(search.run(), 0);
    GopSearchState &s = search.state();
    ASSERT_EQ(gopbbman_box_loop(&s), 0);
    ASSERT_EQ(s.flg_gopbandb_fin, 1);
    const double tol = 1e-6 * std::fabs(c.optimum);
    ASSERT_NEAR(s.glob_objval, c.optimum, tol);
    if (c.narrow_below > 0) s.loop.narrow_floor = c.optimum - c.narrow_below;
    gopbbman_settle_search(&s);
    const GopSolution &g = *model->gop_solution;
    if (c.narrow_below > 0) {
      EXPECT_EQ(g.best_bound, c.optimum - c.narrow_below);
      EXPECT_NE(s.GOPstatus, kSolStatusOptimal);
    } else {
      EXPECT_NEAR(g.best_bound, c.optimum, tol);
      EXPECT_EQ(s.GOPstatus, kSolStatusOptimal);
    }
  }
}

// A search stopped by its branch limit while boxes stay open reports the lowest floor among them
// (and the box it was working on) as its bound, never above the incumbent or the optimum.
TEST_F(GopBoxLoop, TheBoundOfAStoppedSearchIsTheFloorOfItsOpenBoxes) {
  const double optimum = -1.0316284535;
  read("six_hump_camel.mpi");
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, 8), 0);
  SearchToRootBox search(model);
  ASSERT_EQ(search.run(), 0);
  GopSearchState &s = search.state();
  const int rc = gopbbman_box_loop(&s);
  ASSERT_EQ(rc, ZKERR_GOP_BRANCH_LIMIT);
  ASSERT_GE(s.box_list->box_ndx, 0);
  double open_floor = s.curr_box->floorval[0];
  for (int b = 0; b <= s.box_list->box_ndx; ++b)
    open_floor = std::min(open_floor, s.box_list->floorval[b]);
  s.errorcode = rc;
  gopbbman_settle_search(&s);
  const GopSolution &g = *model->gop_solution;
  EXPECT_NE(s.GOPstatus, kSolStatusOptimal);
  EXPECT_LE(g.best_bound, open_floor);
  EXPECT_LE(g.best_bound, optimum + 1e-6);
  ASSERT_EQ(s.om_feas, 1);
  EXPECT_LE(g.best_bound, g.obj);
  EXPECT_GT(g.best_bound, -1e30);
}

std::vector<std::pair<std::string, std::string>> benchmark_set() {
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/global/optima.tsv");
  std::vector<std::pair<std::string, std::string>> set;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, value;
    fields >> name >> value;
    set.emplace_back(name, value);
  }
  return set;
}

// Every model of the benchmark set through the global entry with the box loop in: no status 1
// away from the optimum, no bound above it, no infeasibility or unboundedness claimed for a
// model with an optimum, and the caller's settings back byte for byte.
TEST_F(GopBoxLoop, NoAnswerOfTheBenchmarkSetIsWrong) {
  for (const auto &[file, value] : benchmark_set()) {
    SCOPED_TRACE(file);
    read(file);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, 10), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, 500), 0);
    const ParamBlockBytes before = param_block_bytes(model);
    int status = -1;
    ZKsolveGOP(model, &status);
    EXPECT_EQ(param_block_bytes(model), before);
    ASSERT_NE(model->gop_solution, nullptr);
    const GopSolution &g = *model->gop_solution;
    if (value == "infeasible") {
      EXPECT_NE(status, kSolStatusOptimal);
      EXPECT_NE(status, kSolStatusUnbounded);
      continue;
    }
    if (value == "unbounded") {
      EXPECT_NE(status, kSolStatusOptimal);
      EXPECT_NE(status, kSolStatusInfeasible);
      continue;
    }
    const double optimum = std::stod(value);
    const double tol = 1e-6 * std::max(1.0, std::fabs(optimum));
    EXPECT_NE(status, kSolStatusInfeasible);
    EXPECT_NE(status, kSolStatusUnbounded);
    // The bound of a search stopped by a limit keeps the relaxation's resolution on narrow
    // columns (see the floors above).
    EXPECT_LE(g.best_bound, optimum + 10 * tol);
    if (status == kSolStatusOptimal) {
      EXPECT_NEAR(g.obj, optimum, tol);
    }
  }
}

}  // namespace
