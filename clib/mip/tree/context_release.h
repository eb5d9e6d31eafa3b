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

#endif
