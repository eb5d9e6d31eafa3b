// The branching rules in calling order (see branching_family.h), and their driver.
#include "mip/bnb_context.h"
#include "mip/branch_decision.h"
#include "mip/branching_family.h"
#include "mip/candidate_tightening.h"
#include "mip/child_presolve.h"
#include "mip/fixing_set_eval.h"
#include "mip/literal_set_branching.h"
#include "mip/mip_view_services.h"
#include "mip/objective_group_rows.h"
#include "mip/packing_branching.h"
#include "mip/pseudo_costs.h"
#include "mip/row_dive.h"
#include "mip/strong_branching.h"

namespace {

constexpr unsigned kAtBranching = mip_place_bit(MipCallPlace::kBranching);

// A row's position is the integer value of its BranchingId: branching_run indexes the table with
// it and the statistics use the same number. The two strong entries share one run function, which
// is not told the id, so here they differ by name and statistics row.
constexpr BranchingEntry kBranchingMembers[] = {
    {"pscost start", mip_place_bit(MipCallPlace::kRootEnd), pscost_start_run},
    {"score split", mip_place_bit(MipCallPlace::kNodeStart), pscost_score_split_run},
    {"pscost update", mip_place_bit(MipCallPlace::kNodeRelaxation), pscost_update_run},
    {"decision", kAtBranching, branch_decision_run},
    {"candidate tightening", kAtBranching, cand_tighten_run},
    {"strong", kAtBranching, sb_strong_run},
    {"pscost strong", kAtBranching, sb_strong_run},
    {"pscost pick", kAtBranching, pscost_pick_run},
    {"objective row", kAtBranching, objrow_try_run},
    {"literal set", kAtBranching, litset_pick_run},
    {"fixing set", kAtBranching, fixset_try_run},
    {"row dive", kAtBranching, rowdive_branch_run},
    {"column split", kAtBranching, branch_column_split_run},
    {"child presolve", kAtBranching, childpre_presolve_run},
    {"packing split", kAtBranching, packsplit_pick_run},
};

constexpr int at(BranchingId id) {
  return static_cast<int>(id);
}

// These asserts pin the enum values and the last one pins the row count; they do not look at what
// a row holds. A new rule therefore needs its enum value, its row at that same position and its
// assert changed together, and swapping two rows would still compile.
static_assert(at(BranchingId::kPseudoCostStart) == 0);
static_assert(at(BranchingId::kScoreSplit) == 1);
static_assert(at(BranchingId::kPseudoCostUpdate) == 2);
static_assert(at(BranchingId::kDecision) == 3);
static_assert(at(BranchingId::kCandidateTightening) == 4);
static_assert(at(BranchingId::kStrong) == 5);
static_assert(at(BranchingId::kPseudoCostStrong) == 6);
static_assert(at(BranchingId::kPseudoCostPick) == 7);
static_assert(at(BranchingId::kObjectiveRow) == 8);
static_assert(at(BranchingId::kLiteralSet) == 9);
static_assert(at(BranchingId::kFixingSet) == 10);
static_assert(at(BranchingId::kRowDive) == 11);
static_assert(at(BranchingId::kColumnSplit) == 12);
static_assert(at(BranchingId::kChildPresolve) == 13);
static_assert(at(BranchingId::kPackingSplit) == 14);
static_assert(sizeof(kBranchingMembers) / sizeof(kBranchingMembers[0]) == 15);

}  // namespace

int branching_run(MipBnbContext *ctx, BranchingId id, MipCallPlace place, BranchingCall &call,
                  const double *x, double x_objective) {
  const BranchingEntry &entry = kBranchingMembers[at(id)];
  const MipView view = mip_view_at(ctx, place, x, x_objective);
  // Built before the rule runs and alive until the return, so the rule's counts can be handed to
  // it afterwards.
  MipComponentCall counted(ctx->components, MipFamily::kBranching, at(id));
  // The caller may reuse one call record for several rules; without the reset, a rule that sets
  // neither count would be credited with its predecessor's.
  call.found = call.used = 0;
  const int result = entry.run(view, call);
  counted.found(call.found);
  counted.used(call.used);
  return result;
}

// Credits k uses to the rule's row outside a run, adding to what branching_run counted there.
void branching_used(MipBnbContext *ctx, BranchingId id, long long k) {
  ctx->components.of(MipFamily::kBranching, at(id)).used += k;
}

void branching_declare(MipComponentStats &stats) {
  // Declaring from the same table keeps the statistics rows in step with at(id).
  stats.declare(MipFamily::kBranching, kBranchingMembers);
}
