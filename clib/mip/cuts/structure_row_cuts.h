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

#include <vector>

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

// A row of the structure-row list with the number of cuts the pass drew from it.
struct StructureRow {
  int row = 0;
  int cuts = 0;
};

// The rows the pass works on, by their class, in the order of the rows.
struct StructureRowList {
  int facility_count = 0;  // rows of classes 6 and 26
  int disagg_count = 0;    // rows of classes 7, 19 and 27, and of class 20 with right-hand side 0
  int other_count = 0;     // rows of classes 8 and 21, and the other rows of class 20
  std::vector<StructureRow> facility_rows;
  std::vector<StructureRow> disagg_rows;
  std::vector<int> other_rows;
};

// Fills the list from the context's row classes (class 20 by its right-hand side in the working
// model: absolute value below 1e-10 to the disaggregation rows), clearing it first. Facility
// rows of class 26 (class 6 read from the other side of an equation) are listed with those of
// class 6. Returns 0, or 2001 when memory ran out (the list is then empty).
int cutpool_build_special_row_list(StructureRowList *list, const MipBnbContext *ctx);

#endif
