// Disaggregation cuts: where one binary switches several columns of a row on and off, the row
// bounds only their weighted sum by a multiple of the binary; each column's own bound times the
// binary's literal is much tighter in the relaxation. For x1 + x2 + x3 - 10 y <= 0 on [0, 5]^3
// the cuts are x_j - 5 y <= 0. Every cut carries the tag "DISAGG".
#ifndef MIP_DISAGG_CUTS_H
#define MIP_DISAGG_CUTS_H

#include "mip/cuts/one_binary_cuts.h"

struct CutStatistics;
struct MipBnbContext;
struct MipView;
struct SeparationWorkspace;
struct SeparatorCall;

// The used mark of the disaggregation cuts: the column is the subject of a disaggregation cut of
// the current separation call (no second one is made on it). It is the one bit of
// BbLpData::col_flags that the one-binary cuts mark their columns with; the dispatcher clears it.
constexpr int kColDisaggUsed = kColOneBinaryUsed;

// The single-binary row cut of the row sum coefs[k] x_cols[k] <= rhs, whose nnz entries are the
// row's columns that are not fixed (rhs less the terms of the fixed ones), within lower / upper
// (by column) at the point x. The row needs exactly one binary z and a column of positive
// coefficient above its literal's share of its bound: with l the literal that z's coefficient
// leaves the row its room at (1 - z for a positive coefficient, z else), the column of largest
// x / u must satisfy x > l u + tol. Then every other entry j of positive coefficient, with a
// finite bound, no used mark and x_j > l u_j + tol / a_j gets the cut x_j <= u_j l, offered
// only when the row proves it: with the literal at 0 the rest of the row at its least activity
// leaves x_j no room above 0. Each cut goes through divbandb_add_cut with the context's
// zero_tol, max_cuts and *cut_count (below the root it holds in the node's subtree only); a
// stored cut sets the used mark of j and, with flag_cut set, kCutFlagDisaggregation on the
// cut. violation_sum, when given, gains each stored cut's violation divided by a_j. A refused
// cut does not stop the others. Returns the last add-cut result (1 stored), 0 when no cut was
// tried.
int divbandb_disagg_row_cut(MipBnbContext *ctx, int max_cuts, int nnz, const int *cols,
                            const double *coefs, double rhs, const double *x, const double *lower,
                            const double *upper, double *violation_sum, int *cut_count, double tol,
                            int flag_cut);

// The disaggregation separator over positions first to m - 1 of the row order `order` (null:
// the positions are rows), within ws->lower / ws->upper at the point x, with the residual
// right-hand sides ws->row_rhs and the used rows ws->row_used. Each row is read as a <= row
// ('G' and 'E' rows negated); a non-fixed column whose lower bound is not 0 abandons it. Each
// other non-binary column with a usable upper link (a literal code of vub_link,
// kColMarkScaledBound clear), no used mark and x_j > u_j l + tol gets the cut x_j <= u_j l (u_j
// its current upper bound; the used mark goes on j and the literal's column); a refused add
// abandons the row. A walked row outside the classes of one-binary rows (7, 8, 19, 20, 27) ends
// the scan there (the row order puts those rows first); rows of class 8, of class 20 with a
// residual right-hand side away from 0, and used rows are passed over. A weak switch row (class
// 27) sum a_k x_k <= |b| l_b of positive coefficients first gets the aggregated cuts of its
// groups of entries linked to one literal l, each with entries of other groups of bound sum
// A < |b| taken along while that raises the violation: sum a x <= (|b| - A) l + A l_b. A row
// without such a cut goes to divbandb_disagg_row_cut; a row that gave a cut is marked used.
// Cuts count toward stats (may be null). A pool refusal (-1) ends the scan. *stop receives the
// position the scan ended at (m when it ran through). Returns the two-term cuts plus the rows
// that gave aggregated or row cuts.
int divbandb_disagg_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, const int *order, int first,
                         int m, int max_cuts, const double *x, double tol, CutStatistics *stats,
                         int *cut_count, int *stop);

// The disaggregation cuts as a member of the separator family (separator_family.h) over every
// model row in the scratch's order (the one-binary classes first), with the pass's room and
// tolerance; the cuts they added go to call.disagg_cuts. Returns 0.
int divbandb_disagg_run(const MipView &view, SeparatorCall &call);

#endif
