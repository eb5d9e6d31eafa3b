// The row cut separator: one pass over the workspace's candidate rows from a given position.
// Each usable row, reduced to its free columns and read in the direction its sense and dual
// give, is tried for the one-binary cut, the flow covers and then the rounding family of the row
// cut methods after variable-bound substitution and after bound substitution; the best cut of
// the rounding family is stored and counted by its tag. A tight variable-bound row (class 12) is
// instead combined with two tight partner rows so that both of its columns cancel, and the
// combined row goes to the flow covers. Under cut-level bit 0x4 the path aggregation pass runs
// first. Every cut goes through divbandb_add_cut (local below the root).
#ifndef MIP_ROW_CUTS_H
#define MIP_ROW_CUTS_H

struct MipView;
struct SeparationCall;
struct SeparatorCall;

// Runs the pass over the listed rows from position `start` on (the path pass from
// min(start, path_rows)). Returns 1 when the path pass stored a cut, else 0; a stop of the
// progress callback (polled before the 201st, 301st, ... row it visits) sets *call.err to 2017
// or 2023 and returns 0. The pass ends at the end of the list, at an add the pool refuses and
// when the round's room less its reserve is used up.
int divbandb_row_cuts(const SeparationCall &call, int start, int path_rows);

// The row cut separator as a member of the separator family (separator_family.h): the rows from
// the first section's start, the path rows up to the row loop's first integer-class row.
// Returns 0.
int divbandb_row_cuts_run(const MipView &view, SeparatorCall &call);

#endif
