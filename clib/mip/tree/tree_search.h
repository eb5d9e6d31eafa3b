// The main loop of branch and bound: each turn picks an open node, moves the working model to
// it through the common ancestor, loads its basis when it comes from the heap, solves its
// relaxation warm, hands it to the node work and the node outcome, and may dive straight into
// a child. Around the nodes it writes the trace and progress lines, runs the progress callback,
// switches the node order, and stops on the tolerances, the limits and the user's request.
#ifndef MIP_TREE_SEARCH_H
#define MIP_TREE_SEARCH_H

#include <string>

struct MipBnbContext;

// Runs the search after the root is stored. `time_limit`: seconds since the start of the solve,
// -1 none. `is_top_level`: 1 for a solve from ZKsolveMIP. Returns 0 or an error; 0 with open
// nodes means a tolerance or limit stopped the search. The working model is left at the root.
int bandb_tree_search(MipBnbContext *ctx, double time_limit, int is_top_level);

// The trace line of node `node` at print level 11.
std::string bandb_node_trace_line(const MipBnbContext *ctx, int node);

#endif
