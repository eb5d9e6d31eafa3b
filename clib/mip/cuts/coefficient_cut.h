// The coefficient cut of a row in shifted variables: the row is relaxed to a covering row
// sum c_k y_k >= beta by moving the entries that sit at a bound to the right-hand side, and the
// coefficients are then replaced by small integers or reduced against beta by the first rule
// that applies: a k-cover rounding, a two-level rounding, coefficient reduction (with linked
// columns and GUB groups), a cover with lifting of dropped 0/1 entries, a shared-coefficient
// rounding, or a facet of the two-variable integer hull. Nothing here keeps state or allocates.
#ifndef MIP_COEFFICIENT_CUT_H
#define MIP_COEFFICIENT_CUT_H

struct MipBnbContext;
struct SeparationWorkspace;

// The cut of sum coefs_k y_k <= rhs (direction >= 0) or >= rhs (direction < 0) over `count`
// entries cols (columns below the context's column count, row slacks above) in the shifted
// variables y_k = x - lower in [0, ranges_k], row slacks |slacks| (slacks may be null: 0).
// Integer entries are those of the context's integer index map or with column flag 0x8; linked
// columns are those of divbandb_column_link. theta: how near a bound an entry counts as at it.
// The cut comes back over the same entries with *sense +1 (<= *cut_rhs, for a <= row), -1 (>=)
// or 0 (none).
//  - marks: int scratch of `room` entries (at least count).
//  - col_gub: per column 0, or +-(g + 1) for the GUB group g (at most one member 1) with its
//    orientation; null: no groups. Members with range 0 are passed over. The groups' counters are
//    the workspace's list_block, value_block and items, cleared again before return.
// coefs is negated during the call and holds its input on return.
void divbandb_coefficient_cut(MipBnbContext *ctx, int count, double *coefs, const double *x,
                              const double *slacks, const double *lower, double rhs, int direction,
                              const double *ranges, double *cut, double *cut_rhs, const int *cols,
                              int *sense, SeparationWorkspace *ws, double theta, int *marks,
                              int room, const int *col_gub);

// The facet beta' i + alpha j >= gamma of {p i + q j >= d, i, j >= 0 integers} (p, q > 0) that
// leaves the hull's point at i0 with the steepest slope; *i0 moves to the facet's other end.
// Returns 1 when there is one, else 0 (*i0 set to 0).
int divbandb_two_var_facet(double p, double q, double d, int *i0, int *alpha, int *beta_out,
                           int *gamma, double eps);

#endif
