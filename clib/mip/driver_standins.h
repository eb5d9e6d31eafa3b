// Stand-in for a service of a later part of the integer solve that the search driver calls: the
// offer of a point to one independent block, which takes nothing. The part that builds it
// replaces this definition.
#ifndef MIP_DRIVER_STANDINS_H
#define MIP_DRIVER_STANDINS_H

struct MipBnbContext;

// Offers x, a point of the working model, to the incumbent of the selected independent block
// (`location` as bandb_new_incumbent's; `check`: test the block's rows first). Returns the fixing
// result, *error 0 or an error. Stand-in, until the block-by-block search exists: the point is
// not taken, *error 0, and nothing is stored.
int bandb_offer_block_solution(MipBnbContext *ctx, const double *x, int node, int location,
                               int log_progress, int *error, double time_limit, int check);

#endif
