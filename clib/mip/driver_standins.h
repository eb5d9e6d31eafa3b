// Stand-ins for the services of later parts of the integer solve that the search driver and the
// tree search call: root probing and node preprocessing, each giving the answer of a pass that
// found nothing, so that every caller takes its ordinary road, and the offer of a point to one
// independent block, which takes nothing. The parts that build them replace these definitions.
#ifndef MIP_DRIVER_STANDINS_H
#define MIP_DRIVER_STANDINS_H

struct MipBnbContext;

// Probing at the root: non-zero when it changed bounds, -1 when it proved infeasibility.
// Stand-in: 0.
int bandb_root_probing(MipBnbContext *ctx);

// What one node preprocessing pass reports.
struct NodePreprocessOutcome {
  int changes = 0;    // bounds or rows changed, -1 when the node is infeasible
  int processed = 0;  // items looked at
  int status = -1;    // relaxation status it left, -1 none
};

// One preprocessing pass at the current node. Returns 0 or an error. Stand-in: no change.
int bandb_node_preprocess(MipBnbContext *ctx, int pass, int first_pass, NodePreprocessOutcome *out);

// Offers x, a point of the working model, to the incumbent of the selected independent block
// (`location` as bandb_new_incumbent's; `check`: test the block's rows first). Returns the fixing
// result, *error 0 or an error. Stand-in, until the block-by-block search exists: the point is
// not taken, *error 0, and nothing is stored.
int bandb_offer_block_solution(MipBnbContext *ctx, const double *x, int node, int location,
                               int log_progress, int *error, double time_limit, int check);

#endif
