// The cuts of one structure row, shared by the root structure pass (root_structure_cuts.h) and
// the structure step of the quick node cuts (node_structure_cuts.h): a facility row gives its
// plant-location cuts, a switch row (one binary switching the row's other columns) its
// single-binary row cut, a row of one binary among other columns its one-binary cuts. Each row is
// read over the bounds and residual right-hand sides of the call: the entries on fixed columns
// are left out, their terms already in the residual right-hand side. Every generator proves its
// cut from the row over those bounds; below the root the add-cut routine keeps the cut in the
// node's subtree, since the bounds are the node's.
#ifndef MIP_STRUCTURE_ROW_CUTS_H
#define MIP_STRUCTURE_ROW_CUTS_H

struct MipBnbContext;
struct SeparationScratch;

// The bounds and scratch the rows are read with, the room and counter the cuts go through.
struct StructureRowCuts {
  MipBnbContext *ctx = nullptr;
  const double *lower = nullptr, *upper = nullptr;  // by column
  const double *row_rhs = nullptr;       // residual right-hand sides over lower / upper, by row
  const double *x = nullptr;             // the point, by column
  SeparationScratch *scratch = nullptr;  // its row arrays hold the reduced row
  int room = 0;                          // most cuts *cut_count may reach
  int *cut_count = nullptr;
  double tol = 0;  // least violation of a cut at x
};

// Row classes: facility rows (6, and 26 for an equation read from its other side) and switch
// rows (7, 19, 27, and 20 while its residual right-hand side is 0 within the zero tolerance).
bool structure_facility_class(int cls);
bool structure_switch_class(int cls);
bool structure_switch_row(const StructureRowCuts &c, int row);

// The plant-location cuts of facility row `row` in the orientation its sense (an equation: its
// class) gives. Returns the cuts stored.
int structure_facility_row_cuts(const StructureRowCuts &c, int row);
// The single-binary row cut of switch row `row`. Returns the cuts stored.
int structure_switch_row_cuts(const StructureRowCuts &c, int row);
// The one-binary cuts of `row` when its free columns hold at least one and at most
// `max_binaries` binaries. Returns the cuts stored.
int structure_one_binary_row_cuts(const StructureRowCuts &c, int row, int max_binaries);

// Clears the one-binary cuts' used mark (kColOneBinaryUsed) of every column.
void structure_clear_used_marks(MipBnbContext *ctx);

#endif
