// Keeping the branch-and-bound context in order around the search: its release at the end of a
// solve (the working model gets back the bounds it had when the BbLpData was built) and the
// per-row slack caps recomputed from column bounds.
#ifndef MIP_CONTEXT_RELEASE_H
#define MIP_CONTEXT_RELEASE_H

struct MipBnbContext;

// Frees everything the context owns, the working data of the components behind its seams
// included, and returns it to its default state. The working model's column bounds are first
// set back to the BbLpData's copies (when it keeps them). Returns 0, or
// 2015 when that restore failed (the context is released all the same).
int bandb_free_context(MipBnbContext *ctx);

// Per inequality row: the largest slack the bounds allow (integral rows rounded down, rows
// flagged to become equalities 0), kept in row_slack_cap when smaller and below 1e8 (caps only
// shrink). Stale rows are recomputed first. With `with_cuts` the cut pool's caps follow.
void bandb_update_row_slack_bounds(MipBnbContext *ctx, const double *lower, const double *upper,
                                   int with_cuts);

#endif
