// The substitution of bounds into a row before the rounding cut methods run on it: a continuous
// column with a positive coefficient (in the row read as <=) is written as its lower bound,
// simple or variable, plus a non-negative remainder, one with a negative coefficient as its
// upper bound less a remainder; the remainder is dropped, the bound's term moves to the
// right-hand side or onto the binary of a variable bound. Columns without a bound to use stay
// in the row as continuous columns.
#ifndef MIP_ROUNDING_BOUND_SUBSTITUTION_H
#define MIP_ROUNDING_BOUND_SUBSTITUTION_H

struct MipBnbContext;
struct SeparationWorkspace;

// Results of both routines.
constexpr int kBoundsSubstituted = 0;
constexpr int kBoundsNoRow = -1;           // nothing to do, or no new row (*count may be 0)
constexpr int kBoundsUnusableLess = 2;     // the row cannot be used read as <=
constexpr int kBoundsUnusableGreater = 3;  // ... read as >=

// Both rewrite the row sum coefs[k] x_cols[k] <= *rhs (direction -1: >= *rhs) in place. Entries
// with cols[k] >= n are slacks and stay. Fixed columns are dropped (the caller's right-hand side
// holds their terms). Variable bounds come from ws->vlb_link and ws->vub_link (a 1-based binary
// column, or n + k + 1 for the complement of column k): x >= vlb_coef y, and x <= u y (u the
// column's upper bound, or vub_coef with kColMarkScaledBound). A link ~r on the coefficient's
// side names the row r, N x + h x_k (sense) R over its unfixed columns (R from ws->row_rhs), that
// bounds x from that side: c x becomes c (R - h x_k) / N where the row implies that bound; a row
// with x its only unfixed column leaves x in the row.
// A bound, simple or variable, is used where x lies at it within d = max(bound_round_tol,
// 1e-5) (at M y for a variable bound, y the binary's value at x, from either side: a bound the
// point breaks by more than d is not used). `positions` is one int per
// column (written); ws->col_scratch is zero on entry and left so. Columns that meet twice are
// merged; entries not above zero_tol are removed. Results:
//  - kBoundsUnusableLess / Greater, row untouched: a continuous column without variable bounds
//    has no finite bound (below 1e8 in magnitude) on its coefficient's side, a variable bound
//    on that side lacks its coefficient, or only such simple continuous columns are unfixed;
//  - kBoundsUnusableLess with the row emptied (*count 0, *rhs 0): a row link names a row that
//    is not of two unfixed columns or does not bound the column from the needed side;
//  - kBoundsNoRow: the row has no continuous and no fixed column, or (without slack entries) x
//    violates it by more than d, or the routine's forcing round forced nothing (then *count is
//    0).
// divbandb_substitute_tight_bounds uses a bound only where x lies at it in round 0; round 1
// uses every finite simple bound, counting those x does not lie at as forced, and a variable
// upper bound of a positive column whose binary is at 1 (x >= -u (1 - y) for x >= 0); with
// `retry`, a round 1 that forced nothing gives kBoundsNoRow.
int divbandb_substitute_tight_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, int *count,
                                     int direction, int *cols, double *coefs, double *rhs,
                                     const double *x, int *positions, int round, int retry);
// divbandb_substitute_finite_bounds: type 0 uses every simple bound below 1e28 in magnitude;
// type 1 uses tight bounds and forces the finite others (kBoundsNoRow when it forced nothing);
// type 2 is type 0 that drops the fixed-charge columns (positive coefficient, lower bound 0, a
// variable upper bound on a binary that costs something and has no other entry) without
// substituting for them (kBoundsNoRow when there is none).
int divbandb_substitute_finite_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, int *count,
                                      int direction, int *cols, double *coefs, double *rhs,
                                      const double *x, int *positions, int type);

// The copy of a row the flow covers try once more: every structural column with a positive
// coefficient (in the row read as <=, direction -1 as >=) whose variable lower bound x >= f y
// lies at x within 1e-4 is replaced by it, onto its binary (merged through ws->col_list and
// ws->col_scratch); fixed columns are dropped, slacks stay, entries not above zero_tol go.
// Returns kBoundsSubstituted, or kBoundsNoRow with *count 0 when no column of the row has a
// variable upper bound link or none has such a lower bound (the row is left otherwise).
int divbandb_substitute_tight_vlb(MipBnbContext *ctx, SeparationWorkspace *ws, int *count,
                                  int direction, int *cols, double *coefs, double *rhs,
                                  const double *x);

#endif
