// Passes that draw structure from classified rows and columns (mipdata/row_classes.h,
// mipdata/column_classes.h) for the MIP presolve, the rounding setup and the cut rounds: the
// variable-bound pairs (a binary that switches a column between 0 and a multiple of itself),
// rows that some optimal solution satisfies with equality (kRowTight), and integer lower-bound
// proposals from pure integer equality rows. Each pass reads a BbLpData with current activity
// data and writes only its own outputs.
#ifndef MIP_STRUCTURE_PASSES_H
#define MIP_STRUCTURE_PASSES_H

#include <vector>

#include "mipdata/bb_records.h"

// Row flag of the rows of a variable-bound pair.
constexpr int kRowVbPair = 0x400;

struct VbPair {
  int switch_col;    // the switching binary y
  int switched_col;  // the switched column x
  int lower_row;     // the row that gives x >= ratio y, or -1
  int upper_row;     // the row that bounds x from above by a multiple of y, or -1
  double ratio;      // 1.0 for a pair found from a costed single row
};

// Owned by the caller; a later search reuses its storage.
struct VbPairList {
  int count = 0;
  std::vector<int> column_pair;  // per column: 1 + index of its pair, 0 for none
  std::vector<VbPair> items;
};

// Finds the pairs among the switches that the column classification marked (kColSwitch on y,
// kColNoMinLevel on x). work (one int per column) receives 1 for every switched column. lower,
// upper and rhs are the current data. Returns the number of pairs; memory running out ends the
// search with the pairs found so far.
int bblpdata_find_vb_pairs(BbLpData *data, const BbIpData *ip, const double *lower,
                           const double *upper, const double *rhs, VbPairList *pairs, int *work);

// 1 when pair `index` is still valid under the given bounds (its ratio is then recomputed), else
// 0. counts (optional, per column): a pair whose binary or column has a count of 1 or less is
// invalid.
int bblpdata_check_vb_pair(int index, const BbLpData *data, const BbIpData *ip, const double *lower,
                           const double *upper, const double *rhs, VbPairList *pairs,
                           const int *counts);

// Releases the list's storage and zeroes it.
void bblpdata_free_vb_pairs(VbPairList *pairs);

// What the tight-row pass reads besides the record and its classes.
struct BbTightRowInput {
  const char *row_classes = nullptr;
  const short *col_classes = nullptr;
  double tol = 1e-9;
  const BbIpData *ip = nullptr;       // integer columns (may be null)
  const int *col_filter = nullptr;    // per column a length to use, or below 1 to leave out
  const double *objective = nullptr;  // null: the record's
  const double *lower = nullptr;
  const double *upper = nullptr;
  const double *rhs = nullptr;
};

// Sets kRowTight on rows that can be made tight by moving columns that nothing else blocks, and
// adds their number to *marked. col_locks (output, one int per column): -1 for a column left
// out, -2 for one that cannot move freely, else the number of its down locks (class 3: 0,
// class 4: its length). Returns 0.
int bblpdata_mark_tight_rows(BbLpData *data, const BbTightRowInput &in, int *marked,
                             int *col_locks);

// Lower-bound proposals from the equality rows of class 25 with right-hand side 0 (after the
// fixed columns): when the columns of one side are all bounded, a column of the other side must
// reach at least the smallest nonzero value of the first side. proposals (one int per integer
// column) start at the integer lower bounds; row_marks (one int per row) receive bit 2 when every
// positive entry of the row rose, bit 4 when every negative one did. When anything rose, the
// switched integer columns of `pairs` (may be null) rise to their truncated ratio. Returns 1 when
// a proposal rose, else 0.
int bblpdata_equality_lower_bounds(const BbLpData *data, const BbIpData *ip, const double *rhs,
                                   const VbPairList *pairs, int *proposals, int *row_marks,
                                   const int *col_filter, double tol);

// What the mark adjustment reads besides the record and the marks.
struct BbMarkInput {
  const BbIpData *ip = nullptr;
  const double *lower = nullptr;
  const double *upper = nullptr;
  const char *row_classes = nullptr;  // the column classes are the record's col_class
  const double *values = nullptr;     // optional current solution
};

// Adjusts the per-column marks (the col_mark hints of the row classification, one int per
// column). With mu the smallest mark: in each equality or tight row of a set, knapsack or
// integer class whose free columns sit at mu, mu - 1 or one other value t, the columns at mu take
// t when there are such others, and otherwise one chosen column (the widest integer range, then
// a shorter unit-coefficient column, then the larger objective; with values, the one nearest to
// integral first) drops to mu - 1. In an inequality integer row (class 25 or 28) over columns
// that only lock one way, a chosen general integer of range 2 or more drops to mu - 1.
void bblpdata_adjust_marks(const BbLpData *data, const BbMarkInput &in, int *marks);

#endif
