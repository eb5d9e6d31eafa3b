// One-binary cuts: variable-bound cuts that one row implies between a binary and the other
// columns of the row. When switching the binary's literal on leaves the rest of the row little
// or no slack, the other columns are forced towards the bounds of their least activity, and the
// row gives cuts that tie them to that binary: for x_1 + x_2 + 10 y <= 10 on [0, 10]^2 the cut
// x_1 + 10 y <= 10. Every cut carries the tag "ONEBIN". The separation dispatcher's row loop,
// the row cut separator, the root structure pass and the quick node cuts call it on reduced rows
// (the row's entries on columns that are not fixed).
#ifndef MIP_ONE_BINARY_CUTS_H
#define MIP_ONE_BINARY_CUTS_H

struct CutKeyRecord;
struct MipBnbContext;

// Bit of BbLpData::col_flags: the column lies in a one-binary cut of the current separation
// call; the dispatcher clears the marks.
constexpr int kColOneBinaryUsed = 0x1000;

// The row sum coefs[k] x_cols[k] <= rhs (direction +1) or >= rhs (direction -1) of n entries,
// within the bounds lower / upper at the point x (all indexed by column), tolerance tau.
// Scratch: cut_coefs (n doubles), int_list (list_capacity ints, at most 1000 used) and records
// (record_capacity records; the covering cut sorts its candidates there when 2n is below the
// capacity). Every cut goes through divbandb_add_cut as an 'L' row with the context's zero_tol,
// max_cuts and *cut_count, not counted, no residual array; below the root the add-cut routine
// keeps it local to the node's subtree, since the bounds it was derived from are the node's.
// A two-entry cut lists its columns in ascending order, a longer one every position of the row.
// Returns the number of cuts the tight-binary stage stored (0 when an add was refused there,
// even after stored cuts), or 1 when a cut of the later stages was stored, else 0.
int divbandb_onebin_cut(MipBnbContext *ctx, int n, const int *cols, const double *coefs,
                        double *cut_coefs, double rhs, int direction, const double *lower,
                        const double *upper, const double *x, double tau, int *cut_count,
                        int max_cuts, int *int_list, int list_capacity, CutKeyRecord *records,
                        int record_capacity);

#endif
