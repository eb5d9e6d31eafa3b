// The positions of pool cuts that the search keeps between calls, kept in step with every
// deletion of pool cuts in one place: the remembered cuts (the objective cut, the objective bound
// cuts, the node code's two), the local cuts with their nodes and the integral-slack entries of
// the cut rows in the integer index map, the node entries that keep local cuts in their
// subtrees, and the node changes on cut rows (BRANCH rows' sides, rows held for a subtree). The pool calls the renumbering after each compaction,
// so no deleting routine renumbers on its own and no position can name another cut afterwards.
#ifndef MIP_CUT_POSITIONS_H
#define MIP_CUT_POSITIONS_H

#include <cstdint>

struct MipBnbContext;

// Hands the working model's cut pool (every model gets one when it is made) the renumbering of
// ctx's positions.
void bandb_watch_cut_positions(MipBnbContext *ctx);
// Takes the renumbering off the working model's pool again (before the context goes).
void bandb_unwatch_cut_positions(MipBnbContext *ctx);

// The renumbering itself: old cut i is now cut moved_to[i], -1 when it was deleted. A remembered
// slot of a deleted cut becomes 0, one of a moved cut keeps its sign; a deleted local cut leaves
// the list. `owner` is the context.
void bandb_renumber_cut_positions(void *owner, const int32_t *moved_to, int32_t old_count);

#endif
