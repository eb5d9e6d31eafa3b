// The members of the propagator family in the order a solve first meets them (see
// propagator_family.h): the only file that names them.
#include "mip/context/node_propagation_seam.h"
#include "mip/propagation/context_implications.h"
#include "mip/propagation/int_tightening_pass.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/node_fixing.h"
#include "mip/propagation/node_preprocess.h"
#include "mip/propagation/node_tightening.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/root_tightening.h"
#include "mip/propagation/subtree_redcost_fixing.h"

namespace {

// Ties each propagator id to its name, its calling places and its routine in one constant table.
// The id's integer value is the table index, so a lookup needs no search, and compile-time checks
// hold the order to the enum. The seam's constructor copies the routines into a context's slots,
// from which propagator_run calls them, and the statistics rows are declared from the same table.
constexpr unsigned bit(MipCallPlace place) {
  return mip_place_bit(place);
}
using P = MipCallPlace;

// The second field is a mask of places joined with |. propagator_run does not read it, so a new
// calling place has to be entered here by hand.
constexpr PropagatorEntry kPropagatorMembers[] = {
    {"node fixing",
     bit(P::kRootRelaxation) | bit(P::kRootCutRound) | bit(P::kRootEnd) | bit(P::kNodeStart) |
         bit(P::kNewIncumbent),
     bandb_node_fixing_run},
    {"root probing", bit(P::kRootRelaxation), bandb_root_probing_run},
    {"root tightening", bit(P::kRootRelaxation) | bit(P::kNodeStart),
     bandb_root_tighten_bounds_run},
    {"node preprocess",
     bit(P::kRootRelaxation) | bit(P::kRootCutRound) | bit(P::kRootEnd) | bit(P::kNodeRelaxation),
     bandb_node_preprocess_run},
    {"reduced cost fixing", bit(P::kRootCutRound) | bit(P::kBranching) | bit(P::kBestBound),
     bandb_reduced_cost_fixing_run},
    {"node tightening", bit(P::kNodeStart), bandb_node_tightening_run},
    {"node propagation", bit(P::kNodeStart), bandb_node_propagate_run},
    {"subtree fixing", bit(P::kNodeRelaxation), bandb_subtree_fixing_run},
    {"implied bounds", bit(P::kNodeRelaxation) | bit(P::kBranching), bandb_implied_int_bounds_run},
    {"implications",
     bit(P::kRootCutRound) | bit(P::kNodeStart) | bit(P::kNodeRelaxation) | bit(P::kBranching),
     bandb_walk_context_implications_run},
};

// There is no range check: the id must be a real member.
constexpr int position(PropagatorId id) {
  return static_cast<int>(id);
}
// With a row too few, the loop in the seam's constructor would read past the table's end.
static_assert(sizeof(kPropagatorMembers) / sizeof(kPropagatorMembers[0]) == kPropagatorCount,
              "one table row per propagator");
// Compares function addresses at compile time, which finds two swapped rows that the size check
// lets pass.
constexpr bool row_of(PropagatorId id, PropagatorRun run) {
  return kPropagatorMembers[position(id)].run == run;
}
// Swapped rows would run one member's routine under another's id and count it in the wrong
// statistics row. Names and places are not checked, and a new member needs its own line here.
static_assert(row_of(PropagatorId::kNodeFixing, bandb_node_fixing_run) &&
                  row_of(PropagatorId::kRootProbing, bandb_root_probing_run) &&
                  row_of(PropagatorId::kRootTightening, bandb_root_tighten_bounds_run) &&
                  row_of(PropagatorId::kNodePreprocess, bandb_node_preprocess_run) &&
                  row_of(PropagatorId::kReducedCostFixing, bandb_reduced_cost_fixing_run) &&
                  row_of(PropagatorId::kNodeTightening, bandb_node_tightening_run) &&
                  row_of(PropagatorId::kNodePropagation, bandb_node_propagate_run) &&
                  row_of(PropagatorId::kSubtreeFixing, bandb_subtree_fixing_run) &&
                  row_of(PropagatorId::kImpliedIntBounds, bandb_implied_int_bounds_run) &&
                  row_of(PropagatorId::kImplications, bandb_walk_context_implications_run),
              "each id is its member's row of the table");

}  // namespace

// The reference points into static storage, so it stays valid as long as the program runs.
const PropagatorEntry &propagator_entry(PropagatorId id) {
  return kPropagatorMembers[position(id)];
}

void propagator_declare(MipComponentStats &stats) {
  stats.declare(MipFamily::kPropagator, kPropagatorMembers);
}

// Each seam gets its own copy of the routines, so replacing a slot affects that object alone and
// leaves the table as it is.
NodePropagationSeam::NodePropagationSeam() {
  for (int i = 0; i < kPropagatorCount; ++i) run[i] = kPropagatorMembers[i].run;
}
