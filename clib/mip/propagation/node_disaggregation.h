// Disaggregation of rows found by node probing. A row that is slack whenever a binary takes one
// value can have the binary's coefficient and the right-hand side changed so that the row is
// tight in both cases: the probing driver hands such changes over as DisaggCandidate records,
// and bandb_disaggregate_rows applies them to the working model, the row data (both sparse
// copies, the activity sums, the classes) and the relaxation's row duals, inserting coefficients
// a row did not hold, and makes free the set-packing rows that a changed set-packing row now
// contains.
//
// The rows change for the whole tree, with no record to undo them: the routine applies changes
// at the root, and below it only when the caller derived them from the global bounds (a change
// derived from a node's bounds holds only in the node's subtree).
#ifndef MIP_NODE_DISAGGREGATION_H
#define MIP_NODE_DISAGGREGATION_H

struct MipBnbContext;

// One change: `coef_change` is added to the column's coefficient in the row (for a coefficient
// the row does not hold it is the new coefficient), `rhs_change` to the row's right-hand side.
struct DisaggCandidate {
  int column = -1;
  int row = -1;
  double coef_change = 0;
  double rhs_change = 0;
};

// What a call did besides its result.
struct DisaggregationOutcome {
  int coefs_changed = 0;
  int coefs_removed = 0;
  int rows_dropped = 0;
  int error = 0;  // 2015 when the working model refused a change (the call stops there)
};

// Applies the `count` candidates (the array is reordered and overwritten). A candidate whose
// column is fixed is dropped; a row changes at most once per call (the first candidate that
// changes it or asks for an insertion); a change of the right-hand side alone of at most
// feas_tol, or of a coefficient between zero_tol and 1e-4, does nothing; a coefficient that
// falls below zero_tol leaves the row. When the sparse copies or the model's columns cannot grow
// for the insertions, the insertions (with their right-hand-side moves) are skipped and the
// other changes stay. row_work (one int per row) and col_work (one per column) are the caller's
// scratch. int_classifier chooses the row classifier (non-zero: bblpdata_classify_row, else
// bblpdata_classify_row_bounded). from_global_bounds tells that the candidates hold for the
// whole model; below the root nothing is applied without it. Returns 1 when a row changed, else
// 0.
int bandb_disaggregate_rows(MipBnbContext *ctx, int count, DisaggCandidate *cands, int *row_work,
                            int *col_work, int int_classifier, int from_global_bounds,
                            DisaggregationOutcome *out);

#endif
