// Candidate points offered block by block while the integer part of the model falls apart into
// independent blocks: every block keeps the best integer-feasible part of any point seen, and
// once every block holds one the composed point may become the incumbent; and the blocks'
// cutoffs taken from their stored parts.
#ifndef MIP_INDEPENDENT_BLOCKS_H
#define MIP_INDEPENDENT_BLOCKS_H

struct MipBnbContext;

// Answers of bandb_offer_block_solution.
constexpr int kBlockOfferNothing = 0;
constexpr int kBlockOfferComplete = 1;   // every block holds a part, and `install` was set
constexpr int kBlockOfferNotBetter = 2;  // the active block's part does not beat its cutoff

// Offers x (a point of the working model) block by block. A block that is not closed takes the
// point's part when its integer columns are integral (within the integrality tolerances, and the
// strict one of a column flagged kColStrictIntTol) and its objective part is strictly better
// than the part it holds; its cutoff then lies just above the part's value while no block is
// active and just below it (by the objective step or a relative margin) while one is. When
// every block holds a part and `install` is 1, the composed point goes to bandb_new_incumbent
// (location `origin`, no node fixing after it, a progress row when `log` is 1, `dispatch_limit`
// for the progress callback), which takes it only when it beats the incumbent and the user
// cutoff and holds every row and bound of the model. *error (may be null) receives 0 or the
// incumbent update's error. Returns kBlockOfferNothing without blocks (or their column lists)
// or integer columns, kBlockOfferComplete as said, else kBlockOfferNotBetter or
// kBlockOfferNothing.
int bandb_offer_block_solution(MipBnbContext *ctx, const double *x, int origin, int install,
                               int *error, double dispatch_limit, int log);

// The cutoff of every block that holds a part: just below its stored value, by the objective
// step or the relative margin min(relopttol, 1e-10) x (|value| + 1), whichever is lower.
void bandb_refresh_block_cutoffs(MipBnbContext *ctx);

// Whether a search through every block proves the incumbent (or, without one, infeasibility):
// not when every block holds a part but their composed point, which failed the model's check,
// is not the incumbent while being better than it (or while there is none).
bool bandb_block_proof_holds(const MipBnbContext *ctx);

// Whether every integer column of block b takes an integer value at x (the offer's test).
bool bandb_block_part_integral(const MipBnbContext *ctx, int b, const double *x);

// The objective part (minimising sense) that lies outside the active block: the constant, the
// columns in no block and the bounds of the other blocks. 0 without blocks.
double bandb_block_objective_offset(const MipBnbContext *ctx);

// The pruning of bandb_prune_open_nodes for block `block` (its heap, and the held lists when it
// is the active block): a node goes when its bound reaches the block's cutoff, or when its bound
// with the offset above lies beyond the user's cutoff. Then every block's bound rises to its open
// nodes' and the best bound to their sum (bandb_refresh_best_bound). Returns 0, 2001 or the node
// store's error.
int bandb_prune_open_nodes_block(MipBnbContext *ctx, int block);

#endif
