// The cut pool as the branch and bound sees it: how many cuts it holds and has room for, the
// limits and counters of the add-cut routine, the tolerances of the cut code, the remembered and
// the local cuts, the operations through which node changes reach its rows and the separation
// the search calls (cut_separation_seam.h). The cut manager owns it; cut_contract.h gives the
// meaning of its names.
#ifndef MIP_CUT_STATE_H
#define MIP_CUT_STATE_H

#include <cstdint>
#include <vector>

#include "mip/context/cut_contract.h"
#include "mip/context/cut_separation_seam.h"
#include "mip/context/variable_bound_store.h"

struct BnbCutState {
  int cut_count = 0;       // cuts in the model's cut pool
  int cut_capacity = 0;    // rows the cut pool has room for
  int extra_cut_rows = 0;  // cut rows expected beyond those present
  int nonzero_capacity = 0;
  BnbCutRowOps cut_ops;
  CutSeparationSeam separation;

  // The add-cut routine's limits and counters.
  int row_limit = -1;           // rows plus pool cuts the relaxation may hold, -1 no limit
  int cut_node_depth = 0;       // depth of the node whose cuts are being separated, 0 the root
  int root_pool_count = 0;      // cuts in the pool when the tree search began
  int counted_cuts = 0;         // cuts offered with the statistics flag
  int64_t counted_cut_nnz = 0;  // their counted coefficients
  int fixings = 0;              // integer columns the cut code fixed by bound tightening
  int tightenings = 0;          // bound tightenings node preprocessing made (its probing)

  // Rows of more continuous columns are not aggregated; halved (while above 10) after each
  // separation pass in which the aggregation worker ran.
  int agg_row_limit = 100;
  int cut_rounds = 0;  // root cut rounds that added cuts

  double bound_round_tol = kCutBoundRoundTol;
  double cut_small_tol = kCutSmallTol;

  int remembered_cuts[kRememberedCutSlots] = {};
  std::vector<BnbLocalCut> local_cuts;  // cuts that hold only in a subtree
  BnbVariableBoundStore var_bounds;     // variable-bound links kept for the whole solve
};

#endif
