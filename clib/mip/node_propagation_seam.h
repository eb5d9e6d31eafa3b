// Where the bound work meets the search: one slot per member of the propagator family
// (propagator_family.h), which propagator_run runs and counts. The slots start as the routines
// of the family's table (propagator_registry.cpp); the debug solution's checks and the tests put
// their own routine in a slot. The members keep their working data behind `data`, which they
// create at their first call and which bandb_free_context hands to `release`.
#ifndef MIP_NODE_PROPAGATION_SEAM_H
#define MIP_NODE_PROPAGATION_SEAM_H

#include "mip/propagator_family.h"

struct NodePropagationSeam {
  NodePropagationSeam();  // every slot the registered member's routine

  void *data = nullptr;                   // the members' working data, not the search's
  void (*release)(void *data) = nullptr;  // frees `data`; null when there is nothing to free
  PropagatorRun run[kPropagatorCount];

  PropagatorRun &slot(PropagatorId id) { return run[static_cast<int>(id)]; }
};

#endif
