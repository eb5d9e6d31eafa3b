// Where the primal heuristics meet the search. The search calls these slots and nothing else of
// the heuristics; a heuristic sets its slot here (the member initialiser is the registration) and
// keeps its working data behind `data`, which it creates at set-up and which bandb_free_context
// hands to `release`. A missing slot is skipped by its caller, which is the search of today.
//
// Every point a heuristic finds goes to bandb_new_incumbent (incumbent.h), the one road to the
// incumbent: it checks the point against the model's bounds, integrality and rows before it takes
// it, so a heuristic never stores a solution itself.
#ifndef MIP_HEURISTICS_SEAM_H
#define MIP_HEURISTICS_SEAM_H

struct MipBnbContext;

struct HeuristicsSeam {
  void *data = nullptr;                   // the heuristics' working data, not the search's
  void (*release)(void *data) = nullptr;  // frees `data`; null when there is nothing to free

  // Enumeration of the fractional columns at the current node (mode > 0: from the root of the
  // tree or of the current block). Returns non-zero when it changed the model; *error receives 0
  // or an error, *outcome 1 when it settled the node, -1 when it left it unsolved.
  int (*enumerate_fractional)(MipBnbContext *ctx, int *error, int *outcome, int mode,
                              int arg) = nullptr;
};

#endif
