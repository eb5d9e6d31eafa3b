// Special ordered sets, cardinality sets and semicontinuous variables expressed as ordinary rows
// and binary columns appended at the model's end, so that a solver that honours rows, bounds and
// integrality honours them too; and the exact removal of what was appended.
//
// Per qualifying group, with x_k the k-th member, z_k its new binary and U'_k the member's
// implied upper bound clipped to [0, 1e8]:
//   SOS1 / cardinality set (2+ members; one member with cardinality 0):
//     x_k - U'_k z_k <= 0 per member, then sum z_k <= 1 (<= the cardinality)
//   SOS2 (3+ members), one binary per segment:
//     x_k - U'_k z_(k-1) - U'_k z_k <= 0 (the terms that exist), then sum z_k <= 1
//   SOS3: sum x_k = 1, and each member becomes a 0/1 column (kept after the removal)
//   semicontinuous column x with threshold s > 0 and upper bound U:
//     a x - u z <= 0 with (a, u) = (1, U), or (1e-8, 1e8) when U is infinite; x - s z >= 0
#ifndef MIP_SETS_REWRITE_H
#define MIP_SETS_REWRITE_H

#include "zunka.h"

struct SolverModel;

// The row and column additions and deletions of the exported layer, handed down by the exports
// that rewrite a model, and the exported integer solve for the sub-models of a decomposition.
struct MipModelEdits {
  decltype(&ZKaddVariables) add_cols;
  decltype(&ZKaddConstraints) add_rows;
  decltype(&ZKdeleteVariables) delete_cols;
  decltype(&ZKdeleteConstraints) delete_rows;
  decltype(&ZKsolveMIP) solve_mip;
};

// Whether a set of this type code, member count and cardinality restricts anything (the sets the
// rewriting expresses): SOS1 with 2+ members, cardinality with 2+ or one with cardinality 0,
// SOS2 with 3+ members, every SOS3.
bool bnbsolve_set_qualifies(char type, int members, int card);

// Appends the rows and binaries of every qualifying set and semicontinuous column and records
// their counts in the model (inserted_rows, inserted_columns; sets_rewritten and sc_loading 1).
// `solution` (may be NULL) is the address of a library-allocated array of one value per column;
// it is replaced by one that also holds values for the new binaries, implied by the old values.
// Without it, a MIP solution is widened (status unknown) and a start point gets zeros for them.
// A model already rewritten, or with nothing that qualifies, is left alone. Returns 0, 2001, or
// the code of the bound propagation or of a model change; after a failed addition the record
// names what did reach the model. Every call on a model that outlives the rewriting is paired
// with bnbsolve_remove_added_rows_columns.
int bnbsolve_insert_sets_sc(SolverModel *model, double **solution, const MipModelEdits &edits);

// Writes the values the rewriting implies for its binaries into x[n ..) from the values of the
// model's first n columns (x holds one value per column of the rewritten model). False, with x
// left alone, when the model's columns are not those n and the binaries of its rewriting.
bool bnbsolve_fill_added_binaries(const SolverModel *model, int n, double *x);

// Where a point of the model's first n columns allows its group's binaries more than one set of
// values (an SOS2 member alone away from 0 lies in two segments, an SOS1 member at 0 may have its
// binary at 1), puts the binary `column` (n or above) at `value` and the other binaries of its
// group at values that hold the rewriting's rows with it, in x. False, with x left alone, when
// the point's members do not allow the binary that value.
bool bnbsolve_refill_added_binary(const SolverModel *model, int n, int column, double value,
                                  double *x);

// Deletes the recorded rows and columns and clears the record. Returns 0, or 2001 (the appended
// rows and columns and the record stay) or the code of a failed deletion.
int bnbsolve_remove_added_rows_columns(SolverModel *model, const MipModelEdits &edits);

#endif
