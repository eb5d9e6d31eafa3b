// The row cut methods: the one place every row-based separator hands a row to (a model row, an
// aggregated row, or a row another routine derived). The row is read in shifted variables (every
// column measured from its lower bound, a column with only an upper bound complemented first),
// and the methods the cut-level bits enable run on it in a fixed order, each through the cut
// former, which scores its cut, strengthens it and offers it to the caller's CutCandidate
// (cutgen_check_cut). Nothing is added to the pool here: the caller adds the best cut. Every
// array the call changes (the row's coefficients, the point and the lower bounds of complemented
// columns) holds its input again on return. Nothing here allocates.
#ifndef MIP_ROW_CUT_METHODS_H
#define MIP_ROW_CUT_METHODS_H

#include "mip/context/cut_contract.h"
#include "mip/context/cut_work_buffer.h"

struct CoverDirectAdd;
struct MipBnbContext;
struct SeparationWorkspace;

// Method codes of the cut former, with the tags their cuts carry.
enum RowCutMethod : int {
  kRowCutLiftedCover = 1,  // "LIFT", divbandb_lifted_cover_cut
  kRowCutGomory = 2,       // "GMRY", divbandb_form_rounding_cut
  kRowCutCoefficient = 3,  // "COFR", divbandb_coefficient_cut
  kRowCutGcd = 4,          // "GCDC", divbandb_gcd_cut
  kRowCutMir = 5,          // "MIGC", divbandb_mir_scaled_cut, then divbandb_mir_cut
  kRowCutLattice = 6,      // "LATC", divbandb_lattice_cut (never a cut)
};

// A right-hand side summed through terms beyond this (a shift to the bounds, a combination of
// rows) keeps its fraction only to a rounding of 1e-7 or more, which the methods, dividing by
// that fraction, would read as part of the row: such a row gives no cut.
constexpr double kRowCutTermLimit = 1e9;

// Cut-level bits that select the methods.
constexpr int kRowCutBitCovers = 0x8;    // knapsack covers and the lifted cover cut
constexpr int kRowCutBitLattice = 0x80;  // the lattice cut, on rows of other origins
constexpr int kRowCutBitGomory = 0x100;  // the Gomory rounding cut
constexpr int kRowCutBitCoefficient = 0x200;
constexpr int kRowCutBitGcd = 0x400;
constexpr int kRowCutBitMir = 0x4000;
// The set-packing groups of the root (branch.col_pack_row) in the coefficient cut's reduction
// and the lifted flow cover's strengthening.
constexpr int kRowCutBitGubGroups = 0x8000;
// The knapsack covers of the model rows stored in the pool at once (RowCutBuffers::direct_covers)
// rather than competing for the row's best cut.
constexpr int kRowCutBitDirectCovers = 0x400000;

// The set-packing groups the cut code reads under the cut-level bits `flags`: per column 0, or
// +(g + 1) for a member of set-packing row g, -(g + 1) for a member entering it complemented;
// null when the bit is off, the root found no set-packing row, or columns were added since.
// A member whose current range is 0 may have been fixed when the row was classified, so that
// its term was not among the row's literals: the readers pass over such members.
const int *divbandb_gub_groups(const MipBnbContext *ctx, int flags);

// The caller's buffers of one call.
struct RowCutBuffers {
  double *cut = nullptr;     // [count] the cut coefficients of the former
  double *ranges = nullptr;  // [room] the ranges of the shifted row, scratch beyond count
  int room = 0;              // a row longer than room is refused
  double *work = nullptr;    // double scratch of the methods (the rounding needs 3 count)
  int work_room = 0;
  int *ints = nullptr;  // int scratch of the methods
  int int_room = 0;
  CutWorkBuffer *cover = nullptr;  // the knapsack cover generator's buffer (null: no covers)
  // With kRowCutBitDirectCovers in the flags, where the covers go straight to the pool (null:
  // to the record).
  const CoverDirectAdd *direct_covers = nullptr;
  // Set to the nonzero code of a knapsack solve of the cover generator, which ended the row
  // (0 otherwise).
  int cover_rc = 0;
};

// Applies the enabled methods to sum coefs_k v_cols[k] <= rhs (sense > 0) or >= rhs (sense <= 0)
// over `count` entries: a column j < n (n -1: every entry a column), or the slack n + i of model
// row i, or n + m + k of pool cut k, slack_values the slack of each row at the point x (or null).
//  - lower, upper: the current bounds by column (sepwork->lower is the same array when sepwork is
//    given); a column with lower bound at or below -1e30 and an upper bound below 1e28 is
//    complemented during the call (its lower bound -upper, its coefficient and point negated).
//  - flags: the cut-level bits; tol: the least score of a cut; small_tol: the cut tolerance.
//  - kind: 0 an ordinary row; 1 and 2 rows of other origins, read as equations by the
//    mixed-integer rounding (2 before the coefficient and divisor cuts, 1 after them).
//  - stop_after_rounding: a Gomory or rounding cut stored skips the coefficient and divisor cuts.
//  - row: the model row the entries come from, or -1.
// Returns 1 when the cover generator or a method offered a cut that cutgen_check_cut stored in
// best (best then holds it over the row's columns, unshifted), else 0. A row with a column free on
// both sides, a row longer than room, a row without integer entries and without a column switched
// by a binary, and a row of +-1 integer coefficients with a right-hand side beyond 1e8 give no cut.
int divbandb_row_cut_methods(int sense, double *coefs, double *x, const double *slack_values,
                             double rhs, int count, const int *cols, double *lower,
                             const double *upper, RowCutBuffers *buffers, int flags, double tol,
                             double small_tol, int n, MipBnbContext *ctx, CutCandidate *best,
                             int kind, int stop_after_rounding, int row,
                             SeparationWorkspace *sepwork);

// The shifted row one method works on, with what the former needs to score and offer its cut.
struct FormerRow {
  int direction = 0;  // +1 <=, -1 >=, 0 for the lattice code
  double *coefs = nullptr;
  const double *x = nullptr, *slack_values = nullptr;
  const double *lower = nullptr, *upper = nullptr;
  double rhs = 0;
  int count = 0;
  int *cols = nullptr;
  int kind = 0;
  int row = -1;
  const int *col_gub = nullptr;  // divbandb_gub_groups, for the coefficient cut
};

// Runs method `method` on the row, scores its cut, strengthens it and offers it to best; the
// score of this call in *score (0 when no cut). Returns the result of cutgen_check_cut, or 0.
int divbandb_form_row_cut(const FormerRow &row, RowCutBuffers *buffers, double tol,
                          double small_tol, MipBnbContext *ctx, CutCandidate *best, int method,
                          double *score, SeparationWorkspace *sepwork);

// The lattice cut reports no cut.
void divbandb_lattice_cut(int *cut_sense);

#endif
