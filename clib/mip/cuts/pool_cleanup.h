// The clean-ups that take cuts which no longer bind out of the cut pool or out of its active
// set: the drop of weak cuts after a relaxation solve of the cut rounds, the removal of a
// caller's list of cuts, or of those of it that are loose at a point, with a new solve of the
// relaxation, the deactivation of the cuts slack at a point and the deletion of the last cuts.
//
// Everything that names pool positions follows the deletion through the pool itself: the
// stored basis keeps each remaining cut's row status, and the renumbering of cut_positions.h
// moves the remembered cut slots, the local cuts and the integral-slack entries of the integer
// index map (a slot or entry of a deleted cut becomes 0 or goes). The routines lower the solve's
// counted-cut totals for the counted cuts they delete.
#ifndef MIP_POOL_CLEANUP_H
#define MIP_POOL_CLEANUP_H

struct MipBnbContext;
struct CutStatistics;

// After a relaxation solve: lists the weak cuts (cutpool_find_weak_cuts: minimum length 5, long
// length 50, tolerance 0.001 at the snapshot's point; cuts before the last `round_cuts` of the
// pool only at the root, when older than 3 solves), keeps the clique and GUB cuts and the cuts a
// remembered slot names, and deletes the rest. The cuts of the current round (the last
// round_cuts) that went are counted in *round_dropped and taken out of `stats` (may be null)
// by their type and counted flag. `list` has room for max(m, n) ints. Returns the number of
// cuts deleted; 0 with an empty pool, without a snapshot point, while the pool is lent to the
// rows, or when the deletion fails.
int divbandb_drop_weak_cuts(MipBnbContext *ctx, int round_cuts, int *list, CutStatistics *stats,
                            int *round_dropped);

// Deletes the candidates (pool indices, each listed once) that are loose at x
// (cutpool_cut_is_loose with inactive cuts, tolerance tol, second tolerance 0), or every
// candidate when tol is 0, and solves the relaxation again under the cutoff (its status in
// *lp_status). `list` has room for `count` ints. *removed grows and *remaining falls by the
// number deleted, which is returned; 0 (nothing solved) when none was listed, while the pool is
// lent to the rows, or when the deletion fails.
int divbandb_remove_loose_cuts(MipBnbContext *ctx, int *list, int *removed, int *remaining,
                               const double *x, double tol, const int *candidates, int count,
                               int *lp_status);

// Deactivates the active pool cuts slack at `point` (at most rows + columns of them, by
// cutpool_find_slack_cuts with `threshold` and `min_length`); with 0 <= keep < found < columns
// only the `keep` of largest slack. Counts them in *dropped_cuts (when given) and off
// *active_cuts. Returns the number deactivated.
int divbandb_drop_slack_cuts(MipBnbContext *ctx, int *active_cuts, const double *point,
                             double threshold, int keep, int *dropped_cuts, int min_length);

// Raises *room to at least the starting room less the cuts added since the start that are
// still active.
void divbandb_restore_cut_room(MipBnbContext *ctx, int *room, int room_at_start, int pool_at_start);

// Deletes the pool's last n cuts (cutpool_delete_cuts, which renumbers every remembered
// position). Returns 0 or 2001.
int divbandb_delete_last_cuts(MipBnbContext *ctx, int n);

#endif
