// The end of the global branch and bound: the final choice among the incumbent boxes, the final
// lower bound and gap, the global-optimality test, the status the search reports, the fields of
// the global record, the closing lines to the user and the debug log, and the final region of a
// reduced-bound run. The frame gives the input model's settings back and releases the working
// models after it, on every path.
#ifndef GLOBAL_GOP_TERMINATION_H
#define GLOBAL_GOP_TERMINATION_H

struct GopSearchState;

// Distance (root mean square of scaled differences) under which two incumbent boxes hold the
// same solution in the final choice.
constexpr double kIncumbentBoxDistance = 0.05;

// Settles the search once its box loop ended for any reason (state->errorcode holds the code it
// ended with; a failure of the settlement itself becomes the code when there was none).
void gopbbman_settle_search(GopSearchState *state);

// The status rule: 1 when global optimality is proven; the status last written when the loop
// stopped on an error; 4 or 15 as a check found; the status last written with an incumbent or a
// relaxation that is not linear; 3 for a clean finish without any incumbent; else the status
// last written.
int gopbbman_final_status(const GopSearchState &state);

#endif  // GLOBAL_GOP_TERMINATION_H
