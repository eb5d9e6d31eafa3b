// Stand-ins for the services of later parts of the integer solve that the search driver and the
// node work call: the offer of a point to one independent block, which takes nothing, and the
// cut passes of a node, which add nothing. The parts that build them replace these definitions.
#ifndef MIP_DRIVER_STANDINS_H
#define MIP_DRIVER_STANDINS_H

struct MipBnbContext;

// Offers x, a point of the working model, to the incumbent of the selected independent block
// (`location` as bandb_new_incumbent's; `check`: test the block's rows first). Returns the fixing
// result, *error 0 or an error. Stand-in, until the block-by-block search exists: the point is
// not taken, *error 0, and nothing is stored.
int bandb_offer_block_solution(MipBnbContext *ctx, const double *x, int node, int location,
                               int log_progress, int *error, double time_limit, int check);

// The cut passes of the node work: the root cut rounds at the root node of the tree, the tree
// cut pass and the quick cuts below it. Each returns the cuts it added; when it added any it has
// solved the relaxation again and set *status to the outcome. *error 0 or an error. Stand-ins,
// until the node cut rounds exist: 0 cuts, *error 0.
int divbandb_node_cut_rounds(MipBnbContext *ctx, int *status, int *error);
int divbandb_node_cut_pass(MipBnbContext *ctx, int *status, int *error);
int divbandb_node_quick_cuts(MipBnbContext *ctx, int *status, int *error);

#endif
