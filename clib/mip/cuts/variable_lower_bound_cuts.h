// The closing variable-lower-bound cuts of a separation pass (separation_dispatcher.h).
#ifndef MIP_VARIABLE_LOWER_BOUND_CUTS_H
#define MIP_VARIABLE_LOWER_BOUND_CUTS_H

struct MipView;
struct SeparationCall;
struct SeparatorCall;

// For each column j without kColOneBinaryUsed whose workspace link x_j >= c l (l = y or 1 - y of
// a binary y, c > 0, lower bound exactly 0) the point violates by more than sep_tol, the cut
// c y - x_j <= 0 (-c y - x_j <= -c for 1 - y), "DISAGG". Returns the number stored; a refused add
// ends the step.
int divbandb_variable_lower_bound_cuts(const SeparationCall &call);

// The cuts above as a member of the separator family (separator_family.h). Returns 0.
int divbandb_variable_lower_bound_run(const MipView &view, SeparatorCall &call);

#endif
