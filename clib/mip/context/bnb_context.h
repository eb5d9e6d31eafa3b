// The record of one branch-and-bound solve: the working model and its branch-and-bound data, and
// one sub-record per concern, each declared beside the code that owns it: the tree, the current
// node's bounds and changes, the relaxation, the incumbent and cutoff, the objective bounds, the
// counters, the settings copied from the MIP parameter block at set-up, the branching data, the
// independent blocks, the cut pool, the progress line, the model's structure, the work arrays
// and the outcome. A routine that needs only one concern takes only its sub-record. The caller
// value-initialises one record, bandb_setup fills it and bandb_free_context releases it.
#ifndef MIP_BNB_CONTEXT_H
#define MIP_BNB_CONTEXT_H

#include <cstdint>
#include <vector>

#include "mip/context/block_state.h"
#include "mip/context/bnb_random.h"
#include "mip/context/bnb_settings.h"
#include "mip/context/bound_state.h"
#include "mip/context/branch_state.h"
#include "mip/context/column_link_state.h"
#include "mip/context/cut_state.h"
#include "mip/context/heuristics_seam.h"
#include "mip/context/incumbent_state.h"
#include "mip/context/mip_components.h"
#include "mip/context/mip_params.h"
#include "mip/context/model_structure.h"
#include "mip/context/node_propagation_seam.h"
#include "mip/context/node_state.h"
#include "mip/context/objective_cut_state.h"
#include "mip/context/progress_state.h"
#include "mip/context/reduced_cost_state.h"
#include "mip/context/relax_state.h"
#include "mip/context/root_analysis_state.h"
#include "mip/context/search_outcome.h"
#include "mip/context/search_stats.h"
#include "mip/context/tree_state.h"
#include "mip/context/work_arrays.h"
#include "mipdata/bb_records.h"
#include "mipdata/conflict_graph.h"
#include "zunka.h"

struct MipDebugSolution;
struct MipServices;
struct MipModelEdits;
struct SolverModel;

// The driver's own service that the tree-search support calls: the relaxation solve after the
// enumeration heuristic changed the model. The driver installs it; a missing one is skipped.
struct BnbDriverHooks {
  // The relaxation solve of the current node; *status as the driver reports it.
  int (*solve_relaxation)(MipBnbContext *ctx, int *status, double time_limit,
                          double bound) = nullptr;
  // The exported layer's row and column changes, handed down by the integer solve's entry (the
  // general-integer pump adds and deletes its auxiliary columns through them); null: none.
  const MipModelEdits *model_edits = nullptr;
  // Writes a new incumbent (the search's columns, its objective and location code) into the
  // record of the model that tells the caller's progress routine of new bounds while a presolved
  // search runs (the caller's model before presolve), before any routine hears of the point;
  // null: the search's own record is that model's.
  void (*carry_incumbent)(void *data, const double *x, double objective, int code) = nullptr;
  void *carry_data = nullptr;
};

// The strong-branching outcome of the chosen column, down half first: whether the half holds an
// evaluated child, its fractional count, its relaxation objective (internal sense) and its
// rounds of reduced-cost tightening.
struct SbOutcome {
  int down_column = -1, down_done = 0, down_count = 0;
  double down_obj = 0;
  int down_presolve = 0;
  int up_column = -1, up_done = 0, up_count = 0;
  double up_obj = 0;
  int up_presolve = 0;
};

// Bits of BbIpData::int_stat_flags (the per-integer flag byte) read by the node store.
constexpr uint8_t kIntFixedByRedcost = 0x20;

// Bit of BbLpData::row_flags: a change record on the row changed a coefficient.
constexpr int kRowCoefChanged = 0x80000;

struct MipBnbContext {
  SolverModel *model = nullptr;       // the working model: it holds the current node's state
  SolverModel *orig_model = nullptr;  // the caller's model (before presolve), may be null
  char *msg_buf = nullptr;            // the caller's buffer; not owned
  BbLpData lpdata;
  BbIpData ipdata;
  // The conflict graph of binary literals the MIP presolve handed over (node j: column j at 1,
  // node graph->n + j: column j at 0), over the working model's columns at set-up; owned, may be
  // null. Columns added later (auxiliary columns of a heuristic) are past graph->n.
  ConflictGraph *conflict_graph = nullptr;

  // The MIP parameter block the search was started with (the caller's settings as the solve took
  // them, or the block a sub-MIP was handed): the values the search reads beside `settings` and
  // the block its own sub-MIPs start from, each with its changes made on a copy. No step of the
  // search reads or writes the model's parameter blocks in its place.
  MipParamBlock params{};
  BnbSettings settings;
  BnbModelStructure structure;
  BnbTreeState tree;
  BnbNodeState node;
  BnbRelaxState relax;
  BnbIncumbentState incumbent;
  BnbBoundState bounds;
  BnbBranchState branch;
  BnbColumnLinks links;  // 0-1 columns and the columns they switch (column_links.h)
  BnbBlockState blocks;
  BnbCutState cuts;
  BnbProgressState progress;
  BnbSearchStats stats;
  BnbOutcome outcome;
  BnbWorkArrays work;
  BnbObjectiveCuts objective_cuts;
  BnbRootAnalysis root_analysis;
  BnbReducedCostData rcdata;  // what the recorded relaxation's duals say (reduced_cost_data.h)
  BnbRandom random;           // the solve's own generator: seeded with 1 when the context is made

  // The seams of the components that take part in every node (the cut manager's is
  // cuts.separation).
  NodePropagationSeam propagation;
  HeuristicsSeam heuristics;
  BnbDriverHooks hooks;
  // Calls, time and findings of every component, one row per member of each family's table.
  MipComponentStats components;
  // The search's services (mip_view.h): how a component offers a point, adds a cut, solves the
  // relaxation or starts a sub-MIP. Set by whoever makes the context for a search; not owned.
  const MipServices *services = nullptr;

  // The known point every step that removes points is checked against (debug_solution.h);
  // not owned, null without one (and in the heuristics' sub-MIPs).
  MipDebugSolution *debug = nullptr;
};

// The integer index of column j, -1 for a continuous column.
inline int bnb_int_index(const MipBnbContext *ctx, int j) {
  return ctx->ipdata.int_map.empty() ? -1 : ctx->ipdata.int_map[j];
}

// The flag byte of integer position p (0 when the record keeps none).
inline uint8_t bnb_int_flags(const MipBnbContext *ctx, int p) {
  const auto &flags = ctx->ipdata.int_stat_flags;
  return p < static_cast<int>(flags.size()) ? flags[p] : 0;
}

#endif
