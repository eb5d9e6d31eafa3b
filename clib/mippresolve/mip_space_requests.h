// Room for the entries a MIP presolve pass is about to add. The passes before it note how many
// free slots each column and each row will need (MipPresolveContext: col_requests,
// row_requests, space_pending); the pass loop then grants every request at once, growing both
// sparse copies and opening the slots at the end of each vector that asked, or discards them,
// compacting the matrix. Both leave the requests cleared and nothing pending.
#ifndef PRESOLVE_MIP_SPACE_REQUESTS_H
#define PRESOLVE_MIP_SPACE_REQUESTS_H

#include "mipdata/mip_presolve_context.h"

// Grants the requests of live columns (status 1 or more) and live rows: a copy whose free space
// is below its requests plus 1000 first grows by that much. Returns 1 when slots were reserved,
// 0 when nothing was asked or memory ran out (the matrix is then as compact as after a
// discard, or unchanged when the columns failed already).
int mippresl_apply_space_requests(MipPresolveContext *ctx);

// Compacts the column-wise copy (no entries of removed columns or deleted rows, no zero
// values) and rebuilds both copies from it, so that every column lists its rows in ascending
// order.
void mippresl_discard_space_requests(MipPresolveContext *ctx);

#endif
