// The group of candidates the branching decision chooses from, and the statistics of the
// set-packing rows that row branching may split.
//
// A candidate list is three parallel arrays: column, frac (signed fractional part of the
// relaxation value) and floor (integer part). The selected group is always the last k entries:
// the routines reorder the list in place. Column marks live in the context's col_mark, zero
// between uses.
#ifndef MIP_BRANCH_GROUPS_H
#define MIP_BRANCH_GROUPS_H

struct MipBnbContext;

// Moves the preferred candidates to the end of the list and returns their number k: candidates
// targeted by implied-lower records go to the front (unless all are), the highest branching
// priority among the fractional ones wins, then a set-packing or a partner-literal filter may
// narrow the group further.
int node_select_candidate_group(MipBnbContext *ctx, int count, int *columns, double *fracs,
                                int *floors);

// Drops candidates that a set-packing row makes pointless: in a row whose best candidate lies
// at 0.9 or more, the others. The kept candidates move to the end of the list; returns their
// number, or 0 when none was dropped (the list unchanged). x: the relaxation values per column.
int node_filter_pack_rows(MipBnbContext *ctx, int count, int *columns, int *floors, double *fracs,
                          const double *x);

// Drops candidates of two-literal rows in favour of the row's best partner. Returns the number
// kept (count when none was dropped), the kept ones at the end of the list.
int node_filter_partner_rows(MipBnbContext *ctx, int count, int *columns, double *fracs,
                             int *floors, const double *x);

// The per-slot statistics of the set-packing rows holding candidates, and the slots eligible
// for row branching.
void node_pack_row_stats(MipBnbContext *ctx, int count, const int *columns, const double *fracs);

#endif
