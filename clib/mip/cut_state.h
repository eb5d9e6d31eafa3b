// The cut pool as the branch and bound sees it: how many cuts it holds and has room for, the
// operations through which node changes reach its rows and the separation the search calls
// (cut_separation_seam.h). The cut manager owns it.
#ifndef MIP_CUT_STATE_H
#define MIP_CUT_STATE_H

#include "mip/cut_separation_seam.h"

struct BnbCutState {
  int cut_count = 0;       // cuts in the model's cut pool
  int cut_capacity = 0;    // rows the cut pool has room for
  int extra_cut_rows = 0;  // cut rows expected beyond those present
  int nonzero_capacity = 0;
  BnbCutRowOps cut_ops;
  CutSeparationSeam separation;
};

#endif
