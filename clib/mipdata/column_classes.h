// Column classes of a BbLpData: how the rows lock each column. A column that every row blocks
// only when it grows can always move down without harm, one blocked from both sides cannot; a
// binary that is the only blocking partner of another column in two variable-bound rows switches
// that column on and off. The MIP presolve, the rounding setup and column probing read the
// classes, the flags and the partner rows. Callers classify the rows first
// (mipdata/row_classes.h), then the columns, then refine.
//
// Locks. An entry a of column j in row r (not free, not of row class 10) locks j up when
// (row sense) a > 0, down when it is < 0, and both ways in an equality row; an equality row that
// acts as a G (kRowActsGreater) or L (kRowActsLess) row through a singleton slack locks as that
// row does, and its locks are counted apart as flag locks.
#ifndef MIP_COLUMN_CLASSES_H
#define MIP_COLUMN_CLASSES_H

#include "mipdata/bb_records.h"

enum BbColClass : short {
  kColExcluded = 1,         // filtered out, or fixed
  kColNonlinearTerms = 2,   // in nonlinear terms
  kColLockedUp = 3,         // every lock is an up lock
  kColLockedDown = 4,       // every lock is a down lock
  kColEqualityOnly = 5,     // only equality entries, more than one
  kColLockedBoth = 6,       // locked both ways by inequalities only
  kColLockedEquality = 7,   // locked one way and by an equality
  kColUnlocked = 8,         // in no row that counts
  kColSingleBounded = 9,    // a single equality entry, both bounds finite
  kColSingleEquality = 10,  // a single equality entry, not 9 or 11
  kColSingleOpen = 11,      // a single equality entry, unbounded along its coefficient's sign
  kColDominatedDown = 12,   // integer class 6/14/15 whose down locks bound dominated columns
  kColVbDownLock = 14,      // as 6, the only down lock from a variable-bound row
  kColVbUpLock = 15,        // as 6, the only up lock from a variable-bound row
  kColPackingBoth = 16,     // class 5, 6 or 7 in set-packing rows of both orientations
  kColRefinedUp = 17,       // refined class 6: only up locks in rows that matter
  kColRefinedDown = 18,     // refined class 6: only down locks in rows that matter
  kColRefinedUpLoose = 19,  // the same over the rows not covered by their class 3/4 columns
  kColRefinedDownLoose = 20,
};

// col_flags bits set here (kColNoMinLevel, 0x2000, marks a switched column).
constexpr int kColInPackingRow = 0x2;
constexpr int kColOffsetSwitched = 0x20;   // switched, but its lower bound is not 0
constexpr int kColSingleLock = 0x40;       // one row locks one direction, no equality locks it
constexpr int kColSingleFlagLock = 0x100;  // as 0x40 through a row acting as G or L
constexpr int kColSwitch = 0x4000;         // a binary that switches another column
constexpr int kColPackingBothWays = 0x10000;
constexpr int kColClassByObjective = 0x20000;  // refined by its objective sign alone
constexpr int kColPartnerEquality = 0x80000;   // the partner row is an equality row

// Row flags read or set here.
constexpr int kRowActsGreater = 0x80;
constexpr int kRowActsLess = 0x100;
constexpr int kRowRefineMark = 0x200;
constexpr int kRowPartnerCovered = 0x1000;     // its columns are class 3/4, single, or partners
constexpr int kRowAlwaysSatisfiable = 0x2000;  // its class 3/4 columns can always satisfy it
// An equality row holding a column that can absorb its change: a column in no other row, or an
// equality partner (set by the branch-and-bound set-up, read by the row repairs).
constexpr int kRowHasAbsorbingColumn = 0x40000;

// What the column classification reads besides the record.
struct BbColClassInput {
  SolverModel *model = nullptr;       // may be null when every array is given
  const char *row_classes = nullptr;  // row classes (may be null)
  const int *int_map = nullptr;       // negative: continuous (may be null)
  const int *col_filter = nullptr;    // a negative entry excludes the column (may be null)
  const double *lower = nullptr;      // null: the model's
  const double *upper = nullptr;
  const double *objective = nullptr;  // null: the record's objective
  const double *rhs = nullptr;        // null: the model's
  int mark_offset_switch = 0;         // set kColOffsetSwitched on switched columns off 0
};

// Classifies every column into classes[j] (callers pass data->col_class) and fills `partner`
// (2 col_count ints): partner[col_count + j] is the column's partner row, the single row that
// locks it in the one direction all other rows leave free; partner[j], for classes 14 and 15,
// the other column of the variable-bound row that locks it. Both are -1 when absent. Sets the
// col_flags bits above and row flag kRowPartnerCovered. Returns 0.
int bblpdata_classify_columns(BbLpData *data, short *classes, int *partner,
                              const BbColClassInput &in);

// Refines class 3, 4 and 6 columns (the filter then excludes entries below 1 for classes 3 and
// 4): rows whose class 3/4 columns can always satisfy them get kRowAlwaysSatisfiable, and class 6
// columns whose locks in the remaining rows all point one way become 17 to 20. Returns the number
// of rows marked.
int bblpdata_refine_column_classes(BbLpData *data, short *classes, const BbColClassInput &in);

// Marks big-M binaries (kColStrictIntTol): binaries whose coefficient dominates the continuous
// columns of a mixed row by `threshold`, and costed single-entry integer columns of a two-column
// row whose coefficient dominates the continuous partner by `second_threshold`. lower, upper and
// rhs are the current data. Returns the number of marked columns plus one, or 0 when there are no
// integer columns or threshold is 1e30 or more.
int bblpdata_mark_big_m(BbLpData *data, const BbIpData *ip, double threshold,
                        double second_threshold, const double *lower, const double *upper,
                        const double *rhs);

#endif
