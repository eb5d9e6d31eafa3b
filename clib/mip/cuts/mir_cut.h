// The complemented mixed-integer rounding cut of a row read as an equation in shifted variables:
// entries are complemented (y replaced by its range less y) so that the fraction of the
// right-hand side moves toward 1/2, and the Gomory mixed-integer cut of the result is written as
// sum c_k y_k >= 1, with the coefficients of linked columns capped and an all-integer cut
// rounded to integers. A row with a single entry strictly inside its range whose column is
// linked to a binary gets a cut of its own. Nothing here keeps state or allocates.
//
// A link is what makes a continuous column integral in steps: a column at lower bound 0 of the
// workspace whose variable lower and upper bounds name one binary literal with one coefficient w,
// so that it takes only the values 0 and w. A column that may take values between 0 and w when
// its binary is 1 is not linked: the caps and the single-entry cut would cut off those values.
#ifndef MIP_MIR_CUT_H
#define MIP_MIR_CUT_H

struct MipBnbContext;
struct SeparationWorkspace;

// The cut of the equation sum coefs_k y_k = beta over `count` entries cols (columns below n, row
// slacks above) in the shifted variables y_k = x - lower in [0, ranges_k], row slacks |slacks|
// (slacks may be null: 0). Integer entries are those of the context's integer index map or with
// column flag 0x8. The cut comes back over the same entries in the uncomplemented variables as
// sum cut_k y_k >= *cut_rhs with *sense -1 (0: no cut).
//  - work: double scratch of work_room entries; the candidate complementing needs 2 count, and
//    with 3 count the cut with every entry measured from its nearer end competes with the first
//    (the more violated at the point is returned).
//  - marks: int scratch of int_room entries (at least count).
//  - e, delta: the zero tolerance and the bound rounding tolerance.
//  - ws: the links (null: no column is linked).
// cols and coefs are changed during the call (~j marks a complemented entry) and hold their
// input on return.
void divbandb_mir_cut(int count, double beta, int *cols, double *coefs, double *cut,
                      const double *x, const double *slacks, const double *lower,
                      const double *ranges, double *cut_rhs, int *sense, double *work,
                      int work_room, int *marks, int int_room, int n, double e, double delta,
                      MipBnbContext *ctx, SeparationWorkspace *ws);

// The link coefficient w of column j at lower bound 0 of the workspace (0: not linked).
double divbandb_column_link(const SeparationWorkspace *ws, int j);

#endif
