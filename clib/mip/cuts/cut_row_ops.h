// The cut pool's side of the node changes on cut rows (BnbCutRowOps in cut_separation_seam.h):
// the operations work on the cut pool of the search's working model.
#ifndef MIP_CUT_ROW_OPS_H
#define MIP_CUT_ROW_OPS_H

struct MipBnbContext;

// Points ctx->cuts.cut_ops at the working model's cut pool, gives every cut of the pool age 0
// for the new search and hands the pool the renumbering of ctx's cut positions
// (cut_positions.h), which bandb_free_context takes off again. The add-cut slot stays empty until
// the add-cut routine exists: its callers then store no cut.
void bandb_install_cut_row_ops(MipBnbContext *ctx);

#endif
