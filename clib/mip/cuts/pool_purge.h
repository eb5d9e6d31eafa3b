// The purge of aged cuts at the root: long counted cuts that are inactive and slack at the
// relaxation point leave the pool, the cut counters forget them, and the relaxation is solved
// again. The pool keeps the stored basis and the search's remembered positions in step with the
// deletion (cut_positions.h).
#ifndef MIP_POOL_PURGE_H
#define MIP_POOL_PURGE_H

struct MipBnbContext;

// At the root only: selects with cutpool_find_slack_counted_cuts (at most max(n, m) cuts, length
// 10 or more, relative slack above 0.1 at the snapshot's point) into `list` (room for max(n, m)
// ints), deletes them, takes them out of counted_cuts and counted_cut_nnz, and re-solves the
// relaxation (its status in *lp_status). *count grows by the number deleted, which is returned;
// 0 (nothing touched) below the root, without a selected cut or while the pool is lent to the
// rows.
int divbandb_purge_aged_cuts(MipBnbContext *ctx, int *list, int *count, int *lp_status);

#endif
