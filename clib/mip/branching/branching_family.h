// The branching rules: how the search starts and learns its pseudo-costs, and how a node is
// split. The search calls every rule through branching_run, which counts the rule's calls, its
// exclusive time, what it proposed (found) and what the search made of it (used); the members
// and their calling order are the table of branching_registry.cpp.
//
// The branching decision (branch_decision.h) is itself a member: the node outcome calls it, and
// it calls the rules below it (the candidates' tightening, strong branching or the pseudo-cost
// pick, then the branching step's rules and the split) through this driver as well, so that
// each rule's time is its own. found and used count decisions: a candidate picked, a row, a
// literal set, a conflict or a dive offered as the split, and the split the search made of it;
// the candidates' tightening counts the candidates it removed, the children's presolve the
// children it changed.
#ifndef MIP_BRANCHING_FAMILY_H
#define MIP_BRANCHING_FAMILY_H

#include <vector>

#include "mip/context/mip_view.h"

struct MipBnbContext;
struct RcRecord;
struct SbCall;
struct SbOutcome;
struct ObjectiveRowCall;
struct ObjectiveRowSplit;
struct LiteralSetCall;
struct RowDiveCall;
struct PackRowPick;
struct FixingSetScratch;

// The members in table order.
enum class BranchingId {
  kPseudoCostStart,      // the starting pseudo-costs, before the tree search
  kScoreSplit,           // a node without a relaxation split by its pseudo-cost scores
  kPseudoCostUpdate,     // what a node's relaxation teaches the pseudo-costs
  kDecision,             // the branching decision at a node
  kCandidateTightening,  // the candidates' bounds tightened before the group is formed
  kStrong,               // strong branching proper
  kPseudoCostStrong,     // strong branching's pseudo-cost mode (unreliable candidates only)
  kPseudoCostPick,       // the pick by the pseudo-costs alone
  kObjectiveRow,         // the split on an objective-group row
  kLiteralSet,           // a set of expensive literals branched as a whole
  kFixingSet,            // a conflict among nearly integral binaries
  kRowDive,              // the split on a set-packing row by a dive along it
  kColumnSplit,          // the split on the branching column
  kChildPresolve,        // a child of the split presolved before it is solved
  kPackingSplit,         // under branching rule 2, a child split again on a set-packing row
};

// One call of a member: the fields its member reads, and what it gives back. A member's return
// value is the return value of the routine it stands for.
struct BranchingCall {
  int node = -1;  // the node being branched (kChildPresolve: the child)

  // kPseudoCostUpdate: how the node's relaxation ended (node_update_branch_scores).
  int node_outcome = 0;

  // The candidates: the columns (kDecision, kFixingSet, kPackingSplit read them only), or
  // (column, signed fractional part, integer part) per entry, which the tightening rewrites with
  // cand_count.
  int cand_count = 0;
  const int *candidates = nullptr;
  int *cand_cols = nullptr;
  double *cand_fracs = nullptr;
  int *cand_floors = nullptr;
  const double *x = nullptr;  // the node relaxation's point, by column
  double objective = 0;       // the node relaxation's objective, model sense
  int depth = 0;

  // The decision being built: the branching column, its split value and fractional part, the
  // children's fractional count and what strong branching learnt (may be null).
  int column = -1;
  double floor = 0;
  double frac = 0;
  int frac_count = 0;
  const SbOutcome *outcome = nullptr;

  // kDecision: *reprocess / *infeasible as node_select_branching writes them.
  int reprocess = 0;
  int infeasible = 0;
  // kCandidateTightening (node_tighten_candidates): the keep flag, the asked flag, the work
  // area and the node's reduced costs.
  int keep = 0;
  int asked = 0;
  int *work = nullptr;
  const RcRecord *rc = nullptr;
  // kStrong, kPseudoCostStrong: the walk's call.
  SbCall *strong = nullptr;
  // kPseudoCostPick: the values the pick prefers candidates far from (may be null).
  const double *reference = nullptr;
  // kObjectiveRow: the test and the split it hands back.
  const ObjectiveRowCall *objective_row = nullptr;
  ObjectiveRowSplit *row_split = nullptr;
  // kLiteralSet: the set call, the literals picked and the row child's bound.
  const LiteralSetCall *literal_set = nullptr;
  std::vector<int> *literals = nullptr;
  double bound = 0;
  // kFixingSet (node_try_fixing_set): the list, its length, the conflict reduction's mode and
  // the scratch; `objective` is the child's on return; node -1 for a top node.
  int *fixings = nullptr;
  int fixing_count = 0;
  int fixing_mode = 0;
  FixingSetScratch *fixing_scratch = nullptr;
  // kRowDive: the dive's call.
  const RowDiveCall *row_dive = nullptr;
  // kColumnSplit: set to 1 when a linked fixing node was inserted.
  int linked = 0;
  // kChildPresolve: the most productive passes.
  int passes = 0;
  // kPackingSplit: the row picked.
  PackRowPick *pack_pick = nullptr;

  int err = 0;  // the error of the rules that report one apart from their return value

  // Set by the member, counted by the driver.
  long long found = 0;
  long long used = 0;
};

struct BranchingEntry {
  const char *name;
  unsigned places;
  int (*run)(const MipView &view, BranchingCall &call);
};

// Runs member `id` at `place` on the view of point x (may be null) and counts it. Returns the
// member's return value.
int branching_run(MipBnbContext *ctx, BranchingId id, MipCallPlace place, BranchingCall &call,
                  const double *x = nullptr, double x_objective = 0);

// Counts k more of member id's proposals as used, when the search made them after the call.
void branching_used(MipBnbContext *ctx, BranchingId id, long long k);

// Declares every member's row; once at set-up.
void branching_declare(MipComponentStats &stats);

#endif
