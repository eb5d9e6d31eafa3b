// The cut pool's side of the node changes on cut rows (BnbCutRowOps in cut_separation_seam.h):
// the operations work on the cut pool of the search's working model.
#ifndef MIP_CUT_ROW_OPS_H
#define MIP_CUT_ROW_OPS_H

struct MipBnbContext;

// Points ctx->cuts.cut_ops at the working model's cut pool and gives every cut of the pool age 0
// for the new search. The add-cut slot stays empty until the add-cut routine exists: its callers
// then store no cut.
void bandb_install_cut_row_ops(MipBnbContext *ctx);

#endif
