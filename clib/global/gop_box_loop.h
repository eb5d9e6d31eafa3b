// The box loop of the global branch and bound: each pass checks the limits, writes the
// iteration log line of the pass before, refreshes the global lower bound, takes the next open
// box, drops it when it cannot hold a better point or stores it when the incumbent in it is
// already proven optimal, answers an unboundedness check as soon as a box settles it, and
// otherwise tightens the box by propagation and hands it to the bound and search steps of the
// pass.
#ifndef GLOBAL_GOP_BOX_LOOP_H
#define GLOBAL_GOP_BOX_LOOP_H

struct GopSearchState;

// What the head of a pass decided.
enum class GopPassStart {
  kProcess,   // the box is prepared: propagation and the bound steps follow
  kNextPass,  // the box was dropped or stored; the next pass begins
  kLoopEnds,  // the list is empty or a check settled the search
};

// The head of one pass (limits, log line, floor, fetch, box tests, per-box reset, the
// unboundedness exits, progress). Returns 0 or the code that ends the search (2017 and 2016 with
// their expired flags set).
int gopbbman_box_loop_head(GopSearchState *state, GopPassStart *next);

// Runs the box loop until its list is empty or a step ends the search. Returns 0 (with
// flg_gopbandb_fin 1 when the list was emptied without error) or the code that ends it.
int gopbbman_box_loop(GopSearchState *state);

#endif  // GLOBAL_GOP_BOX_LOOP_H
