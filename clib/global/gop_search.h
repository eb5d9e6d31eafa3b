// The global branch and bound (ZKsolvGOP_main): the frame that runs its phases in order on one
// shared state record (global/gop_search_state.h) and ends every call in one exit. The phases:
// the set-up, the GOP presolve, the working models, the initial solution search, the root box
// and the box loop, then the termination (global/gop_termination.h). The search works on copies
// of its input model and leaves its answer in the input model's solution records.
#ifndef GLOBAL_GOP_SEARCH_H
#define GLOBAL_GOP_SEARCH_H

struct MipModelEdits;
struct SolverModel;

// Searches `Imodel` globally; its integer solves use `edits`. Reached from the optimizer's entry
// on a working copy and from the search's own pre-checks on the same model (a call on a model
// marked as in use by the search is not an entry call). *status (may be NULL) receives the status
// of Imodel's global record, or 12 when it has none.
// On return, on every path: every working model and box list of the call is gone, Imodel's
// settings are as the call found them, its last-error word holds the returned code and its mark
// of the search's use is 0. A model without nonlinear rows is solved by the continuous or the
// integer solver at once and the solver's code returned.
// Returns 0; a soft stop (2016, 2017, 2039, 2038 while the box search is missing) with the usable
// result kept in the records; 2023 when the user stops; 2033 when no instruction lists can be
// made; 2001 or the code of a failing step.
int ZKsolvGOP_main(SolverModel *Imodel, int *status, const MipModelEdits &edits);

#endif  // GLOBAL_GOP_SEARCH_H
