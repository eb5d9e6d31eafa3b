// The separator family's members in calling order, their driver and the separation seam's slots
// (see separator_family.h).
#include "mip/cuts/separator_family.h"

#include <algorithm>

#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "mip/cuts/aggregation_cuts.h"
#include "mip/cuts/cardinality_cuts.h"
#include "mip/cuts/clause_cuts.h"
#include "mip/cuts/clique_cuts.h"
#include "mip/cuts/disagg_cuts.h"
#include "mip/cuts/disagg_special_rows.h"
#include "mip/cuts/flow_path_cuts.h"
#include "mip/cuts/gub_cover_cuts.h"
#include "mip/cuts/implied_bound_cuts.h"
#include "mip/cuts/objective_bound_cuts.h"
#include "mip/cuts/objective_cuts.h"
#include "mip/cuts/quick_node_cuts.h"
#include "mip/cuts/row_cuts.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separation_row_loop.h"
#include "mip/cuts/tableau_cuts.h"
#include "mip/cuts/variable_lower_bound_cuts.h"
#include "mip/cuts/wh_cuts.h"
#include "model/cut_pool.h"

namespace {

// Keeps one constant table of separators and runs a member by its id with the same accounting each
// time. The run function takes the member's function from the table, calls it on a view of the
// context, and measures the result by how far the cut pool and the caller's round counter moved.
// Two small adapters give the separation seam the signatures it expects and lead into that same
// run function. An id is used directly as a table index, so the order of the entries is checked at
// compile time.
constexpr unsigned kInRounds =
    mip_place_bit(MipCallPlace::kRootCutRound) | mip_place_bit(MipCallPlace::kNodeCutRound);
constexpr unsigned kAtNodes = mip_place_bit(MipCallPlace::kNodeRelaxation);

// An entry's position is its SeparatorId value, so a new member needs its id, its entry here and a
// name check below in matching places. separator_run does not compare its place with the entry's
// place mask, so choosing a place the member accepts is up to the caller.
constexpr SeparatorEntry kSeparatorMembers[] = {
    {"tableau", kInRounds, divbandb_tableau_run, 0, 0},
    {"gub cover", kInRounds, cutgen_gub_cover_run, kCutBitGubFamily, kSepFirstTry},
    {"clique", kInRounds, cutgen_clique_run, kCutBitGubFamily, 0},
    {"clause", kInRounds, cutgen_clause_run, kCutBitGubFamily, kSepEndsGubOnly},
    {"wh", kInRounds, cutgen_wh_run, kCutBitDisaggregation, 0},
    {"row loop", kInRounds, divbandb_row_loop_run, 0, kSepTimeAfter},
    {"implied bound wide", kInRounds, cutgen_implied_bound_wide_run, kCutBitDisaggregation,
     kSepAfterUsableRow | kSepFirstTry},
    {"special rows", kInRounds, divbandb_special_rows_run, kCutBitDisaggregation,
     kSepAfterUsableRow | kSepFirstTry},
    {"disaggregation", kInRounds, divbandb_disagg_run, kCutBitDisaggregation,
     kSepAfterUsableRow | kSepFirstTry},
    {"implied bound", kInRounds, cutgen_implied_bound_run, kCutBitDisaggregation,
     kSepAfterUsableRow},
    {"flow path", kInRounds, divbandb_flow_path_run, kCutBitFlowPaths,
     kSepAfterUsableRow | kSepTimeBefore},
    {"row cuts", kInRounds, divbandb_row_cuts_run, 0, kSepAfterUsableRow | kSepTimeBefore},
    {"aggregation", kInRounds, divbandb_aggregation_run, 0,
     kSepAfterUsableRow | kSepTimeBefore | kSepTimeAfter},
    {"special rows closing", kInRounds, divbandb_special_rows_closing_run, kCutBitDisaggregation,
     kSepFirstTry},
    {"variable lower bound", kInRounds, divbandb_variable_lower_bound_run, 0, 0},
    {"cardinality", mip_place_bit(MipCallPlace::kRootCutRound), cardgub2_cardinality_run, 0, 0},
    {"objective update",
     mip_place_bit(MipCallPlace::kRootCutRound) | mip_place_bit(MipCallPlace::kBestBound),
     divbandb_objective_update_run, 0, 0},
    {"violated pool cuts",
     mip_place_bit(MipCallPlace::kRootCutRound) | mip_place_bit(MipCallPlace::kRootRelaxation) |
         mip_place_bit(MipCallPlace::kNodeRelaxation),
     divbandb_violated_pool_cuts_run, 0, 0},
    {"objective cut", kInRounds | kAtNodes, divbandb_objective_cut_run, 0, 0},
    {"objective bound", kInRounds | kAtNodes, divbandb_objective_bound_run, 0, 0},
    {"node structure", kAtNodes, divbandb_node_structure_run, 0, 0},
    {"node disaggregation pairs", kAtNodes, divbandb_node_disagg_pairs_run, 0, 0},
    {"node clique", kAtNodes, divbandb_node_clique_run, 0, 0},
    {"node pairs", kAtNodes, divbandb_node_pairs_run, 0, 0},
};

constexpr int kMembers = static_cast<int>(sizeof kSeparatorMembers / sizeof kSeparatorMembers[0]);
// Catches an entry added or removed without its id, but not two entries swapped; the name checks
// below catch that.
static_assert(kMembers == kSeparatorCount, "one entry per SeparatorId");

// Walks both strings until they differ or the table's name ends, then compares the characters
// reached, so a mere prefix does not match: "implied bound" against "implied bound wide" stops at
// the terminator against a space and gives false. It is constexpr so that the static_asserts can
// call it.
constexpr bool named(SeparatorId id, const char *name) {
  const char *a = kSeparatorMembers[static_cast<int>(id)].name;
  while (*a != '\0' && *a == *name) ++a, ++name;
  return *a == *name;
}
// Each check ties an id to the text of its entry, so renaming a member in the table means changing
// its literal here too.
static_assert(named(SeparatorId::kTableau, "tableau"), "table order");
static_assert(named(SeparatorId::kGubCover, "gub cover"), "table order");
static_assert(named(SeparatorId::kClique, "clique"), "table order");
static_assert(named(SeparatorId::kClause, "clause"), "table order");
static_assert(named(SeparatorId::kWh, "wh"), "table order");
static_assert(named(SeparatorId::kRowLoop, "row loop"), "table order");
static_assert(named(SeparatorId::kImpliedBoundWide, "implied bound wide"), "table order");
static_assert(named(SeparatorId::kSpecialRows, "special rows"), "table order");
static_assert(named(SeparatorId::kDisaggregation, "disaggregation"), "table order");
static_assert(named(SeparatorId::kImpliedBound, "implied bound"), "table order");
static_assert(named(SeparatorId::kFlowPath, "flow path"), "table order");
static_assert(named(SeparatorId::kRowCuts, "row cuts"), "table order");
static_assert(named(SeparatorId::kAggregation, "aggregation"), "table order");
static_assert(named(SeparatorId::kSpecialRowsClosing, "special rows closing"), "table order");
static_assert(named(SeparatorId::kVariableLowerBound, "variable lower bound"), "table order");
static_assert(named(SeparatorId::kCardinality, "cardinality"), "table order");
static_assert(named(SeparatorId::kObjectiveUpdate, "objective update"), "table order");
static_assert(named(SeparatorId::kViolatedPoolCuts, "violated pool cuts"), "table order");
static_assert(named(SeparatorId::kObjectiveCut, "objective cut"), "table order");
static_assert(named(SeparatorId::kObjectiveBound, "objective bound"), "table order");
static_assert(named(SeparatorId::kNodeStructure, "node structure"), "table order");
static_assert(named(SeparatorId::kNodeDisaggPairs, "node disaggregation pairs"), "table order");
static_assert(named(SeparatorId::kNodeClique, "node clique"), "table order");
static_assert(named(SeparatorId::kNodePairs, "node pairs"), "table order");

// Only the count is asked for, hence the null last argument.
int pool_size(MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

// The unnamed int is ignored, and both the member's result and the activated count are dropped.
void objective_slot(MipBnbContext *ctx, MipCallPlace place, int, int cut_level) {
  SeparatorCall call;
  call.cut_level = cut_level;
  separator_run(ctx, SeparatorId::kObjectiveUpdate, place, call);
}

// Returns the activated count, not the member's own result; separator_run zeroes that count first,
// so it covers this run alone.
int violated_cuts_slot(MipBnbContext *ctx, MipCallPlace place, int *work, double tol) {
  SeparatorCall call;
  call.work = work;
  call.tol = tol;
  separator_run(ctx, SeparatorId::kViolatedPoolCuts, place, call);
  return call.activated;
}

}  // namespace

// The id is not range-checked and must be below kSeparatorCount. The reference points into static
// storage and stays valid.
const SeparatorEntry &separator_entry(SeparatorId id) {
  return kSeparatorMembers[static_cast<int>(id)];
}

// Returns the member's result unchanged; the cut counts go to the statistics, and activations also
// come back in call.
int separator_run(MipBnbContext *ctx, SeparatorId id, MipCallPlace place, SeparatorCall &call,
                  const double *x, double x_objective) {
  const int index = static_cast<int>(id);
  const MipView view = mip_view_at(ctx, place, x, x_objective);
  // The round counter is optional and may already hold cuts of earlier members, so only its growth
  // counts.
  const int round_before = call.round_cuts ? *call.round_cuts : 0;
  const int pool_before = pool_size(ctx);
  // A caller may reuse the call for several members; without this reset an earlier activation
  // count would be added again below.
  call.activated = 0;
  MipComponentCall counted(ctx->components, MipFamily::kSeparator, index);
  const int result = kSeparatorMembers[index].run(view, call);
  // A member may also remove cuts from the pool: going from 40 to 37 counts as 0 stored, not -3.
  const int stored = std::max(0, pool_size(ctx) - pool_before);
  // With a round counter, its growth is what was found, otherwise the pool's growth. If the
  // counter goes from 5 to 8, the pool grows by 2 and 1 cut is activated, found is 4 and used is
  // 3.
  counted.found((call.round_cuts ? *call.round_cuts - round_before : stored) + call.activated);
  counted.used(stored + call.activated);
  return result;
}

// Passes the table in id order, matching the index separator_run counts under.
void separator_declare(MipComponentStats &stats) {
  stats.declare(MipFamily::kSeparator, kSeparatorMembers);
}

// Sets these two slots only; the seam's other members keep their values.
void separator_install(CutSeparationSeam &seam) {
  seam.objective_cuts = objective_slot;
  seam.activate_violated_cuts = violated_cuts_slot;
}
