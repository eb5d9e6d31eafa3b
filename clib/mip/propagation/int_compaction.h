// The compaction of the integer positions: once reduced costs have fixed integer columns for the
// whole solve, the work of every later node that walks the integer positions need not visit
// them. A position leaves the list when its column carries the flag of a fixing for the whole
// solve (kIntFixedByRedcost), the global bounds fix it and the current integer bounds agree;
// one with a bound change the working model has not been told of yet stays until the next
// compaction, and the last position always stays.
//
// The kept positions keep their order (binaries first), so that every walk over the list meets
// the free integers as before; the removed columns follow them in the list, beyond the count.
// Every array the context keeps by integer position moves with them: the integer bounds, the
// minimum levels, the pseudo-costs and their statistics and flags of BbIpData, the branching's
// last pseudo-cost observations and the pending flags of the node changes; a removed column
// takes the column class of a fixed column (kColExcluded). The integer index map gives a
// removed column -1: from then on the node store, the cuts and the heuristics see it as a fixed
// continuous column, which the node store already makes of every column with the flag
// (node_changes.h). The map keeps its storage, so the node store's alias of it stays valid.
// The fractional-column work list (int_fractional_list) holds columns, not positions, and is
// filled anew at every node before it is read; the context keeps no integer solution vectors.
//
// Safe only between nodes: a node's fractional list and branching candidates name positions of
// the moment they were made.
#ifndef MIP_INT_COMPACTION_H
#define MIP_INT_COMPACTION_H

struct MipBnbContext;

// The positions bandb_compact_int_columns would remove now.
int bandb_removable_int_count(const MipBnbContext *ctx);

// Removes the removable positions and remaps every per-position array; *removed (may be null)
// receives how many. Returns 0, or 2001 when the scratch cannot be had (nothing changed then).
int bandb_compact_int_columns(MipBnbContext *ctx, int *removed);

#endif
