// The row-triple clique search of the clique separator at the root: every literal that lies in at
// least two of three set-packing rows conflicts with every other such literal (any two of them
// share a row), so these literals form a clique whose inequality can be violated when no single
// row is. Triples are chosen greedily around fractional columns, one row may be replaced by a
// fourth row that uses the first cut as a row of its own, and a second phase joins tight unit
// rows (class 1) with the set-packing row of their columns ("GUB").
#ifndef MIP_CLIQUE_ROW_TRIPLES_H
#define MIP_CLIQUE_ROW_TRIPLES_H

struct CliqueCutBuffers;
struct MipBnbContext;

// Searches the set-packing rows (classes 3 and 15, rule B) of the point x within [lower, upper].
// Uses the column part of buf.used as fractional marks and its row part as the candidate row
// list, buf.work as exclusion list (n: 1 or 2 for every column of an added cut, 2 when it is
// fractional), literal state (n), row states (m) and member list (n), buf.neighbours (n) for the
// literal codes of the first cut and buf.codes (n, or null: no second phase) for the literals
// set aside. Cuts go to the add-cut routine with tag "CLIQUE" (first phase) or "GUB" (second),
// their columns get kColCliqueMember. Returns 1 when cuts were added, else 0; an add that the
// pool refuses ends the search with the result so far.
int cutgen_clique_row_triples(MipBnbContext *ctx, const double *lower, const double *upper,
                              int *cut_count, int cut_limit, double min_violation, const double *x,
                              const CliqueCutBuffers &buf);

#endif
