// The block passes of the restricted sub-MIP (submip_restricted.h): when the search has split the
// model into independent blocks, each block that is not closed is solved as a sub-MIP of its
// own while the columns of the other blocks are held away from it, and the block part of every
// point the sub-MIP finds goes to the blocks (independent_blocks.h), which compose the
// incumbent once every block holds a part.
//
// The passes change the sub-MIPs' shape, never the model. The other blocks' columns become
// continuous for the time of a block's sub-MIP. With a
// reference point they are held at its values, and the sub-MIP must beat the objective of that
// point with the block's stored part; without one, the caller's fixings outside the block are
// taken back (to the global bounds) and the sub-MIP must beat the reference objective. A first
// pass keeps the caller's fixings inside the block; a second pass (mode 2 or above, or mode 1
// after a first pass that found nothing) takes them back under a shorter limit. Every type and
// bound the passes change comes back before the next block's pass, on every path.
#ifndef MIP_SUBMIP_BLOCKS_H
#define MIP_SUBMIP_BLOCKS_H

struct MipBnbContext;
struct SubMipReference;
struct SubMipSettings;
struct SubMipShape;

// What the block passes take from the restricted sub-MIP's caller.
struct SubMipBlockCall {
  double time = 0;                          // T: the sub-MIP's work, seconds of the work clock
  const int *saved_lb = nullptr;            // integer bounds before the caller's fixings
  const int *saved_ub = nullptr;            // (per integer index)
  const double *reference_point = nullptr;  // may be null
  int mode = 0;
  double *saved_point = nullptr;  // receives the incumbent that a complete offer installed
  // The shape of the sub-MIPs' problem (submip_shape.h) with the caller's fixings: the passes
  // change it for each block and give it back.
  SubMipShape *shape = nullptr;
};

// Whether the restricted sub-MIP runs block by block: the search holds two or more blocks with
// their lists, the caller gave its saved bounds, and the search is not itself a block pass's
// sub-MIP (reference mode 0).
bool bnbheu_block_mode_applies(const MipBnbContext *ctx, const int *saved_lb, const int *saved_ub);

// The work limit of a block's second pass: T / blocks + 1 when the block holds fewer than half
// of the integer columns and more than 20 of them, else T / 2.
double bnbheu_block_second_pass_time(double time, int block_count, int block_int_count,
                                     int int_count);

// Solves the blocks in order with the settings `base` (the restricted sub-MIP's, of which the
// limits, cutoff and gap reference are replaced per pass, and whose shape is call.shape). A block
// part that the blocks took or a new incumbent sets *improved; a new incumbent becomes the
// reference *r (its point kept in the reference and in call.saved_point). The model's MipSolution
// holds no solution afterwards. The loop stops after a block that ended with 2016, 2023 or 2037; a
// time limit (2017) goes on to the next block. Returns the last block's code: its sub-MIP's, or the
// offer's when that is 0. *allocated is false when the work arrays could not be had (nothing was
// done).
int bnbheu_solve_blocks(MipBnbContext *ctx, const SubMipSettings &base, SubMipReference *r,
                        const SubMipBlockCall &call, int *improved, bool *allocated);

#endif
