// The heuristic family's counters: every member has its row from the set-up on, in table order;
// the driver counts a member's calls and the points it offers (found) and those that became the
// incumbent (used), each nested call in its own row; and whole searches of public files, whose
// heuristic rows agree with the solve's heuristic time and hold to the heuristics' budgets.
#include "mip/heuristics/heuristic_family.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "tests/mip/heuristic_table.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

const MipComponentCounters &row(const MipBnbContext &ctx, HeuristicId id) {
  return ctx.components.of(MipFamily::kHeuristic, static_cast<int>(id));
}

std::vector<MipComponentRow> heuristic_rows(const MipBnbContext &ctx) {
  std::vector<MipComponentRow> rows;
  for (const MipComponentRow &r : ctx.components.rows())
    if (r.family == MipFamily::kHeuristic) rows.push_back(r);
  return rows;
}

struct HeuristicFamily : ModelFixture {
  SearchContext ctx;
  // min x0 + x1  s.t.  x0 + x1 >= 1,  x binary: (1, 1) is feasible at 2, (1, 0) at 1.
  void SetUp() override {
    ModelFixture::SetUp();
    load_dense_lp(model, {{{1, 1}}, "G", {1}, {1, 1}, {0, 0}, {1, 1}, 1, "II"});
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
  }
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
};

TEST_F(HeuristicFamily, EveryMemberHasItsRowFromTheSetUp) {
  const std::vector<MipComponentRow> rows = heuristic_rows(ctx);
  ASSERT_EQ(static_cast<int>(rows.size()), kHeuristicCount);
  std::set<std::string> names;
  for (int k = 0; k < kHeuristicCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_STREQ(rows[k].name, heuristic_members()[k].name);
    EXPECT_NE(heuristic_members()[k].places, 0u);
    EXPECT_EQ(rows[k].counts.calls, 0);
    names.insert(rows[k].name);
  }
  EXPECT_EQ(static_cast<int>(names.size()), kHeuristicCount) << "names are unique";
}

// A stand-in for the shift heuristic that offers the points of a table, and runs the fractional
// enumeration's stand-in inside itself, which offers one point more.
const double kPoint11[] = {1, 1}, kPoint10[] = {1, 0};

int offer_three(const MipView &view, HeuristicCall &call) {
  int error = 0;
  heuristic_offer_point(view.records, heuristic_point(kPoint11, 2, 0), &error);  // first: used
  heuristic_offer_point(view.records, heuristic_point(kPoint11, 2, 0), &error);  // no better
  HeuristicCall inner;
  heuristic_run(view.records, HeuristicId::kFractionalEnumeration, view.place, inner);
  call.result = error;
  return 0;
}

int offer_one(const MipView &view, HeuristicCall &) {
  int error = 0;
  heuristic_offer_point(view.records, heuristic_point(kPoint10, 1, 0), &error);  // better: used
  return error;
}

TEST_F(HeuristicFamily, TheDriverCountsCallsOffersAndIncumbents) {
  HeuristicTable table(HeuristicId::kShift, offer_three);
  table.entries[static_cast<int>(HeuristicId::kFractionalEnumeration)].run = offer_one;
  ctx.heuristics.members = table.entries;
  HeuristicCall call;
  ASSERT_EQ(heuristic_run(&ctx, HeuristicId::kShift, MipCallPlace::kRootCutRound, call), 0);
  EXPECT_EQ(call.result, 0);
  EXPECT_EQ(ctx.heuristics.open_call, nullptr) << "no call stays open";
  EXPECT_NEAR(ctx.incumbent.incumbent_obj, 1, 1e-6);
  const struct {
    HeuristicId id;
    long long calls, found, used;
  } cases[] = {
      {HeuristicId::kShift, 1, 2, 1},
      {HeuristicId::kFractionalEnumeration, 1, 1, 1},
      {HeuristicId::kRounding, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(row(ctx, c.id).calls, c.calls);
    EXPECT_EQ(row(ctx, c.id).found, c.found);
    EXPECT_EQ(row(ctx, c.id).used, c.used);
  }
  // An offer outside any member's run counts for none of them.
  int error = 0;
  heuristic_offer_point(&ctx, heuristic_point(kPoint10, 1, 0), &error);
  EXPECT_EQ(row(ctx, HeuristicId::kShift).found, 2);
  EXPECT_EQ(row(ctx, HeuristicId::kFractionalEnumeration).found, 1);
}

// The members whose calls add their time to the solve's heuristic time (heuristic_clock.h).
constexpr HeuristicId kClocked[] = {
    HeuristicId::kRounding,         HeuristicId::kPointRounding, HeuristicId::kBigM,
    HeuristicId::kRootPump,         HeuristicId::kObjectivePump, HeuristicId::kFixingDriver,
    HeuristicId::kReducedCostSearch};

struct SearchHeuristics {
  std::vector<MipComponentRow> rows;
  MipComponentCounters root_pump, objective_pump, bigm, fixing_driver;
  double clocked_seconds = 0;
  long long clocked_calls = 0;
  double seconds = -1;  // the search's heuristic time
  double objective = 1e30;
};

// A search with the model's root cuts and with the root heuristics, which run inside integer
// solves only.
SearchHeuristics search_with_heuristics(SolverModel *model, int *rc = nullptr) {
  const int cut_level = model->mip_params->mip_cutlevel_top;
  return run_search(
      model,
      [cut_level](MipBnbContext &ctx) {
        ctx.settings.cut_level_top = cut_level;
        ctx.model->mip_active = 1;
      },
      [](const MipBnbContext &ctx) {
        SearchHeuristics seen;
        seen.rows = heuristic_rows(ctx);
        seen.root_pump = row(ctx, HeuristicId::kRootPump);
        seen.objective_pump = row(ctx, HeuristicId::kObjectivePump);
        seen.bigm = row(ctx, HeuristicId::kBigM);
        seen.fixing_driver = row(ctx, HeuristicId::kFixingDriver);
        for (const HeuristicId id : kClocked) {
          seen.clocked_seconds += row(ctx, id).seconds;
          seen.clocked_calls += row(ctx, id).calls;
        }
        seen.seconds = tstamp_seconds(ctx.stats.heuristic_time);
        seen.objective = incumbent_objective(ctx);
        return seen;
      },
      rc);
}

struct HeuristicFamilySearch : ModelFixture {};

// Searches of public files with their root cuts and heuristics on: the rows of the members that
// add their time to the solve's heuristic time, exclusive of what runs inside them, never hold
// more than that time (the solve's clock counts whole milliseconds); every member uses no more
// points than it offered, and the big-M heuristic is asked once, the root pump and the objective
// pump after it at most once (when the big-M heuristic did not suit the model).
TEST_F(HeuristicFamilySearch, RowsAgreeWithTheSearchesHeuristicTime) {
  zktest::TempFolder folder;
  const struct {
    const char *name;
    double optimum;
  } files[] = {{"p0033", 3089}, {"lseu", 1120}, {"mod008", 307}};
  long long calls = 0;
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, f.name));
    const SearchHeuristics seen = search_with_heuristics(model);
    EXPECT_NEAR(seen.objective, f.optimum, 1e-6 * f.optimum);
    for (const MipComponentRow &r : seen.rows) {
      SCOPED_TRACE(r.name);
      calls += r.counts.calls;
      EXPECT_LE(r.counts.used, r.counts.found);
      EXPECT_GE(r.counts.seconds, 0);
    }
    EXPECT_LE(seen.clocked_seconds, seen.seconds + 1e-3 * (seen.clocked_calls + 1));
    EXPECT_EQ(seen.bigm.calls, 1);
    EXPECT_LE(seen.root_pump.calls, 1);
    EXPECT_LE(seen.objective_pump.calls, 1);
  }
  EXPECT_GT(calls, 3);
}

// The objective pump follows the root pump on a model the big-M heuristic does not suit, from
// the root relaxation's point, and offers its points (mod008: the root pump finds a single
// point and the root asks for the objective pump after it); both pumps stay away when the pump
// mode is 0.
TEST_F(HeuristicFamilySearch, TheObjectivePumpFollowsTheRootPumpInItsMode) {
  zktest::TempFolder folder;
  const struct {
    int fp_mode;
    long long pump_calls;
  } cases[] = {{1, 1}, {0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fp_mode);
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, "mod008"));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_FP_MODE, c.fp_mode), 0);
    const SearchHeuristics seen = search_with_heuristics(model);
    EXPECT_NEAR(seen.objective, 307, 1e-6 * 307);
    EXPECT_EQ(seen.root_pump.calls, c.pump_calls);
    EXPECT_EQ(seen.objective_pump.calls, c.pump_calls);
    EXPECT_EQ(seen.objective_pump.found > 0, c.pump_calls > 0);
  }
}

// A covering model of binaries that the root pump solves to within a tenth of the bound: three
// columns of cost 2 covering a triangle's edges (bound 3, best 4) and a path of 70 columns of
// cost 1 covering its 69 edges (35 at best, reached by the relaxation). Every column can rise
// without breaking a row, which sends the root pump to its fractional-part objective; the
// objective pump after it is not asked for only because the columns are easy to move.
DenseLp covered_triangle_and_path() {
  const int path = 70, n = 3 + path;
  DenseLp lp;
  lp.sense = 1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(j < 3 ? 2 : 1);
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'I';
  }
  auto edge = [&](int u, int v) {
    std::vector<double> row(n, 0.0);
    row[u] = row[v] = 1;
    lp.a.push_back(row);
    lp.types += 'G';
    lp.rhs.push_back(1);
  };
  edge(0, 1);
  edge(1, 2);
  edge(0, 2);
  for (int k = 3; k + 1 < n; ++k) edge(k, k + 1);
  return lp;
}

TEST_F(HeuristicFamilySearch, MovableColumnsAloneDoNotAskForTheObjectivePump) {
  load_dense_lp(model, covered_triangle_and_path());
  const SearchHeuristics seen = search_with_heuristics(model);
  EXPECT_NEAR(seen.objective, 39, 1e-9);
  EXPECT_EQ(seen.root_pump.calls, 1);
  EXPECT_GE(seen.root_pump.found, 1);
  EXPECT_EQ(seen.objective_pump.calls, 0);
}

// What the root's first node preprocessing saw: whether an incumbent existed and how often the
// objective pump had run by then. The recorder hands every call on to the real pass.
struct FirstPreprocess {
  bool seen = false, incumbent = false;
  long long objective_pump_calls = -1;
};
FirstPreprocess g_first_preprocess;
PropagatorRun g_node_preprocess = nullptr;

int record_first_preprocess(const MipView &view, PropagatorCall &call) {
  if (!g_first_preprocess.seen) {
    g_first_preprocess.seen = true;
    g_first_preprocess.incumbent = view.incumbent != nullptr;
    g_first_preprocess.objective_pump_calls = row(*view.records, HeuristicId::kObjectivePump).calls;
  }
  return g_node_preprocess(view, call);
}

// A first point of the root pump is the cutoff the root passes preprocess the root against
// before the objective pump starts from the relaxation: the root's first node preprocessing sees
// that incumbent, and the objective pump has not run yet (it still runs after, as the root asks
// for it on these files).
TEST_F(HeuristicFamilySearch, TheRootPassesSeeTheRootPumpsPointBeforeTheObjectivePump) {
  zktest::TempFolder folder;
  const struct {
    const char *name;
    double optimum;
  } files[] = {{"p0033", 3089}, {"lseu", 1120}};
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, f.name));
    g_first_preprocess = FirstPreprocess{};
    const int cut_level = model->mip_params->mip_cutlevel_top;
    const SearchHeuristics seen = run_search(
        model,
        [cut_level](MipBnbContext &ctx) {
          ctx.settings.cut_level_top = cut_level;
          ctx.model->mip_active = 1;
          g_node_preprocess = ctx.propagation.slot(PropagatorId::kNodePreprocess);
          ctx.propagation.slot(PropagatorId::kNodePreprocess) = record_first_preprocess;
        },
        [](const MipBnbContext &ctx) {
          SearchHeuristics s;
          s.root_pump = row(ctx, HeuristicId::kRootPump);
          s.objective_pump = row(ctx, HeuristicId::kObjectivePump);
          s.objective = incumbent_objective(ctx);
          return s;
        });
    EXPECT_NEAR(seen.objective, f.optimum, 1e-6 * f.optimum);
    ASSERT_EQ(seen.root_pump.calls, 1);
    EXPECT_GT(seen.root_pump.found, 0);
    EXPECT_EQ(seen.objective_pump.calls, 1);
    ASSERT_TRUE(g_first_preprocess.seen);
    EXPECT_TRUE(g_first_preprocess.incumbent);
    EXPECT_EQ(g_first_preprocess.objective_pump_calls, 0);
  }
}

// Searches under a short time limit, of a file where the fixing driver keeps searching until its
// cap (rout) and one where the root pump keeps pumping until its limit (danoint): the driver
// holds to its cap of two thirds of the time left, the root pump to half of the time limit, and
// all heuristics together to the limit. The slack covers the last relaxation or node a heuristic
// may finish after its deadline, not a heuristic that runs to the solve's limit.
TEST_F(HeuristicFamilySearch, NoHeuristicRunsPastItsBudget) {
  constexpr double kLimit = 1.5, kSlack = 0.25;
  zktest::TempFolder folder;
  double busiest = 0;
  for (const char *name : {"rout", "danoint"}) {
    SCOPED_TRACE(name);
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, name));
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, kLimit), 0);
    int rc = 0;
    const SearchHeuristics seen = search_with_heuristics(model, &rc);
    EXPECT_TRUE(rc == 0 || rc == ZKERR_TIME_LIMIT) << rc;
    EXPECT_LE(seen.seconds, kLimit + kSlack);
    EXPECT_LE(seen.fixing_driver.seconds, 2 * kLimit / 3 + kSlack);
    EXPECT_LE(seen.root_pump.seconds, kLimit / 2 + kSlack);
    EXPECT_LE(seen.objective_pump.seconds, kLimit / 2 + kSlack);
    for (const MipComponentRow &r : seen.rows) busiest = std::max(busiest, r.counts.seconds);
  }
  // The limits were what stopped them.
  EXPECT_GT(busiest, kLimit / 4);
}

}  // namespace
