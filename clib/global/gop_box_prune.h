// The optimality test of a box of the global branch and bound once its bound and its local
// search are known: a box whose lower bound meets the incumbent within tolerance is finished,
// kept among the incumbent boxes when the incumbent lies in it and dropped otherwise; the best
// box and the gap follow the candidate of the box; the first pass tells the user the initial
// bounds; a box that stays open goes on to bound tightening and branching.
#ifndef GLOBAL_GOP_BOX_PRUNE_H
#define GLOBAL_GOP_BOX_PRUNE_H

struct GopSearchState;

// What the test decided for the current box.
enum class GopBoxFate {
  kGoOn,      // still open: bound tightening and branching follow
  kFinished,  // dropped or kept as an incumbent box; the next box follows
};

// Keeps the current box among the incumbent boxes: when the incumbent lies in it (relax.bestin)
// its point becomes the incumbent; the box mark, the count of incumbent boxes and the gap follow.
// `label` names the rule in the debug log ("555-0-4" ...), `gap` is the gap it saw. Returns 0 or
// 2001.
int gopbbman_keep_incumbent_box(GopSearchState *state, const char *label, double gap);

// The optimality test of the current box after its local search. Returns 0 or the code that ends
// the search (a limit from the progress update, 2001).
int gopbbman_box_optimality(GopSearchState *state, GopBoxFate *fate);

#endif  // GLOBAL_GOP_BOX_PRUNE_H
