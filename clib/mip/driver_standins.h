// Stand-ins for the services of later parts of the integer solve that the search driver and the
// tree search call: node fixing on reduced costs and implications, root probing and node
// preprocessing. Each gives the answer of a pass that found nothing, so that every caller takes
// its ordinary road; the parts that build them replace these definitions.
#ifndef MIP_DRIVER_STANDINS_H
#define MIP_DRIVER_STANDINS_H

struct MipBnbContext;

// Node fixing on the global bounds (mode 0 root, 1 tree): the fixings made, -1 when it proved
// the remaining problem infeasible. Stand-in: 0.
int bandb_node_fixing(MipBnbContext *ctx, int mode);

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

#endif
