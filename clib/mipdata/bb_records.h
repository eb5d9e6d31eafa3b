// The records that the LP presolve and the MIP code share: the working copy of a model's linear
// data with its row activity bounds (BbLpData) and the integer side of the model (BbIpData).
// The LP presolve, branch and bound, the MIP presolve, node preprocessing, cuts and heuristics all
// read these, so every module names the fields the same way; they live beside the LP presolve,
// the lowest of their users. The context of one branch-and-bound run and the
// node records are declared here too, to be filled in by the driver and the node store.
//
// Both data records are plain values owned by their caller (a local, or a field of the context).
// Their arrays are std::vectors: an empty vector stands for an array that is absent. A freed
// record (bblpdata_free, bbipdata_free) is equal to a default-constructed one.
//
// Activity representation (read by every user of the row data). Every row is an equality with a
// slack: an L row a.x + s = b, a G row a.x - s = b, s >= 0; an E row has no slack; an N row takes
// no part. For a term a*x with bounds [l, u] the minimal contribution is a*l when a > 0 and a*u
// when a < 0, the maximal contribution the other one. A double lower bound counts as finite above
// -1e28, an upper bound below 1e28; an integer bound (BbIpData) is infinite from 2147483645 up and
// from -2147483646 down. Per row, term_count counts the terms (slack included), min_finite the
// terms with a finite minimal contribution and min_residual is b minus their sum; the same for the
// maximal side. The minimal activity is finite exactly when min_finite == term_count, and is then
// b - min_residual. The objective row uses the same rule with b = 0 and no slack.
#ifndef PRESOLVE_BB_RECORDS_H
#define PRESOLVE_BB_RECORDS_H

#include <cstdint>
#include <vector>

struct SolverModel;
struct SparseMatrix;

// Bits of BbLpData::row_flags and obj_flags that the activity code reads and writes; the other
// bits belong to the classification and structure passes.
enum BbRowFlag : int {
  kRowIntegralCoefs = 0x1,
  kRowStale = 0x2,
  kRowIgnored = 0x4,
  kRowClassMark = 0x8,
  kRowNonlinear = 0x10,
  kRowTight = 0x20,
  kRowInexact = 0x40,
};

// Bits of BbLpData::col_flags set at creation.
enum BbColFlag : int {
  kColNonlinear = 0x10,
  kColSingletonSlack = 0x80,
  kColConeHead = 0x200,
  kColConeMember = 0x400,
  kColStrictIntTol = 0x800,
  kColNoMinLevel = 0x2000,
};

// Row senses kept in BbLpData::row_sense.
constexpr int kSenseLess = 1;
constexpr int kSenseGreater = -1;
constexpr int kSenseEqual = 0;
constexpr int kSenseFree = -2;

// The row sense of a cut's sense letter ('L', 'G' or 'E'; any other letter is free).
constexpr int sense_of_cut(char sense) {
  switch (sense) {
    case 'L':
      return kSenseLess;
    case 'G':
      return kSenseGreater;
    case 'E':
      return kSenseEqual;
    default:
      return kSenseFree;
  }
}

// Thresholds of the activity arithmetic.
constexpr double kActivityInfinity = 1e28;  // a double bound at or beyond this is infinite
constexpr double kStoredInfinity = 1e30;
constexpr int kIntLowerInfinite = -2147483646;  // an int lower bound at or below is infinite
constexpr int kIntUpperInfinite = 2147483645;   // an int upper bound at or above is infinite
constexpr int kIntMinusInfinity = -2147483647 - 1;
constexpr int kIntPlusInfinity = 2147483647;

// The structural classes a row of a BbLpData gets from the MIP row classification (row_class).
// Notation, over the free columns of a row (lower bound below upper): B binaries, N
// non-binaries, I integers (binaries included), C continuous columns.
enum BbRowClass : unsigned char {
  kRowUnitBinary = 1,            // only binaries, all +-1, no packing, covering nor implication
  kRowBinaryKnapsack = 2,        // only binaries, two or more other coefficients; or stale
  kRowSetPacking = 3,            // the literals sum to at most 1
  kRowSetCovering = 4,           // the literals sum to at least 1 (G and E rows)
  kRowOddBinaryForcing = 6,      // +-1 binaries and one odd binary that they force
  kRowBinarySwitch = 7,          // one binary bounding a group of columns
  kRowOneBinaryMixed = 8,        // one binary and two or more other columns
  kRowMixed = 9,                 // continuous columns with two or more integers
  kRowSkipped = 10,              // free, ignored, nothing free, or redundant
  kRowSingleColumn = 11,         // exactly one free column
  kRowVariableBound = 12,        // one binary and one other column
  kRowImplication = 14,          // +1 and -1 binaries, effective right-hand side 0
  kRowSetPackingReversed = 15,   // set packing of the complements
  kRowContinuous = 16,           // two or more continuous columns, not 24
  kRowIntegerContinuous = 17,    // one general integer and one continuous column
  kRowNonlinearTerms = 18,       // quadratic or nonlinear terms
  kRowBinarySwitchTight = 19,    // 7 with the group's range exactly the binary's coefficient
  kRowOneBinaryTight = 20,       // 8 where the binary at 0 leaves the row tight at its minimum
  kRowSetCoveringReversed = 22,  // set covering written as a less-or-equal row
  kRowOddBinary = 23,            // +-1 binaries and one odd binary, not 6 or 26
  kRowContinuousUniform = 24,    // continuous columns bounded on their minimal side, one |a|
  kRowInteger = 25,              // only integers, some coefficient not +-1
  kRowOddBinaryForcingReversed = 26,  // 6 for an equality row in the reversed orientation
  kRowBinarySwitchWeak = 27,          // 7 with the binary's coefficient below the group's range
  kRowUnitInteger = 28,               // only integers, every coefficient +-1
  kRowIntegerManyContinuous = 33,     // one general integer and two or more continuous columns
};

struct BbLpData {
  SparseMatrix *col_matrix = nullptr;  // column-wise, each column's entries by increasing row
  SparseMatrix *row_matrix = nullptr;  // row-wise, each row's entries by increasing column
  std::vector<int> obj_index;          // objective list: columns, increasing
  std::vector<double> obj_value;       // their coefficients
  int obj_count = 0;
  int obj_flags = 0;
  int obj_term_count = 0;
  int obj_min_finite = 0;
  int obj_max_finite = 0;
  int obj_update_count = 0;
  double obj_max_residual = 0;
  double obj_min_residual = 0;
  std::vector<double> obj_dense;     // optional dense objective that replaces the model's
  SolverModel *obj_model = nullptr;  // read when obj_dense is empty; null: every cost is 0
  int obj_nonlinear_terms = 0;
  double obj_max_abs = 0;
  double obj_last_abs = 0;
  std::vector<int> row_sense;    // kSenseLess / kSenseGreater / kSenseEqual / kSenseFree
  std::vector<char> row_class;   // per row + 1: row type letters, then the row class codes
  std::vector<short> col_class;  // per column + 1
  int obj_sense = 1;
  double obj_sign = 1.0;
  int col_count = 0;
  int row_count = 0;
  int cone_count = 0;
  int nonzero_count = 0;
  int row_capacity = 0;
  int extra_col_capacity = 0;
  int extra_col_used = 0;
  double obj_constant = 0;
  double coef_tol = 0;
  int col_matrix_built = 0;
  int row_matrix_built = 0;
  int matrices_ready = 0;
  std::vector<double> lower, upper, rhs;  // optional copies (with_bounds)
  std::vector<char> row_type;
  SparseMatrix *full_col_matrix = nullptr;
  std::vector<int> min_finite, max_finite, term_count;  // per row (with_activity)
  std::vector<int> row_flags;                           // per row + 1
  std::vector<double> max_residual, min_residual;       // per row (with_activity)
  std::vector<double> row_scale;
  std::vector<int> update_count;
  int stale_count = 0;
  std::vector<int> col_flags;                // per column + 1
  std::vector<unsigned char> row_nonlinear;  // per row + 1, bit 0x10
  int nonlinear_rows = 0;
  int has_nonlinear = 0;
  int quad_terms = 0;
  int cone_members = 0;
  int convex = 1;
  int obj_level_count = 0;
  std::vector<int> obj_level;        // per column (with_levels)
  std::vector<int> obj_level_order;  // columns by level, then by index
  int dropped_count = 0;
  int dropped_pair_count = 0;
  std::vector<int> dropped_pairs;
  std::vector<int> col_down_locks, col_up_locks;
  SolverModel *model = nullptr;
  // Counts the changes of the rows as this record holds them: their senses, the entries and
  // values of both matrix copies and the column flags read with them. Every writer of those
  // calls bblpdata_rows_changed, so a reader that keeps data derived from the rows across calls
  // may reuse it while the count stands where it was; a released record counts on, never back.
  unsigned row_revision = 0;
};

// Records that the rows of `data` changed (see BbLpData::row_revision).
inline void bblpdata_rows_changed(BbLpData *data) {
  ++data->row_revision;
}

struct BbIpData {
  int int_col_count = 0;
  int bin_count = 0;
  int extra_int_capacity = 0;
  std::vector<int> int_col_list;  // binaries first, then general integers, each by column
  int int_map_capacity = 0;
  std::vector<int> int_map;  // per column, then per row, then spare: integer index or -1
  std::vector<int> int_lower, int_upper;
  std::vector<int> int_min_level;        // optional: minimum level of each integer column
  std::vector<int> int_fractional_list;  // work list of the fractional-column collectors
  // With statistics, per integer index: the objective coefficient times the sense (lower is
  // better) and a second copy of it, two pairs of counters, two counters and a byte of flags,
  // all for the branching code.
  std::vector<float> int_obj_cost_copy, int_obj_cost;
  std::vector<int> int_pair_stats[2];
  std::vector<int> int_stats[2];
  std::vector<unsigned char> int_stat_flags;
  int obj_int_only = 0;
  int int_obj_count = 0;
  const int *col_flags_ref = nullptr;  // BbLpData::col_flags, not owned
};

// Filled in by the branch-and-bound driver and the node store.
struct MipBnbContext;
struct BnbNode;

#endif
