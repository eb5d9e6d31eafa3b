// The structure step of the quick node cuts (quick_node_cuts.h), the node twin of the root
// structure pass (root_structure_cuts.h): the facility rows give their plant-location cuts (bit
// 0x10 of the cut level), the switch rows their single-binary row cuts, the rows of one binary
// among other columns their one-binary cuts and the special rows their disaggregation cuts (bit
// 0x20), each read over the node's bounds. The cuts are offered only when the node's point
// violates them; below the root the add-cut routine keeps each in the node's subtree.
#ifndef MIP_NODE_STRUCTURE_CUTS_H
#define MIP_NODE_STRUCTURE_CUTS_H

#include <vector>

#include "mip/cuts/structure_row_cuts.h"

struct MipBnbContext;
struct SeparationScratch;

// The step's data for the whole solve: the structure-row list, built from the row classes at
// the first call, the residual right-hand sides of the node and the rows that gave a special-row
// cut, one per model row.
struct NodeStructureRows {
  StructureRowList rows;
  std::vector<double> row_rhs;
  std::vector<int> row_used;
  bool built = false;
};

// The structure cuts at the current node (the working model's bounds, the snapshot's point),
// with the separators' scratch `scratch`. At most cut_limit - *cuts_added cuts; *cuts_added grows
// by the cuts stored. Returns 1 when a cut was stored, else 0 (also when memory ran out for the
// list).
int divbandb_node_structure_cuts(MipBnbContext *ctx, NodeStructureRows *data,
                                 SeparationScratch *scratch, int *cuts_added, int cut_limit,
                                 int cut_level);

#endif
