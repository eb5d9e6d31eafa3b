// The rounding step of the feasibility pump and the three ways it changes a rounding when the
// pump stalls or cycles: the rounding of an LP point with a mode, a tie rule and a repair of
// variable-upper-bound pairs; the flip of the least certain integer columns with random
// acceptance and raised distance weights; the random restart that flips unchanged columns with a
// probability growing with their distance to the LP point; and the marking of the set-packing
// rows that a flipped binary touches, which both perturbations share.
//
// A rounded point holds one value per integer position (ipdata.int_col_list order); an LP point
// and the distance weights one value per column. Set-packing rows are the rows of class 3 (their
// coefficients as they are, s = +1) and 15 (signs reversed, s = -1). Every random draw comes
// from the solve's generator ctx->random; a uniform number is a draw divided by 32767.
// Nothing is allocated: the callers hand over the marks, states and candidate records.
#ifndef MIP_PUMP_ROUNDING_H
#define MIP_PUMP_ROUNDING_H

#include <vector>

struct MipBnbContext;

// The rows marked by flips: `rows` in marking order (the first `count`), `mark` per row 0, or
// 1 + the position, within the marking column, of the entry that marked it. Every routine that
// marks rows leaves count 0 and every mark 0 before it returns, except
// bnbheu_pump_mark_column_rows itself.
struct PumpRowMarks {
  int count = 0;
  std::vector<int> rows;
  std::vector<int> mark;
};

// Sizes the marks for `num_rows` rows, all clear.
void bnbheu_pump_row_marks_init(PumpRowMarks *marks, int num_rows);

// States of the integer positions during a flip (the caller's int array, one per position).
constexpr int kFlipNone = 0;        // not a candidate
constexpr int kFlipClose = 1;       // close to its rounding
constexpr int kFlipCandidate = 2;   // candidate for flipping
constexpr int kFlipPropagated = 3;  // flipped by row propagation

// A flip candidate: its integer position and its score (distance to its rounding).
struct PumpFlipCandidate {
  int pos;
  float score;
};

// Rounding modes of bnbheu_pump_round_point; any other value rounds to the nearest integer with
// random ties.
constexpr int kPumpRoundUp = 1;
constexpr int kPumpRoundDown = 2;

// Rounds `x` into `out`. all_int 0 rounds only unit columns (general columns copy x);
// `threshold` is the distance from the nearest integer above which a value counts as a tie;
// `tie_counts` (per column) with `defining_row` (per column, nonzero for a column tied to a
// row) turn round a column that kept a tie more than five times; masked columns (`col_mask`
// nonzero) keep their `out` values. Either array may be null. Then the binaries that switch a
// variable upper bound (the root's links, cuts.var_bounds) follow their bounded column.
void bnbheu_pump_round_point(MipBnbContext *ctx, const double *x, double *out, int all_int,
                             double threshold, int mode, int *tie_counts, const int *defining_row,
                             const int *col_mask);

// Flips up to max_flips of the least certain integer columns of `rounded` (unit columns unless
// all_int) and raises their `weights` (may be null). `candidates` holds one record and `state`
// one int per integer position. `iter` is the pump's iteration. Returns the flips made, 0 when
// nothing could be flipped (the point then is unchanged).
int bnbheu_pump_flip(MipBnbContext *ctx, double *rounded, const double *x, double *weights,
                     PumpRowMarks *marks, PumpFlipCandidate *candidates, int *state, int max_flips,
                     int all_int, int iter);

// Flips positions where rounded equals `reference` with a probability growing with their
// distance to `x`, in at most four passes of growing allowance until something flipped.
void bnbheu_pump_restart(MipBnbContext *ctx, double *rounded, const double *reference,
                         const double *x, PumpRowMarks *marks, int all_int);

// Marks the set-packing rows whose activity the flip of `column` raised (lowered: the column
// went from its upper to its lower value). With `state`, every other unit column of such a row
// in state kFlipClose that sits at the row's active value goes to its other value, gets state
// kFlipPropagated and counts in *flips. `state`, `flips` and `rounded` may be null (marking
// only).
void bnbheu_pump_mark_column_rows(const MipBnbContext *ctx, PumpRowMarks *marks, int column,
                                  int lowered, int *state, int *flips, double *rounded);

// Clears the marked rows.
void bnbheu_pump_clear_row_marks(PumpRowMarks *marks);

#endif
