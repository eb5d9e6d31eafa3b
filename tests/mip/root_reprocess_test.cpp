// Root re-processing: its trigger over a table of contexts; nothing done with blocks or a
// nonlinear model; and the routine run in the middle of real searches (from the progress
// callback after a node), where it must bring the model back to the node it started at, settle
// the root only when no better point is left, and leave a search that still ends at the
// enumerated optimum, in both senses, also after its error exits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dispatch/basis_install.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_components.h"
#include "mip/nodes/node_changes.h"
#include "mip/tree/root_reprocess.h"
#include "model/modify.h"
#include "model/query_model.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

struct RootReprocessTest : ModelFixture {};

TEST(RootReprocessTrigger, FiresOnceOnlyTheLastLevelBelowTheIncumbentIsLeft) {
  struct Case {
    const char *name;
    int sense;
    double grid, incumbent, bound;
    int status, blocks, tree_cut_level, nonlinear, use_cutoff;
    double cutoff;
    bool wanted;
  } cases[] = {
      {"one level left", 1, 1, 10, 8.5, 3, 0, 0x800, 0, 0, 1e30, true},
      {"bound on the last level", 1, 1, 10, 9, 3, 0, 0x800, 0, 0, 1e30, true},
      {"bound rounds up to the incumbent", 1, 1, 10, 9.2, 3, 0, 0x800, 0, 0, 1e30, true},
      {"bound on the grid just under the last level", 1, 1, 10, 8.99999, 3, 0, 0x800, 0, 0, 1e30,
       true},
      {"two levels left", 1, 1, 10, 8, 3, 0, 0x800, 0, 0, 1e30, false},
      {"two levels left, bound between", 1, 1, 10, 7.5, 3, 0, 0x800, 0, 0, 1e30, false},
      {"grid of 5, one level left", 1, 5, 10, 3, 3, 0, 0x800, 0, 0, 1e30, true},
      {"grid of 5, two levels left", 1, 5, 10, -1, 3, 0, 0x800, 0, 0, 1e30, false},
      {"maximising, one level left", -1, 1, 10, -11.5, 3, 0, 0x800, 0, 0, 1e30, true},
      {"maximising, two levels left", -1, 1, 10, -12, 3, 0, 0x800, 0, 0, 1e30, false},
      {"no incumbent", 1, 1, 1e30, 9, 0, 0, 0x800, 0, 0, 1e30, false},
      {"no incumbent, maximising", -1, 1, -1e30, -1e20, 0, 0, 0x800, 0, 0, 1e30, false},
      {"no grid", 1, 0, 10, 9, 3, 0, 0x800, 0, 0, 1e30, false},
      {"blocks", 1, 1, 10, 9, 3, 2, 0x800, 0, 0, 1e30, false},
      {"no objective-cut bit", 1, 1, 10, 9, 3, 0, 0x7ff, 0, 0, 1e30, false},
      {"nonlinear", 1, 1, 10, 9, 3, 0, 0x800, 1, 0, 1e30, false},
      {"user cutoff, one level left", 1, 1, 1e30, 9, 0, 0, 0x800, 0, 2, 10, true},
      {"user cutoff, use 1", 1, 1, 1e30, 9, 0, 0, 0x800, 0, 1, 10, false},
      {"user cutoff, two levels left", 1, 1, 1e30, 8, 0, 0, 0x800, 0, 2, 10, false},
  };
  for (const Case &c : cases) {
    SearchContext ctx;
    ctx.lpdata.obj_sign = c.sense;
    ctx.bounds.obj_grid = c.grid;
    ctx.bounds.obj_step = c.grid > 0 ? c.grid - 1e-6 : 0;
    ctx.incumbent.incumbent_user_obj = c.incumbent;
    ctx.bounds.best_bound = c.bound;
    ctx.outcome.mip_status = c.status;
    ctx.blocks.block_count = c.blocks;
    ctx.settings.cut_level_tree = c.tree_cut_level;
    ctx.structure.nonlinear = c.nonlinear;
    ctx.incumbent.usecutoffobj = c.use_cutoff;
    ctx.incumbent.cutoffobj = c.cutoff;
    EXPECT_EQ(bandb_root_reprocess_wanted(&ctx), c.wanted) << c.name;
  }
}

TEST(RootReprocess, DoesNothingWithBlocksOrANonlinearModel) {
  for (const bool blocks : {true, false}) {
    SearchContext ctx;
    if (blocks) {
      ctx.blocks.block_count = 2;
    } else {
      ctx.structure.nonlinear = 1;
    }
    int settled = 7;
    EXPECT_EQ(bandb_root_reprocess(&ctx, &settled), 0);
    EXPECT_EQ(settled, 7);
  }
}

// What the routine is made to meet when it runs in the middle of a search.
enum class Injected {
  kNothing,
  kInfeasibleRow,    // a row no point of the box holds: the root relaxation is infeasible
  kFixingProof,      // global fixing proves the root infeasible
  kFixingFails,      // global fixing reports an error
  kPreprocessFails,  // node preprocessing reports an error
  kPreprocessProof,  // node preprocessing proves the root infeasible
  kTightenedRows,    // every row's right-hand side rounded down to the integer points' bound
};

// The working model's state at a node, as the routine must leave it.
struct ModelState {
  std::vector<double> lower, upper;
  std::vector<int> col_status, row_status;
  std::vector<bool> fixed_for_good;  // the global bounds fix the column
};

ModelState state_of(SolverModel *model, int n) {
  ModelState s;
  s.lower.resize(n);
  s.upper.resize(n);
  for (int j = 0; j < n; ++j) {
    query_get_lower_bound(model, j, &s.lower[j]);
    query_get_upper_bound(model, j, &s.upper[j]);
  }
  s.col_status.resize(n);
  s.row_status.resize(basis_row_count(model));
  if (query_basis_with_cut_rows(model, s.col_status.data(), s.row_status.data()) != 0)
    s.col_status.clear();
  return s;
}

struct Probe {
  MipBnbContext *ctx = nullptr;
  const DenseLp *lp = nullptr;
  Injected injected = Injected::kNothing;
  int after_branches = 3;
  bool inside = false;
  // What the run found.
  int runs = 0, rc = -1, settled = -1, start = -1, back_at = -1, location = 0;
  double incumbent_before = 1e30, incumbent = 1e30;  // minimising sense
  ModelState before, after;
};

int fail_fixing(const MipView &, PropagatorCall &call) {
  call.error = ZKERR_OUT_OF_MEMORY;
  return 0;
}
int prove_infeasible(const MipView &, PropagatorCall &call) {
  call.error = 0;
  return -1;
}
int fail_preprocess(const MipView &, PropagatorCall &) {
  return ZKERR_INTERNAL_ERROR;
}
int preprocess_proves_infeasible(const MipView &, PropagatorCall &call) {
  call.outcome = NodePreprocessOutcome{};
  call.outcome.changes = -1;
  return 0;
}

// Right-hand sides that make the rows' box empty (`empty`) or put them at the bound the rows'
// integer points respect, with the values they had before in *old.
void set_rows(SolverModel *model, const DenseLp &lp, bool empty, std::vector<double> *old) {
  const int m = static_cast<int>(lp.a.size());
  std::vector<int> rows(m);
  std::vector<double> rhs(m);
  for (int i = 0; i < m; ++i) {
    rows[i] = i;
    double plus = 0, minus = 0;
    for (const double a : lp.a[i]) (a > 0 ? plus : minus) += a;
    const double tight =
        lp.types[i] == 'L' ? std::floor(lp.rhs[i] + 1e-9) : std::ceil(lp.rhs[i] - 1e-9);
    rhs[i] = !empty ? tight : lp.types[i] == 'L' ? minus - 1 : plus + 1;
  }
  old->assign(lp.rhs.begin(), lp.rhs.end());
  ASSERT_EQ(modify_rhs(model, m, rows.data(), rhs.data()), 0);
}

void run_inside(Probe *p) {
  MipBnbContext *ctx = p->ctx;
  const int n = ctx->lpdata.col_count;
  ASSERT_EQ(node_flush_int_bounds(ctx), 0);
  const NodePropagationSeam seam = ctx->propagation;
  std::vector<double> old_rhs;
  switch (p->injected) {
    case Injected::kInfeasibleRow:
      set_rows(ctx->model, *p->lp, true, &old_rhs);
      break;
    case Injected::kTightenedRows:
      set_rows(ctx->model, *p->lp, false, &old_rhs);
      break;
    case Injected::kFixingProof:
      ctx->propagation.slot(PropagatorId::kNodeFixing) = prove_infeasible;
      break;
    case Injected::kFixingFails:
      ctx->propagation.slot(PropagatorId::kNodeFixing) = fail_fixing;
      break;
    case Injected::kPreprocessFails:
      ctx->propagation.slot(PropagatorId::kNodePreprocess) = fail_preprocess;
      break;
    case Injected::kPreprocessProof:
      ctx->propagation.slot(PropagatorId::kNodePreprocess) = preprocess_proves_infeasible;
      break;
    case Injected::kNothing:
      break;
  }
  if (ctx->outcome.mip_status == 3)
    p->incumbent_before = ctx->lpdata.obj_sign * ctx->incumbent.incumbent_user_obj;
  p->start = ctx->tree.cur_node;
  p->before = state_of(ctx->model, n);
  p->rc = bandb_root_reprocess(ctx, &p->settled);
  p->back_at = ctx->tree.cur_node;
  ASSERT_EQ(node_flush_int_bounds(ctx), 0);
  p->after = state_of(ctx->model, n);
  for (int j = 0; j < n; ++j)
    p->after.fixed_for_good.push_back(ctx->node.col_lower[j] == ctx->node.col_upper[j]);
  ctx->propagation = seam;
  if (!old_rhs.empty()) {
    std::vector<int> rows(old_rhs.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    ASSERT_EQ(modify_rhs(ctx->model, static_cast<int>(rows.size()), rows.data(), old_rhs.data()),
              0);
  }
  p->location = ctx->model->mip_solution->ltype;
  if (ctx->outcome.mip_status == 3)
    p->incumbent = ctx->lpdata.obj_sign * ctx->incumbent.incumbent_user_obj;
}

// Runs the routine once, after the first node processed past `after_branches` branches (not
// inside a sub-MIP on the same model, whose search has its own context).
int probe_after_node(SolverModel *m, int, void *data) {
  Probe *p = static_cast<Probe *>(data);
  MipBnbContext *ctx = p->ctx;
  if (!ctx || p->inside || p->runs > 0 || m != ctx->model || !ctx->tree.in_tree ||
      ctx->stats.branch_count < p->after_branches || ctx->tree.cur_node < 0 ||
      ctx->tree.open_count == 0 || m->mip_solution->new_ip_sol != 0 ||
      m->mip_solution->submip_depth != 0)
    return 0;
  p->inside = true;
  run_inside(p);
  p->inside = false;
  ++p->runs;
  return 0;
}

struct Ended {
  int status = 0;
  double objective = 1e30, bound = -1e30;
};

// The search of `lp` without heuristics or a restart, the routine run inside it.
Ended search_with_probe(SolverModel *model, const DenseLp &lp, Probe *probe) {
  probe->lp = &lp;
  model->progress_cb = probe_after_node;
  model->progress_cb_data = probe;
  model->lp_params->callbackfreq = 0;
  const Ended ended = run_search(
      model,
      [probe](MipBnbContext &ctx) {
        ctx.settings.heu_level = 0;
        ctx.settings.tree_restart = 0;
        // The injected right-hand sides are derived from the model's own rows, and the old ones
        // are put back: the rows must not change before, as root children's disaggregation does.
        ctx.settings.prelevel_tree &= ~ZK_MIP_TREE_DISAGGREGATION;
        probe->ctx = &ctx;
      },
      [probe](const MipBnbContext &ctx) {
        probe->ctx = nullptr;
        return Ended{ctx.outcome.mip_status, incumbent_objective(ctx), ctx.bounds.best_bound};
      });
  model->progress_cb = nullptr;
  return ended;
}

// The model of `seed` and its twin in the other sense (costs negated: the same optimal points).
DenseLp twin_of(const DenseLp &lp) {
  DenseLp t = lp;
  t.sense = -lp.sense;
  for (double &c : t.costs) c = -c;
  return t;
}

// A stable-set model of a random bipartite graph whose edge rows allow 1.5: the relaxation is
// fractional, while with the right-hand sides at 1 (which every integer point holds) its matrix
// is totally unimodular and every vertex integral. Maximising positive weights.
DenseLp bipartite_stable_set(uint32_t seed) {
  const int left = 4, right = 5, n = left + right;
  uint32_t r = seed * 2654435761u + 7u;
  auto next = [&r](int mod) {
    r = r * 1103515245u + 12345u;
    return static_cast<int>((r >> 16) % mod);
  };
  DenseLp lp;
  for (int i = 0; i < left; ++i)
    for (int j = left; j < n; ++j) {
      if (next(2) == 0) continue;
      std::vector<double> row(n, 0);
      row[i] = row[j] = 1;
      lp.a.push_back(row);
      lp.types += 'L';
      lp.rhs.push_back(1.5);
    }
  for (int j = 0; j < n; ++j) lp.costs.push_back(1 + next(9));
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.sense = -1;
  lp.var_types = std::string(n, 'I');
  return lp;
}

struct MidSearchCase {
  Injected injected;
  uint32_t first_seed;
  bool bipartite = false;
};

class RootReprocessMidSearch : public ModelFixture,
                               public ::testing::WithParamInterface<MidSearchCase> {};

// Each case's search must end at the enumerated optimum however the routine ended; where it
// ran without settling the root, the model is back at its start node with the basis it had,
// bounds no wider than before (global fixings may tighten them) and equal where nothing could
// fix a column.
TEST_P(RootReprocessMidSearch, LeavesASearchThatEndsAtTheOptimum) {
  const MidSearchCase c = GetParam();
  int ran = 0, settled = 0, offered = 0;
  for (uint32_t seed = c.first_seed; seed < c.first_seed + 24; ++seed) {
    const DenseLp base =
        c.bipartite ? bipartite_stable_set(seed) : dense_binary_model(seed, 10, 2 + seed % 2);
    for (const DenseLp &lp : {base, twin_of(base)}) {
      const double best = enumerated_optimum(lp, lp.lower, lp.upper);
      fresh();
      load_dense_lp(model, lp);
      Probe probe;
      probe.injected = c.injected;
      const Ended ended = search_with_probe(model, lp, &probe);
      const std::string where =
          "seed " + std::to_string(seed) + " sense " + std::to_string(lp.sense);
      if (best >= 1e30) {
        EXPECT_EQ(ended.status, 2) << where;
      } else {
        EXPECT_EQ(ended.status, 4) << where;
        EXPECT_NEAR(ended.objective * lp.sense, best, 1e-6) << where;
        EXPECT_LE(ended.bound, best + 1e-6) << where;
      }
      if (probe.runs == 0) continue;
      ++ran;
      settled += probe.settled;
      int expected_rc = 0;
      if (!probe.settled && c.injected == Injected::kFixingFails) expected_rc = ZKERR_OUT_OF_MEMORY;
      if (!probe.settled && c.injected == Injected::kPreprocessFails)
        expected_rc = ZKERR_INTERNAL_ERROR;
      EXPECT_EQ(probe.rc, expected_rc) << where;
      if (c.injected == Injected::kInfeasibleRow || c.injected == Injected::kFixingProof ||
          c.injected == Injected::kPreprocessProof) {
        EXPECT_EQ(probe.settled, 1) << where;
      }
      // A settled root claims that nothing better than the incumbent is left (the injected
      // proofs are false ones: there the search goes on without them).
      const bool genuine =
          c.injected == Injected::kNothing || c.injected == Injected::kTightenedRows;
      if (genuine && probe.settled && best < 1e30) {
        EXPECT_NEAR(probe.incumbent, best, 1e-6) << where;
      }
      // A point the routine offered is published as found at the root.
      if (probe.incumbent < probe.incumbent_before) {
        EXPECT_EQ(probe.location, 5) << where;
        ++offered;
      }
      if (probe.back_at != probe.start) {
        // The way back met the new global bounds: the start node's subtree is gone.
        EXPECT_NE(c.injected, Injected::kInfeasibleRow) << where;
        continue;
      }
      // A column the re-processing fixed for good takes its global value even where the start
      // node's own fixing says otherwise (the node store leaves such an entry out).
      for (size_t j = 0; j < probe.before.lower.size(); ++j) {
        if (probe.after.fixed_for_good[j]) continue;
        EXPECT_GE(probe.after.lower[j], probe.before.lower[j]) << where << " column " << j;
        EXPECT_LE(probe.after.upper[j], probe.before.upper[j]) << where << " column " << j;
      }
      if (c.injected == Injected::kInfeasibleRow) {
        // Nothing else could fix a column: a run that starts at the root itself takes the
        // global fixings of the root's merged single-child chains on entry.
        for (size_t j = 0; j < probe.before.lower.size(); ++j) {
          if (probe.after.fixed_for_good[j]) continue;
          EXPECT_EQ(probe.after.lower[j], probe.before.lower[j]) << where << " column " << j;
          EXPECT_EQ(probe.after.upper[j], probe.before.upper[j]) << where << " column " << j;
          EXPECT_EQ(probe.after.col_status[j], probe.before.col_status[j])
              << where << " column " << j;
        }
        EXPECT_EQ(probe.after.row_status, probe.before.row_status) << where;
      }
    }
  }
  EXPECT_GT(ran, 10);
  if (c.injected == Injected::kTightenedRows) {
    EXPECT_GT(settled, 0);
    EXPECT_GT(offered, 0);
  }
}

// The calls the search made of the objective levels, which only the re-processing runs.
long long level_search_calls(const MipBnbContext &ctx) {
  long long calls = 0;
  for (const MipComponentRow &row : ctx.components.rows())
    if (row.family == MipFamily::kHeuristic && std::string(row.name) == "objective levels")
      calls += row.counts.calls;
  return calls;
}

// In a real search the tree's own trigger runs the re-processing (at most once) when the rounded
// bound reaches the last level below the incumbent and the tree has spent its patience there,
// and the search still ends at the optimum; without the tree cut level's objective-cut bit, or
// with a patience these trees never exhaust, it never runs.
TEST_F(RootReprocessTest, TheTreeSearchRunsItWhenOneLevelIsLeft) {
  struct Case {
    bool bit;
    int patience;
  };
  for (const Case c : {Case{true, 0}, Case{false, 0}, Case{true, 1 << 30}}) {
    const bool bit = c.bit && c.patience == 0;
    int searches_with_it = 0;
    for (uint32_t seed = 1; seed < 25; ++seed) {
      const DenseLp lp = dense_binary_model(seed, 12, 2 + seed % 2);
      const double best = enumerated_optimum(lp, lp.lower, lp.upper);
      fresh();
      load_dense_lp(model, lp);
      struct Seen {
        int status;
        double objective;
        long long calls;
      };
      const Seen seen = run_search(
          model,
          [c](MipBnbContext &ctx) {
            ctx.settings.tree_restart = 0;
            ctx.settings.root_reprocess_patience = c.patience;
            if (!c.bit) ctx.settings.cut_level_tree &= ~0x800;
          },
          [](const MipBnbContext &ctx) {
            return Seen{ctx.outcome.mip_status, incumbent_objective(ctx), level_search_calls(ctx)};
          });
      const std::string where = "seed " + std::to_string(seed) + (c.bit ? " with" : " without") +
                                " patience " + std::to_string(c.patience);
      if (best >= 1e30) {
        EXPECT_EQ(seen.status, 2) << where;
      } else {
        EXPECT_EQ(seen.status, 4) << where;
        EXPECT_NEAR(seen.objective * lp.sense, best, 1e-6) << where;
      }
      EXPECT_LE(seen.calls, 1) << where;
      searches_with_it += seen.calls > 0;
    }
    if (bit) {
      EXPECT_GT(searches_with_it, 0);
    } else {
      EXPECT_EQ(searches_with_it, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Injected, RootReprocessMidSearch,
                         ::testing::Values(MidSearchCase{Injected::kNothing, 1},
                                           MidSearchCase{Injected::kNothing, 101},
                                           MidSearchCase{Injected::kInfeasibleRow, 1},
                                           MidSearchCase{Injected::kFixingProof, 1},
                                           MidSearchCase{Injected::kFixingFails, 1},
                                           MidSearchCase{Injected::kPreprocessFails, 1},
                                           MidSearchCase{Injected::kPreprocessProof, 1},
                                           MidSearchCase{Injected::kTightenedRows, 1, true}));

}  // namespace
