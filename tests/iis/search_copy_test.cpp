// The infeasible-set and unbounded-set searches work on a copy of the model. A progress or log
// routine that reads the model while a search runs is handed the caller's model and reads the
// caller's sense, costs and analysis levels in every call, also for a maximising model, which
// the search turns into a minimisation; the parameter blocks come back byte for byte, the
// analysis level of the call included (the caller's parameter keeps its own value), and the
// solutions of the caller's own solves stay with it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/iis/model_snapshot.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/public_lps.h"
#include "zunka.h"

namespace {

// What a routine reads of the model in each call, against the caller's values.
struct Watch {
  SolverModel *caller = nullptr;
  int sense = 0, iis_level = 0, ius_level = 0;
  std::vector<double> costs;
  int calls = 0, other_models = 0, differing = 0;
};

struct Seen {
  int sense = 0, iis_level = 0, ius_level = 0;
  std::vector<double> costs;
};

Seen read_seen(SolverModel *model) {
  Seen s;
  int n = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
  s.costs.resize(static_cast<size_t>(n));
  ZKgetModelIntParameter(model, ZK_IPARAM_OBJSENSE, &s.sense);
  ZKgetModelIntParameter(model, ZK_IPARAM_IIS_ANALYZE_LEVEL, &s.iis_level);
  ZKgetModelIntParameter(model, ZK_IPARAM_IUS_ANALYZE_LEVEL, &s.ius_level);
  ZKgetLPData(model, nullptr, nullptr, s.costs.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr);
  return s;
}

void start_watch(Watch *w, SolverModel *model) {
  const Seen s = read_seen(model);
  *w = Watch{model, s.sense, s.iis_level, s.ius_level, s.costs, 0, 0, 0};
}

void look(Watch *w, SolverModel *model) {
  ++w->calls;
  if (model != w->caller) {
    ++w->other_models;
    return;
  }
  const Seen s = read_seen(model);
  if (s.sense != w->sense || s.iis_level != w->iis_level || s.ius_level != w->ius_level ||
      s.costs != w->costs)
    ++w->differing;
}

int watch_progress(SolverModel *model, int, void *data) {
  look(static_cast<Watch *>(data), model);
  return 0;
}

int watch_log(void *handle, const char *, void *data) {
  look(static_cast<Watch *>(data), static_cast<SolverModel *>(handle));
  return 0;
}

// max x + y  s.t.  x - y <= 1,  x, y >= 0: unbounded along (1, 1) and (0, 1).
TinyLp unbounded_max_lp() {
  TinyLp lp = unbounded_lp();
  lp.sense = -1;
  lp.cost = {1, 1};
  return lp;
}

// max 2x + 3y  s.t.  x + y <= 1,  x + y >= 3,  x, y >= 0: infeasible.
TinyLp infeasible_max_lp() {
  TinyLp lp = infeasible_lp();
  lp.sense = -1;
  lp.cost = {2, 3};
  return lp;
}

struct SearchCase {
  const char *name;
  TinyLp lp;
  const char *col_types;  // nullptr for a continuous model
  bool unbounded;         // the unbounded-set search, else the infeasible-set search
  int method;
  int level;
};

const SearchCase kCases[] = {
    {"infeasible LP, deletion filter", infeasible_max_lp(), nullptr, false, 1, 15},
    {"infeasible LP, elastic filter", infeasible_max_lp(), nullptr, false, 6, 3},
    {"infeasible LP, depth-first search", infeasible_max_lp(), nullptr, false, 4, 3},
    {"infeasible LP, fast scan", infeasible_max_lp(), nullptr, false, 5, 3},
    {"infeasible MIP, deletion filter", infeasible_max_lp(), "II", false, 1, 3},
    {"unbounded LP, ray", unbounded_max_lp(), nullptr, true, 0, 10},
    {"unbounded LP, deletion", unbounded_max_lp(), nullptr, true, 1, 10},
    {"unbounded MIP", unbounded_max_lp(), "IC", true, 0, 10},
};

struct SearchCopy : PublicLpFixture {
  // Loads and solves the case; the analysis levels are left at values the call does not use.
  void prepare(const SearchCase &c) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
    if (c.col_types) {
      ASSERT_EQ(ZKloadVarType(model, c.col_types), 0);
    }
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, c.method), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 2), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_ANALYZE_LEVEL, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IUS_ANALYZE_LEVEL, 2), 0);
    ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 0);
    ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 0);
    int status = 0;
    if (c.col_types) {
      ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    } else {
      ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
    }
    ASSERT_EQ(status, c.unbounded ? 4 : 3);
  }

  int search(const SearchCase &c) {
    return c.unbounded ? ZKfindIUS(model, c.level) : ZKfindIIS(model, c.level);
  }
};

TEST_F(SearchCopy, RoutinesReadTheCallersModelWhileASearchRuns) {
  for (const SearchCase &c : kCases) {
    SCOPED_TRACE(c.name);
    prepare(c);
    Watch progress, log;
    start_watch(&progress, model);
    start_watch(&log, model);
    ASSERT_EQ(ZKsetCallback(model, watch_progress, &progress), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, watch_log, &log), 0);
    const ParamBlockBytes blocks = param_block_bytes(model);
    const ModelData data = snapshot(model);
    EXPECT_EQ(search(c), 0);
    EXPECT_EQ(param_block_bytes(model), blocks);
    EXPECT_EQ(snapshot(model), data);
    for (const Watch *w : {&progress, &log}) {
      EXPECT_GT(w->calls, 0);
      EXPECT_EQ(w->other_models, 0);
      EXPECT_EQ(w->differing, 0);
    }
  }
}

TEST_F(SearchCopy, TheCallersSolutionsStayAndTheSearchCanBeRepeated) {
  for (const SearchCase &c : kCases) {
    SCOPED_TRACE(c.name);
    prepare(c);
    ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
    const int status_item = c.col_types ? ZK_IINFO_MIP_STATUS : ZK_IINFO_MODEL_STATUS;
    int before = 0, after = 0;
    ASSERT_EQ(ZKgetInfo(model, status_item, &before), 0);
    ASSERT_EQ(search(c), 0);
    const int count_item = c.unbounded ? ZK_IINFO_NUM_IUS_COLS : ZK_IINFO_NUM_IIS_ROWS;
    int first = 0, second = 0;
    ASSERT_EQ(ZKgetInfo(model, count_item, &first), 0);
    ASSERT_EQ(ZKgetInfo(model, status_item, &after), 0);
    EXPECT_EQ(after, before);
    ASSERT_EQ(search(c), 0);
    ASSERT_EQ(ZKgetInfo(model, count_item, &second), 0);
    EXPECT_EQ(second, first);
  }
}

// The priorities the search's own model holds, read from the model of the environment beside
// the caller's (the progress routine is handed the caller's model).
struct SeenPriorities {
  std::vector<int> priorities;
};

int record_priorities(SolverModel *caller, int, void *data) {
  auto *seen = static_cast<SeenPriorities *>(data);
  for (const ModelListNode *node = caller->env->model_list; node; node = node->next) {
    const SolverModel *search = node->model;
    if (search == caller || !search->var_priorities || !seen->priorities.empty()) continue;
    seen->priorities.assign(search->var_priorities, search->var_priorities + 2);
  }
  return 0;
}

TEST_F(SearchCopy, TheIntegerSubSolvesBranchByTheCallersPriorities) {
  prepare(kCases[4]);
  int priorities[] = {3, 7};
  ASSERT_EQ(ZKloadVarPriorities(model, priorities), 0);
  SeenPriorities seen;
  ASSERT_EQ(ZKsetCallback(model, record_priorities, &seen), 0);
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  EXPECT_EQ(seen.priorities, (std::vector<int>{3, 7}));
}

TEST_F(SearchCopy, TheReportFollowsTheLevelOfTheSearch) {
  prepare(kCases[0]);
  ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
  ASSERT_EQ(ZKfindIIS(model, 3), 0);
  const std::string path = dir.file("set.ltx");
  ASSERT_EQ(ZKwriteIIS(model, path.c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("! Analysis level       : 3"), std::string::npos);
  EXPECT_NE(text.find("bounds are part of"), std::string::npos);
  int level = 0;
  ZKgetModelIntParameter(model, ZK_IPARAM_IIS_ANALYZE_LEVEL, &level);
  EXPECT_EQ(level, 1);
}

}  // namespace
