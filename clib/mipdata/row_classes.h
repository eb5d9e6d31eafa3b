// Structural classes of the rows of a BbLpData. Branch and bound, node preprocessing, the cut
// separators, the rounding heuristic and the MIP presolve pick their treatment of a row by its
// class. A row is classified as it stands under the current bounds: fixed columns move to the
// right-hand side, binaries (integer columns with bounds exactly [0, 1]) are told apart from
// general integers and continuous columns, unit coefficients (exactly +1 or -1) from others.
// While classifying, rows are proved infeasible or redundant, rows with only integral
// coefficients (kRowIntegralCoefs) and rows with an integral slack (the row part of the integer
// map) are marked, and per-column hints are left for the callers.
//
// The class codes (BbRowClass) are part of the record, mipdata/bb_records.h.
#ifndef MIP_ROW_CLASSES_H
#define MIP_ROW_CLASSES_H

#include "mipdata/bb_records.h"


// Row flag set by the classification: more than three of the row's columns lie in set-packing
// rows (kRowIntegralCoefs is the other one it owns).
constexpr int kRowManyPackingColumns = 0x8000;

// Everything bblpdata_classify_rows reads and writes besides the record.
struct BbRowClassInput {
  SolverModel *model = nullptr;    // may be null: no model right-hand sides, bounds or refresh
  double feas_tol = 1e-6;          // tolerance of the infeasibility and redundancy tests
  double match_tol = 1e-9;         // tolerance of the equality tests of the rules
  int with_implications = 0;       // allow kRowImplication
  int *int_map = nullptr;          // integer data of BbIpData (null: no column is binary); the
  const int *int_lower = nullptr;  // row part of int_map receives the integral-slack rows
  const int *int_upper = nullptr;
  const double *lower = nullptr;  // current bounds; null: the model's, read into bound_work
  const double *upper = nullptr;
  double *bound_work = nullptr;  // 2 col_count doubles, needed when lower is null
  const double *rhs = nullptr;   // optional right-hand sides replacing the model's
  int rhs_is_residual = 0;       // rhs already excludes the fixed columns
  int *col_mark = nullptr;       // optional per-column hints, zeroed first (see below)
  int *col_row_link = nullptr;   // per-column links, zeroed first (see below); may be null
};

// What bblpdata_classify_rows reports besides the classes.
struct BbRowClassResult {
  int packing_count = 0;   // rows of class 3, 15 or 14
  int max_gub_count = 0;   // most set-packing columns in one row (or longest class 3 row)
  int infeasible_row = 0;  // 0, or ~i for the first row i proved infeasible
};

// Classifies every row of `data` into classes[i] (callers pass data->row_class). Needs the
// activity data and the row-wise copy (built from the model when absent). Stale rows are
// recomputed first when a model or rhs allows it. col_mark: max(1, B / 10) for the odd binary of
// a class 6 or 26 row, 1 for the binaries with (row sense) a < 0 of a class 14 row and for the
// binary of a class 8 equality row, -1 for a binary linking the same column in two class 12
// rows. col_row_link: i + 1 for each binary of a set-packing row i (the last row wins),
// row_count + 1 + j for the other column of a class 12 row whose binary is j. Classification
// stops at the first infeasible row (later rows keep their codes). Returns 0; 2015 when bounds
// must be read from the model and that fails, or the record lacks activity data or a row copy.
int bblpdata_classify_rows(BbLpData *data, char *classes, const BbRowClassInput &in,
                           BbRowClassResult *out);

// The bounds, right-hand sides and integer data that the single-row forms read (rhs needed).
struct BbSingleRowInput {
  double feas_tol = 1e-6;
  double match_tol = 1e-9;
  int with_implications = 0;
  const int *int_map = nullptr;
  const int *int_lower = nullptr;
  const int *int_upper = nullptr;
  const double *lower = nullptr;
  const double *upper = nullptr;
  const double *rhs = nullptr;
  const int *col_filter = nullptr;  // optional: columns with a negative entry are ignored
};

// The class of one row for node preprocessing; classes, flags, marks and links are not written.
// A stale row is first recomputed from in.rhs; a row without free column is class 10 at once;
// the effective right-hand side is rhs minus the fixed columns. A failed infeasibility test sets
// *infeasible to ~row and classification goes on (else *infeasible is 0). *integral_coefs
// receives 1 when every free coefficient is integral, else 0.
int bblpdata_classify_row(BbLpData *data, int row, const BbSingleRowInput &in, int *infeasible,
                          int *integral_coefs);

// The same from the bounds alone: the activity data are neither refreshed nor tested, classes 14
// and 20 are not given (such rows get 1, and 8, 25 or 28), feas_tol and with_implications are
// not read.
int bblpdata_classify_row_bounded(BbLpData *data, int row, const BbSingleRowInput &in,
                                  int *integral_coefs);

#endif
