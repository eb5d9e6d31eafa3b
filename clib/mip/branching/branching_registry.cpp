// The branching rules in calling order (see branching_family.h), and their driver.
#include "mip/branching/branch_decision.h"
#include "mip/branching/branching_family.h"
#include "mip/branching/candidate_tightening.h"
#include "mip/branching/child_presolve.h"
#include "mip/branching/fixing_set_eval.h"
#include "mip/branching/literal_set_branching.h"
#include "mip/branching/objective_group_rows.h"
#include "mip/branching/packing_branching.h"
#include "mip/branching/pseudo_costs.h"
#include "mip/branching/row_dive.h"
#include "mip/branching/strong_branching.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"

namespace {

constexpr unsigned kAtBranching = mip_place_bit(MipCallPlace::kBranching);

// A row's position is its member's identity: branching_run picks the row by the id's value, and
// the counters are addressed by the same number, so a row can move only together with its
// enumerator. The two strong-branching rows share sb_strong_run but count separately; the routine
// receives the view and the call, not the id, so the mode has to reach it through the call.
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

// The enumerators carry no explicit values and so count from 0: kDecision is 3, the fourth row.
constexpr int at(BranchingId id) {
  return static_cast<int>(id);
}
// Evaluated at compile time, where an id past the table's end is a compile error rather than a
// stray read.
constexpr bool row_of(BranchingId id, decltype(BranchingEntry::run) run) {
  return kBranchingMembers[at(id)].run == run;
}
// Compares routines only, so exchanging the two rows that share sb_strong_run would still pass;
// their order rests on the table alone.
static_assert(row_of(BranchingId::kPseudoCostStart, pscost_start_run) &&
                  row_of(BranchingId::kScoreSplit, pscost_score_split_run) &&
                  row_of(BranchingId::kPseudoCostUpdate, pscost_update_run) &&
                  row_of(BranchingId::kDecision, branch_decision_run) &&
                  row_of(BranchingId::kCandidateTightening, cand_tighten_run) &&
                  row_of(BranchingId::kStrong, sb_strong_run) &&
                  row_of(BranchingId::kPseudoCostStrong, sb_strong_run) &&
                  row_of(BranchingId::kPseudoCostPick, pscost_pick_run) &&
                  row_of(BranchingId::kObjectiveRow, objrow_try_run) &&
                  row_of(BranchingId::kLiteralSet, litset_pick_run) &&
                  row_of(BranchingId::kFixingSet, fixset_try_run) &&
                  row_of(BranchingId::kRowDive, rowdive_branch_run) &&
                  row_of(BranchingId::kColumnSplit, branch_column_split_run) &&
                  row_of(BranchingId::kChildPresolve, childpre_presolve_run) &&
                  row_of(BranchingId::kPackingSplit, packsplit_pick_run),
              "each id is its member's row of the table");

// Catches a row appended without an id, which the check by id would not notice. The last id,
// kPackingSplit, is 14, hence 15 rows; a new member needs its enumerator, its row, its clause
// above and this count.
static_assert(sizeof(kBranchingMembers) / sizeof(kBranchingMembers[0]) == 15);

}  // namespace

int branching_run(MipBnbContext *ctx, BranchingId id, MipCallPlace place, BranchingCall &call,
                  const double *x, double x_objective) {
  const BranchingEntry &entry = kBranchingMembers[at(id)];
  const MipView view = mip_view_at(ctx, place, x, x_objective);
  MipComponentCall counted(ctx->components, MipFamily::kBranching, at(id));
  // Members may set the counts only on success, as cand_tighten_run does when it removed
  // something, so a call object used again would otherwise report the previous run's numbers.
  call.found = call.used = 0;
  const int result = entry.run(view, call);
  counted.found(call.found);
  counted.used(call.used);
  return result;
}

// Adds to the use count without counting another call. Since branching_run has already added what
// the member put in call.used, k must hold only the uses that came after it.
void branching_used(MipBnbContext *ctx, BranchingId id, long long k) {
  ctx->components.of(MipFamily::kBranching, at(id)).used += k;
}

void branching_declare(MipComponentStats &stats) {
  stats.declare(MipFamily::kBranching, kBranchingMembers);
}
