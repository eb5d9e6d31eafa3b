// The substitution of simple and variable upper bounds into a row before the rounding cut
// methods run on it: every continuous or general-integer column of the row is replaced by one of
// its simple bounds or by its variable upper bound through a binary (x <= u y or x <= u (1 - y)),
// so that what remains is a valid row over binaries, the integer columns that stay, and the row
// slacks.
#ifndef MIP_VUB_SUBSTITUTION_H
#define MIP_VUB_SUBSTITUTION_H

struct MipBnbContext;
struct SeparationWorkspace;

// Results of divbandb_substitute_variable_bounds.
constexpr int kVubSubstituted = 0;
constexpr int kVubUnusableLess = 2;     // the row cannot be used read as <=
constexpr int kVubUnusableGreater = 3;  // ... read as >=

// Rewrites the row sum coefs[k] x_cols[k] (<= *rhs, or >= *rhs when direction is -1) in place.
// Entries with cols[k] >= n name row or cut slacks and stay as they are; a column's link is
// ws->vub_link (a literal code k + 1, or n + k + 1 for the complement of binary k), unusable
// when the column has kColMarkScaledBound. A column that meets another entry of the same column
// after substitution (a binary linked from several columns) is merged into one entry through
// `positions` (one int per column, written) and ws->col_scratch (zero between uses, restored).
// Entries not above zero_tol in magnitude are dropped and, when the smallest magnitude left is
// below 1, the row is divided by it. x is the separated point (column values).
// Returns kVubSubstituted with *count and the arrays rewritten (possibly to no entries), or
// kVubUnusableLess / kVubUnusableGreater with the row untouched: a column without a finite
// bound on the side the reading needs, no entry that the rewrite keeps, or binaries only.
int divbandb_substitute_variable_bounds(MipBnbContext *ctx, int *count, int direction, int *cols,
                                        double *coefs, double *rhs, SeparationWorkspace *ws,
                                        const double *x, int *positions);

#endif
